/*
 * Checks how an order received as JSON becomes an OrderSummary and how that goes back out as a
 * map. One complete sample order is the starting point: helpers copy it and set or remove a key,
 * fromJson reads the result, and a lookup by name turns the part under test into text for one
 * shared comparison. Tolerated values and rejected ones sit in separate tables, so a change in
 * strictness shows up as a row moving between them. The remaining tests cover the courier's
 * default arrival, copying, the key order of the map form and the enumerations.
 */
#include "support/json_compare.h"

#include "core/enums/orders_status.h"
#include "features/orders/data/enums/reject_reason.h"
#include "features/orders/data/models/mappers/payment_method_mapper.h"
#include "features/orders/data/models/order_summary.h"

#include <QTest>
#include <QTimeZone>

#include <functional>

using namespace velmora;

// QTest keeps table cells as QVariant, so a Json column needs its type known to Qt's meta-type
// system. The macro has to stay at global scope, outside the anonymous namespace, and ahead of the
// first addColumn<Json>.
Q_DECLARE_METATYPE(velmora::Json)

namespace {

// One order as the owner API sends it: a line with an option, a courier, a coupon and an
// offer. The tables change one key at a time.
Json baseOrder()
{
    // Parsed anew on each call, so a test may alter its copy freely. Many expectations depend on
    // these exact values: the line counts 1 + 2 equal items_count 3, and 430000 is the price
    // 385000 plus the option's 45000. Ids are numbers on the order, lines and courier but texts
    // inside an option, a difference the tests rely on.
    return Json::parse(R"({
        "id": 48301, "store_name": "نارنج", "created_at": "1404/01/15 14:32",
        "scheduled_at": null, "scheduled_at_label": null, "items_count": 3,
        "products": [{"id": 1001, "name": "پیتزا", "image": "images/1001.png", "price": 385000,
                      "discount": 0, "count": 1, "subtotal": 430000, "category": "پیتزا", "unit": "عدد",
                      "details": [{"id": "501", "product_id": "1001", "name": "پنیر اضافه",
                                   "quantity": 1, "price": 45000}]},
                     {"id": 1004, "name": "دوغ", "image": "", "price": 45000, "discount": 0, "count": 2,
                      "subtotal": 90000, "category": null, "unit": "لیوان", "details": []}],
        "details": [], "extras": [{"name": "ظرف", "price": 5000, "quantity": 1}],
        "courier": {"id": 8801, "name": "بهروز", "phone": "09350009988", "photo_url": null,
                    "arrival_at": "2025-03-21T10:15:30.000000Z", "eta": 7},
        "customer": {"name": "علی احمدی", "phone": "09123334455"},
        "address": {"text": "تهران، ونک", "lat": 35.7573, "lng": 51.405},
        "total_price": 545000, "total_discount": 0, "delivery_price": 25000, "description": null,
        "auto_coupons": [{"title": "خوش آمد", "discount_amount": 5000, "description": null}],
        "promotions": [{"name": "ارسال رایگان", "discount_amount": 0, "shipping_discount": 25000,
                        "funding_source": "platform", "gift_items": [{"name": "نوشابه", "quantity": 1}]}],
        "payment_method": "cod", "payment_status": "unpaid", "status": "pending", "seen_at": null,
        "delivery_method": "delivery", "confirmed_at": null, "seller_confirmed_at": null,
        "is_delivery_by_platform": false, "delivery_time": 25, "source": "online", "order_number": 14
    })");
}

// Sets the value at a JSON pointer in a fresh sample. A key that is absent gets created, and an
// array index equal to the length appends: "/products/2" adds a third element to the two lines
// instead of replacing one.
Json with(const char *pointer, const Json &value)
{
    Json j = baseOrder();
    j[Json::json_pointer(pointer)] = value;
    return j;
}

