/*
 * Builds the application's route table, tying each path to the code that creates its page. An
 * entry starts with its pattern, name, page kind and shell, then gets a builder and sometimes a
 * redirect that can send the navigation elsewhere. Builders take what they need from the path, the
 * passed extra, the frame's scope and the service registry: create gives a page a holder of its
 * own, get returns a shared service. Builders that need an id or an active store rely on their
 * route's redirect having let the navigation through. Several routes get a builder depending on
 * what is registered while the table is made, so registration has to come first.
 */
#include "app/app_routes.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/platform/preference_store.h"
#include "core/services/device/device_registration_service.h"
#include "core/services/windows_update/update_manager.h"
#include "core/services/windows_update/update_service.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "core/session/auth_session.h"
#include "features/app_bootstrap/bloc/app_bootstrap_cubit.h"
#include "features/auth/view/login_screen.h"
#include "features/auth/view/otp_screen.h"
#include "core/async/fire_and_forget.h"
#include "features/analytics/view/analytics_screen.h"
#include "features/comments/bloc/comment_cubit.h"
#include "features/comments/view/comment_screen.h"
#include "features/dashboard/bloc/dashboard_cubit.h"
#include "features/employees/data/employee_repository.h"
#include "features/employees/view/employee_form_screen.h"
#include "features/employees/view/employees_screen.h"
#include "features/support/domain/feedback_repository.h"
#include "features/support/view/support_screen.h"
#include "features/dashboard/view/screens/dashboard_screen.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/domain/printer_interface.h"
#include "features/printing/view/printer_add_screen.h"
#include "features/printing/view/printers_screen.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/view/orders_history_screens.h"
#include "features/orders/view/orders_screen.h"
#include "features/products/bloc/product_form_cubit.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/view/product_form_screen.h"
#include "features/products/view/products_screen.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/create_discount_cubit.h"
#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/view/campaign_pages.h"
#include "features/promotions/view/discount_pages.h"
#include "features/promotions/view/promotions_screen.h"
#include "features/settings/view/settings_screen.h"
#include "features/settlements/bloc/settlement_cubit.h"
#include "features/settlements/view/settlement_detail_screen.h"
#include "features/settlements/view/settlement_screen.h"
#include "features/splash/view/splash_screen.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/view/delivery_coverage_screen.h"
#include "features/stores/view/store_schedule_screen.h"
#include "features/stores/view/store_screen.h"
#include "ui/router/app_route_data.h"
#include "ui/router/route_pages.h"


