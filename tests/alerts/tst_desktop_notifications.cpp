// Desktop notifications on a private session bus with a stand-in notification server
// (this process, on a connection of its own): the fields of Notify, escaping for servers
// that read markup, taps, a tap before the handler, closed notifications, signals from
// another program, the tray when no server runs, and reading a tapped payload.

#include "core/services/notification/freedesktop_notification_client.h"
#include "core/services/notification/native_notification_service.h"
#include "core/services/notification/notification_destination.h"

#include "alerts_test_support.h"
#include "support/event_waits.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QFileInfo>
#include <QTimer>

#include <functional>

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

    // How it answers its calls: at once; never (too busy: it takes each notification and
    // answers none); when the test says (`answer`); one after the other, each `paceMs` after
    // the one before, as a server that draws each notification before it reads the next; or
    // each `paceMs` after it came, side by side.
    enum class Answers { atOnce, never, whenTold, oneByOne, eachAfter };

    explicit StandInServer(QStringList capabilities, Takes takes = Takes::now,
                           QString connectionName = QStringLiteral("stand-in server"))
        : _capabilities(std::move(capabilities))
        , _connectionName(std::move(connectionName))
        , _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName))
    {
        _pacer.setSingleShot(true);
        connect(&_pacer, &QTimer::timeout, this, [this] {
            answer(1);
            if (!_held.isEmpty())
                _pacer.start(paceMs);
        });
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
        _pacer.stop();
        _held.clear();
        _bus.reset();
        QDBusConnection::disconnectFromBus(_connectionName);
    }

    // Answers the `count` oldest calls still held.
    void answer(int count)
    {
        for (; count > 0 && !_held.isEmpty() && _bus; --count) {
            _bus->send(_held.takeFirst());
            ++answered;
            if (onAnswer)
                onAnswer();
        }
    }

    bool registered = false;
    Answers answers = Answers::atOnce;
    int paceMs = 0;
    // A server that does not say what it reads: GetCapabilities is an unknown method.
    bool saysCapabilities = true;
    int capabilityCalls = 0;
    int answered = 0;
    // Runs as each held call is answered.
    std::function<void()> onAnswer;
    QList<Notification> received;

public Q_SLOTS:
    QStringList GetCapabilities(const QDBusMessage &message)
    {
        ++capabilityCalls;
        if (!saysCapabilities) {
            _reply(message, message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")), false);
            return {};
        }
        _reply(message, message.createReply(QVariant(_capabilities)), false);
        return _capabilities;
    }
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout, const QDBusMessage &message)
    {
        received.append({appName, replacesId, icon, summary, body, actions, hints, timeout});
        const uint id = uint(40 + received.size());
        _reply(message, message.createReply(QVariant(id)), true);
        return id;
    }
    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action);
    void NotificationClosed(uint id, uint reason);

private:
    void _reply(const QDBusMessage &call, const QDBusMessage &reply, bool notification)
    {
        switch (notification || answers != Answers::never ? answers : Answers::atOnce) {
        case Answers::atOnce:
            if (reply.type() == QDBusMessage::ErrorMessage) {
                call.setDelayedReply(true);
                _bus->send(reply);
            }
            return;
        case Answers::never:
            call.setDelayedReply(true);
            return;
        case Answers::whenTold:
        case Answers::oneByOne:
            call.setDelayedReply(true);
            _held.append(reply);
            if (answers == Answers::oneByOne && !_pacer.isActive())
                _pacer.start(paceMs);
            return;
        case Answers::eachAfter:
            call.setDelayedReply(true);
            QTimer::singleShot(paceMs, this, [this, reply] {
                if (_bus)
                    _bus->send(reply);
                ++answered;
            });
            return;
        }
    }

    QStringList _capabilities;
    QString _connectionName;
    std::optional<QDBusConnection> _bus;
    QList<QDBusMessage> _held;
    QTimer _pacer;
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

    using Adjust = std::function<void(FreedesktopNotificationOptions &)>;

    explicit Notifications(bool withTray = false, QDBusConnection bus = QDBusConnection::sessionBus(), int callTimeoutMs = 5000)
        : Notifications(
              [bus, callTimeoutMs](FreedesktopNotificationOptions &options) {
                  options.connection = bus;
                  options.callTimeoutMs = callTimeoutMs;
              },
              withTray)
    {
    }
    explicit Notifications(const Adjust &adjust, bool withTray = false)
    {
        FreedesktopNotificationOptions options;
        options.defaultActionLabel = QStringLiteral("مشاهده");
        if (withTray) {
            tray = std::make_shared<FakeTray>();
            options.tray = tray;
        }
        adjust(options);
        client = std::make_unique<FreedesktopNotificationClient>(options);
        service = std::make_unique<NativeNotificationService>(*client, registration());
    }
    // Starts `count` notifications, each with its own body ("سفارش N & شعبه").
    QList<std::shared_ptr<Outcome>> burst(int count, int first = 1)
    {
        QList<std::shared_ptr<Outcome>> shows;
        for (int i = first; i < first + count; ++i)
            shows.append(track(service->show(orderBody(i), QStringLiteral("ولمورا"))));
        return shows;
    }
    static QString orderBody(int i) { return QStringLiteral("سفارش %1 & شعبه").arg(i); }
    void listen()
    {
        service->setOnNotificationTap([this](std::optional<QString> payload) { taps.append(payload); });
    }
};

