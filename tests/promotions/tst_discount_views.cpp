// The product discount pages against the simulator, found by their keys: the discounts tab
// and its items at both widths, the create page with its columns, presets, checks and
// summary, the product picker, and one run from the tab through the picker to a new
// discount over the real route table. Each grabs pictures to screens/ in the build folder.

#include "discount_test_support.h"

#include "app/app_routes.h"
#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/utils/jalali.h"
#include "features/promotions/bloc/create_discount_cubit.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/discounts_cubit.h"
#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/data/campaign_repository_impl.h"
#include "features/promotions/domain/discount_texts.h"
#include "features/promotions/view/create_discount_screen.h"
#include "features/promotions/view/discount_item_widget.h"
#include "features/promotions/view/discount_pages.h"
#include "features/promotions/view/product_discounts_tab.h"
#include "features/promotions/view/select_products_route_data.h"
#include "features/promotions/view/select_products_screen.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "support/calendar_pick.h"
#include "support/pull_clock.h"
#include "support/task_outcome.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/persian_date_picker_button.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace discount_test;
namespace T = velmora::discount_texts;

namespace {

// The macro comes from the build and must be a string literal, since QStringLiteral takes nothing
// else.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);
const QDate kToday = QDate::currentDate();

// Returns a shown, empty window that owns whatever page is put in it. The direction is right to
// left, so the position checks expect the first element on the right.
std::unique_ptr<QWidget> makeWindow(int width, int height = 820)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("test-window"));
    w->setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(w.get());
    // Without margins the page gets the full width of the window, which the tests of width limits
    // count on.
    layout->setContentsMargins(0, 0, 0, 0);
    w->resize(width, height);
    w->show();
    // Sizes and pictures mean little before the window is on screen. A window that is not exposed
    // gives a warning and the case goes on.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

// Puts the page in the window, which becomes its parent and deletes it. The pointer keeps its
// concrete type and must not be used after the window is gone.
template <typename W>
W *fill(QWidget *window, W *page)
{
    window->layout()->addWidget(page);
    page->show();
    // Lets the layout run, so that sizes and visibility are settled when the caller looks at them.
    QApplication::processEvents();
    return page;
}

// Saves a picture of the window for a person to look at; nothing compares it. A picture that
// cannot be saved fails the case, though the QVERIFY leaves just this helper.
void grab(QWidget *window, const QString &name)
{
    QDir().mkpath(screensDir);
    QApplication::processEvents();
    // A short pause for repaints and late layout changes, so that the picture shows the settled
    // page.
    QTest::qWait(60);
    QVERIFY(window->grab().save(screensDir + QStringLiteral("/discounts_") + name + QStringLiteral(".png")));
}

// Inside this function T is the widget's class and hides the namespace alias T for the texts. A
// null root gives null, so a search can start from a page that may be missing.
template <typename T>
T *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// Takes the last of the open surfaces as the top one, and gives null when none is open, so it can
// be polled while a dialog opens or closes.
ModalSurface *topSurface(QWidget *window)
{
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
    return open.isEmpty() ? nullptr : open.last();
}

// Types text as key presses, one character at a time; QTest::keyClicks knows only ASCII.
void typeText(QWidget *widget, const QString &text)
{
    // With Key_unknown as the key code, the character itself is all the field has to go by; this
    // is what carries the Persian digits.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A missing label gives a marker with its name, so a comparison fails with a readable text instead
// of reading through a null pointer.
QString labelText(QWidget *root, const QString &name)
{
    auto *l = find<QLabel>(root, name);
    return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
}

// Names in two scripts and mixed case for the search: pizza matches 1 and 5, while 2 is written in
// Persian and does not match.
QList<ProductMinimalEntity> menu()
{
    return {{1, QStringLiteral("Pizza Margherita"), 250000}, {2, QStringLiteral("پیتزا پپرونی"), 290000},
            {3, QStringLiteral("Caesar Salad"), 180000},     {4, QStringLiteral("نوشابه"), 30000},
            {5, QStringLiteral("PIZZA Vegetariana"), 240000}};
}

// The tab over its own holder, loaded as the page loads it.
ProductDiscountsTab *discountsTab(DiscountFixture &f, ProductDiscountsTab::Navigation nav = {})
{
    // The tab takes over the cubit; the plain pointer taken before the move stays valid as long as
    // the tab keeps it.
    auto cubit = std::make_unique<DiscountsCubit>(f.repository);
    DiscountsCubit *holder = cubit.get();
    auto *tab = new ProductDiscountsTab(std::move(cubit), std::move(nav));
    // The load ends before the tab is returned, so an answer meant for it must be prepared with
    // answerNext before this function is called.
    QCoro::waitFor(holder->fetchDiscounts());
    return tab;
}

// Drops the products and leaves a task without a result for fireAndForget. The load is taken by
// value so that it lives as long as this coroutine.
QCoro::Task<void> discardProducts(QCoro::Task<QList<ProductMinimalEntity>> load)
{
    co_await std::move(load);
}

// Stands for a picker closed without a choice: the empty optional means cancelled, unlike an empty
// list, which means that nothing was chosen.
QCoro::Task<std::optional<QList<qint64>>> noPick()
{
    co_return std::nullopt;
}

// The create page as its route makes it: the product load already running.
CreateDiscountScreen *createDiscountScreenLoading(DiscountFixture &f, CreateDiscountScreen::Navigation nav)
{
    auto cubit = std::make_unique<CreateDiscountCubit>(f.repository);
    CreateDiscountCubit *holder = cubit.get();
    auto *page = new CreateDiscountScreen(std::move(cubit), std::move(nav));
    // Started without waiting, so the caller gets the page while its products are still on the way
    // and can check the disabled button.
    fireAndForget(discardProducts(holder->fetchMinimalProducts()), QStringLiteral("test.products"));
    return page;
}

// Resizes the window so that `part` gets exactly `width` pixels.
void giveWidth(QWidget *window, QWidget *part, int width)
{
    // Widens the window by what the part lacks: at a window of 960 and a part of 900, a target of
    // 950 gives 1010. It tries up to four times, because a layout that changes on the way may not
    // pass the whole difference on.
    for (int i = 0; i < 4 && part->width() != width; ++i) {
        window->resize(window->width() + width - part->width(), window->height());
        QApplication::processEvents();
        QTest::qWait(10);
    }
    // After four tries the width must be exact. A failure here marks the case as failed but
    // returns to the caller, which goes on.
    QCOMPARE(part->width(), width);
}

} // namespace

