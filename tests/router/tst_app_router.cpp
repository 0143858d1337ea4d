#include "app/app_routes.h"
#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/data/seen_queue_storage.h"
#include "core/platform/preference_store.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/data/order_repository_impl.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/router/app_route_data.h"
#include "ui/router/app_router.h"
#include "ui/router/route_pages.h"
#include "ui/router/unsaved_changes_guard.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velmora;

namespace {

// A signed-in session in one of the shapes the table needs: no token, a token without
// a user yet, or a token and a user.
enum class Who { nobody, tokenOnly, owner, employee };

// Brings the session to the wanted stage in the order a real sign-in passes through: first the
// token, then the user. For nobody it does nothing, so it does not sign out a session that is
// already signed in.
void signIn(AuthSession &session, Who who, const QStringList &permissions = {})
{
    if (who == Who::nobody)
        return;
    // Set before the user, so that no moment exists with a user and no token.
    session.setHasToken(true);
    // Stops at the stage where the token is known but the user has not been loaded yet.
    if (who == Who::tokenOnly)
        return;
    auto user = std::make_shared<User>();
    user->id = 7;
    user->role = who == Who::owner ? QStringLiteral("owner") : QStringLiteral("employee");
    user->permissions = QSet<QString>(permissions.begin(), permissions.end());
    // From here on the permission rules apply. A router that listens to this session may move its
    // page during this call.
    session.setUser(user);
}

// A page that only says which route built it.
QWidget *namedPage(const RouteContext &c)
{
    // The route name is both the text and part of the object name, so the page of the route
    // "comments" is found as "page-comments".
    auto *page = new QLabel(c.match.name);
    page->setObjectName(QStringLiteral("page-") + c.match.name);
    return page;
}

// The real table, its builders replaced so that every route counts as present.
struct TableRouter {
    // The members are built in the order written and destroyed in reverse, so each must stand
    // after those it refers to: storage before tokens, tokens and session before the service, the
    // service before the repositories.
    ServiceRegistry registry;
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    AuthSession session;
    // The address is on this machine, so a request that some page starts cannot leave it.
    ApiService api{network, QUrl(QStringLiteral("http://127.0.0.1:9/api/owner/")), tokens, session};
    StoresRepositoryImpl stores{api};
    ActiveStoreCubit activeStore{stores};
    OrderRepositoryImpl orders{api};
    QTemporaryDir dir;
    PreferenceStore preferences{dir.filePath(QStringLiteral("prefs.ini"))};
    SeenQueuePrefs seenQueue{preferences};
    // Declared last, so it goes first, while the session, the cubits and the registry that its
    // routes refer to are still alive.
    std::unique_ptr<AppRouter> router;

    // With everyScreen false the table keeps its own builders, which lets a test see how the
    // router treats routes that have none.
    explicit TableRouter(bool everyScreen = true)
    {
        // The routes get only the active store; the other two pointers stay null, so pages that
        // need them cannot be built from this table.
        router = std::make_unique<AppRouter>(session, appRoutes(registry, {nullptr, nullptr, &activeStore}),
                                             AppRouterOptions{{}, false});
        // The orders pages share one OrdersCubit, which the router makes through this factory; a
        // test may replace it with its own.
        router->setScopeFactory(ShellKind::orders, [this]() -> std::unique_ptr<QObject> {
            return std::make_unique<OrdersCubit>(orders, seenQueue);
        });
        if (everyScreen)
            for (const RouteDefinition &r : router->routes())
                router->setPageBuilder(r.name, namedPage);
    }
};

// A page holding entries the owner has not saved, who answers its question when the test
// says so.
class GuardedPage final : public QLabel, public UnsavedChangesGuard {
    Q_OBJECT
public:
    // Starts as true, so every newly built page counts as having something to lose.
    bool changed = true;
    // Counts the questions put to this page object. A page built anew begins at 0 again.
    int asked = 0;

    // A page that goes while it asks answers no, as the program's question does.
    ~GuardedPage() override { Q_EMIT answered(false); }

