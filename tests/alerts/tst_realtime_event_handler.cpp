// The realtime event handler with stand-ins and a clock the test moves: which events
// alert, which only refresh the orders, the 30 s repeat rule, upcoming pre-orders, the
// fallback when the banner cannot be shown, sign-out during a starting sound, and the
// orders a pending list tells after a reconnection.

#include "core/services/realtime/own_phone_orders.h"
#include "core/services/realtime/realtime_event_handler.h"
#include "core/services/realtime/realtime_texts.h"
#include "core/utils/jalali.h"

#include "alerts_test_support.h"
#include "support/category_log.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace alerts_test;

namespace {

struct Step {
    QString event; // frame name, or "reconnected"
    QString data;  // JSON; "{in1h}" and "{ago1h}" become local ISO times around the clock
    int atSecond = 0;
    // How far the machine's clock (the time of day only) has been set by hand by then.
    int wallStepSeconds = 0;
};

// The handler over stand-ins; every outward action is written to one log, in order:
// "refresh:<id>", "newOrder:<id>", "sound", "banner:<order key>", "notify:<body>".
struct Handler {
    QStringList log;
    ManualClock clock;
    FakeSource source;
    OwnPhoneOrders ownOrders;
    FakeAudio audio{log};
    FakeNotifications notifications{log};
    QList<OrderBannerRequest> banners;
    QList<RealtimeUIEvent> uiEvents;
    bool bannerFails = false;
    int dismissals = 0;
    int sourceStarts = 0;
    std::optional<PendingOrders> pending; // what reading the pending list gives (none: no store settled)
    int pendingReads = 0;
    int failingReads = 0;   // this many next reads fail
    std::optional<QDateTime> failedAnswerAt; // the platform's time a failed read's answer gives
    qint64 msPerRead = 0;   // how far the monotonic clock moves while a read is on its way
    QList<int> retryAfter;  // the failure counts the retry delay was asked for
    std::shared_ptr<Completion> readGate; // the next read answers once it is finished
    std::optional<qint64> activeStore;    // the settled active store
    std::optional<qint64> owner = 7;      // the signed-in owner
    std::unique_ptr<RealtimeEventHandler> handler;

    explicit Handler(std::chrono::milliseconds unheardReadInterval = std::chrono::minutes(10))
    {
        RealtimeEventHandlerOptions options;
        options.unheardStoreReadInterval = unheardReadInterval;
        options.now = clock.clock();
        options.elapsed = clock.elapsed();
        options.ownPhoneOrders = &ownOrders;
        options.showBanner = [this](OrderBannerRequest request) {
            static const QRegularExpression generated(QStringLiteral("event-\\d+$"));
            log << QStringLiteral("banner:") + QString(request.orderId).replace(generated, QStringLiteral("event-*"));
            banners.append(request);
            return bannerFails ? failWith(QStringLiteral("the host has no handler")) : done();
        };
        options.dismissBanner = [this] {
            ++dismissals;
            log << QStringLiteral("dismiss");
            return done();
        };
        options.emitUiEvent = [this](const RealtimeUIEvent &event) {
            uiEvents.append(event);
            const QString tag = event.type == RealtimeUIEventType::refreshOrders ? QStringLiteral("refresh:")
                                : event.type == RealtimeUIEventType::newOrder    ? QStringLiteral("newOrder:")
                                                                                 : QStringLiteral("other:");
            const Json data = event.data.value_or(Json::object());
            const Json *id = member(data, "id");
            const Json *reason = member(data, "reason");
            log << tag + (id ? jsonText(*id) : reason ? jsonText(*reason) : QString());
        };
        options.startSource = [this] {
            ++sourceStarts;
            return done();
        };
        options.pendingOrders = [this]() -> QCoro::Task<std::optional<PendingOrders>> {
            ++pendingReads;
            clock.offsetMs += msPerRead;
            const bool fails = failingReads > 0;
            failingReads -= fails ? 1 : 0;
            // The answer is the list as it was when the read reached the platform.
            return [](std::optional<PendingOrders> answer, bool fails, std::optional<QDateTime> failedAt,
                      std::shared_ptr<Completion> gate) -> QCoro::Task<std::optional<PendingOrders>> {
                if (gate)
                    co_await Completion::wait(gate);
                if (fails)
                    throw PendingOrdersUnread(QStringLiteral("HTTP 500"), failedAt);
                co_return answer;
            }(pending, fails, failedAnswerAt, std::exchange(readGate, nullptr));
        };
        options.activeStore = [this] { return activeStore; };
        options.owner = [this] { return owner; };
        options.catchUpRetryDelay = [this](int failures) {
            retryAfter.append(failures);
            return std::chrono::milliseconds(1);
        };
        handler = std::make_unique<RealtimeEventHandler>(source, audio, notifications, options);
        handler->init();
    }

    QString expand(QString data) const
    {
        data.replace(QStringLiteral("{in1h}"), clock.now().addSecs(3600).toString(Qt::ISODate));
        data.replace(QStringLiteral("{ago1h}"), clock.now().addSecs(-3600).toString(Qt::ISODate));
        return data;
    }