// Each case has its own fixture and window. Widgets are found by object name, so renaming one in a
// page breaks the cases that look for it.
class TestDiscountViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the cases. Animations are off so that a dialog does not linger halfway
    // between open and closed while a case looks for it.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    // The limit lies at 900 pixels of the tab's own width; the two rows sit on either side of it.
    void tabLayoutFollowsItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("900") << 900 << true;
        QTest::newRow("899") << 899 << false;
    }
    void tabLayoutFollowsItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        DiscountFixture f;
        auto window = makeWindow(width);
        auto *tab = fill(window.get(), discountsTab(f));
        // Measured on the tab, since that is the width its layout goes by.
        giveWidth(window.get(), tab, width);
        QCOMPARE(tab->isWide(), wide);
        QCOMPARE(find<QPushButton>(tab, QStringLiteral("desktop-add-discount-button")) != nullptr, wide);
        QCOMPARE(find<QWidget>(tab, QStringLiteral("discounts-table-header")) != nullptr, wide);
        // The narrow layout's button exists at both widths and is only hidden, whereas the wide
        // button and the table header are absent from the narrow tab.
        QCOMPARE(find<QPushButton>(tab, QStringLiteral("mobile-add-discount-button"))->isVisible(), !wide);
        for (qint64 id : {501, 502, 503, 504}) {
            QVERIFY(find<QWidget>(tab, QStringLiteral("discount-item-%1").arg(id)));
            // The item widget has the same name at both widths; what changes is whether it holds a
            // table row or a card.
            QCOMPARE(find<QWidget>(tab, QStringLiteral("discount-desktop-row-%1").arg(id)) != nullptr, wide);
            QCOMPARE(find<QWidget>(tab, QStringLiteral("discount-mobile-card-%1").arg(id)) != nullptr, !wide);
        }
        grab(window.get(), wide ? QStringLiteral("tab_wide") : QStringLiteral("tab_narrow"));
    }

    // The simulator's four discounts cover the variants: 501 paid by the store, 502 shared, 503 by
    // the platform, 504 without an end.
    void itemsTellFundingExpiryAndRights()
    {
        DiscountFixture f;
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), discountsTab(f));
        QCOMPARE(labelText(tab, QStringLiteral("product-discounts-header-text")), QStringLiteral("4") + T::headerCountSuffix);
        QCOMPARE(labelText(tab, QStringLiteral("product-discounts-count")), QStringLiteral("4 فعال"));
        QCOMPARE(labelText(tab, QStringLiteral("discount-funding-501")), T::fundedByStore);
        // A shared discount names both parts, here 10 from the store and 5 from the platform.
        QCOMPARE(labelText(tab, QStringLiteral("discount-funding-502")), QStringLiteral("فروشگاه 10٪ | ولمورا 5٪"));
        QCOMPARE(labelText(tab, QStringLiteral("discount-funding-503")), T::fundedByPlatform);
        QCOMPARE(labelText(tab, QStringLiteral("discount-expiry-504")), T::noTimeLimit);
        const DiscountEntity first = tab->cubit().state().discounts.at(0);
        QVERIFY(first.endDate);
        // Built with the program's own formatter, so this comparison alone would miss a fault in
        // it; the pattern further down checks the shape of the text separately.
        const QString expected = QStringLiteral("تا ") + formatJalaliDayMonthYear(first.endDate->date());
        QCOMPARE(labelText(tab, QStringLiteral("discount-expiry-501")), expected);
        // Day, month name and a four-digit year in Latin digits.
        QVERIFY(QRegularExpression(QStringLiteral("^تا [1-9][0-9]? \\S+ 1[0-9]{3}$")).match(expected).hasMatch());
        // The platform's discount is locked; the store's can be deleted.
        QVERIFY(!find<QToolButton>(tab, QStringLiteral("delete-discount-503")));
        // A locked item has no delete button at all; a label stands in its place, and its tooltip
        // gives the reason.
        QCOMPARE(find<QLabel>(tab, QStringLiteral("discount-locked-503"))->toolTip(), T::managedByPlatform);
        QCOMPARE(find<QToolButton>(tab, QStringLiteral("delete-discount-501"))->toolTip(), T::deleteDiscount);
    }

    void unknownFundingReadsAsTheStore()
    {
        DiscountFixture f;
        // Prepared before the tab is made, because discountsTab already runs the load.
        f.answerNext("GET", kActive, 200,
                     R"({"status":1,"discounts":[{"id":8,"product":{"id":1001,"name":"پیتزا"},"percent":12,"funding_source":"partner","can_manage":false}]})");
        auto window = makeWindow(1000);
        auto *tab = fill(window.get(), discountsTab(f));
        // A funding source the program does not know falls back to the store's text, so the item
        // is never left without one.
        QCOMPARE(labelText(tab, QStringLiteral("discount-funding-8")), T::fundedByStore);
        // The lock follows can_manage and not the funding: this discount reads as the store's and
        // is locked all the same.
        QVERIFY(find<QLabel>(tab, QStringLiteral("discount-locked-8")));
    }

    void emptyList()
    {
        DiscountFixture f;
        f.answerNext("GET", kActive, 200, R"({"status":1,"discounts":[]})");
        auto window = makeWindow(1000);
        auto *tab = fill(window.get(), discountsTab(f));
        QCOMPARE(labelText(tab, QStringLiteral("product-discounts-header-text")), T::headerEmpty);
        QCOMPARE(labelText(tab, QStringLiteral("product-discounts-heading-text")), T::listHeadingEmpty);
        // With nothing to count the label is left out altogether, not shown with a zero.
        QVERIFY(!find<QLabel>(tab, QStringLiteral("product-discounts-count")));
        QVERIFY(find<QWidget>(tab, QStringLiteral("empty-product-discounts")));
        QVERIFY(find<QPushButton>(tab, QStringLiteral("empty-add-discount-button")));
        grab(window.get(), QStringLiteral("tab_empty"));
    }

    // Without a list to show, a failed load takes the tab's place with the reason and a retry.
    // Once a list is on screen, a failed reload passes silently.
    void failedFirstLoadOffersARetry()
    {
        DiscountFixture f;
        f.answerNext("GET", kActive, 500, R"({"message":"سرویس تخفیف در دسترس نیست"})");
        auto window = makeWindow(1000);
        auto *tab = fill(window.get(), discountsTab(f));
        QWidget *retry = find<QWidget>(tab, QStringLiteral("product-discounts-retry"));
        QVERIFY(retry && retry->isVisible());
        // The message's label is not looked up by a name, so all labels inside the retry area are
        // searched for the server's text.
        bool saysWhy = false;
        for (QLabel *l : retry->findChildren<QLabel *>())
            saysWhy = saysWhy || l->text() == QStringLiteral("سرویس تخفیف در دسترس نیست");
        QVERIFY(saysWhy);
        QPushButton *button = retry->findChild<QPushButton *>();
        QVERIFY(button);
        // The prepared failure has been used up, so this load gets the simulator's own list.
        button->click();
        QTRY_VERIFY(find<QWidget>(tab, QStringLiteral("discount-item-501")));
        // A failed reload with the list on screen keeps the list and says nothing.
        f.answerNext("GET", kActive, 500, R"({"message":"خطا"})");
        QCoro::waitFor(tab->cubit().fetchDiscounts(true));
        QApplication::processEvents();
        QVERIFY(find<QWidget>(tab, QStringLiteral("discount-item-501"))->isVisible());
        // The error is still in the state; it is just not shown, because the items on screen
        // remain usable.
        QVERIFY(!MySnackBar::current(tab));
    }

    // The desktop's pull to refresh: F5, or the wheel pulled on past the top of the list.
    void reloadByF5AndByPulling()
    {
        DiscountFixture f;
        auto window = makeWindow(1000);
        auto *tab = fill(window.get(), discountsTab(f));
        // The first load is taken out of the log, so the F5 reload counts as request 1.
        f.sim.clearRequestLog();
        QTest::keyClick(tab, Qt::Key_F5);
        QTRY_COMPARE(f.requests("GET", kActive).size(), 1);
        // Each reload must end before the next is asked for; one requested during a load would be
        // swallowed by the single flight.
        QTRY_COMPARE(tab->cubit().state().status, DiscountsStatus::success);
        auto *scroll = find<QWidget>(tab, QStringLiteral("product-discounts-scroll"));
        // The name Qt gives the viewport inside a scroll area. Wheel events are sent there, as
        // that is where they arrive in real use.
        QWidget *viewport = scroll->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport"));
        QVERIFY(viewport);
        test_support::PullClock wheel(tab);
        QCOMPARE(wheel.adopt(scroll), 1);
        const auto pull = [viewport](int notches) { test_support::turnWheel(viewport, notches, QPointF(50, 50)); };
        // A reload a pull asks for is sent within a turn of the loop of the wheel's last notch:
        // 100 ms later none is still to come.
        const auto noMoreThan = [&f](int n) {
            // A check that nothing more happens has to wait first. Looking at once would pass
            // before an unwanted reload had been sent.
            QTest::qWait(100);
            return f.requests("GET", kActive).size() == n;
        };
        // One long pull is one reload, however many notches it turns past the top: the wheel
        // turned on once the reload ended is still the same pull.
        pull(3);
        QTRY_COMPARE(f.requests("GET", kActive).size(), 2);
        QTRY_COMPARE(tab->cubit().state().status, DiscountsStatus::success);
        // Twelve more notches without a rest belong to the pull that has already reloaded, so the
        // count stays at 2.
        pull(12);
        QVERIFY(noMoreThan(2));
        // The wheel rested: the next pull reloads again.
        wheel.rest();
        pull(2);
        QTRY_COMPARE(f.requests("GET", kActive).size(), 3);
        QTRY_COMPARE(tab->cubit().state().status, DiscountsStatus::success);
        // Turned downward in between, the wheel starts a new pull at once, with no rest.
        pull(2);
        // No rest came before this pull, so it continues the last one and the count stays at 3.
        QVERIFY(noMoreThan(3));
        // One notch is 120 units of angle, and the minus sign turns the wheel downward. The event
        // is made by hand to send exactly one.
        QWheelEvent down(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        pull(2);
        QTRY_COMPARE(f.requests("GET", kActive).size(), 4);
        QTRY_COMPARE(tab->cubit().state().status, DiscountsStatus::success);
        // Both notches after the turn make up one pull, so exactly one reload was added.
        QVERIFY(noMoreThan(4));
    }

    // Goes from the question through a failing deletion to its message, and checks that the
    // neighbouring item stays usable throughout.
    void deletionSpinsOnlyItsOwnItem()
    {
        DiscountFixture f;
        auto window = makeWindow(1100);
        auto *tab = fill(window.get(), discountsTab(f));
        // The 400 ms delay leaves time to find the progress mark and take a picture while the
        // deletion runs.
        f.answerNext("DELETE", kDiscounts + QStringLiteral("/501"), 500, R"({"message":"حذف انجام نشد"})", 400);
        find<QToolButton>(tab, QStringLiteral("delete-discount-501"))->click();
        ModalSurface *dialog = nullptr;
        // Assigns and tests in one expression, tried again until the dialog is open; the pointer
        // found last is used below.
        QTRY_VERIFY((dialog = topSurface(window.get())));
        // The title names the product, so the owner can see which discount is about to go.
        QCOMPARE(labelText(dialog, QStringLiteral("confirm-dialog-title")), QStringLiteral("حذف تخفیف پیتزا مخصوص نارنج"));
        QCOMPARE(labelText(dialog, QStringLiteral("confirm-dialog-message")), T::deleteMessage);
        QCOMPARE(find<QPushButton>(dialog, QStringLiteral("confirm-dialog-confirm"))->text(), T::deleteDiscount);
        find<QPushButton>(dialog, QStringLiteral("confirm-dialog-confirm"))->click();
        QTRY_VERIFY(tab->cubit().state().isDeleting(501));
        // The state has changed by now; the event loop has to turn so that the item can follow it.
        QApplication::processEvents();
        QVERIFY(find<QWidget>(tab, QStringLiteral("delete-discount-progress-501")));
        // Disabled while its deletion runs, so a second click cannot ask for it again. The button
        // of 502 stays enabled.
        QVERIFY(!find<QToolButton>(tab, QStringLiteral("delete-discount-501"))->isEnabled());
        QVERIFY(find<QToolButton>(tab, QStringLiteral("delete-discount-502"))->isEnabled());
        QVERIFY(!find<QWidget>(tab, QStringLiteral("delete-discount-progress-502")));
        grab(window.get(), QStringLiteral("tab_deleting"));
        QTRY_VERIFY(!tab->cubit().state().isDeleting(501));
        QTRY_VERIFY(MySnackBar::current(tab));
        // After the failure the item is as before and can be tried again.
        QVERIFY(find<QToolButton>(tab, QStringLiteral("delete-discount-501"))->isEnabled());
        QVERIFY(find<QWidget>(tab, QStringLiteral("discount-item-501")));

        // A cancelled confirmation deletes nothing.
        find<QToolButton>(tab, QStringLiteral("delete-discount-502"))->click();
        QTRY_VERIFY((dialog = topSurface(window.get())));
        find<QPushButton>(dialog, QStringLiteral("confirm-dialog-cancel"))->click();
        QTRY_VERIFY(!topSurface(window.get()));
        // Asks the simulator's log and not the page: no request for 502 ever left.
        QVERIFY(f.requests("DELETE", kDiscounts + QStringLiteral("/502")).isEmpty());
    }

    // The limit is 950 pixels of the form, not of the window.
    void createPageColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoColumns");
        QTest::newRow("950") << 950 << true;
        QTest::newRow("949") << 949 << false;
    }
    void createPageColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, twoColumns);
        DiscountFixture f;
        // Begins 60 pixels wider than the form should be, to leave room for what surrounds it;
        // giveWidth then brings the form to the exact width.
        auto window = makeWindow(width + 60, 900);
        auto *page = fill(window.get(), new CreateDiscountScreen(std::make_unique<CreateDiscountCubit>(f.repository), {}));
        QWidget *form = find<QWidget>(page, QStringLiteral("discount-form"));
        giveWidth(window.get(), form, width);
        QCOMPARE(find<QWidget>(page, QStringLiteral("discount-form-desktop-columns")) != nullptr, twoColumns);
        QCOMPARE(find<QWidget>(page, QStringLiteral("discount-form-mobile-column")) != nullptr, !twoColumns);
        QWidget *primary = find<QWidget>(page, QStringLiteral("discount-form-primary"));
        QWidget *secondary = find<QWidget>(page, QStringLiteral("discount-form-secondary"));
        if (twoColumns) {
            // Right to left: the primary column on the right, 7 to 5.
            QVERIFY(primary->x() > secondary->x());
            // An exact 7 to 5 split gives equal products: 560 and 400 both give 2800. One pixel
            // moved between the columns changes the difference by 12, so the limit of 144 allows
            // fewer than twelve.
            QVERIFY(qAbs(primary->width() * 5 - secondary->width() * 7) < 12 * 12);
        } else {
            // Stacked, the primary part comes first from top to bottom.
            QVERIFY(primary->y() < secondary->y());
        }
        grab(window.get(), twoColumns ? QStringLiteral("create_two_columns") : QStringLiteral("create_one_column"));
    }

    void datesSideBySideFrom520()
    {
        DiscountFixture f;
        auto window = makeWindow(700, 1400);
        auto *page = fill(window.get(), new CreateDiscountScreen(std::make_unique<CreateDiscountCubit>(f.repository), {}));
        auto *start = find<PersianDatePickerButton>(page, QStringLiteral("discount-start-date"));
        // The two date buttons share this parent, and its width decides whether they fit side by
        // side.
        QWidget *box = start->parentWidget();
        // Both widths are tried on the same page, so this also covers the change of layout on a
        // page already open.
        for (const auto &[width, sideBySide] : {std::pair{520, true}, std::pair{519, false}}) {
            giveWidth(window.get(), box, width);
            auto *end = find<PersianDatePickerButton>(page, QStringLiteral("discount-end-date"));
            // The same y means one row. At 519 the end button has to be on a row of its own.
            QCOMPARE(start->y() == end->y(), sideBySide);
            if (sideBySide)
                QCOMPARE(start->width(), end->width());
        }
    }

    void percentFieldAndSummary()
    {
        DiscountFixture f;
        auto window = makeWindow(1100, 900);
        auto *page = fill(window.get(), new CreateDiscountScreen(std::make_unique<CreateDiscountCubit>(f.repository), {}));
        auto *field = find<QLineEdit>(page, QStringLiteral("discount-percent-field"));
        QVERIFY(find<QWidget>(page, QStringLiteral("discount-percent-field-box"))->height() >= 60);
        // Each summary line has its own text for a value not given yet, so the owner sees what is
        // still missing.
        QCOMPARE(labelText(page, QStringLiteral("discount-summary-percent-value")), T::notEntered);
        QCOMPARE(labelText(page, QStringLiteral("discount-summary-products-value")), T::notChosen);
        QCOMPARE(labelText(page, QStringLiteral("discount-summary-range-value")), T::incomplete);
        // The error shows only once the owner typed.
        QVERIFY(!find<QLabel>(page, QStringLiteral("discount-percent-error"))->isVisible());
        field->setFocus();
        typeText(field, QStringLiteral("4"));
        QCOMPARE(labelText(page, QStringLiteral("discount-percent-error")), T::percentTooLow);
        // The field takes two characters, so the old digits have to go before new ones fit.
        field->clear();
        typeText(field, QStringLiteral("81"));
        QCOMPARE(labelText(page, QStringLiteral("discount-percent-error")), T::percentTooHigh);
        field->clear();
        // Persian digits become Latin ones; a third character is not taken.
        typeText(field, QStringLiteral("۲۰۵"));
        QCOMPARE(field->text(), QStringLiteral("20"));
        QVERIFY(!find<QLabel>(page, QStringLiteral("discount-percent-error"))->isVisible());
        QCOMPARE(labelText(page, QStringLiteral("discount-summary-percent-value")), QStringLiteral("20٪"));
        // Typing a value that has a preset checks that preset, so the buttons follow the field as
        // well as the other way round.
        QVERIFY(find<QPushButton>(page, QStringLiteral("discount-preset-20"))->isChecked());
        find<QPushButton>(page, QStringLiteral("discount-preset-15"))->click();
        QCOMPARE(field->text(), QStringLiteral("15"));
        // The cursor goes behind the new text, so the owner can go on editing from its end.
        QCOMPARE(field->cursorPosition(), 2);
        QVERIFY(find<QPushButton>(page, QStringLiteral("discount-preset-15"))->isChecked());
        // One preset at a time: checking 15 has released 20.
        QVERIFY(!find<QPushButton>(page, QStringLiteral("discount-preset-20"))->isChecked());
        QCOMPARE(labelText(page, QStringLiteral("discount-summary-percent-value")), QStringLiteral("15٪"));
        QVERIFY(!find<QLabel>(page, QStringLiteral("discount-summary-percent-mark"))->pixmap().isNull());

        // A valid percent without products: the holder's check, as a snack bar.
        find<QPushButton>(page, QStringLiteral("submit-discount-button"))->click();
        // Products and dates are both missing, and the products are reported, as they are the
        // holder's first check.
        QTRY_COMPARE(page->cubit().state().uiMessage, std::optional<QString>(T::chooseProducts));
        QTRY_VERIFY(MySnackBar::current(page));
        {
            // Above the action bar, inside the window: the submit button stays in reach.
            grab(page->window(), QStringLiteral("create_message"));
            QWidget *bar = MySnackBar::current(page);
            QWidget *actions = find<QWidget>(page, QStringLiteral("discount-form-actions-bar"));
            QVERIFY(actions && actions->isVisible());
            // The bar and the actions have different parents, so both are mapped to the window's
            // coordinates before they are compared.
            const QRect barRect(bar->mapTo(page->window(), QPoint()), bar->size());
            QVERIFY(page->window()->rect().contains(barRect));
            QVERIFY(!barRect.intersects(QRect(actions->mapTo(page->window(), QPoint()), actions->size())));
        }
        // The holder stopped at its checks, so nothing has been sent up to here.
        QVERIFY(f.requests("POST", kDiscounts).isEmpty());
        // An empty field: its own message under it, nothing else.
        field->clear();
        find<QPushButton>(page, QStringLiteral("submit-discount-button"))->click();
        QCOMPARE(labelText(page, QStringLiteral("discount-percent-error")), T::enterPercent);
    }

    void chipsFollowTheSelection()
    {
        DiscountFixture f;
        auto window = makeWindow(1100, 900);
        auto cubit = std::make_unique<CreateDiscountCubit>(f.repository);
        // Kept to act on the holder directly; the page owns it after the move.
        CreateDiscountCubit *holder = cubit.get();
        auto *page = fill(window.get(), new CreateDiscountScreen(std::move(cubit), {}));
        auto *pick = find<QPushButton>(page, QStringLiteral("select-discount-products-button"));
        QCOMPARE(pick->text(), T::chooseProductsButton);
        QVERIFY(find<QWidget>(page, QStringLiteral("discount-empty-selection"))->isVisible());
        // The chips are laid out in the order of the loaded products, so the load has to come
        // first.
        QCoro::waitFor(holder->fetchMinimalProducts());
        // Chosen as 1003, then 1001, against the catalogue's order, so that the chips show which
        // of the two orders they follow.
        holder->setSelectedProducts({1003, 1001});
        QApplication::processEvents();
        QCOMPARE(pick->text(), T::changeProducts);
        QCOMPARE(labelText(page, QStringLiteral("discount-products-count")), QStringLiteral("2 انتخاب"));
        QCOMPARE(labelText(page, QStringLiteral("discount-summary-products-value")), QStringLiteral("2 محصول"));
        // Chips in the catalogue's order.
        QWidget *chips = find<QWidget>(page, QStringLiteral("selected-discount-products"));
        // The larger x is the earlier place in a right-to-left row, so 1001 stands before 1003.
        QVERIFY(find<QWidget>(chips, QStringLiteral("discount-product-chip-1001"))->x()
                > find<QWidget>(chips, QStringLiteral("discount-product-chip-1003"))->x());
        grab(window.get(), QStringLiteral("create_with_products"));
        find<QToolButton>(page, QStringLiteral("remove-discount-product-1001"))->click();
        // Removing a chip goes straight to the holder; the page has no selection of its own to
        // keep in step.
        QCOMPARE(holder->state().selectedProductIds, QList<qint64>{1003});
        find<QToolButton>(page, QStringLiteral("remove-discount-product-1003"))->click();
        QApplication::processEvents();
        QVERIFY(holder->state().selectedProductIds.isEmpty());
        // With the last chip gone, the button and the empty notice are back to how the page began.
        QCOMPARE(pick->text(), T::chooseProductsButton);
        QVERIFY(find<QWidget>(page, QStringLiteral("discount-empty-selection"))->isVisible());
    }

    // On entry the products load; a failed load says so and lets the owner load again, and
    // a store without products has nothing to pick.
    void productLoadFailureAndRetry()
    {
        DiscountFixture f;
        auto window = makeWindow(1100, 900);
        QList<SelectProductsRouteData> opened;
        CreateDiscountScreen::Navigation nav;
        // Takes the place of the route to the picker: it records what the page hands over and
        // answers as a cancelled pick.
        nav.pickProducts = [&opened](SelectProductsRouteData data) {
            opened << data;
            return noPick();
        };
        // The delay keeps the load running, so that the button can be seen disabled first.
        f.answerNext("GET", kProducts, 500, R"({"message":"فهرست محصولات در دسترس نیست"})", 150);
        auto *page = fill(window.get(), createDiscountScreenLoading(f, std::move(nav)));
        auto *pick = find<QPushButton>(page, QStringLiteral("select-discount-products-button"));
        QVERIFY(!pick->isEnabled());
        // Enabled again although the load failed; otherwise the owner would have no way to try
        // again.
        QTRY_VERIFY(pick->isEnabled());
        QCOMPARE(page->cubit().state().uiMessage, std::optional<QString>(QStringLiteral("فهرست محصولات در دسترس نیست")));
        QVERIFY(MySnackBar::current(page));
        // Picking loads again; the store has products this time.
        pick->click();
        QTRY_COMPARE(opened.size(), 1);
        // Four of the simulator's six products are active and not deleted, and those are what the
        // picker is given.
        QCOMPARE(opened.at(0).products.size(), 4);
        QVERIFY(opened.at(0).selectedIds.isEmpty());
        // One request on entry, which failed, and one from the click.
        QCOMPARE(f.requests("GET", kProducts).size(), 2);
        // Cancelled: the selection stays as it was.
        QVERIFY(page->cubit().state().selectedProductIds.isEmpty());
    }

    void nothingToPick()
    {
        DiscountFixture f;
        auto window = makeWindow(1100, 900);
        bool opened = false;
        CreateDiscountScreen::Navigation nav;
        nav.pickProducts = [&opened](SelectProductsRouteData) {
            opened = true;
            return noPick();
        };
        // Two answers, used in turn: an empty list for the load on entry and a null one for the
        // load the click starts. Both count as no products.
        f.answerNext("GET", kProducts, 200, R"({"status":1,"products":[]})");
        f.answerNext("GET", kProducts, 200, R"({"status":1,"products":null})");
        auto *page = fill(window.get(), createDiscountScreenLoading(f, std::move(nav)));
        auto *pick = find<QPushButton>(page, QStringLiteral("select-discount-products-button"));
        QTRY_VERIFY(pick->isEnabled());
        pick->click();
        // An empty result is not kept as loaded: the click asks the server again before it says
        // that there is nothing.
        QTRY_COMPARE(f.requests("GET", kProducts).size(), 2);
        QTRY_VERIFY(MySnackBar::current(page));
        bool says = false;
        for (QLabel *l : MySnackBar::current(page)->findChildren<QLabel *>())
            says = says || l->text() == T::nothingToChoose;
        QVERIFY(says);
        // The picker is not opened at all for an empty catalogue.
        QVERIFY(!opened);
    }

    // Two columns from 900 pixels of the page's width, one below.
    void pickerColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("900") << 900 << 2;
        QTest::newRow("899") << 899 << 1;
    }
    void pickerColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        auto window = makeWindow(width, 700);
        // Product 2 is chosen beforehand. The empty callback will do, since this case never closes
        // the picker.
        auto *page = fill(window.get(), new SelectProductsScreen(menu(), {2}, {}));
        giveWidth(window.get(), page, width);
        QCOMPARE(page->columnCount(), columns);
        QWidget *first = find<QWidget>(page, QStringLiteral("select-product-1"));
        QWidget *second = find<QWidget>(page, QStringLiteral("select-product-2"));
        QCOMPARE(first->height(), SelectProductsScreen::kTileHeight);
        // Compared on screen, as a tile's own y is relative to its parent. Sharing a row must hold
        // exactly when there are two columns.
        QCOMPARE(first->mapToGlobal(QPoint()).y() == second->mapToGlobal(QPoint()).y(), columns == 2);
        if (columns == 2)
            QVERIFY(first->mapToGlobal(QPoint()).x() > second->mapToGlobal(QPoint()).x());
        // The tile publishes its choice as a property, so it can be read without knowing the
        // tile's class.
        QCOMPARE(second->property("chosen").toBool(), true);
        grab(window.get(), columns == 2 ? QStringLiteral("picker_wide") : QStringLiteral("picker_narrow"));
    }

    // The search narrows the tiles and leaves the selection alone, order included. The confirmed
    // list gives the ids in the order they were chosen.
    void pickerSearchNeverTouchesTheChoice()
    {
        // Two layers: the outer optional tells whether the picker closed, the inner one whether it
        // gave a choice or was cancelled.
        std::optional<std::optional<QList<qint64>>> closed;
        auto window = makeWindow(1000, 700);
        auto *page = fill(window.get(), new SelectProductsScreen(menu(), {4}, [&](std::optional<QList<qint64>> ids) {
                              closed = ids;
                          }));
        QCOMPARE(labelText(page, QStringLiteral("select-products-subtitle")), QStringLiteral("1") + T::selectionChosenSuffix);
        // The selection begins as {4} and grows to {4, 3, 1} with this click and the next.
        QTest::mouseClick(find<QWidget>(page, QStringLiteral("select-product-3")), Qt::LeftButton);
        QTest::mouseClick(find<QWidget>(page, QStringLiteral("select-product-1")), Qt::LeftButton);
        auto *search = find<QLineEdit>(page, QStringLiteral("select-products-search"));
        // Spaces around the text and the case of the letters do not count, so this finds Pizza
        // Margherita and PIZZA Vegetariana.
        QTest::keyClicks(search, QStringLiteral("  PiZzA "));
        QCOMPARE(page->filteredProducts().size(), 2);
        QCOMPARE(labelText(page, QStringLiteral("select-products-count")), QStringLiteral("2 محصول"));
        // Still three: 3 and 4 are hidden by the search but remain chosen.
        QCOMPARE(labelText(page, QStringLiteral("select-products-chosen")), QStringLiteral("3 انتخاب"));
        QVERIFY(find<QToolButton>(page, QStringLiteral("select-products-search-clear"))->isVisible());
        grab(window.get(), QStringLiteral("picker_searching"));
        // Out of the search, 3 stays chosen; taking 4 out and back moves it to the end.
        QTest::mouseClick(find<QWidget>(page, QStringLiteral("select-product-5")), Qt::LeftButton);
        // Emptied first, so that the next search is for xyz alone. The clicks so far have made {4,
        // 3, 1, 5}.
        search->clear();
        QTest::keyClicks(search, QStringLiteral("xyz"));
        QVERIFY(find<QWidget>(page, QStringLiteral("select-products-empty"))->isVisible());
        QCOMPARE(labelText(page, QStringLiteral("select-products-count")), QStringLiteral("0 محصول"));
        find<QToolButton>(page, QStringLiteral("select-products-search-clear"))->click();
        QCOMPARE(search->text(), QString());
        QCOMPARE(page->filteredProducts().size(), 5);
        // The first click takes 4 out and leaves {3, 1, 5}; the second appends it again at the
        // end.
        QTest::mouseClick(find<QWidget>(page, QStringLiteral("select-product-4")), Qt::LeftButton);
        QTest::mouseClick(find<QWidget>(page, QStringLiteral("select-product-4")), Qt::LeftButton);
        QCOMPARE(find<QPushButton>(page, QStringLiteral("confirm-selected-products-button"))->text(),
                 QStringLiteral("تایید 4 محصول"));
        find<QPushButton>(page, QStringLiteral("confirm-selected-products-button"))->click();
        // Both layers must be set: the picker has closed, and with a choice.
        QVERIFY(closed && *closed);
        QCOMPARE(**closed, (QList<qint64>{3, 1, 5, 4}));
    }

    // Only the tiles in view exist, and a toggle repaints the one toggled.
    void pickerTogglePaintsOneTile()
    {
        QList<ProductMinimalEntity> many;
        // Far more products than fit the window, so making a tile for each would show at once.
        for (int i = 1; i <= 400; ++i)
            many.append({i, QStringLiteral("محصول %1").arg(i), 1000});
        auto window = makeWindow(1000, 700);
        auto *page = fill(window.get(), new SelectProductsScreen(many, {}, {}));
        // The pattern ends in a dash after product, so the widgets named select-products-... are
        // not counted as tiles.
        const QList<QWidget *> tiles = page->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^select-product-")));
        QVERIFY(!tiles.isEmpty());
        // 400 products, but a window 700 pixels high shows far fewer.
        QVERIFY(tiles.size() < 40);
        // Notes the name of each tile that is painted and returns false, so the paint events still
        // reach the tiles.
        struct Counter : QObject {
            QStringList painted;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted << watched->objectName();
                return false;
            }
        } counter;
        for (QWidget *tile : tiles)
            tile->installEventFilter(&counter);
        QWidget *tile = find<QWidget>(page, QStringLiteral("select-product-7"));
        // Activating the window and moving the mouse onto the tile can cause repaints of their
        // own. Both are done beforehand so that they do not count as the click's.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseMove(tile);
        // Whatever the window still had to paint (a snack bar of an earlier case leaving) is done.
        QTest::qWait(400);
        counter.painted.clear();
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_VERIFY(!counter.painted.isEmpty());
        // Leaves time for further paints, so that a tile repainted without need would turn up in
        // the list.
        QTest::qWait(30);
        // The exact list is required: tile 7 once, and no other tile.
        QVERIFY2(counter.painted == QStringList{QStringLiteral("select-product-7")}, qPrintable(counter.painted.join(u' ')));
        QCOMPARE(page->selectedProductIds(), QList<qint64>{7});
    }

    void pickerClearAllAndEmptyConfirm()
    {
        std::optional<std::optional<QList<qint64>>> closed;
        auto window = makeWindow(1000, 700);
        auto *page = fill(window.get(), new SelectProductsScreen(menu(), {1, 4}, [&](std::optional<QList<qint64>> ids) {
                              closed = ids;
                          }));
        // 4 hidden by the search, cleared all the same.
        QTest::keyClicks(find<QLineEdit>(page, QStringLiteral("select-products-search")), QStringLiteral("pizza"));
        find<QPushButton>(page, QStringLiteral("select-products-clear-all"))->click();
        QVERIFY(page->selectedProductIds().isEmpty());
        // With nothing chosen, clearing and the count have no use, so both are hidden.
        QVERIFY(!find<QPushButton>(page, QStringLiteral("select-products-clear-all"))->isVisible());
        QVERIFY(!find<QWidget>(page, QStringLiteral("select-products-chosen"))->isVisible());
        QCOMPARE(find<QWidget>(page, QStringLiteral("select-product-1"))->property("chosen").toBool(), false);
        QCOMPARE(labelText(page, QStringLiteral("select-products-subtitle")), T::selectionHint);
        QCOMPARE(find<QPushButton>(page, QStringLiteral("confirm-selected-products-button"))->text(), T::confirmNone);
        find<QPushButton>(page, QStringLiteral("confirm-selected-products-button"))->click();
        // Confirming an empty selection is an answer in itself: an empty list, which clears the
        // form's products, not the missing value of a cancelled picker.
        QVERIFY(closed && *closed && (*closed)->isEmpty());
    }

    void pickerCancelAndBackGiveNothing()
    {
        // Both ways out go through the same steps, each with a new window and picker.
        for (const char *button : {"select-products-cancel", "select-products-back"}) {
            std::optional<std::optional<QList<qint64>>> closed;
            auto window = makeWindow(1000, 700);
            auto *page = fill(window.get(), new SelectProductsScreen(menu(), {1}, [&](std::optional<QList<qint64>> ids) {
                                  closed = ids;
                              }));
            // Changes the selection first, so that there is something which must not be passed on.
            QTest::mouseClick(find<QWidget>(page, QStringLiteral("select-product-2")), Qt::LeftButton);
            // Looked up through the common base class, as the two need not be the same kind of
            // button.
            find<QAbstractButton>(page, QString::fromLatin1(button))->click();
            QVERIFY(closed);
            // Closed, but without a list: the caller keeps the selection it had.
            QVERIFY(!*closed);
        }
    }

    // The picker's route data arrives as std::any, either as the type itself or as a JSON map.
    // Whatever cannot be read in full gives nothing, not a partly filled value.
    void routeDataReading()
    {
        const SelectProductsRouteData data{menu(), {2, 1}};
        QCOMPARE(SelectProductsRouteData::fromExtra(std::any(data)), std::optional(data));
        // The price is written as 120000.0 and must be read as the whole number 120000.
        const Json map = Json::parse(R"({"products":[{"id":7,"name":"کباب","price":120000.0}],"selectedIds":[7]})");
        const auto read = SelectProductsRouteData::fromExtra(std::any(map));
        QVERIFY(read);
        QCOMPARE(read->products.at(0).price, std::optional<qint64>(120000));
        QCOMPARE(read->selectedIds, QList<qint64>{7});
        // In turn: a product id as text, a selected id as text, the selection missing, and a list
        // where a map belongs.
        for (const char *bad : {R"({"products":[{"id":"7"}],"selectedIds":[]})", R"({"products":[],"selectedIds":["7"]})",
                                R"({"products":[]})", R"([1,2])"})
            QVERIFY2(!SelectProductsRouteData::fromExtra(std::any(Json::parse(bad))), bad);
        QVERIFY(!SelectProductsRouteData::fromExtra(std::any(QStringLiteral("x"))));
        QVERIFY(!SelectProductsRouteData::fromExtra(std::any()));
    }

    // From the promotions page's discounts tab through the picker to a new discount, over
    // the real route table.
    void createsADiscountEndToEnd()
    {
        DiscountFixture f;
        const QList<qint64> fresh = f.freshProducts(2);
        // The program's own registry: the promotions page makes its discounts tab from it.
        ServiceRegistry &registry = velmora::sl;
        // The registrations outlive this line and hold plain pointers to objects of this case, so
        // the registry has to be emptied before those objects go.
        ApiService *client = f.api.get();
        StoresRepositoryImpl stores{*f.api};
        ActiveStoreCubit activeStore{stores};
        // The promotions page works on the active store, so the stores are loaded before any page
        // is made.
        QVERIFY(QCoro::waitFor(activeStore.fetchStores()).isSuccess);
        CampaignRepositoryImpl campaigns{*f.api};
        ActiveStoreCubit *store = &activeStore;
        CampaignRepository *campaignRepository = &campaigns;
        // A single repository, made when first asked for and then shared by the cubits created
        // below.
        registry.registerLazySingleton<PromotionRepository>([client] { return std::make_unique<PromotionRepositoryImpl>(*client); });
        ServiceRegistry *r = &registry;
        // A factory makes a new holder on each request, so no list is carried over from one page
        // to the next through the registry.
        registry.registerFactory<DiscountsCubit>([r] { return std::make_unique<DiscountsCubit>(r->get<PromotionRepository>()); });
        registry.registerFactory<CreateDiscountCubit>(
            [r] { return std::make_unique<CreateDiscountCubit>(r->get<PromotionRepository>()); });
        registry.registerFactory<StorePromotionCubit>(
            [r] { return std::make_unique<StorePromotionCubit>(r->get<PromotionRepository>()); });
        registry.registerFactoryParam<CampaignCubit, std::optional<qint64>>([campaignRepository, store](std::optional<qint64> id) {
            return std::make_unique<CampaignCubit>(*campaignRepository, *store, id, nullptr);
        });
        // Locals are destroyed in reverse: the window and the router first, then this guard
        // empties the registry, and after it the fixture and repositories go. It also runs when a
        // check ends the case early, so nothing is left registered.
        const auto forget = qScopeGuard([] { velmora::sl.reset(); });
        auto user = std::make_shared<User>();
        user->id = 7;
        user->role = QStringLiteral("owner");
        // The user is set before the router is built on the same session, so the first navigation
        // already sees a signed-in owner.
        f.session.setUser(user);
        AppRouter router(f.session, appRoutes(registry, {nullptr, nullptr, &activeStore}), AppRouterOptions{{}, false});
        DiscountsCubit *list = nullptr;
        // Finds the tab on the page now showing and points list at its holder. It has to be called
        // again after coming back to the page, since the earlier pointer may belong to a tab that
        // is gone.
        const auto tabHolder = [&router, &list]() -> bool {
            auto *tab = find<ProductDiscountsTab>(router.currentPage(), QStringLiteral("product-discounts-tab"));
            list = tab ? &tab->cubit() : nullptr;
            return list != nullptr;
        };
        // 1200 pixels is enough for the tab's wide layout, whose add button is used below.
        auto window = makeWindow(1200, 900);
        window->layout()->addWidget(router.view());

        // Without route data the picker is not shown.
        router.go(QStringLiteral("/promotions/select-products"));
        // The router falls back to the promotions page, which also serves as the start of the run.
        QCOMPARE(router.location(), QStringLiteral("/promotions"));
        QVERIFY(tabHolder());
        QTRY_COMPARE(list->state().status, DiscountsStatus::success);
        QTRY_VERIFY(find<QPushButton>(router.currentPage(), QStringLiteral("desktop-add-discount-button")));
        // From here on the log holds just what the run itself causes, so the reload after the
        // submission can be counted as 1.
        f.sim.clearRequestLog();

        find<QPushButton>(router.currentPage(), QStringLiteral("desktop-add-discount-button"))->click();
        QTRY_COMPARE(router.location(), QStringLiteral("/promotions/create-discount"));
        // Kept across the visit to the picker: the create page stays alive underneath and is used
        // again when the picker closes.
        QWidget *create = router.currentPage();
        auto *pick = find<QPushButton>(create, QStringLiteral("select-discount-products-button"));
        QVERIFY(!pick->isEnabled()); // the products load at once
        QTRY_VERIFY(pick->isEnabled());
        // One load on entry; the later click on the button uses its result.
        QCOMPARE(f.requests("GET", kProducts).size(), 1);

        pick->click();
        QTRY_COMPARE(router.location(), QStringLiteral("/promotions/select-products"));
        QWidget *picker = router.currentPage();
        // Picked in the reverse of the fixture's order, to see that the order of the choice
        // reaches the request.
        for (qint64 id : {fresh.at(1), fresh.at(0)}) {
            QTRY_VERIFY(find<QWidget>(picker, QStringLiteral("select-product-%1").arg(id)));
            QTest::mouseClick(find<QWidget>(picker, QStringLiteral("select-product-%1").arg(id)), Qt::LeftButton);
        }
        find<QPushButton>(picker, QStringLiteral("confirm-selected-products-button"))->click();
        QTRY_COMPARE(router.location(), QStringLiteral("/promotions/create-discount"));
        // The chip appears once the picker's result has come back through the route to the waiting
        // page.
        QTRY_VERIFY(find<QWidget>(create, QStringLiteral("discount-product-chip-%1").arg(fresh.at(0))));

        auto *start = find<PersianDatePickerButton>(create, QStringLiteral("discount-start-date"));
        auto *end = find<PersianDatePickerButton>(create, QStringLiteral("discount-end-date"));
        velmora::test::pickDay(start, kToday.addDays(1));
        velmora::test::pickDay(end, kToday.addDays(8));
        // Both calendars must have closed before the form is used again.
        QTRY_VERIFY(ModalSurface::openSurfaces(window.get()).isEmpty());
        QCOMPARE(start->displayedText(), formatJalaliDayMonthYear(kToday.addDays(1)));
        // The range counts as complete when both dates are set.
        QCOMPARE(labelText(create, QStringLiteral("discount-summary-range-value")), T::complete);
        auto *field = find<QLineEdit>(create, QStringLiteral("discount-percent-field"));
        field->setFocus();
        typeText(field, QStringLiteral("۲۰"));
        QCOMPARE(field->text(), QStringLiteral("20"));
        grab(window.get(), QStringLiteral("create_filled"));

        find<QPushButton>(create, QStringLiteral("submit-discount-button"))->click();
        // The page leaves by itself after a successful submission, without a further click.
        QTRY_COMPARE(router.location(), QStringLiteral("/promotions"));
        const auto posts = f.requests("POST", kDiscounts);
        QCOMPARE(posts.size(), 1);
        const Json body = DiscountFixture::bodyOf(posts.at(0));
        // The expected order is that of the clicks, second product first.
        const Json expectedIds = Json::array({fresh.at(1), fresh.at(0)});
        QCOMPARE(QString::fromStdString(body["product_ids"].dump()), QString::fromStdString(expectedIds.dump()));
        // A day picked from the calendar is sent as its midnight.
        QCOMPARE(QString::fromStdString(body["start_date"].get<std::string>()),
                 kToday.addDays(1).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
        QCOMPARE(QString::fromStdString(body["end_date"].get<std::string>()),
                 kToday.addDays(8).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
        QCOMPARE(body["percent"].get<int>(), 20);
        // Back on the tab, the list is loaded again and shows the new discounts.
        QVERIFY(tabHolder());
        // The success made the tab load its list once more, and just once.
        QTRY_COMPARE(f.requests("GET", kActive).size(), 1);
        // The simulator's four discounts plus one for each of the two products.
        QTRY_COMPARE(list->state().discounts.size(), 6);
        QTRY_VERIFY(find<QWidget>(router.currentPage(),
                                  QStringLiteral("discount-item-%1").arg(list->state().discounts.last().id)));
        grab(window.get(), QStringLiteral("tab_after_create"));

        // Leaving the create page by its back button reloads nothing.
        f.sim.clearRequestLog();
        find<QPushButton>(router.currentPage(), QStringLiteral("desktop-add-discount-button"))->click();
        QTRY_COMPARE(router.location(), QStringLiteral("/promotions/create-discount"));
        find<QToolButton>(router.currentPage(), QStringLiteral("discount-form-back"))->click();
        QTRY_COMPARE(router.location(), QStringLiteral("/promotions"));
        // Gives an unwanted reload time to be sent; without the pause the next check would pass
        // too early.
        QTest::qWait(50);
        QVERIFY(f.requests("GET", kActive).isEmpty());
    }
};

// These cases build widgets, so they need a full QApplication.
QTEST_MAIN(TestDiscountViews)
#include "tst_discount_views.moc"
