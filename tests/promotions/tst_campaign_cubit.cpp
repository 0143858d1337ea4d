// The campaign repository and state holder against the simulator: exact requests, the
// answers' envelopes, the holder across store switches, viewed marks, stale versions and
// the reload after a refused answer.

#include "campaign_test_support.h"

#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/domain/campaign_texts.h"

#include <QSignalSpy>
#include <QTest>

using namespace campaign_test;
using namespace std::chrono_literals;

namespace {

// A stopwatch the test moves.
struct ManualElapsed {
    // The count lives behind a shared pointer so that the test and the closures from source() read
    // the same number: `*elapsed.ms += 1500` moves the clock of a cubit that was built earlier.
    std::shared_ptr<qint64> ms = std::make_shared<qint64>(0);
    [[nodiscard]] ElapsedSource source() const
    {
        // The closure captures the pointer and not `this`, so the count stays alive as long as a
        // cubit holds the source, whatever happens to this struct.
        auto p = ms;
        return [p] { return *p; };
    }
};

} // namespace

// Each test function builds its own CampaignFixture, which seeds the campaigns, signs in and
// empties the request log, so none relies on another having run. Calls that return a task are run
// to their end with QCoro::waitFor; the QTRY_ macros serve where a store switch or a signal starts
// the request and there is no task to wait for. Checks that nothing was sent clear the log first,
// so that earlier loads don't count.
class TestCampaignCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repositoryRequests()
    {
        CampaignFixture f;
        const auto page = QCoro::waitFor(f.repository.list(2));
        QVERIFY(page.isSuccess);
        QCOMPARE(page.data->currentPage, 2);
        // value(0) gives a default-constructed entry when nothing was logged, so a missing request
        // fails the comparison instead of reading past the end of the list.
        QCOMPARE(f.calls("GET").value(0).query, QStringLiteral("page=2"));

        const auto notices = QCoro::waitFor(f.repository.notices(7));
        QVERIFY(notices.isSuccess);
        QCOMPARE(f.requests("GET", QStringLiteral("/api/owner/v4/campaign-notifications")).value(0).query,
                 QStringLiteral("after_id=7"));

        const auto detail = QCoro::waitFor(f.repository.detail(2));
        QVERIFY(detail.isSuccess);
        const CampaignProduct item = detail.data->invitation.items[0];
        // The answer carries the version just read from the detail. The simulator takes it and
        // raises the item's version by one, so a second answer would need the version out of this
        // reply.
        const auto answered = QCoro::waitFor(f.repository.respond(2, item.id, Json{{"action", "reject"}, {"version", item.version}}));
        QVERIFY(answered.isSuccess);
        const auto posted = f.calls("POST", QStringLiteral("/2/products/%1/respond").arg(item.id));
        QCOMPARE(posted.size(), 1);
        // Both sides are compared as parsed JSON, so key order and spacing in the sent body don't
        // matter.
        QVERIFY(Json::parse(posted[0].body.toStdString()) == (Json{{"action", "reject"}, {"version", item.version}}));
        QCOMPARE(answered.data->invitation.items[0].version, item.version + 1);

        QVERIFY(QCoro::waitFor(f.repository.viewed(1)).isSuccess);
        QVERIFY(f.calls("POST", QStringLiteral("/1/viewed"))[0].body.isEmpty());
        QVERIFY(QCoro::waitFor(f.repository.opportunities(1)).isSuccess);
        const auto products = QCoro::waitFor(f.repository.requestProducts(51));
        QVERIFY(products.isSuccess);
        QCOMPARE(products.data->storeId, kStore);
        QVERIFY(!products.data->products.isEmpty());
        QVERIFY(QCoro::waitFor(f.repository.products(1)).isSuccess);
        const auto attention = QCoro::waitFor(f.repository.attention());
        QVERIFY(attention.isSuccess);
        // There are two levels here: `data` says that the call gave an answer, and the value
        // inside says whether there is an attention. The seeded campaigns have one.
        QVERIFY(*attention.data);
    }

    void repositoryFailures()
    {
        CampaignFixture f;
        // 200 with "status" 0 is a failure carrying the server's message.
        f.answerNext("GET", kInvitations, 200, R"({"status":0,"message":"دسترسی ندارید"})");
        auto list = QCoro::waitFor(f.repository.list());
        QVERIFY(!list.isSuccess);
        QCOMPARE(list.message, std::optional<QString>(QStringLiteral("دسترسی ندارید")));
        // A page without pagination is unreadable, not the campaign fallback.
        f.answerNext("GET", kInvitations, 200,
                     R"({"status":1,"invitations":[],"unseen_count":0,"server_time":"2026-12-15T10:00:00Z"})");
        list = QCoro::waitFor(f.repository.list());
        QCOMPARE(list.message, std::optional<QString>(texts::kParseFailure));
        // The result keeps the HTTP code even though the body could not be read, so a status of
        // 200 alone doesn't mean success; isSuccess has to be checked.
        QCOMPARE(list.statusCode, std::optional<int>(200));
        // The attention null is a success without data inside.
        f.answerNext("GET", kInvitations + QStringLiteral("/attention"), 200, R"({"status":1,"attention":null})");
        const auto attention = QCoro::waitFor(f.repository.attention());
        QVERIFY(attention.isSuccess);
        QVERIFY(!*attention.data);
        // A stale version is refused with 422 and the server's message.
        const auto answered = QCoro::waitFor(f.repository.respond(1, 701, Json{{"action", "accept"}, {"version", 99}}));
        QCOMPARE(answered.statusCode, std::optional<int>(422));
        QVERIFY(answered.message && !answered.message->isEmpty());
        // This body gives store_id as the text "101" and not as a number; the result is a parse
        // failure, with no conversion.
        f.answerNext("GET", kInvitations + QStringLiteral("/opportunities/51/products"), 200,
                     R"({"status":1,"store_id":"101","products":[]})");
        QCOMPARE(QCoro::waitFor(f.repository.requestProducts(51)).message, std::optional<QString>(texts::kParseFailure));
    }

    void listAcrossStoreSwitch()
    {
        CampaignFixture f;
        // Without an invitation id the cubit holds the list; with one, as in the tests below, it
        // holds that invitation's detail. The null pointer means that no CampaignUpdates is
        // attached.
        CampaignCubit cubit(f.repository, f.stores, std::nullopt, nullptr);
        QCoro::waitFor(cubit.load());
        QCOMPARE(cubit.state().list.size(), 10);
        QCOMPARE(cubit.state().lastPage, 2);
        QVERIFY(cubit.state().unseen >= 2);
        // load(true) appends the next page to the held ones: 10 entries from page 1 and 2 from
        // page 2 make 12, and page 2 equals lastPage, so the next such call has nothing to fetch.
        QCoro::waitFor(cubit.load(true));
        QCOMPARE(cubit.state().list.size(), 12);
        f.sim.clearRequestLog();
        QCoro::waitFor(cubit.load(true)); // the last page: nothing is sent
        QVERIFY(f.calls("GET").isEmpty());

        // A first page of store 101 held back while the owner switches to 102.
        f.answerNext("GET", kInvitations, 200, f.liveBody(QStringLiteral("?page=1")), 400);
        // Waiting for this load would finish it before the switch. Started this way, it is still
        // open when the active store changes.
        fireAndForget(cubit.load(), QStringLiteral("test.load"));
        // The load has to be under way before the switch, or there would be no late answer to
        // drop.
        QTRY_VERIFY(cubit.state().loading);
        QVERIFY(f.switchTo(kOtherStore));
        QCOMPARE(cubit.state().storeId, std::optional<qint64>(kOtherStore));
        // The store id has changed by the time the switch returns, but the list of 102 comes from
        // a reload that the switch started, hence the retrying check.
        QTRY_COMPARE(cubit.state().list.size(), 1);
        // The wait must outlast the 400 given to the scripted answer; a shorter one would let the
        // checks below pass before the old page had arrived.
        QTest::qWait(600); // the late page of 101 arrives and is dropped
        QCOMPARE(cubit.state().list.size(), 1);
        QCOMPARE(cubit.state().list[0].storeId, kOtherStore);
        QVERIFY(!cubit.state().error);
    }

    void listOfAnotherStore()
    {
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, std::nullopt, nullptr);
        QCoro::waitFor(cubit.load());
        const qsizetype before = cubit.state().list.size();
        QVERIFY(f.switchTo(kOtherStore));
        // Fetched while 102 is active, so this is a genuine page of the other store, kept to be
        // replayed after switching back.
        const QByteArray page102 = f.liveBody(QStringLiteral("?page=1"));
        QVERIFY(f.switchTo(kStore));
        // The switch back starts a reload of its own. It has to be finished before the page is
        // scripted, or it could take the scripted answer in place of the load under test.
        QTRY_COMPARE(cubit.state().list.size(), before);
        f.answerNext("GET", kInvitations, 200, page102);
        QCoro::waitFor(cubit.load());
        QCOMPARE(cubit.state().error, std::optional<QString>(campaign_texts::storeChangedReload));
        // The foreign page is refused as a whole: the error is set and the entries held before
        // stay as they were.
        QCOMPARE(cubit.state().list.size(), before);
    }

    // Only an applied invitation without a viewed mark is marked viewed, once.
    void viewedMarks_data()
    {
        QTest::addColumn<qint64>("invitation");
        QTest::addColumn<int>("viewedPosts");
        // An empty error stands for a successful load: viewedMarks() derives from it whether a
        // detail must be present.
        QTest::addColumn<QString>("error");
        QTest::newRow("new") << qint64(1) << 1 << QString();
        QTest::newRow("seen before") << qint64(2) << 0 << QString();
        QTest::newRow("another store's") << qint64(13) << 0 << campaign_texts::otherStoreInvitation;
        QTest::newRow("unknown") << qint64(999) << 0 << QStringLiteral("دعوت پیدا نشد.");
    }
    void viewedMarks()
    {
        QFETCH(qint64, invitation);
        QFETCH(int, viewedPosts);
        QFETCH(QString, error);
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, invitation, nullptr);
        QCoro::waitFor(cubit.load());
        // The mark may go out after the load: waited for; then no second one comes (a request
        // started with the first would arrive within a few turns of the loop; 50 ms is many).
        QTRY_COMPARE(f.calls("POST", QStringLiteral("/%1/viewed").arg(invitation)).size(), viewedPosts);
        QTest::qWait(50);
        QCOMPARE(f.calls("POST", QStringLiteral("/%1/viewed").arg(invitation)).size(), viewedPosts);
        QCOMPARE(cubit.state().error.value_or(QString()), error);
        // The two go together: a detail without an error, or an error and no detail.
        QCOMPARE(bool(cubit.state().detail), error.isEmpty());
        if (viewedPosts)
            QVERIFY(cubit.state().detail->viewedAt);
        if (invitation == 13)
            QVERIFY(f.simInvitation(13)["viewed_at"].is_null());
    }

    void staleVersionSendsNothing()
    {
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, qint64(1), nullptr);
        QCoro::waitFor(cubit.load());
        // A copy of the held item, raised by one version, stands for terms that differ from those
        // the cubit holds. respond() compares the two before sending, so the refusal comes without
        // a request.
        CampaignProduct stale = cubit.state().detail->items[0];
        stale.version += 1;
        f.sim.clearRequestLog();
        QVERIFY(!QCoro::waitFor(cubit.respond(stale, QStringLiteral("accept"))));
        QCOMPARE(cubit.state().message, std::optional<QString>(campaign_texts::termsChanged));
        QVERIFY(f.sim.requestLog().isEmpty());
    }

    // The server refused with 422: its message, then the reloaded invitation; a 500 only tells.
    void refusedAnswers()
    {
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, qint64(2), nullptr);
        QCoro::waitFor(cubit.load());
        const CampaignProduct item = cubit.state().detail->items[0];
        // The item changes in the simulator behind the cubit's back. The cubit still holds the old
        // version, so its own check passes, the request goes out, and the server is the one that
        // refuses.
        f.sim.updateCampaignItem(2, item.id, Json{{"version", item.version + 5}, {"store_funded_percentage", 9}});
        f.sim.clearRequestLog();
        QVERIFY(!QCoro::waitFor(cubit.respond(item, QStringLiteral("accept"))));
        QCOMPARE(f.calls("GET", QStringLiteral("/2")).size(), 1);
        const CampaignProduct reloaded = cubit.state().detail->items[0];
        QCOMPARE(reloaded.version, item.version + 5);
        QCOMPARE(reloaded.storeFundedPercentage, 9);
        // The refusal's message must still be there after the reload that followed it.
        QVERIFY(cubit.state().message && !cubit.state().message->isEmpty());
        QVERIFY(!cubit.state().busy);

        f.sim.clearRequestLog();
        f.answerNext("POST", kInvitations + QStringLiteral("/2/products/%1/respond").arg(item.id), 500, R"({"message":"خطای داخلی"})");
        // `reloaded` is needed here: `item` has a version 5 lower than the held one and would be
        // turned down before the scripted 500 was ever asked for.
        QVERIFY(!QCoro::waitFor(cubit.respond(reloaded, QStringLiteral("accept"))));
        QCOMPARE(cubit.state().message, std::optional<QString>(QStringLiteral("خطای داخلی")));
        QVERIFY(f.calls("GET", QStringLiteral("/2")).isEmpty());
        QVERIFY(cubit.state().detail);
        QVERIFY(!cubit.state().busy);

        // The scripted 500 changed neither the simulator nor the held detail, so the same item
        // with the same version can be sent again and is now accepted.
        QVERIFY(QCoro::waitFor(cubit.respond(reloaded, QStringLiteral("accept"))));
        QCOMPARE(cubit.state().message, std::optional<QString>(campaign_texts::decisionDone));
        QCOMPARE(cubit.state().detail->items[0].status, CampaignProductStatus::approved);
        // An agreed product: the invitation can no longer be declined, nothing is sent.
        f.sim.clearRequestLog();
        QVERIFY(!QCoro::waitFor(cubit.decline()));
        QVERIFY(f.sim.requestLog().isEmpty());
        QCOMPARE(cubit.state().message, std::optional<QString>(campaign_texts::agreedCannotDecline));
    }

    // The server's clock decides: accepting after the deadline is refused with the reason,
    // withdrawing is still sent.
    void deadlineOnServerClock()
    {
        CampaignFixture f;
        ManualElapsed elapsed;
        CampaignCubit cubit(f.repository, f.stores, qint64(4), nullptr, elapsed.source());
        QCoro::waitFor(cubit.load());
        // A copy, because an applied answer replaces the detail in the state while the deadline
        // and the items are still needed below.
        const CampaignInvitation held = *cubit.state().detail;
        const QDateTime before = cubit.serverNow();
        *elapsed.ms += 1500;
        // The difference is exactly 1500 because serverNow() adds the stopwatch's reading to the
        // server's time; real time passing between the two calls doesn't show.
        QCOMPARE(before.msecsTo(cubit.serverNow()), 1500);
        // The stopwatch passes the deadline (60 h after the seed).
        *elapsed.ms += before.msecsTo(held.participationDeadline) + 1000;
        // The clock now stands at before + 1500 + (deadline - before) + 1000, which is 2500 ms
        // past the deadline.
        QVERIFY(!held.canRespondAt(cubit.serverNow()));
        f.sim.clearRequestLog();
        QVERIFY(!QCoro::waitFor(cubit.respond(held.items[1], QStringLiteral("accept"))));
        QVERIFY(f.sim.requestLog().isEmpty());
        QCOMPARE(cubit.state().message, std::optional<QString>(campaign_texts::responseOver));
        QVERIFY(!QCoro::waitFor(cubit.decline()));
        QVERIFY(f.sim.requestLog().isEmpty());
        QCOMPARE(cubit.state().message, std::optional<QString>(campaign_texts::responseOver));
        // Only the cubit's stopwatch was moved, not the simulator's clock. The withdrawal passes
        // the cubit's deadline check, is sent, and is applied.
        QVERIFY(QCoro::waitFor(cubit.respond(held.items[0], QStringLiteral("withdraw"))));
        QCOMPARE(cubit.state().message, std::optional<QString>(campaign_texts::withdrawDone));
        QCOMPARE(cubit.state().detail->items[0].status, CampaignProductStatus::withdrawn);
        // The applied answer set the clock back to the server's.
        QVERIFY(qAbs(cubit.serverNow().msecsTo(f.sim.campaignNow())) < 2000);
    }

    void proposalsAndUpdates()
    {
        CampaignFixture f;
        // Declared before the cubits that are given its address, so it is destroyed after them.
        CampaignUpdates updates;
        CampaignCubit detail(f.repository, f.stores, qint64(10), &updates);
        CampaignCubit list(f.repository, f.stores, std::nullopt, &updates);
        QCoro::waitFor(detail.load());
        QCoro::waitFor(list.load());
        QVERIFY(QCoro::waitFor(detail.loadProducts()));
        QVERIFY(!detail.state().products.isEmpty());
        const ProductMinimalEntity product = detail.state().products[0];
        const Json body = {{"product_id", product.id}, {"store_funded_percentage", 12}, {"stock_limit", 10},
                           {"per_order_limit", 1},       {"per_customer_limit", nullptr},  {"note", "فقط ظهرها"}};
        QVERIFY(QCoro::waitFor(detail.addProduct(body)));
        // The invitation had no items before, so the single one is the proposal just sent; the
        // refused repeat below must leave the count at one.
        QCOMPARE(detail.state().detail->items.size(), 1);
        QCOMPARE(detail.state().message, std::optional<QString>(campaign_texts::proposalSent));
        // The same product again: 422, the message, and the reloaded invitation.
        QVERIFY(!QCoro::waitFor(detail.addProduct(body)));
        QCOMPARE(detail.state().detail->items.size(), 1);

        // 50 items: nothing is sent, and the owner is told.
        CampaignCubit full(f.repository, f.stores, qint64(8), nullptr);
        QCoro::waitFor(full.load());
        f.sim.clearRequestLog();
        // The body is the one sent before for invitation 10, but here the cubit itself refuses
        // because the invitation is full, so the log stays empty.
        QVERIFY(!QCoro::waitFor(full.addProduct(body)));
        QVERIFY(f.sim.requestLog().isEmpty());
        QCOMPARE(full.state().message, std::optional<QString>(campaign_texts::addingClosed));

        // A monitor update for another invitation reloads the list, not this detail.
        f.sim.clearRequestLog();
        // Both `detail` and `list` get this signal, while `full` was built without updates and
        // takes no part. The list reloads for an id that the detail, which holds 10, passes over.
        Q_EMIT updates.invitationChanged(3);
        QTRY_COMPARE(f.calls("GET").size(), 1);
        // Gives a mistaken reload of the detail time to reach the log; checked at once, its
        // absence would prove little.
        QTest::qWait(50);
        QVERIFY(f.calls("GET", QStringLiteral("/10")).isEmpty());
        Q_EMIT updates.invitationChanged(10);
        QTRY_COMPARE(f.calls("GET", QStringLiteral("/10")).size(), 1);
    }
};

// Runs the tests under a QCoreApplication: there is an event loop for the coroutines and the
// network, and no display is needed.
QTEST_GUILESS_MAIN(TestCampaignCubit)
#include "tst_campaign_cubit.moc"
