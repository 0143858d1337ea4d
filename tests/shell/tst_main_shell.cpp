/*
 * Drives the real MainShell, router and route table in a window of a chosen width and checks what
 * the owner sees: sidebar or drawer, sections, badge, store cards, sign-out, start-up loading and
 * settings entries. All tests but selectedSection build a ShellFixture, which wires the session,
 * repositories and cubits to a local simulator; its open() then shows the window and waits for the
 * shell's start-up tasks. Scripted answers and the updater must be in place before open(), as the
 * shell uses them while starting. Widgets are found by object name, and QPointers tell whether a
 * widget was kept or built anew.
 */
#include "app/app_routes.h"
#include "updates/updater_test_support.h"
#include "support/event_waits.h"
#include "core/di/service_registry.h"
#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/main/domain/main_navigation.h"
#include "features/main/domain/texts.h"
#include "features/main/view/main_shell.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/profile/data/profile_repository_impl.h"
#include "features/settings/view/settings_screen.h"
#include "features/updates/view/texts.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_marks.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/modal_surface.h"
#include "support/task_outcome.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// The build passes the folder in as a macro; screenshot() creates it when it is not there yet.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

class FakeCampaigns final : public CampaignBadgeSource {
public:
    int count = 0;
    [[nodiscard]] int unseenInvitationCount() const override { return count; }
    // Announces a change even when the value is the one already held.
    // anotherPageKeepsTheShellContent relies on that: it sets 0 over 0 and expects the shell to
    // keep its widgets.
    void set(int value)
    {
        count = value;
        Q_EMIT changed();
    }
};

// The permissions end up in a set, so their order and duplicates in the list do not matter. An
// owner is made with an empty list in many tests here and still gets all sections, so the role
// alone is enough for that.
std::shared_ptr<const User> makeUser(const QString &role, const QStringList &permissions)
{
    auto user = std::make_shared<User>();
    user->id = 7;
    user->role = role;
    user->permissions = QSet<QString>(permissions.begin(), permissions.end());
    return user;
}

// Reduces the answer to success or failure, so that a plain function can block on it with
// QCoro::waitFor. The cubit is taken by reference and must live until the task has ended.
QCoro::Task<bool> loadStores(ActiveStoreCubit &cubit)
{
    const ApiResult<QList<Store>> r = co_await cubit.fetchStores();
    co_return r.isSuccess;
}

// The real route table and shell around pages that only say which route built them,
// against the simulator's seed owner with two stores.
struct ShellFixture {
    // The order of these members matters. Each object is built from ones declared above it, and
    // members are destroyed from the last to the first, so the simulator, the network and the
    // session outlive the api, the repositories, the cubits and the router that use them.
    owner_sim::Simulator sim;
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    AuthSession session;
    ServiceRegistry registry;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<StoresRepositoryImpl> storesRepository;
    std::unique_ptr<ProfileRepositoryImpl> profileRepository;
    std::unique_ptr<ActiveStoreCubit> activeStore;
    std::unique_ptr<ProfileCubit> profile;
    FakeCampaigns campaigns;
    // Not owned. The shell takes the pointer when the router builds it, so a test sets it before
    // open() and keeps the updater alive longer than this fixture.
    WindowsBackgroundUpdater *updater = nullptr; // a prepared version the shell offers
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> window;
    // Counts the runs of the session's sign-out hook, so a test can tell one sign-out from none.
    int signedOut = 0;

    // Without a user the profile starts empty and the shell has to ask for it; withStores = false
    // leaves the store list to the shell as well. Otherwise both are in place before the shell
    // exists.
    explicit ShellFixture(std::shared_ptr<const User> user, bool withStores = true)
    {
        // Without a simulator no test here can say anything, so the whole run ends instead of
        // failing test by test. The base URL for the api is asked for only after this start.
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        api = std::make_unique<ApiService>(network, sim.apiBaseUrl(), tokens, session);
        // The token goes straight into the memory store, under the key TokenStorage uses, so no
        // sign-in screen is needed. The session is told separately, as it keeps only the fact that
        // there is a token.
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
        session.setHasToken(true);
        // Stands in for the program's own clean-up: it counts the run and drops the token flag.
        // The co_return makes the lambda a coroutine, as the hook must give back a task.
        session.onSignedOut = [this]() -> QCoro::Task<void> {
            ++signedOut;
            session.setHasToken(false);
            co_return;
        };
        storesRepository = std::make_unique<StoresRepositoryImpl>(*api);
        profileRepository = std::make_unique<ProfileRepositoryImpl>(*api);
        activeStore = std::make_unique<ActiveStoreCubit>(*storesRepository);
        profile = std::make_unique<ProfileCubit>(session);
        if (user)
            profile->setUser(user);
        // Blocks until the list has come, so the shell built later finds an active store from its
        // first moment.
        if (withStores && !QCoro::waitFor(loadStores(*activeStore)))
            qFatal("the store list did not load");

        AppRouterOptions options;
        options.animations = false;
        // Runs when the router needs the shell, not here. It captures the fixture and reads its
        // members at that moment, which is why an updater set after construction still reaches the
        // shell. The objects handed over as pointers stay the fixture's own.
        options.mainShell = [this](QWidget *navigator, AppRouter &r) -> QWidget * {
            MainShellDependencies deps;
            deps.session = &session;
            deps.profile = profile.get();
            deps.activeStore = activeStore.get();
            deps.profileRepository = profileRepository.get();
            // A fixed version given through a coroutine, as the shell takes it as a task. The
            // version line and versionText() are compared with this text.
            deps.version = []() -> QCoro::Task<QString> { co_return QStringLiteral("1.4.2"); };
            deps.webSiteName = QStringLiteral("velmora.app");
            deps.campaigns = &campaigns;
            // With no delay and no animations the drawer's state can be checked straight after a
            // click, without waiting for a movement to end.
            deps.drawerCloseDelay = 0ms;
            deps.animations = false;
            deps.backgroundUpdater = updater;
            return new MainShell(navigator, r, std::move(deps));
        };
        // The options are moved into the router, so the shell factory above has to be set before
        // this.
        router = std::make_unique<AppRouter>(session, appRoutes(registry, {nullptr, profile.get(), activeStore.get()}),
                                             std::move(options));
        // The settings and orders routes keep the pages the route table gives them;
        // settingsEntries needs the real SettingsScreen. The other routes get a label named after
        // the route, so moving to them does not build their real screens.
        for (const RouteDefinition &r : router->routes())
            if (r.name != QLatin1String("settings") && r.name != QLatin1String("orders"))
                router->setPageBuilder(r.name, [](const RouteContext &c) -> QWidget * {
                    auto *page = new QLabel(c.match.name);
                    page->setObjectName(QStringLiteral("page-") + c.match.name);
                    return page;
                });
    }