    void send(const Step &step)
    {
        clock.offsetMs = qint64(step.atSecond) * 1000;
        clock.wallStepMs = qint64(step.wallStepSeconds) * 1000;
        const std::optional<Json> data = parseJson(expand(step.data).toUtf8());
        QVERIFY2(data, qPrintable(step.data));
        if (step.event == QLatin1String("reconnected")) {
            source.send(RealtimeEventType::connectionRestored, *data);
            return;
        }
        const std::optional<RealtimeEventType> type = realtimeEventTypeForFrame(step.event);
        QVERIFY2(type, qPrintable(step.event));
        source.send(*type, *data);
    }
};

const QString kPlaced = QStringLiteral("order.placed");
const QString kOrder345 = QStringLiteral(R"({"id":345,"store_id":12})");
const QStringList kAlert345{"refresh:345", "sound", "banner:12:online:345"};

// An order of store 12 as the platform lists it, with its creation time as given.
Json orderCreated(int id, std::optional<QString> createdAt)
{
    Json order{{"id", id}, {"store_id", 12}, {"source", "online"}};
    if (createdAt)
        order["created_at"] = createdAt->toStdString();
    return order;
}

// How the platform shows a time on its lists: the Jalali day and the minute, local time.
QString shownMinute(const QDateTime &moment, DigitSet digits = DigitSet::latin)
{
    return formatJalali(moment.toLocalTime(), u"yyyy/MM/dd HH:mm", digits);
}

QStringList bannersIn(const QStringList &log)
{
    return log.filter(QStringLiteral("banner:"));
}

PendingOrders pendingOf(std::initializer_list<int> ids)
{
    PendingOrders p;
    p.storeId = 12;
    for (int id : ids)
        p.orders.append(Json{{"id", id}, {"store_id", 12}, {"source", "online"}});
    return p;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TstRealtimeEventHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // After a reconnection the pending list tells the orders whose events were lost: each one
    // the handler had neither listed nor alerted is alerted once. A store's first list is
    // only remembered (nothing tells what was on it before), a failed read changes nothing,
    // and the order's own event within the window is a repeat under any new-order name.
    void pendingListAfterReconnection()
    {
        Handler h;
        QTRY_COMPARE(h.pendingReads, 1); // at init: no store settled yet
        const Json reconnected = Json::parse(R"({"reason":"reconnected"})");
        h.pending = pendingOf({1});
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        QTRY_VERIFY(h.handler->hasListedStore(12));
        QCOMPARE(h.log, QStringList{"refresh:reconnected"});

        h.source.send(RealtimeEventType::orderPlaced, Json::parse(R"({"id":5,"store_id":12})"));
        QTRY_VERIFY(h.log.contains(QStringLiteral("banner:12:online:5")));
        h.pending = pendingOf({1, 2, 5});
        h.log.clear();
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        QTRY_COMPARE(h.log, (QStringList{"refresh:reconnected", "sound", "banner:12:online:2"}));

        h.clock.offsetMs += 29000;
        h.source.send(RealtimeEventType::newOrder, Json::parse(R"({"id":2,"store_id":12})"));
        h.source.send(RealtimeEventType::orderPlaced, Json::parse(R"({"id":2,"store_id":12,"source":"online"})"));
        QCOMPARE(h.log.size(), 3);

        h.pending.reset();
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        QTRY_COMPARE(h.pendingReads, 4);
        h.pending = pendingOf({1, 2, 3, 5});
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        QTRY_COMPARE(h.log.mid(3), (QStringList{"refresh:reconnected", "refresh:reconnected", "sound", "banner:12:online:3"}));

        // An upcoming pre-order is silent here as it is live.
        PendingOrders withPreOrder = pendingOf({1, 2, 3, 5});
        withPreOrder.orders.append(Json{{"id", 6}, {"store_id", 12}, {"delivery_method", "pre_order"},
                                        {"preparation_starts_at", h.clock.now().addSecs(3600).toString(Qt::ISODate).toStdString()}});
        h.pending = withPreOrder;
        h.log.clear();
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        QTRY_COMPARE(h.pendingReads, 6);
        QCOMPARE(h.log, QStringList{"refresh:reconnected"});
    }

    // The log tells what a reconnection's list brought as it was: an order alerted, and an
    // upcoming pre-order that nothing alerts.
    void caughtUpOrdersAreLoggedAsTheyAreAlerted()
    {
        Handler h;
        velmora::test::CategoryLog told("velmora.realtime.handler");
        h.pending = pendingOf({1});
        h.handler->readPendingOrders();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        PendingOrders next = pendingOf({1, 2});
        next.orders.append(Json{{"id", 6}, {"store_id", 12}, {"source", "online"}, {"delivery_method", "pre_order"},
                                {"preparation_starts_at", h.clock.now().addSecs(3600).toString(Qt::ISODate).toStdString()}});
        h.pending = next;
        h.source.send(RealtimeEventType::connectionRestored, Json::parse(R"({"reason":"reconnected"})"));
        QTRY_VERIFY(h.log.contains(QStringLiteral("banner:12:online:2")));
        QTRY_VERIFY(!told.holding(QStringLiteral("12:online:6")).isEmpty());
        QVERIFY(!h.log.contains(QStringLiteral("banner:12:online:6")));
        const QStringList preOrder = told.holding(QStringLiteral("12:online:6"));
        QVERIFY2(preOrder.size() == 1 && preOrder.first().startsWith(QStringLiteral("no alert for a pre-order")),
                 qPrintable(preOrder.join(QLatin1Char('\n'))));
        const QStringList order = told.holding(QStringLiteral("12:online:2"));
        QVERIFY2(order.size() == 1 && order.first().startsWith(QStringLiteral("alerting an order")),
                 qPrintable(order.join(QLatin1Char('\n'))));
    }

    // The first connection since the start reads the list again: an order placed while the
    // socket could not connect alerts once, with its refresh; one listed before does not, and
    // a first connection with nothing new does nothing.
    void firstConnectionCatchesUp()
    {
        Handler h;
        h.pending = pendingOf({1});
        h.handler->readPendingOrders();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        h.pending = pendingOf({1, 2});
        h.source.firstUp();
        QTRY_COMPARE(h.log, (QStringList{"refresh:2", "sound", "banner:12:online:2"}));
        const int reads = h.pendingReads;
        h.source.firstUp();
        QTRY_COMPARE(h.pendingReads, reads + 1);
        QTest::qWait(20);
        QCOMPARE(h.log.size(), 3);
        // The order's own event, late, is a repeat.
        h.source.send(RealtimeEventType::orderPlaced, Json::parse(R"({"id":2,"store_id":12})"));
        QCOMPARE(h.log.size(), 3);
    }

    // A catch-up read that fails is tried again after the back-off, until the list comes; the
    // order it tells alerts once, with its refresh (the reconnection's may have failed too).
    // A lost connection does not end the retries, and the next connection's read joins them.
    void failedCatchUpIsRetried()
    {
        Handler h;
        h.pending = pendingOf({1});
        h.handler->readPendingOrders();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        const Json reconnected = Json::parse(R"({"reason":"reconnected"})");
        int reads = h.pendingReads;
        h.pending = pendingOf({1, 2});
        h.failingReads = 2;
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        QTRY_COMPARE(h.log, (QStringList{"refresh:reconnected", "refresh:2", "sound", "banner:12:online:2"}));
        QCOMPARE(h.pendingReads, reads + 3);
        QCOMPARE(h.retryAfter, (QList<int>{1, 2}));

        // Failing on, also once the connection is lost; the next connection asks for one more
        // read, which the retries carry.
        h.log.clear();
        h.retryAfter.clear();
        h.pending = pendingOf({1, 2, 3});
        h.failingReads = 1000000;
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        QTRY_VERIFY(h.retryAfter.size() >= 3);
        QCOMPARE(h.retryAfter.mid(0, 3), (QList<int>{1, 2, 3}));
        h.source.lost();
        reads = h.pendingReads;
        QTRY_VERIFY(h.pendingReads >= reads + 2);
        QCOMPARE(h.log, QStringList{"refresh:reconnected"});
        h.source.send(RealtimeEventType::connectionRestored, reconnected);
        h.failingReads = 0;
        QTRY_COMPARE(h.log, (QStringList{"refresh:reconnected", "refresh:reconnected", "refresh:3", "sound", "banner:12:online:3"}));
        h.source.send(RealtimeEventType::orderPlaced, Json::parse(R"({"id":3,"store_id":12})"));
        QCOMPARE(h.log.count(QStringLiteral("banner:12:online:3")), 1);
    }

    // The socket comes back while the list of a store just settled on is still being read:
    // the reads run one after another, so that what the store listed then is known and the
    // order placed after it alerts.
    void readsRunOneAfterAnother()
    {
        Handler h;
        QTRY_COMPARE(h.pendingReads, 1);
        auto slow = std::make_shared<Completion>();
        h.readGate = slow;
        h.pending = pendingOf({1});
        h.handler->readPendingOrders();
        QCOMPARE(h.pendingReads, 2);
        h.pending = pendingOf({1, 2});
        h.source.firstUp();
        h.source.send(RealtimeEventType::connectionRestored, Json::parse(R"({"reason":"reconnected"})"));
        QCOMPARE(h.pendingReads, 2); // the later ones wait
        slow->finish();
        QTRY_COMPARE(h.log, (QStringList{"refresh:reconnected", "refresh:2", "sound", "banner:12:online:2"}));
        QCOMPARE(h.pendingReads, 3); // both asked for one more
    }

    // The owner switches from store 12 to 13 and back while the socket is away: the read at
    // the switch back alerts what came in store 12 meanwhile, once; what each store listed
    // at its first read, and what was alerted, stays silent.
    void switchingBackReadsWhatCameMeanwhile()
    {
        Handler h;
        h.activeStore = 12;
        h.pending = pendingOf({1});
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        h.source.send(RealtimeEventType::orderPlaced, Json::parse(R"({"id":5,"store_id":12})"));
        QTRY_VERIFY(h.log.contains(QStringLiteral("banner:12:online:5")));
        h.log.clear();

        h.activeStore = 13;
        PendingOrders other;
        other.storeId = 13;
        other.orders.append(Json{{"id", 40}, {"store_id", 13}, {"source", "online"}});
        h.pending = other;
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(13));
        h.activeStore = 12;
        h.pending = pendingOf({1, 2, 5});
        h.handler->onActiveStoreChanged();
        h.handler->onActiveStoreChanged(); // settled already: no read
        QTRY_COMPARE(h.log, (QStringList{"refresh:2", "sound", "banner:12:online:2"}));
        const int reads = h.pendingReads;
        h.source.send(RealtimeEventType::connectionRestored, Json::parse(R"({"reason":"reconnected"})"));
        QTRY_COMPARE(h.pendingReads, reads + 1);
        QCOMPARE(h.log, (QStringList{"refresh:2", "sound", "banner:12:online:2", "refresh:reconnected"}));
    }

