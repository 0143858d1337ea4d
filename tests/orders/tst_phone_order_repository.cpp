/*
 * Drives the phone order repository over HTTP against an in-process simulator and looks at both
 * ends of each exchange: the result the caller gets and the request the simulator logged. Every
 * test body builds its own Fixture, so addresses and orders made in one test do not reach the
 * next. Where a test needs an answer of a certain shape, it hands that answer to answerNext before
 * the call, and the repository must either read it or turn it into a failed result. The calls are
 * coroutines, each run to its end with QCoro::waitFor before its result is checked.
 */
#include "orders_test_support.h"

#include "features/phone_orders/data/phone_order_repository_impl.h"

#include <QTest>

using namespace orders_test;

// QTest::addColumn and QFETCH carry values through the meta-type system, so the Json column of
// readsTheCustomer_data needs this declaration, placed at global scope.
Q_DECLARE_METATYPE(velmora::Json)

namespace {

const QString kKnownPhone = QStringLiteral("09123456789"); // رضا کریمی, two addresses at store 101

struct Fixture : OrdersSim {
    PhoneOrderRepositoryImpl repository{*api};

    // Gives a null Json when no such request was logged and a discarded one when the body is not
    // JSON. Parsing does not throw, so a wrong body shows up as a failed comparison in the test.
    [[nodiscard]] Json lastBody(const QByteArray &method, const QString &path) const
    {
        const auto logged = requests(method, path);
        return logged.isEmpty() ? Json() : Json::parse(logged.last().body.toStdString(), nullptr, false);
    }
    // Lists the keys in the order the object holds them. Callers compare with lists that are not
    // alphabetical, such as phone, name, body, so the order of the fields is checked along with
    // their names. A null Json gives an empty list.
    [[nodiscard]] static QStringList keys(const Json &j)
    {
        QStringList out;
        for (auto it = j.begin(); it != j.end(); ++it)
            out << QString::fromStdString(it.key());
        return out;
    }
};

} // namespace

class TestPhoneOrderRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsACustomer()
    {
        Fixture f;
        const auto known = QCoro::waitFor(f.repository.findCustomer(kKnownPhone, kOwnStore));
        QVERIFY(known.isSuccess);
        QVERIFY(known.data->exists);
        QCOMPARE(known.data->name, QStringLiteral("رضا کریمی"));
        QCOMPARE(known.data->addresses.size(), 2);
        QCOMPARE(known.data->addresses[0].id, 7001);
        QCOMPARE(known.data->orderCount, 4);
        QCOMPARE(known.data->totalOrderPrice, 1250000);
        // The store goes into the path and the phone into the query.
        QCOMPARE(f.requests("GET", QStringLiteral("stores/101/phone-orders/customer")).last().query,
                 QStringLiteral("phone=09123456789"));

        // A number nobody has ordered with is still a success; only exists tells the two cases
        // apart, and the label falls back to a dash.
        const auto unknown = QCoro::waitFor(f.repository.findCustomer(QStringLiteral("09120000099"), kOwnStore));
        QVERIFY(unknown.isSuccess);
        QVERIFY(!unknown.data->exists);
        QVERIFY(unknown.data->addresses.isEmpty());
        QCOMPARE(unknown.data->lastOrderLabel, QStringLiteral("-"));

        // A refused number, unlike an unknown one, is a failed result with the status and a text
        // to show.
        const auto invalid = QCoro::waitFor(f.repository.findCustomer(QStringLiteral("0912"), kOwnStore));
        QVERIFY(!invalid.isSuccess);
        QCOMPARE(invalid.statusCode, std::optional<int>(422));
        QCOMPARE(invalid.message, std::optional<QString>(QStringLiteral("شماره همراه وارد شده معتبر نیست.")));
    }

    // The rows separate what the reader tolerates from what makes the whole answer unreadable.
    // Missing fields take defaults, and some wrong types are converted or ignored, while a
    // malformed address or a textual count fails the complete customer.
    void readsTheCustomer_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("expected"); // exists|name|addresses|orders|total|last
        QTest::newRow("only exists") << Json{{"exists", true}} << true << "true||0|0|0|-";
        // Only a real boolean counts: the text "true" reads as false and is not an error.
        QTest::newRow("exists as text") << Json{{"exists", "true"}} << true << "false||0|0|0|-";
        // Fractions are cut, not rounded: 3.7 becomes 3 and 1500.9 becomes 1500.
        QTest::newRow("fractions dropped") << Json{{"order_count", 3.7}, {"total_order_price", 1500.9}} << true
                                           << "false||0|3|1500|-";
        QTest::newRow("name as number") << Json{{"name", 12}, {"last_order_label", "دیروز"}} << true
                                        << "false|12|0|0|0|دیروز";
        // An id written as 7.0 is accepted as a number, so the list keeps its one address; the
        // text "7" further down is not.
        QTest::newRow("address id 7.0") << Json{{"addresses", Json::array({{{"id", 7.0}}})}} << true << "false||1|0|0|-";
        QTest::newRow("addresses an object") << Json{{"addresses", Json::object()}} << false << "";
        QTest::newRow("address a text") << Json{{"addresses", Json::array({"x"})}} << false << "";
        // One address without an id is enough to fail the customer; it is not skipped.
        QTest::newRow("address without id") << Json{{"addresses", Json::array({{{"body", "x"}}})}} << false << "";
        QTest::newRow("address id text") << Json{{"addresses", Json::array({{{"id", "7"}}})}} << false << "";
        QTest::newRow("order_count text") << Json{{"order_count", "3"}} << false << "";
        QTest::newRow("data a list") << Json::array() << false << "";
    }

    void readsTheCustomer()
    {
        QFETCH(Json, data);
        QFETCH(bool, readable);
        QFETCH(QString, expected);
        Fixture f;
        // The row's value is wrapped in the usual envelope, so only the reading of data is under
        // test.
        f.answerNext("GET", QStringLiteral("stores/101/phone-orders/customer"), Json{{"status", 1}, {"data", data}});
        const auto r = QCoro::waitFor(f.repository.findCustomer(kKnownPhone, kOwnStore));
        QCOMPARE(r.isSuccess, readable);
        if (!readable) {
            // Never thrown to the form: a failed result it can show.
            QCOMPARE(r.message, std::optional<QString>(texts::kParseFailure));
            return;
        }
        const PhoneOrderCustomer &c = *r.data;
        // All fields are joined into one text, so a failing row shows the whole customer at once.
        // An example is "false||0|3|1500|-" for the row with fractions.
        QCOMPARE(QStringList({c.exists ? QStringLiteral("true") : QStringLiteral("false"), c.name,
                              QString::number(c.addresses.size()), QString::number(c.orderCount),
                              QString::number(c.totalOrderPrice), c.lastOrderLabel})
                     .join(u'|'),
                 expected);
    }

    void addsAndDeletesAddresses()
    {
        Fixture f;
        const auto added = QCoro::waitFor(
            f.repository.addAddress(QStringLiteral("تهران، پونک، پلاک ۹"), std::nullopt, kKnownPhone, kOwnStore));
        QVERIFY(added.isSuccess);
        QCOMPARE(added.statusCode, std::optional<int>(201));
        QCOMPARE(added.data->body, QStringLiteral("تهران، پونک، پلاک ۹"));
        const Json sent = f.lastBody("POST", QStringLiteral("stores/101/phone-orders/addresses"));
        QCOMPARE(Fixture::keys(sent), (QStringList{"phone", "name", "body"}));
        // A missing name is sent as an explicit null; the key is not left out.
        QVERIFY(sent["name"].is_null());

        // The path is built from the id the simulator gave, so the log lookup below finds exactly
        // this deletion.
        const QString path = QStringLiteral("stores/101/phone-orders/addresses/") + QString::number(added.data->id);
        const auto deleted = QCoro::waitFor(f.repository.deleteAddress(added.data->id, kKnownPhone, kOwnStore));
        QVERIFY(deleted.isSuccess);
        const auto logged = f.requests("DELETE", path).last();
        QVERIFY(logged.query.isEmpty()); // the phone travels in the body
        QCOMPARE(logged.body, QByteArray(R"({"phone":"09123456789"})"));
        // Deleting the same address twice is not silently accepted: the second call gets a 404
        // with its message.
        const auto again = QCoro::waitFor(f.repository.deleteAddress(added.data->id, kKnownPhone, kOwnStore));
        QCOMPARE(again.statusCode, std::optional<int>(404));
        QCOMPARE(again.message, std::optional<QString>(QStringLiteral("آدرس یافت نشد.")));

        // Adding an address with a name is enough to make the number a customer, as the lookup
        // that follows shows.
        const auto named = QCoro::waitFor(
            f.repository.addAddress(QStringLiteral("کرج، گوهردشت"), QStringLiteral("مینا"), QStringLiteral("09127770000"), kOwnStore));
        QVERIFY(named.isSuccess);
        const auto customer = QCoro::waitFor(f.repository.findCustomer(QStringLiteral("09127770000"), kOwnStore));
        QCOMPARE(customer.data->name, QStringLiteral("مینا"));
        QCOMPARE(customer.data->addresses, QList<PhoneOrderAddress>{*named.data});
        // The first argument replaces the addresses even when it is empty, whereas a name left out
        // keeps the old one. A caller that only wants to rename must therefore pass the current
        // addresses along.
        const PhoneOrderCustomer renamed = customer.data->copyWith({}, QStringLiteral("مینا رضایی"));
        QVERIFY(renamed.addresses.isEmpty());
        QCOMPARE(renamed.phone, customer.data->phone);
        QCOMPARE(customer.data->copyWith({}).name, QStringLiteral("مینا"));
    }

    void createsAnAcceptedOrder()
    {
        Fixture f;
        PhoneOrderDraft draft;
        draft.addressId = 7002;
        draft.deliveryTime = 45;
        draft.phone = kKnownPhone;
        draft.price = 380000;
        draft.storeId = kOwnStore;
        const auto made = QCoro::waitFor(f.repository.create(draft));
        QVERIFY(made.isSuccess);
        const Json sent = f.lastBody("POST", QStringLiteral("stores/101/phone-orders"));
        // The store id is missing from the body because it is already in the path. The optional
        // fields left unset are still sent, as nulls.
        QCOMPARE(Fixture::keys(sent),
                 (QStringList{"phone", "name", "address_id", "price", "delivery_time", "order_number", "description"}));
        for (const char *key : {"name", "order_number", "description"})
            QVERIFY(sent[key].is_null());
        // The result holds only the new id, so the order itself is read from the simulator to
        // check its status and price.
        const Json order = f.order("phone", *made.data);
        QCOMPARE(QString::fromStdString(order["status"].get<std::string>()), QStringLiteral("accepted"));
        QCOMPARE(order["total_price"].get<qint64>(), 380000);

        draft.description = QStringLiteral("زنگ نزنید");
        draft.orderNumber = QStringLiteral("77");
        draft.name = QStringLiteral("رضا");
        // Zero minutes is refused by the simulator, not by the repository: the request is still
        // sent, which is why its body can be read from the log below.
        draft.deliveryTime = 0;
        const auto refused = QCoro::waitFor(f.repository.create(draft));
        QCOMPARE(refused.statusCode, std::optional<int>(422));
        QCOMPARE(refused.message, std::optional<QString>(QStringLiteral("زمان آماده‌سازی نامعتبر است.")));
        const Json second = f.lastBody("POST", QStringLiteral("stores/101/phone-orders"));
        QCOMPARE(QString::fromStdString(second["order_number"].get<std::string>()), QStringLiteral("77"));
    }

    // What a form must never see thrown: an answer it cannot read, and no answer at all.
    void everyFailureIsAResult()
    {
        Fixture f;
        // The values are given by position: address, delivery time, three unset optional texts,
        // phone, price and store.
        PhoneOrderDraft draft{7001, 30, std::nullopt, std::nullopt, std::nullopt, kKnownPhone, 100000, kOwnStore};
        f.answerNext("POST", QStringLiteral("stores/101/phone-orders"), Json{{"status", 1}, {"data", {{"id", "x"}}}});
        const auto noId = QCoro::waitFor(f.repository.create(draft));
        QCOMPARE(noId.message, std::optional<QString>(texts::kParseFailure));
        // As with address ids, a whole number written as 91.0 is read as 91.
        f.answerNext("POST", QStringLiteral("stores/101/phone-orders"), Json{{"status", 1}, {"data", {{"id", 91.0}}}});
        QCOMPARE(QCoro::waitFor(f.repository.create(draft)).data, std::optional<qint64>(91));
        f.answerNext("POST", QStringLiteral("stores/101/phone-orders/addresses"), Json{{"status", 1}, {"data", nullptr}});
        QVERIFY(!QCoro::waitFor(f.repository.addAddress(QStringLiteral("x"), std::nullopt, kKnownPhone, kOwnStore)).isSuccess);

        // From here on nothing answers, so checks that need the simulator must stand above this
        // line.
        f.sim.stop();
        const auto offline = QCoro::waitFor(f.repository.findCustomer(kKnownPhone, kOwnStore));
        QVERIFY(!offline.isSuccess);
        QCOMPARE(offline.message, std::optional<QString>(texts::kConnectionError));
    }
};

// Network replies need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestPhoneOrderRepository)
#include "tst_phone_order_repository.moc"