    [[nodiscard]] bool hasUnsavedChanges() const override { return changed; }
    QCoro::Task<bool> confirmDiscardChanges() override
    {
        // Counted before the wait, so a test sees the question as soon as the navigation has been
        // tried.
        ++asked;
        // The page can be destroyed while the question stands, and its destructor's answer resumes
        // this coroutine. After the wait, members may be touched only if this pointer is still
        // set.
        QPointer<GuardedPage> self(this);
        const bool leave = co_await qCoro(this, &GuardedPage::answered);
        // The answer itself lives in the coroutine frame and can be returned even when the page is
        // gone. A yes also clears the flag, so the page is not asked about the same entries again.
        if (self && leave)
            changed = false;
        co_return leave;
    }

Q_SIGNALS:
    // Emitted by the tests in place of a user's click, and by the destructor with false.
    void answered(bool leave);
};

// Puts a match and a failure into one text, so a data row can expect either a location or an error
// message in the same column.
QString outcome(const AppRouter::Resolution &r)
{
    return r.match ? r.match->location : QStringLiteral("error: ") + r.error;
}

} // namespace

// Lets the enum travel through the QVariant based test data. It stands outside the unnamed
// namespace because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Who)

class TestAppRouter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<Who>(); }

    // Where each navigation ends after the global redirect and the route guards.
    void redirects_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<Who>("who");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("extra"); // "-" for no extra data
        QTest::addColumn<QString>("expected");

        const QStringList none;
        // The expected location comes before the extra data, as few rows have any. The dash
        // default means none, so that blanks can still be tested as real data.
        auto row = [](const char *tag, const char *location, Who who, QStringList permissions, const char *expected,
                      const char *extra = "-") {
            QTest::newRow(tag) << QString::fromUtf8(location) << who << permissions << QString::fromUtf8(extra)
                               << QString::fromUtf8(expected);
        };
        row("no token: dashboard goes to login", "/dashboard", Who::nobody, none, "/login");
        row("no token: splash stays", "/splash", Who::nobody, none, "/splash");
        row("no token: login stays", "/login", Who::nobody, none, "/login");
        row("no token: empty location starts at the splash", "/", Who::nobody, none, "/splash");
        row("no token: otp with a phone stays", "/otp", Who::nobody, none, "/otp", " 09121234567 ");
        // Blanks alone count as no phone number, while the row before keeps its place although the
        // number has blanks around it.
        row("otp with blanks only goes to login", "/otp", Who::nobody, none, "/login", "   ");
        row("otp without extra goes to login", "/otp", Who::nobody, none, "/login");
        // Until the user is known, no permission can be judged, so even an owner's page is left
        // standing.
        row("token without user: any path stays", "/dashboard", Who::tokenOnly, none, "/dashboard");
        row("token without user: employees stays", "/employees", Who::tokenOnly, none, "/employees");
        row("signed in: login stays", "/login", Who::employee, none, "/login");
        // A refused section leads to one the user may open, here the only one granted.
        row("employee with products sent to orders", "/orders", Who::employee, {"products"}, "/products");
        // The permission check goes by the beginning of the path, before any route is matched. The
        // employee is therefore sent away from a path that does not exist, and the owner, who
        // passes the check, gets the error in the next row.
        row("/ordersX counts as orders", "/ordersX", Who::employee, {"products"}, "/products");
        row("/ordersX for the owner matches no route", "/ordersX", Who::owner, none,
            "error: no routes for location: /ordersX");
        row("/settings-store counts as settings", "/settings-store", Who::employee, {"comments"}, "/comments");
        row("no permission at all lands on no-access", "/orders", Who::employee, none, "/no-access");
        row("no-access stays reachable", "/no-access", Who::employee, none, "/no-access");
        row("support needs no key", "/support", Who::employee, none, "/support");
        // Employees are open to the owner alone. Holding the key does not help, and the other
        // permission decides where the user lands.
        row("employees refused despite the key", "/employees", Who::employee, {"employees", "dashboard"},
            "/dashboard");
        row("employee form refused despite the key", "/employees/form", Who::employee, {"employees", "orders"},
            "/orders");
        row("owner opens employees", "/employees/form", Who::owner, none, "/employees/form");
        row("printers need settings", "/printers", Who::employee, {"orders"}, "/orders");
        row("printers with settings", "/printers/add", Who::employee, {"settings"}, "/printers/add");
        // A path below a section is guarded like the section: the statement asks for the dashboard
        // permission.
        row("settlement detail needs dashboard", "/settlement/5", Who::employee, {"promotions"}, "/promotions");
        row("settlement detail with dashboard", "/settlement/5", Who::employee, {"dashboard"}, "/settlement/5");
        // An id that is not a positive number leads to the list that belongs to it; the campaign
        // rows below follow the same rule.
        row("settlement id 0", "/settlement/0", Who::owner, none, "/settlement");
        row("settlement id abc", "/settlement/abc", Who::owner, none, "/settlement");
        row("analytics needs dashboard", "/analytics", Who::employee, {"settings"}, "/settings");
        row("campaign id -3", "/promotions/campaigns/-3", Who::owner, none, "/promotions/campaigns");
        row("campaign id 12", "/promotions/campaigns/12", Who::owner, none, "/promotions/campaigns/12");
        // A fresh TableRouter has no active store, so the pages that edit one fall back to the
        // settings page.
        row("store settings without an active store", "/settings/settings-store", Who::owner, none, "/settings");
        row("schedule without an active store", "/settings/settings-store-schedule", Who::owner, none, "/settings");
        row("a query stays with the path", "/orders/result?page=2", Who::owner, none, "/orders/result?page=2");
        row("a path that matches no route", "/nowhere", Who::owner, none, "error: no routes for location: /nowhere");
    }
    // Each row gets a new router and session. The result is taken from resolve, without a go, so
    // it is the decision that is compared and not a page.
    void redirects()
    {
        QFETCH(QString, location);
        QFETCH(Who, who);
        QFETCH(QStringList, permissions);
        QFETCH(QString, extra);
        QFETCH(QString, expected);
        TableRouter t;
        signIn(t.session, who, permissions);
        // An empty value stands for a navigation without extra data; text, even if blank, is
        // stored as a QString.
        std::any data;
        if (extra != QLatin1String("-"))
            data = extra;
        QCOMPARE(outcome(t.router->resolve(location, data)), expected);
    }

    // The delivery pages read the active store at the moment of the redirect.
    void storePagesFollowTheActiveStore()
    {
        // The router is built once and only the active store changes, so different results show
        // that the store is read anew for each navigation.
        TableRouter t;
        signIn(t.session, Who::owner);
        Store own;
        own.id = 101;
        t.activeStore.setActive(own);
        QCOMPARE(outcome(t.router->resolve(QStringLiteral("/settings/settings-delivery-coverage"))),
                 QStringLiteral("/settings/settings-delivery-coverage"));
        QCOMPARE(outcome(t.router->resolve(QStringLiteral("/settings/settings-store"))),
                 QStringLiteral("/settings/settings-store"));
        Store delivered;
        delivered.id = 102;
        delivered.isDeliveryByPlatform = true;
        t.activeStore.setActive(delivered);
        // With delivery done by the platform the coverage page is closed, while the schedule of
        // the same store stays open.
        QCOMPARE(outcome(t.router->resolve(QStringLiteral("/settings/settings-delivery-coverage"))),
                 QStringLiteral("/settings"));
        QCOMPARE(outcome(t.router->resolve(QStringLiteral("/settings/settings-store-schedule"))),
                 QStringLiteral("/settings/settings-store-schedule"));
    }

    // Accepts whole numbers from 1 upwards. 0, -3, a word, an empty text and 5.0 all give no id,
    // written as 0 in the table.
    void routeDataReaders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id"); // 0 = none
        QTest::newRow("5") << "5" << qint64(5);
        QTest::newRow("1") << "1" << qint64(1);
        QTest::newRow("0") << "0" << qint64(0);
        QTest::newRow("-3") << "-3" << qint64(0);
        QTest::newRow("abc") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("5.0") << "5.0" << qint64(0);
    }
    void routeDataReaders()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        // No result is turned into 0 for the comparison; this is unambiguous because 0 is never
        // returned as an id.
        QCOMPARE(positiveRouteId(text).value_or(0), id);
        QCOMPARE(positiveRouteId(std::nullopt), std::optional<qint64>());
        QCOMPARE(otpPhoneFromExtra(std::any(QStringLiteral(" 0912 "))), std::optional<QString>(QStringLiteral("0912")));
        // Extra data of another type gives no phone number and does not throw.
        QCOMPARE(otpPhoneFromExtra(std::any(42)), std::optional<QString>());
    }

    // A redirect loop ends on the error page after five redirects.
    void redirectLimit()
    {
        // Builds a session of its own with a token and an owner, so the global redirect and the
        // permissions leave the two made-up paths alone and only the bouncing routes act.
        AuthSession session;
        session.setHasToken(true);
        auto user = std::make_shared<User>();
        user->role = QStringLiteral("owner");
        session.setUser(user);
        int hops = 0;
        // Makes a redirect that counts its calls and always points to the given path. The counter
        // is captured by reference and stands before the router, so it outlives it.
        auto bounce = [&hops](const char *to) {
            return [&hops, to](const RouteMatch &) -> std::optional<QString> {
                ++hops;
                return QString::fromLatin1(to);
            };
        };
        std::vector<RouteDefinition> table(2);
        table[0].pattern = QStringLiteral("/a");
        table[0].name = QStringLiteral("a");
        table[0].redirect = bounce("/b");
        // Both routes get a builder so that they count as present; a route without a screen would
        // end the test for another reason.
        table[0].builder = namedPage;
        table[1].pattern = QStringLiteral("/b");
        table[1].name = QStringLiteral("b");
        table[1].redirect = bounce("/a");
        table[1].builder = namedPage;
        AppRouter router(session, std::move(table), AppRouterOptions{{}, false});
        const auto r = router.resolve(QStringLiteral("/a"));
        QVERIFY(!r.match);
        QVERIFY2(r.error.startsWith(QLatin1String("too many redirects")), qPrintable(r.error));
        // One more call than the limit: with a limit of five, five redirects are followed and the
        // sixth one asked for ends in the error.
        QCOMPARE(hops, AppRouter::kMaxRedirects + 1);
    }

    // Every session change re-runs the redirects for the page shown.
    void sessionChangesMoveThePage()
    {
        // Takes one router through signed out, token only, signed in and signed out again. The
        // locations are compared without waiting, because the move happens within the session
        // call.
        TableRouter t;
        t.router->go(QStringLiteral("/dashboard"));
        QCOMPARE(t.router->location(), QStringLiteral("/login"));
        signIn(t.session, Who::tokenOnly);
        t.router->go(QStringLiteral("/orders"));
        // With only a token the orders page is allowed, which makes it the page that the arriving
        // user's permissions then take away.
        QCOMPARE(t.router->location(), QStringLiteral("/orders"));
        // The user arrives: an employee without "orders" is moved on at once.
        auto user = std::make_shared<User>();
        user->role = QStringLiteral("employee");
        user->permissions = {QStringLiteral("comments")};
        t.session.setUser(user);
        QCOMPARE(t.router->location(), QStringLiteral("/comments"));
        QVERIFY(t.router->currentPage());
        // The page itself is checked too, since the location could change without a new page being
        // shown.
        QCOMPARE(t.router->currentPage()->objectName(), QStringLiteral("page-comments"));
        // Signing out leaves nothing but the sign-in pages.
        QCoro::waitFor(t.session.clear());
        QCOMPARE(t.router->location(), QStringLiteral("/login"));
    }

    // A navigation that would take away a page with unsaved entries asks it first and goes
    // on its yes, to the newest place asked for meanwhile; on its no, or with nothing
    // unsaved, as asked. A page pushed over it asks nothing; a sign-out does not ask.
    void unsavedPagesAreAskedBeforeTheyGo()
    {
        // One router goes through all the cases in turn. The pointer to the form follows the
        // newest page built, so the count of questions starts again whenever a new form is opened.
        TableRouter t;
        signIn(t.session, Who::owner);
        QPointer<GuardedPage> form;
        t.router->setPageBuilder(QStringLiteral("productForm"), [&form](const RouteContext &) {
            form = new GuardedPage;
            return form.data();
        });
        t.router->go(QStringLiteral("/products"));
        // The form lies on top of the products page, so the first navigation meets a stack of two.
        t.router->push(QStringLiteral("/products/form"));
        QVERIFY(form);

        // Pushing covers the form but does not remove it, so nothing can be lost and no question
        // is needed.
        t.router->push(QStringLiteral("/comments"));
        QCOMPARE(t.router->location(), QStringLiteral("/comments"));
        QCOMPARE(form->asked, 0);
        QVERIFY(t.router->pop());

        t.router->go(QStringLiteral("/comments"));
        // A second navigation while the question stands does not ask again; it only replaces the
        // destination.
        t.router->goNamed(QStringLiteral("support"));
        QCOMPARE(form->asked, 1);
        QCOMPARE(t.router->location(), QStringLiteral("/products/form"));
        // The waiting coroutine resumes on this signal; the events are processed so that anything
        // it does afterwards has happened before the check.
        Q_EMIT form->answered(false);
        QCoreApplication::processEvents();
        QCOMPARE(t.router->location(), QStringLiteral("/products/form"));
        QVERIFY(form->changed);

        // The earlier no ended that question, so this navigation asks a second time and the count
        // on the same page becomes 2.
        t.router->go(QStringLiteral("/comments"));
        t.router->goNamed(QStringLiteral("support"));
        QCOMPARE(form->asked, 2);
        Q_EMIT form->answered(true);
        // The support page was asked for last, so the yes leads there and not to the comments page
        // named first.
        QTRY_COMPARE(t.router->location(), QStringLiteral("/support"));

        // Nothing unsaved: at once.
        t.router->go(QStringLiteral("/products/form"));
        // The form just opened starts with unsaved entries, so the flag has to be cleared by hand.
        form->changed = false;
        t.router->go(QStringLiteral("/comments"));
        QCOMPARE(t.router->location(), QStringLiteral("/comments"));

        // The session ends while the question stands: the sign-in takes its place unasked, and
        // the answer given after changes nothing.
        t.router->go(QStringLiteral("/products/form"));
        t.router->go(QStringLiteral("/comments"));
        // This is a new form, so one question is its first.
        QCOMPARE(form->asked, 1);
        QCoro::waitFor(t.session.clear());
        QCOMPARE(t.router->location(), QStringLiteral("/login"));
        // The form may already be destroyed at this point, or still be waiting for its deferred
        // deletion; only in the second case can it answer.
        if (form)
            Q_EMIT form->answered(true);
        QCoreApplication::processEvents();
        QCOMPARE(t.router->location(), QStringLiteral("/login"));
        // Asks for the deferred deletions by type, which delivers them now, so the pointer can
        // show that the page is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);

        // The next page with unsaved entries is asked again.
        signIn(t.session, Who::owner);
        t.router->go(QStringLiteral("/products/form"));
        t.router->go(QStringLiteral("/comments"));
        // The question left open by the sign-out must not count as still standing, or this
        // navigation would wait behind it unasked.
        QCOMPARE(form->asked, 1);
        Q_EMIT form->answered(true);
        QTRY_COMPARE(t.router->location(), QStringLiteral("/comments"));
    }

    // Sections whose screens this build lacks behave as if they were not in the table.
    void missingScreensLeadToAPresentSection()
    {
        // Only the builders that the table itself brings are present here. Promotions has none, so
        // the owner is led to the orders page.
        TableRouter t(false);
        signIn(t.session, Who::owner);
        t.router->go(QStringLiteral("/promotions"));
        QCOMPARE(t.router->location(), QStringLiteral("/orders"));
        // The real orders screen is built this time, which is why TableRouter provides a factory
        // for the cubit it shares.
        QVERIFY(t.router->view()->findChild<QWidget *>(QStringLiteral("orders-screen")));

        // Nothing the user may open is present: the error page, never a loop.
        TableRouter u(false);
        // An empty builder marks the route as absent.
        u.router->setPageBuilder(QStringLiteral("products"), {});
        signIn(u.session, Who::employee, {QStringLiteral("products")});
        // The employee has no orders permission and is sent to products; that route is now absent
        // as well, so the error names the products path and not the one asked for.
        u.router->go(QStringLiteral("/orders"));
        QVERIFY(!u.router->currentMatch());
        auto *error = u.router->view()->findChild<QLabel *>(QStringLiteral("router-error-text"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("no routes for location: /products"));
        QCOMPARE(u.router->view()->findChild<QLabel *>(QStringLiteral("router-error-title"))->text(),
                 QStringLiteral("Page Not Found"));
    }

    void pushAndPopKeepThePageBelow()
    {
        TableRouter t;
        t.router->go(QStringLiteral("/login"));
        // A guarded pointer, so the test can tell later whether the page was kept or deleted.
        QPointer<QWidget> login = t.router->currentPage();
        t.router->pushNamed(QStringLiteral("otp"), {}, QStringLiteral("09121234567"));
        QCOMPARE(t.router->location(), QStringLiteral("/otp"));
        QVERIFY(t.router->canPop());
        // The extra data stays with the match, where the page can read it; it is not part of the
        // location.
        QCOMPARE(std::any_cast<QString>(t.router->currentMatch()->extra), QStringLiteral("09121234567"));
        QVERIFY(t.router->pop());
        QCOMPARE(t.router->location(), QStringLiteral("/login"));
        // The same object comes back, so whatever was typed into the page below is still there.
        QCOMPARE(t.router->currentPage(), login.data());
        // The last page cannot be popped, and the call says so by returning false.
        QVERIFY(!t.router->pop());
        // go replaces the whole stack.
        t.router->pushNamed(QStringLiteral("otp"), {}, QStringLiteral("0912"));
        t.router->goNamed(QStringLiteral("splash"));
        QVERIFY(!t.router->canPop());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The login page lay below the one on top, yet go removes it as well.
        QVERIFY(!login);
    }

    // What a page opens over the window, and what is opened from inside that, is dismissed
    // once another page takes its place; what the window itself opens stays.
    void overlaysGoWithTheirPage()
    {
        // Without animations a closing surface is done at once, so the counts below need no
        // waiting time.
        ModalSurface::setAnimationsEnabled(false);
        TableRouter t;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(t.router->view());
        window.resize(900, 700);
        window.show();
        // The window has to be on screen, as the login page counts as visible only inside a shown
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        t.router->go(QStringLiteral("/login"));
        QWidget *login = t.router->currentPage();
        QVERIFY(login && login->isVisible());

        QPointer<ModalSurface> page = ModalSurface::open(login, new QLabel(QStringLiteral("page")));
        QVERIFY(page);
        // Opened from the content of the first surface, not from the page, so it belongs to the
        // page only through that surface.
        QPointer<ModalSurface> inner = ModalSurface::open(page->content(), new QLabel(QStringLiteral("inner")));
        // Opened from the window itself, and so the one that must survive every change of page.
        QPointer<ModalSurface> own = ModalSurface::open(&window, new QLabel(QStringLiteral("window")));
        QSignalSpy pageDone(page.data(), &ModalSurface::finished);
        QSignalSpy innerDone(inner.data(), &ModalSurface::finished);
        QCOMPARE(ModalSurface::openSurfaces(&window).size(), 3);

        // Another page of the same stack hides it without closing it.
        t.router->pushNamed(QStringLiteral("otp"), {}, QStringLiteral("09121234567"));
        // Counted right after the push: the surfaces are finished during the navigation and not at
        // some later time.
        QCOMPARE(pageDone.count(), 1);
        // The surface closes with an invalid value, which is how its opener sees that nobody chose
        // anything.
        QVERIFY(!pageDone.first().first().isValid());
        QCOMPARE(innerDone.count(), 1);
        QCOMPARE(ModalSurface::openSurfaces(&window), QList<ModalSurface *>{own.data()});
        // Finishing and deleting are separate steps; the objects go a little later, hence the
        // wait.
        QTRY_VERIFY(!page && !inner);
        QVERIFY(t.router->pop());
        // Coming back to the login page does not bring its dismissed surfaces back.
        QCOMPARE(ModalSurface::openSurfaces(&window), QList<ModalSurface *>{own.data()});

        // A page that goes away altogether.
        QPointer<ModalSurface> again = ModalSurface::open(t.router->currentPage(), new QLabel(QStringLiteral("again")));
        QVERIFY(again && !again->isClosing());
        // Unlike the push before, this replaces the stack, so the surface loses its page for good
        // and not just its view.
        t.router->goNamed(QStringLiteral("splash"));
        QTRY_VERIFY(!again);
        QVERIFY(own && !own->isClosing());
    }

    // A page pushed for a result gives its opener the value it is closed with, and nothing
    // when it goes another way.
    void pushForResult()
    {
        TableRouter t;
        signIn(t.session, Who::owner);
        t.router->go(QStringLiteral("/products"));
        // Two layers: the outer optional tells whether the wait is over, the inner value what came
        // of it. Shared ownership keeps the slot alive for the coroutine that writes to it.
        auto first = std::make_shared<std::optional<std::any>>();
        // The lambda captures nothing and takes all it needs as parameters, because those are
        // copied into the coroutine frame while captures would stay in the lambda object.
        auto wait = [](AppRouter *router, std::shared_ptr<std::optional<std::any>> out) -> QCoro::Task<void> {
            *out = co_await router->pushForResult(QStringLiteral("/products/form"));
        };
        fireAndForget(wait(t.router.get(), first), QStringLiteral("test.push"));
        QCOMPARE(t.router->location(), QStringLiteral("/products/form"));
        // The form is open and the opener is still waiting for it.
        QVERIFY(!first->has_value());
        QVERIFY(t.router->popWith(qint64(12)));
        QTRY_VERIFY(first->has_value());
        // The value comes back with the type it was given, so the number has to be passed and read
        // as the same integer type.
        QCOMPARE(std::any_cast<qint64>(**first), qint64(12));
        QCOMPARE(t.router->location(), QStringLiteral("/products"));

        auto second = std::make_shared<std::optional<std::any>>();
        fireAndForget(wait(t.router.get(), second), QStringLiteral("test.push"));
        // Replaces the whole stack, so the form goes without being closed with a value.
        t.router->go(QStringLiteral("/orders"));
        QTRY_VERIFY(second->has_value());
        // The wait has ended, but with an empty value: the opener is released and never left
        // hanging.
        QVERIFY(!(*second)->has_value());
    }

    // The main shell stays while its sections change; the orders frame's shared object
    // lives while any orders page shows.
    void shellsAndScopes()
    {
        TableRouter t;
        signIn(t.session, Who::owner);
        int made = 0;
        QPointer<QObject> scope;
        // Replaces the factory set by TableRouter with one that counts its calls and leaves a
        // pointer to the object, whose owner is the router.
        t.router->setScopeFactory(ShellKind::orders, [&made, &scope] {
            ++made;
            auto object = std::make_unique<QObject>();
            scope = object.get();
            return object;
        });
        t.router->go(QStringLiteral("/orders"));
        QWidget *shell = t.router->view()->findChild<QWidget *>(QStringLiteral("main-shell"));
        QVERIFY(shell);
        QCOMPARE(shell->findChild<QLabel *>(QStringLiteral("section-title"))->text(), QStringLiteral("سفارشات"));
        QVERIFY(scope);
        t.router->push(QStringLiteral("/orders/filter"));
        // The second orders page uses the object made for the first, so the factory has run once.
        QCOMPARE(made, 1);
        QVERIFY(scope);
        t.router->go(QStringLiteral("/dashboard"));
        // Gone as soon as go returns, with no deferred deletion to deliver.
        QVERIFY(!scope);
        // The dashboard is shown in the same shell object, and only the title within it changes.
        QCOMPARE(t.router->view()->findChild<QWidget *>(QStringLiteral("main-shell")), shell);
        QCOMPARE(shell->findChild<QLabel *>(QStringLiteral("section-title"))->text(), QStringLiteral("داشبورد"));
        t.router->go(QStringLiteral("/employees/form"));
        // The employees form lies under the settings section, so the title is that of the section
        // and not of the page.
        QCOMPARE(shell->findChild<QLabel *>(QStringLiteral("section-title"))->text(), QStringLiteral("تنظیمات"));
        // Leaving the signed-in area lets the shell go.
        QPointer<QWidget> gone(shell);
        // The splash page is outside the shell, so nothing holds the shell any longer and it is
        // deleted.
        t.router->go(QStringLiteral("/splash"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    // Builds paths from route names by filling in the parameters. A missing parameter or an
    // unknown name gives no location, so no half-filled path can come out.
    void namedLocations()
    {
        TableRouter t;
        QCOMPARE(t.router->namedLocation(QStringLiteral("settlementDetail"), {{QStringLiteral("id"), QStringLiteral("5")}}),
                 std::optional<QString>(QStringLiteral("/settlement/5")));
        QCOMPARE(t.router->namedLocation(QStringLiteral("storeSchedule")),
                 std::optional<QString>(QStringLiteral("/settings/settings-store-schedule")));
        // Route names do not have to resemble their paths: this one ends in printers/add.
        QCOMPARE(t.router->namedLocation(QStringLiteral("add-printer")), std::optional<QString>(QStringLiteral("/printers/add")));
        QCOMPARE(t.router->namedLocation(QStringLiteral("settlementDetail")), std::optional<QString>());
        QCOMPARE(t.router->namedLocation(QStringLiteral("nothing")), std::optional<QString>());
    }
};

// Provides the QApplication that the page widgets need. The moc file below covers both classes
// with Q_OBJECT declared here, the guarded page among them.
QTEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"
