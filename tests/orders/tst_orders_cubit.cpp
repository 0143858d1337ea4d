/*
 * Runs the orders cubit against a simulated platform API and checks three things: its state, the
 * requests the simulator logged, and the stored queue of seen marks. A request goes from the cubit
 * through a gated repository, which can withhold an answer, to the real repository and the
 * simulator. Tests can therefore close, delete, switch store or send a second command while a call
 * is suspended. Time is under test control too: the refresh timer runs when a test fires it, and
 * the clock is a plain field. Where a gate is used, the order is hold, start the task without
 * waiting, check that it waits, act, then release.
 */
#include "orders_test_support.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/date_time_format.h"
#include "features/orders/domain/texts.h"
#include "support/task_outcome.h"
#include "support/test_zone.h"

#include <QSignalSpy>
#include <QTest>

using namespace orders_test;
using Op = GatedOrderRepository::Op;

namespace {

// Starts a task and returns at its first suspension. Tests need this for calls held at a gate:
// QCoro::waitFor would block before the line that releases the gate is reached.
void run(QCoro::Task<void> task)
{
    fireAndForget(std::move(task), QStringLiteral("test"));
}

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// Keeps the order of the list, so comparing the result checks positions and duplicates as well as
// membership.
QStringList keysOf(const OrderList &list)
{
    QStringList out;
    for (const OrderSummary &o : *list)
        out << o.key();
    return out;
}

// Looks up by the full key, source and id together, such as "online:48301", because the same id
// can occur under "phone" too. The result is a copy, so it stays usable after the cubit replaces
// the list. Callers that use -> on it rely on the order being present.
std::optional<OrderSummary> find(const OrderList &list, const QString &key)
{
    for (const OrderSummary &o : *list)
        if (o.key() == key)
            return o;
    return std::nullopt;
}

// One simulated platform with one cubit on top. Declaration order matters: the gated repository
// refers to the real one, and the cubit refers to the repository, the queue and the store context.
// It is declared after them so that it is destroyed before them.
struct Fixture : OrdersSim {
    OrderRepositoryImpl real{*api};
    GatedOrderRepository repo{real};
    TempPreferences prefs;
    SeenQueuePrefs queue{*prefs.store};
    // Shared with the timer that the cubit owns, so a test can inspect and fire it from outside,
    // and can still read it after the cubit has closed.
    std::shared_ptr<ManualTimerRecord> timer = std::make_shared<ManualTimerRecord>();
    // The cubit reads this through a callback, so assigning a new value in a test takes effect at
    // its next read. It is separate from the store active in the simulator, which activate()
    // changes.
    OrdersStoreContext store{kOwnStore, false};
    // The 250 milliseconds are deliberate: a confirmation time written from this clock must keep
    // them, as in "2025-03-21T10:15:30.250".
    QDateTime now{QDate(2025, 3, 21), QTime(10, 15, 30, 250)};
    std::unique_ptr<OrdersCubit> holder;
    int emits = 0;

    Fixture() { make(); }

    // Builds the cubit with the timer and clock replaced. Both callbacks capture the fixture, so
    // changing now or store later needs no rebuild.
    void make()
    {
        OrdersCubit::Options options;
        options.timer = std::make_unique<ManualRefreshTimer>(timer);
        options.clock = [this] { return now; };
        holder = std::make_unique<OrdersCubit>(repo, queue, [this] { return store; }, std::move(options));
        // The cubit is also the context object, so the connection ends with it. The count lets
        // tests tell one emit from several, and none from an emit that changes nothing visible.
        QObject::connect(holder.get(), &CubitBase::changed, holder.get(), [this] { ++emits; });
    }
    OrdersCubit &cubit() { return *holder; }
    const OrdersState &state() { return holder->state(); }

    // Both today lists loaded; the request log starts empty.
    void loadToday()
    {
        QCoro::waitFor(cubit().fetchTodayOrders());
        // A failed QVERIFY in a helper would merely return from the helper and let the test go on
        // with empty lists. qFatal stops the run at the real cause.
        if (state().stateStatus != StateStatus::success)
            qFatal("today's lists did not load");
        sim.clearRequestLog();
    }
    // Passing true asks for the first page whatever was loaded before. The log is cleared
    // afterwards, so request counts in the calling test start from zero.
    void loadHistory()
    {
        QCoro::waitFor(cubit().fetch(true));
        if (state().stateStatus != StateStatus::success)
            qFatal("the history did not load");
        sim.clearRequestLog();
    }
    // Counts the pending half of a today load. A combined load asks for both lists and so counts
    // once here, while a load of the accepted list alone does not count.
    [[nodiscard]] int todayLoads() const { return count("GET", QStringLiteral("orders/today/pending")); }
    [[nodiscard]] int historyLoads() const { return count("GET", QStringLiteral("orders")); }
    [[nodiscard]] int statusRequests(const QString &id) const
    {
        return count("PATCH", QStringLiteral("orders/") + id + QStringLiteral("/status"));
    }
};

// An order as the API sends it, for scripted answers.
Json orderJson(qint64 id, const char *status, Json seenAt = nullptr, const char *source = "online")
{
    // A null seen_at means not seen yet. The date is in the Persian calendar: 1404/01/01 is 21
    // March 2025, the day of the fixture's clock.
    return Json{{"id", id},
                {"store_name", "نارنج"},
                {"created_at", "1404/01/01 12:00"},
                {"items_count", 1},
                {"products", Json::array()},
                {"customer", {{"name", "علی"}, {"phone", "09120000000"}}},
                {"total_price", 100000},
                {"payment_method", "online"},
                {"payment_status", "paid"},
                {"status", status},
                {"seen_at", std::move(seenAt)},
                {"delivery_method", "delivery"},
                {"seller_confirmed_at", nullptr},
                {"is_delivery_by_platform", false},
                {"delivery_time", 20},
                {"source", source}};
}

Json listAnswer(Json orders)
{
    // Carries no paging data, so a history answer built here is taken as page 1 of 1.
    return Json{{"status", 1}, {"data", std::move(orders)}};
}

} // namespace

