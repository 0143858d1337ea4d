/*
 * Fills the service registry that the rest of the program draws its objects from. One coroutine
 * walks through the entries in order: most are recipes that run when somebody first asks for them,
 * so a recipe may name a type registered further down. The network connectivity, the preference
 * store and the printer storage are made during the walk itself. The printer list's backup is the
 * one step awaited, and the secure store, token, sign-in, store and page entries follow it.
 * Callers therefore wait for the whole task before they fetch services.
 */
#include "app/dependencies.h"

#include "core/config/app_config.h"
#include "core/network/api_service.h"
#include "core/services/realtime/realtime_core.h"
#include "app/order_alerts.h"
#include "core/services/audio/audio_service.h"
#include "core/services/notification/native_notification_service.h"
#include "core/services/order_banner/windows_order_interaction_controller.h"
#include "core/services/realtime/own_phone_orders.h"
#include "core/services/realtime/realtime_event_handler.h"
#include "core/services/window/window_activation_service.h"
#include "core/services/websocket/network_connectivity.h"
#include "core/services/websocket/presence_manager.h"
#include "core/services/websocket/websocket_auth_service.h"
#include "core/services/websocket/websocket_manager.h"
#include "core/services/websocket/websocket_service.h"
#include "features/app_banner/data/app_banner_repository.h"
#include "features/app_banner/data/app_banner_service.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/data/delivery_coverage_repository_impl.h"
#include "features/stores/data/store_schedule_repository_impl.h"
#include "features/stores/data/stores_repository_impl.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"
#include "core/services/cache/category_cache_service.h"
#include "core/services/device/device_registration_service.h"
#include "core/services/logging/console_logger.h"
#include "core/services/logging/logger_service.h"
#include "core/services/logging/remote_logger.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/services/windows_update/update_manager.h"
#include "core/services/windows_update/update_service.h"
#include "core/services/windows_update/version_service.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "host/linux_updater_channel.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/utils/error_info.h"
#include "features/app_bootstrap/bloc/app_bootstrap_cubit.h"
#include "features/app_bootstrap/data/app_bootstrap_repository_impl.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/products/bloc/product_form_cubit.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/data/product_repository_impl.h"
#include "features/profile/data/profile_repository_impl.h"
#include "core/data/seen_queue_storage.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/data/order_repository_impl.h"
#include "features/phone_orders/data/phone_order_repository_impl.h"
#include "features/comments/bloc/comment_cubit.h"
#include "features/comments/data/comment_repository_impl.h"
#include "features/support/data/feedback_repository_impl.h"
#include "features/employees/data/employee_repository.h"
#include "features/dashboard/bloc/dashboard_cubit.h"
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/settlements/bloc/settlement_cubit.h"
#include "features/settlements/data/settlement_repository_impl.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/pdf_printer.h"
#include "features/printing/data/print_queue.h"
#include "features/printing/data/printer_repository_impl.h"
#include "features/printing/data/printer_service.h"
#include "features/printing/data/printer_storage.h"
#include "features/printing/data/receipt_builder.h"
#include "features/printing/view/order_print_actions.h"
#include "features/printing/view/system_print_dialog.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/campaign_notification_monitor.h"
#include "features/promotions/bloc/create_discount_cubit.h"
#include "features/promotions/bloc/discounts_cubit.h"
#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/data/campaign_repository_impl.h"
#include "features/promotions/data/promotion_repository_impl.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace velmora {

// The default for DependencyOptions::secureStore, put in by initDependencies when the caller gives
// no maker. It reads the configuration itself on each call, not the copy that initDependencies
// takes, so the choice is made when the store is first built.
std::unique_ptr<SecureStore> makeConfiguredSecureStore()
{
    // The match is exact and case-sensitive: "memory" gives the in-process store, while "Memory",
    // an empty value or a misspelling falls through to the keychain.
    if (AppConfig::current().secureStore == QLatin1String("memory"))
        return std::make_unique<MemorySecureStore>();
    return std::make_unique<KeychainSecureStore>();
}

