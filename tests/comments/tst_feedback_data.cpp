/*
 * Checks how FeedbackRepositoryImpl turns server answers into an ApiResult, from JSON reading to
 * refusals and odd HTTP codes. Each test builds its own CommentsFixture and a repository on that
 * fixture's api, then blocks on a coroutine with QCoro::waitFor. The narrow tests queue one
 * prepared answer with answerNext before the call, so the order of those two lines matters. The
 * long test queues nothing and walks one ticket list through fetch, submit, update, archive and
 * remove, where later counts depend on earlier steps.
 */
#include "comments_test_support.h"

#include "features/support/data/feedback_repository_impl.h"
#include "features/support/domain/owner_feedback.h"
#include "support/test_zone.h"

#include <QUrlQuery>

using namespace comments_test;

namespace {

const QString kFeedbackPath = QStringLiteral("/api/owner/v4/feedback");

// One ticket object; `replace` pairs swap pieces of it.
QByteArray ticket(const QList<QPair<QByteArray, QByteArray>> &replace = {})
{
    // The pieces join into one line of JSON. Spaces and commas count, because the rows below find
    // their text by exact bytes.
    QByteArray t = R"({"id": 12, "message": "سلام", "status": "pending", "created_at": "2024-07-30T10:00:00Z",)"
                   R"( "edited_at": null, "archived_at": null, "reply": null,)"
                   R"( "actions": {"can_edit": true, "can_archive": false, "can_delete": true}})";
    // Pairs apply in order, each to the result of the one before, and every occurrence is swapped.
    // The assert catches a key that no longer matches; without it the row would quietly test the
    // unchanged ticket.
    for (const auto &[from, to] : replace) {
        Q_ASSERT(t.contains(from));
        t.replace(from, to);
    }
    return t;
}

// `items` is pasted raw between the brackets, so page("3") gives a list holding the number 3, and
// `pagination` must be a complete JSON value.
QByteArray page(const QByteArray &items, const QByteArray &pagination = R"({"current_page": 1, "last_page": 2})")
{
    return R"({"status": 1, "data": {"items": [)" + items + R"(], "pagination": )" + pagination + "}}";
}

} // namespace