// Each test builds its own Fixture, so no state passes from one to the next. Slots ending in _data
// supply the rows for the slot of the same name.
class TestOrdersCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty()
    {
        Fixture f;
        const OrdersState &s = f.state();
        QCOMPARE(s.stateStatus, StateStatus::initial);
        QCOMPARE(s.filterType, OrderFilterType::today);
        // Page 0 of 1 means nothing is loaded but one page may be asked for. With 1 of 1 at the
        // start, a plain fetch() would conclude that it had reached the end.
        QCOMPARE(s.currentPage, 0);
        QCOMPARE(s.lastPage, 1);
        QVERIFY(s.orders->isEmpty() && s.pendingOrders->isEmpty() && s.acceptedOrders->isEmpty());
        QVERIFY(!s.isLoadingMore && !s.isLoadingConfirm && !s.isLoadingReject);
        QVERIFY(!s.error && !s.markSeenError && !s.uiMessage && !s.from && !s.to && !s.orderStatus);
        QVERIFY(s.pendingSeenIds.isEmpty() && s.failedSeenIds.isEmpty());
        QVERIFY(!f.cubit().hasPendingRefresh());
    }

    // ---- coalesced refresh ----

    void requestsWithinTheDelayGiveOneLoad()
    {
        Fixture f;
        f.cubit().requestRealtimeRefresh();
        // The first request starts a single 150 ms wait. Later ones join it without restarting it,
        // so a steady stream of events cannot push the load back for ever.
        QCOMPARE(f.timer->starts, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(150)}));
        f.cubit().requestRealtimeRefresh();
        f.cubit().requestRealtimeRefresh();
        QCOMPARE(f.timer->starts.size(), 1);
        QCOMPARE(f.todayLoads(), 0);
        // Nothing may be sent before this point; firing by hand replaces the real wait, so the
        // test does not depend on timing.
        QVERIFY(fire(*f.timer));
        QTRY_COMPARE(f.state().stateStatus, StateStatus::success);
        QCOMPARE(f.todayLoads(), 1);
        QCOMPARE(f.count("GET", QStringLiteral("orders/today/accepted")), 1);
        // The simulator's seed gives the own store four pending and three accepted orders. Several
        // later counts build on these numbers.
        QCOMPARE(f.state().pendingCount(), 4);
        QCOMPARE(f.state().acceptedCount(), 3);
        QVERIFY(!f.cubit().hasPendingRefresh());
        QCOMPARE(f.timer->starts.size(), 1);
    }

    void requestDuringALoadDropsItsAnswersAndFollowsUp()
    {
        Fixture f;
        // The pending answer is withheld, which keeps the combined load in its loading state while
        // the refresh request arrives.
        f.repo.hold(Op::pending);
        run(f.cubit().fetchTodayOrders());
        QTRY_VERIFY(f.repo.isWaiting(Op::pending));
        const OrderList before = f.state().pendingOrders;
        // The new order arrives while the load is under way, so the answer being held cannot be
        // relied on to include it. The second load must show 5: the seed's four and this one.
        f.sim.placeOrder(int(kOwnStore));
        f.cubit().requestRealtimeRefresh();
        QVERIFY(f.timer->starts.isEmpty()); // not while loading
        f.repo.release(Op::pending);
        QTRY_COMPARE(f.state().stateStatus, StateStatus::success);
        // The list must be the very object from before the load, which shows that the old answer
        // was not applied even for a moment before the follow-up.
        QCOMPARE(f.state().pendingOrders, before); // stale answers dropped
        QCOMPARE(f.timer->starts.size(), 1);       // the emit that ended the load started it
        QVERIFY(fire(*f.timer));
        QTRY_COMPARE(f.state().pendingCount(), 5);
        QCOMPARE(f.todayLoads(), 2);
    }

    void aStoreSwitchBlocksTodayLoads()
    {
        Fixture f;
        f.loadToday();
        const int before = f.emits;
        // The store context still says that no switch is under way, so the block that follows
        // comes from this call alone.
        f.cubit().requestRealtimeRefresh(true, true);
        // Both lists are emptied in one emit, so a listener never sees one store's pending orders
        // beside an empty accepted list.
        QCOMPARE(f.emits, before + 1);
        QVERIFY(f.state().pendingOrders->isEmpty() && f.state().acceptedOrders->isEmpty());
        QVERIFY(f.timer->starts.isEmpty());
        // Direct loads must respect the block as well, not just the timer. Both calls return at
        // once, and the log, cleared by loadToday(), stays empty.
        QCoro::waitFor(f.cubit().fetchTodayOrders());
        QCoro::waitFor(f.cubit().fetchTodayAccepted());
        QCOMPARE(f.todayLoads() + f.count("GET", QStringLiteral("orders/today/accepted")), 0);

        f.activate(kPlatformStore);
        // The second flag is now false, which lifts the block and starts the wait for a load of
        // the newly active store.
        f.cubit().requestRealtimeRefresh(true, false);
        QVERIFY(fire(*f.timer));
        QTRY_COMPARE(f.state().stateStatus, StateStatus::success);
        QCOMPARE(f.todayLoads(), 1);
        QCOMPARE(f.state().acceptedCount(), 2);
        QCOMPARE(f.state().acceptedOrders->at(0).storeName, text("برگرلند شعبه سعادت‌آباد"));
    }

    void loadsShareOneLoadingStatus()
    {
        Fixture f;
        f.repo.hold(Op::history);
        run(f.cubit().fetch(true));
        QTRY_VERIFY(f.repo.isWaiting(Op::history));
        QCOMPARE(f.state().stateStatus, StateStatus::loading);
        // These calls must return without doing anything while the history load holds the shared
        // loading status. If they waited for it instead, waitFor would never end, since its answer
        // is released further down.
        QCoro::waitFor(f.cubit().fetchTodayPending());
        QCoro::waitFor(f.cubit().fetchTodayOrders());
        QCoro::waitFor(f.cubit().fetch(true));
        QCOMPARE(f.todayLoads(), 0);
        // The request is already in the simulator's log although the gate is closed: the gate
        // holds back the answer, not the request.
        QCOMPARE(f.historyLoads(), 1);
        f.repo.release(Op::history);
        QTRY_COMPARE(f.state().stateStatus, StateStatus::success);
    }

    void combinedFailureIsAMessageOverTheKeptLists()
    {
        Fixture f;
        f.loadToday();
        const OrderList pending = f.state().pendingOrders;
        const OrderList accepted = f.state().acceptedOrders;
        // The scripted answer serves one request. The pending half is not scripted to fail, yet
        // its result must not be applied alone: both lists are compared by identity with those
        // from before.
        f.answerNext("GET", QStringLiteral("orders/today/accepted"), 500, R"({"message": "سرور در دسترس نیست"})");
        QCoro::waitFor(f.cubit().fetchTodayOrders());
        QCOMPARE(f.state().stateStatus, StateStatus::failure);
        QCOMPARE(f.state().uiMessage, std::optional<QString>(text("سرور در دسترس نیست")));
        QVERIFY(!f.state().error);
        QCOMPARE(f.state().pendingOrders, pending);
        QCOMPARE(f.state().acceptedOrders, accepted);
    }

    void singleListFailureIsAnErrorUntilTheNextLoad()
    {
        Fixture f;
        // With an empty body there is no message to show, so the text is made from the status
        // code, here 503.
        f.answerNext("GET", QStringLiteral("orders/today/pending"), 503, QByteArray());
        QCoro::waitFor(f.cubit().fetchTodayPending());
        QCOMPARE(f.state().stateStatus, StateStatus::failure);
        QCOMPARE(f.state().error, std::optional<QString>(QStringLiteral("خطای سرور با وضعیت 503")));
        QVERIFY(f.state().pendingOrders->isEmpty());
        // Loading the other list clears the error but leaves the pending list as it was: a single
        // load replaces its own list and no more.
        QCoro::waitFor(f.cubit().fetchTodayAccepted());
        QCOMPARE(f.state().stateStatus, StateStatus::success);
        QVERIFY(!f.state().error);
        QCOMPARE(f.state().acceptedCount(), 3);
        QVERIFY(f.state().pendingOrders->isEmpty());
    }

    // ---- history ----

    void historyPagesUntilTheLast()
    {
        Fixture f;
        // 55 orders at 20 a page make three pages of 20, 20 and 15.
        QCOMPARE(f.sim.seedOrders(45, int(kOwnStore), Json::object(), 20), 45); // 55 with the seed's
        // Setting the filter sends nothing. The plain fetch() calls that follow each ask for the
        // page after the current one and append it.
        f.cubit().setFilters(OrderFilterType::history);
        QCoro::waitFor(f.cubit().fetch());
        QCOMPARE(f.state().orders->size(), 20);
        QCOMPARE(f.state().currentPage, 1);
        QCOMPARE(f.state().lastPage, 3);
        QCoro::waitFor(f.cubit().fetch());
        QCoro::waitFor(f.cubit().fetch());
        QCOMPARE(f.state().orders->size(), 55);
        QCOMPARE(f.state().currentPage, 3);
        QCOMPARE(f.historyLoads(), 3);
        QVERIFY(f.requests("GET", QStringLiteral("orders")).last().query.startsWith(QStringLiteral("page=3&")));

        QCoro::waitFor(f.cubit().fetch()); // page 3 of 3: nothing more to ask for
        QCOMPARE(f.historyLoads(), 3);
        const OrderList loaded = f.state().orders;
        // A fresh start goes out even at the last page, and it replaces the 55 loaded orders with
        // the first 20 instead of appending to them.
        QCoro::waitFor(f.cubit().fetch(true));
        QCOMPARE(f.historyLoads(), 4);
        QCOMPARE(f.state().orders->size(), 20);
        QCOMPARE(f.state().currentPage, 1);
        // The same order heads the list again, so the reload really returned to the first page.
        QCOMPARE(f.state().orders->at(0), loaded->at(0));
    }

    void historyWithoutMetaIsOnePage()
    {
        Fixture f;
        f.answerNext("GET", QStringLiteral("orders"), listAnswer(Json::array({orderJson(7, "delivered")})));
        QCoro::waitFor(f.cubit().fetch());
        QCOMPARE(f.state().currentPage, 1);
        QCOMPARE(f.state().lastPage, 1);
        QCOMPARE(f.state().orders->size(), 1);
        // Page 1 of 1 has been reached, so the second call ends without a request.
        QCoro::waitFor(f.cubit().fetch());
        QCOMPARE(f.historyLoads(), 1);
    }

    void failedHistoryPages()
    {
        Fixture f;
        // The body has no general message, so the first text under errors is shown. With no page
        // loaded yet, the failure goes into error and the status becomes failure.
        f.answerNext("GET", QStringLiteral("orders"), 422, R"({"errors": {"from": ["تاریخ شروع نامعتبر است."]}})");
        QCoro::waitFor(f.cubit().fetch(true));
        QCOMPARE(f.state().stateStatus, StateStatus::failure);
        QCOMPARE(f.state().error, std::optional<QString>(text("تاریخ شروع نامعتبر است.")));
        // These 30 and the seed's ten make 40 orders, which is two pages of 20 and leaves a second
        // page to fail.
        QCOMPARE(f.sim.seedOrders(30, int(kOwnStore), Json::object(), 20), 30);
        f.cubit().setFilters(OrderFilterType::history);
        f.loadHistory();
        QCOMPARE(f.state().lastPage, 2);
        QVERIFY(!f.state().error);
        // An order with nothing but an id cannot be parsed, so a 200 answer still counts as a
        // failure. Because a page is already on screen, it is reported through uiMessage and the
        // status remains success.
        f.answerNext("GET", QStringLiteral("orders"), 200, R"({"status": 1, "data": [{"id": 1}]})");
        QCoro::waitFor(f.cubit().fetch());
        QCOMPARE(f.state().uiMessage, std::optional<QString>(texts::kParseFailure));
        QCOMPARE(f.state().orders->size(), 20); // the loaded page stays
        QVERIFY(!f.state().isLoadingMore);
        QCOMPARE(f.state().stateStatus, StateStatus::success);
    }

    void historyShowsQueuedSeenMarks()
    {
        Fixture f;
        f.queue.add(QStringLiteral("online:11"));
        f.queue.add(QStringLiteral("12")); // a bare id from an earlier version
        f.queue.add(QStringLiteral("online:13"));
        f.answerNext("GET", QStringLiteral("orders"),
                     listAnswer(Json::array({orderJson(11, "delivered"), orderJson(12, "delivered", ""),
                                             orderJson(13, "delivered", "2025-03-20T10:00:00Z"),
                                             orderJson(11, "delivered", nullptr, "phone")})));
        // The page is merged with the queue as it loads. An order gets the local mark when it is
        // queued and has no seen time of its own; for order 12 an empty string counts as none.
        // Order 13 keeps the time the platform gave.
        QCoro::waitFor(f.cubit().fetch(true));
        const OrderList orders = f.state().orders;
        QCOMPARE(orders->at(0).seenAt, std::optional<QString>(kLocalSeenMark));
        QCOMPARE(orders->at(1).seenAt, std::optional<QString>(kLocalSeenMark));
        QCOMPARE(orders->at(2).seenAt, std::optional<QString>(QStringLiteral("2025-03-20T10:00:00Z")));
        QVERIFY(!orders->at(3).isSeen()); // phone:11 is another order
    }

    // ---- lifetime ----

    void nothingHappensAfterClose()
    {
        Fixture f;
        f.cubit().requestRealtimeRefresh();
        QVERIFY(f.timer->active);
        f.repo.hold(Op::pending);
        // The timer was started first, so a pending refresh and a running load exist together when
        // the cubit closes. Both have to be stopped.
        run(f.cubit().fetchTodayOrders()); // a load runs beside the waiting timer
        QTRY_VERIFY(f.repo.isWaiting(Op::pending));
        const int emits = f.emits;
        f.cubit().close();
        QVERIFY(!f.timer->active);
        QVERIFY(!fire(*f.timer));
        QVERIFY(!f.cubit().hasPendingRefresh());
        f.repo.release(Op::pending);
        // The absence of an emit cannot be polled for, so the released answer gets 50 ms in which
        // it could wrongly take effect.
        QTest::qWait(50);
        QCOMPARE(f.emits, emits);
        // The state stays as it was at closing, in the middle of a load. Calls after closing
        // neither emit nor send, and a status change answers false.
        QCOMPARE(f.state().stateStatus, StateStatus::loading);
        f.cubit().requestRealtimeRefresh();
        QCoro::waitFor(f.cubit().fetch(true));
        QVERIFY(!QCoro::waitFor(
            f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 20)));
        QVERIFY(!f.timer->active);
        QCOMPARE(f.emits, emits);
        QCOMPARE(f.historyLoads(), 0);
        QCOMPARE(f.statusRequests(QStringLiteral("48301")), 0);
    }

    void deletedMidRequest()
    {
        Fixture f;
        f.loadToday();
        f.repo.hold(Op::history);
        f.repo.hold(Op::seen);
        f.repo.hold(Op::status);
        // Makes the seen report fail, so that there is something to queue once the cubit has gone.
        f.answerNext("POST", QStringLiteral("orders/48302/seen"), 500, R"({"message": "x"})");
        run(f.cubit().fetch(true));
        run(f.cubit().markSeen(QStringLiteral("48302"), QStringLiteral("online")));
        // The outcome is kept outside the cubit, so the test can read what the caller received
        // after the cubit was deleted.
        auto status = velmora::test::start(
            f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 20));
        QTRY_VERIFY(f.repo.isWaiting(Op::history) && f.repo.isWaiting(Op::seen) && f.repo.isWaiting(Op::status));
        QPointer<OrdersCubit> gone = f.holder.get();
        // Three coroutines are suspended inside the cubit at this moment. When resumed they must
        // notice that it has gone and leave its members alone; the repository and the queue belong
        // to the fixture and are still there.
        f.holder.reset();
        QVERIFY(!gone);
        f.repo.release(Op::history);
        f.repo.release(Op::seen);
        f.repo.release(Op::status);
        QTRY_VERIFY(status->done);
        // The caller is not left waiting: the task completes, and without a cubit to apply the
        // change its result is false.
        QCOMPARE(status->value, std::optional<bool>(false));
        // The failed seen report is still recorded for the history of a later page.
        QCOMPARE(f.queue.read(), QStringList{QStringLiteral("online:48302")});
    }

    // ---- status changes ----

    void confirmMovesTheOrderToAccepted()
    {
        Fixture f;
        f.loadToday();
        // A today load that was running during the change must not bring the order back.
        f.repo.hold(Op::pending);
        run(f.cubit().fetchTodayPending());
        QTRY_VERIFY(f.repo.isWaiting(Op::pending));
        QVERIFY(QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 30)));
        QVERIFY(!find(f.state().pendingOrders, QStringLiteral("online:48301")));
        // The confirmed order goes to the front of the accepted list, with the minutes just chosen
        // and the time from the fixture's clock. The list grows from the seed's three to four.
        const OrderSummary first = f.state().acceptedOrders->at(0);
        QCOMPARE(first.key(), QStringLiteral("online:48301"));
        QCOMPARE(first.status, OrderStatus::accepted);
        QCOMPARE(first.deliveryTime, 30);
        QCOMPARE(first.sellerConfirmedAt, std::optional<QString>(QStringLiteral("2025-03-21T10:15:30.250")));
        QCOMPARE(f.state().acceptedCount(), 4);
        JCOMPARE(f.order("online", 48301)["delivery_time"], 30);
        // The held load was asked for before the confirm, so its answer may still list the order
        // as pending. It is dropped, though the status must still leave loading.
        f.repo.release(Op::pending);
        QTRY_COMPARE(f.state().stateStatus, StateStatus::success);
        QVERIFY(!find(f.state().pendingOrders, QStringLiteral("online:48301")));

        // The order has already been confirmed by the store, so a repeat is refused with a message
        // and without a request. The count of status requests stays at 1.
        QVERIFY(!QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 30)));
        QCOMPARE(f.state().uiMessage, std::optional<QString>(order_texts::kAlreadyUpdated));
        QCOMPARE(f.statusRequests(QStringLiteral("48301")), 1);
    }

    // The platform's address answers with a redirect to another host, which would take anything
    // for a success. That host hears nothing: the pending list keeps what the platform gave, the
    // confirm fails, the order stays pending there and here, and confirming it again is sent.
    void aRedirectToAnotherHostReachesNothingThere()
    {
        Fixture f;
        f.loadToday();
        const OrderList pending = f.state().pendingOrders;
        QVERIFY(find(pending, QStringLiteral("online:48301")));
        owner_sim::Simulator elsewhere;
        QVERIFY(elsewhere.start(0) > 0);
        // Scripts a 301 on the platform and a matching success on the other host. That success is
        // offered for GET as well as the original method, because a client that follows a 301 may
        // turn a PATCH into a GET; either way it would look like success and reach the other
        // host's log.
        auto redirectTo = [&](const QByteArray &method, const QString &apiPath) {
            const QString path = QStringLiteral("/api/owner/v4/") + apiPath;
            owner_sim::ScriptedAnswer moved = SimFixture::answer(301, {});
            moved.headers.append({"Location", elsewhere.baseUrl().resolved(QUrl(path)).toEncoded()});
            f.sim.pushAnswer(method, path, moved);
            for (const QByteArray &m : {QByteArray("GET"), method})
                elsewhere.pushAnswer(m, path, SimFixture::answer(200, R"({"status":1,"data":[]})"));
        };
        redirectTo("GET", QStringLiteral("orders/today/pending"));
        redirectTo("PATCH", QStringLiteral("orders/48301/status"));

        QCoro::waitFor(f.cubit().fetchTodayPending());
        QCOMPARE(f.state().stateStatus, StateStatus::failure);
        QCOMPARE(f.state().error, std::optional<QString>(QStringLiteral("خطای سرور با وضعیت 301")));
        QCOMPARE(f.state().pendingOrders, pending);

        // The scripted redirect makes the change fail after sending. The order must stay in the
        // pending list and be free again, or the repeat below would be refused.
        QVERIFY(!QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 20)));
        QCOMPARE(f.state().uiMessage, std::optional<QString>(QStringLiteral("خطای سرور با وضعیت 301")));
        QVERIFY(find(f.state().pendingOrders, QStringLiteral("online:48301")));
        JCOMPARE(f.order("online", 48301)["status"], "pending");
        // A redirect followed would have been answered before the request ended.
        QCOMPARE(elsewhere.requestLog().size(), 0);

        // The scripted answers are used up, so this attempt reaches the simulator's own handling.
        // It is the second status request and the first to succeed.
        QVERIFY(QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 20)));
        // The redirect was treated as an ordinary server error and did not end the session.
        QVERIFY(f.session.hasToken());
        QCOMPARE(f.statusRequests(QStringLiteral("48301")), 2);
        JCOMPARE(f.order("online", 48301)["status"], "accepted");
    }

    void rejectOnlyLeavesPending()
    {
        Fixture f;
        f.loadToday();
        const OrderList accepted = f.state().acceptedOrders;
        QVERIFY(QCoro::waitFor(f.cubit().orderStatus(OrderAction::reject, QStringLiteral("9101"), QStringLiteral("phone"),
                                                     std::nullopt, RejectReason::storeClosed)));
        QVERIFY(!find(f.state().pendingOrders, QStringLiteral("phone:9101")));
        // Identity is compared, not just content: a reject must not rebuild the accepted list.
        QCOMPARE(f.state().acceptedOrders, accepted);
        // The reason is sent as a number, and storeClosed reaches the simulator as 5.
        JCOMPARE(f.order("phone", 9101)["_reject_reason"], 5);
    }

    void refusedBeforeSending_data()
    {
        // The action travels as an int, which needs no metatype registration for the enum, and is
        // cast back in the test.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("confirm without minutes") << int(OrderAction::confirm) << order_texts::kChooseMinutes;
        QTest::newRow("reject without reason") << int(OrderAction::reject) << order_texts::kChooseRejectReason;
    }

    void refusedBeforeSending()
    {
        QFETCH(int, action);
        QFETCH(QString, expected);
        Fixture f;
        f.loadToday();
        // Order 48301 is pending and could be changed, so the missing minutes or reason is what
        // causes the refusal. It is decided locally and nothing is sent.
        QVERIFY(!QCoro::waitFor(f.cubit().orderStatus(OrderAction(action), QStringLiteral("48301"), QStringLiteral("online"))));
        QCOMPARE(f.state().uiMessage, std::optional<QString>(expected));
        QCOMPARE(f.statusRequests(QStringLiteral("48301")), 0);
    }

    void platformDeliveredConfirmSendsNoMinutes()
    {
        Fixture f;
        f.activate(kPlatformStore);
        f.loadToday();
        // Leaving out the minutes is accepted here because the platform delivers this order; for
        // 48301 the same call is refused with a request to choose them.
        QVERIFY(QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("52110"), QStringLiteral("online"))));
        // The exact body is compared, so a delivery time sent as null or 0 would fail the test
        // too.
        QCOMPARE(f.requests("PATCH", QStringLiteral("orders/52110/status")).last().body,
                 QByteArray(R"({"action":"confirm","source":"online"})"));
        const auto copy = find(f.state().acceptedOrders, QStringLiteral("online:52110"));
        // With no minutes chosen, the moved order keeps the delivery time that the platform holds
        // for it.
        QCOMPARE(copy->deliveryTime, f.order("online", 52110)["delivery_time"].get<qint64>());
        QCOMPARE(copy->status, OrderStatus::accepted);
    }

    void confirmOfAnOrderAlreadyAcceptedAddsNoCopy()
    {
        Fixture f;
        // Order 21 is in both lists at once, as can happen when the platform accepts it between
        // the two answers.
        f.answerNext("GET", QStringLiteral("orders/today/pending"), listAnswer(Json::array({orderJson(21, "pending")})));
        f.answerNext("GET", QStringLiteral("orders/today/accepted"),
                     listAnswer(Json::array({orderJson(21, "accepted"), orderJson(22, "accepted")})));
        f.loadToday();
        f.answerNext("PATCH", QStringLiteral("orders/21/status"), Json{{"status", 1}});
        QVERIFY(QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("21"), QStringLiteral("online"), 15)));
        QVERIFY(f.state().pendingOrders->isEmpty());
        // The existing entry is updated in place, with the new minutes and confirmation time.
        // Adding the order at the front as usual would have shown it twice.
        QCOMPARE(keysOf(f.state().acceptedOrders), (QStringList{QStringLiteral("online:21"), QStringLiteral("online:22")}));
        QVERIFY(f.state().acceptedOrders->at(0).sellerConfirmedAt.has_value());
        QCOMPARE(f.state().acceptedOrders->at(0).deliveryTime, 15);
    }

    void aSecondTapSendsNothing()
    {
        Fixture f;
        f.loadToday();
        QSignalSpy changes(f.holder.get(), &CubitBase::changed);
        f.repo.hold(Op::status);
        auto first = velmora::test::start(
            f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 20));
        // A reject of another order may run beside the confirm, since the guard works per order.
        // The two loading flags are separate for the same reason.
        auto reject = velmora::test::start(f.cubit().orderStatus(OrderAction::reject, QStringLiteral("48302"),
                                                                 QStringLiteral("online"), std::nullopt, RejectReason::noResponse));
        QTRY_VERIFY(f.repo.isWaiting(Op::status));
        QVERIFY(f.state().isLoadingConfirm && f.state().isLoadingReject);
        const qsizetype before = changes.size();
        auto second = velmora::test::start(
            f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 20));
        // Checked without running the event loop: the second tap must be refused at once, before
        // any suspension, and without an emit.
        QVERIFY(second->done);
        QCOMPARE(second->value, std::optional<bool>(false));
        QCOMPARE(changes.size(), before);
        // Opens the gate for both waiting changes, so the confirm and the reject can finish
        // together.
        f.repo.release(Op::status);
        QTRY_VERIFY(first->done && reject->done);
        QCOMPARE(first->value, std::optional<bool>(true));
        QCOMPARE(reject->value, std::optional<bool>(true));
        QCOMPARE(f.statusRequests(QStringLiteral("48301")), 1);
        QVERIFY(!f.state().isLoadingConfirm && !f.state().isLoadingReject);
    }

    void refusalsReloadOnConflict_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("409") << 409 << QByteArray(R"({"message": "وضعیت این سفارش قبلاً تغییر کرده است."})")
                             << text("وضعیت این سفارش قبلاً تغییر کرده است.") << true;
        QTest::newRow("404") << 404 << QByteArray(R"({"message": "سفارش یافت نشد."})") << text("سفارش یافت نشد.") << true;
        QTest::newRow("422") << 422 << QByteArray(R"({"message": "زمان نامعتبر"})") << text("زمان نامعتبر") << true;
        QTest::newRow("500") << 500 << QByteArray(R"({"message": "خطای داخلی"})") << text("خطای داخلی") << false;
        // The HTTP status is a success, but the body's own status is not 1, so the change has
        // failed. The body has no message and the general text is shown. As with the 500, this
        // says nothing about the order having changed, so no reload follows.
        QTest::newRow("status 2") << 200 << QByteArray(R"({"status": 2})") << order_texts::kStatusUpdateFailed << false;
    }

    void refusalsReloadOnConflict()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, reloads);
        Fixture f;
        f.loadToday();
        // The platform moved the order on meanwhile.
        f.sim.updateOrder(QStringLiteral("online"), 48301, Json{{"status", "accepted"}});
        // The scripted refusal replaces the simulator's own answer, so each row controls the
        // status while the order has really moved on underneath.
        f.answerNext("PATCH", QStringLiteral("orders/48301/status"), status, body);
        QVERIFY(!QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("48301"), QStringLiteral("online"), 20)));
        QCOMPARE(f.state().uiMessage, std::optional<QString>(message));
        // 409, 404 and 422 suggest that the shown order is out of date, so the today lists are
        // loaded once more and the order leaves pending. After the other failures it stays, ready
        // for another try.
        QCOMPARE(f.todayLoads(), reloads ? 1 : 0);
        QCOMPARE(find(f.state().pendingOrders, QStringLiteral("online:48301")).has_value(), !reloads);
        QVERIFY(!f.state().isLoadingConfirm);
    }

    // ---- seen marks ----

    void aFailedSeenReportStaysShownAndQueued()
    {
        Fixture f;
        f.loadToday();
        f.loadHistory();
        // The order has to be in the history as well as in pending, or the check that both lists
        // are marked would prove nothing.
        QVERIFY(find(f.state().orders, QStringLiteral("online:48303")));
        const OrderList accepted = f.state().acceptedOrders;
        f.repo.hold(Op::seen);
        f.answerNext("POST", QStringLiteral("orders/48303/seen"), 500, R"({"message": "ثبت نشد"})");
        // The task runs up to its first suspension inside this call, so the marks can be checked
        // straight away, without waiting for an answer.
        run(f.cubit().markSeen(QStringLiteral("48303"), QStringLiteral("online")));
        // Shown at once in both lists, before the answer.
        QCOMPARE(find(f.state().pendingOrders, QStringLiteral("online:48303"))->seenAt, std::optional<QString>(kLocalSeenMark));
        QCOMPARE(find(f.state().orders, QStringLiteral("online:48303"))->seenAt, std::optional<QString>(kLocalSeenMark));
        QCOMPARE(f.state().acceptedOrders, accepted); // unchanged lists keep their identity
        QVERIFY(f.state().pendingSeenIds.contains(QStringLiteral("online:48303")));
        QTRY_VERIFY(f.repo.isWaiting(Op::seen));
        run(f.cubit().markSeen(QStringLiteral("48303"), QStringLiteral("online"))); // while it runs: nothing
        f.repo.release(Op::seen);
        // The id moves from pendingSeenIds to failedSeenIds, while the order stays marked and its
        // key goes into the queue. A later history load can then show it as seen although the
        // platform does not know.
        QTRY_VERIFY(f.state().failedSeenIds.contains(QStringLiteral("online:48303")));
        QVERIFY(f.state().pendingSeenIds.isEmpty());
        QCOMPARE(f.state().markSeenError, std::optional<QString>(text("ثبت نشد")));
        QCOMPARE(find(f.state().pendingOrders, QStringLiteral("online:48303"))->seenAt, std::optional<QString>(kLocalSeenMark));
        QCOMPARE(f.queue.read(), QStringList{QStringLiteral("online:48303")});
        QCOMPARE(f.count("POST", QStringLiteral("orders/48303/seen")), 1);

        // A later success removes the key and a bare id an earlier version queued.
        f.queue.add(QStringLiteral("48303"));
        // No scripted failure is left, so the report succeeds. A failed id may be reported again,
        // unlike one that is still under way.
        QCoro::waitFor(f.cubit().markSeen(QStringLiteral("48303"), QStringLiteral("online")));
        QVERIFY(f.state().failedSeenIds.isEmpty());
        QCOMPARE(f.queue.read(), QStringList());
        QVERIFY(f.order("online", 48303)["seen_at"].is_string());
        QCOMPARE(f.state().markSeenError, std::optional<QString>(text("ثبت نشد"))); // never cleared
    }

    void markSeenOfAnUnknownOrderDoesNothing()
    {
        Fixture f;
        f.loadToday();
        const int emits = f.emits;
        // The id 48301 is loaded, but as an online order; under "phone" it is unknown. An unknown
        // order gives no emit, no request and so nothing to queue.
        QCoro::waitFor(f.cubit().markSeen(QStringLiteral("48301"), QStringLiteral("phone")));
        QCoro::waitFor(f.cubit().markSeen(QStringLiteral("1"), QStringLiteral("online")));
        QCOMPARE(f.emits, emits);
        QVERIFY(f.sim.requestLog().isEmpty());
    }

    // ---- filters ----

    void validateFilters_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("message");
        const QDate day(2025, 3, 21);
        QTest::newRow("neither") << QDateTime() << QDateTime() << order_texts::kFromMissing;
        QTest::newRow("no end") << QDateTime(day, QTime(9, 0)) << QDateTime() << order_texts::kToMissing;
        // Dates are compared without their times: from 23:00 to 01:00 on one day is valid. In the
        // next row the start is a single minute after the end, but on the following day, and is
        // refused.
        QTest::newRow("same day, later time") << QDateTime(day, QTime(23, 0)) << QDateTime(day, QTime(1, 0)) << QString();
        QTest::newRow("next day") << QDateTime(day.addDays(1), QTime(0, 0)) << QDateTime(day, QTime(23, 59)) << order_texts::kFromAfterTo;
        QTest::newRow("a week") << QDateTime(day, QTime(0, 0)) << QDateTime(day.addDays(7), QTime(0, 0)) << QString();
    }

    void validateFilters()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, message);
        Fixture f;
        // An invalid QDateTime in a row means that the date is not chosen, so its setter is not
        // called.
        if (from.isValid())
            f.cubit().setFromDate(from);
        if (to.isValid())
            f.cubit().setToDate(to);
        // Counted after the setters, which may emit themselves, so the two calls of
        // validateFilters() account for the whole difference.
        const int emits = f.emits;
        QCOMPARE(f.cubit().validateFilters(), message.isEmpty());
        QCOMPARE(f.state().uiMessage, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        // Each press is heard, even when it repeats the last message.
        f.cubit().validateFilters();
        QCOMPARE(f.emits, emits + 2);
    }

    void filterSetters()
    {
        Fixture f;
        f.cubit().setStatus(OrderStatus::delivered);
        f.cubit().validateFilters();
        QVERIFY(f.state().uiMessage);
        // Without a second argument the chosen status is kept. Passing one, as further down,
        // replaces it.
        f.cubit().setFilters(OrderFilterType::history);
        QVERIFY(!f.state().uiMessage); // any setter clears a validation message
        QCOMPARE(f.state().orderStatus, std::optional<OrderStatus>(OrderStatus::delivered));
        QCOMPARE(f.state().filterType, OrderFilterType::history);
        f.cubit().setFilters(OrderFilterType::today, OrderStatus::pending);
        QCOMPARE(f.state().orderStatus, std::optional<OrderStatus>(OrderStatus::pending));
        f.cubit().setFromDate(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        f.cubit().setToDate(QDateTime(QDate(2025, 3, 2), QTime(0, 0)));
        f.cubit().clearFrom();
        QVERIFY(!f.state().from && f.state().to);
        f.cubit().clearTo();
        f.cubit().setStatus(std::nullopt);
        QVERIFY(!f.state().to && !f.state().orderStatus);
        QCOMPARE(f.historyLoads() + f.todayLoads(), 0); // none of them loads
    }

    void historySendsTheFilter()
    {
        Fixture f;
        f.cubit().setFilters(OrderFilterType::history, OrderStatus::rejected);
        // The range follows the real date, not the fixture's fixed clock, and must take in the
        // seed's rejected order that is expected at the end.
        f.cubit().setFromDate(QDateTime(QDate::currentDate().addDays(-5), QTime(0, 0)));
        f.cubit().setToDate(QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCoro::waitFor(f.cubit().fetch(true));
        const QString query = f.requests("GET", QStringLiteral("orders")).last().query;
        QVERIFY2(query.contains(QStringLiteral("&status=rejected&from=")), qPrintable(query));
        QVERIFY(query.endsWith(QStringLiteral("&type=history")));
        QCOMPARE(keysOf(f.state().orders), QStringList{QStringLiteral("online:48275")});
    }

    // ---- mended faults ----

    // The platform accepted the order for its courier; the store still confirms it, without
    // minutes, from the accepted list.
    void confirmOfAPlatformAcceptedOrder_data()
    {
        // The store's confirmation time is written in local time, whatever form the clock gives.
        QTest::addColumn<QDateTime>("clock");
        QTest::addColumn<QString>("confirmedAt");
        // This value is already in local time, so it is written as it stands, whatever the zone of
        // the machine.
        QTest::newRow("in the morning") << QDateTime(QDate(2025, 3, 21), QTime(10, 15, 30, 250))
                                        << QStringLiteral("2025-03-21T10:15:30.250");
        // At three and a half hours ahead of UTC, 20:15:30 becomes 23:45:30 on the same day. On a
        // machine running in UTC the hour stays, which is why two results are given.
        QTest::newRow("a quarter to midnight, in UTC")
            << QDateTime(QDate(2025, 3, 21), QTime(20, 15, 30, 250), Qt::UTC)
            << velmora_test::byZone(QStringLiteral("2025-03-21T23:45:30.250"), QStringLiteral("2025-03-21T20:15:30.250"));
        // Half an hour later the same shift passes midnight: 20:45:30 on the 21st becomes 00:15:30
        // on the 22nd. Converting the time without the date would fail here.
        QTest::newRow("a quarter past midnight, in UTC")
            << QDateTime(QDate(2025, 3, 21), QTime(20, 45, 30, 250), Qt::UTC)
            << velmora_test::byZone(QStringLiteral("2025-03-22T00:15:30.250"), QStringLiteral("2025-03-21T20:45:30.250"));
    }
    void confirmOfAPlatformAcceptedOrder()
    {
        QFETCH(QDateTime, clock);
        QFETCH(QString, confirmedAt);
        Fixture f;
        // Set before the confirm, which is when the cubit asks for the time.
        f.now = clock;
        f.activate(kPlatformStore);
        f.loadToday();
        const auto waiting = find(f.state().acceptedOrders, QStringLiteral("online:52107"));
        // These are the conditions that make an accepted order confirmable: the store has not
        // confirmed it yet, and the platform delivers it.
        QVERIFY(waiting && !waiting->sellerConfirmedAt && waiting->isDeliveryByPlatform);
        // The order is found in the accepted list, not in pending, and no minutes are needed.
        QVERIFY(QCoro::waitFor(f.cubit().orderStatus(OrderAction::confirm, QStringLiteral("52107"), QStringLiteral("online"))));
        const auto confirmed = find(f.state().acceptedOrders, QStringLiteral("online:52107"));
        QCOMPARE(confirmed->sellerConfirmedAt, std::optional<QString>(confirmedAt));
        QCOMPARE(confirmed->deliveryTime, waiting->deliveryTime);
        // The entry is updated where it is, so the count stays at two and the delivery time is
        // unchanged.
        QCOMPARE(f.state().acceptedCount(), 2);
        QVERIFY(f.order("online", 52107)["seller_confirmed_at"].is_string());
        QVERIFY(!f.state().uiMessage);
    }

    // The server answers for the store active when it reads the request: a page asked for
    // one store and answered after a switch is not shown.
    void historyOfAnotherStoreIsDropped()
    {
        Fixture f;
        f.repo.hold(Op::history);
        run(f.cubit().fetch(true));
        QTRY_VERIFY(f.repo.isWaiting(Op::history));
        // The context changes between request and answer. The cubit has to compare the store it
        // asked for with the one it finds when the answer arrives.
        f.store = OrdersStoreContext{kPlatformStore, false};
        f.repo.release(Op::history);
        // Dropping the page is neither a success nor a failure: the status goes back to initial
        // and the page to 0, so the next fetch starts at the first page.
        QTRY_COMPARE(f.state().stateStatus, StateStatus::initial);
        QVERIFY(f.state().orders->isEmpty());
        QCOMPARE(f.state().currentPage, 0);

        f.store = OrdersStoreContext{kPlatformStore, true}; // a switch under way: nothing is asked
        QCoro::waitFor(f.cubit().fetch(true));
        // Still the one request from before the switch.
        QCOMPARE(f.historyLoads(), 1);
        QCOMPARE(f.state().stateStatus, StateStatus::initial);

        f.store = OrdersStoreContext{kPlatformStore, false};
        // The simulator has to change store as well, since it answers for its own active store and
        // not for the fixture's context.
        f.activate(kPlatformStore);
        QCoro::waitFor(f.cubit().fetch(true));
        QCOMPARE(f.state().stateStatus, StateStatus::success);
        for (const OrderSummary &o : *f.state().orders)
            QCOMPARE(o.storeName, text("برگرلند شعبه سعادت‌آباد"));
    }
};

// Supplies a main() with a QCoreApplication: the waits and replies need an event loop, but no
// display. The moc output is included after it because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestOrdersCubit)
#include "tst_orders_cubit.moc"
