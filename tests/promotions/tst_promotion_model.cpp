// The discount and special-offer records: the strict reading rules of each answer, the
// order of the offers, the kinds' wire texts and the body that creates discounts.

#include "core/network/api_result.h"
#include "features/promotions/data/promotion_models.h"

#include <QTest>

using namespace velmora;

namespace {

// Turns literal text into a Json value. Json::parse throws on malformed text, so the fixtures must
// be valid JSON even when the test expects the reading to fail.
Json parsed(const QByteArray &text)
{
    return Json::parse(text.toStdString());
}

// Wraps the body in a 200 response and passes it through ApiResult::fromResponse, so a failure
// seen by the tests comes from the body or its parser and not from the HTTP status. T appears only
// in the return type and cannot be deduced, so callers have to name it.
template <typename T, typename Parse>
ApiResult<T> read(const QByteArray &body, Parse parse)
{
    HttpResponse response;
    response.statusCode = 200;
    response.body = parsed(body);
    return ApiResult<T>::fromResponse(response, parse);
}

// Reads a full answer, envelope and list, so order and the all-or-nothing rule are tested along
// with the single fields.
ApiResult<QList<StorePromotionEntity>> offers(const QByteArray &body)
{
    return read<QList<StorePromotionEntity>>(body, &promotion_answers::storePromotions);
}

ApiResult<QList<DiscountEntity>> discounts(const QByteArray &body)
{
    return read<QList<DiscountEntity>>(body, &promotion_answers::discounts);
}

ApiResult<QList<ProductMinimalEntity>> products(const QByteArray &body)
{
    return read<QList<ProductMinimalEntity>>(body, &promotion_answers::minimalProducts);
}

// Reads one offer directly, without envelope or ApiResult. The result is a plain entity, so tests
// that use it must supply fields the reader accepts, including an id.
StorePromotionEntity offer(const Json &fields)
{
    return StorePromotionModel::fromJson(fields);
}

// The element is pasted in as raw text, so a caller can pass several elements separated by commas,
// as discountFailures does.
QByteArray discountList(const QByteArray &element)
{
    return QByteArray(R"({"status":1,"discounts":[)") + element + "]}";
}

} // namespace

