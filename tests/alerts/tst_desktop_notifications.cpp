// Desktop notifications on a private session bus with a stand-in notification server
// (this process, on a connection of its own): the fields of Notify, escaping for servers
// that read markup, taps, a tap before the handler, closed notifications, signals from
// another program, the tray when no server runs, and reading a tapped payload.

#include "core/services/notification/freedesktop_notification_client.h"
#include "core/services/notification/native_notification_service.h"
#include "core/services/notification/notification_destination.h"

#include "alerts_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QFileInfo>

using namespace alerts_test;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The notification server's side of the protocol, recording each Notify.
class StandInServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    // How the server takes the name: at once (failing when it is taken), or queued behind
    // the owner, taking it when that one goes.
    enum class Takes { now, whenFree };

    explicit StandInServer(QStringList capabilities, Takes takes = Takes::now,
                           QString connectionName = QStringLiteral("stand-in server"))
        : _capabilities(std::move(capabilities))
        , _connectionName(std::move(connectionName))
        , _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName))
    {
        registered = _bus->isConnected() && _bus->registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        if (registered && takes == Takes::now)
            registered = _bus->registerService(kService);
        else if (registered)
            registered = _bus->interface()->registerService(kService, QDBusConnectionInterface::QueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement)
                             .isValid();
    }
    ~StandInServer() override
    {
        if (!_bus)
            return;
        _bus->unregisterService(kService);
        _bus->unregisterObject(kPath);
        _bus.reset();
        QDBusConnection::disconnectFromBus(_connectionName);
    }

    // The server's process ends without a word: its connection closes, and with it go its
    // name and the calls it left unanswered.
    void crash()
    {
        _bus.reset();
        QDBusConnection::disconnectFromBus(_connectionName);
    }

    bool registered = false;
    // A server too busy to answer: it takes each notification and answers none.
    bool answers = true;
    int capabilityCalls = 0;
    QList<Notification> received;

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        ++capabilityCalls;
        return _capabilities;
    }
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout, const QDBusMessage &message)
    {
        received.append({appName, replacesId, icon, summary, body, actions, hints, timeout});
        if (!answers)
            message.setDelayedReply(true);
        return uint(40 + received.size());
    }
    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action);
    void NotificationClosed(uint id, uint reason);

private:
    QStringList _capabilities;
    QString _connectionName;
    std::optional<QDBusConnection> _bus;
};

class FakeTray final : public NotificationTray {
public:
    [[nodiscard]] bool isAvailable() const override { return available; }
    void showMessage(const QString &title, const QString &body) override { messages << title + QLatin1Char('|') + body; }
    void click() { Q_EMIT messageClicked(); }
    bool available = true;
    QStringList messages;
};

NotificationRegistration registration()
{
    return {QStringLiteral("Velmora Owner"), QStringLiteral("app.velmora.owner"),
            QStringLiteral("a7b9c2d1-e4f6-4a88-9c11-2b3d5e7f8a90"), QStringLiteral(":/assets/icons/logo.svg")};
}

// The client and the service over it, the way the registry makes them.
struct Notifications {
    std::shared_ptr<FakeTray> tray;
    std::unique_ptr<FreedesktopNotificationClient> client;
    std::unique_ptr<NativeNotificationService> service;
    QList<std::optional<QString>> taps;

    explicit Notifications(bool withTray = false, QDBusConnection bus = QDBusConnection::sessionBus(), int callTimeoutMs = 5000)
    {
        FreedesktopNotificationOptions options;
        options.connection = bus;
        options.callTimeoutMs = callTimeoutMs;
        options.defaultActionLabel = QStringLiteral("مشاهده");
        if (withTray) {
            tray = std::make_shared<FakeTray>();
            options.tray = tray;
        }
        client = std::make_unique<FreedesktopNotificationClient>(options);
        service = std::make_unique<NativeNotificationService>(*client, registration());
    }
    void listen()
    {
        service->setOnNotificationTap([this](std::optional<QString> payload) { taps.append(payload); });
    }
};

bool onPrivateBus()
{
    return qEnvironmentVariableIsSet("VELMORA_PRIVATE_BUS") && QDBusConnection::sessionBus().isConnected();
}

