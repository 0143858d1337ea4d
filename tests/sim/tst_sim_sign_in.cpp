// The simulator's sign-in, me and bootstrap answers for every case the client must handle, driven
// through the control API: another update rule, an owner record changed on the platform, and
// "status" sent as a text.

#include "sim_test_support.h"

#include <QTest>

using namespace sim_test;

class TstSimSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<owner_sim::Simulator> _sim;
    std::unique_ptr<Http> _http;

    static QString api(const QString &path) { return QStringLiteral("/api/owner/v4/") + path; }
    Json bootstrap() { return _http->get(api("bootstrap?platform=windows&channel=standard")).json(); }

private Q_SLOTS:
    void init()
    {
        _sim = std::make_unique<owner_sim::Simulator>();
        QVERIFY(_sim->start(0) > 0);
        _http = std::make_unique<Http>(_sim->baseUrl());
    }
    void cleanup()
    {
        _http.reset();
        _sim.reset();
    }

    void updateRuleFromTheControlApi()
    {
        QCOMPARE(_http->post(QStringLiteral("/__sim/app"), {{"latest_version", 999}, {"force_update", true}}).status, 200);
        const Json app = bootstrap()["data"]["app"];
        JCOMPARE(app["latest_version"], 999);
        JCOMPARE(app["force_update"], true);
        JCOMPARE(app["min_version"], 400); // the rest of the section stays
        QCOMPARE(_http->post(QStringLiteral("/__sim/app"), Json::array()).status, 400);
    }

    void ownerRecordFromTheControlApi()
    {
        _http->token = signIn(*_http);
        // No active store, then one the owner does not have.
        QCOMPARE(_http->post(QStringLiteral("/__sim/owner"), {{"fields", {{"active_store_id", nullptr}}}}).status, 200);
        QVERIFY(bootstrap()["data"]["user"]["active_store_id"].is_null());
        QVERIFY(_http->get(api("me")).json()["owner"]["active_store_id"].is_null());
        QVERIFY(_sim->updateOwner({{"active_store_id", 999}}));
        JCOMPARE(bootstrap()["data"]["user"]["active_store_id"], 999);

        // An employee: the profile falls back to "user_type", the bootstrap names no role.
        QCOMPARE(_http->post(QStringLiteral("/__sim/owner"),
                             {{"phone", "09121234567"},
                              {"fields", {{"role", nullptr}, {"user_type", "employee"}, {"permissions", {"products"}}}}})
                     .status,
                 200);
        const Json me = _http->get(api("me")).json()["owner"];
        QVERIFY(me["role"].is_null());
        JCOMPARE(me["user_type"], "employee");
        JCOMPARE(me["permissions"], Json::array({"products"}));
        QVERIFY(bootstrap()["data"]["user"]["role"].is_null());

        QCOMPARE(_http->post(QStringLiteral("/__sim/owner"), {{"phone", "09000000000"}, {"fields", Json::object()}}).status, 400);
        QCOMPARE(_http->post(QStringLiteral("/__sim/owner"), {{"fields", 5}}).status, 400);
    }

    void statusAsText()
    {
        QCOMPARE(_http->post(QStringLiteral("/__sim/status-as-text"), {{"on", true}}).status, 200);
        JCOMPARE(_http->post(api("auth/send-otp"), {{"phone", "09121234567"}}).json()["status"], "1");
        const Json refused = _http->post(api("auth/verify-otp"), {{"phone", "09121234567"}, {"code", "000000"}}).json();
        JCOMPARE(refused["status"], "0");
        const Json accepted = _http->post(api("auth/verify-otp"), {{"phone", "09121234567"}, {"code", "123456"}}).json();
        JCOMPARE(accepted["status"], "1");
        _http->token = QString::fromStdString(accepted["token"].get<std::string>());
        JCOMPARE(_http->get(api("me")).json()["status"], "1");
        JCOMPARE(bootstrap()["status"], "1");
        // Other areas keep the number.
        JCOMPARE(_http->get(api("stores")).json()["status"], 1);
        _sim->setAuthStatusAsText(false);
        JCOMPARE(bootstrap()["status"], 1);
    }
};

QTEST_GUILESS_MAIN(TstSimSignIn)
#include "tst_sim_sign_in.moc"