    // The orders heard outlive the session: when the owner signs in again in the same run, the
    // store's list tells what came while no session heard it (once), not what was heard
    // before. Another owner's first read of the store counts its whole list as heard.
    void aLaterSessionHearsWhatCameMeanwhile()
    {
        Handler h;
        QTRY_COMPARE(h.pendingReads, 1); // no store settled yet: nothing to read
        h.pending = pendingOf({1});
        h.handler->onActiveStoreChanged();
        QCOMPARE(h.pendingReads, 1);
        h.activeStore = 12;
        h.handler->onActiveStoreChanged();
        h.handler->onActiveStoreChanged(); // the same store again reads nothing
        QTRY_VERIFY(h.handler->hasListedStore(12));
        QCOMPARE(h.pendingReads, 2);

        QVERIFY(!errorOf(h.handler->dispose()));
        h.log.clear();
        h.activeStore.reset(); // signed out: no store, no owner, nothing the platform would list
        h.owner.reset();
        h.pending.reset();
        h.handler->onActiveStoreChanged();
        h.handler->init();
        QTRY_COMPARE(h.pendingReads, 3);
        h.pending = pendingOf({1, 2});
        h.activeStore = 12; // the store is settled before the profile names the owner
        h.handler->onActiveStoreChanged();
        QCOMPARE(h.pendingReads, 3);
        h.owner = 7; // signed in again as the same owner
        h.handler->onActiveStoreChanged();
        QTRY_COMPARE(h.log, (QStringList{"refresh:2", "sound", "banner:12:online:2"}));
        QCOMPARE(h.pendingReads, 4);

        // Another owner, the same store's list: nothing is news at its first read.
        QVERIFY(!errorOf(h.handler->dispose()));
        h.log.clear();
        h.owner = 8;
        h.pending = pendingOf({1, 2, 3});
        h.handler->init();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        QCOMPARE(h.log, QStringList{});
        h.pending = pendingOf({1, 2, 3, 4});
        h.source.send(RealtimeEventType::connectionRestored, Json::parse(R"({"reason":"reconnected"})"));
        QTRY_COMPARE(h.log, (QStringList{"refresh:reconnected", "sound", "banner:12:online:4"}));
    }

