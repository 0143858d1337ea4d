// Store channels and presence against the simulator: the owner's store list, a store the owner
// may not hear, store switches, presence re-joins, reconnection, sign-out and the next sign-in.

#include "core/services/websocket/presence_manager.h"
#include "core/services/websocket/websocket_manager.h"

#include "realtime_test_support.h"

#include <algorithm>

using namespace rt_test;

namespace {

const QString kStore101 = QStringLiteral("private-orders.101");
const QString kStore102 = QStringLiteral("private-orders.102");
const QString kForeignStore = QStringLiteral("private-orders.301"); // owned by someone else: 403

struct Channels : Realtime {
    using Realtime::Realtime;
    WebSocketManager manager{*socket};
    PresenceManager presence{*socket};

    // The realtime start of a session: socket and presence, both started at once.
    bool signIn()
    {
        auto init = start(manager.init());
        auto join = start(presence.init());
        return waitUntil([&] { return init->done && join->done && !init->error && !join->error && presence.isJoined(); });
    }
    bool stores(const QStringList &ids, std::optional<QString> *error = nullptr)
    {
        auto load = start(manager.subscribeToAllStores(ids));
        const bool done = waitUntil([&] { return load->done; });
        if (error)
            *error = load->error;
        return done;
    }
    bool connectedAnew(const QString &before)
    {
        return waitUntil([&] { return socket->socketId() && *socket->socketId() != before; });
    }
    [[nodiscard]] int unsubscribeFrames(const QString &channel) const
    {
        int n = 0;
        for (const Json &f : sent(QStringLiteral("pusher:unsubscribe")))
            n += stringMember(f["data"], "channel") == channel ? 1 : 0;
        return n;
    }
};

} // namespace