// Takes the options by value because the coroutine can suspend, and a reference could outlive the
// caller's object. The registry comes by reference and must outlive both the task and the recipes.
// A second call on a registry that already has GlobalApiService returns at once, also when the
// first call ended in an exception, so a new attempt needs a registry without that entry.
QCoro::Task<void> initDependencies(ServiceRegistry &sl, DependencyOptions options)
{
    // The first entry doubles as the run flag: it is registered before anything can fail.
    if (sl.isRegistered<GlobalApiService>())
        co_return;
    // From here on the secure-store maker is never empty, which is why its recipe below calls it
    // without a test. The console and updater makers may stay empty and are tested inside their
    // own recipes.
    if (!options.secureStore)
        options.secureStore = makeConfiguredSecureStore;

    // One snapshot for the whole run: the recipes that need it capture a copy, so a service built
    // much later still gets the addresses that were valid here.
    const AppConfig config = AppConfig::current();
    // The recipes run after this coroutine's frame is gone, so they capture this pointer by value
    // and look up their dependencies through it when they run.
    ServiceRegistry *r = &sl;

    // The client for the root address, with stored tokens but no AuthSession. Its network manager
    // and token storage are registered further down, which works only because nothing asks for
    // this client before then.
    sl.registerLazySingleton<GlobalApiService>([r, config] {
        return std::make_unique<GlobalApiService>(r->get<QNetworkAccessManager>(), config.apiRootUrl(),
                                                  r->get<TokenStorage>());
    });
    // The client most repositories use. Unlike the global one it works on the base address and
    // also gets the AuthSession. Building it pulls in TokenStorage and through that SecureStore,
    // so anything that leads to ApiService has to wait until both are registered.
    sl.registerLazySingleton<ApiService>([r, config] {
        return std::make_unique<ApiService>(r->get<QNetworkAccessManager>(), config.apiBaseUrl(),
                                            r->get<TokenStorage>(), r->get<AuthSession>());
    });
    // There must be one session object: the API client, the sign-in bloc, the profile holder, the
    // alert handler and the campaign monitor all get this same one, and a second instance would
    // leave some of them looking at a different user.
    sl.registerLazySingleton<AuthSession>([] { return std::make_unique<AuthSession>(); });
    sl.registerLazySingleton<WebsocketAuthService>(
        [r] { return std::make_unique<WebsocketAuthService>(r->get<GlobalApiService>()); });
    // Watched from the first frame on (start-up's first-frame task), not before it.
    auto connectivity = std::make_shared<QtNetworkConnectivity>(nullptr, QtNetworkConnectivity::Start::onWatch);
    // Registered as a ready instance, because the socket service's recipe captures the same shared
    // pointer. Whoever fetches NetworkConnectivity and the socket thus work with one object.
    sl.registerInstance<NetworkConnectivity>(connectivity);
    sl.registerLazySingleton<WebSocketService>([r, config, connectivity] {
        WebSocketService::Options options;
        options.connectivity = connectivity;
        options.url = config.socketAddress().toString();
        // The logger is looked up when an error is reported, not when the socket service is built,
        // so making the socket does not also build the logger chain.
        options.reportSubscriptionError = [r](const QString &message, const QString &error, const QString &tag) {
            r->get<LoggerService>().e(message, error, std::nullopt, tag);
        };
        return std::make_unique<WebSocketService>(r->get<WebsocketAuthService>(), std::move(options));
    });
    // Rests on the PreferenceStore, which is registered only after it has been opened below. The
    // cache entries can't be resolved before that point.
    sl.registerLazySingleton<CacheStore>([r] { return std::make_unique<CacheStore>(r->get<PreferenceStore>()); });
    sl.registerLazySingleton<CacheManager>([r] { return std::make_unique<CacheManager>(r->get<CacheStore>()); });
    sl.registerLazySingleton<VersionService>([] { return std::make_unique<VersionService>(); });
    // Desktop updates: the installer road and the host's in-place updater.
    sl.registerLazySingleton<UpdateService>([] { return std::make_unique<UpdateService>(); });
    sl.registerLazySingleton<UpdateManager>([] { return std::make_unique<UpdateManager>(); });
    // Copied out of the options, since those end with the coroutine while the recipe may run much
    // later. The window control, console and secure-store makers are copied for the same reason.
    auto updaterChannel = options.updaterChannel;
    sl.registerLazySingleton<UpdaterChannel>([config, updaterChannel] {
        // A maker given by the caller wins. Without one, the Linux channel is built on the update
        // root from the configuration snapshot.
        if (updaterChannel)
            return updaterChannel();
        LinuxUpdaterChannel::Settings settings;
        settings.updateRoot = config.updateRoot;
        // The conversion to the base pointer is spelled out because a lambda without a declared
        // return type needs the same type from each return, and the branch above already yields
        // the interface pointer.
        return std::unique_ptr<UpdaterChannel>(std::make_unique<LinuxUpdaterChannel>(std::move(settings)));
    });
    sl.registerLazySingleton<WindowsBackgroundUpdater>([r] {
        return std::make_unique<WindowsBackgroundUpdater>(r->get<UpdaterChannel>(),
                                                          WindowsBackgroundUpdater::Settings::fromConfig());
    });
    // Order alerts: sounds, window activation, the banner's interactions, notifications.
    sl.registerLazySingleton<AudioService>([] { return AudioService::create(); });
    auto windowControl = options.windowControl;
    sl.registerLazySingleton<WindowActivationService>([windowControl] {
        return std::make_unique<WindowActivationService>(WindowActivationService::windowControlSteps(windowControl));
    });
    sl.registerLazySingleton<WindowsOrderInteractionController>([r] {
        return std::make_unique<WindowsOrderInteractionController>(r->get<AudioService>(), r->get<WindowActivationService>());
    });
    sl.registerLazySingleton<DesktopNotificationClient>([] { return makeDesktopNotificationClient(); });
    auto makeConsole = options.console;
    sl.registerLazySingleton<ConsoleLogger>(
        [makeConsole] { return makeConsole ? makeConsole() : std::make_unique<ConsoleLogger>(); });
    sl.registerLazySingleton<AppNotificationService>([r, config] {
        return getNotificationService(r->get<DesktopNotificationClient>(), notificationRegistration(config));
    });
    sl.registerLazySingleton<RemoteLogger>([r] { return std::make_unique<RemoteLogger>(r->get<ApiService>()); });
    sl.registerLazySingleton<LoggerService>(
        [r] { return std::make_unique<LoggerService>(r->get<ConsoleLogger>(), r->get<RemoteLogger>()); });
    sl.registerLazySingleton<CategoryCacheService>([r] {
        return std::make_unique<CategoryCacheService>(r->get<ApiService>(), r->get<CacheManager>(), &RealtimeUIEvents::emit);
    });
    // The core gets the category synchronisation as a callback and hands it an optional version.
    // The cache service is fetched on each call, so it is not built until the first
    // synchronisation.
    sl.registerLazySingleton<RealtimeCore>([r] {
        return std::make_unique<RealtimeCore>(r->get<WebSocketService>(), [r](std::optional<qint64> version) {
            return r->get<CategoryCacheService>().synchronize(version);
        });
    });
    sl.registerLazySingleton<OwnPhoneOrders>([] { return std::make_unique<OwnPhoneOrders>(); });
    // Builds the order-alert handler and gives it readers in place of fixed values: the pending
    // list, the active store and the signed-in owner are each looked up at the moment of asking.
    // Building it also creates the active-store holder, the audio and notification services and
    // the realtime core if they don't exist yet.
    sl.registerLazySingleton<RealtimeEventHandler>([r] {
        RealtimeEventHandlerOptions options;
        options.ownPhoneOrders = &r->get<OwnPhoneOrders>();
        // The orders placed while the socket was away are found on the active store's pending
        // list, the one list the platform gives; a store switch brings that list anew.
        // A read still on the wire when the program closes asks after the cubit, gone by then.
        const std::function<std::optional<qint64>()> activeStore =
            [cubit = QPointer<ActiveStoreCubit>(&r->get<ActiveStoreCubit>())]() -> std::optional<qint64> {
            // The QPointer turns null once the cubit is destroyed, so a late caller gets "no
            // store" and not a dangling access.
            if (!cubit)
                return std::nullopt;
            const ActiveStoreState &s = cubit->state();
            // While a switch is running the store counts as unknown, even if the state still names
            // one. With store 7 active and isSwitchLoading true the answer is empty; once the flag
            // is false again it is 7.
            if (!s.active || s.isSwitchLoading)
                return std::nullopt;
            return s.active->id;
        };
        // Held by a shared pointer because std::function needs a copyable callable. The reader's
        // copies share this repository and keep it alive as long as one of them exists.
        auto orders = std::make_shared<OrderRepositoryImpl>(r->get<ApiService>());
        options.pendingOrders = [orders, activeStore] { return readPendingOrdersForAlerts(*orders, activeStore); };
        options.activeStore = activeStore;
        // The orders heard are the signed-in person's, kept for the run: the next session of the
        // same owner hears what came while none was signed in.
        options.owner = [r]() -> std::optional<qint64> {
            // Reads the session anew on each call, so the answer follows sign-in and sign-out. No
            // user gives an empty owner, not an id of zero.
            const std::shared_ptr<const User> &user = r->get<AuthSession>().user();
            return user ? std::optional<qint64>(user->id) : std::nullopt;
        };
        auto handler = std::make_unique<RealtimeEventHandler>(r->get<RealtimeCore>(), r->get<AudioService>(),
                                                              r->get<AppNotificationService>(), std::move(options));
        // The handler is the receiver, so Qt drops the connection when either side is destroyed.
        // Changes made before this line are not delivered; the readers above supply the current
        // values when asked.
        QObject::connect(&r->get<ActiveStoreCubit>(), &CubitBase::changed, handler.get(),
                         &RealtimeEventHandler::onActiveStoreChanged);
        // The owner can change while the active store's holder reports nothing, so a change of
        // session is sent to the same slot.
        QObject::connect(&r->get<AuthSession>(), &AuthSession::changed, handler.get(),
                         &RealtimeEventHandler::onActiveStoreChanged);
        return handler;
    });
    // Printing: the bridge to the system's printers, the queue, the receipt builder and
    // the service; the printer repository they use is registered once the store is open.
    sl.registerLazySingleton<PrinterInterface>([r] {
        PdfPrinter::Options printing;
        printing.dialog = showSystemPrintDialog;
        printing.console = &r->get<ConsoleLogger>();
        return std::make_unique<PdfPrinter>(std::move(printing));
    });
    sl.registerLazySingleton<PrintQueue>([] { return std::make_unique<PrintQueue>(); });
    sl.registerLazySingleton<ReceiptBuilder>([] { return std::make_unique<ReceiptBuilder>(); });
    // Needs the PrinterRepository, which is registered only after the backup step below. Nothing
    // may ask for this service, or for the printers holder that uses it, before then.
    sl.registerLazySingleton<PrinterService>([r] {
        return std::make_unique<PrinterService>(r->get<PrintQueue>(), r->get<PrinterInterface>(), r->get<ReceiptBuilder>(),
                                                r->get<PrinterRepository>(), &r->get<LoggerService>(),
                                                &r->get<ConsoleLogger>());
    });
    // The one network access manager every HTTP client shares.
    sl.registerLazySingleton<QNetworkAccessManager>([] { return std::make_unique<QNetworkAccessManager>(); });

    // Opened here and not on first use, because the printer backup needs it at once and a missing
    // store has to end start-up. A maker in the options replaces the default store.
    std::shared_ptr<PreferenceStore> preferences = options.preferences ? options.preferences()
                                                                       : std::shared_ptr<PreferenceStore>(PreferenceStore::openDefault());
    // The exception reaches whoever awaits the task. The entries registered so far stay in the
    // registry.
    if (!preferences)
        throw AppError(QStringLiteral("preference store unavailable"));
    sl.registerInstance<PreferenceStore>(preferences);
    sl.registerLazySingleton<DeviceRegistrationService>(
        [r] { return std::make_unique<DeviceRegistrationService>(r->get<ApiService>(), r->get<PreferenceStore>()); });
    sl.registerLazySingleton<SeenQueueStorage>([r] { return std::make_unique<SeenQueuePrefs>(r->get<PreferenceStore>()); });

    // The printer list's backup copy is made good before anything reads it. A failed copy
    // does not end start-up: the main copy it would have copied is valid.
    auto printerStorage = std::make_shared<PrinterStoragePrefs>(*preferences);
    bool backedUp = false;
    std::exception_ptr backupFailure;
    try {
        // The coroutine may suspend here and let the event loop run, with nothing below registered
        // yet. Code that runs in that gap must not fetch the entries that follow.
        backedUp = co_await printerStorage->ensureBackup();
    } catch (...) {
        backupFailure = std::current_exception();
    }
    // Goes to the console logger directly. LoggerService would build RemoteLogger, then
    // ApiService, then TokenStorage, and TokenStorage is not registered until later in this
    // function.
    if (backupFailure)
        r->get<ConsoleLogger>().e(QStringLiteral("Backing up the printer list failed"),
                                  describeException(backupFailure).text);
    Q_UNUSED(backedUp);
    // Registered only after the backup attempt has ended, so nobody can get the storage through
    // the registry while the copy is being made.
    sl.registerInstance<PrinterStorage>(std::static_pointer_cast<PrinterStorage>(printerStorage));
    sl.registerLazySingleton<PrinterRepository>(
        [r] { return std::make_unique<PrinterRepositoryImpl>(r->get<PrinterStorage>()); });

    auto makeSecure = options.secureStore;
    sl.registerLazySingleton<SecureStore>([makeSecure] { return makeSecure(); });
    sl.registerLazySingleton<TokenStorage>([r] { return std::make_unique<TokenStorage>(r->get<SecureStore>()); });
    sl.registerLazySingleton<AuthRepository>([r] { return std::make_unique<AuthRepositoryImpl>(r->get<ApiService>()); });
    sl.registerLazySingleton<ProfileRepository>(
        [r] { return std::make_unique<ProfileRepositoryImpl>(r->get<ApiService>()); });
    sl.registerLazySingleton<AppBootstrapRepository>([r] {
        return std::make_unique<AppBootstrapRepositoryImpl>(r->get<ApiService>(), r->get<CategoryCacheService>());
    });
    // A factory entry: each request makes a new bloc that the caller owns, but all of them share
    // the one token storage and session.
    sl.registerFactory<AuthBloc>([r] {
        return std::make_unique<AuthBloc>(r->get<AuthRepository>(), r->get<TokenStorage>(), r->get<AuthSession>(),
                                          r->get<DeviceRegistrationService>());
    });
    sl.registerFactory<ProfileCubit>([r] { return std::make_unique<ProfileCubit>(r->get<AuthSession>()); });
    sl.registerFactory<AppBootstrapCubit>(
        [r] { return std::make_unique<AppBootstrapCubit>(r->get<AppBootstrapRepository>()); });
    sl.registerLazySingleton<StoresRepository>([r] { return std::make_unique<StoresRepositoryImpl>(r->get<ApiService>()); });
    sl.registerLazySingleton<StoreScheduleRepository>(
        [r] { return std::make_unique<StoreScheduleRepositoryImpl>(r->get<ApiService>()); });
    sl.registerLazySingleton<DeliveryCoverageRepository>(
        [r] { return std::make_unique<DeliveryCoverageRepositoryImpl>(r->get<ApiService>()); });
    sl.registerLazySingleton<AppBannerRepository>(
        [r, config] { return std::make_unique<AppBannerRepository>(r->get<ApiService>(), config.apiRootUrl()); });
    sl.registerLazySingleton<AppBannerService>(
        [r] { return std::make_unique<AppBannerService>(r->get<AppBannerRepository>()); });
    // The follow-up steps of a store switch are passed in as callbacks. Each looks up its manager
    // when it runs, so building this holder does not build the socket managers, which are
    // registered at the end of the function.
    sl.registerLazySingleton<ActiveStoreCubit>([r] {
        ActiveStoreFollowUps follow;
        follow.subscribeToAllStores = [r](QStringList ids) { return r->get<WebSocketManager>().subscribeToAllStores(ids); };
        follow.subscribeToStore = [r](QString id) { return r->get<WebSocketManager>().subscribeToStore(id); };
        follow.switchStoreChannel = [r](QString id) { return r->get<WebSocketManager>().switchStore(id); };
        follow.rejoinPresence = [r] { return r->get<PresenceManager>().onStoreChanged(); };
        // This is the same CacheManager that the category cache and the product repository use, so
        // clearing it on a store change touches their entries too.
        follow.clearCaches = [r] { return r->get<CacheManager>().clear(); };
        return std::make_unique<ActiveStoreCubit>(r->get<StoresRepository>(), std::move(follow));
    });
    sl.registerFactoryParam<DeliveryCoverageCubit, qint64>([r](qint64 id) {
        return std::make_unique<DeliveryCoverageCubit>(r->get<DeliveryCoverageRepository>(), id);
    });
    sl.registerFactoryParam<StoreScheduleCubit, qint64>(
        [r](qint64 id) { return std::make_unique<StoreScheduleCubit>(r->get<StoreScheduleRepository>(), id); });
    // Orders: the holder reads which store the server answers for from the app-wide store holder.
    sl.registerLazySingleton<OrderRepository>([r] { return std::make_unique<OrderRepositoryImpl>(r->get<ApiService>()); });
    // Gets the same OwnPhoneOrders object as the realtime alert handler. A separate instance here
    // would cut the link between the two.
    sl.registerLazySingleton<PhoneOrderRepository>(
        [r] { return std::make_unique<PhoneOrderRepositoryImpl>(r->get<ApiService>(), &r->get<OwnPhoneOrders>()); });
    // Each orders holder gets a reader, not a fixed store id, so it sees a store change made after
    // it was built.
    sl.registerFactory<OrdersCubit>([r] {
        OrdersStoreReader store = [r] {
            const ActiveStoreState &s = r->get<ActiveStoreCubit>().state();
            // Passes the id and the switch flag separately, unlike the alert handler's reader.
            // With store 7 active during a switch, this gives 7 and true, where the other gives
            // nothing.
            return OrdersStoreContext{s.active ? std::optional<qint64>(s.active->id) : std::nullopt, s.isSwitchLoading};
        };
        return std::make_unique<OrdersCubit>(r->get<OrderRepository>(), r->get<SeenQueueStorage>(), std::move(store));
    });
    sl.registerLazySingleton<ProductRepository>(
        [r] { return std::make_unique<ProductRepositoryImpl>(r->get<ApiService>(), r->get<CacheManager>()); });
    sl.registerFactory<ProductsCubit>([r] { return std::make_unique<ProductsCubit>(r->get<ProductRepository>()); });
    sl.registerFactory<ProductFormCubit>([r] { return std::make_unique<ProductFormCubit>(r->get<ProductRepository>()); });
    // Reports: settlements and the dashboard, a new holder per page.
    sl.registerLazySingleton<SettlementRepository>(
        [r] { return std::make_unique<SettlementRepositoryImpl>(r->get<ApiService>()); });
    sl.registerFactory<SettlementCubit>([r] { return std::make_unique<SettlementCubit>(r->get<SettlementRepository>()); });
    sl.registerLazySingleton<DashboardRepository>(
        [r] { return std::make_unique<DashboardRepositoryImpl>(r->get<ApiService>(), &r->get<ConsoleLogger>()); });
    sl.registerFactory<DashboardCubit>([r] { return std::make_unique<DashboardCubit>(r->get<DashboardRepository>()); });
    // Customer comments: a new holder per comments page.
    sl.registerLazySingleton<CommentRepository>(
        [r] { return std::make_unique<CommentRepositoryImpl>(r->get<ApiService>()); });
    sl.registerFactory<CommentCubit>([r] { return std::make_unique<CommentCubit>(r->get<CommentRepository>()); });
    // Support tickets: one repository for the run; the support page calls it directly.
    sl.registerLazySingleton<FeedbackRepository>(
        [r] { return std::make_unique<FeedbackRepositoryImpl>(r->get<ApiService>()); });
    // Employees: one repository for the run; the two employee pages call it directly.
    sl.registerLazySingleton<EmployeeRepository>([r] { return std::make_unique<EmployeeRepository>(r->get<ApiService>()); });
    // The printers holder: one for the program's life, never closed; printers belong to the
    // computer and survive sign-out.
    sl.registerLazySingleton<PrintersCubit>([r] {
        // The holder and the printer service share one PrinterRepository, so both work on the same
        // stored list.
        return std::make_unique<PrintersCubit>(r->get<PrinterRepository>(), r->get<PrinterService>(),
                                               r->get<LoggerService>());
    });
    // The order views' print buttons and the print after a confirmation.
    sl.registerLazySingleton<OrderPrinting>(
        [r] { return std::make_unique<PrinterOrderPrinting>(r->get<PrinterService>(), r->get<PrintersCubit>()); });
    // Campaigns: one stateless repository, the one monitor, and a holder per screen
    // (with an invitation id for the detail page).
    sl.registerLazySingleton<CampaignRepository>(
        [r] { return std::make_unique<CampaignRepositoryImpl>(r->get<ApiService>()); });
    sl.registerLazySingleton<CampaignNotificationMonitor>([r] {
        return std::make_unique<CampaignNotificationMonitor>(r->get<CampaignRepository>(), r->get<AuthSession>(),
                                                             r->get<ActiveStoreCubit>(), r->get<AppNotificationService>(),
                                                             r->get<PreferenceStore>());
    });
    // The invitation id is optional: an empty one is passed for screens without a particular
    // invitation. Asking for a holder also creates the active-store holder and the monitor if
    // needed, since the updates object is taken from that monitor.
    sl.registerFactoryParam<CampaignCubit, std::optional<qint64>>([r](std::optional<qint64> invitationId) {
        return std::make_unique<CampaignCubit>(r->get<CampaignRepository>(), r->get<ActiveStoreCubit>(), invitationId,
                                               &r->get<CampaignNotificationMonitor>().updates());
    });
    // Product discounts and special offers: one stateless repository for the run and a
    // holder per promotions page.
    sl.registerLazySingleton<PromotionRepository>(
        [r] { return std::make_unique<PromotionRepositoryImpl>(r->get<ApiService>(), &r->get<ConsoleLogger>()); });
    sl.registerFactory<StorePromotionCubit>(
        [r] { return std::make_unique<StorePromotionCubit>(r->get<PromotionRepository>()); });
    sl.registerFactory<DiscountsCubit>([r] { return std::make_unique<DiscountsCubit>(r->get<PromotionRepository>()); });
    sl.registerFactory<CreateDiscountCubit>(
        [r] { return std::make_unique<CreateDiscountCubit>(r->get<PromotionRepository>()); });
    // Presence and subscriptions run over the same WebSocketService, so they share one connection
    // object. The active-store holder's callbacks reach both managers through the registry.
    sl.registerLazySingleton<PresenceManager>([r] { return std::make_unique<PresenceManager>(r->get<WebSocketService>()); });
    sl.registerLazySingleton<WebSocketManager>([r] { return std::make_unique<WebSocketManager>(r->get<WebSocketService>()); });
    co_return;
}

} // namespace velmora