// QTest runs each private slot and pairs it by name with the slot ending in _data that fills its
// rows, so the two must be renamed together. The columns are matched by their text names: a QFETCH
// variable must have the name and the type given to addColumn.
class TestPromotionModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Highest priority first; equal priorities keep the server's order; none counts as 0.
    void offerOrder_data()
    {
        QTest::addColumn<QByteArray>("promotions");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("1, 5, 3") << QByteArray(R"([{"id":1,"priority":1},{"id":2,"priority":5},{"id":3,"priority":3}])")
                                 << QList<qint64>{2, 3, 1};
        // Ids 1, 3 and 5 share priority 3 and must stay in that sequence behind id 2 with 5. Ids 4
        // and 6, one without a priority and one with null, both count as 0 and close the list in
        // the order sent. An unstable sort could break this.
        QTest::newRow("ties keep the answer's order")
            << QByteArray(R"([{"id":1,"priority":3},{"id":2,"priority":5},{"id":3,"priority":3},{"id":4},{"id":5,"priority":3},{"id":6,"priority":null}])")
            << QList<qint64>{2, 1, 3, 5, 4, 6};
        // The missing priority of id 7 counts as 0, which puts it between 1 and -2: the order is
        // 8, 7, 9. A missing value is therefore not simply last.
        QTest::newRow("missing priority after every positive one")
            << QByteArray(R"([{"id":7},{"id":8,"priority":1},{"id":9,"priority":-2}])") << QList<qint64>{8, 7, 9};
        QTest::newRow("fraction truncated") << QByteArray(R"([{"id":1,"priority":2.9},{"id":2,"priority":2}])")
                                            << QList<qint64>{1, 2};
        QTest::newRow("no promotions key") << QByteArray("null") << QList<qint64>{};
        QTest::newRow("promotions an object") << QByteArray(R"({"id":1})") << QList<qint64>{};
        QTest::newRow("promotions a text") << QByteArray(R"("none")") << QList<qint64>{};
    }
    void offerOrder()
    {
        QFETCH(QByteArray, promotions);
        QFETCH(QList<qint64>, ids);
        Json body = {{"status", 1}};
        const Json list = parsed(promotions);
        // A row holding the JSON text null leaves the key out altogether, which is how the "no
        // promotions key" row reaches the reader.
        if (!list.is_null())
            body["promotions"] = list;
        const auto result = offers(QByteArray::fromStdString(body.dump()));
        // Even the rows where promotions is an object or a text must succeed: a value that is not
        // a list reads as no offers, while a bad element inside a list is a failure.
        QVERIFY2(result.isSuccess, qPrintable(result.toString()));
        QList<qint64> got;
        for (const StorePromotionEntity &p : *result.data)
            got.append(p.id);
        QCOMPARE(got, ids);
    }

    // One bad element fails the whole list: no partial answer.
    void offerFailures_data()
    {
        QTest::addColumn<QByteArray>("element");
        // An offer must have a numeric id. A discount is looser here: discountDefaults accepts one
        // without an id and reads it as 0.
        QTest::newRow("no id") << QByteArray(R"({"name":"x","priority":3})");
        QTest::newRow("null id") << QByteArray(R"({"id":null})");
        QTest::newRow("id as text") << QByteArray(R"({"id":"3"})");
        QTest::newRow("name as number") << QByteArray(R"({"id":3,"name":5})");
        QTest::newRow("is_active as number") << QByteArray(R"({"id":3,"is_active":1})");
        QTest::newRow("can_edit as text") << QByteArray(R"({"id":3,"can_edit":"true"})");
        QTest::newRow("type as number") << QByteArray(R"({"id":3,"type":2})");
        QTest::newRow("priority as text") << QByteArray(R"({"id":3,"priority":"5"})");
        QTest::newRow("funding_source as bool") << QByteArray(R"({"id":3,"funding_source":true})");
        QTest::newRow("not an object") << QByteArray(R"(3)");
    }
    void offerFailures()
    {
        QFETCH(QByteArray, element);
        // The first element, {"id":1}, is good by itself, so the failure can only come from the
        // row's element, and the good offer must not survive it.
        const auto result = offers(QByteArray(R"({"status":1,"promotions":[{"id":1},)") + element + "]}");
        QVERIFY(!result.isSuccess);
        // A failed result carries no data at all, which keeps it distinct from a successful answer
        // with an empty list.
        QVERIFY(!result.data);
        QCOMPARE(result.message, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
    }

    // Who may change an offer: said by the server, else by who pays for it.
    void offerEditRights_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("canDeactivate");
        QTest::addColumn<QString>("funding");
        QTest::newRow("platform, unsaid") << QByteArray(R"({"funding_source":"platform"})") << false << false << "platform";
        QTest::newRow("no funding") << QByteArray(R"({})") << true << true << "store";
        QTest::newRow("null funding") << QByteArray(R"({"funding_source":null})") << true << true << "store";
        QTest::newRow("shared") << QByteArray(R"({"funding_source":"shared"})") << true << true << "shared";
        // Each right is settled separately. The server's can_edit of true overrides the platform
        // rule for editing, while can_deactivate is unsaid and still follows the funding, giving
        // false.
        QTest::newRow("platform, said true") << QByteArray(R"({"funding_source":"platform","can_edit":true})") << true
                                             << false << "platform";
        QTest::newRow("store, said false") << QByteArray(R"({"can_edit":false,"can_deactivate":false})") << false
                                           << false << "store";
        // The comparison with "platform" is case-sensitive, and the text is kept as sent, so
        // "Platform" leaves both rights true.
        QTest::newRow("Platform capitalised is not the platform")
            << QByteArray(R"({"funding_source":"Platform"})") << true << true << "Platform";
    }
    void offerEditRights()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, canEdit);
        QFETCH(bool, canDeactivate);
        QFETCH(QString, funding);
        Json json = parsed(fields);
        // The rows leave the id out to stay short; it is added here because an offer without one
        // cannot be read.
        json["id"] = 4;
        const StorePromotionEntity p = offer(json);
        QCOMPARE(p.canEdit, canEdit);
        QCOMPARE(p.canDeactivate, canDeactivate);
        QCOMPARE(p.fundingSource, funding);
    }

    void offerKinds_data()
    {
        QTest::addColumn<QByteArray>("type"); // "absent" leaves the key out
        // The enum travels as an int, which QTest can store and print without a metatype
        // declaration for PromotionType.
        QTest::addColumn<int>("kind");
        QTest::newRow("percentage_discount") << QByteArray(R"("percentage_discount")") << int(PromotionType::percentageDiscount);
        QTest::newRow("free_shipping") << QByteArray(R"("free_shipping")") << int(PromotionType::freeShipping);
        QTest::newRow("buy_x_get_y") << QByteArray(R"("buy_x_get_y")") << int(PromotionType::buyXGetY);
        QTest::newRow("spend_x_get_y") << QByteArray(R"("spend_x_get_y")") << int(PromotionType::spendXGetY);
        // Wire texts match exactly: neither another case nor a leading space is forgiven. An
        // unrecognised kind gives unknown and does not fail the offer, unlike a type that is not
        // text.
        QTest::newRow("FREE_SHIPPING") << QByteArray(R"("FREE_SHIPPING")") << int(PromotionType::unknown);
        QTest::newRow("padded") << QByteArray(R"(" free_shipping")") << int(PromotionType::unknown);
        QTest::newRow("unknown text") << QByteArray(R"("loyalty_points")") << int(PromotionType::unknown);
        QTest::newRow("null") << QByteArray("null") << int(PromotionType::unknown);
        QTest::newRow("absent") << QByteArray("absent") << int(PromotionType::unknown);
    }
    void offerKinds()
    {
        QFETCH(QByteArray, type);
        QFETCH(int, kind);
        Json json = {{"id", 1}};
        // The word absent is a marker, not JSON, so it must be caught before parsed(), which would
        // throw on it. The row "null" does go through and sets an explicit null.
        if (type != "absent")
            json["type"] = parsed(type);
        const StorePromotionEntity p = offer(json);
        QCOMPARE(int(p.type), kind);
        // Checks that the two conversions are inverse for the named kinds. unknown is left out
        // because many different texts lead to it, so there is no single text to return to.
        if (p.type != PromotionType::unknown)
            QCOMPARE(promotionTypeFromValue(promotionTypeValue(p.type)), p.type);
    }

    void offerFields()
    {
        // Nothing but the id: every default.
        const StorePromotionEntity bare = offer({{"id", 9}});
        QCOMPARE(bare.name, QString());
        QCOMPARE(bare.description, QStringLiteral("پیشنهاد ویژه"));
        QCOMPARE(bare.priority, 0);
        QVERIFY(!bare.isActive);
        QVERIFY(!bare.isStackable);
        QCOMPARE(bare.audience, QStringLiteral("all"));
        // empty() is also true for a null Json, so is_object() is needed to prove that the default
        // is an empty map and not null.
        QVERIFY(bare.conditions.is_object() && bare.conditions.empty());
        QVERIFY(bare.benefit.is_object() && bare.benefit.empty());
        QVERIFY(bare.settings.is_object() && bare.settings.empty());

        // "display_description" wins over "description"; either alone serves.
        QCOMPARE(offer({{"id", 1}, {"display_description", "نمایشی"}, {"description", "ساده"}}).description,
                 QStringLiteral("نمایشی"));
        QCOMPARE(offer({{"id", 1}, {"description", "ساده"}}).description, QStringLiteral("ساده"));
        // A null display_description counts as missing and falls through to description, so it
        // neither fails nor blanks the text.
        QCOMPARE(offer({{"id", 1}, {"display_description", nullptr}, {"description", "ساده"}}).description,
                 QStringLiteral("ساده"));

        // Maps copy an object; any other value gives an empty map.
        const StorePromotionEntity maps = offer(parsed(
            R"({"id":2,"conditions":[1,2],"benefit":{"percent":15,"cap":{"amount":80000}},"settings":"x","audience":"first_order","is_stackable":true,"id_extra":1})"));
        QVERIFY(maps.conditions.is_object() && maps.conditions.empty());
        // The object is kept whole, nested values included: cap with its amount of 80000 must come
        // through unchanged.
        QVERIFY(maps.benefit == parsed(R"({"percent":15,"cap":{"amount":80000}})"));
        QVERIFY(maps.settings.is_object() && maps.settings.empty());
        QCOMPARE(maps.audience, QStringLiteral("first_order"));
        QVERIFY(maps.isStackable);

        // Switching off keeps every field but the flag and the settings.
        const StorePromotionEntity on = offer(parsed(
            R"({"id":3,"name":"هدیه","type":"buy_x_get_y","priority":4,"is_active":true,"settings":{"audience":"all","reward_product_id":1004}})"));
        // The settings passed in replace the old ones and are not merged: audience and
        // reward_product_id are both gone afterwards.
        const StorePromotionEntity off = on.copyWith(false, Json::object());
        QVERIFY(!off.isActive);
        QVERIFY(off.settings.empty());
        // The expected value starts as a copy of the source with just the two fields changed, so
        // the comparison also catches a change to another field that operator== covers.
        StorePromotionEntity expected = on;
        expected.isActive = false;
        expected.settings = Json::object();
        QVERIFY(off == expected);
        // nullopt means keep the current value, which is why it must differ from passing false or
        // an empty object.
        QVERIFY(on.copyWith(std::nullopt, std::nullopt) == on);
    }

    void discountDefaults()
    {
        const auto result = discounts(discountList(R"({"id":5,"product":{"id":1001,"name":"پیتزا","price":385000},"percent":20})"));
        QVERIFY2(result.isSuccess, qPrintable(result.toString()));
        const DiscountEntity d = result.data->value(0);
        QCOMPARE(d.id, 5);
        QCOMPARE(d.product.id, 1001);
        QCOMPARE(d.product.price, std::optional<qint64>(385000));
        QCOMPARE(d.percent, 20);
        // With no split in the answer the store carries the full discount: 20 percent gives 20 for
        // the store and 0 for the platform. The shared discount further down states its own split,
        // 10 and 5 out of 15.
        QCOMPARE(d.storeFundedPercent, 20);
        QCOMPARE(d.platformFundedPercent, 0);
        QCOMPARE(d.fundingSource, QStringLiteral("store"));
        QVERIFY(d.canManage);
        QVERIFY(!d.startDate);
        QVERIFY(!d.endDate);

        // The answer's order; each date read on its own.
        const auto two = discounts(QByteArray(R"({"status":1,"discounts":[
            {"id":2,"product":{"id":1},"percent":10,"start_date":"2026-12-20T00:00:00.000"},
            {"id":1,"product":{"id":2},"percent":15,"store_funded_percent":10,"platform_funded_percent":5,
             "funding_source":"shared","can_manage":false,"end_date":"2026-12-27T20:30:00.000000Z"}]})"));
        QVERIFY2(two.isSuccess, qPrintable(two.toString()));
        QCOMPARE(two.data->size(), 2);
        const DiscountEntity first = two.data->at(0);
        const DiscountEntity second = two.data->at(1);
        QCOMPARE(first.id, 2);
        QCOMPARE(first.startDate, std::optional<QDateTime>(QDateTime(QDate(2026, 12, 20), QTime(0, 0))));
        // QDateTime equality compares instants, so on a machine running in UTC a local and a UTC
        // value would be equal. The time spec is checked separately to prove that text without a
        // zone is read as local.
        QCOMPARE(first.startDate->timeSpec(), Qt::LocalTime);
        QVERIFY(!first.endDate);
        QVERIFY(!second.startDate);
        // The trailing Z makes the value UTC, and six fractional digits are accepted.
        QCOMPARE(second.endDate, std::optional<QDateTime>(QDateTime(QDate(2026, 12, 27), QTime(20, 30), Qt::UTC)));
        QCOMPARE(second.endDate->timeSpec(), Qt::UTC);
        QCOMPARE(second.storeFundedPercent, 10);
        QCOMPARE(second.platformFundedPercent, 5);
        QCOMPARE(second.fundingSource, QStringLiteral("shared"));
        QVERIFY(!second.canManage);

        // Whatever "funding_source" holds, in its text form.
        const auto odd = discounts(discountList(R"({"product":{"id":1},"percent":10,"funding_source":5})"));
        QVERIFY(odd.isSuccess);
        QCOMPARE(odd.data->value(0).fundingSource, QStringLiteral("5"));
        // The element has no id, which is allowed for a discount and reads as 0.
        QCOMPARE(odd.data->value(0).id, 0);

        // Not a list: none.
        QVERIFY(discounts(R"({"status":1,"discounts":{"id":1}})").data->isEmpty());
        // A missing key gives data that is present but empty, unlike a failure, where data is
        // unset.
        QVERIFY(discounts(R"({"status":1})").data->isEmpty());
    }

    void discountFailures_data()
    {
        QTest::addColumn<QByteArray>("element");
        // product and percent are required, and product must be an object; there is no default to
        // fall back on.
        QTest::newRow("no product") << QByteArray(R"({"id":1,"percent":10})");
        QTest::newRow("null product") << QByteArray(R"({"id":1,"product":null,"percent":10})");
        QTest::newRow("product a number") << QByteArray(R"({"id":1,"product":1001,"percent":10})");
        QTest::newRow("no percent") << QByteArray(R"({"id":1,"product":{"id":1}})");
        QTest::newRow("percent as text") << QByteArray(R"({"id":1,"product":{"id":1},"percent":"10"})");
        // A 0 is not taken as false: flags must be real booleans. This row and the next three omit
        // the id, which is accepted, so the failure comes from the field the row names.
        QTest::newRow("can_manage as number") << QByteArray(R"({"product":{"id":1},"percent":10,"can_manage":0})");
        QTest::newRow("unreadable date") << QByteArray(R"({"product":{"id":1},"percent":10,"start_date":"1404/01/01"})");
        QTest::newRow("date as number") << QByteArray(R"({"product":{"id":1},"percent":10,"end_date":20261220})");
        QTest::newRow("product name as number") << QByteArray(R"({"product":{"id":1,"name":3},"percent":10})");
        QTest::newRow("not an object") << QByteArray(R"([1])");
    }
    void discountFailures()
    {
        QFETCH(QByteArray, element);
        // A complete, valid discount comes first, so the test shows that one bad element discards
        // the good one too.
        const auto result = discounts(discountList(QByteArray(R"({"product":{"id":9},"percent":5},)") + element));
        QVERIFY(!result.isSuccess);
        QVERIFY(!result.data);
        QCOMPARE(result.message, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
    }

    void minimalProducts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<ProductMinimalEntity>>("expected");
        // A whole amount written as 12000.0 is accepted and becomes the integer 12000.
        QTest::newRow("price 12000.0") << QByteArray(R"({"status":1,"products":[{"id":7,"name":"دوغ","price":12000.0}]})")
                                       << true << QList<ProductMinimalEntity>{{7, QStringLiteral("دوغ"), 12000}};
        // A missing price and a null price both stay unset and do not become 0, so an unknown
        // price cannot pass for a free product.
        QTest::newRow("no price, no name") << QByteArray(R"({"status":1,"products":[{"id":7},{"id":8,"price":null}]})")
                                           << true
                                           << QList<ProductMinimalEntity>{{7, QString(), std::nullopt}, {8, QString(), std::nullopt}};
        QTest::newRow("products null") << QByteArray(R"({"status":1,"products":null})") << true << QList<ProductMinimalEntity>{};
        QTest::newRow("products absent") << QByteArray(R"({"status":1})") << true << QList<ProductMinimalEntity>{};
        // This list is stricter than the other two: an object in place of the list is a failure
        // here, while offers and discounts read it as empty. Only null or a missing key gives an
        // empty list.
        QTest::newRow("products an object") << QByteArray(R"({"status":1,"products":{"id":7}})") << false
                                            << QList<ProductMinimalEntity>{};
        QTest::newRow("price as text") << QByteArray(R"({"status":1,"products":[{"id":7,"price":"12000"}]})") << false
                                       << QList<ProductMinimalEntity>{};
        QTest::newRow("element a number") << QByteArray(R"({"status":1,"products":[7]})") << false
                                          << QList<ProductMinimalEntity>{};
    }
    void minimalProducts()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QList<ProductMinimalEntity>, expected);
        const auto result = products(body);
        QCOMPARE(result.isSuccess, ok);
        // The expected column matters only for rows that succeed; the failing rows fill it with an
        // empty list because QTest needs a value for every column.
        if (ok)
            QCOMPARE(*result.data, expected);
        else
            QCOMPARE(result.message, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
    }

    // The dates of the body: milliseconds, "Z" for UTC, no zone for a local value.
    void discountRequest_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QByteArray>("expected");
        // Local values are written without a suffix, so the expected text is the same whatever
        // time zone the machine runs in.
        QTest::newRow("local days") << QDateTime(QDate(2026, 12, 20), QTime(0, 0))
                                    << QDateTime(QDate(2026, 12, 27), QTime(23, 59, 59, 999))
                                    << QByteArray(R"({"product_ids":[1001,1003],"start_date":"2026-12-20T00:00:00.000","end_date":"2026-12-27T23:59:59.999","percent":20})");
        // Milliseconds are padded to three digits, so 40 is written as .040, and a whole second
        // still gets .000.
        QTest::newRow("utc") << QDateTime(QDate(2026, 12, 20), QTime(8, 30, 5, 40), Qt::UTC)
                             << QDateTime(QDate(2026, 12, 21), QTime(0, 0), Qt::UTC)
                             << QByteArray(R"({"product_ids":[1001,1003],"start_date":"2026-12-20T08:30:05.040Z","end_date":"2026-12-21T00:00:00.000Z","percent":20})");
        // The offset of 12600 seconds is 3 hours 30 minutes, so 12:00 becomes 08:30 in UTC and is
        // written with Z. The end date is local and keeps no suffix: each date is formatted by its
        // own time spec.
        QTest::newRow("offset as its instant") << QDateTime(QDate(2026, 12, 20), QTime(12, 0), Qt::OffsetFromUTC, 12600)
                                               << QDateTime(QDate(2026, 12, 21), QTime(0, 0))
                                               << QByteArray(R"({"product_ids":[1001,1003],"start_date":"2026-12-20T08:30:00.000Z","end_date":"2026-12-21T00:00:00.000","percent":20})");
    }
    void discountRequest()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QByteArray, expected);
        DiscountRequest request;
        request.productIds = {1001, 1003};
        request.startDate = start;
        request.endDate = end;
        request.percent = 20;
        // The comparison is on the exact text, so key order counts: product_ids, start_date,
        // end_date, percent. That is not alphabetical, so toJson() must build the keys in this
        // order and Json must preserve it.
        QCOMPARE(QByteArray::fromStdString(request.toJson().dump()), expected);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include below it
// is required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPromotionModel)
#include "tst_promotion_model.moc"