    ~ShellFixture()
    {
        // The router's view was put into the window's layout and so is the window's child: it goes
        // with the window first, then the router goes, while the session and cubits it was built
        // on still exist.
        window.reset();
        router.reset();
    }

    // Shows the router's view in a new window of the given width, goes to the location and waits
    // for the shell's start-up tasks. The result is null when the route has led away from the
    // shell, as it can when the profile request is refused, so a test that uses the shell checks
    // the pointer first.
    MainShell *open(int width, const QString &location = QStringLiteral("/orders"))
    {
        window = std::make_unique<QWidget>();
        // The program reads right to left, which puts the sidebar and the drawer at the right
        // edge. The position checks in the tests below rest on this.
        window->setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(width, 760);
        // The size and the location are set before the window is shown, so the shell appears at
        // its final width. aNewShellBuildsItsContentOnce checks that nothing is built for another
        // size first.
        router->go(location);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        // The route may still change meanwhile and take this shell down with its page.
        QPointer<MainShell> shell = window->findChild<MainShell *>();
        // A shell that is gone also ends the wait; otherwise a start-up that leads to the login
        // page would use up the whole time and then dereference a null pointer.
        if (shell && !QTest::qWaitFor([shell] { return !shell || shell->isEntryDone(); }, test_support::kEventWaitMs))
            qWarning("the start-up tasks did not finish");
        // Looked up again instead of returning the pointer from above, as the shell may have been
        // destroyed or replaced while the tasks ran.
        return window->findChild<MainShell *>();
    }

    // Gives the sections in the order they stand under the named list, without the prefix:
    // "navigation-orders" becomes "orders". Only buttons count, so the section headers, which are
    // labels, are left out. A list that does not exist gives an empty result, which a comparison
    // with the expected names then shows as a failure.
    [[nodiscard]] QStringList tileNames(const QString &list) const
    {
        QStringList names;
        QWidget *items = window->findChild<QWidget *>(list);
        if (!items)
            return names;
        for (QPushButton *b : items->findChildren<QPushButton *>())
            if (b->objectName().startsWith(QLatin1String("navigation-")))
                names << b->objectName().mid(int(qstrlen("navigation-")));
        return names;
    }

    // Counts over the simulator's whole log since it started. Scripted answers count too: a failed
    // first request and its retry make 2.
    [[nodiscard]] int meRequests() const
    {
        int n = 0;
        for (const auto &r : sim.requestLog())
            if (r.method == "GET" && r.path == QStringLiteral("/api/owner/v4/me"))
                ++n;
        return n;
    }

