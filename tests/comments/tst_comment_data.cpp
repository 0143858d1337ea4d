/*
 * Tests the comments feature below its page: the JSON reader, the recounting of the figures, the
 * repository over HTTP and the cubit that holds the list. The reader and recount tests are tables
 * of literal input and need no server. The others sign in to the simulator, queue scripted answers
 * where its own will not do, run a task to its end in an event loop, then check the result, the
 * cubit's state or the requests that arrived. Order matters there: an answer is queued before the
 * call that should receive it, and a load that is to be overtaken must have reached the server
 * first.
 */
#include "comments_test_support.h"

#include "features/comments/bloc/comment_cubit.h"
#include "features/comments/data/comment_model.h"
#include "features/comments/data/comment_repository_impl.h"
#include "features/comments/domain/texts.h"

#include <QSignalSpy>
#include <QUrlQuery>

using namespace comments_test;

namespace {

// The holder over the real repository; every state it published, in order.
struct CubitFixture : CommentsFixture {
    // The cubit is built on this repository, so the repository is declared first: members are
    // built in this order and taken down in reverse.
    CommentRepositoryImpl repository{*api};
    CommentCubit cubit{repository};
    QList<CommentState> states;

    CubitFixture()
    {
        // Copies the whole state at each change signal. A test that notes the size of the list
        // before a call finds the first state that call published at that index.
        QObject::connect(&cubit, &CubitBase::changed, &cubit, [this] { states.append(cubit.state()); });
    }

    // Runs a nested event loop until the task has finished, so network replies and the cubit's
    // signals are handled meanwhile.
    void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }
    // The same for a task with a result; for submitReply it tells whether the reply was accepted.
    bool run(QCoro::Task<bool> task) { return QCoro::waitFor(std::move(task)); }

    // Keeps the order of the list, so comparing the result also checks that a further page went
    // behind the earlier one.
    [[nodiscard]] QList<qint64> ids() const
    {
        QList<qint64> out;
        for (const CommentEntity &c : cubit.state().comments)
            out.append(c.id);
        return out;
    }
    // Taken from the requests that arrived, not from the cubit: a page that failed and was asked
    // for again appears twice, as in 1, 2, 2.
    [[nodiscard]] QStringList pagesAsked() const
    {
        QStringList out;
        for (const auto &r : requests("GET", kCommentsPath))
            out.append(QUrlQuery(r.query).queryItemValue(QStringLiteral("page")));
        return out;
    }
    // Points into the list of the current state, or is null when the id is not loaded. A later
    // change may replace that list, so a test copies the comment when it needs it across a call.
    [[nodiscard]] const CommentEntity *comment(qint64 id) const
    {
        for (const CommentEntity &c : cubit.state().comments)
            if (c.id == id)
                return &c;
        return nullptr;
    }
    // The first loaded comment with (or without) a reply.
    [[nodiscard]] CommentEntity firstWhere(bool replied) const
    {
        // A reply of blanks fits neither question: it has a value, so the comment is not without a
        // reply, and it is not visible, so it does not count as replied.
        for (const CommentEntity &c : cubit.state().comments)
            if (c.ownerReply.has_value() == replied && (!replied || c.hasVisibleReply()))
                return c;
        // qFatal ends the whole test program, which is why no value is returned after the loop.
        qFatal("no such comment loaded");
    }
};

// Begins with a comma because pageJson puts the tail right behind the data array. The figures
// agree with one another: 4 replied and 6 unanswered make 10, a rate of 40.
const QByteArray kStats = R"(, "stats": {"total_count": 10, "average_rating": 4.2, "replied_count": 4, "unanswered_count": 6, "response_rate": 40})";

} // namespace

