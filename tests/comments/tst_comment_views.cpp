/*
 * Drives the comments page as a user would, through the real router in a shown window, with the
 * simulator answering behind it. A test builds its own window, opens the page, clicks, types or
 * scrolls on widgets found by object name, then checks the widgets, the page's cubit and the
 * requests that arrived. Scripted answers have to be queued before the page opens or before the
 * click that leads to the request. Work goes through the event loop, so results are mostly polled
 * for, and a short fixed wait comes before checks that nothing happened. Several tests also save a
 * picture of the window.
 */
#include "comments_test_support.h"

#include "support/event_waits.h"
#include "support/route_window.h"
#include "support/wheel_pull.h"
#include "ui/kit_test_support.h"
#include "app/app_routes.h"
#include "core/di/service_registry.h"
#include "features/comments/bloc/comment_cubit.h"
#include "features/comments/data/comment_repository_impl.h"
#include "features/comments/view/comment_item_widget.h"
#include "features/comments/view/comment_reply_bottom_sheet.h"
#include "features/comments/view/comment_screen.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/lazy_list_view.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/text_limits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace comments_test;

namespace {

// The build has to define this macro as a string literal; grabTo creates the directory when it is
// missing.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// The real route table over a registry with the comments' repository and holder, signed in
// as the owner, the comments page shown.
struct ViewFixture : CommentsFixture {
    // Declared before the router and the window, so it is destroyed after them; pages built from
    // it do not outlive it.
    ServiceRegistry registry;
    StoresRepositoryImpl stores{*api};
    ActiveStoreCubit activeStore{stores};
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> window;

    // The timeouts can be given so that a test may shorten one of them; the defaults are the
    // client's own constants.
    explicit ViewFixture(int width, int height = 900,
                         HttpTimeouts timeouts = {ApiService::kConnectTimeout, std::nullopt, ApiService::kReceiveTimeout,
                                                  ApiService::kWholeTimeout})
        : CommentsFixture(timeouts)
    {
        // The builders below run later, when a page asks for its objects. They hold plain pointers
        // to the client and the registry, both of which live as long as the fixture.
        ApiService *client = api.get();
        ServiceRegistry *r = &registry;
        registry.registerLazySingleton<CommentRepository>([client] { return std::make_unique<CommentRepositoryImpl>(*client); });
        // Asks the registry for the repository when it runs, so both have to be registered before
        // a page opens.
        registry.registerFactory<CommentCubit>([r] { return std::make_unique<CommentCubit>(r->get<CommentRepository>()); });
        router = test_support::ownerRouter(session, registry, &activeStore);
        window = test_support::showInWindow(router->view(), {width, height});
    }
    // Takes the window down first, while the router and the registry its widgets may use are still
    // whole.
    ~ViewFixture() { window.reset(); }

