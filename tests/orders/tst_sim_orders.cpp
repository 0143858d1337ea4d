// The simulator's order endpoints over HTTP: orders changed as the platform changes them
// (with their events), many orders at once, the store's confirmation of an order the
// platform accepted, and phone orders.

#include "sim_test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace sim_test;

namespace {

QString api(const char *path) { return QStringLiteral("/api/owner/v4/") + QLatin1String(path); }

// A socket subscribed to one store's order channel, keeping every event it hears.
class OrderChannel : public QObject {
public:
    QWebSocket ws;
    QList<Json> events;

    // Subscribing takes two round trips. The server first announces a socket id, and the
    // authorisation for a private channel is requested for that id and channel together. Only then
    // can the subscribe frame be sent. The result is false if the id or the confirmation does not
    // come in time.
    bool open(owner_sim::Simulator &sim, Http &http, int storeId)
    {
        QString socketId;
        connect(&ws, &QWebSocket::textMessageReceived, this, [this, &socketId](const QString &text) {
            Json frame = Json::parse(text.toStdString(), nullptr, false);
            if (frame.is_discarded())
                return;
            // The data field is itself JSON written as text, so it is parsed a second time to
            // reach the socket id.
            if (frame.value("event", "") == "pusher:connection_established")
                socketId = QString::fromStdString(Json::parse(frame["data"].get<std::string>())["socket_id"].get<std::string>());
            events.append(frame);
        });
        ws.open(QUrl(sim.socketUrl().toString() + sim.appKey()));
        if (!QTest::qWaitFor([&] { return !socketId.isEmpty(); }, test_support::kEventWaitMs))
            return false;
        const std::string channel = "private-orders." + std::to_string(storeId);
        const Json auth = http.post(QStringLiteral("/broadcasting/auth"),
                                    {{"channel_name", channel}, {"socket_id", socketId.toStdString()}})
                              .json();
        ws.sendTextMessage(QString::fromStdString(
            Json{{"event", "pusher:subscribe"}, {"data", {{"channel", channel}, {"auth", auth.value("auth", "")}}}}.dump()));
        const bool ok = QTest::qWaitFor([&] { return count("pusher_internal:subscription_succeeded") > 0; }, test_support::kEventWaitMs);
        // The first handler refers to the local socketId, which ends with this call, so it is
        // replaced by one that only stores events. No event loop runs between the two steps, so no
        // frame is lost.
        disconnect(&ws, &QWebSocket::textMessageReceived, this, nullptr);
        connect(&ws, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            Json frame = Json::parse(text.toStdString(), nullptr, false);
            if (!frame.is_discarded())
                events.append(frame);
        });
        return ok;
    }
    // Counts everything heard since the socket opened, including the protocol's own frames.
    [[nodiscard]] int count(const std::string &event) const
    {
        int n = 0;
        for (const Json &e : events)
            n += e.value("event", "") == event ? 1 : 0;
        return n;
    }
    // Returns the payload of the first event with this name, even one heard before the call, so
    // asking twice for the same name gives the same event. A null Json means that none came in
    // time.
    Json waitFor(const std::string &event)
    {
        Json found;
        (void)QTest::qWaitFor([&] {
            for (const Json &e : events)
                if (e.value("event", "") == event) {
                    found = Json::parse(e["data"].get<std::string>(), nullptr, false);
                    return true;
                }
            return false;
        }, test_support::kEventWaitMs);
        return found;
    }
};

Json today(Http &http, const char *list)
{
    return http.get(api(list)).json()["data"];
}

// The pointer leads into the list passed in, so callers keep that list in a variable while they
// use it; a temporary list is good only for a check within the same expression. Only the id is
// compared, not the source.
const Json *findOrder(const Json &list, qint64 id)
{
    for (const Json &o : list)
        if (o["id"] == id)
            return &o;
    return nullptr;
}

} // namespace

