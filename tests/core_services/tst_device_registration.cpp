#include "core/platform/device_info.h"
#include "core/platform/preference_store.h"
#include "core/services/device/device_registration_service.h"
#include "core/version.h"

#include "support/sim_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace velmora;

namespace {

const QString kDevices = QStringLiteral("/api/owner/v4/devices/current");
const QString kUuidKey = QStringLiteral("device_installation_uuid");

DeviceInfo sampleDevice()
{
    return DeviceInfo{QStringLiteral("{5D2A1C3B-0000-4E7F-9A11-ABCDEF012345}"), QStringLiteral("Windows 11 Pro"), 10, 0,
                      22631};
}

struct Fixture : SimFixture {
    QTemporaryDir dir;
    QString prefsPath = dir.filePath(QStringLiteral("prefs.ini"));
    std::unique_ptr<PreferenceStore> prefs = std::make_unique<PreferenceStore>(prefsPath);

    Fixture() { signIn(); }

    bool sync(DeviceRegistrationService::DeviceInfoProvider device = sampleDevice)
    {
        DeviceRegistrationService service(*api, *prefs, std::move(device));
        return QCoro::waitFor(service.sync());
    }

    // A restart: the store is opened anew from its file.
    void reopenPreferences()
    {
        prefs.reset();
        prefs = std::make_unique<PreferenceStore>(prefsPath);
    }

    QList<Json> sentBodies() const
    {
        QList<Json> out;
        for (const auto &r : requests("PUT", kDevices))
            out.append(Json::parse(r.body.toStdString()));
        return out;
    }
};

} // namespace

class TestDeviceRegistration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersWithTheDeviceFields()
    {
        Fixture f;
        QVERIFY(f.sync());
        const auto sent = f.requests("PUT", kDevices);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.front().header("Authorization").startsWith("Bearer "));

        const Json body = Json::parse(sent.front().body.toStdString());
        std::vector<std::string> keys;
        for (auto it = body.begin(); it != body.end(); ++it) {
            keys.push_back(it.key());
            QVERIFY2(it->is_string(), it.key().c_str());
        }
        QVERIFY((keys == std::vector<std::string>{"installation_uuid", "device_id", "platform", "device_model",
                                                  "manufacturer", "os_version", "app_version", "build_number"}));
        const QString uuid = QString::fromStdString(body["installation_uuid"].get<std::string>());
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                     .match(uuid)
                     .hasMatch(),
                 qPrintable(uuid));
        QCOMPARE(f.prefs->getString(kUuidKey), std::optional<QString>(uuid));
        Json expected = body;
        expected["device_id"] = "{5D2A1C3B-0000-4E7F-9A11-ABCDEF012345}";
        expected["platform"] = "windows";
        expected["device_model"] = "Windows 11 Pro";
        expected["manufacturer"] = "Microsoft";
        expected["os_version"] = "10.0.22631";
        expected["app_version"] = kAppVersion;
        expected["build_number"] = kBuildNumber; // no owner-update.ini beside the test: the build stamped
        QVERIFY(body == expected);
    }

    // The id is made once: a later registration, even after a restart, sends the same one.
    void installationIdSurvives()
    {
        Fixture f;
        QVERIFY(f.sync());
        f.reopenPreferences();
        QVERIFY(f.sync());
        const auto bodies = f.sentBodies();
        QCOMPARE(bodies.size(), 2);
        QVERIFY(bodies[0]["installation_uuid"] == bodies[1]["installation_uuid"]);
        QCOMPARE(f.sim.state()["_devices"].size(), std::size_t(1));
    }

    void emptyStoredIdIsReplaced()
    {
        Fixture f;
        f.prefs->setString(kUuidKey, QString());
        QVERIFY(f.sync());
        const QString sent = QString::fromStdString(f.sentBodies().front()["installation_uuid"].get<std::string>());
        QCOMPARE(sent.size(), 36);
        QCOMPARE(f.prefs->getString(kUuidKey), std::optional<QString>(sent));
    }

    // Only HTTP 200 with "status" the number 1 counts; every other answer gives false and
    // keeps the id for the next attempt.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::newRow("status 0") << 200 << QByteArray(R"({"status":0,"message":"no"})") << false;
        QTest::newRow("status as text") << 200 << QByteArray(R"({"status":"1"})") << false;
        QTest::newRow("no status") << 200 << QByteArray(R"({"message":"ok"})") << false;
        QTest::newRow("HTTP 201") << 201 << QByteArray(R"({"status":1})") << false;
        QTest::newRow("HTTP 422") << 422 << QByteArray(R"({"message":"bad"})") << false;
        QTest::newRow("HTTP 500") << 500 << QByteArray("<html>oops</html>") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>") << false;
        QTest::newRow("a list") << 200 << QByteArray("[1]") << false;
        QTest::newRow("connection dropped") << 0 << QByteArray() << true;
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        Fixture f;
        owner_sim::ScriptedAnswer a;
        a.status = status;
        a.body = body;
        a.drop = drop;
        f.sim.pushAnswer("PUT", kDevices, a);
        QVERIFY(!f.sync());
        // A dropped connection too: the registration is not sent again behind the caller's back.
        QTest::qWait(50);
        QCOMPARE(f.requests("PUT", kDevices).size(), 1);
        const auto kept = f.prefs->getString(kUuidKey);
        QVERIFY(kept && kept->size() == 36);
        QVERIFY(f.sync());
        QCOMPARE(QString::fromStdString(f.sentBodies().back()["installation_uuid"].get<std::string>()), *kept);
    }

    void signedOutRegistrationIsRefused()
    {
        Fixture f;
        f.secure.values.clear();
        QVERIFY(!f.sync());
        QVERIFY(f.requests("PUT", kDevices).front().header("Authorization").isEmpty());
    }

    void thisMachineGivesItsOwnValues()
    {
        Fixture f;
        QVERIFY(f.sync(currentDeviceInfo));
        const Json body = f.sentBodies().front();
        QVERIFY(body["platform"] == "windows");
        QVERIFY(body["manufacturer"] == "Microsoft");
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(QString::fromStdString(body["os_version"].get<std::string>()))
                    .hasMatch());
        QCOMPARE(QString::fromStdString(body["device_model"].get<std::string>()), QSysInfo::prettyProductName());
    }

    // Windows 11 still names itself "Windows 10" in the registry.
    void windowsProductName_data()
    {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build 22000") << "Windows 10 Pro" << 22000 << "Windows 11 Pro";
        QTest::newRow("build 22631") << "Windows 10 Home" << 22631 << "Windows 11 Home";
        QTest::newRow("every 10") << "Windows 10 Enterprise LTSC 2010" << 22000 << "Windows 11 Enterprise LTSC 2011";
        QTest::newRow("build 21999 stays") << "Windows 10 Pro" << 21999 << "Windows 10 Pro";
        QTest::newRow("no 10") << "Windows Server 2022" << 26100 << "Windows Server 2022";
        QTest::newRow("missing") << "" << 22631 << "";
    }
    void windowsProductName()
    {
        QFETCH(QString, registry);
        QFETCH(int, build);
        QFETCH(QString, expected);
        QCOMPARE(velmora::windowsProductName(registry, build), expected);
    }
};

QTEST_GUILESS_MAIN(TestDeviceRegistration)
#include "tst_device_registration.moc"