namespace velmora {
namespace {

// Fills in the fixed part of a definition and leaves builder and redirect unset for the caller.
// Without the last two arguments the page is a standard one outside any shell.
RouteDefinition route(const char *pattern, const char *name, PageKind page = PageKind::standard,
                      ShellKind shell = ShellKind::none)
{
    RouteDefinition r;
    r.pattern = QString::fromLatin1(pattern);
    r.name = QString::fromLatin1(name);
    r.page = page;
    r.shell = shell;
    return r;
}

// Makes a redirect that lets the navigation pass when the named path parameter is a positive id
// and otherwise sends it to the fallback. With "id" and "/settlement", the path /settlement/0 ends
// at /settlement. Both texts are copied into the lambda, which lives on after this call.
RouteRedirect unlessPositiveId(const char *parameter, const char *fallback)
{
    const QString key = QString::fromLatin1(parameter);
    const QString target = QString::fromLatin1(fallback);
    return [key, target](const RouteMatch &m) -> std::optional<QString> {
        if (positiveRouteId(m.parameter(key)))
            return std::nullopt;
        return target;
    };
}

// The statement goes through the system print dialog of the printer bridge, unchanged.
QCoro::Task<bool> printStatement(PrinterInterface *printer, QByteArray pdf, QString jobName)
{
    // The coroutine takes the document and the job name by value, so both stay alive in its frame
    // while it waits. The result is true once the call completes; an exception from it reaches the
    // awaiting caller instead.
    co_await printer->printPdf(std::move(pdf), std::move(jobName));
    co_return true;
}

// Starts from the default actions and replaces just the print action, and that only when a printer
// bridge is registered. The action keeps a plain pointer to the bridge, so the registered instance
// has to outlive the page that uses it.
SettlementStatementActions statementActions(ServiceRegistry *r)
{
    SettlementStatementActions actions = defaultStatementActions();
    if (r->isRegistered<PrinterInterface>()) {
        PrinterInterface *printer = &r->get<PrinterInterface>();
        actions.print = [printer](QWidget *, QByteArray pdf, QString jobName) {
            return printStatement(printer, std::move(pdf), std::move(jobName));
        };
    }
    return actions;
}

} // namespace

// Returns a function that reads the store's state anew at each call, so a redirect holding it
// follows later changes of the active store. With no cubit or no active store it gives default
// facts.
std::function<ActiveStoreFacts()> activeStoreFacts(ActiveStoreCubit *activeStore)
{
    // A guarded pointer turns null when the cubit is destroyed, so the returned function can
    // outlive it and still answer.
    QPointer<ActiveStoreCubit> holder(activeStore);
    return [holder]() -> ActiveStoreFacts {
        if (!holder || !holder->state().active)
            return {};
        return {true, holder->state().active->isDeliveryByPlatform};
    };
}

// The lambdas in the table keep the registry's address and their own copies of the holders, so the
// registry must outlive the table and the pages built from it.
std::vector<RouteDefinition> appRoutes(ServiceRegistry &registry, AppRouteHolders holders)
{
    ServiceRegistry *r = &registry;
    const auto facts = activeStoreFacts(holders.activeStore);
    std::vector<RouteDefinition> table;

    RouteDefinition splash = route("/splash", "splash");
    // The cubit is made new for each splash page, while the session and the services below are the
    // registry's shared ones. The two callbacks look up their service when they are called, not
    // when the page is built.
    splash.builder = [r, holders](const RouteContext &c) -> QWidget * {
        SplashDependencies deps;
        deps.cubit = r->create<AppBootstrapCubit>();
        deps.profile = holders.profile;
        deps.activeStore = holders.activeStore;
        deps.session = &r->get<AuthSession>();
        deps.afterFirstFrame = holders.afterFirstFrame;
        deps.registerDevice = [r] { return r->get<DeviceRegistrationService>().sync(); };
        deps.rememberUpdate = [r](SplashUpdate type, QString url) {
            // Maps the splash screen's own update kind to the one the update service stores;
            // whatever is not a forced update is remembered as optional.
            r->get<UpdateService>().remember(type == SplashUpdate::force ? UpdateType::force : UpdateType::optional, url);
        };
        // The two updater services may be absent. Registration is tested when the page is built,
        // and without them these fields keep their defaults.
        if (r->isRegistered<WindowsBackgroundUpdater>())
            deps.backgroundUpdater = &r->get<WindowsBackgroundUpdater>();
        if (r->isRegistered<UpdateManager>())
            deps.updateManager = &r->get<UpdateManager>();
        return new SplashScreen(std::move(deps), c.router);
    };
    table.push_back(std::move(splash));

    RouteDefinition login = route("/login", "login");
    login.builder = [holders](const RouteContext &c) -> QWidget * { return new LoginScreen(*holders.auth, c.router); };
    table.push_back(std::move(login));

    RouteDefinition otp = route("/otp", "otp");
    // The phone number travels in the extra, not in the path, so opening /otp without one leads
    // back to the login page.
    otp.redirect = [](const RouteMatch &m) -> std::optional<QString> {
        if (otpPhoneFromExtra(m.extra))
            return std::nullopt;
        return QStringLiteral("/login");
    };
    otp.builder = [holders](const RouteContext &c) -> QWidget * {
        return new OtpScreen(otpPhoneFromExtra(c.match.extra).value_or(QString()), *holders.auth, c.router);
    };
    table.push_back(std::move(otp));

    RouteDefinition noAccess = route("/no-access", "noAccess");
    noAccess.builder = [](const RouteContext &) -> QWidget * { return new NoAccessPage; };
    table.push_back(std::move(noAccess));

    // Settlements: outside the shell, each page with a holder of its own, closed with it.
    RouteDefinition settlement = route("/settlement", "settlement");
    settlement.builder = [r](const RouteContext &c) -> QWidget * {
        // The page takes ownership of the new cubit, so the fetch is started through the page's
        // accessor afterwards. It is not awaited here, and the page is returned while the history
        // may still be loading.
        auto *page = new SettlementScreen(r->create<SettlementCubit>(), &c.router);
        fireAndForget(page->cubit().fetchHistory(true), QStringLiteral("settlement.history"));
        return page;
    };
    table.push_back(std::move(settlement));
    RouteDefinition settlementDetail = route("/settlement/:id", "settlementDetail");
    // Keeps the builder below from being asked for a detail without a usable id; its value_or(0)
    // merely gives the optional a plain value.
    settlementDetail.redirect = unlessPositiveId("id", "/settlement");
    settlementDetail.builder = [r](const RouteContext &c) -> QWidget * {
        const qint64 id = positiveRouteId(c.match.parameter(QStringLiteral("id"))).value_or(0);
        auto *page = new SettlementDetailScreen(r->create<SettlementCubit>(), &c.router, statementActions(r));
        fireAndForget(page->cubit().fetchSettlementDetail(id), QStringLiteral("settlement.detail"));
        return page;
    };
    table.push_back(std::move(settlementDetail));

    // The printers frame: its pages share the registry's printers holder, which lives as
    // long as the program and is never closed here; each build lists the system's printers.
    const auto printersHolder = [r]() -> PrintersCubit & {
        PrintersCubit &cubit = r->get<PrintersCubit>();
        // Started again for each page that calls this helper, so a printer installed in the
        // meantime can appear when the page is next opened. The label names the task for
        // fireAndForget.
        fireAndForget(cubit.loadInstalledPrinters(), QStringLiteral("printers.list"));
        return cubit;
    };
    RouteDefinition printers = route("/printers", "printers", PageKind::standard, ShellKind::printers);
    printers.builder = [printersHolder](const RouteContext &c) -> QWidget * {
        return new PrintersScreen(printersHolder(), c.router);
    };
    table.push_back(std::move(printers));
    RouteDefinition addPrinter = route("/printers/add", "add-printer", PageKind::standard, ShellKind::printers);
    addPrinter.builder = [printersHolder](const RouteContext &c) -> QWidget * {
        std::optional<PrinterModel> editing;
        // The pointer form of any_cast gives null for an empty extra or one of another type
        // instead of throwing. A PrinterModel in the extra opens the page for editing that
        // printer; anything else opens it for adding one.
        if (const auto *printer = std::any_cast<PrinterModel>(&c.match.extra))
            editing = *printer;
        return new PrinterAddScreen(printersHolder(), c.router, editing);
    };
    table.push_back(std::move(addPrinter));

    // The orders frame: its three pages share one orders holder, the frame's scope.
    RouteDefinition orders = route("/orders", "orders", PageKind::noTransition, ShellKind::orders);
    orders.builder = [holders](const RouteContext &c) -> QWidget * {
        // The orders frame supplies its cubit as the scope, and the cast gives null when the scope
        // is missing or of another type. The page needs the active store by reference too, so
        // without either one no page is made.
        auto *cubit = dynamic_cast<OrdersCubit *>(c.scope);
        if (!cubit || !holders.activeStore)
            return nullptr;
        return new OrdersScreen(*cubit, *holders.activeStore);
    };
    table.push_back(std::move(orders));
    RouteDefinition ordersFilter = route("/orders/filter", "orders-filter", PageKind::standard, ShellKind::orders);
    ordersFilter.builder = [](const RouteContext &c) -> QWidget * {
        auto *cubit = dynamic_cast<OrdersCubit *>(c.scope);
        return cubit ? new OrderFilterScreen(*cubit, c.router) : nullptr;
    };
    table.push_back(std::move(ordersFilter));
    RouteDefinition ordersResult = route("/orders/result", "orders-result", PageKind::standard, ShellKind::orders);
    ordersResult.builder = [holders](const RouteContext &c) -> QWidget * {
        auto *cubit = dynamic_cast<OrdersCubit *>(c.scope);
        // Unlike the orders page, this one receives the active store as a pointer, so a missing
        // cubit is the sole reason here for returning no page.
        return cubit ? new OrdersResultScreen(*cubit, holders.activeStore, c.router) : nullptr;
    };
    table.push_back(std::move(ordersResult));

    // A new holder for every showing of the catalogue, closed with its page.
    RouteDefinition products = route("/products", "products", PageKind::fade, ShellKind::main);
    products.builder = [r](const RouteContext &c) -> QWidget * {
        std::unique_ptr<ProductsCubit> cubit = r->create<ProductsCubit>();
        // Has to come before the cubit is moved into the page, which leaves this variable null.
        // The move changes the owner, not the object's address, so the running fetch stays valid.
        fireAndForget(cubit->fetchCategoriesFromProducts(), QStringLiteral("products.start"));
        // The callbacks below run after this builder has returned, so they capture the router's
        // address rather than the context, which is just a reference for the length of the call.
        AppRouter *router = &c.router;
        ProductsScreen::Navigation nav;
        // Without a product the extra stays empty, which the form route reads as a new product;
        // with one, the form opens on a copy. The returned task carries what the form hands back
        // when it closes.
        nav.openForm = [router](std::optional<Product> product) {
            std::any extra;
            if (product)
                extra = *product;
            return router->pushForResult(QStringLiteral("/products/form"), std::move(extra));
        };
        nav.leave = [router] { router->goNamed(QStringLiteral("orders")); };
        if (r->isRegistered<PreferenceStore>())
            nav.preferences = &r->get<PreferenceStore>();
        nav.isTopmost = [router](const QWidget *page) { return router->currentPage() == page; };
        return new ProductsScreen(std::move(cubit), std::move(nav));
    };
    table.push_back(std::move(products));
    RouteDefinition productForm = route("/products/form", "productForm", PageKind::standard, ShellKind::main);
    productForm.builder = [r](const RouteContext &c) -> QWidget * {
        std::optional<Product> product;
        if (const Product *p = std::any_cast<Product>(&c.match.extra))
            product = *p;
        std::unique_ptr<ProductFormCubit> cubit = r->create<ProductFormCubit>();
        // Must stay ahead of the page's construction, which moves both the cubit and the product
        // away.
        fireAndForget(cubit->init(product), QStringLiteral("products.form.init"));
        AppRouter *router = &c.router;
        ProductFormScreen::Options options;
        // Hands the form's result back to whoever pushed the route, such as openForm of the
        // catalogue above.
        options.onClose = [router](std::any result) { router->popWith(std::move(result)); };
        return new ProductFormScreen(std::move(cubit), std::move(product), std::move(options));
    };
    table.push_back(std::move(productForm));
    // The promotions page: "/promotions" opens on the product discounts, "/promotions/campaigns"
    // on the campaigns; each route makes its own page with its own holders.
    const bool withPromotions = registry.isRegistered<CampaignCubit>() && registry.isRegistered<StorePromotionCubit>();
    // Makes the builder for one tab. The registry pointer and the tab number are captured by value
    // because the builder outlives this call, and the page receives factories rather than finished
    // cubits, so each call of a factory makes a new one.
    auto promotionsPage = [r](int tab) -> PageBuilder {
        return [r, tab](const RouteContext &c) -> QWidget * {
            PromotionsScreen::Holders holders;
            holders.offers = [r] { return r->create<StorePromotionCubit>(); };
            // The empty id asks for a cubit tied to no single invitation; the detail route below
            // passes the id from its path instead.
            holders.campaigns = [r] { return r->create<CampaignCubit, std::optional<qint64>>(std::nullopt); };
            return new PromotionsScreen(tab, std::move(holders), c.router);
        };
    };
    RouteDefinition promotions = route("/promotions", "promotions", PageKind::fade, ShellKind::main);
    RouteDefinition campaigns = route("/promotions/campaigns", "campaigns", PageKind::standard, ShellKind::main);
    // The page can show both tabs, so it needs both cubits. If either is not registered, the two
    // routes stay in the table without a builder, and their names and paths remain known.
    if (withPromotions) {
        promotions.builder = promotionsPage(PromotionsScreen::kDiscountsTab);
        campaigns.builder = promotionsPage(PromotionsScreen::kCampaignsTab);
    }
    table.push_back(std::move(promotions));
    table.push_back(std::move(campaigns));
    RouteDefinition campaignDetail =
        route("/promotions/campaigns/:invitationId", "campaignDetail", PageKind::standard, ShellKind::main);
    campaignDetail.redirect = unlessPositiveId("invitationId", "/promotions/campaigns");
    if (registry.isRegistered<CampaignCubit>())
        campaignDetail.builder = [r](const RouteContext &c) -> QWidget * {
            // The id goes on as an optional, the type the cubit's factory takes:
            // /promotions/campaigns/7 gives a cubit for invitation 7. Other values are sent to the
            // campaigns page by the redirect above.
            const std::optional<qint64> id = positiveRouteId(c.match.parameter(QStringLiteral("invitationId")));
            return new CampaignDetailPage(r->create<CampaignCubit, std::optional<qint64>>(id), c.router);
        };
    table.push_back(std::move(campaignDetail));
    // A new holder for each create page, its product load started at once; the page
    // returns true to the discounts tab once a discount was made.
    RouteDefinition createDiscount =
        route("/promotions/create-discount", "createDiscount", PageKind::standard, ShellKind::main);
    // Tested now, while the table is made, and not when the page opens: a cubit registered later
    // would leave this route without a builder.
    if (registry.isRegistered<CreateDiscountCubit>())
        createDiscount.builder = [r](const RouteContext &c) -> QWidget * {
            return createDiscountPage(r->create<CreateDiscountCubit>(), c.router);
        };
    table.push_back(std::move(createDiscount));
    // Without readable route data (SelectProductsRouteData) the picker sends the user to
    // "/promotions"; it returns the chosen ids to the create page.
    RouteDefinition selectProducts =
        route("/promotions/select-products", "selectProducts", PageKind::standard, ShellKind::main);
    selectProducts.redirect = selectProductsRedirect;
    selectProducts.builder = [](const RouteContext &c) -> QWidget * { return selectProductsPage(c.match, c.router); };
    table.push_back(std::move(selectProducts));
    RouteDefinition comments = route("/comments", "comments", PageKind::fade, ShellKind::main);
    if (registry.isRegistered<CommentCubit>())
        comments.builder = [r](const RouteContext &c) -> QWidget * {
            // The cubit belongs to the page, so each opening of the comments starts with a new
            // holder and a new fetch, which runs on after the page is returned.
            auto *page = new CommentScreen(r->create<CommentCubit>(), &c.router);
            fireAndForget(page->cubit().fetchComments(true), QStringLiteral("comments.start"));
            return page;
        };
    table.push_back(std::move(comments));
    RouteDefinition dashboard = route("/dashboard", "dashboard", PageKind::fade, ShellKind::main);
    dashboard.builder = [r](const RouteContext &c) -> QWidget * {
        auto *page = new DashboardScreen(r->create<DashboardCubit>(), &c.router);
        fireAndForget(page->cubit().fetchDashboard(), QStringLiteral("dashboard.fetch"));
        return page;
    };
    table.push_back(std::move(dashboard));
    RouteDefinition analytics = route("/analytics", "analytics", PageKind::standard, ShellKind::main);
    analytics.builder = [](const RouteContext &) -> QWidget * { return new AnalyticsScreen; };
    table.push_back(std::move(analytics));
    RouteDefinition support = route("/support", "support", PageKind::fade, ShellKind::main);
    if (registry.isRegistered<FeedbackRepository>())
        support.builder = [r](const RouteContext &c) -> QWidget * {
            return new SupportScreen(r->get<FeedbackRepository>(), &c.router);
        };
    table.push_back(std::move(support));
    // The team: the list, and the form pushed on it for its result (true after a save).
    RouteDefinition employees = route("/employees", "employees", PageKind::standard, ShellKind::main);
    RouteDefinition employeeForm = route("/employees/form", "employeeForm", PageKind::standard, ShellKind::main);
    // The list and the form work on the same shared repository, so the two routes get their
    // builders together or not at all.
    if (registry.isRegistered<EmployeeRepository>()) {
        employees.builder = [r](const RouteContext &c) -> QWidget * {
            return new EmployeesScreen(r->get<EmployeeRepository>(), &c.router);
        };
        employeeForm.builder = [r](const RouteContext &c) -> QWidget * {
            std::optional<Employee> employee;
            // An Employee in the extra opens the form on a copy of that employee; an empty extra
            // or another type leaves it without one.
            if (const auto *e = std::any_cast<Employee>(&c.match.extra))
                employee = *e;
            AppRouter *router = &c.router;
            // Opened on its own (nothing under it to return to), it leaves for the list.
            return new EmployeeFormScreen(r->get<EmployeeRepository>(), std::move(employee), [router](std::any result) {
                if (!router->popWith(std::move(result)))
                    router->goNamed(QStringLiteral("employees"));
            });
        };
    }
    table.push_back(std::move(employees));
    table.push_back(std::move(employeeForm));
    RouteDefinition settings = route("/settings", "settings", PageKind::fade, ShellKind::main);
    settings.builder = [holders](const RouteContext &c) -> QWidget * {
        return new SettingsScreen(c.router, holders.profile, holders.activeStore);
    };
    table.push_back(std::move(settings));

    // Shared by the store and schedule pages. The facts are read at each navigation, so the same
    // link can lead to the page now and to the settings after the active store is gone.
    const RouteRedirect needsActiveStore = [facts](const RouteMatch &) -> std::optional<QString> {
        if (facts().hasActiveStore)
            return std::nullopt;
        return QStringLiteral("/settings");
    };
    RouteDefinition settingsStore = route("/settings/settings-store", "settingsStore", PageKind::standard, ShellKind::main);
    settingsStore.redirect = needsActiveStore;
    settingsStore.builder = [holders](const RouteContext &c) -> QWidget * {
        // The reference is sound because the redirect passes only when the cubit exists and has an
        // active store.
        auto *page = new StoreScreen(*holders.activeStore);
        AppRouter *router = &c.router;
        // The page is also the context object, so the connection ends with it and a destroyed page
        // cannot pop the router.
        QObject::connect(page, &StoreScreen::closeRequested, page, [router] { router->pop(); });
        return page;
    };
    table.push_back(std::move(settingsStore));
    RouteDefinition coverage =
        route("/settings/settings-delivery-coverage", "deliveryCoverage", PageKind::standard, ShellKind::main);
    coverage.redirect = [facts](const RouteMatch &) -> std::optional<QString> {
        // Read once so that both tests see the same state. Coverage is for stores that deliver by
        // themselves: {true, false} opens the page, while {true, true} or no active store leads to
        // the settings.
        const ActiveStoreFacts store = facts();
        if (store.hasActiveStore && !store.deliveredByPlatform)
            return std::nullopt;
        return QStringLiteral("/settings");
    };
    coverage.builder = [holders](const RouteContext &c) -> QWidget * {
        // Dereferences the active store without a test, relying on the redirect above. The page
        // gets the id of the store that is active while it is built.
        auto *page = DeliveryCoverageScreen::forStore(holders.activeStore->state().active->id);
        AppRouter *router = &c.router;
        QObject::connect(page, &DeliveryCoverageScreen::closeRequested, page, [router] { router->pop(); });
        return page;
    };
    table.push_back(std::move(coverage));
    RouteDefinition schedule =
        route("/settings/settings-store-schedule", "storeSchedule", PageKind::standard, ShellKind::main);
    schedule.redirect = needsActiveStore;
    schedule.builder = [holders](const RouteContext &c) -> QWidget * {
        // A copy, so the id and the delivery flag come from one state of the cubit. As in the
        // coverage route, the redirect is what guarantees an active store here.
        const Store store = *holders.activeStore->state().active;
        // The flag is inverted on the way: a store delivered by the platform passes false, one
        // that delivers by itself passes true.
        auto *page = StoreScheduleScreen::forStore(store.id, !store.isDeliveryByPlatform);
        AppRouter *router = &c.router;
        QObject::connect(page, &StoreScheduleScreen::closeRequested, page, [router] { router->pop(); });
        return page;
    };
    table.push_back(std::move(schedule));
    return table;
}

} // namespace velmora
