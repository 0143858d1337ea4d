// The socket client against the simulator's Pusher server: handshake, subscriptions with the
// server checking every signature, pings, every fault of the connection ending in a reconnect
// with the channels restored, the back-off, connectivity, refused subscriptions and stale
// signatures.

#include "core/config/app_config.h"
#include "core/services/realtime/realtime_core.h"

#include "realtime_test_support.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>

using namespace rt_test;

namespace {

const QString kStore101 = QStringLiteral("private-orders.101");
const QString kStore102 = QStringLiteral("private-orders.102");
const QString kForeignStore = QStringLiteral("private-orders.301"); // another owner's store: 403

bool hasKey(const Json &frame, const char *key)
{
    return frame.contains("data") && frame["data"].is_object() && frame["data"].contains(key);
}

// What the process logs while it lives, the socket client's info lines included.
struct LogLines {
    QStringList lines;
    QtMessageHandler previous = nullptr;
    static inline QStringList *sink = nullptr;

    LogLines()
    {
        sink = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.realtime.socket.info=true"));
        previous = qInstallMessageHandler(&LogLines::record);
    }
    ~LogLines()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        sink = nullptr;
    }
    static void record(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (sink)
            sink->append(text);
    }
    [[nodiscard]] QStringList with(const QString &part) const
    {
        return lines.filter(part, Qt::CaseInsensitive);
    }
};

} // namespace

class TstWebSocketService : public QObject {
    Q_OBJECT

    // Wants the three kinds of channel and waits until the server has confirmed them all.
    static bool subscribeAll(Realtime &rt)
    {
        start(rt.socket->subscribe());
        start(rt.socket->subscribePrivate(kStore101));
        start(rt.socket->subscribePresence());
        return waitUntil([&] {
            return rt.socket->isSubscribed(kCatalogChannel) && rt.socket->isSubscribed(kStore101)
                   && rt.socket->isSubscribed(kPresenceChannel);
        });
    }

private Q_SLOTS:
    void defaultBackoff_data()
    {
        QTest::addColumn<qint64>("attempt");
        QTest::addColumn<QList<int>>("seconds");
        QTest::newRow("0") << qint64(0) << QList<int>{2, 3};
        QTest::newRow("1") << qint64(1) << QList<int>{4, 5};
        QTest::newRow("2") << qint64(2) << QList<int>{8, 9};
        QTest::newRow("3") << qint64(3) << QList<int>{16, 17};
        QTest::newRow("4") << qint64(4) << QList<int>{32, 33};
        QTest::newRow("5") << qint64(5) << QList<int>{60};
        QTest::newRow("6") << qint64(6) << QList<int>{60};
        QTest::newRow("63") << qint64(63) << QList<int>{60};
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << QList<int>{60};
    }
    void defaultBackoff()
    {
        QFETCH(qint64, attempt);
        QFETCH(QList<int>, seconds);
        QRandomGenerator random(7);
        QSet<int> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(int(std::chrono::duration_cast<std::chrono::seconds>(defaultReconnectDelay(attempt, &random)).count()));
        QCOMPARE(seen, QSet<int>(seconds.begin(), seconds.end()));
    }