class TestSimOrders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, so each one starts with a new simulator and its own seed orders. Port
    // 0 lets the system choose a free port, and start returns 0 when it fails.
    void init()
    {
        _sim = std::make_unique<owner_sim::Simulator>();
        QVERIFY(_sim->start(0) != 0);
        _http = std::make_unique<Http>(_sim->baseUrl());
        _http->token = signIn(*_http);
        QVERIFY(!_http->token.isEmpty());
    }
    void cleanup()
    {
        // The client goes before the server it talks to.
        _http.reset();
        _sim.reset();
    }

    void ordersChangeAsThePlatformChangesThem()
    {
        // The channel is opened before any change, as events sent earlier would not be heard.
        OrderChannel channel;
        QVERIFY(channel.open(*_sim, *_http, 101));
        const Json courier = {{"id", 8802}, {"name", "سامان"}, {"phone", "09350001122"}, {"photo_url", nullptr},
                              {"arrival_at", "2030-01-01T10:00:00.000000Z"}, {"eta", 5}};
        // This request names its event, so it is not among the default events counted further
        // down.
        Reply changed = _http->post(QStringLiteral("/__sim/orders/online/48297"),
                                    {{"fields", {{"status", "sent"}, {"courier", courier}}}, {"event", "order.courier.changed"}});
        QCOMPARE(changed.status, 200);
        JCOMPARE(changed.json()["order"]["status"], "sent");
        // The simulator's own bookkeeping field must not appear in the order it returns.
        QVERIFY(!changed.json()["order"].contains("_store_id"));
        const Json event = channel.waitFor("order.courier.changed");
        JCOMPARE(event["order_id"], 48297);
        JCOMPARE(event["status"], "sent");
        const Json accepted = today(*_http, "orders/today/accepted");
        const Json *listed = findOrder(accepted, 48297);
        QVERIFY(listed);
        JCOMPARE((*listed)["courier"]["name"], "سامان");

        // Seen elsewhere, then gone from today: the default event each time.
        JCOMPARE(_sim->updateOrder(QStringLiteral("online"), 48301, {{"seen_at", "2030-01-01T10:00:00Z"}})["seen_at"],
                 "2030-01-01T10:00:00Z");
        // 3000 minutes are 50 hours, so the order falls out of today's list at whatever hour the
        // test runs, yet stays in the history.
        QCOMPARE(_http->post(QStringLiteral("/__sim/orders/online/48301"), {{"fields", {{"_age_minutes", 3000}}}}).status, 200);
        // Two default events are expected, one from the direct updateOrder call and one from the
        // request above. They arrive over the socket in their own time, hence the retry.
        QTRY_COMPARE(channel.count("owner.order.changed"), 2);
        QVERIFY(!findOrder(today(*_http, "orders/today/pending"), 48301));
        QVERIFY(findOrder(_http->get(api("orders?page=1&per_page=50&status&from&to&type=history")).json()["data"], 48301));

        // The order exists as an online order, so the same id under phone is refused. The next
        // request is refused because its change is not wrapped in fields.
        QCOMPARE(_http->post(QStringLiteral("/__sim/orders/phone/48301"), {{"fields", {{"status", "sent"}}}}).status, 400);
        QCOMPARE(_http->post(QStringLiteral("/__sim/orders/online/48297"), {{"status", "sent"}}).status, 400);
        QVERIFY(_sim->updateOrder(QStringLiteral("online"), 1, {{"status", "sent"}}).is_null());
    }

    void manyOrdersWithoutEvents()
    {
        OrderChannel channel;
        QVERIFY(channel.open(*_sim, *_http, 101));
        // Taken after the subscription, so the handshake frames are already counted and only later
        // events add to it.
        const qsizetype heard = channel.events.size();
        Reply bulk = _http->post(QStringLiteral("/__sim/orders/bulk"), {{"count", 200}, {"store_id", 101}});
        QCOMPARE(bulk.status, 200);
        JCOMPARE(bulk.json()["count"], 200);
        const Json pending = today(*_http, "orders/today/pending");
        // The 200 new orders join the 4 that were already pending.
        JCOMPARE(pending.size(), 204u);
        for (const Json &o : pending)
            QVERIFY(o["payment_status"].is_string() && o["delivery_time"].is_number_integer());

        // Spread over the last days: only today's stay in today's lists.
        QCOMPARE(_sim->seedOrders(60, 101, {{"payment_method", "wallet"}}, 30), 60);
        const Json page = _http->get(api("orders?page=1&per_page=100&status&from&to&type=history")).json();
        // 200 bulk orders and 60 spread ones leave 10 that the store had before.
        JCOMPARE(page["meta"]["total"], 270);
        int wallet = 0;
        for (const Json &o : page["data"])
            wallet += o["payment_method"] == "wallet" ? 1 : 0;
        // The page holds at most 100 of the 270 orders, so it can show that the given payment
        // method was used but not count all 60.
        QVERIFY(wallet > 0);
        // If all 60 spread orders were from today, the list would hold 204 + 60 = 264.
        QVERIFY(today(*_http, "orders/today/pending").size() < 264u);
        // An order placed next comes with its event; one of the bulk orders would have come before it.
        QCOMPARE(_http->post(QStringLiteral("/__sim/orders"), {{"store_id", 101}}).status, 200);
        QVERIFY(!channel.waitFor("order.placed").is_null());
        QCOMPARE(channel.events.size(), heard + 1);

        QCOMPARE(_http->post(QStringLiteral("/__sim/orders/bulk"), {{"count", 0}}).status, 400);
        QCOMPARE(_http->post(QStringLiteral("/__sim/orders/bulk"), {{"count", 5}, {"store_id", 999}}).status, 400);
    }

    // Store 102's courier order 52107 was accepted by the platform and waits for the store.
    void theStoreConfirmsAnOrderThePlatformAccepted()
    {
        // Today's lists are those of the active store, so the switch must come before they are
        // read.
        _http->patch(api("stores/102/switch"));
        const Json before = today(*_http, "orders/today/accepted");
        const Json *waiting = findOrder(before, 52107);
        QVERIFY(waiting);
        // This pair of fields marks an order that waits for the store: the platform's confirmation
        // has a time and the seller's is still null.
        QVERIFY((*waiting)["seller_confirmed_at"].is_null());
        QVERIFY((*waiting)["confirmed_at"].is_string());
        QCOMPARE(_http->patch(api("orders/52105/status"), {{"action", "confirm"}, {"source", "online"}}).status, 409);
        // Once the platform has accepted the order, the store can no longer reject it, only
        // confirm it.
        QCOMPARE(_http->patch(api("orders/52107/status"), {{"action", "reject"}, {"reason_id", 1}, {"source", "online"}}).status, 409);
        Reply confirmed = _http->patch(api("orders/52107/status"), {{"action", "confirm"}, {"source", "online"}});
        QCOMPARE(confirmed.status, 200);
        // The earlier list is a snapshot, so it is fetched again to see the confirmation.
        const Json after = today(*_http, "orders/today/accepted");
        const Json *now = findOrder(after, 52107);
        // The status was accepted before and stays so; the change shows in seller_confirmed_at
        // alone.
        JCOMPARE((*now)["status"], "accepted");
        QVERIFY((*now)["seller_confirmed_at"].is_string());
        // A confirmation counts once, and repeating it is a conflict.
        QCOMPARE(_http->patch(api("orders/52107/status"), {{"action", "confirm"}, {"source", "online"}}).status, 409);
        // A store that delivers itself must say how long the order takes.
        QCOMPARE(_http->patch(api("orders/48302/status"), {{"action", "confirm"}, {"source", "online"}}).status, 422);
    }

    void phoneOrdersAreCreatedAccepted()
    {
        // Only the delivery time varies between the calls, so a refusal can come from nothing
        // else.
        auto create = [this](int minutes) {
            return _http->post(api("stores/101/phone-orders"),
                               {{"phone", "09123456789"}, {"name", nullptr}, {"address_id", 7001}, {"price", 250000},
                                {"delivery_time", minutes}, {"order_number", nullptr}, {"description", nullptr}});
        };
        // The limits are checked from both sides: 241 and 0 are refused, while 240 below is
        // accepted.
        QCOMPARE(create(241).status, 422);
        QCOMPARE(create(0).status, 422);
        Reply made = create(240);
        QCOMPARE(made.status, 201);
        const qint64 id = made.json()["data"]["id"].get<qint64>();
        Json phone;
        for (const Json &o : today(*_http, "orders/today/accepted"))
            if (o["id"] == id && o["source"] == "phone")
                phone = o;
        // The value stays null if the loop found nothing, which fails here before its fields are
        // read.
        QVERIFY(phone.is_object());
        JCOMPARE(phone["delivery_time"], 240);
        // The store entered this order itself, so it counts as confirmed and seen from the start
        // and must not show up among the pending ones.
        QVERIFY(phone["seller_confirmed_at"].is_string());
        QVERIFY(phone["seen_at"].is_string());
        for (const Json &o : today(*_http, "orders/today/pending"))
            QVERIFY(!(o["id"] == id && o["source"] == "phone"));
    }

private:
    std::unique_ptr<owner_sim::Simulator> _sim;
    std::unique_ptr<Http> _http;
};

QTEST_GUILESS_MAIN(TestSimOrders)
#include "tst_sim_orders.moc"
