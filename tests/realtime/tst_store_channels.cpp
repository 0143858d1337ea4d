// Store channels and presence against the simulator: the owner's store list, a store the owner
// may not hear, store switches, presence re-joins, reconnection, sign-out and the next sign-in.

#include "core/services/websocket/presence_manager.h"
#include "core/services/websocket/websocket_manager.h"

#include "realtime_test_support.h"

using namespace rt_test;

namespace {

const QString kStore101 = QStringLiteral("private-orders.101");
const QString kStore102 = QStringLiteral("private-orders.102");
const QString kForeignStore = QStringLiteral("private-orders.301"); // owned by someone else: 403

struct Channels : Realtime {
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
        Channels c;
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
