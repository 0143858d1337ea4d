// The special-offers tab, its cards and settings sheet, and the promotions page against the
// simulator, found by their keys: layouts by width, busy cards, the retry placeholder, the
// one-shot messages, the sheet's fields per kind, the lazy holders of the page and its tab
// labels. Each grabs pictures to screens/ in the build folder.

#include "ui/kit_test_support.h"
#include "campaign_test_support.h"

#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/data/promotion_repository_impl.h"
#include "features/promotions/domain/promotion_texts.h"
#include "features/promotions/view/promotion_card.h"
#include "features/promotions/view/promotion_settings_sheet.h"
#include "features/promotions/view/promotions_screen.h"
#include "features/promotions/view/store_promotions_tab.h"
#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "support/pull_clock.h"
#include "support/task_outcome.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace campaign_test;
using namespace velmora::promotion_texts;

namespace {

// The build has to define VELMORA_SCREENS_DIR as a string literal, since QStringLiteral takes
// nothing else. A missing definition stops the compile rather than sending the pictures somewhere
// unexpected.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);
// Serves both to line up a prepared answer and to filter the request log. A single offer is this
// path plus its id, so saving offer 11 is a PUT to /api/owner/v4/promotions/11.
const QString kPromotionsPath = QStringLiteral("/api/owner/v4/promotions");
const QString kProductsPath = QStringLiteral("/api/owner/v4/products");

// Gives a shown, right-to-left top-level window that the caller owns. Tests that use a fixture
// declare it before the window, so the window and the page inside it are destroyed first, while
// the cubit that the page was given is still alive.
std::unique_ptr<QWidget> makeWindow(int width, int height = 860)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("test-window"));
    w->setLayoutDirection(Qt::RightToLeft);
    w->resize(width, height);
    w->show();
    // Both waits only warn. A platform that never exposes or activates the window still runs the
    // test, and a later check on visibility or focus then fails with this warning above it in the
    // output.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    // Keys go to the focused widget only in the active window.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

// Hands the page to the window, which deletes it from then on, and returns the same pointer with
// its own type. No layout is installed, so the page takes the window's size once and does not
// follow later resizes; those go through resizeBoth.
template <typename W>
W *fill(QWidget *window, W *page)
{
    page->setParent(window);
    page->setGeometry(window->rect());
    // Has to come after setParent, because Qt hides a widget when its parent changes.
    page->show();
    QApplication::processEvents();
    return page;
}

// Sets the page's size along with the window's, since no layout ties them together. The events are
// processed before returning, so a caller can check the new arrangement on its next line.
void resizeBoth(QWidget *window, QWidget *page, int width)
{
    window->resize(width, window->height());
    page->setGeometry(0, 0, width, window->height());
    QApplication::processEvents();
}

// Saves a picture as promotions_<name>.png, replacing an earlier one of that name. The QVERIFY
// returns only from this helper: a picture that can't be saved marks the test as failed, but the
// calling test goes on to its next line.
void grab(QWidget *window, const QString &name)
{
    QDir().mkpath(screensDir);
    QApplication::processEvents();
    // The event loop runs during this wait, so timers and answers that fall due in it are handled.
    // A test that takes a picture of a passing state needs that state to last longer than these 80
    // ms.
    QTest::qWait(80);
    QVERIFY(window->grab().save(screensDir + QStringLiteral("/promotions_") + name + QStringLiteral(".png")));
}

template <typename T>
T *find(QWidget *root, const QString &name)
{
    // Passing a null root through as null lets lookups be nested, as with the status text inside a
    // card's status widget. The search covers all descendants, hidden ones included, so a found
    // widget says nothing about being visible. Most callers use the result without a check, so a
    // wrong key there ends in a crash, not in a failed comparison.
    return root ? root->findChild<T *>(name) : nullptr;
}

// Types any characters, Persian digits included, as key presses with text.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // The key code is left unknown because the line edit inserts the event's text, not its
        // key. That is what lets digits such as ۱۵۰ through, which have no key code of their own.
        // The event goes straight to the widget, so focus does not matter here.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Returns the last surface in the list of open ones, or null when none is open. Tests use the null
// both ways: they wait for it to go away after a click, and for it to come back after a sheet has
// closed.
ModalSurface *topSurface(QWidget *window)
{
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
    return open.isEmpty() ? nullptr : open.last();
}

// Members are built in the order written, after the base: the repository needs the base's api and
// the cubit needs the repository. Moving the cubit above the repository would hand it an object
// that is not yet constructed.
struct OffersFixture : SimFixture {
    PromotionRepositoryImpl repository{*api};
    StorePromotionCubit cubit{repository};

    OffersFixture() { signIn(); }

    // Loads the offers and then empties the request log, so the counts a test checks afterwards
    // start from zero. In failedReload, for instance, the expected two GETs are the failed reload
    // and the retry, without this first load.
    void load()
    {
        QCoro::waitFor(cubit.fetchPromotions());
        QApplication::processEvents();
        sim.clearRequestLog();
    }

    // Reads the cubit's present state on each call, so it can sit inside a QTRY check and see a
    // change arrive. An id that is not in the list gives a default entity instead of a failure, so
    // a check that an offer is off does not alone prove that the offer is still there.
    [[nodiscard]] StorePromotionEntity offer(qint64 id) const
    {
        for (const StorePromotionEntity &p : cubit.state().promotions)
            if (p.id == id)
                return p;
        return {};
    }
};

// The audience is set on the entity, apart from the settings. The sheet falls back on it: with
// settings {} it returns "first_order", while settings that hold "audience":"all" win and give
// "all". Changing the value here changes the expected maps of several rows below.
StorePromotionEntity offerOf(PromotionType type, Json settings = Json::object(), bool active = false)
{
    StorePromotionEntity p;
    p.id = 40;
    // The length matters: sheetErrorsNarrow relies on this name not fitting on one line of a
    // 420-pixel window.
    p.name = QStringLiteral("پیشنهاد آزمایشی با نامی بلند برای دیدن برش نام در سرصفحه برگه تنظیمات");
    p.type = type;
    p.isActive = active;
    p.audience = QStringLiteral("first_order");
    p.settings = std::move(settings);
    return p;
}

// The products offered in the sheet's lists. The row with reward product 1999 depends on that id
// staying absent here, and the sheets that open on a saved gift depend on 1001 and 1004 being
// present.
const QList<ProductMinimalEntity> kProducts{{1001, QStringLiteral("پیتزا مخصوص نارنج"), 385000},
                                            {1004, QStringLiteral("دوغ محلی"), 45000}};