    void handshakeAndSubscribe()
    {
        Realtime rt;
        FrameRecorder events(*rt.socket);
        // Wanted before any connection: each waits for the handshake, the server checks the signatures.
        auto catalogue = start(rt.socket->subscribe());
        auto again = start(rt.socket->subscribe());
        auto store = start(rt.socket->subscribePrivate(kStore101));
        auto presence = start(rt.socket->subscribePresence());
        auto first = start(rt.socket->connect());
        auto second = start(rt.socket->connect());
        QVERIFY(waitUntil([&] { return first->done && second->done; }));
        QCOMPARE(rt.sim.socketCount(), 1);
        QVERIFY(waitUntil([&] { return catalogue->done && again->done && store->done && presence->done; }));
        QVERIFY(!catalogue->error && !again->error && !store->error && !presence->error);
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kPresenceChannel) && rt.socket->isSubscribed(kStore101); }));
        QVERIFY(rt.socket->isSubscribed(kCatalogChannel));
        QVERIFY(rt.received(QStringLiteral("pusher:subscription_error")).isEmpty());

        const QList<Json> subscribes = rt.sent(QStringLiteral("pusher:subscribe"));
        QCOMPARE(subscribes.size(), 3); // the catalogue asked for twice, sent once
        QCOMPARE(stringMember(subscribes[0]["data"], "channel"), kCatalogChannel);
        QCOMPARE(stringMember(subscribes[1]["data"], "channel"), kStore101);
        QCOMPARE(stringMember(subscribes[2]["data"], "channel"), kPresenceChannel);
        QVERIFY(!hasKey(subscribes[0], "auth"));
        QVERIFY(hasKey(subscribes[1], "auth") && !hasKey(subscribes[1], "channel_data"));
        QVERIFY(hasKey(subscribes[2], "auth") && hasKey(subscribes[2], "channel_data"));
        QVERIFY(subscribes[1]["data"]["auth"].is_string());

        // passed on once the wanted channels are restored
        QVERIFY(waitUntil([&] { return events.names().contains(QStringLiteral("pusher:connection_established")); }));
        QCOMPARE(events.names().count(QStringLiteral("pusher_internal:subscription_succeeded")), 3);
        QCOMPARE(rt.socket->reconnectAttempts(), 0);
    }

    // The program connects to the configured base followed by the key: a base written without its
    // closing "/" reaches the same endpoint.
    void configuredAddressConnects_data()
    {
        QTest::addColumn<bool>("closingSlash");
        QTest::newRow("with its closing slash") << true;
        QTest::newRow("without its closing slash") << false;
    }
    void configuredAddressConnects()
    {
        QFETCH(bool, closingSlash);
        Realtime rt;
        AppConfig config;
        config.socketUrl = rt.sim.socketUrl().toString();
        QVERIFY(config.socketUrl.endsWith(QLatin1Char('/')));
        if (!closingSlash)
            config.socketUrl.chop(1);
        config.socketAppKey = rt.sim.appKey();
        rt.useAddress(config.socketAddress().toString());
        auto connected = start(rt.socket->connect());
        QVERIFY(waitUntil([&] { return connected->done; }));
        QVERIFY(!connected->error);
        QCOMPARE(rt.sim.socketCount(), 1);
        QVERIFY(rt.socket->socketId().has_value());
    }

    void answersPingsAndPassesFramesOn()
    {
        owner_sim::Options options = quietSimulator();
        options.pingIntervalMs = 40;
        Realtime rt(options);
        FrameRecorder events(*rt.socket);
        QVERIFY(rt.connect());
        QVERIFY(waitUntil([&] { return rt.sent(QStringLiteral("pusher:pong")).size() >= 2; }));
        const Json pong = rt.sent(QStringLiteral("pusher:pong")).first();
        QCOMPARE(pong.size(), size_t(1)); // {"event":"pusher:pong"} and nothing else
        QVERIFY(!events.names().contains(QStringLiteral("pusher:ping")));

        rt.sim.publish(QStringLiteral("anything"), QStringLiteral("custom.event"), {{"a", 1}});
        rt.sim.sendRawFrame(QStringLiteral(R"({"event":"custom.raw","channel":"x","data":{"b":2}})"));
        QVERIFY(waitUntil([&] { return events.names().contains(QStringLiteral("custom.raw")); }));
        const Json raw = events.frames.last();
        QVERIFY(raw["data"]["b"] == 2); // passed on unchanged
    }

    void pingBeforeHandshakeIsIgnored()
    {
        Realtime rt;
        FrameRecorder events(*rt.socket);
        rt.sim.setSocketFault(owner_sim::SocketFault::StallHandshake, true);
        start(rt.socket->connect());
        QVERIFY(waitUntil([&] { return rt.sim.socketCount() == 1; }));
        rt.sim.sendRawFrame(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        rt.sim.sendRawFrame(QStringLiteral(R"({"event":"marker"})"));
        QVERIFY(waitUntil([&] { return events.names().contains(QStringLiteral("marker")); }));
        QVERIFY(rt.sent(QStringLiteral("pusher:pong")).isEmpty());
        QVERIFY(!events.names().contains(QStringLiteral("pusher:ping")));
    }

    void malformedFramesAreDropped()
    {
        Realtime rt;
        FrameRecorder events(*rt.socket);
        QVERIFY(rt.connect());
        const std::optional<QString> socketId = rt.socket->socketId();
        events.clear();
        for (const char *kind : {"garbage", "binary", "array"})
            rt.sim.sendMalformedFrame(QString::fromLatin1(kind));
        rt.sim.sendRawFrame(QStringLiteral(R"({"event":"pusher:connection_established","data":{"socket_id":""}})"));
        rt.sim.sendRawFrame(QStringLiteral(R"({"event":"marker"})"));
        QVERIFY(waitUntil([&] { return events.names().contains(QStringLiteral("marker")); }));
        QCOMPARE(events.names(), QStringList{QStringLiteral("marker")});
        QCOMPARE(rt.socket->socketId(), socketId);
        QCOMPARE(rt.sim.socketCount(), 1);
    }

    // Every way the server can go away ends in the failure handling, the first back-off step
    // and a new connection with every channel restored under a fresh signature.
    void faultsEndInReconnect_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("close 4001") << QStringLiteral("4001");
        QTest::newRow("close 4100") << QStringLiteral("4100");
        QTest::newRow("close 4200") << QStringLiteral("4200");
        QTest::newRow("close 1000") << QStringLiteral("1000");
        QTest::newRow("dropped TCP") << QStringLiteral("drop");
        QTest::newRow("silent server") << QStringLiteral("silence");
    }
    void faultsEndInReconnect()
    {
        QFETCH(QString, fault);
        Realtime rt;
        LogLines log;
        QStringList callbacks;
        QObject owner;
        rt.socket->onReconnect(&owner, [&callbacks]() -> QCoro::Task<void> {
            callbacks.append(QStringLiteral("ran"));
            return []() -> QCoro::Task<void> { co_return; }();
        });
        RealtimeCore core(*rt.socket, {});
        QList<RealtimeEvent> restored;
        connect(&core, &RealtimeEventSource::orderStream, this, [&restored](const RealtimeEvent &e) { restored.append(e); });
        start(core.init());
        QVERIFY(rt.connect());
        QVERIFY(subscribeAll(rt));
        QVERIFY(callbacks.isEmpty()); // the first handshake is not a re-connection
        const QString oldSocket = *rt.socket->socketId();
        rt.sim.clearFrameLog();
        rt.sim.clearRequestLog();

        if (fault == QLatin1String("drop"))
            rt.sim.dropAllSockets();
        else if (fault == QLatin1String("silence"))
            rt.clock.advance(121s);
        else
            rt.sim.closeAllSockets(fault.toInt(), QStringLiteral("test"));

        QVERIFY(waitUntil([&] { return rt.socket->socketId() && *rt.socket->socketId() != oldSocket; }));
        QVERIFY(waitUntil([&] {
            return rt.socket->isSubscribed(kCatalogChannel) && rt.socket->isSubscribed(kStore101)
                   && rt.socket->isSubscribed(kPresenceChannel);
        }));
        QCOMPARE(rt.delayAttempts, QList<qint64>{0});
        QCOMPARE(rt.socket->reconnectAttempts(), 0);
        // One loss is one line, and the client's handling of it makes Qt warn of nothing.
        QCOMPARE(log.with(QStringLiteral("connection lost")).size(), 1);
        QVERIFY2(log.with(QStringLiteral("QSocketNotifier")).isEmpty(), qPrintable(log.lines.join(u'\n')));
        QVERIFY(waitUntil([&] { return callbacks.size() == 1 && restored.size() == 1; }));
        QCOMPARE(restored.first().type, RealtimeEventType::connectionRestored);
        QCOMPARE(rt.sim.socketCount(), 1);
        // restored in the order first wanted, each signed again for the new socket
        const QList<Json> subscribes = rt.sent(QStringLiteral("pusher:subscribe"));
        QCOMPARE(subscribes.size(), 3);
        QCOMPARE(stringMember(subscribes[0]["data"], "channel"), kCatalogChannel);
        QCOMPARE(stringMember(subscribes[1]["data"], "channel"), kStore101);
        QCOMPARE(stringMember(subscribes[2]["data"], "channel"), kPresenceChannel);
        QCOMPARE(rt.authRequests(kStore101), 1);
        QCOMPARE(rt.authRequests(kPresenceChannel), 1);
        QVERIFY(rt.received(QStringLiteral("pusher:subscription_error")).isEmpty());
    }

    // 120 whole seconds of silence are tolerated, 121 are not.
    void silenceLimit()
    {
        Realtime rt;
        QVERIFY(rt.connect());
        const std::optional<QString> socketId = rt.socket->socketId();
        rt.clock.advance(120s + 999ms);
        QTest::qWait(100); // several silence checks
        QCOMPARE(rt.socket->socketId(), socketId);
        QVERIFY(rt.delayAttempts.isEmpty());
        rt.clock.advance(1ms);
        QVERIFY(waitUntil([&] { return !rt.delayAttempts.isEmpty(); }));
        QVERIFY(waitUntil([&] { return rt.socket->isConnected() && rt.socket->socketId() != socketId; }));
    }

    void stalledOpenOrHandshake_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("limitMs"); // the wait that must end it
        QTest::newRow("handshake never comes") << int(owner_sim::SocketFault::StallHandshake) << 300;
        QTest::newRow("open never completes") << int(owner_sim::SocketFault::RefuseUpgrade) << 400;
    }
    void stalledOpenOrHandshake()
    {
        QFETCH(int, fault);
        QFETCH(int, limitMs);
        WebSocketSettings settings = fastSettings();
        (owner_sim::SocketFault(fault) == owner_sim::SocketFault::StallHandshake ? settings.handshakeTimeout : settings.openTimeout) =
            std::chrono::milliseconds(limitMs);
        Realtime rt(quietSimulator(), settings);
        rt.delay = [](qint64) { return 5000ms; }; // one failure, then hold still
        rt.sim.setSocketFault(owner_sim::SocketFault(fault), true);
        auto store = start(rt.socket->subscribePrivate(kStore101));
        QElapsedTimer clock;
        clock.start();
        start(rt.socket->connect());
        QVERIFY(waitUntil([&] { return !rt.delayAttempts.isEmpty(); }));
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= limitMs - 20, qPrintable(QString::number(elapsed)));
        QCOMPARE(rt.delayAttempts, QList<qint64>{0});
        QVERIFY(rt.socket->isReconnectPending());
        QVERIFY(!rt.socket->isConnected());
        QVERIFY(!store->done); // still waiting for a connection

        // The network coming back cuts the 5 s wait short.
        rt.sim.setSocketFault(owner_sim::SocketFault(fault), false);
        rt.connectivity->set({ConnectionKind::none});
        rt.connectivity->set({ConnectionKind::wifi});
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        QVERIFY(store->done && !store->error);
    }

    // The delays asked for while the server stays away, and the count starting again after a success.
    void backoffSequence()
    {
        Realtime rt;
        QList<std::chrono::milliseconds> delays;
        rt.delay = [&delays](qint64 attempt) {
            const std::chrono::milliseconds real = defaultReconnectDelay(attempt);
            delays.append(real);
            return std::chrono::milliseconds(real.count() / 1000); // a second of the product per ms
        };
        const quint16 port = rt.port;
        rt.sim.stop();
        LogLines log;
        start(rt.socket->connect());
        QVERIFY(waitUntil([&] { return rt.delayAttempts.size() >= 8; }, 8000));
        // Each attempt says the connection was refused, not that a server closed a socket.
        const QStringList failed = log.with(QStringLiteral("opening the socket failed"));
        QVERIFY(failed.size() >= 8);
        QVERIFY2(failed.filter(QStringLiteral("refused"), Qt::CaseInsensitive).size() == failed.size(), qPrintable(failed.join(u'\n')));
        QCOMPARE(rt.delayAttempts.mid(0, 8), (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7}));
        const QList<std::pair<int, int>> expected{{2, 3}, {4, 5}, {8, 9}, {16, 17}, {32, 33}, {60, 60}, {60, 60}, {60, 60}};
        for (int i = 0; i < 8; ++i) {
            const qint64 s = std::chrono::duration_cast<std::chrono::seconds>(delays[i]).count();
            QVERIFY2(s == expected[i].first || s == expected[i].second, qPrintable(QStringLiteral("%1: %2").arg(i).arg(s)));
        }

        QCOMPARE(rt.sim.start(port), port);
        QVERIFY(waitUntil([&] { return rt.socket->isConnected(); }, 8000));
        QCOMPARE(rt.socket->reconnectAttempts(), 0);
        rt.delayAttempts.clear();
        rt.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return !rt.delayAttempts.isEmpty(); }));
        QCOMPARE(rt.delayAttempts.first(), qint64(0));
    }

    void networkLossAndReturn()
    {
        Realtime rt;
        QVERIFY(rt.connect());
        QVERIFY(subscribeAll(rt));
        const QString oldSocket = *rt.socket->socketId();

        rt.connectivity->set({ConnectionKind::none});
        QVERIFY(waitUntil([&] { return rt.sim.socketCount() == 0; }));
        QVERIFY(!rt.socket->isConnected());
        QTest::qWait(100);
        QVERIFY(!rt.socket->isReconnectPending());
        QVERIFY(rt.delayAttempts.isEmpty());
        QCOMPARE(rt.sim.socketCount(), 0);
        rt.connectivity->set({ConnectionKind::none}); // the same news again changes nothing

        rt.connectivity->set({ConnectionKind::none, ConnectionKind::wifi});
        QVERIFY(waitUntil([&] { return rt.socket->isConnected() && *rt.socket->socketId() != oldSocket; }));
        QVERIFY(rt.delayAttempts.isEmpty()); // at once, not after a back-off
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101) && rt.socket->isSubscribed(kPresenceChannel); }));
    }

    void reconnectCallbacksInOrder()
    {
        Realtime rt;
        QStringList ran;
        QObject a, b;
        auto record = [&ran](QString name) {
            return [&ran, name]() -> QCoro::Task<void> {
                ran.append(name);
                return []() -> QCoro::Task<void> { co_return; }();
            };
        };
        rt.socket->onReconnect(&a, record(QStringLiteral("a")));
        rt.socket->onReconnect(&b, record(QStringLiteral("b")));
        rt.socket->onReconnect(&a, record(QStringLiteral("a again"))); // same owner: kept once
        rt.socket->onReconnect(&b, record(QStringLiteral("b again")));
        QVERIFY(rt.connect());
        rt.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return ran.size() == 2; }));
        QCOMPARE(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // After a sign-out the next handshake is a first connection again.
        QVERIFY(succeeds(rt.socket->disconnect()));
        QVERIFY(waitUntil([&] { return rt.sim.socketCount() == 0; }));
        QVERIFY(rt.connect());
        QTest::qWait(50);
        QCOMPARE(ran.size(), 2);
    }

    // Each connection tells when it is ready, once its wanted channels are restored (a
    // re-connection after its callbacks), and when a connection that was up is gone; an
    // open that never completes tells neither. After a sign-out the next one is a first
    // connection again.
    void connectionReadyAndLost()
    {
        WebSocketSettings settings = fastSettings();
        settings.openTimeout = 300ms; // the open the server leaves unanswered
        Realtime rt(quietSimulator(), settings);
        QStringList told;
        QObject owner;
        rt.socket->onReconnect(&owner, [&told]() -> QCoro::Task<void> {
            told.append(QStringLiteral("callback"));
            return []() -> QCoro::Task<void> { co_return; }();
        });
        QObject::connect(rt.socket.get(), &WebSocketService::connectionReady, &owner, [&](bool reconnection) {
            told.append(QStringLiteral("ready:%1").arg(reconnection));
        });
        QObject::connect(rt.socket.get(), &WebSocketService::connectionLost, &owner, [&] {
            told.append(QStringLiteral("lost:%1").arg(rt.socket->isConnected()));
        });
        rt.sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        auto subscribed = start(rt.socket->subscribePrivate(kStore101));
        auto connected = start(rt.socket->connect());
        QVERIFY(waitUntil([&] { return !rt.delayAttempts.isEmpty(); }));
        QVERIFY(told.isEmpty());
        rt.sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, false);
        QVERIFY(waitUntil([&] { return told.size() == 1; }));
        QCOMPARE(told, QStringList{QStringLiteral("ready:0")});
        QVERIFY(waitUntil([&] { return subscribed->done && rt.socket->isSubscribed(kStore101); }));

        rt.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return told.size() == 4; }));
        QCOMPARE(told, (QStringList{"ready:0", "lost:0", "callback", "ready:1"}));

        QVERIFY(succeeds(rt.socket->disconnect()));
        QCOMPARE(told.last(), QStringLiteral("lost:0"));
        QVERIFY(waitUntil([&] { return rt.sim.socketCount() == 0; }));
        QVERIFY(rt.connect());
        QVERIFY(waitUntil([&] { return told.size() == 6; }));
        QCOMPARE(told.last(), QStringLiteral("ready:0"));
        QVERIFY(connected->done);
    }

    void authorisationFailureFailsTheSubscribe()
    {
        Realtime rt;
        QVERIFY(rt.connect());
        auto foreign = start(rt.socket->subscribePrivate(kForeignStore));
        QVERIFY(waitUntil([&] { return foreign->done; }));
        QVERIFY(foreign->error);
        QVERIFY2(foreign->error->contains(QLatin1String("403")) || foreign->error->contains(QLatin1String("unauthorized")),
                 qPrintable(*foreign->error));
        QVERIFY(rt.subscribeFrames(kForeignStore).isEmpty());
        QVERIFY(rt.socket->desiredChannels().contains(kForeignStore)); // tried again at the next connection
    }

    // Tries that time out are abandoned (their requests aborted) and retried after 1 and 2 steps.
    // Three in a row fail the subscribe request; the channel, still wanted, is asked for again
    // on the same socket after the failure's retry step.
    void authorisationTimeouts_data()
    {
        QTest::addColumn<int>("slowAnswers");
        QTest::newRow("two time-outs, then an answer") << 2;
        QTest::newRow("three time-outs") << 3;
    }
    void authorisationTimeouts()
    {
        QFETCH(int, slowAnswers);
        WebSocketSettings settings = fastSettings();
        // The answers that come are 127.0.0.1's own; the slow ones never come in time.
        settings.authTryTimeout = 3s;
        settings.authFailureRetryStep = 300ms;
        Realtime rt(quietSimulator(), settings);
        QVERIFY(rt.connect());
        const QString socketId = *rt.socket->socketId();
        rt.sim.failAuthorisations(kStore101, {.status = 200, .body = R"({"auth":"too:late"})", .delayMs = 600000}, slowAnswers);
        QElapsedTimer clock;
        clock.start();
        auto store = start(rt.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return store->done; }));
        const qint64 elapsed = clock.elapsed();
        const int tries = std::min(slowAnswers + 1, settings.authTries);
        QVERIFY(rt.global->aborted.size() >= tries);
        for (int i = 0; i < tries; ++i)
            QCOMPARE(*rt.global->aborted[i], i < slowAnswers);
        if (slowAnswers < settings.authTries) {
            QVERIFY(!store->error);
            const qint64 least = slowAnswers * settings.authTryTimeout.count() + 3 * settings.authRetryStep.count();
            QVERIFY2(elapsed >= least * 9 / 10, qPrintable(QString::number(elapsed)));
        } else {
            QCOMPARE(store->error, QStringLiteral("timed out"));
            QVERIFY(rt.socket->desiredChannels().contains(kStore101));
            QVERIFY(rt.socket->isAuthorisationRetryPending(kStore101));
        }
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        QCOMPARE(rt.subscribeFrames(kStore101).size(), 1);
        QVERIFY(!rt.subscribeFrames(kStore101).first()["data"]["auth"].get<std::string>().starts_with("too"));
        QCOMPARE(rt.socket->socketId(), socketId);
        QCOMPARE(rt.authRequests(kStore101, socketId), slowAnswers + 1);
        QCOMPARE(rt.global->aborted.size(), slowAnswers + 1);
        QVERIFY(!*rt.global->aborted.last());
    }

    // An authorisation the platform fails (403, 500, a dropped request): the subscribe request
    // fails with it, and the channel, still wanted, is asked for again on the same connection
    // after 1, 2, 4... retry steps, logged once, until it is signed; once the server confirms
    // it the socket tells that the channel came late. A channel whose authorisation never
    // succeeds is asked for as long as it is wanted, the steps growing to their cap.
    void failedAuthorisationIsAskedAgain_data()
    {
        QTest::addColumn<int>("status"); // 0: the request is dropped
        QTest::newRow("403") << 403;
        QTest::newRow("500") << 500;
        QTest::newRow("dropped") << 0;
    }
    void failedAuthorisationIsAskedAgain()
    {
        QFETCH(int, status);
        WebSocketSettings settings = fastSettings();
        settings.authFailureRetryStep = 100ms;
        settings.authFailureRetryCap = 400ms;
        Realtime rt(quietSimulator(), settings);
        LogLines log;
        QStringList late;
        QObject::connect(rt.socket.get(), &WebSocketService::subscriptionRecovered, rt.socket.get(),
                         [&late](const QString &channel) { late.append(channel); });
        QVERIFY(rt.connect());
        const QString socketId = *rt.socket->socketId();
        const int failures = 4;
        owner_sim::ScriptedAnswer failure{.status = status, .body = R"({"message":"no"})", .drop = status == 0};
        // A dropped request is sent once more by the network manager on a reused connection.
        rt.sim.failAuthorisations(kStore101, failure, status == 0 ? 2 * failures : failures);
        auto store = start(rt.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return store->done; }));
        QVERIFY(store->error);
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        QCOMPARE(rt.socket->socketId(), socketId);
        QVERIFY(rt.delayAttempts.isEmpty()); // the same connection throughout
        QCOMPARE(rt.subscribeFrames(kStore101, socketId).size(), 1);
        QVERIFY(waitUntil([&] { return late == QStringList{kStore101}; }));

        // The tries, each after the step doubled (timers may fire a tenth early).
        QList<QDateTime> tries;
        for (const owner_sim::LoggedRequest &r : rt.sim.requestLog())
            if (r.path == QLatin1String("/broadcasting/auth") && r.body.contains(kStore101.toUtf8()))
                tries.append(r.time);
        QVERIFY2(tries.size() >= failures + 1, qPrintable(QString::number(tries.size())));
        QList<qint64> gaps;
        for (int n = 1; n < tries.size(); ++n)
            gaps.append(tries[n - 1].msecsTo(tries[n]));
        if (status != 0) {
            QCOMPARE(tries.size(), failures + 1);
            for (int n = 1; n <= failures; ++n) {
                const qint64 least = std::min<qint64>(settings.authFailureRetryStep.count() << (n - 1), settings.authFailureRetryCap.count());
                QVERIFY2(gaps[n - 1] >= least * 9 / 10, qPrintable(QStringLiteral("try %1 after %2 ms").arg(n + 1).arg(gaps[n - 1])));
            }
        }
        QCOMPARE(log.with(QStringLiteral("authorising ") + kStore101 + QStringLiteral(" failed")).size(), 1);

        // Refused for good: asked for on and on while wanted, never faster than the cap; an
        // unsubscribe ends it.
        auto foreign = start(rt.socket->subscribePrivate(kForeignStore));
        QVERIFY(waitUntil([&] { return rt.authRequests(kForeignStore, socketId) >= 6; }));
        QVERIFY(foreign->done && foreign->error);
        QVERIFY(rt.subscribeFrames(kForeignStore).isEmpty());
        rt.socket->unsubscribe(kForeignStore);
        QVERIFY(!rt.socket->isAuthorisationRetryPending(kForeignStore));
        QCOMPARE(log.with(QStringLiteral("authorising ") + kForeignStore + QStringLiteral(" failed")).size(), 1);
    }

    // The first try after a failed authorisation comes one step later, not two: the log names
    // the step, and the try comes no sooner and well before a doubled step would bring it.
    void firstRetryAfterAFailedAuthorisationTakesOneStep()
    {
        WebSocketSettings settings = fastSettings();
        settings.authFailureRetryStep = 3000ms;
        settings.authFailureRetryCap = 30000ms;
        Realtime rt(quietSimulator(), settings);
        LogLines log;
        QVERIFY(rt.connect());
        rt.sim.failAuthorisations(kStore101, {.status = 500, .body = R"({"message":"no"})"}, 1);
        auto store = start(rt.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        QList<QDateTime> tries;
        for (const owner_sim::LoggedRequest &r : rt.sim.requestLog())
            if (r.path == QLatin1String("/broadcasting/auth") && r.body.contains(kStore101.toUtf8()))
                tries.append(r.time);
        QCOMPARE(tries.size(), 2);
        const qint64 gap = tries[0].msecsTo(tries[1]);
        QVERIFY2(gap >= 2700 && gap < 5400, qPrintable(QStringLiteral("the first retry after %1 ms").arg(gap)));
        QCOMPARE(log.with(QStringLiteral("first in 3000 ms")).size(), 1);
    }

    // A reconnection while a signature is on its way: the answer belongs to the old socket and
    // is never sent on the new one; the new socket gets its own.
    void staleSignatureIsDropped()
    {
        Realtime rt;
        QVERIFY(rt.connect());
        rt.sim.pushAnswer("POST", QStringLiteral("/broadcasting/auth"),
                          {.status = 200, .body = R"({"auth":"stale:signature"})", .delayMs = 250});
        auto store = start(rt.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return rt.authRequests(kStore101) == 1; })); // the slow answer is this one's
        const QString oldSocket = *rt.socket->socketId();
        rt.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return store->done; }));
        QVERIFY(!store->error); // still wanted: the new connection subscribes it
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        QVERIFY(*rt.socket->socketId() != oldSocket);
        QVERIFY(*rt.global->aborted.first()); // the old socket's request was aborted
        QTest::qWait(350); // past the stale answer's delay
        for (const Json &f : rt.subscribeFrames(kStore101))
            QVERIFY(f["data"]["auth"] != "stale:signature");
        QVERIFY(rt.received(QStringLiteral("pusher:subscription_error")).isEmpty());
        QCOMPARE(rt.global->bodies.last()["socket_id"].get<std::string>(), rt.socket->socketId()->toStdString());
    }

    // Subscribe requests made while the socket waits to reconnect are the ones the next
    // socket's restoration joins: one signature per channel per socket id, and a request still
    // open when its socket goes is aborted with it.
    void oneSignaturePerSocket_data()
    {
        QTest::addColumn<bool>("leaveBetween");
        QTest::newRow("asked again") << false;
        QTest::newRow("asked, left and asked again") << true;
    }
    void oneSignaturePerSocket()
    {
        QFETCH(bool, leaveBetween);
        Realtime rt;
        rt.delay = [](qint64) { return 100ms; };
        QVERIFY(rt.connect());
        QVERIFY(succeeds(rt.socket->subscribePrivate(kStore101)));
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        const QString first = *rt.socket->socketId();

        // The next signature is answered so slowly that its socket surely goes first, however
        // slow the machine; it is not lost.
        rt.sim.failAuthorisations(kStore101, {.status = 200, .body = R"({"auth":"slow:answer"})", .delayMs = 600000}, 1);
        rt.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return rt.socket->isReconnectPending(); }));
        // a store-list load, or a store change, while the socket is away
        QList<std::shared_ptr<Outcome>> asked{start(rt.socket->subscribePrivate(kStore101))};
        if (leaveBetween) {
            rt.socket->unsubscribe(kStore101);
            asked.append(start(rt.socket->subscribePrivate(kStore101)));
        }
        QVERIFY(waitUntil([&] { return rt.socket->socketId() && *rt.socket->socketId() != first; }));
        const QString second = *rt.socket->socketId();
        QVERIFY(waitUntil([&] { return rt.authRequests(kStore101, second) >= 1; }));
        rt.sim.dropAllSockets(); // its answer is still on its way
        QVERIFY(waitUntil([&] { return rt.socket->socketId() && *rt.socket->socketId() != second; }));
        const QString third = *rt.socket->socketId();
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        // Every request has ended, answered or aborted.
        QVERIFY(waitUntil([&] {
            return std::all_of(rt.global->calls.cbegin(), rt.global->calls.cend(),
                               [](const std::shared_ptr<AuthCall> &call) { return call->answered || *call->cancelled; });
        }));

        QCOMPARE(rt.authRequests(kStore101, second), 1);
        QCOMPARE(rt.authRequests(kStore101, third), 1);
        for (const std::shared_ptr<AuthCall> &call : std::as_const(rt.global->calls)) {
            if (call->socketId == second)
                QVERIFY2(*call->cancelled && !call->answered, "a request of a replaced socket was left running");
            if (call->socketId == third)
                QVERIFY(call->answered && call->socketAtAnswer == third);
        }
        QCOMPARE(rt.subscribeFrames(kStore101, second).size(), 0);
        QCOMPARE(rt.subscribeFrames(kStore101, third).size(), 1);
        for (const std::shared_ptr<Outcome> &request : std::as_const(asked)) {
            QVERIFY(request->done);
            QVERIFY(!request->error);
        }
    }

    // The server refusing a subscription: not counted as subscribed, told once per connection,
    // asked again with a fresh signature while it is wanted, backing off up to the cap, on the
    // same connection until the server takes it; then its recovery is told.
    void refusedSubscription_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::newRow("refused twice") << 2;
        QTest::newRow("refused until lifted") << -1;
    }
    void refusedSubscription()
    {
        QFETCH(int, refusals);
        Realtime rt;
        LogLines log;
        QVERIFY(rt.connect());
        const QString socketId = *rt.socket->socketId();
        rt.sim.refuseSubscriptions(kStore101, refusals);
        auto store = start(rt.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return store->done; }));
        QVERIFY(!store->error);
        int attempts = refusals + 1;
        if (refusals < 0) {
            // Far past the three tries a connection once gave a channel, and past the cap.
            const WebSocketSettings settings = fastSettings();
            QVERIFY(waitUntil([&] { return rt.subscribeFrames(kStore101).size() >= 9; }));
            QVERIFY(rt.socket->isRefused(kStore101));
            QVERIFY(!rt.socket->isSubscribed(kStore101));
            const QList<owner_sim::LoggedFrame> tries = rt.subscribeFrames(kStore101, socketId);
            for (int n = 1; n < tries.size(); ++n) {
                const qint64 gap = tries[n - 1].time.msecsTo(tries[n].time);
                const qint64 least = std::min<qint64>(settings.refusedRetryStep.count() * (qint64(1) << std::min(n - 1, 20)),
                                                      settings.refusedRetryCap.count());
                QVERIFY2(gap >= least * 9 / 10, qPrintable(QStringLiteral("try %1 after %2 ms").arg(n).arg(gap)));
            }
            rt.sim.refuseSubscriptions(kStore101, 0);
            QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
            attempts = int(rt.subscribeFrames(kStore101).size());
        }
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        QVERIFY(rt.serverHas(kStore101));
        QVERIFY(!rt.socket->isRefused(kStore101));
        QCOMPARE(rt.socket->socketId(), socketId); // no reconnection needed
        QCOMPARE(rt.subscribeFrames(kStore101).size(), attempts);
        QCOMPARE(rt.authRequests(kStore101), attempts);
        QCOMPARE(rt.reports.size(), 1);
        QVERIFY(rt.reports.first().startsWith(QStringLiteral("realtime.subscription-error")));
        QVERIFY(rt.reports.first().contains(kStore101));
        QCOMPARE(log.with(QStringLiteral("subscription refused: ") + kStore101).size(), 1);
        QCOMPARE(log.with(QStringLiteral("subscribed ") + kStore101 + QStringLiteral(" after")).size(), 1);
    }

    // A server that joins the channel and delivers its events but never confirms it: the
    // channel's events count from its frame on; each unanswered frame is logged and reported,
    // and the channel asked for again with a fresh signature; the third unanswered frame on
    // one connection ends it, and the next connection subscribes the channel anew.
    void unconfirmedSubscription()
    {
        WebSocketSettings settings = fastSettings();
        settings.confirmationTimeout = 150ms;
        Realtime rt(quietSimulator(), settings);
        LogLines log;
        rt.sim.setSocketFault(owner_sim::SocketFault::NoConfirmations, true);
        QVERIFY(rt.connect());
        const QString first = *rt.socket->socketId();
        auto store = start(rt.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return store->done; }));
        QVERIFY(!store->error);
        QVERIFY(rt.socket->takesEventsOf(kStore101));
        QVERIFY(!rt.socket->isSubscribed(kStore101));
        QVERIFY(!rt.socket->takesEventsOf(kStore102)); // never asked for

        QVERIFY(waitUntil([&] { return rt.socket->socketId() && *rt.socket->socketId() != first; }));
        QCOMPARE(rt.subscribeFrames(kStore101, first).size(), settings.unconfirmedTries);
        QCOMPARE(rt.authRequests(kStore101, first), settings.unconfirmedTries);
        for (int n = 1; n <= settings.unconfirmedTries; ++n) {
            const QString nth = QStringLiteral("(%1 of %2)").arg(n).arg(settings.unconfirmedTries);
            QVERIFY2(rt.reports.filter(QStringLiteral("realtime.subscription-unconfirmed")).filter(kStore101).filter(nth).size() >= 1,
                     qPrintable(rt.reports.join(u'\n')));
            QVERIFY2(!log.with(QStringLiteral("subscription not confirmed")).filter(nth).isEmpty(), qPrintable(log.lines.join(u'\n')));
        }
        QVERIFY(!log.with(QStringLiteral("never confirmed")).isEmpty());

        // A server that confirms again: the new connection's channel is subscribed.
        rt.sim.setSocketFault(owner_sim::SocketFault::NoConfirmations, false);
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore101); }));
        QVERIFY(rt.socket->takesEventsOf(kStore101));
    }

    // A refusal ends the taking of the channel's events until it is asked for again; an
    // unsubscribe ends it too.
    void refusedOrUnsubscribedChannelIsNotTaken()
    {
        Realtime rt;
        QVERIFY(rt.connect());
        rt.sim.refuseSubscriptions(kStore101, -1);
        start(rt.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return rt.socket->isRefused(kStore101); }));
        QVERIFY(!rt.socket->takesEventsOf(kStore101));
        QVERIFY(succeeds(rt.socket->subscribePrivate(kStore102)));
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kStore102); }));
        QVERIFY(rt.socket->takesEventsOf(kStore102));
        rt.socket->unsubscribe(kStore102);
        QVERIFY(!rt.socket->takesEventsOf(kStore102));
    }

    void unsubscribeWhilePending_data()
    {
        QTest::addColumn<bool>("whileAuthorising");
        QTest::newRow("waiting for the connection") << false;
        QTest::newRow("waiting for the signature") << true;
    }
    void unsubscribeWhilePending()
    {
        QFETCH(bool, whileAuthorising);
        Realtime rt;
        std::shared_ptr<Outcome> store;
        if (whileAuthorising) {
            QVERIFY(rt.connect());
            rt.sim.pushAnswer("POST", QStringLiteral("/broadcasting/auth"),
                              {.status = 200, .body = R"({"auth":"x:y"})", .delayMs = 200});
            store = start(rt.socket->subscribePrivate(kStore101));
            QVERIFY(waitUntil([&] { return rt.global->aborted.size() == 1; }));
        } else {
            store = start(rt.socket->subscribePrivate(kStore101));
        }
        rt.socket->unsubscribe(kStore101);
        if (!whileAuthorising)
            QVERIFY(rt.connect());
        QVERIFY(waitUntil([&] { return store->done; }));
        QCOMPARE(store->error, QStringLiteral("WebSocket subscription cancelled"));
        QTest::qWait(250);
        QVERIFY(rt.subscribeFrames(kStore101).isEmpty());
        QVERIFY(rt.sent(QStringLiteral("pusher:unsubscribe")).isEmpty());
        QVERIFY(!rt.socket->desiredChannels().contains(kStore101));
    }

    void unsubscribeSubscribed()
    {
        Realtime rt;
        QVERIFY(rt.connect());
        QVERIFY(subscribeAll(rt));
        rt.socket->unsubscribe(kStore101);
        QVERIFY(waitUntil([&] { return !rt.serverHas(kStore101); }));
        QCOMPARE(rt.sent(QStringLiteral("pusher:unsubscribe")).size(), 1);
        QVERIFY(!rt.socket->isSubscribed(kStore101));
        // not restored after a reconnection
        rt.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return rt.socket->isSubscribed(kPresenceChannel); }));
        QVERIFY(!rt.serverHas(kStore101));
    }

    void disconnectForgetsEverything()
    {
        Realtime rt;
        QVERIFY(rt.connect());
        QVERIFY(subscribeAll(rt));
        // a subscribe still waiting for its signature when the socket stops
        rt.sim.pushAnswer("POST", QStringLiteral("/broadcasting/auth"),
                          {.status = 200, .body = R"({"auth":"x:y"})", .delayMs = 200});
        auto late = start(rt.socket->subscribePrivate(kStore102));
        QVERIFY(waitUntil([&] { return rt.global->aborted.size() == 3; }));
        auto stopped = start(rt.socket->disconnect());
        QVERIFY(waitUntil([&] { return stopped->done && late->done; }));
        QCOMPARE(late->error, QStringLiteral("WebSocket subscription cancelled"));
        QVERIFY(rt.socket->desiredChannels().isEmpty());
        QVERIFY(!rt.socket->isConnectionWanted());
        QVERIFY(waitUntil([&] { return rt.sim.socketCount() == 0; }));
        QTest::qWait(100);
        QCOMPARE(rt.sim.socketCount(), 0); // and it stays away
        QVERIFY(rt.delayAttempts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstWebSocketService)
#include "tst_websocket_service.moc"