// The server's signal as sent by whoever owns `connectionName`.
void sendSignal(const QString &connectionName, const QString &name, uint id, const QVariant &second)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
    signal << id << second;
    bus.send(signal);
}

} // namespace

class TstDesktopNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(assets); }

    void notifyFields_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString plain = QStringLiteral("سفارش <۱۲> & \"نارنج\"");
        QTest::newRow("server reads markup: escaped") << QStringList{"body", "body-markup", "actions"}
                                                      << "سفارش &lt;۱۲&gt; &amp; \"نارنج\"";
        QTest::newRow("plain-text server: as it is") << QStringList{"body", "actions"} << plain;
    }
    void notifyFields()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        StandInServer server(capabilities);
        QVERIFY(server.registered);
        Notifications n;
        QVERIFY(!errorOf(n.service->init()));
        QVERIFY(!errorOf(n.service->show(QStringLiteral("سفارش <۱۲> & \"نارنج\""), QStringLiteral("ولمورا"))));
        QCOMPARE(server.received.size(), 1);
        const StandInServer::Notification &got = server.received.first();
        QCOMPARE(got.appName, QStringLiteral("Velmora Owner"));
        QCOMPARE(got.replacesId, 0u);
        QCOMPARE(got.summary, QStringLiteral("ولمورا"));
        QCOMPARE(got.body, body);
        QCOMPARE(got.actions, (QStringList{"default", "مشاهده"}));
        QCOMPARE(got.timeout, -1);
        // The desktop entry the program folder installs under the application id.
        QCOMPARE(got.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("app.velmora.owner"));
        // The program's icon, as a file the server can read.
        QVERIFY2(QFileInfo(got.icon).isFile() && got.icon.endsWith(QLatin1String(".svg")), qPrintable(got.icon));
        QCOMPARE(n.client->openNotifications(), 1);
    }

    // The default action of one of ours is a tap with its payload ("orders" when none was
    // given); other actions, other ids and closed notifications are not.
    void taps()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        StandInServer server({QStringLiteral("actions")});
        Notifications n;
        n.listen();
        QVERIFY(!errorOf(n.service->init()));
        const QString campaign = QStringLiteral(R"({"type":"timed_discount_campaign","notification_id":"3","invitation_id":"5","store_id":"12"})");
        QVERIFY(!errorOf(n.service->show(QStringLiteral("a"), QStringLiteral("t"))));
        QVERIFY(!errorOf(n.service->show(QStringLiteral("b"), QStringLiteral("t"), campaign)));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE(n.taps.size(), 1);
        QCOMPARE(n.taps.last().value_or(QStringLiteral("<none>")), QStringLiteral("orders"));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("other"));
        Q_EMIT server.ActionInvoked(99, QStringLiteral("default"));
        Q_EMIT server.ActionInvoked(42, QStringLiteral("default"));
        QTRY_COMPARE(n.taps.size(), 2);
        QCOMPARE(n.taps.last().value_or(QStringLiteral("<none>")), campaign);

        Q_EMIT server.NotificationClosed(42, 2);
        QTRY_COMPARE(n.client->openNotifications(), 1);
        Q_EMIT server.ActionInvoked(42, QStringLiteral("default"));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE(n.taps.size(), 3); // 41 is still open, 42 is forgotten
        QTest::qWait(100);
        QCOMPARE(n.taps.size(), 3);
        QCOMPARE(n.taps.last().value_or(QStringLiteral("<none>")), QStringLiteral("orders"));
    }

    // A burst asks the server for its capabilities once, and sends every notification
    // without waiting for the one before. The server then goes while the notifications wait
    // for its answer, and another takes its name: each notification that got no answer is
    // sent once more, to the new server, which is asked for its own capabilities (it reads
    // no markup, so the bodies go as they are).
    void unansweredNotificationsGoOnceMore()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        auto first = std::make_unique<StandInServer>(QStringList{"body", "body-markup"});
        QVERIFY(first->registered);
        first->answers = false;
        Notifications n(false, QDBusConnection::sessionBus(), 10000);
        n.listen();
        QVERIFY(!errorOf(n.service->init()));
        constexpr int kBurst = 10;
        QList<std::shared_ptr<Outcome>> shows;
        for (int i = 1; i <= kBurst; ++i)
            shows.append(track(n.service->show(QStringLiteral("سفارش %1 & شعبه").arg(i), QStringLiteral("ولمورا"))));
        // All ten reach the server though it answers none.
        QTRY_COMPARE(first->received.size(), kBurst);
        QCOMPARE(first->capabilityCalls, 1);
        QCOMPARE(first->received.first().body, QStringLiteral("سفارش 1 &amp; شعبه"));
        QVERIFY(std::none_of(shows.begin(), shows.end(), [](const auto &s) { return s->done; }));

        StandInServer second({QStringLiteral("body")}, StandInServer::Takes::whenFree, QStringLiteral("second server"));
        QVERIFY(second.registered);
        first->crash();
        QTRY_VERIFY(std::all_of(shows.begin(), shows.end(), [](const auto &s) { return s->done; }));
        for (const auto &show : std::as_const(shows))
            QVERIFY2(!show->error, qPrintable(show->error.value_or(QString())));
        QSet<QString> bodies;
        for (const StandInServer::Notification &got : std::as_const(second.received))
            bodies.insert(got.body);
        QCOMPARE(second.received.size(), kBurst);
        for (int i = 1; i <= kBurst; ++i)
            QVERIFY(bodies.contains(QStringLiteral("سفارش %1 & شعبه").arg(i)));
        QCOMPARE(second.capabilityCalls, 1);

        // The new server's ids are the ones a tap names.
        Q_EMIT second.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE(n.taps.size(), 1);
        first.reset();
    }

    // Another program on the bus cannot fake a tap: only the server's signals count.
    void signalsFromAnotherProgramAreIgnored()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        StandInServer server({});
        Notifications n;
        n.listen();
        QVERIFY(!errorOf(n.service->init()));
        QVERIFY(!errorOf(n.service->show(QStringLiteral("a"), QStringLiteral("t"))));
        sendSignal(QStringLiteral("intruder"), QStringLiteral("ActionInvoked"), 41, QStringLiteral("default"));
        sendSignal(QStringLiteral("intruder"), QStringLiteral("NotificationClosed"), 41, 2u);
        QTest::qWait(150);
        QVERIFY(n.taps.isEmpty());
        QCOMPARE(n.client->openNotifications(), 1);
        sendSignal(QStringLiteral("stand-in server"), QStringLiteral("ActionInvoked"), 41, QStringLiteral("default"));
        QTRY_COMPARE(n.taps.size(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    // A tap before the root application set its handler waits for it, once; of two such
    // taps the later one is kept.
    void tapBeforeTheHandler()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        StandInServer server({});
        Notifications n;
        QVERIFY(!errorOf(n.service->init()));
        QVERIFY(!errorOf(n.service->show(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("first"))));
        QVERIFY(!errorOf(n.service->show(QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("second"))));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        Q_EMIT server.ActionInvoked(42, QStringLiteral("default"));
        QTRY_COMPARE(n.service->pendingPayload().value_or(QString()), QStringLiteral("second"));
        QVERIFY(n.service->hasPendingTap());
        n.listen();
        QCOMPARE(n.taps, (QList<std::optional<QString>>{QStringLiteral("second")}));
        n.listen();
        QCOMPARE(n.taps.size(), 1);
        QVERIFY(!n.service->hasPendingTap());
    }

    // No server owns the name: the tray's balloon when there is a tray, else show fails.
    void withoutAServer()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
        Notifications bare;
        QVERIFY(!errorOf(bare.service->init()));
        const std::optional<QString> error = errorOf(bare.service->show(QStringLiteral("a"), QStringLiteral("t")));
        QVERIFY(error && error->contains(QStringLiteral("org.freedesktop.Notifications")));

        Notifications n(/*withTray=*/true);
        n.listen();
        QVERIFY(!errorOf(n.service->init()));
        QVERIFY(!errorOf(n.service->show(QStringLiteral("یک سفارش جدید ثبت شد"), QStringLiteral("ولمورا"))));
        QCOMPARE(n.tray->messages, QStringList{"ولمورا|یک سفارش جدید ثبت شد"});
        n.tray->click();
        QCOMPARE(n.taps, (QList<std::optional<QString>>{QStringLiteral("orders")}));
        n.tray->available = false;
        QVERIFY(errorOf(n.service->show(QStringLiteral("a"), QStringLiteral("t"))));
    }

    // Without a session bus every notification goes to the tray; without a tray too, each
    // show fails and says why.
    void withoutABus()
    {
        QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velmora-bus"),
                                                             QStringLiteral("no bus"));
        QVERIFY(!none.isConnected());
        Notifications n(false, none);
        QVERIFY(!errorOf(n.service->init()));
        const std::optional<QString> error = errorOf(n.service->show(QStringLiteral("a"), QStringLiteral("t")));
        QVERIFY(error && error->contains(QStringLiteral("no session bus")));
        Notifications withTray(true, none);
        QVERIFY(!errorOf(withTray.service->init()));
        QVERIFY(!errorOf(withTray.service->show(QStringLiteral("a"), QStringLiteral("t"))));
        QCOMPARE(withTray.tray->messages.size(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("no bus"));
    }

    void notificationIds_data()
    {
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<qint64>("id");
        QTest::newRow("small") << qint64(1234) << qint64(1234);
        QTest::newRow("a multiple of the modulus") << qint64(2147483647) * 3 << qint64(0);
        QTest::newRow("now-ish") << qint64(1718000000000000) << qint64(1718000000000000 % 2147483647);
    }
    void notificationIds()
    {
        QFETCH(qint64, microseconds);
        QFETCH(qint64, id);
        FreedesktopNotificationClient client({});
        NativeNotificationService service(client, registration(), [microseconds] { return microseconds; });
        QCOMPARE(service.nextId(), id);
        QVERIFY(service.nextId() >= 0 && service.nextId() < 2147483647);
    }

    void fromPayload_data()
    {
        QTest::addColumn<QString>("payload"); // "<none>": no payload
        QTest::addColumn<qint64>("invitation"); // 0: the orders
        QTest::addColumn<qint64>("store");
        QTest::newRow("none") << "<none>" << qint64(0) << qint64(0);
        QTest::newRow("orders") << "orders" << qint64(0) << qint64(0);
        QTest::newRow("empty object") << "{}" << qint64(0) << qint64(0);
        QTest::newRow("not JSON") << "orders?" << qint64(0) << qint64(0);
        QTest::newRow("a JSON list") << "[1,2]" << qint64(0) << qint64(0);
        QTest::newRow("store 0") << R"({"type":"timed_discount_campaign","invitation_id":"5","store_id":"0"})" << qint64(0) << qint64(0);
        QTest::newRow("no store") << R"({"type":"timed_discount_campaign","invitation_id":"5"})" << qint64(0) << qint64(0);
        QTest::newRow("not a number") << R"({"type":"timed_discount_campaign","invitation_id":"x5","store_id":"12"})" << qint64(0) << qint64(0);
        QTest::newRow("another type") << R"({"type":"promotion","invitation_id":"5","store_id":"12"})" << qint64(0) << qint64(0);
        QTest::newRow("texts") << R"({"type":"timed_discount_campaign","notification_id":"3","invitation_id":"5","store_id":"12"})" << qint64(5) << qint64(12);
        QTest::newRow("numbers") << R"({"type":"timed_discount_campaign","invitation_id":5,"store_id":12})" << qint64(5) << qint64(12);
    }
    void fromPayload()
    {
        QFETCH(QString, payload);
        QFETCH(qint64, invitation);
        QFETCH(qint64, store);
        const NotificationDestination d = NotificationDestination::fromPayload(
            payload == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(payload));
        if (invitation == 0) {
            QVERIFY(d == kOrdersDestination);
            QVERIFY(!d.isCampaign());
            return;
        }
        QCOMPARE(d.invitationId.value_or(0), invitation);
        QCOMPARE(d.storeId.value_or(0), store);
    }
};

QTEST_GUILESS_MAIN(TstDesktopNotifications)
#include "tst_desktop_notifications.moc"