// Removes one object key from a fresh sample, which is a different case from setting it to null:
// several fields treat the two alike, and the tables check them separately. The last part of the
// pointer must name a key, not an array index.
Json without(const char *pointer)
{
    Json j = baseOrder();
    const Json::json_pointer p(pointer);
    // Erasing needs the container, so the pointer is split: for "/products/0/image" the parent is
    // the first line and the erased key is "image". For a top-level key such as "/source" the
    // parent is the order itself. Erasing by key throws when the parent is not an object.
    j[p.parent_pointer()].erase(p.back());
    return j;
}

// The marker keeps a missing value apart from an empty text or a zero, which would otherwise look
// the same in the expected column.
QString opt(const std::optional<QString> &v) { return v ? *v : QStringLiteral("<none>"); }
QString opt(const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("<none>"); }

// The field under test in a comparable text form.
QString field(const OrderSummary &o, const QString &name)
{
    // Built once, on the first call. The entries differ in what they need: value(0) falls back to
    // a default element on an empty list, while products[0], promotions[0] and autoCoupons->at(0)
    // require the element to exist. A row using such an entry must therefore leave that list
    // filled.
    static const QHash<QString, std::function<QString(const OrderSummary &)>> fields{
        {QStringLiteral("id"), [](const OrderSummary &o) { return o.id; }},
        {QStringLiteral("key"), [](const OrderSummary &o) { return o.key(); }},
        {QStringLiteral("source"), [](const OrderSummary &o) { return o.source; }},
        {QStringLiteral("total_price"), [](const OrderSummary &o) { return QString::number(o.totalPrice); }},
        {QStringLiteral("items"), [](const OrderSummary &o) { return QString::number(o.computedItemsCount()); }},
        {QStringLiteral("lines"), [](const OrderSummary &o) { return QString::number(o.products.size()); }},
        {QStringLiteral("status"), [](const OrderSummary &o) { return orderStatusName(o.status); }},
        {QStringLiteral("payment"), [](const OrderSummary &o) { return paymentMethodName(o.paymentMethod); }},
        {QStringLiteral("delivery_method"), [](const OrderSummary &o) { return QString::number(int(o.deliveryMethod)); }},
        {QStringLiteral("courier"), [](const OrderSummary &o) { return o.courier ? o.courier->name : QStringLiteral("<none>"); }},
        {QStringLiteral("customer"), [](const OrderSummary &o) { return o.customer.name + u'|' + o.customer.phone; }},
        {QStringLiteral("promotions"), [](const OrderSummary &o) { return QString::number(o.promotions.size()); }},
        {QStringLiteral("promotion"), [](const OrderSummary &o) { return o.promotions.value(0).name + u'|' + o.promotions.value(0).fundingSource; }},
        {QStringLiteral("gift_quantity"), [](const OrderSummary &o) { return QString::number(o.promotions[0].giftItems.value(0).quantity); }},
        {QStringLiteral("coupons"), [](const OrderSummary &o) { return o.autoCoupons ? QString::number(o.autoCoupons->size()) : QStringLiteral("<none>"); }},
        {QStringLiteral("coupon_amount"), [](const OrderSummary &o) { return QString::number(o.autoCoupons->at(0).discountAmount); }},
        {QStringLiteral("subtotal"), [](const OrderSummary &o) { return opt(o.products[0].subtotal); }},
        {QStringLiteral("line_id"), [](const OrderSummary &o) { return o.products[0].id; }},
        {QStringLiteral("order_number"), [](const OrderSummary &o) { return opt(o.orderNumber); }},
        {QStringLiteral("seen"), [](const OrderSummary &o) { return o.isSeen() ? QStringLiteral("seen") : QStringLiteral("unseen"); }},
        {QStringLiteral("description"), [](const OrderSummary &o) { return opt(o.description); }},
        {QStringLiteral("address"), [](const OrderSummary &o) { return QStringLiteral("%1|%2").arg(o.address.text).arg(o.address.lat); }},
    };
    // A name missing from the table yields an empty std::function, and calling that throws
    // std::bad_function_call. A new field name in a row needs its entry above first.
    return fields.value(name)(o);
}

} // namespace

