#include "comments_test_support.h"

#include "support/event_waits.h"
#include "support/route_window.h"
#include "support/wheel_pull.h"
#include "app/app_routes.h"
#include "core/di/service_registry.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "features/support/data/feedback_repository_impl.h"
#include "features/support/view/support_composer_sheet.h"
#include "features/support/view/support_screen.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/text_limits.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

using namespace comments_test;

namespace {

const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);
const QString kFeedbackPath = QStringLiteral("/api/owner/v4/feedback");

struct ViewFixture : CommentsFixture {
    ServiceRegistry registry;
    StoresRepositoryImpl stores{*api};
    ActiveStoreCubit activeStore{stores};
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> window;

    explicit ViewFixture(int width, int height = 900)
    {
        ApiService *client = api.get();
        registry.registerLazySingleton<FeedbackRepository>([client] { return std::make_unique<FeedbackRepositoryImpl>(*client); });
        router = test_support::ownerRouter(session, registry, &activeStore);
        window = test_support::showInWindow(router->view(), {width, height});
    }
    ~ViewFixture() { window.reset(); }

    SupportScreen *open()
    {
        router->go(QStringLiteral("/support"));
        auto *page = qobject_cast<SupportScreen *>(router->currentPage());
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, test_support::kEventWaitMs))
            return nullptr;
        return page;
    }
    template <typename T>
    [[nodiscard]] T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    [[nodiscard]] QString snack() const
    {
        QWidget *bar = MySnackBar::current(window.get());
        if (!bar)
            for (ModalSurface *s : ModalSurface::openSurfaces(window.get()))
                if ((bar = MySnackBar::current(s->content())))
                    break;
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
        return label ? label->text() : QString();
    }
    [[nodiscard]] SupportComposerSheet *composer() const { return find<SupportComposerSheet>(QStringLiteral("support-composer")); }
};

void grabTo(QWidget *w, const QString &name)
{
    QTest::qWait(200);
    QApplication::processEvents();
    QDir().mkpath(screensDir);
    const QString path = screensDir + u'/' + name + QStringLiteral(".png");
    QVERIFY2(w->grab().save(path), qPrintable(path));
}

QByteArray onePage(qint64 id)
{
    return R"({"data": {"items": [{"id": )" + QByteArray::number(id)
           + R"(, "message": "قدیمی", "status": "pending", "created_at": "2024-07-30T10:00:00Z", "actions": {}}],)"
             R"( "pagination": {"current_page": 1, "last_page": 1}}})";
}

} // namespace

class TestSupportViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void bothScopesWide()
    {
        ViewFixture f(1280);
        SupportScreen *page = f.open();
        QVERIFY(page);
        QCOMPARE(page->items().size(), 20);
        QVERIFY(page->isWide());
        QTRY_COMPARE(page->columns(), 2);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("support-new-ticket"))->isVisible());
        QVERIFY(!page->floatingButton()->isVisible());
        grabTo(f.window.get(), QStringLiteral("support-active-wide"));
        // Scrolling near the end brings the second page, under the cards already shown.
        const QPointer<QWidget> firstCard = f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(page->items().first().id));
        QVERIFY(firstCard);
        QScrollBar *bar = f.find<QScrollArea>(QStringLiteral("support-list"))->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->items().size(), 25);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(page->items().last().id)));
        QCOMPARE(f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(page->items().first().id)), firstCard.data());

        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("support-scope-archived")), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->items().size(), 4);
        QVERIFY(!f.find<QWidget>(QStringLiteral("support-new-ticket"))->isVisible());
        QVERIFY(!page->floatingButton()->isVisible());
        // Archived tickets offer nothing.
        QVERIFY(!f.find<QWidget>(QStringLiteral("support-ticket-divider")));
        grabTo(f.window.get(), QStringLiteral("support-archived-wide"));
        // Nothing is created from the archive, not even by a direct call.
        QCoro::waitFor(page->compose(std::nullopt));
        QVERIFY(!f.composer());
        // A tap on the selected scope loads it again.
        const int asked = f.requests("GET", kFeedbackPath).size();
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("support-scope-archived")), Qt::LeftButton);
        QTRY_COMPARE(f.requests("GET", kFeedbackPath).size(), asked + 1);
    }

    // Pulling the list down past its top loads its first page again.
    void pullingTheListDownLoadsItAgain()
    {
        ViewFixture f(1280);
        SupportScreen *page = f.open();
        QVERIFY(page);
        const int asked = f.requests("GET", kFeedbackPath).size();
        test_support::pullDown(f.find<QScrollArea>(QStringLiteral("support-list")));
        QTRY_COMPARE(f.requests("GET", kFeedbackPath).size(), asked + 1);
        QCOMPARE(QUrlQuery(f.requests("GET", kFeedbackPath).last().query).queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->items().size(), 20);
    }

    void floatingButtonByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("extended");
        QTest::newRow("419") << 419 << false;
        QTest::newRow("420") << 420 << true;
    }
    void floatingButtonByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, extended);
        ViewFixture f(width);
        SupportScreen *page = f.open();
        QVERIFY(page);
        QVERIFY(!page->isWide());
        QTRY_VERIFY(page->floatingButton()->isVisible());
        QCOMPARE(page->floatingButton()->property("extended").toBool(), extended);
        QCOMPARE(page->floatingButton()->text().isEmpty(), !extended);
        if (extended)
            grabTo(f.window.get(), QStringLiteral("support-active-narrow"));
    }

    void composerCreatesAndRefusesShortText()
    {
        ViewFixture f(1280);
        SupportScreen *page = f.open();
        QVERIFY(page);
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("support-new-ticket")), Qt::LeftButton);
        QTRY_VERIFY(f.composer());
        SupportComposerSheet *composer = f.composer();
        QCOMPARE(ModalSurface::of(composer)->currentForm(), ModalForm::dialog);
        composer->field()->setPlainText(QStringLiteral("  سل  "));
        QTest::mouseClick(composer->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("متن درخواست باید حداقل ۳ نویسه باشد"));
        composer->field()->setPlainText(QString(400, u'ک'));
        QCOMPARE(composer->field()->toPlainText().size(), 300);
        composer->field()->setPlainText(QStringLiteral("منوی فروشگاه به‌روز نمی‌شود"));
        grabTo(f.window.get(), QStringLiteral("support-composer-dialog"));
        QTest::mouseClick(composer->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.requests("POST", kFeedbackPath).size(), 1);
        QTRY_COMPARE(f.snack(), QStringLiteral("درخواست پشتیبانی ثبت شد"));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->items().first().message, QStringLiteral("منوی فروشگاه به‌روز نمی‌شود"));
    }

    // A text the server refused comes back in the next composer of the same purpose only.
    void refusedTextIsKept()
    {
        ViewFixture f(700);
        SupportScreen *page = f.open();
        QVERIFY(page);
        f.answerNext("POST", kFeedbackPath, 500, R"({"message": "سرور در دسترس نیست"})");
        QTest::mouseClick(page->floatingButton(), Qt::LeftButton);
        QTRY_VERIFY(f.composer());
        QCOMPARE(ModalSurface::of(f.composer())->currentForm(), ModalForm::bottomSheet);
        f.composer()->field()->setPlainText(QStringLiteral("پیک‌ها آدرس را پیدا نمی‌کنند"));
        grabTo(f.window.get(), QStringLiteral("support-composer-sheet"));
        QTest::mouseClick(f.composer()->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("سرور در دسترس نیست"));
        QTRY_VERIFY(!f.composer());

        // An edit of some ticket starts from that ticket's own text.
        const OwnerFeedback *editable = nullptr;
        for (const OwnerFeedback &t : page->items())
            if (t.actions.canEdit) {
                editable = &t;
                break;
            }
        QVERIFY(editable);
        const QString ownText = editable->message;
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("edit-support-%1").arg(editable->id)), Qt::LeftButton);
        QTRY_VERIFY(f.composer());
        QCOMPARE(f.composer()->field()->toPlainText(), ownText);
        ModalSurface::closeWith(f.composer());
        QTRY_VERIFY(!f.composer());

        QTest::mouseClick(page->floatingButton(), Qt::LeftButton);
        QTRY_VERIFY(f.composer());
        QCOMPARE(f.composer()->field()->toPlainText(), QStringLiteral("پیک‌ها آدرس را پیدا نمی‌کنند"));
        QTest::mouseClick(f.composer()->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("درخواست پشتیبانی ثبت شد"));
        // A success forgets it.
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(page->floatingButton(), Qt::LeftButton);
        QTRY_VERIFY(f.composer());
        QVERIFY(f.composer()->field()->toPlainText().isEmpty());
    }

    void scopeSwitchDuringSlowLoadShowsTheChosenScope()
    {
        ViewFixture f(1280);
        f.answerNext("GET", kFeedbackPath, 200, onePage(9999), 400);
        f.router->go(QStringLiteral("/support"));
        auto *page = qobject_cast<SupportScreen *>(f.router->currentPage());
        QVERIFY(page);
        QTRY_COMPARE(f.requests("GET", kFeedbackPath).size(), 1);
        page->selectScope(OwnerFeedbackScope::archived);
        QTRY_VERIFY(!page->isLoading());
        QTest::qWait(600); // the slow active answer arrives meanwhile
        QCOMPARE(page->scope(), OwnerFeedbackScope::archived);
        QCOMPARE(page->items().size(), 4);
        for (const OwnerFeedback &t : page->items())
            QVERIFY(t.id != 9999);
    }

    void archiveAndDeleteRemoveTheCard()
    {
        ViewFixture f(1280);
        SupportScreen *page = f.open();
        QVERIFY(page);
        qint64 archivable = 0;
        qint64 deletable = 0;
        for (const OwnerFeedback &t : page->items()) {
            if (!archivable && t.actions.canArchive)
                archivable = t.id;
            if (!deletable && t.actions.canDelete)
                deletable = t.id;
        }
        QVERIFY(archivable && deletable);
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("archive-support-%1").arg(archivable)), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("درخواست بایگانی شد"));
        QTRY_VERIFY(!f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(archivable)));
        // The cards are made again without the archived one: the owner taps once they are laid out.
        auto *remove = f.find<QPushButton>(QStringLiteral("delete-support-%1").arg(deletable));
        QVERIFY(remove);
        QTRY_VERIFY(!remove->visibleRegion().isEmpty());
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("confirm-dialog")));
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("درخواست حذف شد"));
        QTRY_VERIFY(!f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(deletable)));
    }

    // The platform holds 25 active tickets, #301 to #325, in pages of 20. Once the owner
    // archived #302 (or deleted #303) from the first page, the platform's later tickets moved
    // up one place: #321 now closes its first page. Scrolling on brings every ticket the
    // platform still holds, each once, with a card of its own.
    void nextPagesAfterARemovalShowEveryTicketOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("ticket");
        QTest::newRow("archive #302") << QStringLiteral("archive") << qint64(302);
        QTest::newRow("delete #303") << QStringLiteral("delete") << qint64(303);
    }
    void nextPagesAfterARemovalShowEveryTicketOnce()
    {
        QFETCH(QString, action);
        QFETCH(qint64, ticket);
        ViewFixture f(1280);
        SupportScreen *page = f.open();
        QVERIFY(page);
        QCOMPARE(page->items().size(), 20);
        QCOMPARE(page->items().first().id, qint64(301));
        auto *button = f.find<QPushButton>(QStringLiteral("%1-support-%2").arg(action).arg(ticket));
        QVERIFY(button);
        QTRY_VERIFY(!button->visibleRegion().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        if (action == QLatin1String("delete")) {
            QTRY_VERIFY(f.find<QWidget>(QStringLiteral("confirm-dialog")));
            QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        }
        QTRY_VERIFY(!f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(ticket)));
        QVERIFY(std::none_of(page->items().cbegin(), page->items().cend(), [ticket](const OwnerFeedback &t) { return t.id == ticket; }));

        // The owner scrolls to the end of the list, again as long as more comes.
        QList<qint64> expected;
        for (qint64 id = 301; id <= 325; ++id)
            if (id != ticket)
                expected << id;
        const auto ids = [page] {
            QList<qint64> out;
            for (const OwnerFeedback &t : page->items())
                out << t.id;
            return out;
        };
        const auto scrolledToTheEnd = [&f, page] {
            QScrollBar *bar = f.find<QScrollArea>(QStringLiteral("support-list"))->verticalScrollBar();
            bar->setValue(bar->maximum());
            return page->items().size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(scrolledToTheEnd(), expected.size(), 15000);
        QList<qint64> shown = ids();
        QCOMPARE(shown.size(), expected.size());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, expected);
        for (qint64 id : std::as_const(expected))
            QVERIFY2(f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(id)), qPrintable(QString::number(id)));
        // The first page was read again from where the shown list ends, then the second.
        QStringList pages;
        for (const auto &request : f.requests("GET", kFeedbackPath))
            pages << QUrlQuery(request.query).queryItemValue(QStringLiteral("page"));
        QCOMPARE(pages, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
    }

    // The owner wrote 60 tickets, which the platform lists before the 25 it held: 85 in
    // pages of 20. With two or three pages shown, the owner deletes more tickets than a page
    // holds, from the top of the list, before it reads again: the platform's later tickets
    // moved up by as many places, past a page boundary. Scrolling on then brings every
    // ticket the platform still holds, each once, in its order.
    void manyRemovalsBetweenTwoReadsShowEveryTicketOnce_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("removed");
        QTest::newRow("21 of 40") << 40 << 21;
        QTest::newRow("45 of 60") << 60 << 45;
    }
    void manyRemovalsBetweenTwoReadsShowEveryTicketOnce()
    {
        QFETCH(int, shown);
        QFETCH(int, removed);
        constexpr int wait = test_support::kEventWaitMs;
        ViewFixture f(700);
        FeedbackRepositoryImpl repository(*f.api);
        for (int i = 1; i <= 60; ++i)
            QVERIFY(QCoro::waitFor(repository.submit(QStringLiteral("درخواست شماره %1 برای پشتیبانی").arg(i))).isSuccess);
        SupportScreen *page = f.open();
        QVERIFY(page);
        QScrollBar *bar = f.find<QScrollArea>(QStringLiteral("support-list"))->verticalScrollBar();
        // Each further page is asked for from the end of the list, which goes back to its top
        // while the page comes: where the page arrives, nothing asks for the next one.
        while (page->items().size() < shown) {
            const qsizetype before = page->items().size();
            QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, wait);
            bar->setValue(bar->maximum());
            bar->setValue(0);
            QTRY_VERIFY_WITH_TIMEOUT(page->items().size() > before, wait);
        }
        QCOMPARE(page->items().size(), shown);
        const int reads = f.requests("GET", kFeedbackPath).size();
        QCOMPARE(reads, shown / FeedbackRepository::kPerPage);

        for (int i = 0; i < removed; ++i) {
            const qint64 id = page->items().first().id;
            auto *button = f.find<QPushButton>(QStringLiteral("delete-support-%1").arg(id));
            QVERIFY2(button, qPrintable(QString::number(id)));
            QTRY_VERIFY_WITH_TIMEOUT(!button->visibleRegion().isEmpty(), wait);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(f.find<QWidget>(QStringLiteral("confirm-dialog")), wait);
            QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(id)), wait);
            QTRY_VERIFY_WITH_TIMEOUT(!f.find<QWidget>(QStringLiteral("confirm-dialog")), wait);
        }
        // All of them went between the same two reads.
        QCOMPARE(page->items().size(), shown - removed);
        QCOMPARE(f.requests("GET", kFeedbackPath).size(), reads);

        // What the platform now holds, in its order.
        const owner_sim::Json platform = f.sim.state();
        QList<qint64> expected;
        for (const auto &t : platform["feedback"])
            if (t.value("_owner_id", -1) == 7 /* the seed owner */ && t["archived_at"].is_null())
                expected << t["id"].get<qint64>();
        QCOMPARE(expected.size(), 85 - removed);
        // The owner scrolls on until the list has read the platform's last page.
        const int lastPage = int(expected.size() + FeedbackRepository::kPerPage - 1) / FeedbackRepository::kPerPage;
        auto *list = f.find<QScrollArea>(QStringLiteral("support-list"));
        const auto readToTheEnd = [&] {
            bar->setValue(bar->maximum());
            const QList<CircularProgress *> spinners = list->findChildren<CircularProgress *>();
            const bool loadingMore = std::any_of(spinners.cbegin(), spinners.cend(), [](const QWidget *w) { return w->isVisible(); });
            const auto asked = f.requests("GET", kFeedbackPath).mid(reads);
            return !loadingMore && std::any_of(asked.cbegin(), asked.cend(), [lastPage](const owner_sim::LoggedRequest &r) {
                       return QUrlQuery(r.query).queryItemValue(QStringLiteral("page")).toInt() >= lastPage;
                   });
        };
        QTRY_VERIFY_WITH_TIMEOUT(readToTheEnd(), wait);
        QList<qint64> ids;
        for (const OwnerFeedback &t : page->items())
            ids << t.id;
        QCOMPARE(ids, expected);
        // One card each.
        QCOMPARE(f.window->findChildren<QFrame *>(QRegularExpression(QStringLiteral("^support-ticket-\\d+$"))).size(), expected.size());
        for (qint64 id : std::as_const(expected))
            QVERIFY2(f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(id)), qPrintable(QString::number(id)));
    }

    // A ticket deleted at the top of a long list: the cards are made again without it, the
    // focus the delete button held stays with the list, and the list stays where the owner
    // reads it instead of following the focus down to its end (which also asked for the next
    // page the owner never scrolled to).
    void aRemovalKeepsTheListWhereTheOwnerIs()
    {
        ViewFixture f(700);
        SupportScreen *page = f.open();
        QVERIFY(page);
        QCOMPARE(page->items().size(), 20);
        QScrollBar *bar = f.find<QScrollArea>(QStringLiteral("support-list"))->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, test_support::kEventWaitMs);
        QCOMPARE(bar->value(), 0);
        auto *button = f.find<QPushButton>(QStringLiteral("delete-support-303"));
        QVERIFY(button);
        QTRY_VERIFY(!button->visibleRegion().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("confirm-dialog")));
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("درخواست حذف شد"));
        QTRY_VERIFY(!f.find<QWidget>(QStringLiteral("support-ticket-303")));
        // Once the new cards are laid out, each at its height.
        QTRY_VERIFY([&] {
            for (const OwnerFeedback &t : page->items()) {
                auto *card = f.find<QWidget>(QStringLiteral("support-ticket-%1").arg(t.id));
                if (!card || card->height() < card->minimumSizeHint().height())
                    return false;
            }
            return true;
        }());
        QApplication::processEvents();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(f.requests("GET", kFeedbackPath).size(), 1);
    }

    // A failed second page puts the failure view in the list's place; the first page stays
    // held until the retry, which asks for page 1 again and shows it once, not twice. The
    // further page then comes by scrolling as before.
    void failedSecondPageThenRetry()
    {
        ViewFixture f(1280);
        SupportScreen *page = f.open();
        QVERIFY(page);
        QCOMPARE(page->items().size(), 20);
        const QList<OwnerFeedback> first = page->items();
        f.answerNext("GET", kFeedbackPath, 500, R"({"message": "صفحه بعد دریافت نشد"})");
        QScrollBar *bar = f.find<QScrollArea>(QStringLiteral("support-list"))->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(f.find<QWidget>(QStringLiteral("support-error")) && f.find<QWidget>(QStringLiteral("support-error"))->isVisible(),
                                 test_support::kEventWaitMs);
        QCOMPARE(f.find<QLabel>(QStringLiteral("support-error-message"))->text(), QStringLiteral("صفحه بعد دریافت نشد"));
        const auto asked = f.requests("GET", kFeedbackPath);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(QUrlQuery(asked[1].query).queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(page->items(), first);
        grabTo(f.window.get(), QStringLiteral("support-second-page-failed"));

        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("support-error-button")), Qt::LeftButton);
        // The list starts again from its first page and stays at its end, from where the next
        // page may come on its own as soon as the first is laid out.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && !f.find<QWidget>(QStringLiteral("support-error")), test_support::kEventWaitMs);
        const auto again = f.requests("GET", kFeedbackPath);
        QVERIFY(again.size() >= 3);
        QCOMPARE(QUrlQuery(again[2].query).queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(page->items().mid(0, 20), first);
        QVERIFY(f.find<QScrollArea>(QStringLiteral("support-list"))->isVisible());
        bar = f.find<QScrollArea>(QStringLiteral("support-list"))->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, test_support::kEventWaitMs);
        bar->setValue(bar->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(page->items().size(), 25, test_support::kEventWaitMs);
        QCOMPARE(page->items().mid(0, 20), first);
        // The second page asked once more, once.
        QCOMPARE(f.requests("GET", kFeedbackPath).size(), 4);
    }

    // A ticket and its answer of a megabyte each: the card lays out no more of them than it
    // can show, and the page answers the next click with the editor, its field cut to what a
    // ticket may hold.
    void megabyteTicketTextsAreCut()
    {
        ViewFixture f(1280);
        const QString huge = megabyteText();
        const Json ticket{{"id", 9001},
                          {"message", huge.toStdString()},
                          {"status", "pending"},
                          {"created_at", "2024-07-30T10:00:00Z"},
                          {"actions", {{"can_edit", true}}},
                          {"reply", {{"body", huge.toStdString()}, {"replied_at", "2024-07-31T10:00:00Z"}}}};
        const Json answer{{"data", {{"items", Json::array({ticket})}, {"pagination", {{"current_page", 1}, {"last_page", 1}}}}}};
        f.answerNext("GET", kFeedbackPath, 200, QByteArray::fromStdString(answer.dump()));
        SupportScreen *page = f.open();
        QVERIFY(page);
        auto *card = f.find<QWidget>(QStringLiteral("support-ticket-9001"));
        QVERIFY(card);
        const QString message = f.find<QLabel>(QStringLiteral("support-ticket-message"))->text();
        QVERIFY2(message.size() <= kWrappedTextBound + 1, qPrintable(QString::number(message.size())));
        QVERIFY(message.endsWith(QChar(0x2026)) && huge.startsWith(message.chopped(1)));
        for (QLabel *l : f.find<QWidget>(QStringLiteral("support-ticket-reply"))->findChildren<QLabel *>())
            QVERIFY2(l->text().size() <= kWrappedTextBound + 1, qPrintable(QString::number(l->text().size())));
        grabTo(f.window.get(), QStringLiteral("support-megabyte-ticket"));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("edit-support-9001")), Qt::LeftButton);
        QTRY_VERIFY(f.composer());
        QCOMPARE(f.composer()->findChild<QPlainTextEdit *>()->toPlainText(), huge.left(SupportComposerSheet::kMaxLength));
    }

    void failureViewRetriesPageOne()
    {
        ViewFixture f(1280);
        f.answerNext("GET", kFeedbackPath, 500, R"({"message": "سرویس پشتیبانی در دسترس نیست"})");
        SupportScreen *page = f.open();
        QVERIFY(page);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("support-error")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("support-error-message"))->text(), QStringLiteral("سرویس پشتیبانی در دسترس نیست"));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("support-error-button")), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        QTRY_VERIFY(page->items().size() >= 20);
        QCOMPARE(QUrlQuery(f.requests("GET", kFeedbackPath)[1].query).queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestSupportViews)
#include "tst_support_views.moc"