// The tests share no fixture. One that needs the server builds its own and signs in again, so no
// cubit state carries over to the next.
class TestCommentData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The reader is strict: one wrong type fails the whole page.
    void readsOrRefusesAPage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("rating");
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<bool>("hasStats");
        QTest::newRow("integer rating, reply absent") << pageJson({1}) << true << 4.0 << false << false;
        // The replace works on the exact text that commentJson writes. If the spacing there
        // changed, nothing would be replaced, the rating would stay 4 and this row would fail.
        QTest::newRow("real rating, reply null")
            << (R"({"data": [)" + commentJson(1, R"(, "owner_reply": null)").replace("\"rating\": 4", "\"rating\": 3.7") + "]}")
            << true << 3.7 << false << false;
        // Three spaces are still a value to the reader; whether a reply is worth showing is
        // decided later, by hasVisibleReply.
        QTest::newRow("blank reply kept")
            << (R"({"data": [)" + commentJson(1, R"(, "owner_reply": "   ")") + "]}") << true << 4.0 << true << false;
        // Stats of the wrong shape count as absent and the comments are still read, unlike a wrong
        // type inside a stats object, which refuses the page.
        QTest::newRow("stats not an object") << pageJson({1}, R"(, "stats": [1, 2])") << true << 4.0 << false << false;
        // A null count and the absent ones do not refuse the page: the stats exist and the null
        // total reads as 0.
        QTest::newRow("stats with nulls and absences") << pageJson({1}, R"(, "stats": {"total_count": null})") << true << 4.0
                                                       << false << true;
        // One number among the product names is enough to refuse the page. In the refused rows the
        // rating and both flags are fillers, as the test returns before it compares them.
        QTest::newRow("product not a text")
            << (R"({"data": [)" + commentJson(1).replace("\"products\": []", "\"products\": [\"پیتزا\", 3]") + "]}")
            << false << 0.0 << false << false;
        // The quote before id keeps customer_id out of the match, so only the comment's own id
        // turns into a text.
        QTest::newRow("id as text")
            << (R"({"data": [)" + commentJson(1).replace("\"id\": 1", "\"id\": \"1\"") + "]}") << false << 0.0 << false << false;
        // The key goes together with its comma, so the body stays valid JSON and the refusal can
        // only come from the reader.
        QTest::newRow("name missing")
            << (R"({"data": [)" + commentJson(1).replace("\"name\": \"نگار\", ", "") + "]}") << false << 0.0 << false << false;
        QTest::newRow("rating as text")
            << (R"({"data": [)" + commentJson(1).replace("\"rating\": 4", "\"rating\": \"4\"") + "]}") << false << 0.0 << false
            << false;
        QTest::newRow("reply a number") << (R"({"data": [)" + commentJson(1, R"(, "owner_reply": 5)") + "]}") << false << 0.0
                                        << false << false;
        QTest::newRow("stats value a text") << pageJson({1}, R"(, "stats": {"total_count": "10"})") << false << 0.0 << false
                                            << false;
        // Valid JSON again, but a list where the reader needs an object with data in it.
        QTest::newRow("body a list") << QByteArray("[]") << false << 0.0 << false << false;
    }
    void readsOrRefusesAPage()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(double, rating);
        QFETCH(bool, hasReply);
        QFETCH(bool, hasStats);
        // Each row has to parse, the refused ones too; otherwise a slip in the literal would pass
        // for a refusal by the reader.
        const std::optional<Json> json = parseJson(body);
        QVERIFY(json);
        std::optional<CommentPage> page;
        // The reader refuses by throwing. The assignment is then skipped, so an empty page stands
        // for the refusal.
        try {
            page = commentPageFromJson(*json);
        } catch (const std::exception &) {
        }
        QCOMPARE(page.has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(page->page.data.size(), 1);
        QCOMPARE(page->page.data.first().rating, rating);
        QCOMPARE(page->page.data.first().ownerReply.has_value(), hasReply);
        QCOMPARE(page->stats.has_value(), hasStats);
        // The one row with stats has a null total, hence 0.
        if (hasStats)
            QCOMPARE(page->stats->totalCount, 0);
    }

    // Counts are cut, not rounded: 12.9 gives 12 and 3.5 gives 3. The average and the rate stay
    // real numbers, and a whole 4 is accepted as 4.0.
    void statsCountsDropTheirFraction()
    {
        const CommentStats s = commentStatsFromJson(*parseJson(
            R"({"total_count": 12.9, "average_rating": 4, "replied_count": 3.5, "unanswered_count": 9, "response_rate": 25.5})"));
        QCOMPARE(s.totalCount, 12);
        QCOMPARE(s.repliedCount, 3);
        QCOMPARE(s.averageRating, 4.0);
        QCOMPARE(s.responseRate, 25.5);
    }

    // The rate is 100 * replied / total after the change: from 4 of 10, adding gives 5 and 50,
    // removing gives 3 and 30.
    void recountsClampAndHandleZero_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("replied");
        QTest::addColumn<bool>("add");
        QTest::addColumn<qint64>("repliedAfter");
        QTest::addColumn<double>("rateAfter");
        QTest::newRow("add") << qint64(10) << qint64(4) << true << qint64(5) << 50.0;
        QTest::newRow("remove") << qint64(10) << qint64(4) << false << qint64(3) << 30.0;
        // With 4 of 4 replied there is no room for a fifth, so the count stays 4 and the
        // unanswered count does not fall below zero.
        QTest::newRow("add at the top") << qint64(4) << qint64(4) << true << qint64(4) << 100.0;
        QTest::newRow("remove at zero") << qint64(4) << qint64(0) << false << qint64(0) << 0.0;
        // With a total of 0 the rate must come out as 0 instead of a division by zero, and the
        // added reply is clamped away.
        QTest::newRow("no comments") << qint64(0) << qint64(0) << true << qint64(0) << 0.0;
    }
    void recountsClampAndHandleZero()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, replied);
        QFETCH(bool, add);
        QFETCH(qint64, repliedAfter);
        QFETCH(double, rateAfter);
        // The rate starts at 0 whatever the counts say, so an expected 50, 30 or 100 shows that it
        // was worked out anew and not carried over.
        const CommentStats s{total, 4.5, replied, total - replied, 0};
        const CommentStats next = add ? s.withReplyAdded() : s.withReplyRemoved();
        QCOMPARE(next.repliedCount, repliedAfter);
        QCOMPARE(next.unansweredCount, total - repliedAfter);
        QCOMPARE(next.responseRate, rateAfter);
        QCOMPARE(next.averageRating, 4.5);
        QCOMPARE(next.totalCount, total);
    }

    // Ties the reader to the simulator's own answers: 35 comments at 10 a page make 4 pages, and
    // the last one holds the remaining 5.
    void simulatorSeedReadsWhole()
    {
        CommentsFixture f;
        CommentRepositoryImpl repository(*f.api);
        const ApiResult<CommentPage> first = QCoro::waitFor(repository.getComments(1));
        QVERIFY2(first.isSuccess, qPrintable(first.message.value_or(QString())));
        QCOMPARE(first.data->page.data.size(), 10);
        QCOMPARE(first.data->page.lastPage, 4);
        QCOMPARE(first.data->page.total, 35);
        QVERIFY(first.data->stats);
        QCOMPARE(first.data->stats->totalCount, 35);
        // Only the sum is fixed here, so the seed may change which comments have replies without
        // breaking the test.
        QCOMPARE(first.data->stats->repliedCount + first.data->stats->unansweredCount, 35);
        // The query goes in the path, nothing else beside it.
        QCOMPARE(f.requests("GET", kCommentsPath).first().query, QStringLiteral("page=1"));
        const ApiResult<CommentPage> last = QCoro::waitFor(repository.getComments(4));
        QCOMPARE(last.data->page.data.size(), 5);
    }

    // Runs one comment through its reply states on the server, so the steps depend on each other:
    // a delete succeeds only after a submit that was accepted.
    void replyRulesOfTheServer()
    {
        CommentsFixture f;
        CommentRepositoryImpl repository(*f.api);
        const qint64 id = QCoro::waitFor(repository.getComments(1)).data->page.data.first().id;
        // Four letters, one below the limit. The repository sends them all the same, and the
        // refusal with its text comes from the server.
        const EmptyResult tooShort = QCoro::waitFor(repository.submitReply(id, QStringLiteral("ممنو")));
        QVERIFY(!tooShort.isSuccess);
        QCOMPARE(tooShort.statusCode, 422);
        QCOMPARE(tooShort.message, QStringLiteral("متن پاسخ باید حداقل ۵ حرف باشد."));
        // Five letters, the shortest text the server takes.
        QVERIFY(QCoro::waitFor(repository.submitReply(id, QStringLiteral("ممنون"))).isSuccess);
        QCOMPARE(f.requests("POST", replyPath(id)).last().body, QByteArray(R"({"text":"ممنون"})"));
        QVERIFY(QCoro::waitFor(repository.deleteReply(id)).isSuccess);
        // The reply is already gone, so the same call now ends in 404.
        const EmptyResult again = QCoro::waitFor(repository.deleteReply(id));
        QVERIFY(!again.isSuccess);
        QCOMPARE(again.statusCode, 404);
        // An answer whose "status" is 0 is no success; neither is a dropped connection.
        f.answerNext("POST", replyPath(id), 200, R"({"status": 0, "message": "رد شد"})");
        QCOMPARE(QCoro::waitFor(repository.submitReply(id, QStringLiteral("سپاس فراوان"))).message, QStringLiteral("رد شد"));
        // A dropped connection while deleting a reply that exists: one DELETE arrives, none is
        // sent again behind the caller's back, and the caller hears of a connection failure.
        QVERIFY(QCoro::waitFor(repository.submitReply(id, QStringLiteral("ممنون از شما"))).isSuccess);
        // Two DELETE requests have arrived by now, so the later checks count from here instead of
        // from zero.
        const qsizetype deletesBefore = f.requests("DELETE", replyPath(id)).size();
        owner_sim::ScriptedAnswer dropped;
        // No HTTP answer comes back at all, so the result carries no status code and the
        // connection text takes the place of a server message.
        dropped.drop = true;
        f.sim.pushAnswer("DELETE", replyPath(id), dropped);
        const EmptyResult lost = QCoro::waitFor(repository.deleteReply(id));
        QVERIFY(!lost.isSuccess);
        QCOMPARE(lost.statusCode, std::nullopt);
        QCOMPARE(lost.message, std::optional<QString>(texts::kConnectionError));
        // Gives a repeated request time to arrive; counting at once could miss it.
        QTest::qWait(200);
        QCOMPARE(f.requests("DELETE", replyPath(id)).size(), deletesBefore + 1);
        // The reply is still there: deleting it again works.
        QVERIFY(QCoro::waitFor(repository.deleteReply(id)).isSuccess);
        QCOMPARE(f.requests("DELETE", replyPath(id)).size(), deletesBefore + 2);
    }

    // Follows the page counter from an empty list to the last page and then back to the start by a
    // forced refresh.
    void pagesThroughTheSeedAndStops()
    {
        CubitFixture f;
        // An empty list makes a plain call a refresh.
        f.run(f.cubit.fetchComments());
        QCOMPARE(f.states.first().status, StateStatus::loading);
        QCOMPARE(f.cubit.state().status, StateStatus::success);
        QCOMPARE(f.cubit.state().comments.size(), 10);
        QCOMPARE(f.cubit.state().totalCount, 35);
        // Pages 2, 3 and 4 bring 10, 10 and 5 more comments, which makes 35.
        for (int i = 0; i < 3; ++i)
            f.run(f.cubit.fetchComments());
        QCOMPARE(f.cubit.state().comments.size(), 35);
        QCOMPARE(f.cubit.state().currentPage, 4);
        // The current page equals the last page, 4, so this call sends nothing; the page list
        // below would show a fifth request.
        f.run(f.cubit.fetchComments());
        QCOMPARE(f.pagesAsked(), QStringList({"1", "2", "3", "4"}));
        // A forced refresh empties the list at once but keeps the figures until the answer.
        const int before = f.states.size();
        // The index noted before the call points to the first state of the refresh, the one
        // published before its answer arrived.
        f.run(f.cubit.fetchComments(true));
        QVERIFY(f.states[before].comments.isEmpty());
        QCOMPARE(f.states[before].currentPage, 0);
        QVERIFY(f.states[before].stats);
        QVERIFY(f.states[before].totalCount);
        QCOMPARE(f.cubit.state().comments.size(), 10);
    }

    void missingMetaAndStats_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<bool>("hasTotal");
        // The first answer promised 3 pages. Without meta the page just read, 2, becomes the last
        // one, and the total is dropped.
        QTest::newRow("no meta") << pageJson({21}) << 2 << false;
        QTest::newRow("no total") << pageJson({21}, R"(, "meta": {"current_page": 2, "last_page": 3})") << 3 << false;
        QTest::newRow("all of it") << pageJson({21}, R"(, "meta": {"current_page": 2, "last_page": 3, "total": 21})") << 3 << true;
    }
    void missingMetaAndStats()
    {
        QFETCH(QByteArray, second);
        QFETCH(int, lastPage);
        QFETCH(bool, hasTotal);
        CubitFixture f;
        // Both answers are queued up front and handed out in order, one for each of the two calls
        // below.
        f.answerNext("GET", kCommentsPath, 200, pageJson({11, 12}, R"(, "meta": {"current_page": 1, "last_page": 3, "total": 21})" + kStats));
        f.answerNext("GET", kCommentsPath, 200, second);
        f.run(f.cubit.fetchComments());
        f.run(f.cubit.fetchComments());
        const CommentState &s = f.cubit.state();
        QCOMPARE(f.ids(), QList<qint64>({11, 12, 21}));
        QCOMPARE(s.currentPage, 2);
        QCOMPARE(s.lastPage, lastPage);
        // The total follows the newest answer: the 21 of the first page is not kept when the
        // second leaves it out.
        QCOMPARE(s.totalCount.has_value(), hasTotal);
        // A further page without figures keeps the earlier ones.
        QVERIFY(s.stats);
        QCOMPARE(s.stats->repliedCount, 4);
        // A refresh without figures clears them; without meta nothing more is asked for.
        f.answerNext("GET", kCommentsPath, 200, pageJson({31}));
        f.run(f.cubit.fetchComments(true));
        QVERIFY(!f.cubit.state().stats);
        QCOMPARE(f.cubit.state().currentPage, 1);
        QCOMPARE(f.cubit.state().lastPage, 1);
        // The current and the last page are both 1 now, so the plain call that follows must not
        // add a request.
        const int asked = f.pagesAsked().size();
        f.run(f.cubit.fetchComments());
        QCOMPARE(f.pagesAsked().size(), asked);
    }

    // A failure beyond the first page leaves the list and its success status alone and is told
    // through uiMessage, not through error.
    void failedFurtherPageIsAOneShotMessage()
    {
        CubitFixture f;
        f.run(f.cubit.fetchComments());
        f.answerNext("GET", kCommentsPath, 500, R"({"message": "سرور در دسترس نیست"})");
        f.run(f.cubit.fetchComments());
        const CommentState &s = f.cubit.state();
        QCOMPARE(s.status, StateStatus::success);
        QCOMPARE(s.comments.size(), 10);
        // The counter moves on only with a page that was read; staying at 1 is what makes the next
        // call ask for page 2 again.
        QCOMPARE(s.currentPage, 1);
        QVERIFY(!s.isLoadingMore);
        QVERIFY(!s.error);
        QVERIFY(s.uiMessage);
        // The same page is asked again and then appended.
        f.run(f.cubit.fetchComments());
        QCOMPARE(f.pagesAsked(), QStringList({"1", "2", "2"}));
        QCOMPARE(f.cubit.state().comments.size(), 20);
        // The next load that succeeds clears the message, so an old failure is not told again.
        QVERIFY(!f.cubit.state().uiMessage);
    }

    void failedFirstPageShowsInPlace_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("server message") << 422 << QByteArray(R"({"message": "فروشگاهی انتخاب نشده"})") << "فروشگاهی انتخاب نشده";
        // HTTP 200 with status 0 and no message still fails, with a general server text.
        QTest::newRow("status 0") << 200 << QByteArray(R"({"status": 0})") << "خطای سرور";
        // The body breaks off inside the list, so it is no JSON and the failure comes from
        // parsing, despite the 200.
        QTest::newRow("malformed") << 200 << QByteArray(R"({"data": [)") << "خطا در پردازش پاسخ سرور";
    }
    void failedFirstPageShowsInPlace()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        CubitFixture f;
        f.answerNext("GET", kCommentsPath, status, body);
        f.run(f.cubit.fetchComments(true));
        QCOMPARE(f.cubit.state().status, StateStatus::failure);
        QVERIFY(f.cubit.state().comments.isEmpty());
        QVERIFY(f.cubit.state().error);
        // Checks only that the text is contained, so wording around the server's message does not
        // fail the row.
        QVERIFY2(f.cubit.state().error->contains(error), qPrintable(*f.cubit.state().error));
    }

    // A forced refresh overtakes a slow older load; the older answer, first or further page,
    // never reaches the list.
    void refreshOvertakesAnOlderLoad_data()
    {
        QTest::addColumn<bool>("olderIsFurtherPage");
        QTest::newRow("older first page") << false;
        QTest::newRow("older further page") << true;
    }
    void refreshOvertakesAnOlderLoad()
    {
        QFETCH(bool, olderIsFurtherPage);
        CubitFixture f;
        // A plain call asks for a further page only when the list has comments, so that row loads
        // the first page beforehand.
        if (olderIsFurtherPage)
            f.run(f.cubit.fetchComments());
        // These ids and the total of 99 occur nowhere in the seed, so any trace of the late answer
        // shows in the checks below.
        f.answerNext("GET", kCommentsPath, 200, pageJson({901, 902}, R"(, "meta": {"current_page": 1, "last_page": 9, "total": 99})"),
                     300);
        auto older = startLoad(f.cubit.fetchComments(!olderIsFurtherPage));
        // The older request must have arrived before the refresh starts; otherwise the refresh
        // could take the slow scripted answer itself.
        QTRY_VERIFY(!f.requests("GET", kCommentsPath).isEmpty() && f.pagesAsked().size() == (olderIsFurtherPage ? 2 : 1));
        f.run(f.cubit.fetchComments(true));
        QCOMPARE(f.cubit.state().comments.size(), 10);
        QTRY_VERIFY(older->done);
        // Checked again once the older load has ended, since its answer arrives only after the
        // refresh has filled the list.
        QCOMPARE(f.cubit.state().comments.size(), 10);
        QVERIFY(!f.ids().contains(901));
        QCOMPARE(f.cubit.state().totalCount, 35);
        QCOMPARE(f.cubit.state().lastPage, 4);
        // The older further page had set this flag; left standing, it would show a load that no
        // longer runs.
        QVERIFY(!f.cubit.state().isLoadingMore);
        // Paging goes on from the newer load.
        f.run(f.cubit.fetchComments());
        QCOMPARE(f.cubit.state().comments.size(), 20);
    }

    void plainCallWhileLoadingSendsNothing()
    {
        CubitFixture f;
        f.answerNext("GET", kCommentsPath, 200, pageJson({1}), 200);
        auto first = startLoad(f.cubit.fetchComments(true));
        // The list is still empty here, which would normally turn a plain call into a refresh; the
        // load already running has to prevent that.
        f.run(f.cubit.fetchComments());
        QTRY_VERIFY(first->done);
        QCOMPARE(f.pagesAsked().size(), 1);
    }

    void replyAddReplaceAndRemoveRecount()
    {
        CubitFixture f;
        f.run(f.cubit.fetchComments());
        // A copy, because the cubit's own stats change with the replies below.
        const CommentStats start = *f.cubit.state().stats;

        // A first reply raises the replied count.
        const CommentEntity open = f.firstWhere(false);
        QVERIFY(f.run(f.cubit.submitReply(open, QStringLiteral("ممنون از نظر شما"))));
        QCOMPARE(f.comment(open.id)->ownerReply, QStringLiteral("ممنون از نظر شما"));
        QCOMPARE(f.cubit.state().stats->repliedCount, start.repliedCount + 1);
        QCOMPARE(f.cubit.state().stats->unansweredCount, start.unansweredCount - 1);
        QVERIFY(!f.cubit.state().isSubmitReply);
        // The last state of the call clears the flag, so the one before it must still show it.
        QVERIFY(f.states.at(f.states.size() - 2).isSubmitReply);

        // Replacing leaves the figures.
        const CommentEntity answered = *f.comment(open.id);
        QVERIFY(f.run(f.cubit.submitReply(answered, QStringLiteral("باز هم سپاس"))));
        QCOMPARE(f.cubit.state().stats->repliedCount, start.repliedCount + 1);

        // Removing marks the comment while it runs, then lowers the count.
        const int before = f.states.size();
        f.run(f.cubit.deleteReply(*f.comment(open.id)));
        // The first state of the removal already carries the id, before the server has answered.
        QVERIFY(f.states[before].deletingIds.contains(open.id));
        QVERIFY(f.cubit.state().deletingIds.isEmpty());
        QVERIFY(!f.comment(open.id)->ownerReply);
        QCOMPARE(f.cubit.state().stats->repliedCount, start.repliedCount);
        // The rate is worked out from the new counts, so it is compared with the formula and not
        // with the server's earlier figure.
        QCOMPARE(f.cubit.state().stats->responseRate, 100.0 * double(start.repliedCount) / double(start.totalCount));

        // The server agrees on a fresh load.
        f.run(f.cubit.fetchComments(true));
        QCOMPARE(f.cubit.state().stats->repliedCount, start.repliedCount);
    }

    void failedReplyKeepsTheFormerOne()
    {
        CubitFixture f;
        f.run(f.cubit.fetchComments());
        // A copy that keeps the former reply, against which the state is compared after both
        // failures.
        const CommentEntity answered = f.firstWhere(true);
        const CommentStats stats = *f.cubit.state().stats;
        // Too short for the server: its own message reaches the page.
        QVERIFY(!f.run(f.cubit.submitReply(answered, QStringLiteral("بله"))));
        QCOMPARE(f.cubit.state().uiMessage, QStringLiteral("متن پاسخ باید حداقل ۵ حرف باشد."));
        QCOMPARE(f.comment(answered.id)->ownerReply, answered.ownerReply);
        QVERIFY(!f.cubit.state().isSubmitReply);
        // A failed removal keeps the reply and the figures, with the fallback text when the
        // server gave none.
        f.answerNext("DELETE", replyPath(answered.id), 500, "");
        f.run(f.cubit.deleteReply(answered));
        QCOMPARE(f.comment(answered.id)->ownerReply, answered.ownerReply);
        QCOMPARE(*f.cubit.state().stats, stats);
        QVERIFY(f.cubit.state().deletingIds.isEmpty());
        QVERIFY(f.cubit.state().uiMessage);
    }

    void closedHolderDropsLateAnswers()
    {
        CubitFixture f;
        // The delay keeps the load under way while the cubit is closed.
        f.answerNext("GET", kCommentsPath, 200, pageJson({1}), 200);
        auto load = startLoad(f.cubit.fetchComments(true));
        f.cubit.close();
        // The load still runs to its end after the close; only its result is left out of the
        // state.
        QTRY_VERIFY(load->done);
        QVERIFY(f.cubit.state().comments.isEmpty());
        CommentEntity c;
        c.id = 1;
        // A closed cubit answers false at once, and the check below shows that no request went
        // out.
        QVERIFY(!f.run(f.cubit.submitReply(c, QStringLiteral("سلام دوست"))));
        QVERIFY(f.requests("POST", replyPath(1)).isEmpty());
    }
};

// Runs without a GUI: a core application is enough for the event loop that the network needs. The
// class lives in a source file, so the moc output is included after it.
QTEST_GUILESS_MAIN(TestCommentData)
#include "tst_comment_data.moc"
