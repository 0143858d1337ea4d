/*
 * Exercises ActiveStoreCubit, the holder of the store list and the active store, against an
 * in-process API simulator. A test typically builds a CubitFixture, loads the list, starts an
 * operation and then compares the published states, the requests made and the follow-up calls the
 * probe recorded. To look at a moment in the middle of an operation, a test holds it in the
 * scripted repository before starting it, waits until its answer is there, and releases it later.
 * Follow-ups can run on after an operation has returned, so tests poll for them.
 */
#include "store_test_support.h"
#include "support/event_waits.h"

#include "features/stores/domain/texts.h"

using namespace stores_test;
using Op = ScriptedStoresRepository::Op;

namespace {

// Makes an open store without the server, for an active store that is stale or not in the list;
// the fields not set here keep their defaults.
Store storeWithId(qint64 id, QString name = {})
{
    Store s;
    s.id = id;
    s.name = std::move(name);
    s.status = Store::kStatusOpen;
    return s;
}

// The values are matched to SettingsUpdate by position. Swapping two neighbours of the same type,
// such as the two phones, would still compile and save them the wrong way round.
ActiveStoreCubit::SettingsUpdate settingsOf(const Store &s)
{
    return {s.name, s.phone, s.emergencyPhone, s.address, s.minPayment, s.isCod, s.isPickup};
}

// Brings operations with different result types down to one Task<bool>, so that a data row can
// choose among them. The second store is taken by value because the coroutine suspends, and a
// reference to the caller's temporary would dangle by then.
QCoro::Task<bool> runOperation(ActiveStoreCubit *cubit, Op op, Store second)
{
    switch (op) {
    case Op::list:
        co_return (co_await cubit->fetchStores()).isSuccess;
    case Op::switchStore:
        co_return (co_await cubit->switchStore(second)).isSuccess;
    case Op::close:
        co_return (co_await cubit->closeStoreForever()).isSuccess;
    default:
        break;
    }
    // Op::update has no case of its own and ends here. The settings are read from the active store
    // when the task starts, so one must be active at that moment.
    co_return (co_await cubit->submitUpdate(settingsOf(*cubit->state().active))).isSuccess;
}

} // namespace

// Lets Qt Test carry Json in a data column, which findStoreById_data needs. The macro has to stand
// outside any namespace and before that use.
Q_DECLARE_METATYPE(velmora::Json)

class TestActiveStoreCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- the store list ----

    void firstLoadTakesTheFirstStoreAndSubscribesAll()
    {
        CubitFixture f;
        StateLog log(f.cubit);
        const auto r = QCoro::waitFor(f.cubit.fetchStores());
        QVERIFY(r.isSuccess);
        // One state announces the load and one carries its result; initialized turns true with the
        // second.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.states[0].loading);
        QVERIFY(!log.states[0].initialized);
        const ActiveStoreState &s = log.last();
        QVERIFY(!s.loading);
        QVERIFY(s.initialized);
        QVERIFY(!s.error);
        QCOMPARE(s.stores.size(), 2);
        QCOMPARE(s.active->id, kFirstStore);
        // The subscription runs detached from the load, so it may come after fetchStores has
        // returned.
        QVERIFY(waitForCalls(f.probe, 1));
        QCOMPARE(f.probe.calls, QStringList{QStringLiteral("all:101,102")});
    }

    void reloadKeepsTheListedActiveStoreAsItsFreshRecord()
    {
        CubitFixture f;
        f.load();
        // Puts a stale copy of store 102 in place. The reload must match it by id and replace it
        // with the listed record; keeping the copy would leave the old name on show.
        f.cubit.setActive(storeWithId(kSecondStore, QStringLiteral("نام قدیمی")));
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        QCOMPARE(f.cubit.state().active->id, kSecondStore);
        QCOMPARE(f.cubit.state().active->name, QStringLiteral("برگرلند شعبه سعادت\u200cآباد")); // the server's record
    }

    void reloadWithoutTheActiveStoreTakesTheFirst()
    {
        CubitFixture f;
        f.load();
        // The list holds 101 and 102, so 999 cannot be matched and the holder has to fall back to
        // the first entry.
        f.cubit.setActive(storeWithId(999));
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        QCOMPARE(f.cubit.state().active->id, kFirstStore);
    }

    // The server holds a store active that it does not list: the first listed store is shown,
    // and the server is switched to it before the load ends, the holder showing a switch
    // meanwhile; the realtime side follows as after a switch. Listed, the server's store is
    // taken as it is and nothing is sent.
    void storeTheServerHoldsIsNotListed()
    {
        CubitFixture f;
        QVERIFY(f.sim.updateOwner(Json{{"active_store_id", 999}}));
        StateLog log(f.cubit);
        // The hold must be set before the load starts, since the load itself sends the switch. The
        // simulator has already answered when the gate stops it, so the checks below see the time
        // between the server's answer and the holder learning of it.
        f.repo.hold(Op::switchStore);
        // The argument is the id of the store the server holds active; it is what lets the holder
        // notice that the server and the shown store differ.
        auto task = f.cubit.fetchStores(999);
        QTRY_VERIFY(f.repo.isWaiting(Op::switchStore));
        QCOMPARE(f.cubit.state().active->id, kFirstStore);
        QVERIFY(f.cubit.state().isSwitchLoading);
        QVERIFY(!f.cubit.state().loading);
        // Goes through each state published so far, not just the current one, so a brief state
        // with an active store and no switch flag would be caught too.
        for (const ActiveStoreState &shown : log.states)
            QVERIFY2(!shown.active || shown.isSwitchLoading, "a store was shown as settled before the server knew it");
        f.repo.release(Op::switchStore);
        const auto r = QCoro::waitFor(std::move(task));
        QVERIFY(r.isSuccess);
        QCOMPARE(r.data->size(), 2);
        QCOMPARE(f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101/switch")).size(), 1);
        QVERIFY(f.sim.state()["owners"][0]["active_store_id"] == kFirstStore);
        QCOMPARE(f.cubit.state().active->id, kFirstStore);
        QVERIFY(!f.cubit.state().isSwitchLoading);
        QVERIFY(!f.cubit.state().error);
        QVERIFY(waitForCalls(f.probe, 4));
        // The load's own subscription comes first, then the steps of an accepted switch: caches,
        // the channel of 101, presence.
        QCOMPARE(f.probe.calls, (QStringList{"all:101,102", "caches", "channel:101", "presence"}));

        // The server now holds the store shown: a reload asks nothing more.
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        QCOMPARE(f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101/switch")).size(), 1);

        // A second fixture brings its own simulator, so its request log starts empty and the two
        // checks for absent requests mean what they say.
        CubitFixture listed;
        QVERIFY(listed.sim.updateOwner(Json{{"active_store_id", kSecondStore}}));
        QVERIFY(QCoro::waitFor(listed.cubit.fetchStores(kSecondStore)).isSuccess);
        QCOMPARE(listed.cubit.state().active->id, kSecondStore);
        QVERIFY(!listed.cubit.state().isSwitchLoading);
        QVERIFY(listed.requests("PATCH", QStringLiteral("/api/owner/v4/stores/102/switch")).isEmpty());
        QVERIFY(listed.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101/switch")).isEmpty());
    }

    // When the server refuses that switch, no store is shown (what the server answers would
    // not be that store's), the load fails with the server's message, and a later load asks
    // again.
    void refusedSwitchToTheShownStoreShowsNone()
    {
        CubitFixture f;
        QVERIFY(f.sim.updateOwner(Json{{"active_store_id", 999}}));
        const QString refusal = QStringLiteral("این فروشگاه موقتا غیرفعال شده است");
        // The simulator refuses the switch itself, so the message takes the real way through the
        // API client and the repository.
        f.sim.refuseSwitch(int(kFirstStore), refusal);
        const auto r = QCoro::waitFor(f.cubit.fetchStores(999));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(refusal));
        const ActiveStoreState &s = f.cubit.state();
        QVERIFY(!s.active);
        // The list did arrive and is kept; the refusal takes away just the active store.
        QCOMPARE(s.stores.size(), 2);
        QCOMPARE(s.error, std::optional<QString>(refusal));
        // The state tells that the switch failed, not the load.
        QVERIFY(s.switchRefused);
        QVERIFY(!s.isSwitchLoading);
        QVERIFY(s.initialized);

        f.sim.refuseSwitch(int(kFirstStore), QString());
        // No id is passed this time, so the holder has to remember from the refused attempt that
        // the server is not yet on the shown store.
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        QCOMPARE(f.cubit.state().active->id, kFirstStore);
        QVERIFY(!f.cubit.state().switchRefused);
        // One request was refused and one accepted; a count of 1 would mean that the later load
        // showed the store without asking.
        QCOMPARE(f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101/switch")).size(), 2);
        QVERIFY(f.sim.state()["owners"][0]["active_store_id"] == kFirstStore);
    }

    void emptyListLeavesNoActiveStore()
    {
        CubitFixture f;
        f.load();
        // The scripted answer stands in for the simulator's own list, so an account without stores
        // needs no other seed.
        f.answerNext("GET", QStringLiteral("stores"), 200, R"({"status": 1, "stores": []})");
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        QVERIFY(f.cubit.state().stores.isEmpty());
        QVERIFY(!f.cubit.state().active);
        QVERIFY(f.cubit.state().initialized);
        // The socket side then drops every store's order channel.
        QVERIFY(waitForCalls(f.probe, 1));
        // Joining no ids leaves nothing after the colon. The call itself is still made, since
        // without it the earlier subscriptions would stay.
        QCOMPARE(f.probe.calls, QStringList{QStringLiteral("all:")});
    }

    void failedLoadKeepsWhatWasShownAndReportsOnce()
    {
        CubitFixture f;
        f.load();
        // The log starts after load(), so last() can only be a state of the failing load.
        StateLog log(f.cubit);
        f.answerNext("GET", QStringLiteral("stores"), 500, R"({"message": "سرور در دسترس نیست"})");
        const auto r = QCoro::waitFor(f.cubit.fetchStores());
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("سرور در دسترس نیست")));
        // The result of a failed load carries the message alone, although the server did send a
        // status code.
        QVERIFY(!r.statusCode);
        QVERIFY(!r.data);
        QCOMPARE(log.last().error, std::optional<QString>(QStringLiteral("سرور در دسترس نیست")));
        QCOMPARE(log.last().stores.size(), 2);
        QCOMPARE(log.last().active->id, kFirstStore);
        QVERIFY(log.last().initialized);
        // The next state drops the error.
        QVERIFY(QCoro::waitFor(f.cubit.openStore()).isSuccess);
        QVERIFY(!f.cubit.state().error);
    }

    void failedLoadWithoutMessageUsesTheFallback()
    {
        CubitFixture f;
        // The HTTP status is 200, but status 0 in the body makes it a failure, and the empty
        // message counts as none, so the fallback text is used.
        f.answerNext("GET", QStringLiteral("stores"), 200, R"({"status": 0, "message": ""})");
        const auto r = QCoro::waitFor(f.cubit.fetchStores());
        QCOMPARE(r.message, std::optional<QString>(store_texts::kFetchStoresFailed));
        QCOMPARE(f.cubit.state().error, std::optional<QString>(store_texts::kFetchStoresFailed));
        // initialized tells that a first load has ended, whether or not it succeeded.
        QVERIFY(f.cubit.state().initialized);
        QVERIFY(!f.cubit.state().active);
    }

    // A load is single-flight, and a settings save counts as one.
    void loadIsRefusedWhileALoadOrASaveRuns()
    {
        CubitFixture f;
        f.load();
        StateLog log(f.cubit);
        f.repo.hold(Op::list);
        auto first = f.cubit.fetchStores();
        QTRY_VERIFY(f.repo.isWaiting(Op::list));
        const int before = log.size();
        const auto second = QCoro::waitFor(f.cubit.fetchStores());
        // A refused call is told apart by isLoading: it is not a success, and it publishes no
        // state that could disturb the running load.
        QVERIFY(second.isLoading);
        QVERIFY(!second.isSuccess);
        QCOMPARE(log.size(), before);
        QCOMPARE(f.repo.calls(Op::list), 2); // the load of load() and the held one
        f.repo.release(Op::list);
        QVERIFY(QCoro::waitFor(std::move(first)).isSuccess);

        // The same refusal is checked against a save: were both allowed, a list fetched before the
        // save could overwrite the settings just stored.
        f.repo.hold(Op::update);
        auto save = f.cubit.submitUpdate(settingsOf(*f.cubit.state().active));
        QTRY_VERIFY(f.repo.isWaiting(Op::update));
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isLoading);
        f.repo.release(Op::update);
        QVERIFY(QCoro::waitFor(std::move(save)).isSuccess);
    }

    // ---- switching ----

    void switchToTheActiveStoreSendsNothing()
    {
        CubitFixture f;
        f.load();
        StateLog log(f.cubit);
        const auto r = QCoro::waitFor(f.cubit.switchStore(*f.cubit.state().active));
        // Asking for the store already active is a success at once, with no state, no request and
        // no follow-up.
        QVERIFY(r.isSuccess);
        QCOMPARE(log.size(), 0);
        QCOMPARE(f.repo.calls(Op::switchStore), 0);
        QVERIFY(f.probe.calls.isEmpty());
    }

    // Once the server has taken the switch the caches are cleared and the switch is over; the
    // socket's steps follow, the new store's channel before presence.
    void acceptedSwitchRunsTheFollowUpsInOrder()
    {
        CubitFixture f;
        f.load();
        StateLog log(f.cubit);
        const Store second = *f.listed(kSecondStore);
        const auto r = QCoro::waitFor(f.cubit.switchStore(second));
        QVERIFY(r.isSuccess);
        // Checked before any waiting: the cache clear must already be on record when switchStore
        // returns, while the socket steps may still be to come.
        QCOMPARE(f.probe.calls.first(), QStringLiteral("caches"));
        QVERIFY(waitForCalls(f.probe, 3));
        QCOMPARE(f.probe.calls, (QStringList{QStringLiteral("caches"), QStringLiteral("channel:102"), QStringLiteral("presence")}));
        // Gives a surplus state time to arrive; without the pause the count below could be right
        // just because it was taken too early.
        QTest::qWait(20);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.states[0].active->id, kSecondStore); // shown at once
        QVERIFY(log.states[0].isSwitchLoading);
        QCOMPARE(log.last().active->id, kSecondStore);
        QVERIFY(!log.last().isSwitchLoading);
        QVERIFY(!log.last().error);
        // The simulator's own record is compared as well, since the holder shows the new store
        // before the server has answered.
        QVERIFY(f.sim.state()["owners"][0]["active_store_id"] == kSecondStore);
    }

    void refusedSwitchPutsThePreviousStoreBack_data()
    {
        QTest::addColumn<bool>("hadActive");
        QTest::addColumn<QString>("serverMessage"); // empty = a refusal without text
        QTest::addColumn<QString>("returned");
        const QString refusal = QStringLiteral("این فروشگاه موقتا غیرفعال شده است");
        QTest::newRow("server's message") << true << refusal << refusal;
        QTest::newRow("no message") << true << QString() << store_texts::kSwitchFailed;
        QTest::newRow("no previous store") << false << refusal << refusal;
    }
    void refusedSwitchPutsThePreviousStoreBack()
    {
        QFETCH(bool, hadActive);
        QFETCH(QString, serverMessage);
        QFETCH(QString, returned);
        CubitFixture f;
        f.load();
        const Store second = *f.listed(kSecondStore);
        // second was copied out of the list before this, because clear() empties the list as well
        // as the active store.
        if (!hadActive)
            f.cubit.clear();
        // The row without a text replaces the repository's result, and the others let the
        // simulator refuse. The gate comes after both ways, so the hold below works for either.
        if (serverMessage.isEmpty())
            f.repo.nextSwitch = ApiResult<qint64>{std::nullopt, std::nullopt, false, 403, false};
        else
            f.sim.refuseSwitch(int(kSecondStore), serverMessage);
        // The log is made after load() and clear(), so their states do not count towards the two
        // expected from the switch.
        StateLog log(f.cubit);
        f.repo.hold(Op::switchStore);
        auto task = f.cubit.switchStore(second);
        QTRY_VERIFY(f.repo.isWaiting(Op::switchStore));
        // While the server thinks, the chosen store is shown.
        QCOMPARE(f.cubit.state().active->id, kSecondStore);
        QVERIFY(f.cubit.state().isSwitchLoading);
        f.repo.release(Op::switchStore);
        const auto r = QCoro::waitFor(std::move(task));

        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(returned));
        QCOMPARE(log.size(), 2);
        const ActiveStoreState &after = log.last();
        QVERIFY(!after.isSwitchLoading);
        if (hadActive)
            QCOMPARE(after.active->id, kFirstStore);
        else
            QVERIFY(!after.active);
        // The fallback text goes back to the caller only. In the state, error is the server's own
        // text or nothing, and switchRefused marks the failure in both cases.
        QCOMPARE(after.error, serverMessage.isEmpty() ? std::nullopt : std::optional<QString>(serverMessage));
        QVERIFY(after.switchRefused);
        QVERIFY(!log.states.first().switchRefused);
        // Caches and socket belong to the previous store, which is still the right one, so a
        // refused switch must not touch them.
        QVERIFY(f.probe.calls.isEmpty());
    }

    void switchIsSingleFlight()
    {
        CubitFixture f;
        f.load();
        f.repo.hold(Op::switchStore);
        auto first = f.cubit.switchStore(*f.listed(kSecondStore));
        QTRY_VERIFY(f.repo.isWaiting(Op::switchStore));
        StateLog log(f.cubit);
        // The held switch already shows store 102, so asking for 101 is a real change. Asking for
        // 102 would return early as the active store and would not test the single-flight rule.
        const auto second = QCoro::waitFor(f.cubit.switchStore(*f.listed(kFirstStore)));
        QVERIFY(second.isLoading);
        QCOMPARE(log.size(), 0);
        f.repo.release(Op::switchStore);
        QVERIFY(QCoro::waitFor(std::move(first)).isSuccess);
        QCOMPARE(f.repo.calls(Op::switchStore), 1);
    }

    // Every follow-up runs whatever failed before it. A failed cache clear is shown once as the
    // switch ends; a failed socket step is shown once when it fails, after the switch ended
    // (the first of the two when both fail).
    void failedFollowUpsDoNotStopTheOthers_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("errors"); // in the order shown
        QTest::newRow("channel") << QStringList{QStringLiteral("channel")} << QStringList{QStringLiteral("channel failed")};
        QTest::newRow("presence") << QStringList{QStringLiteral("presence")} << QStringList{QStringLiteral("presence failed")};
        QTest::newRow("caches") << QStringList{QStringLiteral("caches")} << QStringList{QStringLiteral("caches failed")};
        // The errors come in the order shown, not in the order of the failing column: the caches
        // are cleared before the channel step runs.
        QTest::newRow("channel and caches") << QStringList{QStringLiteral("channel"), QStringLiteral("caches")}
                                            << QStringList{QStringLiteral("caches failed"), QStringLiteral("channel failed")};
        // Both socket steps fail but one error is expected, that of the channel, which runs first.
        QTest::newRow("channel and presence") << QStringList{QStringLiteral("channel"), QStringLiteral("presence")}
                                              << QStringList{QStringLiteral("channel failed")};
    }
    void failedFollowUpsDoNotStopTheOthers()
    {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, errors);
        CubitFixture f;
        f.load();
        for (const QString &kind : failing)
            f.probe.failing.insert(kind);
        StateLog log(f.cubit);
        const auto r = QCoro::waitFor(f.cubit.switchStore(*f.listed(kSecondStore)));
        QVERIFY(r.isSuccess);
        QVERIFY(waitForCalls(f.probe, 3));
        QCOMPARE(f.probe.calls, (QStringList{QStringLiteral("caches"), QStringLiteral("channel:102"), QStringLiteral("presence")}));
        // Polls until the errors shown match and the last state has none, since an error is
        // published and then dropped again by a further state.
        QTRY_VERIFY(!log.last().error && [&] {
            QStringList shown;
            for (const ActiveStoreState &state : log.states)
                if (state.error)
                    shown << *state.error;
            return shown == errors;
        }());
        // The poll above stops at the first match. Waiting and collecting again catches an error
        // that is shown a second time or a late one from another step.
        QTest::qWait(20);
        QStringList shown;
        for (const ActiveStoreState &state : log.states) {
            if (state.error)
                shown << *state.error;
            QVERIFY(state.active && state.active->id == kSecondStore);
        }
        QCOMPARE(shown, errors);
        // The first state is the new store shown while the server is asked. From the second on the
        // flag must be off, so a failing socket step cannot bring the switch back to loading.
        for (qsizetype i = 1; i < log.states.size(); ++i)
            QVERIFY(!log.states[i].isSwitchLoading);
        QVERIFY(!log.last().error);
    }

    // The socket is away: the new store's presence join waits for it, and the switch is over
    // meanwhile, the new store settled. When the join at last fails, its error is shown once.
    void switchEndsWhileTheSocketStepsWait()
    {
        CubitFixture f;
        f.load();
        // The probe waits at the gate before it looks at the failing set, so presence hangs first
        // and throws only after finish().
        const std::shared_ptr<Completion> socketBack = f.probe.hold(QStringLiteral("presence"));
        f.probe.failing.insert(QStringLiteral("presence"));
        StateLog log(f.cubit);
        auto result = std::make_shared<std::optional<EmptyResult>>();
        // The switch is awaited in a small detached coroutine so that the wait below has a time
        // limit; a plain waitFor would hang if the switch did wait for presence. The lambda
        // captures nothing, because it is a temporary and its captures would be gone after the
        // first suspension. Task and result come in as parameters, which live in the coroutine
        // frame.
        [](QCoro::Task<EmptyResult> switching, std::shared_ptr<std::optional<EmptyResult>> out) -> QCoro::Task<void> {
            *out = co_await std::move(switching);
        }(f.cubit.switchStore(*f.listed(kSecondStore)), result);
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), test_support::kEventWaitMs);
        QVERIFY((*result)->isSuccess);
        // The probe records a call before it stops at the gate, so all three are there while
        // presence is still hanging.
        QVERIFY(waitForCalls(f.probe, 3));
        QCOMPARE(f.cubit.state().active->id, kSecondStore);
        QVERIFY(!f.cubit.state().isSwitchLoading);
        QVERIFY(f.sim.state()["owners"][0]["active_store_id"] == kSecondStore);
        QTest::qWait(20);
        QCOMPARE(log.size(), 2);
        QVERIFY(!log.last().error);

        socketBack->finish();
        // The two states of the switch are followed by one with the error and one without it:
        // indexes 2 and 3.
        QTRY_COMPARE(log.size(), 4);
        QCOMPARE(log.states[2].error, std::optional<QString>(QStringLiteral("presence failed")));
        QVERIFY(!log.last().error);
        QCOMPARE(log.last().active->id, kSecondStore);
        QVERIFY(!log.last().isSwitchLoading);
    }

    // ---- opening and closing ----

    void closeToday_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("hasTime");
        // The time is computed from the current clock, so the closing time lies in the future
        // whenever the test runs.
        const QString inTwoHours = QDateTime::currentDateTimeUtc().addSecs(7200).toString(Qt::ISODate);
        QTest::newRow("closed_until in two hours")
            << (R"({"status": 1, "closed_until": ")" + inTwoHours.toUtf8() + R"("})") << true;
        QTest::newRow("no closed_until") << QByteArray(R"({"status": 1})") << false;
    }
    void closeToday()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, hasTime);
        CubitFixture f;
        f.load();
        f.answerNext("PATCH", QStringLiteral("stores/101/close"), 200, answer);
        StateLog log(f.cubit);
        QVERIFY(QCoro::waitFor(f.cubit.closeStoreToday()).isSuccess);
        // A successful close publishes three states where a failed one publishes two, as
        // statusFailures shows; the flag is already off in the second.
        QCOMPARE(log.size(), 3);
        QVERIFY(log.states[0].isUpdatingStoreStatus);
        QVERIFY(!log.states[1].isUpdatingStoreStatus);
        // The active store and its list entry are separate copies of the same record, and a change
        // that reached just one of them would make the two disagree.
        for (const Store &s : {*f.cubit.state().active, *f.listed(kFirstStore)}) {
            QCOMPARE(s.status, 0);
            QCOMPARE(bool(s.closeUntil), hasTime);
            if (hasTime)
                QVERIFY(qAbs(s.closeUntil->secsTo(QDateTime::currentDateTimeUtc().addSecs(7200))) < 60);
        }
        // Status 0 is closed and 2 is open; the neighbour in the list must stay open.
        QCOMPARE(f.listed(kSecondStore)->status, 2);
    }

    void closeUntilSendsTheChosenDay()
    {
        CubitFixture f;
        f.load();
        // Midnight two days ahead is in the future at any hour of the day, so the store counts as
        // temporarily closed.
        const QDateTime day(QDate::currentDate().addDays(2), QTime(0, 0));
        QVERIFY(QCoro::waitFor(f.cubit.closeStoreUntil(day)).isSuccess);
        QCOMPARE(f.cubit.state().active->status, 0);
        QCOMPARE(f.cubit.state().active->closeUntil, std::optional<QDateTime>(day));
        QVERIFY(f.cubit.state().active->isClosedTemporarily());
    }

    void foreverDropsAPastClosingTime()
    {
        CubitFixture f;
        f.load();
        // Closed until yesterday, so open again; a forever close answered with a time.
        f.answerNext("PATCH", QStringLiteral("stores/101/close"), 200,
                     R"({"status": 1, "closed_until": "2001-01-01T00:00:00"})");
        QVERIFY(QCoro::waitFor(f.cubit.closeStoreToday()).isSuccess);
        // Makes sure that a past closing time is really stored, or the check for its removal below
        // would prove nothing.
        QVERIFY(f.cubit.state().active->closeUntil);
        f.answerNext("PATCH", QStringLiteral("stores/101/close"), 200,
                     R"({"status": 1, "closed_until": "2031-01-01T00:00:00"})");
        QVERIFY(QCoro::waitFor(f.cubit.closeStoreForever()).isSuccess);
        for (const Store &s : {*f.cubit.state().active, *f.listed(kFirstStore)}) {
            QCOMPARE(s.status, 0);
            // The answer carried a time in 2031, yet a close without end must keep neither that
            // nor the earlier one from 2001.
            QVERIFY(!s.closeUntil);
        }
    }

    void openClearsTheClosingTime()
    {
        CubitFixture f;
        f.load();
        QVERIFY(QCoro::waitFor(f.cubit.closeStoreUntil(QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)))).isSuccess);
        QVERIFY(QCoro::waitFor(f.cubit.openStore()).isSuccess);
        for (const Store &s : {*f.cubit.state().active, *f.listed(kFirstStore)}) {
            QCOMPARE(s.status, 2);
            QVERIFY(!s.closeUntil);
            QVERIFY(!s.isClosed());
        }
        // The simulator's record must be open as well, so the change was sent and not just shown.
        QVERIFY(f.store(kFirstStore)["status"] == 2);
    }

    void statusFailures_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<QString>("returned");
        QTest::newRow("close, server's text") << false << true << QStringLiteral("بستن فروشگاه ممکن نیست");
        QTest::newRow("close, no text") << false << false << store_texts::kCloseFailed;
        QTest::newRow("open, server's text") << true << true << QStringLiteral("بستن فروشگاه ممکن نیست");
        QTest::newRow("open, no text") << true << false << store_texts::kOpenFailed;
    }
    void statusFailures()
    {
        QFETCH(bool, open);
        QFETCH(bool, withMessage);
        QFETCH(QString, returned);
        CubitFixture f;
        f.load();
        const std::optional<QString> message = withMessage ? std::optional<QString>(returned) : std::nullopt;
        // The two handles differ: nextOpen takes the place of the request, while nextClose
        // replaces the result after the real close has reached the simulator. The holder's state
        // is therefore what counts here, not the simulator's.
        if (open)
            f.repo.nextOpen = EmptyResult{std::nullopt, message, false, 422, false};
        else
            f.repo.nextClose = ApiResult<std::optional<QDateTime>>{std::nullopt, message, false, 422, false};
        StateLog log(f.cubit);
        const auto r = QCoro::waitFor(open ? f.cubit.openStore() : f.cubit.closeStoreForever());
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(returned));
        QCOMPARE(log.size(), 2); // only the flag, on and off
        QVERIFY(!log.last().isUpdatingStoreStatus);
        // Unlike a failed load, a failed open or close leaves error unset; the message goes back
        // to the caller alone.
        QVERIFY(!log.last().error);
        QCOMPARE(log.last().active->status, 2);
    }

    void noActiveStoreNoRequest()
    {
        CubitFixture f;
        StateLog log(f.cubit);
        const std::optional<QString> none(store_texts::kNoActiveStore);
        QCOMPARE(QCoro::waitFor(f.cubit.openStore()).message, none);
        QCOMPARE(QCoro::waitFor(f.cubit.closeStoreToday()).message, none);
        QCOMPARE(QCoro::waitFor(f.cubit.closeStoreUntil(QDateTime::currentDateTime().addDays(2))).message, none);
        QCOMPARE(QCoro::waitFor(f.cubit.closeStoreForever()).message, none);
        // The phone number is a valid one, so the refusal can come only from the missing store and
        // not from the phone check.
        QCOMPARE(QCoro::waitFor(f.cubit.submitUpdate({QString(), QStringLiteral("09123456789")})).message, none);
        QCOMPARE(log.size(), 0);
        QCOMPARE(f.repo.calls(Op::open) + f.repo.calls(Op::close) + f.repo.calls(Op::update), 0);
    }

    // A close that ends after a switch changes the closed store's entry, not the new active store.
    void closeEndingAfterASwitchChangesOnlyItsEntry()
    {
        CubitFixture f;
        f.load();
        // Closing and switching do not exclude each other, so the user can move to store 102 while
        // the close of 101 is under way. The hold puts the answer after the switch.
        f.repo.hold(Op::close);
        auto close = f.cubit.closeStoreForever();
        QTRY_VERIFY(f.repo.isWaiting(Op::close));
        QVERIFY(QCoro::waitFor(f.cubit.switchStore(*f.listed(kSecondStore))).isSuccess);
        f.repo.release(Op::close);
        QVERIFY(QCoro::waitFor(std::move(close)).isSuccess);
        QCOMPARE(f.cubit.state().active->id, kSecondStore);
        QCOMPARE(f.cubit.state().active->status, 2);
        // The result must be applied by the id the close was started for. Applying it to whichever
        // store is active at the end would close 102.
        QCOMPARE(f.listed(kFirstStore)->status, 0);
        QCOMPARE(f.listed(kSecondStore)->status, 2);
        QVERIFY(!f.cubit.state().isUpdatingStoreStatus);
    }

    // ---- settings ----

    void phoneCheck_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("accepted");
        // Accepted numbers have 11 digits and start with zero, in Persian or Latin digits:
        // 02144556677 passes, while 0912345678 has 10 digits and fails.
        QTest::newRow("persian digits") << QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹") << true;
        QTest::newRow("latin") << QStringLiteral("02144556677") << true;
        QTest::newRow("no leading zero") << QStringLiteral("9123456789") << false;
        QTest::newRow("ten digits") << QStringLiteral("0912345678") << false;
    }
    void phoneCheck()
    {
        QFETCH(QString, phone);
        QFETCH(bool, accepted);
        CubitFixture f;
        f.load();
        StateLog log(f.cubit);
        // The other fields are copied from the active store, so the phone alone decides the
        // outcome.
        ActiveStoreCubit::SettingsUpdate u = settingsOf(*f.cubit.state().active);
        u.phone = phone;
        const auto r = QCoro::waitFor(f.cubit.submitUpdate(u));
        QCOMPARE(r.isSuccess, accepted);
        if (!accepted) {
            QCOMPARE(r.message, std::optional<QString>(store_texts::kPhoneFormatWrong));
            // A bad number is turned down before the loading state and before the repository is
            // called.
            QCOMPARE(log.size(), 0);
            QCOMPARE(f.repo.calls(Op::update), 0);
        }
    }

    void savedSettingsSurviveSwitchingAwayAndBack()
    {
        CubitFixture f;
        f.load();
        ActiveStoreCubit::SettingsUpdate u = settingsOf(*f.cubit.state().active);
        u.phone = QStringLiteral("02144556677");
        // Spaces around the number and Persian digits are cleaned up before the repository sees
        // it: the value expected there is 09120001122.
        u.emergencyPhone = QStringLiteral(" ۰۹۱۲۰۰۰۱۱۲۲ ");
        u.address = QStringLiteral("تهران، خیابان انقلاب");
        u.minPayment = 80000;
        u.isCod = false;
        StateLog log(f.cubit);
        QVERIFY(QCoro::waitFor(f.cubit.submitUpdate(u)).isSuccess);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.states[0].loading);
        QVERIFY(!log.last().loading);
        QCOMPARE(f.repo.lastUpdate->emergencyPhone, QStringLiteral("09120001122"));
        // The whole store is sent, not just the edited fields, so its status has to go along
        // unchanged.
        QCOMPARE(f.repo.lastUpdate->status, 2);

        const Store saved = *f.cubit.state().active;
        QCOMPARE(saved.address, u.address);
        QCOMPARE(saved.minPayment, 80000);
        QCOMPARE(saved.emergencyPhone, QStringLiteral("09120001122"));
        // The list entry matters for what follows: switching back passes the listed record, and an
        // entry left as it was would bring the old settings with it.
        QCOMPARE(f.listed(kFirstStore)->address, u.address);

        QVERIFY(QCoro::waitFor(f.cubit.switchStore(*f.listed(kSecondStore))).isSuccess);
        QVERIFY(QCoro::waitFor(f.cubit.switchStore(*f.listed(kFirstStore))).isSuccess);
        const Store back = *f.cubit.state().active;
        QCOMPARE(back.phone, QStringLiteral("02144556677"));
        QCOMPARE(back.address, u.address);
        QCOMPARE(back.minPayment, 80000);
        QCOMPARE(back.isCod, false);
        QVERIFY(f.store(kFirstStore)["address"] == u.address.toStdString());
    }

    void failedSaveReportsTheServersText()
    {
        CubitFixture f;
        f.load();
        ActiveStoreCubit::SettingsUpdate u = settingsOf(*f.cubit.state().active);
        u.address = QString(); // the server refuses an empty address
        StateLog log(f.cubit);
        const auto r = QCoro::waitFor(f.cubit.submitUpdate(u));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("این فیلد الزامی است.")));
        QCOMPARE(log.last().error, r.message);
        QVERIFY(!log.last().loading);
        // The rejected empty address must not reach the active store, which keeps the one it had.
        QVERIFY(!f.cubit.state().active->address.isEmpty());

        // A scripted result stands in for a failure without text. The caller gets the fallback,
        // and the state has no error, so the one from the first attempt must be gone as well.
        f.repo.nextUpdate = EmptyResult{std::nullopt, std::nullopt, false, 500, false};
        const auto bare = QCoro::waitFor(f.cubit.submitUpdate(settingsOf(*f.cubit.state().active)));
        QCOMPARE(bare.message, std::optional<QString>(store_texts::kUpdateFailed));
        QVERIFY(!f.cubit.state().error);
    }

    // ---- sign-out ----

    // Whatever is still on its way when the session ends never reaches the next session.
    void answersAfterClearAreDropped_data()
    {
        // The operation travels as an int, which Qt Test can store without registering the enum,
        // and is turned back into Op in the test.
        QTest::addColumn<int>("op");
        QTest::newRow("list") << int(Op::list);
        QTest::newRow("switch") << int(Op::switchStore);
        QTest::newRow("close") << int(Op::close);
        QTest::newRow("settings") << int(Op::update);
    }
    void answersAfterClearAreDropped()
    {
        QFETCH(int, op);
        CubitFixture f;
        f.load();
        const Op held = Op(op);
        // Set after load(), which uses the list operation itself and would otherwise wait for a
        // release that does not come.
        f.repo.hold(held);
        QCoro::Task<bool> task = runOperation(&f.cubit, held, *f.listed(kSecondStore));
        QTRY_VERIFY(f.repo.isWaiting(held));
        // The answer is already waiting at the gate when the session ends, which is the latest
        // moment at which it could still slip into the next one.
        f.cubit.clear();
        // The next session may load at once.
        QVERIFY(!f.cubit.state().loading);
        // The log begins after clear(), so a single entry would mean that the late answer had
        // changed the state.
        StateLog log(f.cubit);
        f.repo.release(held);
        // The result is ignored on purpose: what the old caller is told does not matter here, only
        // that the state and the follow-ups stay untouched.
        QCoro::waitFor(std::move(task));
        QTest::qWait(20);
        QCOMPARE(log.size(), 0);
        QVERIFY(f.cubit.state().stores.isEmpty());
        QVERIFY(!f.cubit.state().active);
        QVERIFY(!f.cubit.state().initialized);
        QVERIFY(f.probe.calls.isEmpty()); // no channel, presence or cache work for a session that is over
    }

    void clearGoesBackToTheInitialState()
    {
        CubitFixture f;
        f.load();
        f.cubit.clear();
        const ActiveStoreState &s = f.cubit.state();
        QVERIFY(s.stores.isEmpty());
        QVERIFY(!s.active);
        QVERIFY(!s.initialized && !s.loading && !s.isSwitchLoading && !s.isUpdatingStoreStatus && !s.error);
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        QCOMPARE(f.cubit.state().active->id, kFirstStore);
    }

    // ---- setActive and lookups ----

    void setActiveTouchesOnlyTheRealtimeSide()
    {
        CubitFixture f;
        f.load();
        // A step that throws must not stop the next one, so presence is still expected after the
        // failing subscription.
        f.probe.failing.insert(QStringLiteral("store"));
        StateLog log(f.cubit);
        f.cubit.setActive(*f.listed(kSecondStore));
        QCOMPARE(log.size(), 1);
        QCOMPARE(f.cubit.state().active->id, kSecondStore);
        QVERIFY(waitForCalls(f.probe, 2));
        QCOMPARE(f.probe.calls, (QStringList{QStringLiteral("store:102"), QStringLiteral("presence")}));
        QTest::qWait(20);
        QCOMPARE(log.size(), 1); // a failed subscription is only logged
        // load() has cleared the request log, so an empty one shows that setActive sent nothing to
        // the server.
        QVERIFY(f.sim.requestLog().isEmpty());
    }

    void findStoreById_data()
    {
        QTest::addColumn<Json>("id");
        QTest::addColumn<bool>("found");
        QTest::newRow("integer 12") << Json(12) << true;
        QTest::newRow("real 12.0") << Json(12.0) << true;
        // A real number loses its fraction, so 12.9 becomes 12 and is found. Text has to be a
        // whole number as it stands, which is why "12.0" in the rows below is not.
        QTest::newRow("real 12.9 truncated") << Json(12.9) << true;
        QTest::newRow("text 12") << Json("12") << true;
        QTest::newRow("text 12.0") << Json("12.0") << false;
        QTest::newRow("text x12") << Json("x12") << false;
        QTest::newRow("no value") << Json(nullptr) << false;
        QTest::newRow("other id") << Json(13) << false;
        QTest::newRow("boolean") << Json(true) << false;
    }
    void findStoreById()
    {
        QFETCH(Json, id);
        QFETCH(bool, found);
        ActiveStoreState state;
        // Id 12 is there twice, so the test also fixes which entry wins: the first in list order.
        state.stores = {storeWithId(7), storeWithId(12, QStringLiteral("first")), storeWithId(12, QStringLiteral("second"))};
        const auto store = state.findStoreById(id);
        QCOMPARE(bool(store), found);
        if (found)
            QCOMPARE(store->name, QStringLiteral("first"));

        // The same rules for a value that came through a notification payload.
        QVariant asVariant;
        // A JSON null matches no branch and leaves the QVariant invalid, which must find nothing,
        // just as the null does.
        if (id.is_number_integer())
            asVariant = id.get<int>();
        else if (id.is_number_float())
            asVariant = id.get<double>();
        else if (id.is_string())
            asVariant = QString::fromStdString(id.get<std::string>());
        else if (id.is_boolean())
            asVariant = id.get<bool>();
        QCOMPARE(bool(state.findStoreById(asVariant)), found);
    }
};

// Nothing here needs a window, so a core application is enough to supply the event loop for the
// coroutines, timers and network.
QTEST_GUILESS_MAIN(TestActiveStoreCubit)
#include "tst_active_store_cubit.moc"