// QTest runs each private slot as a test, except that a slot named with the suffix _data fills the
// table for the slot without it. That one then runs once per row, so the two names must be changed
// together.
class TestOrderModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryPart()
    {
        // Reads the unchanged sample, so a failure here points at plain reading rather than at a
        // tolerance rule. If this test fails, the rows derived from the same sample are likely to
        // fail with it.
        const OrderSummary o = OrderSummary::fromJson(baseOrder());
        QCOMPARE(o.id, QStringLiteral("48301"));
        QCOMPARE(o.createdAt, QStringLiteral("1404/01/15 14:32"));
        QCOMPARE(o.scheduledAt, std::nullopt);
        QCOMPARE(o.products.size(), 2);
        QCOMPARE(o.products[0].details[0].price, 45000.0);
        // The option's product_id is already text, while the line's own id is the number 1001;
        // both end up as text and can be compared.
        QCOMPARE(o.products[0].details[0].productId, QStringLiteral("1001"));
        QCOMPARE(o.products[1].category, std::nullopt);
        QCOMPARE(o.extras, (QList<OrderExtra>{{QStringLiteral("ظرف"), 5000, 1}}));
        // The sample carries six fractional digits and a Z suffix; the result must be the same
        // instant in UTC, not local time.
        QCOMPARE(o.courier->arrivalAt, QDateTime(QDate(2025, 3, 21), QTime(10, 15, 30), QTimeZone::utc()));
        QCOMPARE(o.courier->photoUrl, std::nullopt);
        QCOMPARE(o.courier->id, QStringLiteral("8801"));
        QCOMPARE(o.address.lng, 51.405);
        QCOMPARE(o.paymentMethod, PaymentMethod::cod);
        QCOMPARE(o.paymentStatus, QStringLiteral("unpaid"));
        QCOMPARE(o.deliveryMethod, DeliveryMethod::delivery);
        QCOMPARE(o.deliveryTime, 25);
        QCOMPARE(o.orderNumber, std::optional<qint64>(14));
        QCOMPARE(o.promotions[0].giftItems[0].name, QStringLiteral("نوشابه"));
        QCOMPARE(o.autoCoupons->at(0).description, std::nullopt);
        QVERIFY(!o.isSeen());
    }

    void readingRules_data()
    {
        // Cells are streamed in the order the columns are declared: the altered order, the name
        // looked up by field(), then the expected text. QFETCH finds them by these names.
        QTest::addColumn<Json>("order");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // Lists: absent gives none; items_count 0 sums the lines' counts.
        QTest::newRow("no products") << without("/products") << "lines" << "0";
        // Two changes are needed here, and the helpers make one each, so the second is a JSON
        // Patch removal applied to the first result. With neither lines nor a stated count the sum
        // is 0.
        QTest::newRow("no products, no items") << with("/items_count", 0).patch(Json::parse(R"([{"op":"remove","path":"/products"}])")) << "items" << "0";
        // The count falls back to 1 + 2 = 3. That equals the sample's own items_count, so what
        // this row shows is that a stated 0 is not taken literally.
        QTest::newRow("items_count 0 sums lines") << with("/items_count", 0) << "items" << "3";
        // Index 2 is one past the end, so this appends a null that the reader drops, leaving the
        // two real lines. A number in the same place is not dropped: it fails the order.
        QTest::newRow("null products element skipped") << with("/products/2", nullptr) << "lines" << "2";
        // Whole numbers: the integer part of a number, an integer text, else 0.
        QTest::newRow("120000.9") << with("/total_price", 120000.9) << "total_price" << "120000";
        // A negative value tells truncation from rounding down: flooring would give -4.
        QTest::newRow("-3.7 toward zero") << with("/total_price", -3.7) << "total_price" << "-3";
        QTest::newRow("text abc") << with("/total_price", "abc") << "total_price" << "0";
        QTest::newRow("text 150000") << with("/total_price", "150000") << "total_price" << "150000";
        QTest::newRow("text with blanks and sign") << with("/total_price", " +42 ") << "total_price" << "42";
        QTest::newRow("text -5000") << with("/total_price", "-5000") << "total_price" << "-5000";
        // A text must be a whole integer to count. The number 120000.9 loses its fraction, but the
        // text "12.5" is not cut to 12; it reads as 0.
        QTest::newRow("text 12.5") << with("/total_price", "12.5") << "total_price" << "0";
        QTest::newRow("true") << with("/total_price", true) << "total_price" << "0";
        QTest::newRow("absent") << without("/total_price") << "total_price" << "0";
        // Texts take any value's text form.
        QTest::newRow("numeric id") << baseOrder() << "id" << "48301";
        QTest::newRow("line id") << baseOrder() << "line_id" << "1001";
        QTest::newRow("description as number") << with("/description", 12) << "description" << "12";
        // Enumerations: status and payment case-folded, delivery method exact.
        QTest::newRow("status Accepted") << with("/status", "Accepted") << "status" << "accepted";
        QTest::newRow("status PENDING") << with("/status", "PENDING") << "status" << "pending";
        QTest::newRow("status absent") << without("/status") << "status" << "unknown";
        QTest::newRow("status lost") << with("/status", "lost") << "status" << "unknown";
        QTest::newRow("payment COD") << with("/payment_method", "COD") << "payment" << "cod";
        QTest::newRow("payment absent") << without("/payment_method") << "payment" << "unknown";
        // The expected texts are the enumerators' numeric values. The capital D does not match the
        // wire text "delivery", so the value becomes 3 instead of DeliveryMethod::delivery; a
        // status with different case would have been recognised.
        QTest::newRow("delivery Delivery") << with("/delivery_method", "Delivery") << "delivery_method" << "3";
        QTest::newRow("in_person_pickup") << with("/delivery_method", "in_person_pickup") << "delivery_method" << "1";
        QTest::newRow("pre_order") << with("/delivery_method", "pre_order") << "delivery_method" << "2";
        // Source and key.
        QTest::newRow("no source") << without("/source") << "key" << "online:48301";
        // Null is treated like an absent source and reads as online, whereas a number there fails
        // the order. The source is also the first half of the key, so equal ids from phone and
        // online orders stay distinct.
        QTest::newRow("null source") << with("/source", nullptr) << "source" << "online";
        QTest::newRow("phone key") << with("/source", "phone") << "key" << "phone:48301";
        // Objects that are not objects.
        QTest::newRow("courier list") << with("/courier", Json::array({1})) << "courier" << "<none>";
        QTest::newRow("courier number") << with("/courier", 5) << "courier" << "<none>";
        // A customer that is not an object gives empty name and phone, hence the lone separator.
        // Once it is an object its members are checked: a number as the name is rejected.
        QTest::newRow("customer text") << with("/customer", "علی") << "customer" << "|";
        QTest::newRow("address absent") << without("/address") << "address" << "|0";
        // Offers skip what is not an object; their defaults.
        QTest::newRow("promotion and number") << with("/promotions/1", 7) << "promotions" << "1";
        QTest::newRow("promotion defaults") << with("/promotions/0", Json::object()) << "promotion" << "پیشنهاد ویژه|store";
        QTest::newRow("gift quantity absent") << without("/promotions/0/gift_items/0/quantity") << "gift_quantity" << "1";
        // A fractional quantity is truncated and an absent one becomes 1, yet the text "2" is
        // refused.
        QTest::newRow("gift quantity 2.7") << with("/promotions/0/gift_items/0/quantity", 2.7) << "gift_quantity" << "2";
        // Coupons: an integer or an integer text, anything else 0.
        QTest::newRow("coupon 5000.0") << with("/auto_coupons/0/discount_amount", 5000.0) << "coupon_amount" << "0";
        QTest::newRow("coupon text 5000") << with("/auto_coupons/0/discount_amount", "5000") << "coupon_amount" << "5000";
        QTest::newRow("coupon text -5000") << with("/auto_coupons/0/discount_amount", "-5000") << "coupon_amount" << "-5000";
        QTest::newRow("coupon text x") << with("/auto_coupons/0/discount_amount", "x") << "coupon_amount" << "0";
        QTest::newRow("coupons absent") << without("/auto_coupons") << "coupons" << "<none>";
        QTest::newRow("coupons null") << with("/auto_coupons", nullptr) << "coupons" << "<none>";
        // An empty list is kept as present with 0 entries, unlike absent or null, which leave the
        // optional unset.
        QTest::newRow("coupons empty") << with("/auto_coupons", Json::array()) << "coupons" << "0";
        // A line's subtotal: none when absent or not an integer.
        QTest::newRow("subtotal absent") << without("/products/0/subtotal") << "subtotal" << "<none>";
        QTest::newRow("subtotal empty text") << with("/products/0/subtotal", "") << "subtotal" << "<none>";
        QTest::newRow("subtotal 3000") << with("/products/0/subtotal", 3000) << "subtotal" << "3000";
        QTest::newRow("subtotal text 3000") << with("/products/0/subtotal", "3000") << "subtotal" << "3000";
        // A number with a fraction is cut to its integer part, while an empty text reads as none
        // rather than 0.
        QTest::newRow("subtotal 3000.5") << with("/products/0/subtotal", 3000.5) << "subtotal" << "3000";
        // Receipt number and seen mark.
        QTest::newRow("order number null") << with("/order_number", nullptr) << "order_number" << "<none>";
        QTest::newRow("order number text") << with("/order_number", "15") << "order_number" << "15";
        // An empty text does not count as a seen mark, so being present is not enough for
        // isSeen().
        QTest::newRow("seen_at empty") << with("/seen_at", "") << "seen" << "unseen";
        QTest::newRow("seen_at text") << with("/seen_at", "2025-03-21T10:00:00Z") << "seen" << "seen";
    }

    void readingRules()
    {
        QFETCH(Json, order);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The fetched variable named field hides the helper function, so the call needs the
        // leading :: to reach it.
        QCOMPARE(::field(OrderSummary::fromJson(order), field), expected);
    }

    // One malformed value fails the whole order (and with it the answer that carried it).
    void malformedOrdersFail_data()
    {
        QTest::addColumn<Json>("order");
        QTest::newRow("no payment_status") << without("/payment_status");
        QTest::newRow("payment_status null") << with("/payment_status", nullptr);
        QTest::newRow("payment_status number") << with("/payment_status", 1);
        // The literal 20.0 stays a floating-point value in Json, and this field takes integers
        // alone, so neither 20.0 nor the text "20" is converted the way a price would be.
        QTest::newRow("delivery_time 20.0") << with("/delivery_time", 20.0);
        QTest::newRow("delivery_time text") << with("/delivery_time", "20");
        QTest::newRow("no delivery_time") << without("/delivery_time");
        QTest::newRow("is_delivery_by_platform 1") << with("/is_delivery_by_platform", 1);
        QTest::newRow("no is_delivery_by_platform") << without("/is_delivery_by_platform");
        QTest::newRow("source number") << with("/source", 1);
        QTest::newRow("products element number") << with("/products/2", 5);
        QTest::newRow("products an object") << with("/products", Json::object());
        QTest::newRow("extras text") << with("/extras", "none");
        QTest::newRow("promotions object") << with("/promotions", Json::object());
        QTest::newRow("gift_items text") << with("/promotions/0/gift_items", "x");
        QTest::newRow("gift quantity text") << with("/promotions/0/gift_items/0/quantity", "2");
        QTest::newRow("coupon element number") << with("/auto_coupons/0", 1);
        QTest::newRow("line without image") << without("/products/0/image");
        QTest::newRow("line name number") << with("/products/0/name", 5);
        QTest::newRow("line details text") << with("/products/0/details", "x");
        QTest::newRow("option quantity 1.0") << with("/products/0/details/0/quantity", 1.0);
        // The mirror image of a line's id: there a number is turned into text, here the id must
        // already be text.
        QTest::newRow("option id number") << with("/products/0/details/0/id", 501);
        QTest::newRow("option without price") << without("/products/0/details/0/price");
        QTest::newRow("option price text") << with("/products/0/details/0/price", "45000");
        QTest::newRow("customer name number") << with("/customer/name", 5);
        QTest::newRow("address lat text") << with("/address/lat", "35.7");
        QTest::newRow("courier name number") << with("/courier/name", 5);
        QTest::newRow("courier arrival not a date") << with("/courier/arrival_at", "soon");
        QTest::newRow("courier arrival number") << with("/courier/arrival_at", 7);
        // An array as the whole order, rather than one bad member inside it.
        QTest::newRow("not an object") << Json::array();
    }

    void malformedOrdersFail()
    {
        QFETCH(Json, order);
        // The exception type is part of the contract. Errors thrown by the JSON library derive
        // from std::exception but not from std::invalid_argument, so one that escapes fromJson
        // unconverted fails the row.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)OrderSummary::fromJson(order));
    }

    // The default is the current time, which has no fixed expected value, so the result is
    // bracketed between clock readings taken before and after the call, with 1 ms of slack at the
    // lower end. An arrival that is present but unreadable is an error instead.
    void courierWithoutArrivalIsDueNow()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const OrderSummary o = OrderSummary::fromJson(without("/courier/arrival_at"));
        QVERIFY(o.courier->arrivalAt >= before.addMSecs(-1));
        QVERIFY(o.courier->arrivalAt <= QDateTime::currentDateTime());
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        // The sample's seen_at is null, so it is set first; otherwise keeping the old value and
        // clearing it would look the same below.
        const OrderSummary o = OrderSummary::fromJson(with("/seen_at", "x"));
        QCOMPARE(o.copyWith(), o);
        // The arguments are positional: status, seen mark, seller confirmation, delivery time. An
        // empty optional means "keep", which is why passing nullopt for the seen mark leaves "x"
        // in place.
        const OrderSummary c = o.copyWith(OrderStatus::accepted, std::nullopt, QStringLiteral("2025-03-21T10:00:00.000"), 30);
        QCOMPARE(c.status, OrderStatus::accepted);
        QCOMPARE(c.seenAt, std::optional<QString>(QStringLiteral("x"))); // cannot be cleared
        QCOMPARE(c.sellerConfirmedAt, std::optional<QString>(QStringLiteral("2025-03-21T10:00:00.000")));
        QCOMPARE(c.deliveryTime, 30);
        QCOMPARE(c.products, o.products);
    }

    // The receipt reads the map form: its keys in this order, optional ones only when present.
    void mapFormKeepsItsOrder()
    {
        // Joins the keys in iteration order, so one text comparison covers presence, absence and
        // sequence together. This depends on Json keeping insertion order; a type that sorted its
        // keys would put address first.
        auto keys = [](const Json &j) {
            QStringList out;
            for (auto it = j.begin(); it != j.end(); ++it)
                out << QString::fromStdString(it.key());
            return out.join(u',');
        };
        // The sample with seen_at filled. Its null schedule, description and confirmed_at must
        // leave no key, whereas a null seller_confirmed_at or photo_url is still written as null.
        // Since full is const, looking up a missing key is undefined behaviour, so the key lists
        // are compared before single values are read.
        const Json full = OrderSummary::fromJson(with("/seen_at", "s")).toJson();
        QCOMPARE(keys(full), QStringLiteral("id,store_name,created_at,items_count,products,details,extras,auto_coupons,"
                                            "promotions,courier,customer,address,total_price,delivery_price,payment_method,"
                                            "payment_status,status,seen_at,seller_confirmed_at,is_delivery_by_platform,"
                                            "delivery_time,source,order_number"));
        // The complementary shape: the optional parts present in the first order are taken out and
        // the ones missing there are filled in, so between them both states of these keys are
        // covered. seen_at stays null here and its key disappears.
        Json sparse = baseOrder();
        for (const char *k : {"courier", "auto_coupons", "order_number"})
            sparse.erase(k);
        // In the input this key lands at the end, yet the expected list has it right after
        // created_at: the output order comes from toJson, not from the order received.
        sparse["scheduled_at"] = "2025-03-21T12:00:00Z";
        sparse["scheduled_at_label"] = "امروز ساعت ۱۲:۰۰";
        sparse["description"] = "زنگ نزنید";
        sparse["confirmed_at"] = "2025-03-21T10:02:00Z";
        QCOMPARE(keys(OrderSummary::fromJson(sparse).toJson()),
                 QStringLiteral("id,store_name,created_at,scheduled_at,scheduled_at_label,items_count,products,details,"
                                "extras,promotions,customer,address,total_price,delivery_price,description,"
                                "payment_method,payment_status,status,confirmed_at,seller_confirmed_at,"
                                "is_delivery_by_platform,delivery_time,source"));
        // The map form holds less than the input. The sample line also has an image, a discount
        // and a category, and none of them is written; likewise total_discount and delivery_method
        // appear in neither order list.
        QCOMPARE(keys(full["products"][0]), QStringLiteral("id,name,price,count,unit,subtotal,details"));
        QCOMPARE(keys(full["products"][0]["details"][0]), QStringLiteral("id,product_id,name,quantity,price"));
        QCOMPARE(keys(full["courier"]), QStringLiteral("id,name,phone,photo_url,arrival_at,eta"));
        QCOMPARE(keys(full["auto_coupons"][0]), QStringLiteral("title,discount_amount"));
        // The sample has the integer 45000, but the option's price is held as a floating-point
        // number and must be written as one, because the type changes the text it produces.
        QVERIFY(full["products"][0]["details"][0]["price"].is_number_float());
        QVERIFY(full["seller_confirmed_at"].is_null());
        // Written with three fractional digits, although it was received with six.
        JCOMPARE(full["courier"]["arrival_at"], "2025-03-21T10:15:30.000Z");
        JCOMPARE(full["status"], "pending");
        JCOMPARE(full["payment_method"], "cod");
        JCOMPARE(full["promotions"][0]["gift_items"][0]["quantity"], 1);
    }

    void enumerationsKeepTheirOrderAndWireTexts()
    {
        // Pins the numeric values of the first status and of unknown, so inserting or reordering
        // enumerators in between is noticed.
        QCOMPARE(int(OrderStatus::pending), 0);
        QCOMPARE(int(OrderStatus::unknown), 5);
        QCOMPARE(orderStatusFrom(std::nullopt), OrderStatus::unknown);
        QCOMPARE(orderStatusFrom(QStringLiteral("Delivered")), OrderStatus::delivered);
        QCOMPARE(paymentMethodFrom(QStringLiteral("WALLET")), PaymentMethod::wallet);
        QCOMPARE(paymentMethodFrom(std::nullopt), PaymentMethod::unknown);
        QList<int> ids;
        QStringList titles;
        // Both lists follow the order of kRejectReasons, so reordering it fails the test even when
        // each id still has its title. The ids have gaps and must come from reasonId(), not from
        // the position: the second reason is 3.
        for (RejectReason r : kRejectReasons) {
            ids << reasonId(r);
            titles << title(r);
        }
        QCOMPARE(ids, (QList<int>{1, 3, 5}));
        QCOMPARE(titles, (QStringList{QStringLiteral("عدم پاسخگویی به شماره همراه"), QStringLiteral("عدم موجودی محصول"),
                                      QStringLiteral("فروشگاه تعطیل است")}));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The class is declared in a source
// file, so its generated meta-object code has to be included after it.
QTEST_GUILESS_MAIN(TestOrderModel)
#include "tst_order_model.moc"
