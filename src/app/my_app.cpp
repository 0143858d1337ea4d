/*
 * Hosts the router's view as the root widget and turns app-wide events into navigation and
 * dialogs. New orders and notification taps run as static coroutines that hold a QPointer to the
 * root, because the window can close or the root can be destroyed while a dialog or request is
 * pending. Both routes to the pending orders share one step, which asks about unsaved entries,
 * navigates, waits briefly and then emits a bus event. A campaign tap that cannot be shown yet
 * stays in a single pending slot and is tried again on session changes and on resume.
 */
#include "app/my_app.h"

#include "app/app_routes.h"
#include "app/my_app_texts.h"
#include "app/order_alerts.h"
#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/services/notification/notification_destination.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/session/auth_session.h"
#include "core/session/permission_keys.h"
#include "core/theme/theme_bloc.h"
#include "features/auth/bloc/auth_bloc.h"
#include "app/main_shell_factory.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/promotions/bloc/campaign_notification_monitor.h"
#include "features/promotions/view/campaign_invitation_dialog.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/confirm_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoro/QCoroTimer>

namespace velmora {
namespace {

// Treats absent data, a missing key and a JSON null alike, as nullopt. The value is returned as a
// copy, so it does not depend on the lifetime of the data.
std::optional<Json> presentMember(const std::optional<Json> &data, const char *key)
{
    if (!data)
        return std::nullopt;
    const Json *value = member(*data, key);
    if (!value || value->is_null())
        return std::nullopt;
    return *value;
}

// Cuts the query off: "/orders?id=7" gives "/orders", while "/orders/filter" stays whole and so
// does not count as the orders page.
QString pathOf(const QString &location)
{
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    return mark < 0 ? location : location.left(mark);
}

} // namespace

MyApp::MyApp(Holders holders, ServiceRegistry &registry, MyAppOptions options, QWidget *parent)
    : QWidget(parent)
    , _holders(std::move(holders))
    , _session(registry.get<AuthSession>())
    , _options(options)
{
    setObjectName(QStringLiteral("my-app"));
    setWindowTitle(my_app_texts::title);
    setLayoutDirection(Qt::RightToLeft);
    setLocale(QLocale(QLocale::Persian, QLocale::Iran));

    // These are plain pointers into _holders, which keeps ownership; the routes and the shell hook
    // must not use them after the destructor has released the holders.
    AppRouteHolders routeHolders{_holders.auth.get(), _holders.profile.get(), _holders.activeStore,
                                 _options.afterFirstFrame};
    AppRouterOptions routerOptions;
    // The hook and the scope factory run later, whenever the router needs them, so the registry
    // must outlive this widget.
    ServiceRegistry *r = &registry;
    routerOptions.mainShell = [r, routeHolders](QWidget *navigator, AppRouter &router) {
        return makeMainShell(navigator, router, *r, routeHolders.profile, routeHolders.activeStore);
    };
    _router = std::make_unique<AppRouter>(_session, appRoutes(registry, routeHolders), std::move(routerOptions));
    // The orders pages share one holder while any of them shows.
    _router->setScopeFactory(ShellKind::orders, [r]() -> std::unique_ptr<QObject> { return r->create<OrdersCubit>(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_router->view());

    // A pending campaign payload waits for a signed-in user.
    connect(&_session, &AuthSession::changed, this, &MyApp::_tryPendingCampaign);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            _onResumed();
    });
    // The order banner's interactions at once, the notification taps after the first frame.
    wireOrderAlerts(*this, registry);
    if (registry.isRegistered<CampaignNotificationMonitor>()) {
        _campaignMonitor = &registry.get<CampaignNotificationMonitor>();
        AuthSession *session = &_session;
        ActiveStoreCubit *stores = _holders.activeStore;
        AppRouter *router = _router.get();
        setCampaignOpener([session, stores, router](qint64 invitationId, qint64 storeId, QWidget *context) {
            return openCampaignInvitation(session, context, invitationId, storeId, stores, router);
        });
    }
    RealtimeUIEvents::listen(this, [this](const RealtimeUIEvent &event) { _handleRealtimeEvent(event); });
    if (_holders.theme)
        connect(_holders.theme.get(), &CubitBase::changed, this, &MyApp::_followTheme);
    // Called once by hand, since the signal reports later changes only; it also picks the light
    // theme when there is no theme holder.
    _followTheme();

    // Navigation comes last, so the scope factory, the listeners and the theme are in place before
    // the first location opens.
    _router->go(QString::fromLatin1(AppRouter::kInitialLocation));
}

// The view is a child widget, which QWidget's own destructor would delete only after the members
// were gone. Deleting it by hand keeps the router and holders alive while the pages are torn down.
MyApp::~MyApp()
{
    // Pages first: they read the router and the holders until they are gone.
    delete _router->view();
    _router.reset();
    // The monitor comes from the registry, so it is stopped here rather than deleted.
    if (_campaignMonitor)
        _campaignMonitor->stop();
    for (CubitBase *holder : std::initializer_list<CubitBase *>{_holders.theme.get(), _holders.auth.get(),
                                                                 _holders.profile.get()})
        if (holder)
            holder->close();
}

// Gives dialogs a parent only while the top-level window is visible; null tells callers to show
// nothing. Qt still counts a minimised window as visible.
QWidget *MyApp::_dialogContext()
{
    QWidget *w = window();
    return w && w->isVisible() ? this : nullptr;
}

void MyApp::_handleRealtimeEvent(const RealtimeUIEvent &event)
{
    if (event.type != RealtimeUIEventType::newOrder)
        return;
    // The event is only a reference, so its data is copied into the coroutine's by-value parameter
    // and survives any suspension.
    fireAndForget(_handleNewOrder(QPointer<MyApp>(this), event.data, false), QStringLiteral("app.new-order"));
}

QCoro::Task<void> MyApp::handleNewOrderUI(std::optional<Json> data, bool openOrdersDirectly)
{
    return _handleNewOrder(QPointer<MyApp>(this), std::move(data), openOrdersDirectly);
}

// Decides between switching stores, opening the orders at once and offering to view them. After a
// wait, self, and where a dialog or store call follows also the window and the store holder, must
// be checked again before use.
QCoro::Task<void> MyApp::_handleNewOrder(QPointer<MyApp> self, std::optional<Json> data, bool openOrdersDirectly)
{
    if (!self || !self->_session.can(permission_keys::orders))
        co_return;
    QWidget *context = self->_dialogContext();
    if (!context)
        co_return;
    // Only the orders page itself has its own notice; the filter and results pages of its frame have none.
    const bool onOrdersPage = pathOf(self->_router->location()) == QLatin1String("/orders");

    QPointer<ActiveStoreCubit> stores(self->_holders.activeStore);
    const std::optional<Json> storeId = presentMember(data, "store_id");
    const std::optional<Json> storeName = presentMember(data, "store_name");
    const std::optional<Store> active = stores ? stores->state().active : std::nullopt;
    std::optional<Store> store = stores && storeId ? stores->state().findStoreById(*storeId) : std::nullopt;

    // A store not found counts as no id: it differs only while a store is active.
    const bool otherStore = store ? (!active || store->id != active->id) : active.has_value();
    // With store 5 active, an order for store 7 enters here, and so does one whose id is not in
    // the list. An unknown id with no active store does not, and is handled like an order for the
    // current store.
    if (storeId && otherStore) {
        // The local list may be out of date, so it is fetched once and searched again before the
        // user is told the store is missing.
        if (!store && stores) {
            co_await stores->fetchStores();
            if (!self || !self->_dialogContext() || !stores)
                co_return;
            store = stores->state().findStoreById(*storeId);
        }
        if (!store) {
            ConfirmDialogOptions single;
            single.showCancel = false;
            single.confirmText = my_app_texts::understood;
            co_await ConfirmDialog::show(context, my_app_texts::storeNotFound, my_app_texts::newOrderTitle, single);
            co_return;
        }
        ConfirmDialogOptions offer;
        offer.confirmText = my_app_texts::switchStore;
        const QString name = storeName ? jsonText(*storeName) : my_app_texts::otherStoreFallbackName;
        const bool yes = co_await ConfirmDialog::show(
            context, my_app_texts::otherStorePrefix + name + my_app_texts::otherStoreSuffix,
            my_app_texts::newOrderTitle, offer);
        if (!yes || !self || !self->_dialogContext() || !stores)
            co_return;
        // Asked before the switch, so a form with unsaved entries can still keep the user in the
        // current store.
        const bool left = co_await self->_router->confirmLeave();
        if (!left || !self || !self->_dialogContext() || !stores)
            co_return;
        const EmptyResult switched = co_await stores->switchStore(*store);
        if (switched.isSuccess && self && self->_dialogContext())
            co_await _openPendingOrders(self, data);
        co_return;
    }

    if (openOrdersDirectly) {
        co_await _openPendingOrders(self, data);
        co_return;
    }
    // An orders page shows its own notice for the same event.
    if (onOrdersPage)
        co_return;
    ConfirmDialogOptions offer;
    offer.confirmText = my_app_texts::view;
    const bool yes = co_await ConfirmDialog::show(context, my_app_texts::thisStoreOrder, my_app_texts::newOrderTitle, offer);
    if (yes && self && self->_dialogContext())
        self->_router->go(QStringLiteral("/orders"));
}

// Callers must pass a live self, because it is used before the first check. The data is handed on
// unchanged to the bus listeners.
QCoro::Task<void> MyApp::_openPendingOrders(QPointer<MyApp> self, std::optional<Json> data)
{
    // A form with unsaved entries asks first; kept, it stays and the orders wait.
    const bool left = co_await self->_router->confirmLeave();
    if (!left || !self)
        co_return;
    self->_router->go(QStringLiteral("/orders"));
    // The orders page needs a moment to be built before it can take the event.
    co_await QCoro::sleepFor(self->_options.pendingOrdersDelay);
    if (!self)
        co_return;
    RealtimeUIEvents::emit(RealtimeUIEvent{RealtimeUIEventType::openPendingOrders, data});
}

void MyApp::openNotification(std::optional<QString> payload)
{
    fireAndForget(_openNotification(QPointer<MyApp>(this), std::move(payload)), QStringLiteral("app.notification"));
}

// A payload that is not a campaign opens the orders or is dropped, and is not kept for later. A
// campaign is kept when the user is not signed in or the window is hidden, but dropped without the
// promotions permission.
QCoro::Task<void> MyApp::_openNotification(QPointer<MyApp> self, std::optional<QString> payload)
{
    const NotificationDestination destination = NotificationDestination::fromPayload(payload);
    if (!destination.isCampaign()) {
        if (self->_session.can(permission_keys::orders) && self->_dialogContext())
            co_await _openPendingOrders(self, std::nullopt);
        co_return;
    }
    // One invitation at a time: a second campaign tap during an open one is ignored, not queued.
    if (self->_openingCampaign)
        co_return;
    if (self->_session.hasToken() && self->_session.user()) {
        // Cleared before the attempt, so a retry cannot open the same invitation twice. If the
        // window turns out to be hidden, the last line of the function stores the payload again.
        self->_pendingPayload.reset();
        if (!self->_session.can(permission_keys::promotions))
            co_return;
        if (QWidget *context = self->_dialogContext()) {
            // Without the campaigns part in this build, the tap has nowhere to go.
            if (!self->_campaignOpener)
                co_return;
            self->_openingCampaign = true;
            // A failure is not caught here: it reaches the global error reporting.
            struct ClearFlag {
                // The flag is reset by a destructor so that it also clears when the opener throws.
                // The guarded pointer covers the root being destroyed while the invitation is
                // open.
                QPointer<MyApp> app;
                ~ClearFlag()
                {
                    if (app)
                        app->_openingCampaign = false;
                }
            } clearFlag{self};
            co_await self->_campaignOpener(*destination.invitationId, *destination.storeId, context);
            co_return;
        }
    }
    // There is one slot, so a newer tap replaces an older waiting one.
    self->_pendingPayload = payload;
}

void MyApp::_tryPendingCampaign()
{
    if (!_pendingPayload || !_session.user())
        return;
    // Deferred to the next turn of the event loop, after the current session signal has been
    // delivered. The payload is checked again because an earlier queued try may already have used
    // it.
    QTimer::singleShot(0, this, [this] {
        if (_pendingPayload)
            openNotification(_pendingPayload);
    });
}

// Also the second chance for a campaign tapped while the window was hidden, since no session
// change would follow to trigger it.
void MyApp::_onResumed()
{
    if (_campaignMonitor)
        fireAndForget(_campaignMonitor->refresh(), QStringLiteral("app.campaigns-resumed"));
    _tryPendingCampaign();
}

void MyApp::startCampaignMonitor()
{
    if (_campaignMonitor)
        _campaignMonitor->start();
}

void MyApp::_followTheme()
{
    const bool dark = _holders.theme && _holders.theme->state().mode == ThemeMode::dark;
    const AppTheme &theme = dark ? darkTheme() : lightTheme();
    // Themes are compared by address, so a change signal that leaves the mode as it was causes no
    // restyling and no fade.
    if (&theme == &currentTheme())
        return;
    // The old look, laid over the window, fades out linearly while the new one is already
    // in place underneath: each pixel goes straight from its old colour to its new one.
    QWidget *host = window();
    QPixmap before;
    // The picture must be taken before useTheme. A hidden window or a zero duration leaves it
    // null, and the theme then changes without a fade. A change during a running fade also
    // captures the old cover, so the new fade starts from what was on screen.
    if (host && host->isVisible() && _options.themeAnimation.count() > 0)
        before = host->grab();
    useTheme(theme);
    if (before.isNull())
        return;
    auto *cover = new QLabel(host);
    cover->setObjectName(QStringLiteral("theme-change-cover"));
    // Clicks pass through to the real widgets while the cover fades.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(before);
    cover->setGeometry(host->rect());
    auto *fade = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(fade);
    cover->show();
    cover->raise();
    // The animation and the effect are children of the cover, so deleting the cover at the end
    // removes all three. With 200 ms, the opacity is 0.5 after 100 ms.
    auto *animation = new QVariantAnimation(cover);
    animation->setDuration(int(_options.themeAnimation.count()));
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    connect(animation, &QVariantAnimation::valueChanged, fade, [fade](const QVariant &v) { fade->setOpacity(v.toDouble()); });
    connect(animation, &QVariantAnimation::finished, cover, &QObject::deleteLater);
    animation->start();
}

} // namespace velmora
