// The simulator's store endpoints over HTTP: they keep what the owner changed, and a
// switch can be refused with a message through the control API.

#include "sim_test_support.h"

#include <QTest>

using namespace sim_test;

// Qt Test calls init() before and cleanup() after each test function, so every test works on a
// Simulator and Http client of its own.
class TestSimStores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        _sim = std::make_unique<owner_sim::Simulator>();
        // A zero result stops init() here, and Qt Test then skips the test function; baseUrl() is
        // read only after a successful start.
        QVERIFY(_sim->start(0) != 0);
        _http = std::make_unique<Http>(_sim->baseUrl());
        _http->token = signIn(*_http);
        QVERIFY(!_http->token.isEmpty());
    }
    void cleanup()
    {
        // The client goes before the simulator it talks to. After an early stop in init() it is
        // still null, and reset() does nothing.
        _http.reset();
        _sim.reset();
    }

    void refusedSwitchOverHttp()
    {
        Reply set = _http->post(QStringLiteral("/__sim/stores/102/refuse-switch"), {{"message", "فروشگاه مسدود است"}});
        QCOMPARE(set.status, 200);
        Reply refused = _http->patch(api("stores/102/switch"));
        QCOMPARE(refused.status, 403);
        JCOMPARE(refused.json()["message"], "فروشگاه مسدود است");
        JCOMPARE(_sim->state()["owners"][0]["active_store_id"], 101);

        // An empty message lifts the refusal: the same request that gave 403 now succeeds and
        // moves the active store from 101 to 102.
        QCOMPARE(_http->post(QStringLiteral("/__sim/stores/102/refuse-switch"), {{"message", ""}}).status, 200);
        Reply accepted = _http->patch(api("stores/102/switch"));
        QCOMPARE(accepted.status, 200);
        JCOMPARE(accepted.json()["active_store_id"], 102);
        JCOMPARE(_sim->state()["owners"][0]["active_store_id"], 102);

        // An unknown store is refused both ways, as status 400 over HTTP and as false from the
        // direct call.
        QCOMPARE(_http->post(QStringLiteral("/__sim/stores/999/refuse-switch"), {{"message", "x"}}).status, 400);
        QVERIFY(!_sim->refuseSwitch(999, QStringLiteral("x")));
    }

    // What the owner changed is what the next list shows.
    void changesAreKept()
    {
        QCOMPARE(_http->patch(api("stores/101/close"), {{"type", "forever"}}).status, 200);
        Json list = _http->get(api("stores")).json();
        JCOMPARE(list["stores"][0]["status"], 0);
        JCOMPARE(list["stores"][0]["closed_until"], nullptr);

        // Midnight two days ahead is still in the future at whatever hour the test runs.
        const QString until = QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        Reply closed = _http->patch(api("stores/101/close"), {{"type", "until"}, {"until", until.toStdString()}});
        QCOMPARE(closed.status, 200);
        list = _http->get(api("stores")).json();
        JCOMPARE(list["stores"][0]["closed_until"], closed.json()["closed_until"]);
        // rfind(prefix, 0) == 0 means "starts with". Only the ten characters of the date are
        // compared, so the form of the time part is left open.
        QVERIFY(list["stores"][0]["closed_until"].get<std::string>().rfind(until.left(10).toStdString(), 0) == 0);

        QCOMPARE(_http->patch(api("stores/101/open")).status, 200);
        list = _http->get(api("stores")).json();
        JCOMPARE(list["stores"][0]["status"], 2);
        JCOMPARE(list["stores"][0]["closed_until"], nullptr);

        // The whole list entry is sent back, with status 0 while the store is open at 2, so an
        // applied status would show in the last check.
        Json update = list["stores"][0];
        update["address"] = "تهران، خیابان انقلاب";
        update["status"] = 0; // not a setting: ignored
        QCOMPARE(_http->patch(api("stores/101"), update).status, 200);
        list = _http->get(api("stores")).json();
        JCOMPARE(list["stores"][0]["address"], "تهران، خیابان انقلاب");
        JCOMPARE(list["stores"][0]["status"], 2);
    }

private:
    static QString api(const char *path) { return QStringLiteral("/api/owner/v4/") + QLatin1String(path); }

    std::unique_ptr<owner_sim::Simulator> _sim;
    std::unique_ptr<Http> _http;
};

QTEST_GUILESS_MAIN(TestSimStores)
#include "tst_sim_stores.moc"