class TestFeedbackData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last three columns matter only when `ok` is true; readerTable() returns before comparing
    // them on a failed read, so those rows just fill them with false.
    void readerTable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("replied");
        QTest::newRow("plain") << page(ticket()) << true << true << false << false;
        QTest::newRow("status in_progress") << page(ticket({{"\"pending\"", "\"in_progress\""}})) << true << true << false << false;
        // One unreadable ticket fails the whole page instead of being skipped, and status matching
        // is case-sensitive, as the next row shows.
        QTest::newRow("unknown status") << page(ticket({{"\"pending\"", "\"closed\""}})) << false << false << false << false;
        QTest::newRow("status in capitals") << page(ticket({{"\"pending\"", "\"Pending\""}})) << false << false << false << false;
        // A reply that is an object must have a usable body and time, or the page fails. A reply
        // that is null, absent or not an object, such as the text "x" below, simply counts as no
        // reply.
        QTest::newRow("reply {}") << page(ticket({{"\"reply\": null", "\"reply\": {}"}})) << false << false << false << false;
        QTest::newRow("reply with empty body")
            << page(ticket({{"\"reply\": null", R"("reply": {"body": "", "replied_at": "2024-07-30 11:00:00"})"}})) << false
            << false << false << false;
        QTest::newRow("reply bad time")
            << page(ticket({{"\"reply\": null", R"("reply": {"body": "انجام شد", "replied_at": "دیروز"})"}})) << false << false
            << false << false;
        QTest::newRow("reply") << page(ticket({{"\"reply\": null", R"("reply": {"body": "انجام شد", "replied_at": "2024-07-30 11:00:00"})"}}))
                               << true << true << false << true;
        QTest::newRow("reply a text") << page(ticket({{"\"reply\": null", "\"reply\": \"x\""}})) << true << true << false << false;
        // The key takes in the leading space and the trailing comma, so what remains is still
        // valid JSON.
        QTest::newRow("reply absent") << page(ticket({{" \"reply\": null,", ""}})) << true << true << false << false;
        // Only a JSON true grants an action. The number 1 and the text "true" both read as false,
        // yet the page still succeeds.
        QTest::newRow("can_edit 1") << page(ticket({{"\"can_edit\": true", "\"can_edit\": 1"}})) << true << false << false << false;
        QTest::newRow("can_edit \"true\"") << page(ticket({{"\"can_edit\": true", "\"can_edit\": \"true\""}})) << true << false
                                           << false << false;
        QTest::newRow("edited") << page(ticket({{"\"edited_at\": null", "\"edited_at\": \"2024-07-30T10:30:00+03:30\""}})) << true
                                << true << true << false;
        // An unreadable edit time is dropped and the ticket kept, while an unreadable created_at
        // in the next row fails the page.
        QTest::newRow("bad edited_at") << page(ticket({{"\"edited_at\": null", "\"edited_at\": \"نامعلوم\""}})) << true << true
                                       << false << false;
        QTest::newRow("bad created_at") << page(ticket({{"2024-07-30T10:00:00Z", "نامعلوم"}})) << false << false << false << false;
        // The key starts at the comma before "actions"; leaving that comma behind would make the
        // body invalid JSON and the row would fail for another reason.
        QTest::newRow("actions missing")
            << page(ticket({{R"(, "actions": {"can_edit": true, "can_archive": false, "can_delete": true})", ""}})) << false << false
            << false << false;
        // Page numbers must be JSON numbers; a quoted "1" is not converted.
        QTest::newRow("current_page \"1\"") << page(ticket(), R"({"current_page": "1", "last_page": 2})") << false << false
                                            << false << false;
        QTest::newRow("no pagination") << QByteArray(R"({"data": {"items": []}})") << false << false << false << false;
        QTest::newRow("data a list") << QByteArray(R"({"data": []})") << false << false << false << false;
        QTest::newRow("item a number") << page("3") << false << false << false << false;
    }
    void readerTable()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(bool, canEdit);
        QFETCH(bool, edited);
        QFETCH(bool, replied);
        CommentsFixture f;
        FeedbackRepositoryImpl repository(*f.api);
        f.answerNext("GET", kFeedbackPath, 200, body);
        const ApiResult<OwnerFeedbackPage> result = QCoro::waitFor(repository.fetch(1, OwnerFeedbackScope::active));
        QCOMPARE(result.isSuccess, ok);
        // A failed read must carry exactly this general message, whichever field was wrong.
        if (!ok) {
            QCOMPARE(result.message, QStringLiteral("خطا در پردازش پاسخ سرور"));
            return;
        }
        QVERIFY(!result.message);
        QCOMPARE(result.data->items.size(), 1);
        const OwnerFeedback &t = result.data->items.first();
        QCOMPARE(t.actions.canEdit, canEdit);
        QCOMPARE(t.editedAt.has_value(), edited);
        QCOMPARE(t.reply.has_value(), replied);
        // Ten o'clock UTC is half past one in the afternoon in Tehran, and the ticket keeps local time.
        QCOMPARE(t.createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(t.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                 velmora_test::byZone(QStringLiteral("2024-07-30 13:30"), QStringLiteral("2024-07-30 10:00")));
    }

    void statusZeroStillSucceeds()
    {
        CommentsFixture f;
        FeedbackRepositoryImpl repository(*f.api);
        // Only the envelope matches this key, since the ticket's own status is followed by a
        // quoted word. Success therefore does not hang on the envelope's status being 1.
        f.answerNext("GET", kFeedbackPath, 200, QByteArray(page(ticket())).replace("\"status\": 1", "\"status\": 0"));
        QVERIFY(QCoro::waitFor(repository.fetch(1, OwnerFeedbackScope::active)).isSuccess);
    }

    void deletedIdMustBeAnInteger()
    {
        CommentsFixture f;
        FeedbackRepositoryImpl repository(*f.api);
        // The id is the right one but quoted, so the answer is refused for its type alone.
        f.answerNext("DELETE", kFeedbackPath + QStringLiteral("/12"), 200, R"({"data": {"deleted_id": "12"}})");
        const ApiResult<qint64> result = QCoro::waitFor(repository.remove(12));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.message, QStringLiteral("خطا در پردازش پاسخ سرور"));
    }

    void seedAndActionsAgainstTheSimulator()
    {
        CommentsFixture f;
        FeedbackRepositoryImpl repository(*f.api);
        const auto active = QCoro::waitFor(repository.fetch(1, OwnerFeedbackScope::active));
        QVERIFY2(active.isSuccess, qPrintable(active.message.value_or(QString())));
        // The seed holds 25 active tickets: 20 on page 1 and 5 on page 2, hence a last page of 2.
        QCOMPARE(active.data->items.size(), 20);
        QCOMPARE(active.data->lastPage, 2);
        // last() is the newest GET, so this has to be read before the archived fetch below, which
        // sends another scope.
        const QUrlQuery sent(f.requests("GET", kFeedbackPath).last().query);
        QCOMPARE(sent.queryItemValue(QStringLiteral("per_page")), QStringLiteral("20"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("scope")), QStringLiteral("active"));
        const auto second = QCoro::waitFor(repository.fetch(2, OwnerFeedbackScope::active));
        QCOMPARE(second.data->items.size(), 5);
        const auto archived = QCoro::waitFor(repository.fetch(1, OwnerFeedbackScope::archived));
        QCOMPARE(archived.data->items.size(), 4);
        for (const OwnerFeedback &t : archived.data->items)
            QVERIFY(!t.actions.any());

        // All three statuses, answers and edits are in the seed.
        QSet<OwnerFeedbackStatus> statuses;
        bool answered = false;
        bool edited = false;
        for (const OwnerFeedback &t : active.data->items + second.data->items) {
            statuses.insert(t.status);
            answered |= t.reply.has_value();
            edited |= t.editedAt.has_value();
        }
        QCOMPARE(statuses.size(), 3);
        QVERIFY(answered && edited);

        // Create: too short is refused by the server too; the body is the trimmed text alone.
        const auto tooShort = QCoro::waitFor(repository.submit(QStringLiteral("سل")));
        QVERIFY(!tooShort.isSuccess);
        QCOMPARE(tooShort.statusCode, 422);
        const auto created = QCoro::waitFor(repository.submit(QStringLiteral("پرینتر کار نمی‌کند")));
        QVERIFY(created.isSuccess);
        QCOMPARE(f.requests("POST", kFeedbackPath).last().body, QByteArray(R"({"message":"پرینتر کار نمی‌کند"})"));
        QCOMPARE(created.data->status, OwnerFeedbackStatus::pending);
        QVERIFY(created.data->actions.canEdit);

        // Works on the ticket just created, which is still pending and so may be edited; the
        // answer must now carry an edit time.
        const auto edit = QCoro::waitFor(repository.update(created.data->id, QStringLiteral("پرینتر دوم کار نمی‌کند")));
        QVERIFY(edit.isSuccess);
        QVERIFY(edit.data->editedAt);

        // Not editable, not deletable once answered; archivable when resolved.
        OwnerFeedback resolved;
        // Searches page 1 only and keeps a copy. If nothing matches, `resolved` stays as it was
        // constructed, and the id check below guards the calls that need a real ticket.
        for (const OwnerFeedback &t : active.data->items)
            if (t.status == OwnerFeedbackStatus::resolved) {
                resolved = t;
                break;
            }
        QVERIFY(resolved.id);
        // Both refusals come before the archive call, which needs the ticket still to be there and
        // still active.
        QCOMPARE(QCoro::waitFor(repository.update(resolved.id, QStringLiteral("تغییر متن"))).statusCode, 403);
        QCOMPARE(QCoro::waitFor(repository.remove(resolved.id)).statusCode, 403);
        QVERIFY(QCoro::waitFor(repository.archive(resolved.id)).isSuccess);
        // The 4 seeded archived tickets plus the one just archived make 5, which still fits on one
        // page of 20.
        QCOMPARE(QCoro::waitFor(repository.fetch(1, OwnerFeedbackScope::archived)).data->items.size(), 5);

        // Removal comes last because the steps above need the created ticket; the result holds the
        // id that the server reports as deleted.
        const auto removed = QCoro::waitFor(repository.remove(created.data->id));
        QVERIFY(removed.isSuccess);
        QCOMPARE(*removed.data, created.data->id);
    }

    // `message` is a fragment the final text must contain: the server's own words when the body
    // has them, otherwise at least the status code.
    void transportAndServerTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // QtTest stores a bare string literal as a QString, which is why these fit the QString
        // column without a wrapper.
        QTest::newRow("419 with message") << 419 << QByteArray(R"({"message": "نشست منقضی شد"})") << "نشست منقضی شد";
        QTest::newRow("420 without body") << 420 << QByteArray() << "420";
        QTest::newRow("900 odd status") << 900 << QByteArray() << "900";
    }
    void transportAndServerTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        CommentsFixture f;
        FeedbackRepositoryImpl repository(*f.api);
        f.answerNext("GET", kFeedbackPath, status, body);
        const auto result = QCoro::waitFor(repository.fetch(1, OwnerFeedbackScope::active));
        QVERIFY(!result.isSuccess);
        // QVERIFY leaves the function on failure, so the message is known to exist before the next
        // line dereferences it.
        QVERIFY(result.message);
        QVERIFY2(result.message->contains(message), qPrintable(*result.message));
    }
};

// Runs under a QCoreApplication, which gives waitFor an event loop without needing a display.
QTEST_GUILESS_MAIN(TestFeedbackData)
#include "tst_feedback_data.moc"
