/*
 * Drives the order repository against a simulated platform server and checks both sides: what the
 * caller gets back and what the server was sent. Each test that calls the repository builds its
 * own Fixture, so orders changed or answers scripted in one data row don't reach the next. Where a
 * test needs a special answer, it is scripted before the call. The coroutine is then run to its
 * end with QCoro::waitFor, and the result, the request log or the simulator's stored order is
 * compared. The expected counts and ids rest on the simulator's seed orders.
 */
#include "orders_test_support.h"

#include "features/orders/domain/texts.h"

#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

using namespace orders_test;

// Stands outside any namespace because the macro specializes a Qt template; it lets a Json value
// travel in a QVariant.
Q_DECLARE_METATYPE(velmora::Json)

namespace {

// The base part is complete before repository is initialized from *api, and is destroyed after it,
// so the repository doesn't outlive what it was built on.
struct Fixture : OrdersSim {
    OrderRepositoryImpl repository{*api};

    // Blocks until the answer is in. The action is fixed to confirm and no reject reason is
    // passed; std::nullopt for minutes leaves that key out of the body.
    ApiResult<bool> confirm(const QString &id, std::optional<int> minutes, const QString &source = QStringLiteral("online"))
    {
        return QCoro::waitFor(repository.updateStatus(OrderAction::confirm, minutes, id, std::nullopt, source));
    }
    [[nodiscard]] QByteArray lastBody(const QByteArray &method, const QString &path) const
    {
        // An empty log gives an empty body, so a request that was not sent shows up as a failed
        // comparison instead of a call to last() on an empty list.
        const auto logged = requests(method, path);
        return logged.isEmpty() ? QByteArray() : logged.last().body;
    }
};

// Turns the UTF-8 Persian literals into QString, to match the same words placed as bytes in the
// scripted JSON.
QString text(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Qt Test runs the private slots and pairs a test with its data by name: foo_data() fills the
// rows, then foo() runs once for each row. Renaming one of a pair without the other leaves QFETCH
// without its columns.
class TestOrderRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void todayListsOfTheActiveStore()
    {
        Fixture f;
        const auto pending = QCoro::waitFor(f.repository.getOrdersTodayPending());
        // A failed QVERIFY leaves the function, so the list below is not dereferenced after a
        // failed load.
        QVERIFY(pending.isSuccess);
        QCOMPARE(pending.statusCode, std::optional<int>(200));
        QCOMPARE(pending.data->size(), 4);
        QStringList keys;
        for (const OrderSummary &o : *pending.data) {
            QCOMPARE(o.status, OrderStatus::pending);
            // The key joins source and id with a colon, as in "phone:9101", so equal ids from the
            // two sources would stay distinct.
            keys << o.key();
        }
        QVERIFY(keys.contains(QStringLiteral("phone:9101")));
        QVERIFY(keys.contains(QStringLiteral("online:48301")));
        const auto accepted = QCoro::waitFor(f.repository.getOrdersTodayAccepted());
        QCOMPARE(accepted.data->size(), 3);

        // The server answers for the store it holds active.
        f.activate(kPlatformStore);
        // The same call with the same arguments now gives 2 orders instead of 3: the store is not
        // a parameter of the request, and activating another one is all that changed.
        const auto other = QCoro::waitFor(f.repository.getOrdersTodayAccepted());
        QCOMPARE(other.data->size(), 2);
        QVERIFY(other.data->at(0).isDeliveryByPlatform);
        QVERIFY(other.data->at(0).courier.has_value());
    }

    void todayAnswers_data()
    {
        // "status" is the HTTP code, apart from the "status" inside the body. The count is
        // compared only in success rows and the message only in the others.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        // A null or absent "data" reads as an empty list, not as a failure; only a value of the
        // wrong type, as in the rows further down, is a parse failure.
        QTest::newRow("data null") << 200 << QByteArray(R"({"status": 1, "data": null})") << true << 0 << QString();
        QTest::newRow("no data") << 200 << QByteArray(R"({"status": 1})") << true << 0 << QString();
        // A body status of 0 turns an HTTP 200 into a failure, and the server's own message is
        // handed on.
        QTest::newRow("status 0") << 200 << QByteArray(R"({"status": 0, "message": "فروشگاه فعال نیست"})") << false << 0
                                  << text("فروشگاه فعال نیست");
        QTest::newRow("data an object") << 200 << QByteArray(R"({"status": 1, "data": {}})") << false << 0
                                        << texts::kParseFailure;
        QTest::newRow("element a number") << 200 << QByteArray(R"({"status": 1, "data": [1]})") << false << 0
                                          << texts::kParseFailure;
        // The body is valid JSON, but a bare string where an object is needed, so it fails like a
        // wrong "data".
        QTest::newRow("a text body") << 200 << QByteArray(R"("ok")") << false << 0 << texts::kParseFailure;
        QTest::newRow("500 with message") << 500 << QByteArray(R"({"message": "سرور مشغول است"})") << false << 0
                                          << text("سرور مشغول است");
    }

    void todayAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, count);
        QFETCH(QString, message);
        Fixture f;
        // Has to come before the call, since the scripted answer is used up by the request that
        // follows.
        f.answerNext("GET", QStringLiteral("orders/today/pending"), status, body);
        const auto r = QCoro::waitFor(f.repository.getOrdersTodayPending());
        QCOMPARE(r.isSuccess, success);
        QCOMPARE(r.statusCode, std::optional<int>(status));
        if (success)
            QCOMPARE(r.data->size(), count);
        else
            QCOMPARE(r.message, std::optional<QString>(message));
    }

    // The pending list for the alerts carries the platform's own time of its answer, the list
    // read or not: the Date it sent, or none when it sent none readable.
    void pendingListTellsThePlatformsTime_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QDateTime>("expected");
        const QByteArray list = R"({"status": 1, "data": []})";
        const QDateTime at(QDate(2033, 11, 15), QTime(8, 12, 31), QTimeZone::utc());
        QTest::newRow("a list, HTTP's date") << 200 << list << QByteArray("Tue, 15 Nov 2033 08:12:31 GMT") << true << at;
        // The zone has to be applied: 11:42:31 at +0330 is 08:12:31 UTC, the same instant as the
        // row above.
        QTest::newRow("a list, a numeric zone") << 200 << list << QByteArray("Tue, 15 Nov 2033 11:42:31 +0330") << true << at;
        // The list fails here and in the next row, yet the time must still come through: the date
        // is read independently of the body.
        QTest::newRow("a server error") << 500 << QByteArray(R"({"message": "x"})")
                                        << QByteArray("Tue, 15 Nov 2033 08:12:31 GMT") << false << at;
        QTest::newRow("an unreadable body") << 200 << QByteArray("<html>") << QByteArray("Tue, 15 Nov 2033 08:12:31 GMT")
                                            << false << at;
        // An unreadable date costs only the time, not the list. The invalid QDateTime stands for
        // "none", as value_or() in the test yields the same.
        QTest::newRow("a date no one can read") << 200 << list << QByteArray("soon") << true << QDateTime();
    }
    void pendingListTellsThePlatformsTime()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, date);
        QFETCH(bool, success);
        QFETCH(QDateTime, expected);
        Fixture f;
        owner_sim::ScriptedAnswer answer;
        answer.status = status;
        answer.body = body;
        answer.headers = {{"Date", date}};
        // The scripted answer serves the first read only; the second read below must get the
        // simulator's normal list.
        f.sim.failPendingReads(0, answer);
        const DatedResult<QList<Json>> dated = QCoro::waitFor(f.repository.getOrdersTodayPendingDated());
        QCOMPARE(dated.result.isSuccess, success);
        QCOMPARE(dated.answeredAt.value_or(QDateTime()), expected);
        // Without a date of its own the simulator says its time, as a server does.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const DatedResult<QList<Json>> plain = QCoro::waitFor(f.repository.getOrdersTodayPendingDated());
        QVERIFY(plain.result.isSuccess && plain.answeredAt);
        QVERIFY(*plain.answeredAt >= before && *plain.answeredAt <= QDateTime::currentDateTimeUtc());
    }

    // One good order and one without "payment_status": nothing of the answer is used.
    void oneBadOrderFailsTheWholeList()
    {
        Fixture f;
        const Json good = f.sim.placeOrder(int(kOwnStore));
        Json bad = good;
        bad.erase("payment_status");
        // The good order comes first, so the list is already partly read when the bad one fails;
        // the test shows that this part is not handed out either.
        f.answerNext("GET", QStringLiteral("orders/today/accepted"), Json{{"status", 1}, {"data", Json::array({good, bad})}});
        const auto r = QCoro::waitFor(f.repository.getOrdersTodayAccepted());
        QVERIFY(!r.isSuccess);
        QVERIFY(!r.data);
        QCOMPARE(r.message, std::optional<QString>(texts::kParseFailure));
        // The HTTP code survives the parse failure, so a 200 here does not mean that the load
        // succeeded.
        QCOMPARE(r.statusCode, std::optional<int>(200));
    }

    void historyQuery()
    {
        Fixture f;
        const auto page = QCoro::waitFor(f.repository.getOrders(2, std::nullopt, std::nullopt, std::nullopt,
                                                                QStringLiteral("history")));
        // Filters that are not given are still sent, as bare keys without "=", and in this order.
        QCOMPARE(f.requests("GET", QStringLiteral("orders")).last().query,
                 QStringLiteral("page=2&per_page=20&status&from&to&type=history"));
        QVERIFY(page.isSuccess);
        // All 10 seed orders fit on one page of 20, so page 2 lies beyond lastPage 1. That is a
        // success with an empty list, while the counters are still filled.
        QCOMPARE(page.data->currentPage, std::optional<qint64>(2));
        QCOMPARE(page.data->lastPage, std::optional<qint64>(1));
        QCOMPARE(page.data->total, std::optional<qint64>(10));
        QVERIFY(page.data->data.isEmpty());

        // Dates in local time as "yyyy-MM-dd HH:mm:ss.zzz", URL-encoded.
        const QDateTime from(QDate::currentDate().addDays(-10), QTime(0, 0));
        // The 500 ms make the "zzz" part count: if milliseconds were lost, "from" would still read
        // .000, but "to" would no longer match.
        const QDateTime to(QDate::currentDate(), QTime(23, 59, 59, 500));
        const auto filtered = QCoro::waitFor(
            f.repository.getOrders(1, from, QStringLiteral("delivered"), to, QStringLiteral("history")));
        const QString query = f.requests("GET", QStringLiteral("orders")).last().query;
        QVERIFY2(query.startsWith(QStringLiteral("page=1&per_page=20&status=delivered&from=")), qPrintable(query));
        // The date format holds a space, which must leave as %20. A "+" would pass this line but
        // fail the comparisons below, because QUrlQuery does not decode "+" to a space.
        QVERIFY(!query.contains(u' '));
        const QUrlQuery q(query);
        QCOMPARE(q.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded),
                 from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        QCOMPARE(q.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded),
                 to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        QCOMPARE(q.queryItemValue(QStringLiteral("type")), QStringLiteral("history"));
        QVERIFY(filtered.isSuccess);
        QCOMPARE(filtered.data->data.size(), 2); // the seed's two delivered orders of store 101
        for (const OrderSummary &o : filtered.data->data)
            QCOMPARE(o.status, OrderStatus::delivered);
    }

    void historyPages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("hasMeta");
        // Paging counters are optional: a missing or null "meta" leaves them empty and the page
        // still loads. No row here has counters to read; historyQuery covers those.
        QTest::newRow("no meta") << QByteArray(R"({"status": 1, "data": []})") << true << false;
        QTest::newRow("meta null") << QByteArray(R"({"status": 1, "data": [], "meta": null})") << true << false;
        QTest::newRow("meta a list") << QByteArray(R"({"status": 1, "data": [], "meta": []})") << false << false;
        // The text "1" is not converted to a number; one counter of the wrong type fails the whole
        // page, even with a good "data".
        QTest::newRow("page counter a text") << QByteArray(R"({"status": 1, "data": [], "meta": {"current_page": "1"}})")
                                             << false << false;
        QTest::newRow("a list body") << QByteArray(R"([])") << false << false;
    }

    void historyPages()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, hasMeta);
        Fixture f;
        f.answerNext("GET", QStringLiteral("orders"), 200, body);
        const auto r = QCoro::waitFor(f.repository.getOrders(1, std::nullopt, std::nullopt, std::nullopt,
                                                             QStringLiteral("history")));
        QCOMPARE(r.isSuccess, success);
        if (success) {
            QCOMPARE(r.data->currentPage.has_value(), hasMeta);
            QCOMPARE(r.data->lastPage.has_value(), hasMeta);
        } else {
            QCOMPARE(r.message, std::optional<QString>(texts::kParseFailure));
        }
    }

    // The bodies as they leave the client: keys in their order, "minutes" and "reason_id"
    // only when given.
    void statusAndSeenBodies()
    {
        Fixture f;
        // value_or(false) makes a missing result fail the check just like a false one.
        QVERIFY(f.confirm(QStringLiteral("48301"), 25).data.value_or(false));
        // The comparison is byte for byte, so a changed key order or an added space fails it as
        // well.
        QCOMPARE(f.lastBody("PATCH", QStringLiteral("orders/48301/status")),
                 QByteArray(R"({"action":"confirm","minutes":25,"source":"online"})"));

        const auto rejected = QCoro::waitFor(f.repository.updateStatus(OrderAction::reject, std::nullopt, QStringLiteral("9101"),
                                                                       RejectReason::outOfStock, QStringLiteral("phone")));
        QVERIFY(rejected.data.value_or(false));
        // outOfStock travels as the number 3, and without minutes there is no "minutes" key, not
        // even a null one.
        QCOMPARE(f.lastBody("PATCH", QStringLiteral("orders/9101/status")),
                 QByteArray(R"({"action":"reject","reason_id":3,"source":"phone"})"));
        // Reads the order held by the simulator, which shows that the reason was taken over and
        // not merely sent.
        JCOMPARE(f.order("phone", 9101)["_reject_reason"], 3);

        // Store 102's orders are delivered by the platform: no minutes.
        QVERIFY(f.confirm(QStringLiteral("52110"), std::nullopt).data.value_or(false));
        QCOMPARE(f.lastBody("PATCH", QStringLiteral("orders/52110/status")), QByteArray(R"({"action":"confirm","source":"online"})"));

        const auto seen = QCoro::waitFor(f.repository.markSeen(QStringLiteral("48303"), QStringLiteral("online")));
        QVERIFY(seen.isSuccess);
        QCOMPARE(seen.data, std::optional<bool>(true));
        QCOMPARE(f.lastBody("POST", QStringLiteral("orders/48303/seen")), QByteArray(R"({"source":"online"})"));
        // The server marks the order as seen by giving it a time; a string here proves that the
        // call took effect.
        QVERIFY(f.order("online", 48303)["seen_at"].is_string());
    }

    void statusAnswers_data()
    {
        // "success" and "data" differ on purpose: a call can succeed with data false, when the
        // HTTP code is good and the body neither refuses with 0 nor confirms with the number 1.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("data");
        QTest::addColumn<QString>("message");
        const QByteArray json = "application/json";
        QTest::newRow("status 1") << 200 << QByteArray(R"({"status": 1})") << json << true << true << QString();
        // The comparison is by numeric value, so 1.0 counts as 1, while the text "1" two rows down
        // does not.
        QTest::newRow("status 1.0") << 200 << QByteArray(R"({"status": 1.0})") << json << true << true << QString();
        QTest::newRow("status 2") << 200 << QByteArray(R"({"status": 2})") << json << true << false << QString();
        QTest::newRow("status text 1") << 200 << QByteArray(R"({"status": "1"})") << json << true << false << QString();
        QTest::newRow("201 without status") << 201 << QByteArray(R"({})") << json << true << false << QString();
        QTest::newRow("status 0") << 200 << QByteArray(R"({"status": 0, "message": "سفارش قفل است"})") << json << false
                                  << false << text("سفارش قفل است");
        QTest::newRow("409") << 409 << QByteArray(R"({"message": "وضعیت این سفارش قبلاً تغییر کرده است."})") << json
                             << false << false << text("وضعیت این سفارش قبلاً تغییر کرده است.");
        // A message that is a number is still shown, turned into text.
        QTest::newRow("404 message a number") << 404 << QByteArray(R"({"message": 12})") << json << false << false
                                              << QStringLiteral("12");
        // Without a "message", the client's own reading of the failure, never the network layer's
        // "HTTP 500": an HTML page or a long text is no message for the owner.
        QTest::newRow("422 message null") << 422 << QByteArray(R"({"message": null, "errors": {"minutes": ["زمان نامعتبر است"]}})")
                                          << json << false << false << text("زمان نامعتبر است");
        QTest::newRow("422 nothing to read") << 422 << QByteArray(R"({"message": null})") << json << false << false
                                             << text("خطای سرور با وضعیت 422");
        QTest::newRow("500 HTML") << 500 << QByteArray("<html><body>Server Error</body></html>")
                                  << QByteArray("text/html") << false << false << text("خطای سرور با وضعیت 500");
        QTest::newRow("500 short plain text") << 500 << QByteArray("سرویس موقتاً در دسترس نیست") << QByteArray("text/plain")
                                              << false << false << text("سرویس موقتاً در دسترس نیست");
        // 17 characters repeated 20 times make 340, too long to be shown, so the fixed text with
        // the code replaces it; the short plain text above is passed on as it is.
        QTest::newRow("502 long text") << 502 << QByteArray(QByteArray("upstream failure ").repeated(20)) << QByteArray("text/plain")
                                       << false << false << text("خطای سرور با وضعیت 502");
    }

    // Status changes keep the HTTP code so that the holder can reload on 404, 409 and 422.
    void statusAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, success);
        QFETCH(bool, data);
        QFETCH(QString, message);
        Fixture f;
        owner_sim::ScriptedAnswer a;
        a.status = status;
        a.body = body;
        a.contentType = contentType;
        // Takes the full path from the server's root, unlike answerNext and lastBody, which are
        // given it from "orders" on.
        f.sim.pushAnswer("PATCH", QStringLiteral("/api/owner/v4/orders/48301/status"), a);
        const auto r = f.confirm(QStringLiteral("48301"), 30);
        QCOMPARE(r.isSuccess, success);
        QCOMPARE(r.statusCode, std::optional<int>(status));
        if (success)
            QCOMPARE(r.data, std::optional<bool>(data));
        else
            QCOMPARE(r.message, std::optional<QString>(message));
    }

    // The simulator's own refusals come back the same way.
    void platformRefusals()
    {
        Fixture f;
        QVERIFY(f.confirm(QStringLiteral("48301"), 30).isSuccess);
        // The first confirm has already moved the order out of pending, so repeating it is a
        // conflict.
        const auto again = f.confirm(QStringLiteral("48301"), 30);
        QCOMPARE(again.statusCode, std::optional<int>(409));
        QCOMPARE(again.message, std::optional<QString>(text("وضعیت این سفارش قبلاً تغییر کرده است.")));
        const auto missing = QCoro::waitFor(f.repository.markSeen(QStringLiteral("999"), QStringLiteral("online")));
        QCOMPARE(missing.statusCode, std::optional<int>(404));
        QCOMPARE(missing.message, std::optional<QString>(text("سفارش یافت نشد.")));
        // This order needs minutes, unlike 52110 of the platform-delivered store, which is
        // confirmed without them. The client sends the request anyway and the refusal comes from
        // the server.
        const auto noMinutes = f.confirm(QStringLiteral("48302"), std::nullopt);
        QCOMPARE(noMinutes.statusCode, std::optional<int>(422));
    }

    void unreachableServer()
    {
        Fixture f;
        // Taken while the simulator still runs, so that the second service points at an address
        // where nothing answers once it is stopped.
        const QUrl base = f.sim.apiBaseUrl();
        f.sim.stop();
        ApiService offline(f.network, base, f.tokens, f.session);
        OrderRepositoryImpl repository(offline);
        const auto status = QCoro::waitFor(repository.updateStatus(OrderAction::confirm, 20, QStringLiteral("1"),
                                                                   std::nullopt, QStringLiteral("online")));
        QVERIFY(!status.isSuccess);
        // No HTTP answer arrived, so there is no code at all. This is how a caller tells a lost
        // connection from a refusal, which carries one.
        QVERIFY(!status.statusCode);
        QCOMPARE(status.message, std::optional<QString>(texts::kConnectionError));
        const auto seen = QCoro::waitFor(repository.markSeen(QStringLiteral("1"), QStringLiteral("online")));
        QCOMPARE(seen.message, status.message);
        // The loads use the client's fixed text for the kind of failure.
        const auto today = QCoro::waitFor(repository.getOrdersTodayPending());
        QCOMPARE(today.message, std::optional<QString>(texts::kConnectionError));
        QVERIFY(!today.statusCode);
    }

    // An id comes from an answer: whatever it holds, it stays one segment of the order's path.
    void orderIdStaysInItsSegment_data()
    {
        QTest::addColumn<QString>("id");
        // Put in unescaped, "orders/../stores/101/close?x=1/seen" would resolve to
        // "stores/101/close" with the rest as its query: a different endpoint altogether.
        QTest::newRow("climbs to another endpoint") << QStringLiteral("../stores/101/close?x=1");
        // Unescaped, the "#" would cut off "3/seen" as a fragment, and the request would go to
        // "orders/1/2".
        QTest::newRow("slash and fragment") << QStringLiteral("1/2#3");
    }

    void orderIdStaysInItsSegment()
    {
        QFETCH(QString, id);
        Fixture f;
        // Drops whatever was logged before, so that the single entry expected below can only come
        // from markSeen.
        f.sim.clearRequestLog();
        (void)QCoro::waitFor(f.repository.markSeen(id, QStringLiteral("online")));
        const auto logged = f.sim.requestLog();
        QCOMPARE(logged.size(), 1);
        // The log holds the decoded path, so the id must reappear there unchanged. The empty query
        // then shows that its "?" was sent as part of the path.
        QCOMPARE(logged[0].path, QStringLiteral("/api/owner/v4/orders/") + id + QStringLiteral("/seen"));
        QVERIFY(logged[0].query.isEmpty());
    }

    // Dot segments are dropped from any URL, encoded or not: such an id is never sent.
    void dotIdsAreNotSent()
    {
        Fixture f;
        f.sim.clearRequestLog();
        const auto seen = QCoro::waitFor(f.repository.markSeen(QStringLiteral(".."), QStringLiteral("online")));
        // The refusal is an ordinary failed result with the fixed text of the action, one for seen
        // and another for status changes, so callers need no special case.
        QCOMPARE(seen.message, std::optional<QString>(order_texts::kSeenFailed));
        const auto status = QCoro::waitFor(
            f.repository.updateStatus(OrderAction::reject, std::nullopt, QStringLiteral("."), RejectReason::noResponse, QStringLiteral("online")));
        QCOMPARE(status.message, std::optional<QString>(order_texts::kStatusUpdateFailed));
        // Checked after both calls, so neither of the two ids may have caused a request.
        QVERIFY(f.sim.requestLog().isEmpty());
    }
};

// Creates a QCoreApplication without a GUI, which provides the event handling that the network
// calls and waitFor need. The .moc include below is required because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestOrderRepository)
#include "tst_order_repository.moc"