    // A press and release where `w` is, through the window as the window system delivers
    // them: to whatever stands there.
    void click(QWidget *w) const
    {
        // The window handle exists only once the window has been shown, so open() comes first, and
        // `w` must lie inside this window for the mapping to hold. A surface covering `w` gets the
        // click in its place.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), w->rect().center()));
    }
    // The last surface in the list is taken as the topmost one; null means that no dialog is open
    // in this window.
    [[nodiscard]] ModalSurface *topSurface() const
    {
        const QList<ModalSurface *> open = ModalSurface::openSurfaces(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }

    // A failed save marks the running test as failed but returns only from here, so the test goes
    // on to its next line.
    void screenshot(const QString &name) const
    {
        QDir().mkpath(screensDir);
        const QString path = screensDir + u'/' + name + QStringLiteral(".png");
        QVERIFY2(window->grab().save(path), qPrintable(path));
    }
};

// Where `w` lies in its window, and the part of that left by the parents, each of which cuts
// its children at its own edges.
QRect windowRect(const QWidget *w)
{
    // In window coordinates, so rectangles of widgets with different parents can be compared with
    // each other.
    return {w->mapTo(w->window(), QPoint(0, 0)), w->size()};
}
QRect shownRect(const QWidget *w)
{
    // Starts from the whole widget and keeps only what lies inside each parent in turn, up to the
    // window. A badge 26 wide at x 100 under a parent that covers x 0 to 119 comes out 20 wide, so
    // comparing with windowRect() reveals the cut. Siblings lying over the widget are not seen by
    // this.
    QRect r = windowRect(w);
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        r &= windowRect(p);
    return r;
}

// The version line reads left to right: its text says so itself, as the direction of a
// label's text follows its first strong letter whatever the label's own direction.
void checkVersionLine(const QLabel *line, const QString &expected)
{
    // A missing label ends only this helper. The test is marked as failed but its caller carries
    // on.
    QVERIFY(line);
    // U+200E is the left-to-right mark. It is the first strong character of the text, so the line
    // reads left to right although the long form goes on with a Persian word. The tooltip is
    // compared in full, the shown text only for its direction.
    QCOMPARE(line->toolTip(), QChar(0x200E) + expected);
    QVERIFY(!line->toolTip().isRightToLeft());
    QVERIFY(!line->text().isRightToLeft());
}

// Sets only the status and the body; the other fields keep their defaults. A test queues it with
// pushAnswer before the request it is meant for.
owner_sim::ScriptedAnswer scripted(int status, const QByteArray &body)
{
    owner_sim::ScriptedAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

// In the order the shell shows them. The comparisons are between lists, so a section in the wrong
// place fails as surely as a missing one.
QStringList allSections()
{
    return {"orders", "dashboard", "products", "promotions", "comments", "support", "settings"};
}

} // namespace

class TestMainShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the tests. Dialogs without animations open and close at once,
    // so the tests need not wait for them to settle.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    // Each limit is tried on both sides, one pixel apart: 899 and 900 for the drawer against the
    // sidebar, 1299 and 1300 for the compact sidebar against the expanded one. The sidebar's width
    // is 0 where there is a drawer instead.
    void formsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("sidebar");
        QTest::newRow("899: app bar and drawer") << 899 << false << 0;
        QTest::newRow("900: compact sidebar") << 900 << true << 88;
        QTest::newRow("1299: still compact") << 1299 << true << 88;
        QTest::newRow("1300: expanded sidebar") << 1300 << true << 264;
    }
    void formsByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, sidebar);
        ShellFixture f(makeUser(QStringLiteral("owner"), {}));
        MainShell *shell = f.open(width);
        QVERIFY(shell);
        QCOMPARE(shell->isWide(), wide);
        QCOMPARE(shell->sidebarWidth(), sidebar);
        QWidget *nav = f.window->findChild<QWidget *>(QStringLiteral("desktop-navigation"));
        QWidget *bar = f.window->findChild<QWidget *>(QStringLiteral("main-app-bar"));
        QCOMPARE(nav->isVisible(), wide);
        QCOMPARE(bar->isVisible(), !wide);
        if (wide) {
            QCOMPARE(nav->width(), sidebar);
            // The sidebar stands at the right edge, the page fills the rest.
            QCOMPARE(nav->mapTo(f.window.get(), QPoint(0, 0)).x() + nav->width(), width);
            // 264 is the expanded width, so the row's own number also tells which form the checks
            // below expect: labels or tooltips, the long or the short version line, a card or a
            // button for the store's status.
            QCOMPARE(shell->isSidebarExpanded(), sidebar == 264);
            QCOMPARE(f.tileNames(QStringLiteral("desktop-navigation-items")), allSections());
            // The compact tiles carry their label as a tooltip.
            auto *orders = f.window->findChild<QPushButton *>(QStringLiteral("navigation-orders"));
            QCOMPARE(orders->toolTip().isEmpty(), sidebar == 264);
            checkVersionLine(f.window->findChild<QLabel *>(QStringLiteral("version-line")),
                             sidebar == 264 ? QStringLiteral("نسخه 1.4.2  •  velmora.app") : QStringLiteral("1.4.2"));
            QVERIFY(f.window->findChild<QWidget *>(sidebar == 264 ? "store-status-card" : "store-status-button"));
        } else {
            QVERIFY(!shell->isDrawerOpen());
            QTest::mouseClick(f.window->findChild<QToolButton *>(QStringLiteral("mobile-menu-button")), Qt::LeftButton);
            QVERIFY(shell->isDrawerOpen());
            QWidget *drawer = f.window->findChild<QWidget *>(QStringLiteral("mobile-navigation-drawer"));
            QCOMPARE(drawer->width(), 320);
            // The drawer ends at the window's right edge: in a window 899 wide it starts at 899 -
            // 320 = 579.
            QCOMPARE(drawer->mapTo(f.window.get(), QPoint(0, 0)).x() + 320, width);
            QCOMPARE(f.tileNames(QStringLiteral("mobile-navigation-items")), allSections());
            checkVersionLine(drawer->findChild<QLabel *>(QStringLiteral("version-line")),
                             QStringLiteral("نسخه 1.4.2  •  velmora.app"));
        }
        // Growing past 900 and shrinking below it switch the form in place.
        f.window->resize(wide ? 640 : 1400, 760);
        // The resize reaches the shell through events, so the check is repeated until it holds. It
        // asks the same shell object as before, which has to change its form without being
        // replaced.
        QTRY_COMPARE(shell->isWide(), !wide);
    }

    // Another page changes only which tile is selected: the rest of the shell's content stays
    // as it is, and a campaign pass that leaves the count as it was changes nothing.
    void anotherPageKeepsTheShellContent_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("content");
        QTest::newRow("expanded sidebar") << 1300 << "desktop-navigation-content";
        QTest::newRow("compact sidebar") << 900 << "desktop-navigation-content";
        QTest::newRow("drawer") << 700 << "mobile-navigation-content";
    }
    void anotherPageKeepsTheShellContent()
    {
        QFETCH(int, width);
        QFETCH(QString, content);
        ShellFixture f(makeUser(QStringLiteral("owner"), {}));
        MainShell *shell = f.open(width);
        QVERIFY(shell);
        const QString list = width >= 900 ? QStringLiteral("desktop-navigation-items") : QStringLiteral("mobile-navigation-items");
        const QStringList names = f.tileNames(list);
        // A QPointer becomes null when its widget is destroyed. As long as `shown` and `card`
        // hold, the content has been kept, not replaced by another one with the same name.
        QPointer<QWidget> shown = f.window->findChild<QWidget *>(content);
        QVERIFY(shown);
        QPointer<QWidget> card = shown->findChild<QWidget *>(QStringLiteral("store-identity-card"));
        QVERIFY(card);
        // Gives a list, not a single name, so that two tiles selected at once, or none, fail the
        // comparison too.
        auto selected = [&] {
            QStringList on;
            for (QPushButton *b : shown->findChildren<QPushButton *>())
                if (b->objectName().startsWith(QLatin1String("navigation-")) && b->property("selected").toBool())
                    on << b->objectName();
            return on;
        };
        QCOMPARE(selected(), QStringList{QStringLiteral("navigation-orders")});
        // Ends with the section it started from, so the way back to an entry that was selected
        // before is covered as well.
        for (const QString &route : {QStringLiteral("comments"), QStringLiteral("support"), QStringLiteral("orders")}) {
            // In the narrow form the tiles lie in the drawer, which is opened through its button
            // before each choice.
            if (!shell->isWide())
                QTest::mouseClick(f.window->findChild<QToolButton *>(QStringLiteral("mobile-menu-button")), Qt::LeftButton);
            auto *tile = shown->findChild<QPushButton *>(QStringLiteral("navigation-") + route);
            QVERIFY(tile);
            QTest::mouseClick(tile, Qt::LeftButton);
            QTRY_COMPARE(f.router->location(), QStringLiteral("/") + route);
            // Widgets given to deleteLater() go only when their delete event is handled. It is
            // handled here on purpose; otherwise content about to be deleted would still look
            // alive and the checks below would prove nothing.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(shown);
            QVERIFY(card);
            QCOMPARE(f.window->findChild<QWidget *>(content), shown.data());
            QCOMPARE(selected(), QStringList{QStringLiteral("navigation-") + route});
            // In their order, each shown once.
            QCOMPARE(f.tileNames(list), names);
        }
        // The count is 0 already, so this is a notice without news, and the content must outlive
        // it.
        f.campaigns.set(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown);
        // Another count is shown.
        f.campaigns.set(4);
        QTRY_VERIFY(!shown);
        // One badge in the whole window: the old one is gone and the new one was not built twice.
        QCOMPARE(f.window->findChildren<QLabel *>(QStringLiteral("campaign-menu-count")).size(), 1);
    }

    // A click on a section leaves no focus mark in the sidebar, not on the clicked entry nor on
    // the one after it, which takes the focus when the clicked entry is built anew; so one
    // entry looks chosen. The keyboard, pressed before and after, shows where it is.
    void aClickedSectionLeavesNoFocusMark()
    {
        ShellFixture f(makeUser(QStringLiteral("owner"), {}));
        MainShell *shell = f.open(1300);
        QVERIFY(shell);
        // Kept through the whole test, while the tiles in it are looked up by name each time, as a
        // chosen tile may be built anew.
        QWidget *items = f.window->findChild<QWidget *>(QStringLiteral("desktop-navigation-items"));
        QVERIFY(items);
        const auto tile = [items](const QString &route) {
            return items->findChild<QPushButton *>(QStringLiteral("navigation-") + route);
        };
        const auto marked = [items] {
            QStringList out;
            for (QPushButton *b : items->findChildren<QPushButton *>())
                if (showsFocusMark(b))
                    out << b->objectName();
            return out;
        };
        // The owner moved about with Tab before, then takes the mouse.
        tile(QStringLiteral("orders"))->setFocus();
        // Tab moves the focus from orders to dashboard and brings the focus mark up, so the click
        // below really has a mark to remove.
        QTest::keyClick(tile(QStringLiteral("orders")), Qt::Key_Tab);
        QTRY_COMPARE(marked(), QStringList{QStringLiteral("navigation-dashboard")});
        // Taken while the mark is on dashboard. The picture of products after the click has to
        // match it pixel for pixel, which would also catch a change of look that the mark check
        // does not know.
        const QImage before = tile(QStringLiteral("products"))->grab().toImage();

        QTest::mouseClick(tile(QStringLiteral("dashboard")), Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/dashboard"));
        // Lets the old tile go and the focus settle on whatever takes it, before the marks are
        // looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QCOMPARE(marked(), QStringList());
        QVERIFY(!showsFocusMark(QApplication::focusWidget()));
        // The entry after the chosen one looks as it did.
        QCOMPARE(tile(QStringLiteral("products"))->grab().toImage(), before);
        f.screenshot(QStringLiteral("shell-sidebar-after-click"));

        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        // The focus has to move on from where the click left it, so the keyboard still works and
        // shows its mark after the mouse was used.
        QTRY_VERIFY(QApplication::focusWidget() != focus);
        QVERIFY(showsFocusMark(QApplication::focusWidget()));
    }

    // The store holder changes with every load and status check; what the shell shows of the
    // store is built again only when it changes, and then only the store's cards.
    void aStoreChangeBuildsOnlyTheStoreCards_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("content");
        QTest::newRow("expanded sidebar") << 1300 << "desktop-navigation-content";
        QTest::newRow("drawer") << 700 << "mobile-navigation-content";
    }
    void aStoreChangeBuildsOnlyTheStoreCards()
    {
        QFETCH(int, width);
        QFETCH(QString, content);
        ShellFixture f(makeUser(QStringLiteral("owner"), {}));
        QVERIFY(f.open(width));
        QPointer<QWidget> shown = f.window->findChild<QWidget *>(content);
        QVERIFY(shown);
        QPointer<QWidget> card = shown->findChild<QWidget *>(QStringLiteral("store-identity-card"));
        QPointer<QWidget> tile = shown->findChild<QWidget *>(QStringLiteral("navigation-orders"));
        QVERIFY(card && tile);
        // Shows that the reload below really announced something. Without the count, widgets that
        // stayed could just mean that nothing had reached the shell.
        QSignalSpy changes(f.activeStore.get(), &CubitBase::changed);
        // Loads the same two stores again. The cubit announces a change, but what the cards show
        // is the same, so the card and the tile must still be the same objects.
        QVERIFY(QCoro::waitFor(loadStores(*f.activeStore)));
        QVERIFY(changes.count() > 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown && card && tile);
        // Closing the store shows on its card, in the card's place; the rest stays.
        QVERIFY(QCoro::waitFor(f.activeStore->closeStoreToday()).isSuccess);
        // Only the card goes; the content around it and the tiles are the old objects.
        QTRY_VERIFY(!card);
        QVERIFY(shown && tile);
        QCOMPARE(f.window->findChild<QWidget *>(content), shown.data());
        auto *fresh = shown->findChild<QWidget *>(QStringLiteral("store-identity-card"));
        QVERIFY(fresh);
        // The new card has to take the first place in its layout, where the old one stood, and not
        // be added at the end.
        QCOMPARE(fresh->parentWidget()->layout()->indexOf(fresh), 0);
        auto *status = fresh->findChild<QLabel *>(QStringLiteral("store-identity-status"));
        QVERIFY(status);
        QCOMPARE(status->text(), main_texts::storeClosed);
        if (width == 1300)
            QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("store-status-value"))->text(), main_texts::statusClosed);
    }

    // A new shell builds its content once, for the size it is shown at, and the version that
    // arrives later replaces only its line.
    void aNewShellBuildsItsContentOnce_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("built");
        QTest::newRow("expanded sidebar") << 1300 << QStringList{"desktop-navigation-content"};
        QTest::newRow("compact sidebar") << 900 << QStringList{"desktop-navigation-content"};
        QTest::newRow("app bar and drawer") << 700 << QStringList{"main-app-bar-content", "mobile-navigation-content"};
    }
    // Watches the whole application while the shell opens and lists the names of the content
    // widgets added to a parent. Something built twice, or built for a form that is not shown,
    // appears as an extra name.
    void aNewShellBuildsItsContentOnce()
    {
        QFETCH(int, width);
        QFETCH(QStringList, built);
        struct Builds : QObject {
            QStringList names;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Qt sends ChildAdded at the moment a parent is set, so a widget is counted only
                // if it has its name by then. Returning false lets the event go on to its
                // receiver.
                if (event->type() == QEvent::ChildAdded)
                    if (QObject *child = static_cast<QChildEvent *>(event)->child();
                        child->objectName().endsWith(QLatin1String("navigation-content"))
                        || child->objectName() == QLatin1String("main-app-bar-content"))
                        names << child->objectName();
                return false;
            }
        } builds;
        ShellFixture f(makeUser(QStringLiteral("owner"), {}));
        qApp->installEventFilter(&builds);
        MainShell *shell = f.open(width);
        qApp->removeEventFilter(&builds);
        QVERIFY(shell && shell->isEntryDone());
        // The order of building does not matter, so the names are sorted; the expected lists are
        // written in that order, "main-app-bar-content" before "mobile-navigation-content".
        builds.names.sort();
        QCOMPARE(builds.names, built);
        QCOMPARE(shell->versionText(), QStringLiteral("1.4.2"));
        // The narrow form has its version line in the drawer, which must be open for the line to
        // be visible.
        if (width < 900)
            shell->openDrawer();
        auto *line = f.window->findChild<QLabel *>(QStringLiteral("version-line"));
        QVERIFY(line && line->isVisible());
        checkVersionLine(line, width == 900 ? QStringLiteral("1.4.2") : QStringLiteral("نسخه 1.4.2  •  velmora.app"));
    }

    // An employee who may only see orders gets support as well, though no permission was given for
    // it. The same holds in the drawer after the window has shrunk, and the section headers stay
    // in place over so few entries.
    void sectionsForOrdersOnly()
    {
        ShellFixture f(makeUser(QStringLiteral("employee"), {QStringLiteral("orders")}));
        f.open(1300);
        QCOMPARE(f.tileNames(QStringLiteral("desktop-navigation-items")), QStringList({"orders", "support"}));
        f.window->resize(700, 760);
        auto *shell = f.window->findChild<MainShell *>();
        QTRY_VERIFY(!shell->isWide());
        shell->openDrawer();
        QCOMPARE(f.tileNames(QStringLiteral("mobile-navigation-items")), QStringList({"orders", "support"}));
        QStringList headers;
        for (QLabel *l : f.window->findChild<QWidget *>(QStringLiteral("mobile-navigation-items"))->findChildren<QLabel *>())
            if (l->objectName().startsWith(QLatin1String("navigation-header-")))
                headers << l->text();
        QCOMPARE(headers, QStringList({QStringLiteral("اصلی"), QStringLiteral("مدیریت")}));
    }

    // As long as the user is not known, all sections are offered but the store's status is not,
    // even though the fixture has loaded the stores.
    void withoutUserEverySectionAndNoStatus()
    {
        ShellFixture f(nullptr);
        // No user yet: the shell loads it, so hold the answer back with a failure.
        f.sim.pushAnswer("GET", QStringLiteral("/api/owner/v4/me"), scripted(500, "{}"));
        f.open(1300);
        QCOMPARE(f.tileNames(QStringLiteral("desktop-navigation-items")), allSections());
        QVERIFY(!f.window->findChild<QWidget *>(QStringLiteral("store-status-card")));
        QVERIFY(!f.window->findChild<QWidget *>(QStringLiteral("store-status-button")));
    }

    // The path of a page below a section still selects that section, and the employee pages count
    // under settings. Analytics belongs to none of them.
    void selectedSection_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::newRow("employees") << "/employees" << "settings";
        QTest::newRow("employee form") << "/employees/form" << "settings";
        QTest::newRow("analytics") << "/analytics" << "";
        QTest::newRow("orders filter") << "/orders/filter" << "orders";
        QTest::newRow("campaign detail") << "/promotions/campaigns/12" << "promotions";
        QTest::newRow("settings sub-page") << "/settings/settings-store" << "settings";
    }
    // Needs neither a window nor the simulator, as MainNavigation works on a path and a list of
    // items alone.
    void selectedSection()
    {
        QFETCH(QString, location);
        QFETCH(QString, selected);
        const QList<MainNavigationItem> items = MainNavigation::available(makeUser(QStringLiteral("owner"), {}));
        const int index = MainNavigation::currentIndex(location, items);
        // A negative index stands for no section and must not be used to reach into the list.
        QCOMPARE(index < 0 ? QString() : items[index].routeName, selected);
        // Without the settings section nothing stands for the employee pages.
        const QList<MainNavigationItem> ordersOnly =
            MainNavigation::available(makeUser(QStringLiteral("employee"), {QStringLiteral("orders")}));
        if (location.startsWith(QLatin1String("/employees")))
            QCOMPARE(MainNavigation::currentIndex(location, ordersOnly), -1);
    }

    // 99 is the last number shown in full; 100 becomes "99+" in Persian digits. With a count of 0
    // there is no badge and the tile leads to the promotions page, with any count above it
    // straight to the campaigns.
    void badge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text"); // empty: no badge
        QTest::addColumn<QString>("target");
        QTest::newRow("0") << 0 << "" << "/promotions";
        QTest::newRow("7") << 7 << QStringLiteral("۷") << "/promotions/campaigns";
        QTest::newRow("99") << 99 << QStringLiteral("۹۹") << "/promotions/campaigns";
        QTest::newRow("100") << 100 << QStringLiteral("۹۹+") << "/promotions/campaigns";
    }
    void badge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QString, target);
        // Each width gets its own fixture, so the page and the count reached in the first round do
        // not carry over into the second.
        for (int width : {1300, 900}) {
            ShellFixture f(makeUser(QStringLiteral("owner"), {}));
            f.open(width);
            // Set after the shell is open, so the badge has to come from the change signal. The
            // tile is looked up only after this, as a new count can replace the one there before.
            f.campaigns.set(count);
            auto *tile = f.window->findChild<QPushButton *>(QStringLiteral("navigation-promotions"));
            QVERIFY(tile);
            auto *badge = tile->findChild<QLabel *>(QStringLiteral("campaign-menu-count"));
            QCOMPARE(f.window->findChildren<QLabel *>(QStringLiteral("campaign-menu-count")).size(), text.isEmpty() ? 0 : 1);
            if (!text.isEmpty()) {
                QVERIFY(badge);
                QCOMPARE(badge->text(), text);
                // The spoken name carries the real number: where the badge shows "99+", it says
                // 100.
                QCOMPARE(badge->accessibleName(),
                         QString(text == QStringLiteral("۹۹+") ? QStringLiteral("۱۰۰") : text) + QStringLiteral(" دعوت مشاهده نشده"));
                QCOMPARE(badge->minimumWidth(), width == 900 ? 20 : 26);
                // Shown whole: nothing of it cut by the icon box, the tile or the sidebar.
                const int side = width == 900 ? 20 : 26;
                QVERIFY(badge->isVisible());
                QVERIFY2(badge->width() >= side && badge->height() >= side,
                         qPrintable(QStringLiteral("%1x%2").arg(badge->width()).arg(badge->height())));
                // Two different ways to lose part of the badge: the first comparison finds a cut
                // at a parent's edge, the next one other widgets lying over it.
                QCOMPARE(shownRect(badge), windowRect(badge));
                QCOMPARE(badge->visibleRegion(), QRegion(badge->rect()));
                if (width == 900) {
                    // Over the icon box's top corner on the start side: the right one here.
                    const QRect box = windowRect(tile->findChild<QWidget *>(QStringLiteral("navigation-icon-promotions")));
                    const QRect b = windowRect(badge);
                    // The badge must cover the icon box's corner and not just lie near it. The
                    // message gives both places, as a bare failure would not show how far apart
                    // they are.
                    QVERIFY2(b.contains(box.topRight()), qPrintable(QStringLiteral("badge %1,%2 %3x%4, box corner %5,%6")
                                                                        .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())
                                                                        .arg(box.right()).arg(box.top())));
                }
            }
            QTest::mouseClick(tile, Qt::LeftButton);
            QTRY_COMPARE(f.router->location(), target);
        }
    }

    // All three forms are confirmed once; cancelling is tried in the expanded and the drawer form.
    void signOut_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("wide, confirmed") << 1300 << true;
        QTest::newRow("wide, cancelled") << 1300 << false;
        QTest::newRow("compact, confirmed") << 900 << true;
        QTest::newRow("drawer, confirmed") << 899 << true;
        QTest::newRow("drawer, cancelled") << 899 << false;
    }
    void signOut()
    {
        QFETCH(int, width);
        QFETCH(bool, confirm);
        ShellFixture f(makeUser(QStringLiteral("owner"), {}));
        MainShell *shell = f.open(width);
        if (!shell->isWide())
            shell->openDrawer();
        const QString tile = shell->isWide() ? QStringLiteral("desktop-logout") : QStringLiteral("mobile-logout");
        QWidget *logout = f.window->findChild<QWidget *>(tile);
        QVERIFY(logout);
        // Only the compact sidebar shows the sign-out entry without its card. The icon button
        // clicked next is there in each form.
        QCOMPARE(bool(logout->findChild<QWidget *>(QStringLiteral("logout-card"))), width != 900);
        QTest::mouseClick(logout->findChild<QToolButton *>(QStringLiteral("logout-icon-button")), Qt::LeftButton);
        QPushButton *answer = nullptr;
        const char *button = confirm ? "confirm-dialog-confirm" : "confirm-dialog-cancel";
        // The dialog opens only after the click has been handled, so the search is repeated until
        // it finds the button. The inner parentheses keep the found pointer for the click below.
        QTRY_VERIFY((answer = f.window->findChild<QPushButton *>(QString::fromLatin1(button))));
        QCOMPARE(f.window->findChild<QLabel *>(QStringLiteral("confirm-dialog-title"))->text(), QStringLiteral("خروج"));
        QCOMPARE(f.window->findChild<QLabel *>(QStringLiteral("confirm-dialog-message"))->text(),
                 QStringLiteral("آیا مطمئن هستید؟"));
        QTest::mouseClick(answer, Qt::LeftButton);
        if (confirm) {
            QTRY_COMPARE(f.router->location(), QStringLiteral("/login"));
            // Exactly one run of the hook: reaching the login page must not sign out a second
            // time.
            QCOMPARE(f.signedOut, 1);
            QVERIFY(!f.profile->user());
            QVERIFY(!f.session.user());
        } else {
            // Nothing happening has no signal to wait for, so a sign-out started by mistake gets a
            // short time to show itself before the checks.
            QTest::qWait(50);
            QCOMPARE(f.router->location(), QStringLiteral("/orders"));
            QCOMPARE(f.signedOut, 0);
            QVERIFY(f.profile->user());
            QVERIFY(f.session.hasToken());
        }
    }

    void aDialogOverTheOpenDrawerClosesIt_data()
    {
        QTest::addColumn<bool>("fromPage");
        QTest::newRow("the page's notice") << true;
        QTest::newRow("the window's notice") << false;
    }

    // A dialog that opens while the drawer is open closes the drawer: it is seen over the
    // page, and the drawer is not left looking live under it. Once it is answered the
    // drawer opens again and its update button restarts into the prepared version.
    void aDialogOverTheOpenDrawerClosesIt()
    {
        QFETCH(bool, fromPage);
        // Declared before the shell's fixture and so destroyed after it, as the shell holds a
        // plain pointer to this updater.
        update_test::UpdaterFixture u;
        u.publish({{"build", 500}});
        QCOMPARE(u.initialize(), std::nullopt);
        ShellFixture s(makeUser(QStringLiteral("owner"), {}));
        // Has to come before open(), where the shell is built and takes the pointer.
        s.updater = u.updater.get();
        MainShell *shell = s.open(700);
        QVERIFY(shell && !shell->isWide());

        auto *menu = s.window->findChild<QWidget *>(QStringLiteral("mobile-menu-button"));
        s.click(menu);
        QTRY_VERIFY(shell->isDrawerOpen());
        QWidget *context = fromPage ? s.router->currentPage() : s.window.get();
        ConfirmDialogOptions notice;
        notice.showCancel = false;
        // Starts the dialog without waiting for its answer, so the test can go on while it is
        // open; `answer->done` turns true once it has been answered. The notice has no cancel
        // button, so the confirm button is the way to answer it.
        auto answer = velmora::test::start(ConfirmDialog::show(context, QStringLiteral("یک سفارش جدید دارید."),
                                                               QStringLiteral("سفارش جدید"), notice));
        QTRY_VERIFY(s.topSurface());
        QVERIFY(!shell->isDrawerOpen());
        QVERIFY(!s.window->findChild<QWidget *>(QStringLiteral("mobile-navigation-drawer"))->isVisible());
        // The drawer does not open under it either.
        shell->openDrawer();
        QVERIFY(!shell->isDrawerOpen());

        s.click(s.topSurface()->findChild<QPushButton *>(QStringLiteral("confirm-dialog-confirm")));
        QTRY_VERIFY(answer->done);
        // The surface must be gone before the next click. That click goes to whatever stands at
        // the button's place, and a dialog still there would take it.
        QTRY_VERIFY(!s.topSurface());
        s.click(menu);
        QTRY_VERIFY(shell->isDrawerOpen());
        auto *update = s.window->findChild<QPushButton *>(QStringLiteral("drawer-update-button"));
        QVERIFY(update && update->isVisible() && update->isEnabled());
        QCOMPARE(update->findChild<QLabel *>(QStringLiteral("drawer-update-text"))->text(), update_texts::updateAndRestart);
        s.click(update);
        // The activated build is the 500 published at the start, and the click that restarts into
        // it closes the drawer too.
        QTRY_COMPARE(u.channel.activations(), QList<int>{500});
        QVERIFY(!shell->isDrawerOpen());
    }
    void heldUserSendsNoProfileRequest()
    {
        ShellFixture f(makeUser(QStringLiteral("owner"), {}));
        MainShell *shell = f.open(1300);
        // The version has arrived, so the start-up tasks have run, and the 0 below is a real
        // result, not a count taken too early.
        QCOMPARE(shell->versionText(), QStringLiteral("1.4.2"));
        QCOMPARE(f.meRequests(), 0);
    }

    void profileLoadedWhenMissing()
    {
        ShellFixture f(nullptr, false);
        MainShell *shell = f.open(1300);
        QVERIFY(shell);
        // No wait is needed, as open() returns after the start-up tasks. Exactly one request was
        // sent for the missing profile.
        QCOMPARE(f.meRequests(), 1);
        QVERIFY(f.profile->user());
        // The fixture loaded no stores here, so an active store can only come from the shell's own
        // start-up.
        QTRY_VERIFY(f.activeStore->state().active.has_value());
    }

    void profileUnauthorisedSignsOut()
    {
        ShellFixture f(nullptr, false);
        // Queued before open(), as the shell sends this request while it starts. The refusal has
        // to end the session and lead to the login page, without any dialog to answer.
        f.sim.pushAnswer("GET", QStringLiteral("/api/owner/v4/me"),
                         scripted(401, R"({"message":"Unauthenticated."})"));
        f.window = std::make_unique<QWidget>();
        f.open(1300);
        // At least one sign-out is asked for, not exactly one as in signOut().
        QTRY_VERIFY(f.signedOut >= 1);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/login"));
    }

    void profileFailureOffersRetry()
    {
        ShellFixture f(nullptr, false);
        // Answers one request only: the retry below reaches the simulator's own answer and brings
        // the user.
        f.sim.pushAnswer("GET", QStringLiteral("/api/owner/v4/me"), scripted(500, "{}"));
        f.open(1300);
        QWidget *bar = nullptr;
        QTRY_VERIFY((bar = f.window->findChild<QWidget *>(QStringLiteral("my-snack-bar"))));
        QVERIFY(!f.profile->user());
        QPushButton *retry = nullptr;
        // The bar may hold more than one button, so the right one is told by its text.
        for (QPushButton *b : bar->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("تلاش مجدد"))
                retry = b;
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(f.profile->user());
        // The failed request and the retry, and no further attempt made by itself.
        QCOMPARE(f.meRequests(), 2);
    }

    // The pictures, and what they show: from 900 px the sidebar along the right edge with
    // the content beside it; narrower the app bar on top and, opened, the drawer from the
    // right over a scrim; the campaign badge shown whole in either.
    void screenshots()
    {
        for (int width : {899, 900, 1300}) {
            ShellFixture f(makeUser(QStringLiteral("owner"), {}));
            MainShell *shell = f.open(width);
            QVERIFY(shell);
            f.campaigns.set(7);
            // Gives the new badge time to be laid out and painted, as the places and the picture
            // are taken straight after.
            QTest::qWait(30);
            QApplication::processEvents();
            const QRect window = f.window->rect();
            auto *sidebar = f.window->findChild<QWidget *>(QStringLiteral("desktop-navigation"));
            auto *appBar = f.window->findChild<QWidget *>(QStringLiteral("main-app-bar"));
            auto *content = f.window->findChild<QWidget *>(QStringLiteral("main-shell-content"));
            QVERIFY(sidebar && appBar && content);
            QCOMPARE(shell->isWide(), width >= 900);
            if (shell->isWide()) {
                QVERIFY(sidebar->isVisible());
                QVERIFY(!appBar->isVisible());
                const QRect side = windowRect(sidebar);
                QCOMPARE(side.right(), window.right());
                QCOMPARE(side.top(), window.top());
                QCOMPARE(side.height(), window.height());
                QCOMPARE(side.width(), shell->sidebarWidth());
                // A QRect's right() is its last pixel, not the one after it. In a window 1300 wide
                // with a sidebar of 264, the sidebar covers x 1036 to 1299, so the content may
                // reach 1035 at most.
                QVERIFY(windowRect(content).right() < side.left());
                QVERIFY(!windowRect(content).intersects(side));
            } else {
                QVERIFY(!sidebar->isVisible());
                QVERIFY(appBar->isVisible());
                QCOMPARE(windowRect(appBar).top(), 0);
                QCOMPARE(windowRect(appBar).width(), window.width());
            }
            f.screenshot(QStringLiteral("main_shell_%1").arg(width));
            if (width == 899) {
                shell->openDrawer();
                QTest::qWait(30);
                QTRY_VERIFY(shell->isDrawerOpen());
                auto *drawer = f.window->findChild<QWidget *>(QStringLiteral("mobile-navigation-drawer"));
                auto *scrim = f.window->findChild<QWidget *>(QStringLiteral("mobile-drawer-scrim"));
                QVERIFY(drawer && drawer->isVisible() && scrim && scrim->isVisible());
                // Repeated until it holds, as the drawer may still be on its way to its place. The
                // scrim below it covers the whole window, the app bar included.
                QTRY_COMPARE(windowRect(drawer), QRect(window.width() - MainShell::kDrawerWidth, 0, MainShell::kDrawerWidth,
                                                       window.height()));
                QCOMPARE(windowRect(scrim), window);
                auto *badge = drawer->findChild<QLabel *>(QStringLiteral("campaign-menu-count"));
                QVERIFY(badge && badge->isVisible());
                QCOMPARE(badge->text(), QStringLiteral("۷"));
                QCOMPARE(shownRect(badge), windowRect(badge));
                f.screenshot(QStringLiteral("main_shell_899_drawer"));
            } else {
                auto *badge = sidebar->findChild<QLabel *>(QStringLiteral("campaign-menu-count"));
                QVERIFY(badge && badge->isVisible());
                QCOMPARE(badge->text(), QStringLiteral("۷"));
                QCOMPARE(shownRect(badge), windowRect(badge));
            }
        }
    }

    // Only the owner sees the employees entry; the permission for settings does not bring it.
    // Without a store the coverage entry is left out, while the store and schedule entries stay
    // but cannot be pressed.
    void settingsEntries_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("storeEnabled");
        QTest::newRow("owner with a store") << "owner" << true
                                            << QStringList({"employees", "printers", "store", "schedule", "coverage"})
                                            << true;
        QTest::newRow("employee with settings") << "employee" << true
                                                << QStringList({"printers", "store", "schedule", "coverage"}) << true;
        QTest::newRow("owner without a store") << "owner" << false
                                               << QStringList({"employees", "printers", "store", "schedule"}) << false;
    }
    void settingsEntries()
    {
        QFETCH(QString, role);
        QFETCH(bool, withStore);
        QFETCH(QStringList, shown);
        QFETCH(bool, storeEnabled);
        ShellFixture f(makeUser(role, {QStringLiteral("settings"), QStringLiteral("orders")}), withStore);
        f.open(1300, QStringLiteral("/settings"));
        QCOMPARE(f.router->location(), QStringLiteral("/settings"));
        auto *screen = f.window->findChild<SettingsScreen *>();
        QVERIFY(screen);
        QStringList names;
        // The names are taken without their prefix of 9 characters, so "settings-store" becomes
        // "store", and compared in the order the buttons stand in the screen.
        for (QPushButton *b : screen->findChildren<QPushButton *>())
            if (b->objectName().startsWith(QLatin1String("settings-")))
                names << b->objectName().mid(9);
        QCOMPARE(names, shown);
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("settings-store"))->isEnabled(), storeEnabled);
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("settings-schedule"))->isEnabled(), storeEnabled);
        // One row is enough for the picture; the others would write over the same file.
        if (withStore && role == QLatin1String("owner"))
            f.screenshot(QStringLiteral("settings_screen"));
        // The screen was reached directly and not pushed over another page, and going back still
        // has to lead somewhere: to the orders.
        screen->back();
        QTRY_COMPARE(f.router->location(), QStringLiteral("/orders"));
    }
};

QTEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"