using test_support::kEventWaitMs;

// The task's error, or none; it must end (the bound is a hang guard only).
std::optional<QString> ended(QCoro::Task<void> task)
{
    return alerts_test::errorOf(std::move(task), kEventWaitMs);
}

bool allDone(const QList<std::shared_ptr<Outcome>> &shows)
{
    return std::all_of(shows.begin(), shows.end(), [](const auto &s) { return s->done; });
}

int doneCount(const QList<std::shared_ptr<Outcome>> &shows)
{
    return int(std::count_if(shows.begin(), shows.end(), [](const auto &s) { return s->done; }));
}

QStringList failures(const QList<std::shared_ptr<Outcome>> &shows)
{
    QStringList out;
    for (const auto &show : shows)
        if (show->error)
            out << *show->error;
    return out;
}

// How often the server was given each body.
QHash<QString, int> bodyCounts(const QList<StandInServer::Notification> &received)
{
    QHash<QString, int> counts;
    for (const StandInServer::Notification &got : received)
        ++counts[got.body];
    return counts;
}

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

    // The body as the server reads it, whatever it answers when asked what it reads; it is
    // asked once, however many notifications follow.
    void notifyFields_data()
    {
        QTest::addColumn<QStringList>("capabilities"); // {"<does not say>"}: GetCapabilities is unknown to it
        QTest::addColumn<QString>("body");
        const QString plain = QStringLiteral("سفارش <۱۲> & \"نارنج\"");
        const QString escaped = QStringLiteral("سفارش &lt;۱۲&gt; &amp; \"نارنج\"");
        QTest::newRow("server reads markup: escaped") << QStringList{"body", "body-markup", "actions"} << escaped;
        QTest::newRow("plain-text server: as it is") << QStringList{"body", "actions"} << plain;
        // Taken to read markup, as the common servers do: an entity shown is better than a
        // body that does not show.
        QTest::newRow("server does not say: escaped") << QStringList{"<does not say>"} << escaped;
    }
    void notifyFields()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        const bool says = capabilities != QStringList{"<does not say>"};
        StandInServer server(says ? capabilities : QStringList());
        server.saysCapabilities = says;
        QVERIFY(server.registered);
        Notifications n;
        QVERIFY(!ended(n.service->init()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!ended(n.service->show(QStringLiteral("سفارش <۱۲> & \"نارنج\""), QStringLiteral("ولمورا"))));
        QCOMPARE(server.received.size(), 3);
        QCOMPARE(server.capabilityCalls, 1);
        for (const StandInServer::Notification &each : std::as_const(server.received))
            QCOMPARE(each.body, body);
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
        QCOMPARE(n.client->openNotifications(), 3);
    }

    // The default action of one of ours is a tap with its payload ("orders" when none was
    // given); other actions, other ids and closed notifications are not.
    void taps()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        StandInServer server({QStringLiteral("actions")});
        Notifications n;
        n.listen();
        QVERIFY(!ended(n.service->init()));
        const QString campaign = QStringLiteral(R"({"type":"timed_discount_campaign","notification_id":"3","invitation_id":"5","store_id":"12"})");
        QVERIFY(!ended(n.service->show(QStringLiteral("a"), QStringLiteral("t"))));
        QVERIFY(!ended(n.service->show(QStringLiteral("b"), QStringLiteral("t"), campaign)));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(n.taps.size(), 1, kEventWaitMs);
        QCOMPARE(n.taps.last().value_or(QStringLiteral("<none>")), QStringLiteral("orders"));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("other"));
        Q_EMIT server.ActionInvoked(99, QStringLiteral("default"));
        Q_EMIT server.ActionInvoked(42, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(n.taps.size(), 2, kEventWaitMs);
        QCOMPARE(n.taps.last().value_or(QStringLiteral("<none>")), campaign);

        Q_EMIT server.NotificationClosed(42, 2);
        QTRY_COMPARE_WITH_TIMEOUT(n.client->openNotifications(), 1, kEventWaitMs);
        Q_EMIT server.ActionInvoked(42, QStringLiteral("default"));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(n.taps.size(), 3, kEventWaitMs); // 41 is still open, 42 is forgotten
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
        first->answers = StandInServer::Answers::never;
        // Its silence never counts here (a clock that stands still): the server goes before.
        Notifications n(Notifications::Adjust([](FreedesktopNotificationOptions &options) { options.elapsed = [] { return qint64(0); }; }));
        n.listen();
        QVERIFY(!ended(n.service->init()));
        constexpr int kBurst = 10;
        const QList<std::shared_ptr<Outcome>> shows = n.burst(kBurst);
        // All ten reach the server though it answers none.
        QTRY_COMPARE_WITH_TIMEOUT(first->received.size(), kBurst, kEventWaitMs);
        QCOMPARE(first->capabilityCalls, 1);
        QCOMPARE(first->received.first().body, QStringLiteral("سفارش 1 &amp; شعبه"));
        QCOMPARE(doneCount(shows), 0);

        StandInServer second({QStringLiteral("body")}, StandInServer::Takes::whenFree, QStringLiteral("second server"));
        QVERIFY(second.registered);
        first->crash();
        QTRY_VERIFY_WITH_TIMEOUT(allDone(shows), kEventWaitMs);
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
        QTRY_COMPARE_WITH_TIMEOUT(n.taps.size(), 1, kEventWaitMs);
        first.reset();
    }

    // Another server takes the name between two notifications: the second is read the way
    // the new server reads it (asked for its own capabilities), not the way the first did.
    void anotherServerBetweenTwoNotifications()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        auto first = std::make_unique<StandInServer>(QStringList{"body", "body-markup"});
        QVERIFY(first->registered);
        Notifications n;
        QVERIFY(!ended(n.service->init()));
        QVERIFY(!ended(n.service->show(Notifications::orderBody(1), QStringLiteral("ولمورا"))));
        QCOMPARE(first->received.last().body, QStringLiteral("سفارش 1 &amp; شعبه"));
        first.reset();
        StandInServer second({QStringLiteral("body")}, StandInServer::Takes::now, QStringLiteral("second server"));
        QVERIFY(second.registered);
        // The first one's notifications are forgotten once the client has seen it go.
        QTRY_COMPARE_WITH_TIMEOUT(n.client->openNotifications(), 0, kEventWaitMs);
        QVERIFY(!ended(n.service->show(Notifications::orderBody(2), QStringLiteral("ولمورا"))));
        QCOMPARE(second.capabilityCalls, 1);
        QCOMPARE(second.received.size(), 1);
        QCOMPARE(second.received.last().body, Notifications::orderBody(2));
    }

    // A server works through a burst one notification after the other, 0.2 s each: the
    // last of 50 is answered 10 s after it went, twice the call time-out, while the server
    // never stops answering. None goes twice and none fails. The client measures silence
    // on a clock that moves with the server's answers, so that a machine that stalls now
    // and then cannot make a silence of its own.
    void aServerWorkingThroughABurstGetsEachOnce()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        constexpr int kPaceMs = 200;
        constexpr int kBurst = 50;
        StandInServer server({QStringLiteral("body")});
        QVERIFY(server.registered);
        server.answers = StandInServer::Answers::oneByOne;
        server.paceMs = kPaceMs;
        auto clock = std::make_shared<qint64>(0);
        server.onAnswer = [clock] { *clock += kPaceMs; };
        Notifications n([clock](FreedesktopNotificationOptions &options) {
            options.elapsed = [clock] { return *clock; };
            options.answerTimeoutMs = kEventWaitMs;
        });
        QVERIFY(!ended(n.service->init()));
        const QList<std::shared_ptr<Outcome>> shows = n.burst(kBurst);
        QTRY_VERIFY_WITH_TIMEOUT(allDone(shows), kEventWaitMs);
        QCOMPARE(failures(shows), QStringList());
        QCOMPARE(server.received.size(), kBurst);
        QCOMPARE(server.capabilityCalls, 1);
        const QHash<QString, int> counts = bodyCounts(server.received);
        for (int i = 1; i <= kBurst; ++i)
            QCOMPARE(counts.value(Notifications::orderBody(i)), 1);
        QCOMPARE(n.client->openNotifications(), kBurst);
    }

    // A server that answers each notification 6 s after it came, side by side: past the
    // call time-out, so each goes once more, and whichever answer comes first delivers it.
    // None fails (each was answered), none is shown more than twice, and a late answer's id
    // is one a tap names.
    void aLateAnswerDelivers()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        constexpr int kBurst = 50;
        // It reads markup: the first notifications go before it said so, and are escaped too.
        StandInServer server({QStringLiteral("body"), QStringLiteral("body-markup")});
        QVERIFY(server.registered);
        server.answers = StandInServer::Answers::eachAfter;
        server.paceMs = 6000;
        Notifications n;
        n.listen();
        QVERIFY(!ended(n.service->init()));
        const QList<std::shared_ptr<Outcome>> shows = n.burst(kBurst);
        QTRY_VERIFY_WITH_TIMEOUT(allDone(shows), kEventWaitMs);
        QCOMPARE(failures(shows), QStringList());
        // Every call answered, the resent ones too.
        QTRY_COMPARE_WITH_TIMEOUT(server.answered, server.capabilityCalls + int(server.received.size()), kEventWaitMs);
        QCOMPARE(server.capabilityCalls, 1);
        const QHash<QString, int> counts = bodyCounts(server.received);
        for (int i = 1; i <= kBurst; ++i) {
            const int times = counts.value(FreedesktopNotificationClient::escapeMarkup(Notifications::orderBody(i)));
            QVERIFY2(times == 1 || times == 2, qPrintable(QStringLiteral("order %1 sent %2 times").arg(i).arg(times)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(n.client->openNotifications(), int(server.received.size()), kEventWaitMs);
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(n.taps.size(), 1, kEventWaitMs);
    }

    // The server restarts in the middle of a burst: it has shown 16 of 50 when it goes,
    // leaving the rest unanswered, and the name has no owner for a while; one more order
    // comes meanwhile. Each notification it left, and the one that came meanwhile, goes to
    // the server that takes the name next, once, and none fails. When none comes back in
    // time, the tray stands in.
    void aServerThatRestartsMidBurst_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("comes back") << true;
        QTest::newRow("does not come back: the tray") << false;
    }
    void aServerThatRestartsMidBurst()
    {
        QFETCH(bool, comesBack);
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        constexpr int kBurst = 50;
        constexpr int kShown = 16;
        constexpr int kLeft = kBurst - kShown + 1;
        auto first = std::make_unique<StandInServer>(QStringList{"body"});
        QVERIFY(first->registered);
        first->answers = StandInServer::Answers::whenTold;
        Notifications n(
            [comesBack](FreedesktopNotificationOptions &options) {
                options.serverReturnMs = comesBack ? kEventWaitMs : 200;
            },
            /*withTray=*/true);
        n.listen();
        QVERIFY(!ended(n.service->init()));
        QList<std::shared_ptr<Outcome>> shows = n.burst(kBurst);
        QTRY_COMPARE_WITH_TIMEOUT(first->capabilityCalls, 1, kEventWaitMs);
        first->answer(1);
        QTRY_COMPARE_WITH_TIMEOUT(int(first->received.size()), kBurst, kEventWaitMs);
        first->answer(kShown);
        QTRY_COMPARE_WITH_TIMEOUT(doneCount(shows), kShown, kEventWaitMs);
        const QList<StandInServer::Notification> shownFirst = first->received.mid(0, kShown);
        first->crash();
        if (comesBack) {
            QTRY_VERIFY_WITH_TIMEOUT(n.client->waitingForServer() == kLeft - 1 || allDone(shows), kEventWaitMs);
            shows += n.burst(1, kBurst + 1);
            QTRY_VERIFY_WITH_TIMEOUT(n.client->waitingForServer() == kLeft || allDone(shows), kEventWaitMs);
            StandInServer second({QStringLiteral("body")}, StandInServer::Takes::now, QStringLiteral("second server"));
            QVERIFY(second.registered);
            QTRY_VERIFY_WITH_TIMEOUT(allDone(shows), kEventWaitMs);
            QCOMPARE(failures(shows), QStringList());
            QCOMPARE(int(second.received.size()), kLeft);
            QCOMPARE(second.capabilityCalls, 1);
            const QHash<QString, int> counts = bodyCounts(shownFirst + second.received);
            for (int i = 1; i <= kBurst + 1; ++i)
                QCOMPARE(counts.value(Notifications::orderBody(i)), 1);
            QVERIFY(n.tray->messages.isEmpty());
            Q_EMIT second.ActionInvoked(41, QStringLiteral("default"));
            QTRY_COMPARE_WITH_TIMEOUT(n.taps.size(), 1, kEventWaitMs);
            return;
        }
        shows += n.burst(1, kBurst + 1);
        QTRY_VERIFY_WITH_TIMEOUT(allDone(shows), kEventWaitMs);
        QCOMPARE(failures(shows), QStringList());
        QCOMPARE(int(n.tray->messages.size()), kLeft);
    }

    // Another program on the bus cannot fake a tap: only the server's signals count.
    void signalsFromAnotherProgramAreIgnored()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        StandInServer server({});
        Notifications n;
        n.listen();
        QVERIFY(!ended(n.service->init()));
        QVERIFY(!ended(n.service->show(QStringLiteral("a"), QStringLiteral("t"))));
        sendSignal(QStringLiteral("intruder"), QStringLiteral("ActionInvoked"), 41, QStringLiteral("default"));
        sendSignal(QStringLiteral("intruder"), QStringLiteral("NotificationClosed"), 41, 2u);
        QTest::qWait(150);
        QVERIFY(n.taps.isEmpty());
        QCOMPARE(n.client->openNotifications(), 1);
        sendSignal(QStringLiteral("stand-in server"), QStringLiteral("ActionInvoked"), 41, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(n.taps.size(), 1, kEventWaitMs);
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    // A tap before the root application set its handler waits for it, once; of two such
    // taps the later one is kept.
    void tapBeforeTheHandler()
    {
        VELMORA_REQUIRE_SERVICE(onPrivateBus(), "a private session bus (dbus-run-session)");
        StandInServer server({});
        Notifications n;
        QVERIFY(!ended(n.service->init()));
        QVERIFY(!ended(n.service->show(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("first"))));
        QVERIFY(!ended(n.service->show(QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("second"))));
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        Q_EMIT server.ActionInvoked(42, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(n.service->pendingPayload().value_or(QString()), QStringLiteral("second"), kEventWaitMs);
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
        QVERIFY(!ended(bare.service->init()));
        const std::optional<QString> error = ended(bare.service->show(QStringLiteral("a"), QStringLiteral("t")));
        QVERIFY(error && error->contains(QStringLiteral("org.freedesktop.Notifications")));

        Notifications n(/*withTray=*/true);
        n.listen();
        QVERIFY(!ended(n.service->init()));
        QVERIFY(!ended(n.service->show(QStringLiteral("یک سفارش جدید ثبت شد"), QStringLiteral("ولمورا"))));
        QCOMPARE(n.tray->messages, QStringList{"ولمورا|یک سفارش جدید ثبت شد"});
        n.tray->click();
        QCOMPARE(n.taps, (QList<std::optional<QString>>{QStringLiteral("orders")}));
        n.tray->available = false;
        QVERIFY(ended(n.service->show(QStringLiteral("a"), QStringLiteral("t"))));
    }

    // Without a session bus every notification goes to the tray; without a tray too, each
    // show fails and says why.
    void withoutABus()
    {
        QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velmora-bus"),
                                                             QStringLiteral("no bus"));
        QVERIFY(!none.isConnected());
        Notifications n(false, none);
        QVERIFY(!ended(n.service->init()));
        const std::optional<QString> error = ended(n.service->show(QStringLiteral("a"), QStringLiteral("t")));
        QVERIFY(error && error->contains(QStringLiteral("no session bus")));
        Notifications withTray(true, none);
        QVERIFY(!ended(withTray.service->init()));
        QVERIFY(!ended(withTray.service->show(QStringLiteral("a"), QStringLiteral("t"))));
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