// Sets a flag once the task has ended, for tests that start work without waiting for it. The flag
// is shared, so it stays valid for the coroutine even if the test returns early on a failed check.
// A task that ends in an exception leaves it false.
QCoro::Task<void> markDone(QCoro::Task<void> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

// Wraps a task without a result into one that yields true, so that a load can be handed to start()
// and watched through the outcome's done while it is still running.
QCoro::Task<bool> markLoaded(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// A router with blank pages: the tests look only at its location. The route table comes from a
// static function because it is needed in the initializer, before the router member exists.
struct Routes {
    AppRouter router;
    explicit Routes(AuthSession &session)
        : router(session, routes(), AppRouterOptions{{}, false})
    {
    }
    static std::vector<RouteDefinition> routes()
    {
        std::vector<RouteDefinition> table;
        for (const char *p : {"/orders", "/promotions", "/promotions/campaigns", "/promotions/campaigns/:invitationId"}) {
            RouteDefinition r;
            r.pattern = QString::fromLatin1(p);
            // Only /orders gets a short name of its own; each of the other routes is named by its
            // pattern, for example "/promotions".
            r.name = QString::fromLatin1(p) == QLatin1String("/orders") ? QStringLiteral("orders") : r.pattern;
            r.builder = [](const RouteContext &) -> QWidget * { return new QWidget; };
            table.push_back(r);
        }
        return table;
    }
};

} // namespace

// Qt Test runs the private slots as test functions, and a slot whose name ends in _data fills the
// table for the one it is named after. Tests share no widgets or cubits: each builds its own, so
// they can also be run one at a time.
class TestPromotionViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. The theme is set on the application, so it holds for the
    // windows of all tests. Without animations a sheet is not caught halfway in when its position
    // is measured or its picture taken.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void offersTabByWidth()
    {
        OffersFixture f;
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        // The first load waits in the middle of the tab.
        f.answerNext("GET", kPromotionsPath, 200, R"({"status":1,"promotions":[]})", 300);
        // The load is started and not waited for, while the prepared answer is held back. That
        // leaves a moment in which the loading indicator can be seen; waiting for the load here
        // would skip past it.
        auto first = velmora::test::start(markLoaded(f.cubit.fetchPromotions()));
        QApplication::processEvents();
        QVERIFY(find<QWidget>(tab, QStringLiteral("store-promotions-loading"))->isVisible());
        QTRY_VERIFY(first->done);
        // An empty list: the empty notice and no chip.
        QVERIFY(find<QWidget>(tab, QStringLiteral("promotion-empty"))->isVisible());
        // The chip exists but is hidden: the lookup finds hidden widgets too, so this checks
        // visibility and not absence.
        QVERIFY(!find<QLabel>(tab, QStringLiteral("promotion-active-chip"))->isVisible());
        QCOMPARE(find<QLabel>(tab, QStringLiteral("promotion-list-subtitle"))->text(), listNone);
        grab(window.get(), QStringLiteral("offers_empty"));
        // The prepared empty answer served one request only, so this second load gets the
        // simulator's own offers.
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QApplication::processEvents();
        f.sim.clearRequestLog();
        QVERIFY(!find<QWidget>(tab, QStringLiteral("promotion-empty"))->isVisible());
        for (qint64 id : {11, 12, 13, 14, 15, 16})
            QVERIFY2(find<QWidget>(tab, QStringLiteral("store-promotion-%1").arg(id)), qPrintable(QString::number(id)));
        // Three of the seed's offers are on: 11, 13 and the platform's 16.
        QLabel *chip = find<QLabel>(tab, QStringLiteral("promotion-active-chip"));
        QVERIFY(chip->isVisible());
        // The count on the chip is in Latin digits, unlike the count in the campaigns tab's label,
        // which is in Persian ones.
        QCOMPARE(chip->text(), QStringLiteral("3 فعال"));
        QCOMPARE(find<QLabel>(tab, QStringLiteral("promotion-list-subtitle"))->text(), listSubtitle);
        // The status text has the same name on both cards, so the search starts from the status
        // widget, whose name carries the offer's id. Searching from the tab could return another
        // card's text.
        QCOMPARE(find<QLabel>(find<QWidget>(tab, QStringLiteral("store-promotion-status-11")),
                              QStringLiteral("store-promotion-status-text"))->text(), badgeActive);
        QCOMPARE(find<QLabel>(find<QWidget>(tab, QStringLiteral("store-promotion-status-12")),
                              QStringLiteral("store-promotion-status-text"))->text(), badgeInactive);
        // Cards in the list's order: priority first.
        const QList<QPointer<QWidget>> cards = find<PromotionCardGrid>(tab, QStringLiteral("store-promotion-grid"))->cards();
        // The first and last cards show that the order is not by id: 14 comes last although 15 and
        // 16 are in the list as well.
        QCOMPARE(cards.first()->objectName(), QStringLiteral("store-promotion-11"));
        QCOMPARE(cards.last()->objectName(), QStringLiteral("store-promotion-14"));
        grab(window.get(), QStringLiteral("offers_1280"));

        // Tries both sides of the edge: 1000 still counts as wide and 999 does not. The wide and
        // the narrow layout have an explainer each, and the one not in use has to be hidden, or
        // the text would appear twice.
        resizeBoth(window.get(), tab, 1000);
        QVERIFY(tab->isWide());
        QVERIFY(find<QWidget>(tab, QStringLiteral("promotion-explainer-wide"))->isVisible());
        resizeBoth(window.get(), tab, 999);
        QVERIFY(!tab->isWide());
        QVERIFY(find<QWidget>(tab, QStringLiteral("promotion-explainer-narrow"))->isVisible());
        QVERIFY(!find<QWidget>(tab, QStringLiteral("promotion-explainer-wide"))->isVisible());
        // In the narrow layout a card is not stretched over the whole 999 pixels; 600 is the most
        // it may take.
        QVERIFY(find<QWidget>(tab, QStringLiteral("store-promotion-11"))->width() <= 600);
        resizeBoth(window.get(), tab, 600);
        grab(window.get(), QStringLiteral("offers_600"));
    }

    // The grid's columns by width and text scale.
    void gridColumns_data()
    {
        // The rows sit on both sides of each step. At scale 1.0 the steps are 760 for two columns
        // and 1100 for three, and the scale multiplies them: 760 × 1.2 = 912 and 1100 × 1.2 =
        // 1320. So larger text needs a wider grid for the same number of columns.
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("columns");
        QTest::newRow("1100") << 1100 << 1.0 << 3;
        QTest::newRow("1099") << 1099 << 1.0 << 2;
        QTest::newRow("760") << 760 << 1.0 << 2;
        QTest::newRow("759") << 759 << 1.0 << 1;
        QTest::newRow("912 at 1.2") << 912 << 1.2 << 2;
        QTest::newRow("911 at 1.2") << 911 << 1.2 << 1;
        QTest::newRow("1320 at 1.2") << 1320 << 1.2 << 3;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(int, columns);
        QCOMPARE(PromotionCardGrid::columnsFor(width, scale), columns);
    }

    // What a card offers depends on who runs the offer and whether it is on. One card of each sort
    // is checked against the simulator's seed, so a change of the seed's offers 11, 12, 14 or 16
    // affects this test.
    void cardsByRights()
    {
        OffersFixture f;
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        f.load();
        // The platform's offer: no buttons, the management note, the funding pill.
        QWidget *managed = find<QWidget>(tab, QStringLiteral("store-promotion-16"));
        QVERIFY(managed->findChildren<QPushButton *>().isEmpty());
        QVERIFY(find<QWidget>(managed, QStringLiteral("store-promotion-managed-16")));
        // These labels are looked up by their words, not by a key, so all texts of the card are
        // gathered first. Hidden labels are gathered too: finding a text shows that the label
        // exists, and not finding it shows that no label carries it.
        QStringList texts;
        for (QLabel *l : managed->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(texts.contains(managedPlatformFunded));
        QVERIFY(texts.contains(fundingPlatform));
        QVERIFY(texts.contains(stackable));
        // An active offer: two buttons; an inactive one: the single full-width one.
        QWidget *active = find<QWidget>(tab, QStringLiteral("store-promotion-11"));
        // The count matters as much as the names: a third button on an active card would pass a
        // check by key alone.
        QCOMPARE(active->findChildren<QPushButton *>().size(), 2);
        QVERIFY(find<QPushButton>(active, QStringLiteral("store-promotion-deactivate-11")));
        QWidget *inactive = find<QWidget>(tab, QStringLiteral("store-promotion-12"));
        QCOMPARE(inactive->findChildren<QPushButton *>().size(), 1);
        QCOMPARE(find<QPushButton>(inactive, QStringLiteral("store-promotion-configure-12"))->accessibleName(), configure);
        // Emptied before the second card is read, or the platform offer's texts would still be in
        // the list and the check that "stackable" is missing would fail.
        texts.clear();
        for (QLabel *l : find<QWidget>(tab, QStringLiteral("store-promotion-14"))->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(texts.contains(fundingShared));
        QVERIFY(texts.contains(kindSpendTitle));
        QVERIFY(!texts.contains(stackable));
    }

    // The row puts its buttons side by side from 380 pixels and stacks them at 379. Going on to
    // 600 shows that the change works in both directions and that a stacked row does not stay
    // stacked.
    void actionsRowBreakpoint()
    {
        PromotionActionsRow row;
        row.addButton(new QPushButton(QStringLiteral("a")));
        row.addButton(new QPushButton(QStringLiteral("b")));
        row.resize(380, 120);
        row.show();
        QApplication::processEvents();
        QVERIFY(!row.isStacked());
        row.resize(379, 120);
        QApplication::processEvents();
        QVERIFY(row.isStacked());
        row.resize(600, 120);
        QApplication::processEvents();
        QVERIFY(!row.isStacked());
    }

    // A saving card: a spinner and every button of it disabled; the others stay usable.
    void savingCard()
    {
        OffersFixture f;
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        f.load();
        // Holding the answer back keeps the save running while the card is looked at and its
        // picture taken. With an immediate answer the spinner could be gone before the first
        // check.
        f.answerNext("PUT", kPromotionsPath + QStringLiteral("/11"), 200, R"({"status":1})", 400);
        auto done = std::make_shared<bool>(false);
        // Started without waiting, since the checks below are about the time before the save ends.
        // The shared flag tells when it has.
        fireAndForget(markDone(f.cubit.savePromotion(11, Json{{"audience", "all"}}), done), QStringLiteral("test.save"));
        QApplication::processEvents();
        auto *edit = find<PromotionActionButton>(tab, QStringLiteral("store-promotion-configure-11"));
        auto *off = find<PromotionActionButton>(tab, QStringLiteral("store-promotion-deactivate-11"));
        QVERIFY(edit->isLoading());
        QVERIFY(!edit->isEnabled());
        QVERIFY(!off->isEnabled());
        // Only the configure button shows the spinner. The switch-off button is disabled with it,
        // so a second change to the same offer can't be started, but it does not spin.
        QVERIFY(!off->isLoading());
        QVERIFY(find<PromotionActionButton>(tab, QStringLiteral("store-promotion-configure-13"))->isEnabled());
        QVERIFY(find<PromotionActionButton>(tab, QStringLiteral("store-promotion-configure-12"))->isEnabled());
        grab(window.get(), QStringLiteral("offers_saving"));
        QTRY_VERIFY(*done);
        // Looked up again instead of reusing the earlier pointer, so the check still holds if the
        // save has replaced the card with a new one.
        QVERIFY(find<PromotionActionButton>(tab, QStringLiteral("store-promotion-configure-11"))->isEnabled());
    }

    // A failed reload replaces the cards with the retry placeholder; the retry brings them back.
    void failedReload()
    {
        OffersFixture f;
        auto window = makeWindow(1000);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        f.load();
        // Fails one request only. The retry further down therefore reaches the simulator's normal
        // answer and brings the seeded cards back.
        f.answerNext("GET", kPromotionsPath, 500, R"({"message":"سرور در دسترس نیست"})");
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QApplication::processEvents();
        QWidget *retry = find<QWidget>(tab, QStringLiteral("store-promotions-retry"));
        QVERIFY(retry && retry->isVisible());
        QVERIFY(!find<QWidget>(tab, QStringLiteral("store-promotions-scroll"))->isVisible());
        QStringList texts;
        for (QLabel *l : retry->findChildren<QLabel *>())
            texts << l->text();
        // The placeholder shows the message from the body of the 500 answer, word for word, and
        // not only a general notice.
        QVERIFY(texts.contains(QStringLiteral("سرور در دسترس نیست")));
        grab(window.get(), QStringLiteral("offers_retry"));
        // Takes the first button found inside the placeholder, without a key. A second button
        // added there could change which one this clicks.
        QTest::mouseClick(retry->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(find<QWidget>(tab, QStringLiteral("store-promotions-scroll"))->isVisible());
        QVERIFY(find<QWidget>(tab, QStringLiteral("store-promotion-11"))->isVisible());
        QTRY_COMPARE(f.cubit.state().status, StorePromotionStatus::success);
        // One GET for the failed reload and one for the retry. A higher number would mean that one
        // of them asked twice.
        QCOMPARE(f.requests("GET", kPromotionsPath).size(), 2);
    }

    // A drag down from the top of the content, the wheel turned on past it, or F5, reloads the offers.
    void pullAndF5Reload()
    {
        OffersFixture f;
        auto window = makeWindow(1000);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        f.load();
        auto *scroll = find<QScrollArea>(tab, QStringLiteral("store-promotions-scroll"));
        QWidget *viewport = scroll->viewport();
        // The press is at y = 20 and the first move ends at 50, a pull of 30 pixels, which sends
        // nothing. The second move ends at 90, which makes 70 pixels, and after the release
        // exactly one reload has gone out.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
        QTest::mouseMove(viewport, QPoint(200, 50));
        QVERIFY(f.requests("GET", kPromotionsPath).isEmpty());
        QTest::mouseMove(viewport, QPoint(200, 90));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(200, 90));
        QTRY_COMPARE(f.requests("GET", kPromotionsPath).size(), 1);
        // Waits for the reload to finish before the next gesture, so that each rise of the count
        // belongs to one gesture.
        QTRY_COMPARE(f.cubit.state().status, StorePromotionStatus::success);
        QTest::keyClick(tab, Qt::Key_F5);
        QTRY_COMPARE(f.requests("GET", kPromotionsPath).size(), 2);
        QTRY_COMPARE(f.cubit.state().status, StorePromotionStatus::success);
        // A long pull with the wheel: one reload, and the wheel turned on once it ended is still
        // that pull (its rest on the test's clock, which does not move).
        test_support::PullClock wheel(tab);
        // The wheel pull has to run on the test's clock. On real time, a slow run could let the
        // pull's rest pass between the two turns, and the second turn would then count as a new
        // pull.
        QCOMPARE(wheel.adopt(scroll), 1);
        test_support::turnWheel(viewport, 3, QPointF(200, 40));
        QTRY_COMPARE(f.requests("GET", kPromotionsPath).size(), 3);
        QTRY_COMPARE(f.cubit.state().status, StorePromotionStatus::success);
        test_support::turnWheel(viewport, 7, QPointF(200, 40));
        // A reload a notch asked for would be sent within a turn of the loop of the last notch;
        // 100 ms is many turns.
        QTest::qWait(100);
        // The total so far is one reload from the drag, one from F5 and one from the first three
        // notches. The seven notches after it add none.
        QCOMPARE(f.requests("GET", kPromotionsPath).size(), 3);
    }

    // A message shows once, not again with a later state that still carries it.
    void messagesShowOnce()
    {
        OffersFixture f;
        auto window = makeWindow(1000);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        f.load();
        // The HTTP status is 200 and the failure is told by "status":0 in the body. The load still
        // has to count as failed and carry the body's message.
        f.answerNext("GET", kProductsPath, 200, R"({"status":0,"message":"محصولات در دسترس نیست"})");
        QVERIFY(!QCoro::waitFor(f.cubit.ensureProductsLoaded()));
        QApplication::processEvents();
        QVERIFY(MySnackBar::current(tab));
        // Takes the first message away, so that a bar found after the next load could only be one
        // shown anew.
        MySnackBar::hideCurrent(tab);
        QApplication::processEvents();
        // The products arrive: a new state, the same message still in it.
        QVERIFY(QCoro::waitFor(f.cubit.ensureProductsLoaded()));
        QApplication::processEvents();
        // Confirms that the old message is still in the state. Without it the last check would
        // prove nothing, since there would be no message left to repeat.
        QCOMPARE(f.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("محصولات در دسترس نیست")));
        QVERIFY(!MySnackBar::current(tab));
    }

    // A shipping offer opens the sheet without asking for products; the map is saved.
    void configureAndSave()
    {
        OffersFixture f;
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        f.load();
        QTest::mouseClick(find<QPushButton>(tab, QStringLiteral("store-promotion-configure-12")), Qt::LeftButton);
        QTRY_VERIFY(topSurface(window.get()));
        ModalSurface *surface = topSurface(window.get());
        QCOMPARE(surface->currentForm(), ModalForm::bottomSheet);
        // The shipping kind has no product field, so the sheet opens without a products request.
        // The log was emptied by load(), so an empty result here covers the whole time since the
        // click.
        QVERIFY(f.requests("GET", kProductsPath).isEmpty());
        auto *amount = find<AppTextField>(surface, QStringLiteral("promotion-minimum-amount"));
        QVERIFY(amount->text().isEmpty());
        typeText(amount->lineEdit(), QStringLiteral("۱۵۰۰۰۰"));
        // The six Persian digits are read back as Latin ones, which is also the form in which the
        // amount becomes a number for the request.
        QCOMPARE(amount->text(), QStringLiteral("150000"));
        QTest::mouseClick(find<QPushButton>(surface, QStringLiteral("promotion-settings-submit")), Qt::LeftButton);
        QTRY_COMPARE(f.requests("PUT", kPromotionsPath + QStringLiteral("/12")).size(), 1);
        const Json body = Json::parse(f.requests("PUT", kPromotionsPath + QStringLiteral("/12"))[0].body.toStdString());
        // The amount goes out as a number and not as text. The is_active entry does not come from
        // the sheet, whose own maps in sheetKeysPerKind lack it; it is added on the way to the
        // request, so saving an inactive offer also switches it on.
        QVERIFY(body == (Json{{"audience", "all"}, {"minimum_amount", 150000}, {"is_active", true}}));
        // The request being logged does not mean that its answer has been handled, so the state,
        // the card and the message are each waited for.
        QTRY_VERIFY(f.offer(12).isActive);
        QTRY_VERIFY(find<QWidget>(tab, QStringLiteral("store-promotion-deactivate-12")));
        QTRY_COMPARE(f.cubit.state().uiMessage, std::optional<QString>(saveDone));

        // A gift offer whose product load fails opens no sheet and says why.
        QTRY_VERIFY(!topSurface(window.get()));
        // Offer 14 gives a product as its reward, so its products must be loaded before the sheet
        // can open. The earlier sheet has been waited out first; otherwise it could be mistaken
        // for a new one at the end of this test.
        f.answerNext("GET", kProductsPath, 500, R"({"message":"فهرست محصولات در دسترس نیست"})");
        QTest::mouseClick(find<QPushButton>(tab, QStringLiteral("store-promotion-configure-14")), Qt::LeftButton);
        QTRY_COMPARE(f.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("فهرست محصولات در دسترس نیست")));
        // Gives a sheet that was about to open the chance to do so; checking at once could pass
        // too early.
        QApplication::processEvents();
        QVERIFY(!topSurface(window.get()));
    }

    // The click on the card only opens a question. The DELETE goes out after the dialog's confirm
    // button is pressed, and the offer is then marked as off in the cubit's state.
    void switchOffAfterConfirm()
    {
        OffersFixture f;
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new StorePromotionsTab(f.cubit));
        f.load();
        QTest::mouseClick(find<QPushButton>(tab, QStringLiteral("store-promotion-deactivate-13")), Qt::LeftButton);
        QTRY_VERIFY(topSurface(window.get()));
        QCOMPARE(find<QLabel>(topSurface(window.get()), QStringLiteral("confirm-dialog-title"))->text(),
                 deactivateTitlePrefix + f.offer(13).name);
        QCOMPARE(find<QLabel>(topSurface(window.get()), QStringLiteral("confirm-dialog-message"))->text(), deactivateMessage);
        grab(window.get(), QStringLiteral("offers_confirm_off"));
        QTest::mouseClick(find<QPushButton>(topSurface(window.get()), QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QTRY_COMPARE(f.requests("DELETE", kPromotionsPath + QStringLiteral("/13")).size(), 1);
        QTRY_VERIFY(!f.offer(13).isActive);
        // Shows that the DELETE switched the offer off and did not remove it: its card is still
        // there, now with the configure button. The state check above would also pass for an offer
        // missing from the list.
        QTRY_VERIFY(find<QWidget>(tab, QStringLiteral("store-promotion-configure-13")));
        QVERIFY(!find<QWidget>(tab, QStringLiteral("store-promotion-deactivate-13")));
    }

    // The fields of each kind and what submitting unchanged returns.
    void sheetKeysPerKind_data()
    {
        // The kind travels as an int and is cast back in the test, which spares registering the
        // enum with Qt's type system. Settings and expected results are JSON bytes, so a row can
        // tell 150000.0 from 150000.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("expected"); // empty: the submit is refused
        // With empty settings the result is not empty: the audience is always part of the map and
        // here comes from the offer itself.
        QTest::newRow("percentage") << int(PromotionType::percentageDiscount) << QByteArray("{}") << QStringList{}
                                    << QByteArray(R"({"audience":"first_order"})");
        QTest::newRow("unknown") << int(PromotionType::unknown) << QByteArray(R"({"audience":"all"})") << QStringList{}
                                 << QByteArray(R"({"audience":"all"})");
        QTest::newRow("shipping saved 150000")
            << int(PromotionType::freeShipping) << QByteArray(R"({"minimum_amount":150000})")
            << QStringList{QStringLiteral("promotion-minimum-amount")}
            << QByteArray(R"({"audience":"first_order","minimum_amount":150000})");
        // A whole number saved in decimal form is accepted and comes back as an integer: 150000.0
        // turns into 150000. The buy row does the same with a product id, 1004.0 into 1004.
        QTest::newRow("shipping saved 150000.0")
            << int(PromotionType::freeShipping) << QByteArray(R"({"minimum_amount":150000.0,"audience":"all"})")
            << QStringList{QStringLiteral("promotion-minimum-amount")}
            << QByteArray(R"({"audience":"all","minimum_amount":150000})");
        QTest::newRow("buy saved")
            << int(PromotionType::buyXGetY)
            << QByteArray(R"({"qualifying_product_id":1001,"required_quantity":2,"reward_product_id":1004.0,"reward_quantity":1})")
            << QStringList{QStringLiteral("promotion-qualifying-product"), QStringLiteral("promotion-required-quantity"),
                           QStringLiteral("promotion-reward-product"), QStringLiteral("promotion-reward-quantity")}
            << QByteArray(R"({"audience":"first_order","qualifying_product_id":1001,"required_quantity":2,"reward_product_id":1004,"reward_quantity":1})");
        // The quantities start at 1 and would pass, but no product is chosen, so the submit is
        // refused.
        QTest::newRow("buy without settings")
            << int(PromotionType::buyXGetY) << QByteArray("{}")
            << QStringList{QStringLiteral("promotion-qualifying-product"), QStringLiteral("promotion-required-quantity"),
                           QStringLiteral("promotion-reward-product"), QStringLiteral("promotion-reward-quantity")}
            << QByteArray();
        // Amount and quantity are valid here. The refusal comes from product 1999, which is not
        // among the offered ones, so nothing is selected for it and the old id is not sent back
        // unnoticed.
        QTest::newRow("spend with a product gone")
            << int(PromotionType::spendXGetY)
            << QByteArray(R"({"minimum_amount":500000,"reward_product_id":1999,"reward_quantity":3})")
            << QStringList{QStringLiteral("promotion-minimum-amount"), QStringLiteral("promotion-reward-product"),
                           QStringLiteral("promotion-reward-quantity")}
            << QByteArray();
        // The product 1004 is on offer, but the saved id is the text "1004" and not a number. It
        // is not converted, so the product counts as not chosen.
        QTest::newRow("spend with a product id as text")
            << int(PromotionType::spendXGetY) << QByteArray(R"({"minimum_amount":500000,"reward_product_id":"1004"})")
            << QStringList{QStringLiteral("promotion-minimum-amount"), QStringLiteral("promotion-reward-product"),
                           QStringLiteral("promotion-reward-quantity")}
            << QByteArray();
    }
    void sheetKeysPerKind()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, expected);
        // The sheet is built on its own, without a window or surface, since the fields and the
        // resulting map do not depend on being shown.
        PromotionSettingsBottomSheet sheet(offerOf(PromotionType(type), Json::parse(settings.toStdString())), kProducts);
        const QStringList all{QStringLiteral("promotion-minimum-amount"), QStringLiteral("promotion-qualifying-product"),
                              QStringLiteral("promotion-required-quantity"), QStringLiteral("promotion-reward-product"),
                              QStringLiteral("promotion-reward-quantity")};
        // Compares presence with the row's list for all five names, so a field that does not
        // belong to the kind fails the row just as a missing one does.
        for (const QString &name : all)
            QCOMPARE(bool(sheet.findChild<QWidget *>(name)), fields.contains(name));
        QVERIFY(sheet.findChild<QComboBox *>(QStringLiteral("promotion-audience")));
        const std::optional<Json> map = sheet.validatedSettings();
        // An empty column stands for a refused submit. The return ends this row only; the
        // remaining rows still run.
        if (expected.isEmpty()) {
            QVERIFY(!map);
            return;
        }
        QVERIFY(map);
        // Compares the written-out text and not the parsed values, so the order of the keys and
        // the form of the numbers count as well.
        QCOMPARE(QByteArray::fromStdString(map->dump()), expected);
    }

    void sheetChecksOnSubmit()
    {
        // An offer without settings opens with both quantities at 1 and neither product chosen, so
        // the failing fields below are the two products and whatever the test clears.
        PromotionSettingsBottomSheet sheet(offerOf(PromotionType::buyXGetY), kProducts);
        auto *required = sheet.findChild<AppTextField *>(QStringLiteral("promotion-required-quantity"));
        auto *reward = sheet.findChild<AppTextField *>(QStringLiteral("promotion-reward-quantity"));
        QCOMPARE(required->text(), QStringLiteral("1"));
        QCOMPARE(reward->text(), QStringLiteral("1"));
        QCOMPARE(sheet.findChild<QComboBox *>(QStringLiteral("promotion-qualifying-product"))->currentIndex(), -1);
        // Nothing is checked while typing.
        required->lineEdit()->clear();
        QVERIFY(required->errorText().isEmpty());
        // This call both builds the map and puts the messages on the fields. It does not stop at
        // the first failure: both product fields and the cleared quantity are marked by the one
        // call.
        QVERIFY(!sheet.validatedSettings());
        QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("promotion-qualifying-product-error"))->text(),
                 qualifyingProductLabel + chooseSuffix);
        QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("promotion-reward-product-error"))->text(),
                 rewardProductLabel + chooseSuffix);
        QCOMPARE(required->errorText(), invalidNumber);
        // The untouched quantity still holds 1 and gets no message, so the errors are set field by
        // field.
        QVERIFY(reward->errorText().isEmpty());
    }

    // Digits of three scripts and surrounding spaces are accepted, signs, decimals and separators
    // are not. Zero can be read as a number but is refused all the same, since a quantity starts
    // at 1; that is why 0 can stand for "invalid" in the expected column.
    void sheetNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("expected"); // 0: invalid
        QTest::newRow("Persian twelve") << QStringLiteral("۱۲") << qint64(12);
        QTest::newRow("Arabic-Indic twelve") << QStringLiteral("١٢") << qint64(12);
        QTest::newRow("padded") << QStringLiteral("  7 ") << qint64(7);
        QTest::newRow("zero") << QStringLiteral("0") << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-3") << qint64(0);
        QTest::newRow("decimal") << QStringLiteral("1.5") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        // Twenty nines are more than a qint64 can hold, whose largest value is
        // 9223372036854775807. The input has to be refused, not wrapped round or cut to some other
        // number.
        QTest::newRow("over-long") << QStringLiteral("99999999999999999999") << qint64(0);
        QTest::newRow("grouped") << QStringLiteral("150,000") << qint64(0);
    }
    void sheetNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        // The reward product is chosen through the settings and the amount is set to 1 below, so
        // that the quantity under test alone decides whether a map comes back.
        PromotionSettingsBottomSheet sheet(offerOf(PromotionType::spendXGetY, {{"reward_product_id", 1004}}), kProducts);
        auto *quantity = sheet.findChild<AppTextField *>(QStringLiteral("promotion-reward-quantity"));
        auto *amount = sheet.findChild<AppTextField *>(QStringLiteral("promotion-minimum-amount"));
        amount->setText(QStringLiteral("1"));
        quantity->setText(typed);
        const std::optional<Json> map = sheet.validatedSettings();
        QCOMPARE(bool(map), expected > 0);
        if (map)
            QCOMPARE(map->value("reward_quantity", qint64(0)), expected);
        else
            QCOMPARE(quantity->errorText(), invalidNumber);
    }

    // Typed Persian digits become Latin ones as they are typed.
    void sheetDigitsAsTyped()
    {
        auto window = makeWindow(900);
        auto *sheet = fill(window.get(), new PromotionSettingsBottomSheet(offerOf(PromotionType::freeShipping), kProducts));
        auto *amount = sheet->findChild<AppTextField *>(QStringLiteral("promotion-minimum-amount"));
        typeText(amount->lineEdit(), QStringLiteral("۲۰۰۰۰۰"));
        // Reads the inner line edit and not the field's own text(), so it is the visible text that
        // must have changed, not just the value handed out.
        QCOMPARE(amount->lineEdit()->text(), QStringLiteral("200000"));
    }

    // In a window of the default height and at narrower sizes, the gift sheet's submit
    // button is in sight and can be pressed without scrolling first.
    void sheetSubmitInSight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1320x760") << 1320 << 760;
        QTest::newRow("1000x760") << 1000 << 760;
        QTest::newRow("760x600") << 760 << 600;
    }
    void sheetSubmitInSight()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        auto window = makeWindow(width, height);
        // A complete, active gift offer. The buy kind has the most fields of the kinds tested
        // here, which makes its sheet the one most likely to push the button out of sight.
        StorePromotionEntity gift = offerOf(PromotionType::buyXGetY,
                                            {{"audience", "all"}, {"qualifying_product_id", 1001}, {"required_quantity", 2},
                                             {"reward_product_id", 1004}, {"reward_quantity", 1}},
                                            true);
        // The task returned by open() does not end until the sheet is closed. Waiting for it here
        // would block the test, so it is started and its outcome is kept for the end.
        auto outcome = velmora::test::start(PromotionSettingsBottomSheet::open(window.get(), gift, kProducts));
        QTRY_VERIFY(topSurface(window.get()));
        ModalSurface *surface = topSurface(window.get());
        QApplication::processEvents();
        grab(window.get(), QStringLiteral("gift_sheet_%1x%2").arg(width).arg(height));
        auto *submit = find<QPushButton>(surface, QStringLiteral("promotion-settings-submit"));
        QCOMPARE(submit->text(), saveChanges);
        QVERIFY(submit->isVisible());
        // Both rectangles are mapped to the window's coordinates. The button's and the panel's own
        // positions are relative to their parents and could not be compared directly.
        const QRect button(submit->mapTo(window.get(), QPoint()), submit->size());
        const QRect panel(surface->panel()->mapTo(window.get(), QPoint()), surface->panel()->size());
        // The panel must lie inside the window and the button inside the panel. Checking only the
        // second would miss a panel that itself reaches past the window's edge.
        QVERIFY(window->rect().contains(panel));
        QVERIFY2(panel.contains(button), qPrintable(QStringLiteral("button %1..%2, panel %3..%4")
                                                        .arg(button.top()).arg(button.bottom()).arg(panel.top()).arg(panel.bottom())));
        // Not hidden below a scroll area's fold either: the button is under the pointer.
        QCOMPARE(window->childAt(window->mapFromGlobal(submit->mapToGlobal(submit->rect().center()))), submit);
        // Closes the sheet and waits for its task to end, so that no coroutine is left running
        // when the window and the other locals go out of scope.
        surface->done();
        QTRY_VERIFY(outcome->done);
    }

    void sheetOpensAndDismisses()
    {
        auto window = makeWindow(1280);
        StorePromotionEntity gift = offerOf(PromotionType::buyXGetY,
                                            {{"audience", "all"}, {"qualifying_product_id", 1001}, {"required_quantity", 2},
                                             {"reward_product_id", 1004}, {"reward_quantity", 1}},
                                            true);
        auto outcome = velmora::test::start(PromotionSettingsBottomSheet::open(window.get(), gift, kProducts));
        QTRY_VERIFY(topSurface(window.get()));
        ModalSurface *surface = topSurface(window.get());
        QCOMPARE(surface->currentForm(), ModalForm::bottomSheet);
        QCOMPARE(find<QLabel>(surface, QStringLiteral("promotion-settings-title"))->text(), sheetEditTitle);
        QCOMPARE(find<QPushButton>(surface, QStringLiteral("promotion-settings-submit"))->text(), saveChanges);
        // The settings hold only the id 1004; the sheet finds the product's name for it in the
        // list it was given.
        QCOMPARE(find<QComboBox>(surface, QStringLiteral("promotion-reward-product"))->currentText(), QStringLiteral("دوغ محلی"));
        grab(window.get(), QStringLiteral("gift_sheet"));
        surface->done();
        QTRY_VERIFY(outcome->done);
        // There are two levels here: the outcome's value is the result of the finished task, and
        // the optional inside it is empty because the sheet was closed without a submit.
        QVERIFY(!*outcome->value);

        // Submitted: the map; an inactive offer's sheet says so.
        auto submitted = velmora::test::start(PromotionSettingsBottomSheet::open(window.get(), offerOf(PromotionType::unknown), kProducts));
        QTRY_VERIFY(topSurface(window.get()));
        QCOMPARE(find<QLabel>(topSurface(window.get()), QStringLiteral("promotion-settings-title"))->text(), sheetSetupTitle);
        auto *audience = find<QComboBox>(topSurface(window.get()), QStringLiteral("promotion-audience"));
        // The settings are empty, so the selected audience is the one set on the offer. Choosing
        // the first entry then changes it to "all", which shows that the returned map follows the
        // selection and not the saved value.
        QCOMPARE(audience->currentData().toString(), QStringLiteral("first_order"));
        QVERIFY(velmora::test::chooseInDropDown(audience, 0));
        QTest::mouseClick(find<QPushButton>(topSurface(window.get()), QStringLiteral("promotion-settings-submit")), Qt::LeftButton);
        QTRY_VERIFY(submitted->done);
        QVERIFY(*submitted->value == (Json{{"audience", "all"}}));
    }

    // A gift sheet submitted empty on a narrow window: each failing field says why.
    void sheetErrorsNarrow()
    {
        auto window = makeWindow(420, 900);
        StorePromotionEntity gift = offerOf(PromotionType::buyXGetY);
        // A saved quantity of 0 is not replaced by the default of 1, which applies when the
        // setting is missing. It stays in the field and fails on submit.
        gift.settings = {{"required_quantity", 0}};
        auto outcome = velmora::test::start(PromotionSettingsBottomSheet::open(window.get(), gift, kProducts));
        QTRY_VERIFY(topSurface(window.get()));
        ModalSurface *surface = topSurface(window.get());
        QCOMPARE(find<QPushButton>(surface, QStringLiteral("promotion-settings-submit"))->text(), activateOffer);
        QTest::mouseClick(find<QPushButton>(surface, QStringLiteral("promotion-settings-submit")), Qt::LeftButton);
        QApplication::processEvents();
        // A refused submit leaves the same sheet open and its task unfinished, so what was entered
        // is still there to be corrected.
        QVERIFY(topSurface(window.get()) == surface);
        QVERIFY(!outcome->done);
        QCOMPARE(find<AppTextField>(surface, QStringLiteral("promotion-required-quantity"))->errorText(), invalidNumber);
        QVERIFY(find<QLabel>(surface, QStringLiteral("promotion-reward-product-error"))->isVisible());
        // The long name stays on one line, cut, with the whole name in the tooltip.
        auto *name = find<QLabel>(surface, QStringLiteral("promotion-settings-name"));
        // The label's own text is shortened and ends in the ellipsis character, so the full name
        // has to be read from the tooltip.
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QCOMPARE(name->toolTip(), gift.name);
        grab(window.get(), QStringLiteral("gift_sheet_errors_420"));
        surface->done();
        QTRY_VERIFY(outcome->done);
    }

    // "/promotions": the discounts tab, no special offers asked for until their tab shows.
    void pageMakesHoldersWhenRead()
    {
        CampaignFixture f;
        PromotionRepositoryImpl promotions{*f.api};
        Routes routes(f.session);
        int offersMade = 0;
        PromotionsScreen::Holders holders;
        // Both factories capture locals by reference, so the fixture and the repository must
        // outlive the screen that calls them. The counter tells how often the page asks for an
        // offers cubit.
        holders.offers = [&] {
            ++offersMade;
            return std::make_unique<StorePromotionCubit>(promotions);
        };
        holders.campaigns = [&] { return std::make_unique<CampaignCubit>(f.repository, f.stores, std::nullopt, nullptr); };
        auto window = makeWindow(1280);
        auto *screen = fill(window.get(), new PromotionsScreen(PromotionsScreen::kCampaignsTab, holders, routes.router));
        QCOMPARE(screen->currentTab(), PromotionsScreen::kCampaignsTab);
        // Only the page of the tab in view has been built; the discounts page stays null until its
        // tab is shown.
        QVERIFY(screen->tabPage(PromotionsScreen::kCampaignsTab));
        QVERIFY(!screen->tabPage(PromotionsScreen::kDiscountsTab));
        QTRY_VERIFY(!screen->campaignsHolder().state().list.isEmpty());
        QApplication::processEvents();
        QCOMPARE(offersMade, 0);
        // The offers holder is a pointer that stays null until the tab is first shown, while the
        // campaigns holder can be read at once, since the tab label needs its unseen count.
        QVERIFY(!screen->offersHolder());
        QVERIFY(f.requests("GET", kPromotionsPath).isEmpty());
        // The unseen count in Persian digits.
        const qint64 unseen = screen->campaignsHolder().state().unseen;
        // Makes sure the next check means something: with nothing unseen the label has no
        // bracketed count, as the next test shows.
        QVERIFY(unseen > 0);
        QCOMPARE(screen->tabBar()->tabText(2), tabCampaigns + QStringLiteral(" (") + formatInteger(unseen, DigitSet::persian)
                                                    + QStringLiteral(")"));
        QCOMPARE(screen->tabBar()->width(), PromotionsScreen::kTabBarWidth);
        grab(window.get(), QStringLiteral("page_campaigns_1280"));

        screen->showTab(PromotionsScreen::kOffersTab);
        // Checked without waiting, because showTab makes the cubit before it returns. The request
        // for the offers goes out after that and is waited for.
        QCOMPARE(offersMade, 1);
        QTRY_COMPARE(f.requests("GET", kPromotionsPath).size(), 1);
        QTRY_VERIFY(find<QWidget>(screen, QStringLiteral("store-promotion-11")));
        grab(window.get(), QStringLiteral("page_offers_1280"));
        screen->showTab(PromotionsScreen::kDiscountsTab);
        QVERIFY(screen->tabPage(PromotionsScreen::kDiscountsTab));
        screen->showTab(PromotionsScreen::kOffersTab);
        // Coming back to the tab reuses the first cubit and the offers it has loaded: still one
        // cubit made and one GET sent.
        QCOMPARE(offersMade, 1);
        QCOMPARE(f.requests("GET", kPromotionsPath).size(), 1);

        // Narrow: the bar takes the window's width.
        resizeBoth(window.get(), screen, 600);
        QVERIFY(screen->tabBar()->width() < PromotionsScreen::kTabBarWidth);
        grab(window.get(), QStringLiteral("page_offers_600"));
        screen->showTab(PromotionsScreen::kCampaignsTab);
        grab(window.get(), QStringLiteral("page_campaigns_600"));
        screen->showTab(PromotionsScreen::kDiscountsTab);
        grab(window.get(), QStringLiteral("page_discounts_600"));

        // Closed with the page.
        QSignalSpy offersClosed(screen->offersHolder(), &CubitBase::closed);
        QSignalSpy campaignsClosed(&screen->campaignsHolder(), &CubitBase::closed);
        // The screen owns both cubits, so deleting it must close each of them, and exactly once.
        // The spies live outside the screen and keep what they recorded. Deleting a child also
        // takes it out of its window, so the window does not delete it again.
        delete screen;
        QCOMPARE(offersClosed.size(), 1);
        QCOMPARE(campaignsClosed.size(), 1);
    }

    void pageOpensOnDiscountsAndGoesBack()
    {
        SimFixture f; // no campaign seed: nothing unseen
        f.signIn();
        StoresRepositoryImpl storesRepository{*f.api};
        ActiveStoreCubit stores{storesRepository};
        // The campaigns cubit is given this store cubit, so the stores are loaded first and a
        // failure stops the test here instead of showing up later as a missing list.
        QVERIFY(QCoro::waitFor(stores.fetchStores()).isSuccess);
        CampaignRepositoryImpl campaigns{*f.api};
        PromotionRepositoryImpl promotions{*f.api};
        Routes routes(f.session);
        routes.router.go(QStringLiteral("/promotions"));
        PromotionsScreen::Holders holders;
        holders.offers = [&] { return std::make_unique<StorePromotionCubit>(promotions); };
        holders.campaigns = [&] { return std::make_unique<CampaignCubit>(campaigns, stores, std::nullopt, nullptr); };
        auto window = makeWindow(1280);
        auto *screen = fill(window.get(), new PromotionsScreen(PromotionsScreen::kDiscountsTab, holders, routes.router));
        QCOMPARE(screen->currentTab(), PromotionsScreen::kDiscountsTab);
        QVERIFY(screen->tabPage(PromotionsScreen::kDiscountsTab));
        QVERIFY(find<QWidget>(screen, QStringLiteral("product-discounts-tab")));
        // The discounts tab is in view, yet the campaigns cubit has been made and loads, because
        // its count belongs in the tab bar. The label is read after that, when a count would have
        // been added.
        QTRY_VERIFY(!screen->campaignsHolder().state().loading);
        QCOMPARE(screen->tabBar()->tabText(2), tabCampaigns);
        QCOMPARE(screen->tabBar()->tabText(0), tabDiscounts);
        QCOMPARE(screen->tabBar()->tabText(1), tabOffers);
        QVERIFY(f.requests("GET", kPromotionsPath).isEmpty());
        grab(window.get(), QStringLiteral("page_discounts_1280"));
        // A click on a tab leaves the focus there, where Left and Right move between the tabs;
        // Alt+Left is still the page's back and moves no tab.
        QTest::mouseClick(screen->tabBar()->tabButton(0), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), screen->tabBar()->tabButton(0));
        // Sent to the tab button that has the focus, which handles the plain arrow keys itself.
        // Alt+Left must pass through it and reach the page, which goes back to /orders.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(routes.router.location(), QStringLiteral("/orders"));
        QCOMPARE(QApplication::focusWidget(), screen->tabBar()->tabButton(0));
        // The page is still in its test window after the route has changed, so it can be checked
        // that neither the tab nor the focus moved along with the step back.
        QCOMPARE(screen->currentTab(), PromotionsScreen::kDiscountsTab);
        // So is the mouse's back button over the tabs.
        routes.router.go(QStringLiteral("/promotions"));
        QTRY_COMPARE(routes.router.location(), QStringLiteral("/promotions"));
        // Pressed over the offers tab while discounts is the current one. If the bar took this
        // button for an ordinary click, the current tab would change, which the check after it
        // would catch.
        QTest::mouseClick(screen->tabBar()->tabButton(1), Qt::BackButton);
        QTRY_COMPARE(routes.router.location(), QStringLiteral("/orders"));
        QCOMPARE(screen->currentTab(), PromotionsScreen::kDiscountsTab);
        delete screen;
    }
};

// Expands to a main function that creates the QApplication and runs the slots. The test class is
// declared in a .cpp file, so its generated moc code has to be included at the end, after the
// class.
QTEST_MAIN(TestPromotionViews)
#include "tst_promotion_views.moc"