    // A store's channel joined only after a failed try: the active store's list is read and
    // what it holds that was not heard alerts; another store's channel reads nothing.
    void lateChannelOfTheActiveStoreIsCaughtUp()
    {
        Handler h;
        h.activeStore = 12;
        h.pending = pendingOf({1});
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        const int reads = h.pendingReads;
        h.pending = pendingOf({1, 2});
        h.source.recovered(13);
        QCOMPARE(h.pendingReads, reads);
        h.source.recovered(12);
        QTRY_COMPARE(h.log, (QStringList{"refresh:2", "sound", "banner:12:online:2"}));
        QCOMPARE(h.pendingReads, reads + 1);
    }

    // A failed read of a store just settled on is tried again, as every read is.
    void failedReadOfASettledStoreIsRetried()
    {
        Handler h;
        h.pending = pendingOf({1});
        h.failingReads = 1;
        const int reads = h.pendingReads;
        h.handler->readPendingOrders();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        QCOMPARE(h.pendingReads, reads + 2);
        QCOMPARE(h.retryAfter, QList<int>{1});
    }

    // The first reads of a store fail (its list never came) and orders come meanwhile: the
    // list that finally comes alerts what the platform created after the first ask, by the
    // platform's own time (its answers' Date), not the machine's, which here is years away;
    // what it created a whole minute before stays silent, and what it cannot tell alerts.
    void firstListAfterFailedReads_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("failuresSayTheTime");
        QTest::addColumn<bool>("listSaysTheTime");
        QTest::addColumn<QStringList>("banners");
        const QStringList after{"banner:12:online:2", "banner:12:online:3", "banner:12:online:4", "banner:12:online:6"};
        QTest::newRow("the failed answers' time") << 2 << true << false << after;
        QTest::newRow("only the list's time") << 2 << false << true << after;
        QTest::newRow("both") << 2 << true << true << after;
        QTest::newRow("no time at all: everything") << 2 << false << false
                                                    << QStringList{"banner:12:online:1", "banner:12:online:2",
                                                                   "banner:12:online:3", "banner:12:online:4",
                                                                   "banner:12:online:5", "banner:12:online:6"};
        QTest::newRow("the first ask answered: nothing") << 0 << true << true << QStringList{};
    }
    void firstListAfterFailedReads()
    {
        QFETCH(int, failures);
        QFETCH(bool, failuresSayTheTime);
        QFETCH(bool, listSaysTheTime);
        QFETCH(QStringList, banners);
        Handler h;
        QTRY_COMPARE(h.pendingReads, 1); // at init: no store settled yet
        // The platform's clock when the program first asks: 2031, whatever the machine says.
        const QDateTime asked(QDate(2031, 3, 4), QTime(12, 0, 30), QTimeZone::utc());
        const qint64 perRead = 20000;
        h.msPerRead = perRead;
        h.failingReads = failures;
        if (failuresSayTheTime)
            h.failedAnswerAt = asked.addMSecs(perRead); // answered as the clock moved on
        PendingOrders list;
        list.storeId = 12;
        list.orders = {
            orderCreated(1, shownMinute(asked.addSecs(-5 * 60))),                      // waiting before
            orderCreated(2, shownMinute(asked.addSecs(2 * 60), DigitSet::persian)),    // while failing
            orderCreated(3, shownMinute(asked)),                                       // the same minute
            orderCreated(4, std::nullopt),                                             // no time
            orderCreated(5, asked.addSecs(-10).toString(Qt::ISODate)),                 // exact, before
            orderCreated(6, asked.addSecs(10).toString(Qt::ISODate)),                  // exact, after
        };
        if (listSaysTheTime)
            list.answeredAt = asked.addMSecs(perRead * (failures + 1));
        h.pending = list;
        h.activeStore = 12;
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        QCOMPARE(h.pendingReads, 2 + failures);
        QTRY_COMPARE(bannersIn(h.log), banners);
        // Each once: the next read tells nothing new.
        h.source.send(RealtimeEventType::connectionRestored, Json::parse(R"({"reason":"reconnected"})"));
        QTRY_COMPARE(h.pendingReads, 3 + failures);
        QTest::qWait(20);
        QCOMPARE(bannersIn(h.log), banners);
    }

    // The answer to the first ask came but could not be taken (the owner was not known yet):
    // it told what was waiting, so what came after it alerts once the owner is known, whatever
    // its time says, and what it listed stays silent.
    void theFirstAnswerTellsWhatWaitedEvenWhenNotTaken()
    {
        Handler h;
        h.owner.reset();
        h.activeStore = 12;
        h.pending = pendingOf({1});
        h.handler->readPendingOrders();
        QTRY_COMPARE(h.pendingReads, 2);
        QTest::qWait(20);
        QVERIFY(!h.handler->hasListedStore(12));
        h.pending = pendingOf({1, 2});
        h.owner = 7;
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        QTRY_COMPARE(bannersIn(h.log), QStringList{"banner:12:online:2"});
    }

    // A sign-out while a read of the pending list is on its way: the next session of the
    // same owner still reads and alerts what came meanwhile (the read left behind does not
    // keep it from reading), and the read left behind, answering late, alerts nothing.
    void aReadUnderWayAtSignOutLeavesTheNextSessionHearing()
    {
        Handler h;
        h.activeStore = 12;
        h.pending = pendingOf({1});
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        auto stuck = std::make_shared<Completion>();
        h.readGate = stuck;
        h.pending = pendingOf({1, 2});
        h.source.send(RealtimeEventType::connectionRestored, Json::parse(R"({"reason":"reconnected"})"));
        const int reads = h.pendingReads;
        QVERIFY(!errorOf(h.handler->dispose()));
        h.log.clear();
        h.pending = pendingOf({1, 2, 3});
        h.handler->init();
        QTRY_COMPARE(h.pendingReads, reads + 1);
        QTRY_COMPARE(bannersIn(h.log), (QStringList{"banner:12:online:2", "banner:12:online:3"}));
        stuck->finish();
        QTest::qWait(20);
        QCOMPARE(bannersIn(h.log), (QStringList{"banner:12:online:2", "banner:12:online:3"}));
    }

    // An order whose event came while the owner was not yet known (a session's first moments)
    // is alerted then, and the next read once the owner is known does not alert it again.
    void anOrderHeardBeforeTheOwnerIsKnownIsNotAlertedAgain()
    {
        Handler h;
        h.activeStore = 12;
        h.pending = pendingOf({1});
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        QVERIFY(!errorOf(h.handler->dispose()));
        h.owner.reset();
        h.pending.reset();
        h.handler->init();
        h.source.send(RealtimeEventType::orderPlaced, Json::parse(R"({"id":5,"store_id":12})"));
        QTRY_COMPARE(bannersIn(h.log), QStringList{"banner:12:online:5"});
        h.pending = pendingOf({1, 5});
        h.owner = 7;
        h.handler->onActiveStoreChanged();
        h.source.send(RealtimeEventType::connectionRestored, Json::parse(R"({"reason":"reconnected"})"));
        QTRY_VERIFY(h.pendingReads >= 4);
        QTest::qWait(20);
        QCOMPARE(bannersIn(h.log), QStringList{"banner:12:online:5"});
    }

    // While the active store's channel is not heard (refused, unconfirmed, unsigned) its list
    // is read every interval, so an order placed meanwhile alerts once; a store heard again is
    // not read on, nor another store whose channel is deaf.
    void anUnheardStoreIsReadEveryInterval()
    {
        Handler h(std::chrono::milliseconds(50));
        h.activeStore = 12;
        h.pending = pendingOf({1});
        h.handler->onActiveStoreChanged();
        QTRY_VERIFY(h.handler->hasListedStore(12));
        velmora::test::CategoryLog told("velmora.realtime.handler");
        h.source.unheard = {13};
        int reads = h.pendingReads;
        QTest::qWait(300);
        QCOMPARE(h.pendingReads, reads);

        h.source.unheard = {12};
        h.pending = pendingOf({1, 2});
        QTRY_COMPARE(bannersIn(h.log), QStringList{"banner:12:online:2"});
        reads = h.pendingReads;
        QTRY_VERIFY(h.pendingReads >= reads + 2);
        QCOMPARE(bannersIn(h.log), QStringList{"banner:12:online:2"});
        QCOMPARE(told.holding(QStringLiteral("do not reach the program")).size(), 1);

        h.source.unheard.clear();
        QTRY_COMPARE(told.holding(QStringLiteral("reach the program again")).size(), 1);
        reads = h.pendingReads;
        QTest::qWait(300);
        QCOMPARE(h.pendingReads, reads);
    }

    // The program closes while a failed read of the pending list waits for its retry: the read
    // ends with the handler, letting go of all it holds, not at a timer nobody will run.
    void aReadWaitingForItsRetryEndsWithTheHandler()
    {
        ManualClock clock;
        FakeSource source;
        QStringList log;
        FakeAudio audio{log};
        FakeNotifications notifications{log};
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        int reads = 0;
        auto handler = [&] {
            RealtimeEventHandlerOptions options;
            options.now = clock.clock();
            options.elapsed = clock.elapsed();
            options.showBanner = [](OrderBannerRequest) { return done(); };
            options.dismissBanner = [] { return done(); };
            options.emitUiEvent = [](const RealtimeUIEvent &) {};
            options.startSource = [] { return done(); };
            options.pendingOrders = [held = std::move(held), &reads]() -> QCoro::Task<std::optional<PendingOrders>> {
                ++reads;
                return []() -> QCoro::Task<std::optional<PendingOrders>> {
                    throw PendingOrdersUnread(QStringLiteral("HTTP 500"));
                    co_return std::nullopt;
                }();
            };
            options.catchUpRetryDelay = [](int) { return std::chrono::hours(1); };
            return std::make_unique<RealtimeEventHandler>(source, audio, notifications, std::move(options));
        }();
        handler->init();
        QTRY_COMPARE(reads, 1);
        QVERIFY(!watch.expired());
        handler.reset();
        QTRY_VERIFY(watch.expired());
        QCOMPARE(reads, 1);
    }

    void defaultRetryDelay_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("first failure") << 1 << 1;
        QTest::newRow("second") << 2 << 2;
        QTest::newRow("third") << 3 << 4;
        QTest::newRow("fifth") << 5 << 16;
        QTest::newRow("sixth: capped") << 6 << 30;
        QTest::newRow("far on: capped") << 1000 << 30;
    }
    void defaultRetryDelay()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(defaultCatchUpRetryDelay(failures), std::chrono::milliseconds(seconds * 1000));
    }

    void dispatch_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("same order again after 29 s: one alert")
            << QList<Step>{{kPlaced, kOrder345, 0}, {kPlaced, kOrder345, 29}} << kAlert345;
        QTest::newRow("same order again after 30 s: a second alert")
            << QList<Step>{{kPlaced, kOrder345, 0}, {kPlaced, kOrder345, 30}} << kAlert345 + kAlert345;
        // The window is measured on the monotonic clock: the machine's clock set back an hour
        // makes no repeat of a second alert, set forward an hour no second alert of a repeat.
        QTest::newRow("clock set back an hour, again after 31 s: a second alert")
            << QList<Step>{{kPlaced, kOrder345, 0}, {kPlaced, kOrder345, 31, -3600}} << kAlert345 + kAlert345;
        QTest::newRow("clock set forward an hour, again after 10 s: one alert")
            << QList<Step>{{kPlaced, kOrder345, 0}, {kPlaced, kOrder345, 10, 3600}} << kAlert345;
        QTest::newRow("a repeat does not renew the record")
            << QList<Step>{{kPlaced, kOrder345, 0}, {kPlaced, kOrder345, 20}, {kPlaced, kOrder345, 30}}
            << kAlert345 + kAlert345;
        QTest::newRow("order_id when there is no id")
            << QList<Step>{{kPlaced, R"({"order_id":"77","store_id":12,"source":"online"})", 0},
                           {kPlaced, R"({"order_id":"77","store_id":12})", 5}}
            << QStringList{"refresh:", "sound", "banner:12:online:77"};
        QTest::newRow("two types for one order: two alerts")
            << QList<Step>{{QStringLiteral("new_order"), kOrder345, 0}, {kPlaced, kOrder345, 1}}
            << kAlert345 + kAlert345;
        QTest::newRow("order.confirm is a new order too")
            << QList<Step>{{QStringLiteral("order.confirm"), kOrder345, 0}} << kAlert345;
        QTest::newRow("no id: every event alerts")
            << QList<Step>{{kPlaced, R"({"store_id":12})", 0}, {kPlaced, R"({"store_id":12})", 1}}
            << QStringList{"refresh:", "sound", "banner:12:online:event-*", "refresh:", "sound", "banner:12:online:event-*"};
        QTest::newRow("pre-order whose preparation starts in an hour: silent")
            << QList<Step>{{kPlaced, R"({"id":1,"store_id":12,"delivery_method":"pre_order","preparation_starts_at":"{in1h}"})", 0}}
            << QStringList{"refresh:1"};
        QTest::newRow("pre-order with a zone offset, an hour ahead: silent")
            << QList<Step>{{kPlaced,
                            QStringLiteral(R"({"id":1,"store_id":12,"delivery_method":"pre_order","preparation_starts_at":")")
                                + QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)
                                + QStringLiteral(R"("})"),
                            0}}
            << QStringList{"refresh:1"};
        QTest::newRow("pre-order whose preparation started: alert")
            << QList<Step>{{kPlaced, R"({"id":2,"store_id":12,"delivery_method":"pre_order","preparation_starts_at":"{ago1h}"})", 0}}
            << QStringList{"refresh:2", "sound", "banner:12:online:2"};
        QTest::newRow("pre-order without a preparation time: alert")
            << QList<Step>{{kPlaced, R"({"id":3,"store_id":12,"delivery_method":"pre_order"})", 0}}
            << QStringList{"refresh:3", "sound", "banner:12:online:3"};
        QTest::newRow("pre-order with an unreadable time: alert")
            << QList<Step>{{kPlaced, R"({"id":4,"store_id":12,"delivery_method":"pre_order","preparation_starts_at":"soon"})", 0}}
            << QStringList{"refresh:4", "sound", "banner:12:online:4"};
        QTest::newRow("a delivery order with a future time is no pre-order")
            << QList<Step>{{kPlaced, R"({"id":5,"store_id":12,"delivery_method":"delivery","preparation_starts_at":"{in1h}"})", 0}}
            << QStringList{"refresh:5", "sound", "banner:12:online:5"};
        QTest::newRow("phone order: refresh, then the alert; a repeat within 30 s nothing")
            << QList<Step>{{QStringLiteral("owner.phone-order.placed"), R"({"id":7,"store_id":12,"source":"phone"})", 0},
                           {QStringLiteral("owner.phone-order.placed"), R"({"id":7,"store_id":12,"source":"phone"})", 10}}
            << QStringList{"refresh:7", "sound", "banner:12:phone:7"};
        QTest::newRow("status change: only a refresh")
            << QList<Step>{{QStringLiteral("order.status.updated"), kOrder345, 0},
                           {QStringLiteral("order.status.updated"), kOrder345, 1}}
            << QStringList{"refresh:345", "refresh:345"};
        QTest::newRow("other changes: only refreshes")
            << QList<Step>{{QStringLiteral("owner.order.changed"), kOrder345, 0},
                           {QStringLiteral("order.courier.changed"), kOrder345, 0},
                           {QStringLiteral("order.courier.fulfillment.updated"), kOrder345, 0}}
            << QStringList{"refresh:345", "refresh:345", "refresh:345"};
        QTest::newRow("reconnection: a refresh with the reason")
            << QList<Step>{{QStringLiteral("reconnected"), R"({"reason":"reconnected"})", 0}}
            << QStringList{"refresh:reconnected"};
    }
    void dispatch()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, log);
        Handler h;
        for (const Step &step : steps)
            h.send(step);
        QTRY_COMPARE(h.log, log);
        QTest::qWait(20);
        QCOMPARE(h.log, log);
        QVERIFY(h.notifications.shown.isEmpty());
    }

    // A phone order this client created raises no alert, whether its announcement comes
    // before or after the create's answer; any other order does. Steps: "begin" (a create
    // is sent), "answer" (its answer names order 7 of store 12), "fail" (it ends without
    // one), "phone:<id>" and "online:<id>" (an announcement of store 12 arrives).
    void ownPhoneOrderRaisesNoAlert_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("announced after the answer") << QStringList{"begin", "answer", "phone:7"} << QStringList{"refresh:7"};
        QTest::newRow("announced before the answer")
            << QStringList{"begin", "phone:7", "answer"} << QStringList{"refresh:7"};
        QTest::newRow("another phone order, during the create")
            << QStringList{"begin", "phone:8", "answer"} << QStringList{"refresh:8", "sound", "banner:12:phone:8"};
        QTest::newRow("the create failed")
            << QStringList{"begin", "phone:7", "fail"} << QStringList{"refresh:7", "sound", "banner:12:phone:7"};
        QTest::newRow("an online order waits for no create")
            << QStringList{"begin", "online:7"} << QStringList{"refresh:7", "sound", "banner:12:online:7"};
        QTest::newRow("the same id in another store")
            << QStringList{"begin", "answer", "other-store-phone:7"} << QStringList{"refresh:7", "sound", "banner:13:phone:7"};
    }
    void ownPhoneOrderRaisesNoAlert()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, log);
        Handler h;
        std::optional<OwnPhoneOrders::Creation> creation;
        for (const QString &step : steps) {
            const QString id = step.section(QLatin1Char(':'), 1);
            if (step == QLatin1String("begin")) {
                creation.emplace(h.ownOrders.begin());
            } else if (step == QLatin1String("answer")) {
                creation->created(12, 7);
                creation.reset();
            } else if (step == QLatin1String("fail")) {
                creation.reset();
            } else if (step.startsWith(QLatin1String("phone:"))) {
                h.send({QStringLiteral("owner.phone-order.placed"), QStringLiteral(R"({"id":%1,"store_id":12,"source":"phone"})").arg(id)});
            } else if (step.startsWith(QLatin1String("other-store-phone:"))) {
                h.send({QStringLiteral("owner.phone-order.placed"), QStringLiteral(R"({"id":%1,"store_id":13,"source":"phone"})").arg(id)});
            } else {
                h.send({kPlaced, QStringLiteral(R"({"id":%1,"store_id":12})").arg(id)});
            }
            QTest::qWait(10);
        }
        QTRY_COMPARE(h.log, log);
        QTest::qWait(20);
        QCOMPARE(h.log, log);
    }

    // The banner carries the order key, the title, the store name and the body, and the
    // whole order data for the click.
    void bannerRequest_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("storeName");
        QTest::newRow("store name") << R"({"id":345,"store_id":12,"store_name":"نارنج"})" << "12:online:345" << "نارنج";
        QTest::newRow("no store name") << R"({"id":"A-9","store_id":3,"source":"phone"})" << "3:phone:A-9" << "";
        QTest::newRow("no store id") << R"({"id":8})" << ":online:8" << "";
    }
    void bannerRequest()
    {
        QFETCH(QString, data);
        QFETCH(QString, orderId);
        QFETCH(QString, storeName);
        Handler h;
        h.source.send(RealtimeEventType::orderPlaced, *parseJson(data.toUtf8()));
        QTRY_COMPARE(h.banners.size(), 1);
        const OrderBannerRequest &shown = h.banners.first();
        QCOMPARE(shown.orderId, orderId);
        QCOMPARE(shown.title, QStringLiteral("ولمورا"));
        QCOMPARE(shown.storeName, storeName);
        QCOMPARE(shown.body, QStringLiteral("یک سفارش جدید دارید؛ برای مشاهده کلیک کنید"));
        QVERIFY2(shown.eventData == *parseJson(data.toUtf8()), shown.eventData.dump().c_str());
    }

    // Without a banner the bus gets newOrder with the order and a notification follows;
    // the sound has already played.
    void bannerUnavailableFallsBack_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("body");
        QTest::newRow("online order") << R"({"id":345,"store_id":12})" << "یک سفارش جدید ثبت شد";
        QTest::newRow("phone order") << R"({"id":346,"store_id":12,"source":"phone"})"
                                     << "یک سفارش تلفنی جدید از طرف ادمین ثبت شد";
    }
    void bannerUnavailableFallsBack()
    {
        QFETCH(QString, data);
        QFETCH(QString, body);
        Handler h;
        h.bannerFails = true;
        const Json order = *parseJson(data.toUtf8());
        const QString id = jsonText(order["id"]);
        const QString key = QStringLiteral("12:") + (order.contains("source") ? QStringLiteral("phone") : QStringLiteral("online"));
        h.source.send(RealtimeEventType::orderPlaced, order);
        QTRY_COMPARE(h.log, (QStringList{"refresh:" + id, "sound", "banner:" + key + ":" + id, "newOrder:" + id,
                                         "notify:" + body}));
        QCOMPARE(h.uiEvents.last().type, RealtimeUIEventType::newOrder);
        QVERIFY(*h.uiEvents.last().data == order);
        QCOMPARE(h.notifications.shown.size(), 1);
        QCOMPARE(h.notifications.shown.first().title, QStringLiteral("ولمورا"));
        QVERIFY(!h.notifications.shown.first().payload);
    }

    // Neither a failing sound nor a failing notification stops what follows, nor the next order.
    void failuresAreContained()
    {
        Handler h;
        h.audio.failPlay = true;
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 1}, {"store_id", 12}});
        QTRY_COMPARE(h.banners.size(), 1);
        h.audio.failPlay = false;
        h.bannerFails = true;
        h.notifications.fail = true;
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 2}, {"store_id", 12}});
        QTRY_COMPARE(h.notifications.shown.size(), 1);
        h.bannerFails = false;
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 3}, {"store_id", 12}});
        QTRY_COMPARE(h.banners.size(), 3);
        QCOMPARE(h.banners.last().orderId, QStringLiteral("12:online:3"));
    }

    // A sign-out while the sound is starting: no banner and no notification follow; the
    // warning is silenced and the banner dismissed; the next session alerts the same order again.
    void signOutWhileTheSoundStarts()
    {
        Handler h;
        h.audio.gate = std::make_shared<Completion>();
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 345}, {"store_id", 12}});
        QCOMPARE(h.log, (QStringList{"refresh:345", "sound"}));
        QVERIFY(!errorOf(h.handler->dispose()));
        QVERIFY(!h.handler->isInitialized());
        h.audio.gate->finish();
        QTest::qWait(20);
        QCOMPARE(h.log, (QStringList{"refresh:345", "sound", "stop-warning", "dismiss"}));
        QVERIFY(h.banners.isEmpty());
        QVERIFY(h.notifications.shown.isEmpty());

        // Nothing is heard between the sessions.
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 345}, {"store_id", 12}});
        QCOMPARE(h.log.size(), 4);

        // A new session forgets the recent events and listens once.
        h.audio.gate.reset();
        h.handler->init();
        h.handler->init();
        QCOMPARE(h.sourceStarts, 2);
        h.log.clear();
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 345}, {"store_id", 12}});
        QTRY_COMPARE(h.log, kAlert345);
    }

    // dispose goes on to the banner when silencing the warning fails.
    void disposeFailuresAreLogged()
    {
        Handler h;
        h.audio.failStop = true;
        QVERIFY(!errorOf(h.handler->dispose()));
        QCOMPARE(h.log, (QStringList{"stop-warning", "dismiss"}));
    }

    // Alerts run side by side: a second order's alert starts while the first one's sound is
    // still starting.
    void alertsAreNotAwaitedByTheStream()
    {
        Handler h;
        h.audio.gate = std::make_shared<Completion>();
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 1}, {"store_id", 12}});
        h.source.send(RealtimeEventType::orderPlaced, Json{{"id", 2}, {"store_id", 12}});
        QCOMPARE(h.log, (QStringList{"refresh:1", "sound", "refresh:2", "sound"}));
        h.audio.gate->finish();
        QTRY_COMPARE(h.banners.size(), 2);
    }

    void notificationKey_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("key");
        QTest::newRow("the example") << R"({"store_id":12,"id":345})" << "12:online:345";
        QTest::newRow("text store and source") << R"({"store_id":"12","id":"345","source":"phone"})" << "12:phone:345";
        QTest::newRow("null id falls to order_id") << R"({"store_id":12,"id":null,"order_id":9})" << "12:online:9";
        QTest::newRow("null source is online") << R"({"store_id":12,"id":1,"source":null})" << "12:online:1";
    }
    void notificationKey()
    {
        QFETCH(QString, data);
        QFETCH(QString, key);
        QCOMPARE(RealtimeEventHandler::notificationKey(*parseJson(data.toUtf8())), key);
    }
};

QTEST_GUILESS_MAIN(TstRealtimeEventHandler)
#include "tst_realtime_event_handler.moc"