class TstStoreChannels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storeListChanges()
    {
        Channels c;
        QVERIFY(c.signIn());
        QVERIFY(c.stores({QStringLiteral("101")}));
        QVERIFY(waitUntil([&] { return c.serverHas(kStore101); }));

        // a new store in the list is subscribed at once; repeats and empty ids are ignored
        QVERIFY(c.stores({QStringLiteral("101"), QString(), QStringLiteral("102"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.serverHas(kStore102); }));
        QCOMPARE(c.manager.desiredStoreIds(), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
        QCOMPARE(c.subscribeFrames(kStore101).size(), 1);
        QCOMPARE(c.subscribeFrames(kStore102).size(), 1);

        // a store that left the list is dropped, the one that stayed is not touched
        QVERIFY(c.stores({QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return !c.serverHas(kStore101); }));
        QCOMPARE(c.unsubscribeFrames(kStore101), 1);
        QCOMPARE(c.unsubscribeFrames(kStore102), 0);
        QCOMPARE(c.subscribeFrames(kStore102).size(), 1);
        QVERIFY(c.serverHas(kStore102));
        QVERIFY(!c.socket->desiredChannels().contains(kStore101));
        QVERIFY(!c.manager.isStoreSubscribed(QStringLiteral("101")));
    }

    void failingStoreDoesNotStopTheOthers()
    {
        WebSocketSettings settings = fastSettings();
        // Only the requests below ask again here.
        settings.authFailureRetryStep = 10min;
        settings.authFailureRetryCap = 10min;
        Channels c(quietSimulator(), settings);
        QVERIFY(c.signIn());
        std::optional<QString> error;
        QVERIFY(c.stores({QStringLiteral("301"), QStringLiteral("101"), QStringLiteral("102")}, &error));
        QVERIFY(error); // the first failure reaches the store holder's realtime task
        QVERIFY(waitUntil([&] { return c.serverHas(kStore101) && c.serverHas(kStore102); }));
        QVERIFY(!c.serverHas(kForeignStore));
        QVERIFY(c.subscribeFrames(kForeignStore).isEmpty());
        // still wanted: the next load or connection tries again
        QVERIFY(c.manager.desiredStoreIds().contains(QStringLiteral("301")));
        QVERIFY(!c.manager.isStoreSubscribed(QStringLiteral("301")));
        const int before = c.authRequests(kForeignStore);
        QVERIFY(c.stores({QStringLiteral("301"), QStringLiteral("101"), QStringLiteral("102")}, &error));
        QVERIFY(error);
        QCOMPARE(c.authRequests(kForeignStore), before + 1);
        QCOMPARE(c.subscribeFrames(kStore101).size(), 1); // the others are not asked for again
    }

    void switchKeepsTheOtherStores()
    {
        Channels c;
        QVERIFY(c.signIn());
        QVERIFY(c.stores({QStringLiteral("101")}));
        auto switched = start(c.manager.switchStore(QStringLiteral("102")));
        QVERIFY(waitUntil([&] { return switched->done; }));
        QVERIFY(!switched->error);
        QVERIFY(waitUntil([&] { return c.serverHas(kStore102); }));
        QVERIFY(c.serverHas(kStore101));
        QCOMPARE(c.unsubscribeFrames(kStore101), 0);
        // switching back sends nothing: both are subscribed
        QVERIFY(succeeds(c.manager.switchStore(QStringLiteral("101"))));
        QTest::qWait(50);
        QCOMPARE(c.subscribeFrames(kStore101).size(), 1);
    }

    void presenceRejoinsOnStoreChange()
    {
        Channels c;
        QVERIFY(c.signIn());
        QVERIFY(waitUntil([&] { return c.serverHas(kPresenceChannel); }));
        QCOMPARE(c.authRequests(kPresenceChannel), 1);
        c.sim.clearFrameLog();

        auto changed = start(c.presence.onStoreChanged());
        QVERIFY(waitUntil([&] { return changed->done; }));
        QVERIFY(!changed->error);
        QVERIFY(c.presence.isJoined());
        QVERIFY(waitUntil([&] { return c.socket->isSubscribed(kPresenceChannel); }));
        // leave, then join again with a new signature for the same socket
        QStringList order;
        for (const owner_sim::LoggedFrame &f : c.sim.frameLog())
            if (f.direction == owner_sim::LoggedFrame::Direction::In)
                order.append(stringMember(parseJson(f.text.toUtf8()).value_or(Json()), "event").value_or(QString()));
        QCOMPARE(order, (QStringList{QStringLiteral("pusher:unsubscribe"), QStringLiteral("pusher:subscribe")}));
        QCOMPARE(c.authRequests(kPresenceChannel), 2);
        const Json frame = c.subscribeFrames(kPresenceChannel).first();
        QVERIFY(frame["data"]["auth"].is_string() && frame["data"]["channel_data"].is_string());
        QVERIFY(c.received(QStringLiteral("pusher:subscription_error")).isEmpty());
    }

    void failedJoinIsRetriedAtTheNextChange()
    {
        Channels c;
        c.sim.pushAnswer("POST", QStringLiteral("/broadcasting/auth"), {.status = 500, .body = R"({"message":"boom"})"});
        auto init = start(c.manager.init());
        auto join = start(c.presence.init());
        QVERIFY(waitUntil([&] { return init->done && join->done; }));
        QVERIFY(join->error);
        QVERIFY(!c.presence.isJoined() && !c.presence.isJoining());
        QVERIFY(succeeds(c.presence.onStoreChanged()));
        QVERIFY(waitUntil([&] { return c.presence.isJoined() && c.serverHas(kPresenceChannel); }));
    }

    void reconnectionRestoresStoresAndPresence()
    {
        Channels c;
        QVERIFY(c.signIn());
        QVERIFY(c.stores({QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.serverHas(kStore101) && c.serverHas(kStore102) && c.serverHas(kPresenceChannel); }));
        const QString oldSocket = *c.socket->socketId();
        c.sim.clearRequestLog();
        c.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return c.socket->socketId() && *c.socket->socketId() != oldSocket; }));
        QVERIFY(waitUntil([&] {
            return c.socket->isSubscribed(kStore101) && c.socket->isSubscribed(kStore102)
                   && c.socket->isSubscribed(kPresenceChannel) && c.presence.isJoined();
        }));
        // each private and presence channel signed for the new socket
        for (const owner_sim::LoggedRequest &r : c.sim.requestLog())
            QVERIFY(r.body.contains(c.socket->socketId()->toUtf8()));
        QVERIFY(c.authRequests(kStore101) >= 1 && c.authRequests(kStore102) >= 1 && c.authRequests(kPresenceChannel) >= 1);
        QVERIFY(c.received(QStringLiteral("pusher:subscription_error")).isEmpty());
    }

    // A channel the server refuses on every try, after a reconnection: the restoration, the
    // store channels' own re-subscription, a request while a retry is scheduled and a later
    // store-list load share one count, so the new socket sees tries 1, 2, 4 ... steps apart up
    // to the cap, each signed, the refusal reported once; the channel is asked for until the
    // server takes it, on the same connection.
    void refusedChannelAfterReconnection()
    {
        WebSocketSettings settings = fastSettings();
        settings.refusedRetryStep = 100ms; // room for a request between refusal and retry
        settings.refusedRetryCap = 400ms;
        Channels c(quietSimulator(), settings);
        QVERIFY(c.signIn());
        QVERIFY(c.stores({QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.serverHas(kStore101) && c.serverHas(kStore102) && c.serverHas(kPresenceChannel); }));
        c.sim.refuseSubscriptions(kStore101, -1);
        c.reports.clear();
        const QString first = *c.socket->socketId();
        c.sim.closeAllSockets(4200, QStringLiteral("reconnect"));
        QVERIFY(c.connectedAnew(first));
        const QString second = *c.socket->socketId();
        QVERIFY(waitUntil([&] { return c.reportsFor(kStore101) >= 1; }));
        // asked again while the retry is scheduled, as the reconnection handler asks when the
        // refusal beats it, and by a store-list load
        auto again = start(c.socket->subscribePrivate(kStore101));
        QVERIFY(waitUntil([&] { return again->done; }));
        QVERIFY(!again->error);
        QVERIFY(c.stores({QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.subscribeFrames(kStore101, second).size() >= 6; }));
        QCOMPARE(c.socket->socketId(), second);
        QVERIFY(c.socket->isRefused(kStore101));

        const QList<owner_sim::LoggedFrame> tries = c.subscribeFrames(kStore101, second);
        for (int n = 1; n < tries.size(); ++n) {
            const qint64 gap = tries[n - 1].time.msecsTo(tries[n].time);
            const qint64 least = std::min<qint64>(settings.refusedRetryStep.count() * (qint64(1) << (n - 1)),
                                                  settings.refusedRetryCap.count());
            QVERIFY2(gap >= least * 9 / 10, qPrintable(QStringLiteral("retry %1 after %2 ms").arg(n).arg(gap)));
        }
        QVERIFY(c.authRequests(kStore101, second) >= tries.size());
        QVERIFY(c.authRequests(kStore101, second) <= tries.size() + 1); // the next try's signature
        QCOMPARE(c.reportsFor(kStore101), 1);
        QVERIFY(c.socket->isSubscribed(kStore102) && c.socket->isSubscribed(kPresenceChannel));

        c.sim.refuseSubscriptions(kStore101, 0);
        QVERIFY(waitUntil([&] { return c.socket->isSubscribed(kStore101); }));
        QCOMPARE(c.socket->socketId(), second);
        QVERIFY(!c.socket->isRefused(kStore101));
        QCOMPARE(c.reportsFor(kStore101), 1);
    }

    // The owner switching to a store whose channel waits for its next try after a refusal:
    // the switch asks it at once, not when the back-off would.
    void switchAsksARefusedChannelAtOnce()
    {
        WebSocketSettings settings = fastSettings();
        settings.refusedRetryStep = 600s; // far past any wait of the test
        settings.refusedRetryCap = 600s;
        Channels c(quietSimulator(), settings);
        QVERIFY(c.signIn());
        c.sim.refuseSubscriptions(kStore102, 1);
        QVERIFY(c.stores({QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.socket->isRefused(kStore102) && c.serverHas(kStore101); }));
        QCOMPARE(c.subscribeFrames(kStore102).size(), 1);
        auto switched = start(c.manager.switchStore(QStringLiteral("102")));
        QVERIFY(waitUntil([&] { return switched->done; }));
        QVERIFY(!switched->error);
        QVERIFY(waitUntil([&] { return c.socket->isSubscribed(kStore102); }));
        QCOMPARE(c.subscribeFrames(kStore102).size(), 2);
        QVERIFY(c.serverHas(kStore102));
    }

    // Signatures answered slowly while the server closes the socket twice, the second time
    // while the first restoration is still signing: each socket asks once per channel, and
    // every request still open when its socket goes is aborted, never answered on a later socket.
    void slowSignaturesAcrossTwoCloses()
    {
        owner_sim::Options options = quietSimulator();
        options.latencyMs = 120;
        WebSocketSettings settings = fastSettings();
        Channels c(options, settings);
        c.delay = [](qint64) { return 250ms; };
        QVERIFY(c.signIn());
        QVERIFY(c.stores({QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.serverHas(kStore101) && c.serverHas(kStore102) && c.serverHas(kPresenceChannel); }));
        c.sim.clearRequestLog();
        c.global->calls.clear();

        const QString first = *c.socket->socketId();
        c.sim.closeAllSockets(4200, QStringLiteral("reconnect"));
        QVERIFY(c.connectedAnew(first));
        const QString second = *c.socket->socketId();
        QVERIFY(waitUntil([&] { return c.authRequests(kPresenceChannel, second) == 1; }));
        QTest::qWait(options.latencyMs / 3); // the restoration is still signing
        c.sim.closeAllSockets(4200, QStringLiteral("reconnect"));
        QVERIFY(c.connectedAnew(second));
        const QString third = *c.socket->socketId();
        QVERIFY(waitUntil([&] {
            return c.socket->isSubscribed(kStore101) && c.socket->isSubscribed(kStore102)
                   && c.socket->isSubscribed(kPresenceChannel) && c.presence.isJoined();
        }));
        // Every request has ended, answered or aborted.
        QVERIFY(waitUntil([&] {
            return std::all_of(c.global->calls.cbegin(), c.global->calls.cend(),
                               [](const std::shared_ptr<AuthCall> &call) { return call->answered || *call->cancelled; });
        }));

        const QHash<QPair<QString, QString>, int> counts = c.authCounts();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 signed %2 times for socket %3")
                                                     .arg(it.key().second).arg(it.value()).arg(it.key().first)));
        for (const QString &channel : {kStore101, kStore102, kPresenceChannel})
            QCOMPARE(c.authRequests(channel, third), 1);
        for (const std::shared_ptr<AuthCall> &call : std::as_const(c.global->calls)) {
            if (call->socketId == third) {
                QVERIFY(call->answered && !*call->cancelled);
                continue;
            }
            // answered while its socket was live, or aborted with it
            QVERIFY2(*call->cancelled != call->answered,
                     qPrintable(QStringLiteral("%1 for %2: cancelled %3, answered %4")
                                    .arg(call->channel, call->socketId).arg(*call->cancelled).arg(call->answered)));
            if (call->answered)
                QCOMPARE(call->socketAtAnswer, call->socketId);
        }
        QCOMPARE(c.subscribeFrames(kStore101, third).size(), 1);
        QVERIFY(c.received(QStringLiteral("pusher:subscription_error")).isEmpty());
    }

    // Sign-out stops everything; the next sign-in in the same run restores it, without a
    // second reconnection handler.
    void signOutAndSignInAgain()
    {
        Channels c;
        QVERIFY(c.signIn());
        QVERIFY(c.stores({QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.serverHas(kStore101) && c.serverHas(kStore102) && c.serverHas(kPresenceChannel); }));
        QCOMPARE(c.socket->reconnectCallbackCount(), 2);

        auto reset = start(c.presence.reset());
        auto disposed = start(c.manager.dispose());
        QVERIFY(waitUntil([&] { return reset->done && disposed->done; }));
        QVERIFY(!reset->error && !disposed->error);
        QVERIFY(waitUntil([&] { return c.sim.socketCount() == 0; }));
        QVERIFY(c.sim.channelsOf().isEmpty());
        QVERIFY(c.socket->desiredChannels().isEmpty());
        QVERIFY(c.manager.desiredStoreIds().isEmpty());
        QVERIFY(!c.manager.isInitialized() && !c.presence.isJoined());
        QTest::qWait(100);
        QCOMPARE(c.sim.socketCount(), 0); // no reconnection after a sign-out
        QVERIFY(c.delayAttempts.isEmpty());

        QVERIFY(c.signIn());
        QVERIFY(c.stores({QStringLiteral("101"), QStringLiteral("102")}));
        QVERIFY(waitUntil([&] { return c.serverHas(kStore101) && c.serverHas(kStore102) && c.serverHas(kPresenceChannel); }));
        QCOMPARE(c.socket->reconnectCallbackCount(), 2);
        QCOMPARE(c.sim.socketCount(), 1);
    }

    // A subscribe that ends after dispose() leaves the new session's bookkeeping alone.
    void subscribeEndingAfterDispose()
    {
        Channels c;
        QVERIFY(c.signIn());
        c.sim.pushAnswer("POST", QStringLiteral("/broadcasting/auth"), {.status = 200, .body = R"({"auth":"x:y"})", .delayMs = 150});
        auto load = start(c.manager.subscribeToStore(QStringLiteral("101")));
        QVERIFY(waitUntil([&] { return c.authRequests(kStore101) == 1; }));
        QVERIFY(succeeds(c.manager.dispose()));
        QVERIFY(waitUntil([&] { return load->done; }));
        QCOMPARE(load->error, QStringLiteral("WebSocket subscription cancelled"));
        QVERIFY(!c.manager.isStoreSubscribed(QStringLiteral("101")));
        QVERIFY(c.manager.desiredStoreIds().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstStoreChannels)
#include "tst_store_channels.moc"