    // Shows the page and waits until it has at least one comment; null means another page came up
    // or no comment arrived in time. Tests with an empty or failing first page cannot use it and
    // go to the route themselves.
    CommentScreen *open()
    {
        router->go(QStringLiteral("/comments"));
        auto *page = qobject_cast<CommentScreen *>(router->currentPage());
        if (page && !QTest::qWaitFor([page] { return page->itemCount() > 0; }, test_support::kEventWaitMs))
            return nullptr;
        return page;
    }
    // Finds the first widget of that name at any depth, hidden ones included, or null. Being there
    // and being visible are therefore two separate checks.
    template <typename T>
    [[nodiscard]] T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    // The text of the message bar now shown, or an empty string when there is none. An open dialog
    // or sheet carries its own bar, so those are searched when the window has none.
    [[nodiscard]] QString snack() const
    {
        QWidget *bar = MySnackBar::current(window.get());
        if (!bar) {
            // Stops at the first surface with a bar; the assignment inside the condition keeps it
            // for the label lookup.
            for (ModalSurface *s : ModalSurface::openSurfaces(window.get()))
                if ((bar = MySnackBar::current(s->content())))
                    break;
        }
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
        return label ? label->text() : QString();
    }
    // Includes requests that the page sent on its own, such as those that fill a tall window.
    [[nodiscard]] QStringList pagesAsked() const
    {
        QStringList out;
        for (const auto &r : requests("GET", kCommentsPath))
            out.append(QUrlQuery(r.query).queryItemValue(QStringLiteral("page")));
        return out;
    }
};

// Saves a picture of the widget and replaces an earlier one of that name. A failed save marks the
// test as failed, but QVERIFY2 leaves only this helper, so the caller carries on.
void grabTo(QWidget *w, const QString &name)
{
    // Gives pending layout and painting time to finish before the picture is taken.
    QTest::qWait(200);
    QApplication::processEvents();
    QDir().mkpath(screensDir);
    const QString path = screensDir + u'/' + name + QStringLiteral(".png");
    QVERIFY2(w->grab().save(path), qPrintable(path));
}

// Takes a null root, so a failed lookup may be passed straight in. The marker keeps a missing
// label apart from a label with empty text.
QString labelText(QWidget *root, const QString &name)
{
    auto *l = root ? root->findChild<QLabel *>(name) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

// The card of a comment, scrolled into view first: the list has cards only for the comments
// in view.
QWidget *item(const ViewFixture &f, qint64 id)
{
    if (auto *page = qobject_cast<CommentScreen *>(f.router->currentPage()))
        page->scrollTo(id);
    // Looked up after the scroll, because the card may not exist before it.
    return f.find<QWidget>(QStringLiteral("comment-item-%1").arg(id));
}

} // namespace

// Needs widgets and a window, unlike the data tests; the rules of the reader and the repository
// are not repeated here.
class TestCommentViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests, as theme and animation settings hold for the whole program.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        // The tests look for an editor straight after the click that opens it, without waiting for
        // a surface to slide in.
        ModalSurface::setAnimationsEnabled(false);
    }

    void wideLayoutWithHeaderAndRowOfTiles()
    {
        ViewFixture f(1280);
        CommentScreen *page = f.open();
        QVERIFY(page);
        QVERIFY(page->isWide());
        QVERIFY(f.find<QWidget>(QStringLiteral("comments-header"))->isVisible());
        QCOMPARE(labelText(f.window.get(), QStringLiteral("comments-count-chip")), QStringLiteral("35 نظر"));
        // The tiles are compared with the cubit's figures rather than with constants, so the
        // seed's replies may change.
        const CommentStats stats = *page->cubit().state().stats;
        QCOMPARE(labelText(f.window.get(), QStringLiteral("comments-stat-replied-value")), QString::number(stats.repliedCount));
        // One digit after the point, so an average of 4 has to read 4.0.
        QCOMPARE(labelText(f.window.get(), QStringLiteral("comments-stat-average-value")),
                 QString::number(stats.averageRating, 'f', 1));
        QVERIFY(labelText(f.window.get(), QStringLiteral("comments-stat-rate-value")).endsWith(QStringLiteral("٪")));
        grabTo(f.window.get(), QStringLiteral("comments-wide"));
    }

    // The header exists on a narrow page as well and is only hidden, which is why it can be looked
    // up and asked for its visibility.
    void narrowLayoutHasNoHeader()
    {
        ViewFixture f(700);
        CommentScreen *page = f.open();
        QVERIFY(page);
        QVERIFY(!page->isWide());
        QVERIFY(!f.find<QWidget>(QStringLiteral("comments-header"))->isVisible());
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("comments-stat-rate"))->isVisible());
        grabTo(f.window.get(), QStringLiteral("comments-narrow"));
        // Crossing the breakpoint brings the header back.
        f.window->resize(1100, 900);
        // A window 700 wide gives the narrow layout and 1100 the wide one; the same page changes
        // over without being opened again.
        QTRY_VERIFY(page->isWide());
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("comments-header"))->isVisible());
    }

    // The seed's comments 701..704 are rated 3.7, 4, 5 and 0; 702 is named with blanks, 704
    // has no name.
    void ratingAndNameTable_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("name");
        QTest::newRow("3.7") << qint64(701) << "3.7" << "ع" << "علی رضایی";
        // A whole rating loses its decimals. The name of blanks is shown as it is, yet it offers
        // no letter for the avatar, which falls back to the first letter of the word for customer.
        QTest::newRow("4, blank name") << qint64(702) << "4" << "م" << "   ";
        QTest::newRow("5") << qint64(703) << "5" << "ح" << "حسین کریمی";
        // A rating of 0 means that none was given, so a text replaces the number. An empty name,
        // unlike a blank one, is replaced by the word for customer.
        QTest::newRow("0, empty name") << qint64(704) << "بدون امتیاز" << "م" << "مشتری";
    }
    void ratingAndNameTable()
    {
        QFETCH(qint64, id);
        QFETCH(QString, rating);
        QFETCH(QString, initial);
        QFETCH(QString, name);
        ViewFixture f(1280);
        QVERIFY(f.open());
        // Scrolls to the comment first; a lookup by name alone could miss a card outside the view.
        QWidget *card = item(f, id);
        QVERIFY(card);
        QCOMPARE(labelText(card, QStringLiteral("comment-rating-text")), rating);
        QCOMPARE(labelText(card, QStringLiteral("comment-avatar")), initial);
        QCOMPARE(labelText(card, QStringLiteral("comment-name")), name);
    }

    // The card and the editor judge blanks differently: the card shows no reply, while the editor
    // sees an existing value and opens to change it.
    void blankReplyOpensAsAnEdit()
    {
        ViewFixture f(700);
        CommentScreen *page = f.open();
        QVERIFY(page);
        QVERIFY(page->scrollTo(705));
        // 705 carries a reply of blanks: no reply block, the reply button instead.
        QVERIFY(!f.find<QWidget>(QStringLiteral("comment-reply-705")));
        auto *button = f.find<QPushButton>(QStringLiteral("reply-comment-705"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        auto *editor = f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor"));
        QVERIFY(editor);
        // At a width of 700 the editor is a bottom sheet; at 1280 the same editor comes as a
        // dialog.
        QCOMPARE(ModalSurface::of(editor)->currentForm(), ModalForm::bottomSheet);
        QCOMPARE(labelText(editor, QStringLiteral("comment-reply-title")), QStringLiteral("ویرایش پاسخ"));
        QCOMPARE(editor->submitButton()->button()->text(), QStringLiteral("ذخیره تغییرات"));
        // The former text arrives untrimmed, with all three blanks.
        QCOMPARE(editor->field()->toPlainText(), QStringLiteral("   "));
        // The focus may arrive a little after the sheet is shown, so it is waited for.
        QTRY_VERIFY(editor->field()->hasFocus());
        grabTo(f.window.get(), QStringLiteral("comments-reply-sheet"));
    }

    // A reply of blanks only, spaces and line breaks, is no reply: the editor says so,
    // stays open with the text, and nothing reaches the server.
    void blankReplyIsNotSent()
    {
        ViewFixture f(1280);
        QVERIFY(f.open());
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("reply-comment-701")), Qt::LeftButton);
        auto *editor = f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor"));
        QVERIFY(editor);
        const QString blanks = QStringLiteral("   \n\n \t \n   ");
        editor->field()->setPlainText(blanks);
        QTest::mouseClick(editor->submitButton()->button(), Qt::LeftButton);
        // The text is judged without its outer blanks, so this input gets the same message as an
        // empty field.
        QTRY_COMPARE(f.snack(), QStringLiteral("متن پاسخ را وارد کنید"));
        // Leaves time for a request to arrive or for the editor to close before checking that
        // neither happened.
        QTest::qWait(150);
        QVERIFY(f.requests("POST", replyPath(701)).isEmpty());
        // Looked up again instead of trusting the old pointer, which a closed editor could have
        // left dangling.
        QVERIFY(f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor")));
        QCOMPARE(editor->field()->toPlainText(), blanks);
        QVERIFY(!editor->submitButton()->isLoading());
    }

    // Takes one editor through its refusals, empty and too short, to an accepted reply, so the
    // single request at the end also shows that the refused clicks sent nothing.
    void replyDialogRefusesShortTextAndSendsFive()
    {
        ViewFixture f(1280);
        CommentScreen *page = f.open();
        QVERIFY(page);
        // Kept as a number before the reply, since the cubit's figures move on with it.
        const qint64 before = page->cubit().state().stats->repliedCount;
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("reply-comment-701")), Qt::LeftButton);
        auto *editor = f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor"));
        QVERIFY(editor);
        QCOMPARE(ModalSurface::of(editor)->currentForm(), ModalForm::dialog);
        QCOMPARE(labelText(editor, QStringLiteral("comment-reply-title")), QStringLiteral("پاسخ به نظر"));
        QCOMPARE(editor->submitButton()->button()->text(), QStringLiteral("ثبت پاسخ"));
        grabTo(f.window.get(), QStringLiteral("comments-reply-dialog"));

        QTest::mouseClick(editor->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("متن پاسخ را وارد کنید"));
        // Eight characters, but only four letters between the blanks: the minimum of five counts
        // the trimmed text.
        editor->field()->setPlainText(QStringLiteral("  ممنو  "));
        QTest::mouseClick(editor->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("پاسخ باید حداقل ۵ حرف باشد"));
        QVERIFY(f.requests("POST", replyPath(701)).isEmpty());

        // More than the limit cannot be typed.
        editor->field()->setPlainText(QString(300, u'ب'));
        // The limit also holds for text set from code: 300 letters are cut to 250, and the counter
        // shows the cut length.
        QCOMPARE(editor->field()->toPlainText().size(), 250);
        QCOMPARE(labelText(editor, QStringLiteral("comment-reply-counter")), QStringLiteral("250/250"));

        editor->field()->setPlainText(QStringLiteral(" ممنون "));
        QTest::mouseClick(editor->submitButton()->button(), Qt::LeftButton);
        // The editor closes by itself once the reply is accepted; its pointer is not used after
        // this.
        QTRY_VERIFY(!f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor")));
        QCOMPARE(f.requests("POST", replyPath(701)).size(), 1);
        // The blanks around the five letters were removed before sending.
        QCOMPARE(f.requests("POST", replyPath(701)).first().body, QByteArray(R"({"text":"ممنون"})"));
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("comment-reply-701")));
        QCOMPARE(page->cubit().state().stats->repliedCount, before + 1);
        // The tile follows the cubit's recount without a new load of the page.
        QCOMPARE(labelText(f.window.get(), QStringLiteral("comments-stat-replied-value")), QString::number(before + 1));
    }

    void failedReplyKeepsTheEditorOpen()
    {
        ViewFixture f(1280);
        QVERIFY(f.open());
        // Queued before the click, so the reply meets this answer instead of the simulator's own.
        f.answerNext("POST", replyPath(701), 500, R"({"message": "سرور پاسخ نداد"})");
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("reply-comment-701")), Qt::LeftButton);
        auto *editor = f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor"));
        QVERIFY(editor);
        editor->field()->setPlainText(QStringLiteral("با سپاس از شما"));
        QTest::mouseClick(editor->submitButton()->button(), Qt::LeftButton);
        // Waits for the request first. Before the click takes effect the button is not loading
        // either, so the next check alone could pass too early.
        QTRY_COMPARE(f.requests("POST", replyPath(701)).size(), 1);
        QTRY_VERIFY(!editor->submitButton()->isLoading());
        // An editor that closes by mistake would be gone after this pause.
        QTest::qWait(100);
        QVERIFY(f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor")));
        // The typed text survives the failure, so the owner can send it again.
        QCOMPARE(editor->field()->toPlainText(), QStringLiteral("با سپاس از شما"));
        QTRY_COMPARE(f.snack(), QStringLiteral("سرور پاسخ نداد"));
    }

    // Goes from the delete button through the confirmation to the request, then checks that the
    // card offers a reply again.
    void deleteAsksThenRemoves()
    {
        ViewFixture f(1280);
        CommentScreen *page = f.open();
        QVERIFY(page);
        // 703 has the store's reply.
        auto *remove = f.find<QToolButton>(QStringLiteral("delete-reply-703"));
        QVERIFY(remove);
        QCOMPARE(remove->toolTip(), QStringLiteral("حذف پاسخ"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("confirm-dialog")));
        auto *confirm = f.find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm"));
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("حذف پاسخ"));
        // Its head shows the delete icon in red on the dialog's white.
        auto *icon = f.find<QLabel>(QStringLiteral("confirm-dialog-icon"));
        QVERIFY(icon);
        grabTo(f.window.get(), QStringLiteral("comments-delete-reply-dialog"));
        // The icon is judged by its drawn pixels, because a label without a picture, or with one
        // in another colour, would still be found by name.
        const QImage drawn = velmora::test::grabbedPart(icon);
        const QColor ground = velmora::test::commonColour(drawn, drawn.rect());
        int red = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = QColor::fromRgb(drawn.pixel(x, y));
                // Adds 1 for a clearly red pixel: red above 180, green and blue both below 120.
                // Paler pixels at the edges of the strokes are left out.
                red += c.red() > 180 && c.green() < 120 && c.blue() < 120;
            }
        // At least 15 pixels must be red and at least 15 must stand out from the ground; the
        // message names both the red count and the ground colour.
        QVERIFY2(red >= 15 && velmora::test::inkPixels(drawn, drawn.rect(), ground) >= 15,
                 qPrintable(QStringLiteral("%1 red pixels on %2").arg(red).arg(ground.name())));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(f.requests("DELETE", replyPath(703)).size(), 1);
        // The card returns to its state without a reply only after the server has answered, so
        // this is waited for.
        QTRY_VERIFY(f.find<QPushButton>(QStringLiteral("reply-comment-703")));
        QVERIFY(!f.find<QWidget>(QStringLiteral("comment-reply-703")));
    }

    // On a tall window the first page leaves room below: the next pages come without a scroll
    // until the list fills its view.
    void tallWindowFillsItsView()
    {
        ViewFixture f(1280, 2600);
        CommentScreen *page = f.open();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(f.pagesAsked().size() >= 2, test_support::kEventWaitMs);
        // Filling ends in one of two ways: the list has become taller than its view, or there are
        // no further pages to ask for.
        QTRY_VERIFY_WITH_TIMEOUT(page->list()->verticalScrollBar()->maximum() > 0
                                     || page->cubit().state().currentPage >= page->cubit().state().lastPage,
                                 test_support::kEventWaitMs);
        // Two pages of ten are the least that can be there after the second request.
        QVERIFY(page->itemCount() >= 20);
        // Scrolling to the end brings the rest.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The macro repeats this block, so each try jumps to the end as it stands then;
                // the end moves down whenever a page is added.
                QScrollBar *bar = page->list()->verticalScrollBar();
                bar->setValue(bar->maximum());
                return page->itemCount() == 35;
            }(),
            test_support::kEventWaitMs);
        // Scrolling to the end again and again, even while a page is loading, asks for no page
        // twice.
        QCOMPARE(f.pagesAsked(), QStringList({"1", "2", "3", "4"}));
    }

    // A failure with the same text as the one before brings up no second bar, even after the first
    // has been put away.
    void sameFailureTwiceShowsOneSnackBar()
    {
        ViewFixture f(1280, 700);
        CommentScreen *page = f.open();
        QVERIFY(page);
        f.answerNext("GET", kCommentsPath, 500, R"({"message": "خطای موقت"})");
        QCoro::waitFor(page->cubit().fetchComments());
        QTRY_COMPARE(f.snack(), QStringLiteral("خطای موقت"));
        MySnackBar::hideCurrent(f.window.get());
        // The first bar has to be gone, or the empty check at the end would be looking at the old
        // one.
        QTRY_VERIFY(f.snack().isEmpty());
        f.answerNext("GET", kCommentsPath, 500, R"({"message": "خطای موقت"})");
        QCoro::waitFor(page->cubit().fetchComments());
        // Time for a second bar to appear, if one were coming.
        QTest::qWait(150);
        QVERIFY(f.snack().isEmpty());
    }

    // An empty list can still be refreshed: by the button on a wide page, by pulling the list
    // down with the wheel or by F5 on a narrow one (which has no button).
    void refreshOnEmptyList_data()
    {
        // The width selects the layout and with it the ways to refresh: the button row needs the
        // wide page, the other two the narrow one.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << 1280 << QStringLiteral("button");
        QTest::newRow("wheel") << 700 << QStringLiteral("wheel");
        QTest::newRow("F5") << 700 << QStringLiteral("F5");
    }
    void refreshOnEmptyList()
    {
        QFETCH(int, width);
        QFETCH(QString, how);
        ViewFixture f(width);
        // Only the first request gets this empty answer; the refresh then reaches the simulator's
        // seed.
        f.answerNext("GET", kCommentsPath, 200,
                     R"({"status": 1, "data": [], "meta": {"current_page": 1, "last_page": 1, "total": 0}})");
        // Not through open(), which waits for a comment and would give up on an empty list.
        f.router->go(QStringLiteral("/comments"));
        auto *page = qobject_cast<CommentScreen *>(f.router->currentPage());
        QVERIFY(page);
        auto *empty = f.find<QWidget>(QStringLiteral("comments-empty"));
        QVERIFY(empty);
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(page->itemCount(), 0);
        QVERIFY(!f.find<QWidget>(QStringLiteral("comments-more-row"))->isVisible());
        if (how == QLatin1String("button")) {
            grabTo(f.window.get(), QStringLiteral("comments-empty"));
            QTest::mouseClick(f.find<QToolButton>(QStringLiteral("comments-refresh")), Qt::LeftButton);
        } else if (how == QLatin1String("wheel")) {
            test_support::pullDown(page->list());
        } else {
            // The key is sent to the list itself, so it must work with the focus there.
            QTest::keyClick(page->list(), Qt::Key_F5);
        }
        QTRY_COMPARE(page->itemCount(), 10);
        // Only the first two requests are compared, as the page may ask for further pages once
        // comments have arrived.
        QCOMPARE(f.pagesAsked().mid(0, 2), QStringList({"1", "1"}));
        QVERIFY(!empty->isVisible());
        QTRY_VERIFY(item(f, 701));
    }

    // Texts far longer than anyone writes, a megabyte each: a card lays out no more of them
    // than it can show, so the page draws at once and answers the next click. Each starts as
    // given and ends in an ellipsis.
    void megabyteTextsAreLaidOutOnlyAsFarAsTheyShow()
    {
        ViewFixture f(1280, 900);
        const QString huge = megabyteText();
        const std::string text = huge.toStdString();
        Json items = Json::array();
        // The long body is in all five comments; 902 adds a long reply, 903 a long product name
        // and 904 a long customer name, so a failure points to one field.
        for (qint64 id = 901; id <= 905; ++id) {
            // Starts from the usual comment and overwrites single fields, so the rest stays as the
            // reader expects it.
            Json c = Json::parse(commentJson(id).toStdString());
            c["body"] = text;
            if (id == 902)
                c["owner_reply"] = text;
            if (id == 903)
                c["products"] = Json::array({text});
            if (id == 904)
                c["name"] = text;
            items.push_back(c);
        }
        const Json answer{{"status", 1}, {"data", items}, {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", 5}}}};
        f.answerNext("GET", kCommentsPath, 200, QByteArray::fromStdString(answer.dump()));
        CommentScreen *page = f.open();
        QVERIFY(page);
        QCOMPARE(page->itemCount(), 5);
        for (qint64 id = 901; id <= 905; ++id) {
            auto *card = qobject_cast<CommentItemWidget *>(item(f, id));
            QVERIFY(card);
            const QString shown = card->bodyText();
            // The extra character is the ellipsis behind the cut text.
            QVERIFY2(shown.size() <= kWrappedTextBound + 1, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.endsWith(QChar(0x2026)));
            // Without its last character, the ellipsis, the shown text has to be an exact
            // beginning of the original.
            QVERIFY(huge.startsWith(shown.chopped(1)));
            // A card may be taller than the view, but stays below four times its height; a full
            // megabyte would need far more.
            QVERIFY2(card->height() < 4 * page->list()->viewport()->height(), qPrintable(QString::number(card->height())));
            QVERIFY(labelText(card, QStringLiteral("comment-name")).size() <= kLineTextBound + 1);
        }
        // Back to the first card, so the picture shows the top of the list.
        QVERIFY(item(f, 901));
        grabTo(f.window.get(), QStringLiteral("comments-megabyte-texts"));

        // The next click opens the editor, its quote and field no longer than they show.
        QVERIFY(item(f, 902));
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("edit-reply-902")), Qt::LeftButton);
        auto *editor = f.find<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor"));
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        // The field takes only the first kMaxLength characters of the reply, and those unchanged.
        QCOMPARE(editor->field()->toPlainText(), huge.left(CommentReplyBottomSheet::kMaxLength));
        QVERIFY(labelText(editor, QStringLiteral("comment-reply-quote-body")).size() <= kWrappedTextBound + 1);
        grabTo(f.window.get(), QStringLiteral("comments-megabyte-editor"));
    }

    void firstPageFailureShowsRetry()
    {
        ViewFixture f(1280);
        f.answerNext("GET", kCommentsPath, 500, R"({"message": "دسترسی ممکن نشد"})");
        // Goes to the route directly, since open() would wait for comments that do not come.
        f.router->go(QStringLiteral("/comments"));
        // The retry view may not exist until the failure arrives, so its existence is awaited
        // before its visibility is asked for.
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("comments-retry")));
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("comments-retry"))->isVisible());
        grabTo(f.window.get(), QStringLiteral("comments-retry"));
        auto *retry = f.find<QWidget>(QStringLiteral("comments-retry"))->findChild<QPushButton *>();
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        auto *page = qobject_cast<CommentScreen *>(f.router->currentPage());
        // The scripted failure is used up, so the retry gets the first ten comments of the seed.
        QTRY_COMPARE(page->itemCount(), 10);
    }

    // An answer that keeps coming a byte at a time never lets the 20 s between two bytes run
    // out: the whole request's limit (here 10 s, which the retry's answer, given at once, never
    // comes near) ends it, the waiting indicator gives way to the time-out text with a retry, and
    // the retry reads the comments.
    void aTricklingAnswerEndsInTheTimeOutAndARetry()
    {
        using namespace std::chrono_literals;
        // Only the limit for the whole request is changed; the connect and receive limits stay as
        // in the other tests.
        ViewFixture f(1280, 900, {ApiService::kConnectTimeout, std::nullopt, ApiService::kReceiveTimeout, 10s});
        owner_sim::ScriptedAnswer trickle;
        trickle.body = pageJson({1, 2, 3});
        trickle.trickleMs = 20;
        f.sim.pushAnswer("GET", kCommentsPath, trickle);
        f.router->go(QStringLiteral("/comments"));
        auto *page = qobject_cast<CommentScreen *>(f.router->currentPage());
        QVERIFY(page);
        // Several widgets may carry the same name, so this looks through them all for a visible
        // one; the fixture's find would return the first, hidden or not.
        auto shown = [page](const QString &name) -> QWidget * {
            for (QWidget *w : page->findChildren<QWidget *>(name))
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QTRY_VERIFY(shown(QStringLiteral("comments-loading")));
        QCOMPARE(labelText(shown(QStringLiteral("comments-loading")), QStringLiteral("my-loading-text")), QStringLiteral("صبر کنید"));
        // The limit ends the request after 10 s, longer than the 5 s a plain QTRY_VERIFY waits,
        // hence the explicit timeout.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("comments-retry")), test_support::kEventWaitMs);
        QWidget *retryView = shown(QStringLiteral("comments-retry"));
        // The text tells of a time-out, although bytes were still arriving when the request was
        // ended.
        QCOMPARE(labelText(retryView, QStringLiteral("my-retry-message")), QStringLiteral("اتصال به سرور برقرار نشد (Timeout)"));
        QVERIFY(!shown(QStringLiteral("comments-loading")));
        grabTo(f.window.get(), QStringLiteral("comments-trickle-timeout"));
        auto *retry = retryView->findChild<QPushButton *>(QStringLiteral("my-retry-button"));
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(page->itemCount(), 10);
        // Page 1 was asked for exactly twice, by the opening and by the click; the client did not
        // repeat the timed-out request by itself.
        QCOMPARE(f.pagesAsked(), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    }
};

// Widgets need a full application object, which this macro creates, unlike the one used for the
// data tests. The moc output follows because the class is defined in a source file.
QTEST_MAIN(TestCommentViews)
#include "tst_comment_views.moc"
