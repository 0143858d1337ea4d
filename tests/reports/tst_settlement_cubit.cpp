/*
 * Drives the settlements state holder over the real repository, with simulated server answers, and
 * checks both the state it ends in and the states published on the way. The fixture collects the
 * published states; a test queues special answers where it needs them, waits for a fetch and
 * compares the state and the request log. History, preview and detail each keep their own status
 * and error inside one shared state, so a test can see that one load leaves the others alone. A
 * special answer must be queued before the fetch that should receive it.
 */
#include "reports_test_support.h"

#include "core/async/fire_and_forget.h"
#include "features/settlements/bloc/settlement_cubit.h"
#include "features/settlements/data/settlement_repository_impl.h"
#include "features/settlements/domain/texts.h"

#include <QSignalSpy>

using namespace reports_test;

namespace {

// The holder over the real repository; every state it published, in order.
struct CubitFixture : ReportsFixture {
    // Members are built in this order and destroyed in reverse, so the cubit, which is handed the
    // repository, is gone before it.
    SettlementRepositoryImpl repository{*api};
    SettlementCubit cubit{repository};
    QList<SettlementState> states;

    // Each signal stores a copy of the state at that moment, so a short-lived loading state can
    // still be checked after the fetch has ended.
    CubitFixture()
    {
        QObject::connect(&cubit, &CubitBase::changed, &cubit, [this] { states.append(cubit.state()); });
    }

    void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }
};

QDateTime at(int month, int day, int hour = 0) { return QDateTime(QDate(2024, month, day), QTime(hour, 0)); }

} // namespace

class TestSettlementCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstCallLoadsPageOne()
    {
        CubitFixture f;
        // Page 0 means nothing is loaded yet; with historyHasMore already true, the first fetch
        // goes on to page 1.
        QCOMPARE(f.cubit.state().historyPage, 0);
        QVERIFY(f.cubit.state().historyHasMore);
        f.run(f.cubit.fetchHistory());
        QCOMPARE(f.states.first().historyStatus, StateStatus::loading);
        const SettlementState &s = f.cubit.state();
        QCOMPARE(s.historyStatus, StateStatus::success);
        QCOMPARE(s.settlements.size(), 10);
        QCOMPARE(s.historyPage, 1);
        QVERIFY(s.historyHasMore);
        // The seed's 23 documents come ten to a page: 10 + 10 + 3, so the third page ends the
        // paging.
        f.run(f.cubit.fetchHistory());
        f.run(f.cubit.fetchHistory());
        QCOMPARE(f.cubit.state().settlements.size(), 23);
        QCOMPARE(f.cubit.state().historyPage, 3);
        QVERIFY(!f.cubit.state().historyHasMore);
        // The last page reached: further calls send nothing.
        const int sent = f.requests("GET", kSettlementPath).size();
        f.run(f.cubit.fetchHistory());
        QCOMPARE(f.requests("GET", kSettlementPath).size(), sent);
        // A refresh starts over with an emptied list.
        const int before = f.states.size();
        // The true argument loads page 1 even though historyHasMore is false by now; a plain call
        // would send nothing.
        f.run(f.cubit.fetchHistory(true));
        QVERIFY(f.states[before].settlements.isEmpty());
        QCOMPARE(f.cubit.state().settlements.size(), 10);
        QCOMPARE(f.cubit.state().historyPage, 1);
    }

    void metaWithoutPagesStopsPaging_data()
    {
        // Each row is spliced in after the data array, so it brings its own leading comma. Both
        // page numbers are needed to know that more follows; a total of 30 alone does not count.
        QTest::addColumn<QByteArray>("meta");
        QTest::newRow("no meta") << QByteArray();
        QTest::newRow("no last page") << QByteArray(R"(, "meta": {"current_page": 1, "total": 30})");
        QTest::newRow("no current page") << QByteArray(R"(, "meta": {"last_page": 3})");
    }
    void metaWithoutPagesStopsPaging()
    {
        QFETCH(QByteArray, meta);
        CubitFixture f;
        f.answerNext("GET", kSettlementPath, 200, R"({"status": 1, "data": [{"id": 3}])" + meta + "}");
        f.run(f.cubit.fetchHistory());
        QCOMPARE(f.cubit.state().historyStatus, StateStatus::success);
        QCOMPARE(f.cubit.state().historyPage, 1);
        QVERIFY(!f.cubit.state().historyHasMore);
    }

    void failedFurtherPageIsAskedAgain()
    {
        CubitFixture f;
        f.run(f.cubit.fetchHistory(true));
        // Only the next request gets this 500; the one after it is answered from the seed again,
        // which lets the retry succeed.
        f.answerNext("GET", kSettlementPath, 500, R"({"message": "موقتا در دسترس نیست"})");
        f.run(f.cubit.fetchHistory());
        const SettlementState &failed = f.cubit.state();
        QCOMPARE(failed.historyStatus, StateStatus::failure);
        QCOMPARE(failed.historyError, std::optional<QString>(QStringLiteral("موقتا در دسترس نیست")));
        QCOMPARE(failed.settlements.size(), 10);
        QCOMPARE(failed.historyPage, 1);
        QVERIFY(failed.historyHasMore);
        // The page counter stayed at 1, so this asks for page 2 again and appends: 10 + 10 = 20.
        f.run(f.cubit.fetchHistory());
        QCOMPARE(f.decoded(f.requests("GET", kSettlementPath).last(), QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(f.cubit.state().settlements.size(), 20);
        QCOMPARE(f.cubit.state().historyError, std::nullopt);
    }

    // One history load at a time: a refresh during a slow page does nothing and returns at once.
    void refreshDuringLoadIsDropped()
    {
        CubitFixture f;
        f.sim.pushAnswer("GET", kSettlementPath,
                         SimFixture::answer(200, R"({"status": 1, "data": [], "meta": {"current_page": 1, "last_page": 1}})", 300));
        bool firstDone = false;
        // The cubit and the flag come in as parameters, not captures: a coroutine's frame keeps
        // its parameters, while captures live in the lambda object and are lost if that goes
        // before the coroutine resumes.
        auto first = [](SettlementCubit &c, bool &done) -> QCoro::Task<void> {
            co_await c.fetchHistory(true);
            done = true;
        };
        // Runs up to the first wait inside the fetch before returning, so the loading state is
        // there on the next line.
        fireAndForget(first(f.cubit, firstDone), QStringLiteral("test.first"));
        QCOMPARE(f.cubit.state().historyStatus, StateStatus::loading);
        // It returns before the slow page has come back, however slow the machine.
        f.run(f.cubit.fetchHistory(true));
        QVERIFY(!firstDone);
        QTRY_VERIFY(firstDone);
        QCOMPARE(f.requests("GET", kSettlementPath).size(), 1);
    }

    void validateFilters_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("error"); // empty: valid
        QTest::newRow("no start") << QDateTime() << at(3, 20) << settlement_texts::kFromEmpty;
        QTest::newRow("no end") << at(3, 20) << QDateTime() << settlement_texts::kToEmpty;
        QTest::newRow("start after end") << at(3, 21) << at(3, 20) << settlement_texts::kFromAfterTo;
        // Days are compared, not hours: 23:00 to 01:00 on 20 March is one valid day.
        QTest::newRow("same day, later hour first") << at(3, 20, 23) << at(3, 20, 1) << QString();
        QTest::newRow("one day") << at(3, 20) << at(3, 20) << QString();
        QTest::newRow("long range into the future") << at(1, 1) << QDateTime(QDate(2099, 1, 1), QTime(0, 0)) << QString();
    }
    void validateFilters()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, error);
        CubitFixture f;
        // A null date leaves its setter uncalled, so that end of the range stays unset.
        if (from.isValid())
            f.cubit.setFromDate(from);
        if (to.isValid())
            f.cubit.setToDate(to);
        QCOMPARE(f.cubit.validateFilters(), error.isEmpty());
        QCOMPARE(f.cubit.state().error.value_or(QString()), error);
        QCOMPARE(f.cubit.state().stateStatus, StateStatus::initial);
        QVERIFY(f.requests("GET", kSummaryPath).isEmpty());
    }

    void summaryWithoutEndSendsNothing()
    {
        CubitFixture f;
        f.cubit.setFromDate(at(3, 20));
        f.cubit.setToDate(at(3, 21));
        f.cubit.clearTo();
        // fetchSummary checks the range itself, so a caller that skipped validateFilters gets a
        // failure and no request goes out.
        f.run(f.cubit.fetchSummary());
        QCOMPARE(f.cubit.state().stateStatus, StateStatus::failure);
        QCOMPARE(f.cubit.state().error, std::optional<QString>(settlement_texts::kInvalidRange));
        QVERIFY(f.requests("GET", kSummaryPath).isEmpty());
    }

    // A failed preview keeps the last good one beside its message; a date change clears
    // only the message.
    void failedPreviewKeepsTheOldOne()
    {
        CubitFixture f;
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        f.cubit.setFromDate(today.addDays(-7));
        f.cubit.setToDate(today);
        f.run(f.cubit.fetchSummary());
        QCOMPARE(f.cubit.state().stateStatus, StateStatus::success);
        const auto first = f.cubit.state().summary;
        QVERIFY(first);
        QCOMPARE(f.decoded(f.requests("GET", kSummaryPath).last(), QStringLiteral("from")),
                 today.addDays(-7).toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")));

        // The HTTP status is 200, but 12.5 is no whole number and the strict preview reader turns
        // the answer down.
        f.answerNext("GET", kSummaryPath, 200, R"({"status": 1, "settlement": {"payable_amount": 12.5}})");
        f.run(f.cubit.fetchSummary());
        QCOMPARE(f.cubit.state().stateStatus, StateStatus::failure);
        QCOMPARE(f.cubit.state().error, std::optional<QString>(texts::kParseFailure));
        QCOMPARE(f.cubit.state().summary, first);

        f.cubit.setToDate(today.addDays(1));
        QCOMPARE(f.cubit.state().error, std::nullopt);
        // The status stays failure after the message is gone, so a missing error is no sign of
        // success.
        QCOMPARE(f.cubit.state().stateStatus, StateStatus::failure);
        QCOMPARE(f.cubit.state().summary, first);
    }

    void detailLoadsAndFails()
    {
        CubitFixture f;
        f.run(f.cubit.fetchSettlementDetail(12));
        QCOMPARE(f.states.first().detailStatus, StateStatus::loading);
        QCOMPARE(f.cubit.state().detailStatus, StateStatus::success);
        QCOMPARE(f.cubit.state().selectedSettlement->id, qint64(12));
        f.run(f.cubit.fetchSettlementDetail(999));
        QCOMPARE(f.cubit.state().detailStatus, StateStatus::failure);
        QVERIFY(!f.cubit.state().detailError->isEmpty());
        QCOMPARE(f.cubit.state().selectedSettlement->id, qint64(12)); // kept
        // Strands never touch each other.
        QCOMPARE(f.cubit.state().historyStatus, StateStatus::initial);
        QCOMPARE(f.cubit.state().stateStatus, StateStatus::initial);
    }

    void closedHolderIgnoresLateAnswers()
    {
        CubitFixture f;
        f.sim.pushAnswer("GET", detailPath(12), SimFixture::answer(200, R"({"status": 1, "settlement": {"id": 12}})", 150));
        bool done = false;
        auto load = [](SettlementCubit &c, bool &flag) -> QCoro::Task<void> {
            co_await c.fetchSettlementDetail(12);
            flag = true;
        };
        fireAndForget(load(f.cubit, done), QStringLiteral("test.detail"));
        f.cubit.close();
        // The fetch still runs to its end after close(). Waiting for that matters: before the
        // answer arrives the state would be loading anyway, and the check below would prove
        // nothing.
        QTRY_VERIFY(done);
        QCOMPARE(f.cubit.state().detailStatus, StateStatus::loading);
    }
};

QTEST_GUILESS_MAIN(TestSettlementCubit)
#include "tst_settlement_cubit.moc"
