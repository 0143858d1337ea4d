// The realtime core on a live socket to the simulator: order frames taken only from the store
// channels the socket asked for (confirmed or not, never refused) and checked against their channel's store, both forms of "data", catalogue version events, the event after a
// reconnection and a second realtime start in the same run.

#include "core/services/realtime/realtime_core.h"
#include "core/services/websocket/websocket_manager.h"

#include "realtime_test_support.h"

using namespace rt_test;

namespace {

// Stands in for the synchronisation itself. RealtimeCore's callback has to return a task, and this
// one has no work to do, so a test only records that a synchronisation was asked for.
QCoro::Task<void> nothing()
{
    // Makes the function a coroutine. Without it this would be a plain function that returns no
    // task to its caller.
    co_return;
}

const QString kStoreChannel = QStringLiteral("private-orders.101");
// Marks the end of what a tested frame can cause. Its id of -1 is used by no tested frame, and it
// travels on kStoreChannel, so it is delivered only once that channel has been asked for.
const QString kSentinel = QStringLiteral(R"({"event":"order.placed","channel":"private-orders.101","data":{"id":-1}})");

struct Core : Realtime {
    QStringList log;                   // "sync:<version|full>" and "event:<type>", in order
    // One entry per call of the callback: a version for a catalogue event, nullopt for a full
    // synchronisation.
    QList<std::optional<qint64>> syncs;
    QList<RealtimeEvent> events;
    // Declared after log, syncs and events because its callback and the slot below write to them:
    // members are destroyed in reverse order, so the lists outlive the core. The base class comes
    // first, so *socket is ready here.
    RealtimeCore core{*socket, [this](std::optional<qint64> version) -> QCoro::Task<void> {
                          syncs.append(version);
                          log.append(QStringLiteral("sync:") + (version ? QString::number(*version) : QStringLiteral("full")));
                          return nothing();
                      }};

    Core()
    {
        // With no context object the lambda runs directly within the emit. Events and
        // synchronisations therefore share one log in the order they really happened, which
        // reconnectionIsAnnouncedOnce() compares.
        QObject::connect(&core, &RealtimeEventSource::orderStream, [this](const RealtimeEvent &e) {
            events.append(e);
            log.append(QStringLiteral("event:") + realtimeEventTypeName(e.type));
        });
    }
    // The core's start, and one store channel of the owner's.
    bool init()
    {
        // Both tasks are started before any waiting, so they run side by side. A finished
        // subscribe task does not mean the server has confirmed the channel, hence the two
        // isSubscribed() checks as well.
        auto started = start(core.init());
        auto store = start(socket->subscribePrivate(kStoreChannel));
        return waitUntil([&] {
            return started->done && store->done && socket->isSubscribed(kCatalogChannel) && socket->isSubscribed(kStoreChannel);
        });
    }
    // Sends the frame and then a frame that is always delivered; the frame has been handled
    // once the second one arrives. Gives the events of the frame alone; none when the second
    // never came.
    std::optional<QList<RealtimeEvent>> handle(const QString &frame)
    {
        const qsizetype before = events.size();
        sim.sendRawFrame(frame);
        sim.sendRawFrame(kSentinel);
        // The size check matters from the second call on: the last event is then still the
        // sentinel of the call before, and the wait would end before the new frame was handled.
        // Events without an id, such as a restored connection, read as 0 and do not match.
        if (!waitUntil([&] { return !events.isEmpty() && events.last().data.value("id", 0) == -1 && events.size() > before; }))
            return std::nullopt;
        // Leaves the sentinel out. With before = 2, an accepted frame makes four events and gives
        // mid(2, 1); a dropped one makes three and gives mid(2, 0), an empty list.
        return events.mid(before, events.size() - before - 1);
    }
};

} // namespace

class TstRealtimeCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<qint64>("storeId"); // 0: dropped
        const QString ch = QStringLiteral(R"("channel":"private-orders.101")");
        // Adds the event name and the braces, so a row passes only the members between them. A row
        // can thus leave out the channel or give it a wrong type.
        auto placed = [](const QString &rest) { return QStringLiteral(R"({"event":"order.placed",)") + rest + QLatin1Char('}'); };
        // Without a store_id the number in the channel name is used: "private-orders.101" gives
        // 101, which orderFrames() expects to find in the data.
        QTest::newRow("store from the channel") << placed(ch + R"(,"data":)" + asJsonText(R"({"id":5})")) << qint64(101);
        // Here 7 is a valid store but disagrees with the channel's 101. The frame is dropped;
        // neither number wins over the other.
        QTest::newRow("another store than the channel") << placed(ch + R"(,"data":)" + asJsonText(R"({"id":5,"store_id":"7"})")) << qint64(0);
        QTest::newRow("same store as text") << placed(ch + R"(,"data":)" + asJsonText(R"({"id":5,"store_id":"101"})")) << qint64(101);
        QTest::newRow("same store as number") << placed(ch + R"(,"data":{"id":5,"store_id":101})") << qint64(101);
        QTest::newRow("data as object") << placed(ch + R"(,"data":{"id":5})") << qint64(101);
        // Only a missing store_id is filled in from the channel. One that is present but wrong, as
        // in this row and the next three, drops the frame and is not replaced by 101.
        QTest::newRow("store 0") << placed(ch + R"(,"data":{"id":5,"store_id":0})") << qint64(0);
        QTest::newRow("negative store") << placed(ch + R"(,"data":{"id":5,"store_id":-4})") << qint64(0);
        QTest::newRow("unparsable store") << placed(ch + R"(,"data":{"id":5,"store_id":"abc"})") << qint64(0);
        QTest::newRow("fractional store") << placed(ch + R"(,"data":{"id":5,"store_id":12.5})") << qint64(0);
        QTest::newRow("no store, no channel") << placed(R"("data":{"id":5})") << qint64(0);
        // The channel names a store, but there is no order in the data, so nothing is emitted. The
        // two rows below end the same way, as RealtimeEvent::fromMap turns such data into an empty
        // object.
        QTest::newRow("empty data") << placed(ch + R"(,"data":"{}")") << qint64(0);
        QTest::newRow("undecodable data") << placed(ch + R"(,"data":"id=5 no json")") << qint64(0);
        QTest::newRow("data a list") << placed(ch + R"(,"data":[1])") << qint64(0);
        QTest::newRow("channel not a text") << placed(R"("channel":5,"data":{"id":5,"store_id":5})") << qint64(0);
        // Only a channel this socket subscribed to speaks for a store.
        QTest::newRow("no channel, positive store") << placed(R"("data":{"id":5,"store_id":101})") << qint64(0);
        QTest::newRow("the catalogue channel") << placed(R"("channel":"owner-catalog","data":{"id":5,"store_id":101})") << qint64(0);
        QTest::newRow("store channel without a number") << placed(R"("channel":"private-orders.x","data":{"id":5,"store_id":9})") << qint64(0);
        // Channel and store_id agree on 999, yet agreement is not enough: the socket never asked
        // for this channel.
        QTest::newRow("a store channel never subscribed") << placed(R"("channel":"private-orders.999","data":{"id":5,"store_id":999})") << qint64(0);
        QTest::newRow("the other store's channel, not subscribed") << placed(R"("channel":"private-orders.102","data":{"id":5})") << qint64(0);
        // RealtimeEvent::fromMap throws for this name. The core has to survive that, because
        // handle() still waits for the sentinel afterwards.
        QTest::newRow("unknown event") << QStringLiteral(R"({"event":"order.deleted","channel":"private-orders.101","data":{"id":5}})") << qint64(0);
        QTest::newRow("change event") << QStringLiteral(R"({"event":"owner.order.changed","channel":"private-orders.101","data":{"id":5}})") << qint64(101);
    }
    void orderFrames()
    {
        QFETCH(QString, frame);
        QFETCH(qint64, storeId);
        Core c;
        QVERIFY(c.init());
        const std::optional<QList<RealtimeEvent>> handled = c.handle(frame);
        QVERIFY(handled);
        const QList<RealtimeEvent> &got = *handled;
        if (storeId == 0) {
            // The message may be evaluated even when the check passes, so first() must not be
            // reached on an empty list.
            QVERIFY2(got.isEmpty(), got.isEmpty() ? "" : got.first().data.dump().c_str());
            return;
        }
        QCOMPARE(got.size(), 1);
        // Checked before the value is read: a store sent as the text "101" must come out as an
        // integer, and get<qint64>() would throw on a text.
        QVERIFY(got.first().data["store_id"].is_number_integer());
        QCOMPARE(got.first().data["store_id"].get<qint64>(), storeId);
        QVERIFY(got.first().data["id"] == 5);
    }

    // The server's confirmation is not waited for: a store channel asked for that the server
    // joins without confirming speaks for its store; one the server refused does not.
    void unconfirmedChannelSpeaksRefusedDoesNot()
    {
        // Core::init() cannot be used here, since it waits for isSubscribed(), which stays false
        // without confirmations.
        Core c;
        c.sim.setSocketFault(owner_sim::SocketFault::NoConfirmations, true);
        const QString refused = QStringLiteral("private-orders.102");
        c.sim.refuseSubscriptions(refused, -1);
        auto started = start(c.core.init());
        auto store = start(c.socket->subscribePrivate(kStoreChannel));
        auto other = start(c.socket->subscribePrivate(refused));
        // The refusal is a separate answer from the server and may come after the subscribe task
        // has ended, so it is waited for too. Otherwise the frame for store 102 could be handled
        // before the socket knew of it.
        QVERIFY(waitUntil([&] { return started->done && store->done && other->done && c.socket->isRefused(refused); }));
        // Proves the precondition: had the channel been confirmed after all, the first half would
        // say nothing about unconfirmed ones.
        QVERIFY(!c.socket->isSubscribed(kStoreChannel));

        const std::optional<QList<RealtimeEvent>> ours =
            c.handle(QStringLiteral(R"({"event":"order.placed","channel":"private-orders.101","data":{"id":5}})"));
        QVERIFY(ours);
        QCOMPARE(ours->size(), 1);
        QCOMPARE(ours->first().data["store_id"].get<qint64>(), qint64(101));
        // The sentinel comes over the accepted channel, so an empty list means that this frame was
        // handled and dropped, not that it was late.
        const std::optional<QList<RealtimeEvent>> theirs =
            c.handle(QStringLiteral(R"({"event":"order.placed","channel":"private-orders.102","data":{"id":6}})"));
        QVERIFY(theirs);
        QVERIFY(theirs->isEmpty());
    }

    // "order.placed" from the platform, with "data" as a JSON text and as an object: one event each.
    void placedOrder_data()
    {
        QTest::addColumn<bool>("dataAsObject");
        QTest::newRow("data as JSON text") << false;
        QTest::newRow("data as object") << true;
    }
    void placedOrder()
    {
        QFETCH(bool, dataAsObject);
        Core c;
        WebSocketManager manager(*c.socket);
        QVERIFY(succeeds(manager.init()));
        QVERIFY(c.init());
        // Store 101 was already subscribed by Core::init() on the same socket. The order is placed
        // in 102, so the result cannot come from that first channel by accident.
        QVERIFY(succeeds(manager.subscribeToAllStores({QStringLiteral("101"), QStringLiteral("102")})));
        QVERIFY(waitUntil([&] { return c.socket->isSubscribed(QStringLiteral("private-orders.102")); }));
        c.sim.setEventDataAsObject(dataAsObject);
        const Json order = c.sim.placeOrder(102);
        QVERIFY(waitUntil([&] { return !c.events.isEmpty(); }));
        // The wait above ends at the first event. A duplicate would arrive slightly later, and the
        // count is only meaningful after this pause.
        QTest::qWait(50);
        QCOMPARE(c.events.size(), 1);
        const RealtimeEvent &e = c.events.first();
        QCOMPARE(e.type, RealtimeEventType::orderPlaced);
        QVERIFY(e.data["store_id"] == 102);
        QVERIFY(e.data["id"] == order["id"]);
        QVERIFY(e.data["order_id"] == order["id"]);
        QVERIFY(e.data.contains("source") && e.data.contains("store_name"));
    }

    void catalogueVersion_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<qint64>("version"); // 0: no synchronisation
        // The data is inserted as it stands, so it must already be JSON: a bare object, or a
        // quoted text as asJsonText() makes it.
        auto changed = [](const QString &channel, const QString &data) {
            return QStringLiteral(R"({"event":"owner.categories.changed","channel":")") + channel
                   + QStringLiteral(R"(","data":)") + data + QLatin1Char('}');
        };
        const QString catalog = QStringLiteral("owner-catalog");
        QTest::newRow("number in text data") << changed(catalog, asJsonText(R"({"categories_version":42})")) << qint64(42);
        QTest::newRow("text in object data") << changed(catalog, R"({"categories_version":"42"})") << qint64(42);
        QTest::newRow("zero") << changed(catalog, R"({"categories_version":"0"})") << qint64(0);
        QTest::newRow("negative") << changed(catalog, R"({"categories_version":-3})") << qint64(0);
        QTest::newRow("not a number") << changed(catalog, R"({"categories_version":"abc"})") << qint64(0);
        // A missing or unusable version starts no synchronisation at all; it does not fall back to
        // a full one.
        QTest::newRow("no version") << changed(catalog, R"({"other":1})") << qint64(0);
        QTest::newRow("undecodable") << changed(catalog, R"("categories=no json")") << qint64(0);
        // The version itself is valid. Only the channel differs, and that alone makes the event
        // ineffective.
        QTest::newRow("another channel") << changed(QStringLiteral("private-orders.101"), R"({"categories_version":42})") << qint64(0);
    }
    void catalogueVersion()
    {
        QFETCH(QString, frame);
        QFETCH(qint64, version);
        Core c;
        QVERIFY(c.init());
        QVERIFY(waitUntil([&] { return c.syncs.size() == 1; })); // the full one of init
        c.syncs.clear();
        // Once the sentinel is back, the catalogue frame sent before it has been handled, so an
        // empty list below is a real result and not a matter of timing.
        QVERIFY(c.handle(frame));
        if (version == 0)
            QVERIFY(c.syncs.isEmpty());
        else
            QCOMPARE(c.syncs, (QList<std::optional<qint64>>{version}));
    }

    void catalogueBumpOnTheServer()
    {
        Core c;
        QVERIFY(c.init());
        QVERIFY(waitUntil([&] { return c.syncs.size() == 1; }));
        QVERIFY(!c.syncs.first()); // the start runs a full synchronisation
        const int version = c.sim.bumpCategoriesVersion();
        QVERIFY(waitUntil([&] { return c.syncs.size() == 2; }));
        QCOMPARE(c.syncs.last(), std::optional<qint64>(version));
    }

    void reconnectionIsAnnouncedOnce()
    {
        Core c;
        QVERIFY(c.init());
        QVERIFY(waitUntil([&] { return c.syncs.size() == 1; }));
        // Only the log is cleared. The events are kept, so the count of 1 below also shows that
        // the first start announced no restored connection.
        c.log.clear();
        c.sim.dropAllSockets();
        QVERIFY(waitUntil([&] { return c.log.size() >= 2; }));
        QTest::qWait(100);
        // The order is part of the contract: listeners hear of the restored connection before the
        // full synchronisation begins.
        QCOMPARE(c.log, (QStringList{QStringLiteral("event:connectionRestored"), QStringLiteral("sync:full")}));
        QCOMPARE(c.events.size(), 1);
        QVERIFY(c.events.first().data == Json::parse(R"({"reason":"reconnected"})"));
        QVERIFY(c.socket->isSubscribed(kCatalogChannel));
    }

    // Sign-out, sign-in: the catalogue channel is wanted again and every frame still handled once.
    void secondStartInTheSameRun()
    {
        Core c;
        QVERIFY(c.init());
        QVERIFY(succeeds(c.socket->disconnect()));
        QVERIFY(waitUntil([&] { return c.sim.socketCount() == 0; }));
        // With no channel left over from the first session, the second init() has to ask for both
        // again itself.
        QVERIFY(c.socket->desiredChannels().isEmpty());
        c.syncs.clear();
        QVERIFY(c.init());
        QVERIFY(waitUntil([&] { return c.serverHas(kCatalogChannel); }));
        // A second start must not register a second callback, or each later reconnection would be
        // handled twice.
        QCOMPARE(c.socket->reconnectCallbackCount(), 1);
        QVERIFY(waitUntil([&] { return c.syncs.size() == 1; }));
        c.syncs.clear();
        c.events.clear();
        const std::optional<QList<RealtimeEvent>> got =
            c.handle(QStringLiteral(R"({"event":"new_order","channel":"private-orders.101","data":{"id":5,"store_id":101}})"));
        QVERIFY(got);
        // A frame listener connected again by the second init() would show up here as two events.
        QCOMPARE(got->size(), 1);
        QCOMPARE(got->first().type, RealtimeEventType::newOrder);
        c.sim.bumpCategoriesVersion();
        QVERIFY(waitUntil([&] { return c.syncs.size() == 1; }));
        QTest::qWait(50);
        QCOMPARE(c.syncs.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstRealtimeCore)
#include "tst_realtime_core.moc"
