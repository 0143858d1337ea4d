// The road of a new order over 127.0.0.1: the simulator places an order, the real socket
// client, realtime core and event handler carry it to the banner (or, without one, to the
// UI bus and a notification); an order placed while the socket was away is alerted once it
// is back; events on channels the socket never asked for stay silent, those of a channel the
// server never confirms alert; then the whole program as start-up builds it: the handler
// follows the session (a sign-in again, a store switch while the socket is away), a banner
// click brings the window up and opens the pending orders, and without a banner the root
// application offers the store switch. Writes
// screens/new_order_fallback_dialog.png and screens/switch_while_the_socket_is_away.png.

#include "support/category_log.h"
#include "support/leave_questions.h"
#include "support/whole_app.h"
#include "app/app_window.h"
#include "app/startup.h"
#include "core/config/app_config.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/realtime/realtime_core.h"
#include "core/services/realtime/realtime_event_handler.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/services/websocket/websocket_manager.h"
#include "core/session/auth_session.h"
#include "core/utils/jalali.h"
#include "core/network/api_service.h"
#include "features/orders/data/order_repository_impl.h"
#include "features/phone_orders/domain/phone_order_repository.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "host/order_banner_host.h"
#include "host/order_banner_window.h"
#include "core/platform/preference_store.h"
#include "features/orders/view/order_widget.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include "alerts_test_support.h"
#include "realtime/realtime_test_support.h"

#include "app/my_app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace alerts_test;
using namespace std::chrono_literals;
using test_support::kEventWaitMs;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

QCoro::Task<void> noSync(std::optional<qint64>)
{
    co_return;
}

// Every event on the UI bus.
struct BusRecorder {
    QList<RealtimeUIEvent> events;
    QMetaObject::Connection connection;
    BusRecorder()
    {
        connection = QObject::connect(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted,
                                      [this](const RealtimeUIEvent &e) { events.append(e); });
    }
    ~BusRecorder() { QObject::disconnect(connection); }
    [[nodiscard]] int count(RealtimeUIEventType type, qint64 orderId = 0) const
    {
        int n = 0;
        for (const RealtimeUIEvent &e : events)
            if (e.type == type && (orderId == 0 || (e.data && e.data->value("id", Json()) == orderId)))
                ++n;
        return n;
    }
    [[nodiscard]] std::optional<Json> last(RealtimeUIEventType type) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->type == type)
                return it->data;
        return std::nullopt;
    }
};

// The socket client, the store channels, the realtime core and the handler, as the registry
// makes them (the handler reads the pending orders of store 101, the owner's active one),
// with stand-ins for the sounds and notifications.
struct Chain : rt_test::Realtime {
    QStringList log;
    FakeHost host{log};
    FakeAudio audio{log};
    FakeNotifications notifications{log};
    AuthSession session;
    ApiService api{network, sim.apiBaseUrl(), tokens, session};
    OrderRepositoryImpl orders{api};
    WebSocketManager manager{*socket};
    RealtimeCore core{*socket, noSync};
    RealtimeEventHandler handler{core, audio, notifications, handlerOptions()};

    RealtimeEventHandlerOptions handlerOptions()
    {
        RealtimeEventHandlerOptions options;
        options.pendingOrders = [this] {
            return readPendingOrdersForAlerts(orders, [] { return std::optional<qint64>(101); });
        };
        options.catchUpRetryDelay = [](int) { return 0ms; };
        return options;
    }

    // The socket is held away by an upgrade the server never answers: the open waiting for it
    // gives up soon, so that the socket is back soon after the server answers again.
    static WebSocketSettings holdSettings()
    {
        WebSocketSettings settings = rt_test::fastSettings();
        settings.openTimeout = 300ms;
        return settings;
    }

    explicit Chain(WebSocketSettings settings = holdSettings())
        : rt_test::Realtime(rt_test::quietSimulator(), settings)
    {
        WindowsOrderBanner::attachChannel(&host);
    }
    ~Chain() { WindowsOrderBanner::attachChannel(nullptr); }

    // The realtime start of a sign-in: the socket, the handler and both store channels.
    void begin()
    {
        fireAndForget(manager.init(), QStringLiteral("test socket"));
        handler.init();
        fireAndForget(manager.subscribeToAllStores({QStringLiteral("101"), QStringLiteral("102")}), QStringLiteral("test stores"));
    }
    bool start()
    {
        begin();
        return rt_test::waitUntil([this] {
            return socket->isSubscribed(kCatalogChannel) && socket->isSubscribed(WebSocketManager::channelName(QStringLiteral("101")))
                   && socket->isSubscribed(WebSocketManager::channelName(QStringLiteral("102")));
        });
    }
    [[nodiscard]] QList<OrderBannerChannel::TextMap> shows() const
    {
        QList<OrderBannerChannel::TextMap> out;
        for (const auto &call : host.calls)
            if (call.first == QLatin1String("show"))
                out.append(call.second);
        return out;
    }
    [[nodiscard]] QStringList shownKeys() const
    {
        QStringList out;
        for (const auto &shown : shows())
            out.append(shown.value(QStringLiteral("orderId")));
        return out;
    }
    // The socket goes (a TCP drop) and cannot come back until reopened; true once it is gone.
    bool dropAndHold()
    {
        sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        sim.dropAllSockets();
        return rt_test::waitUntil([this] { return sim.socketCount() == 0 && !socket->isSubscribed(kCatalogChannel); });
    }
    void reopen() { sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, false); }
    // Reads of the pending list that reached the simulator.
    [[nodiscard]] int pendingReads() const
    {
        int n = 0;
        for (const owner_sim::LoggedRequest &r : sim.requestLog())
            n += r.method == "GET" && r.path == QLatin1String("/api/owner/v4/orders/today/pending") ? 1 : 0;
        return n;
    }
    // A control call over HTTP, as a tester's curl makes it; true on a 2xx answer.
    bool control(const QString &path, const Json &body)
    {
        QNetworkRequest request(sim.baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray::fromStdString(body.dump())));
        return rt_test::waitUntil([&reply] { return reply->isFinished(); }) && reply->error() == QNetworkReply::NoError;
    }
};

// A creation time as the platform shows it on its lists, that many minutes ago.
std::string shownMinutesAgo(int minutes)
{
    return formatJalali(QDateTime::currentDateTime().addSecs(-60 * minutes), u"yyyy/MM/dd HH:mm").toStdString();
}

const owner_sim::ScriptedAnswer kServerError{.status = 500, .body = R"({"message":"Server Error"})"};

QString keyOf(const Json &order, int store = 101)
{
    return QStringLiteral("%1:online:%2").arg(store).arg(order["id"].get<qint64>());
}

qint64 idOf(const Json &order)
{
    return order["id"].get<qint64>();
}

// The program as start-up builds it, pointed at the simulator, with a saved session.
struct Program {
    owner_sim::Simulator sim;
    QTemporaryDir dir;
    ServiceRegistry registry;
    std::unique_ptr<AppWindow> window = std::make_unique<AppWindow>();
    std::unique_ptr<OrderBannerHost> banner;
    std::unique_ptr<Startup> startup;

    explicit Program(bool withBanner)
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        test_support::useSimulatorConfig(sim, dir);
        if (withBanner) {
            OrderBannerHostOptions options;
            options.warningAfter = 60s;
            banner = std::make_unique<OrderBannerHost>(options);
        }
        WindowsOrderBanner::attachChannel(banner.get());
        StartupOptions options = test_support::savedSessionStartup(sim);
        window->resize(1100, 720);
        startup = std::make_unique<Startup>(*window, registry, std::move(options));
    }
    ~Program()
    {
        WindowsOrderBanner::attachChannel(nullptr);
        // The pages go first: they read the registry's holders until they are gone.
        window.reset();
        startup.reset();
        registry.reset();
    }

    bool run()
    {
        QCoro::waitFor(startup->run());
        return rt_test::waitUntil(
            [this] {
                ActiveStoreCubit &stores = registry.get<ActiveStoreCubit>();
                WebSocketService &socket = registry.get<WebSocketService>();
                return app() && app()->router().location() == QLatin1String("/orders") && stores.state().active
                       && socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("101")))
                       && socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("102")));
            },
            15000);
    }
    // The start while the socket or a store channel is held away: true once the orders page
    // shows the active store.
    bool runWithoutChannels()
    {
        QCoro::waitFor(startup->run());
        return rt_test::waitUntil([this] {
            ActiveStoreCubit &stores = registry.get<ActiveStoreCubit>();
            return app() && app()->router().location() == QLatin1String("/orders") && stores.state().active
                   && !stores.state().isSwitchLoading;
        });
    }
    // Reads of the pending list that reached the platform.
    [[nodiscard]] int pendingReads() const
    {
        int n = 0;
        for (const owner_sim::LoggedRequest &r : sim.requestLog())
            n += r.method == "GET" && r.path == QLatin1String("/api/owner/v4/orders/today/pending") ? 1 : 0;
        return n;
    }
    MyApp *app() const { return qobject_cast<MyApp *>(window->root()); }
    // The owner picks the store on the side bar's store card; true once the switch is over.
    bool switchOnTheCard(int store)
    {
        window->resize(1280, 800);
        QPushButton *card = nullptr;
        if (!rt_test::waitUntil([&] { return (card = shown<QPushButton>(QStringLiteral("store-identity-card"))); }))
            return false;
        QTest::mouseClick(card, Qt::LeftButton);
        QPushButton *row = nullptr;
        if (!rt_test::waitUntil([&] { return (row = shown<QPushButton>(QStringLiteral("switch-store-%1").arg(store))); }))
            return false;
        QTest::mouseClick(row, Qt::LeftButton);
        ActiveStoreCubit &stores = registry.get<ActiveStoreCubit>();
        return rt_test::waitUntil(
            [&] { return stores.state().active && stores.state().active->id == store && !stores.state().isSwitchLoading; });
    }
    // The owner signs in by hand on the sign-in page; true once the orders page shows a store.
    bool signInByHand()
    {
        QLineEdit *phone = nullptr;
        if (!rt_test::waitUntil([&] {
                return app()->router().location().startsWith(QLatin1String("/login"))
                       && (phone = shown<QLineEdit>(QStringLiteral("login-phone")));
            }))
            return false;
        phone->setFocus();
        QTest::keyClicks(phone, QStringLiteral("09121234567"));
        QTest::keyClick(phone, Qt::Key_Return);
        QLineEdit *code = nullptr;
        if (!rt_test::waitUntil([&] { return (code = shown<QLineEdit>(QStringLiteral("otp-code"))); }))
            return false;
        code->setFocus();
        QTest::keyClicks(code, sim.otpCode());
        ActiveStoreCubit &stores = registry.get<ActiveStoreCubit>();
        return rt_test::waitUntil([&] {
            return app()->router().location() == QLatin1String("/orders") && stores.state().active
                   && !stores.state().isSwitchLoading;
        });
    }
    // The socket goes (a TCP drop) and cannot come back until `reopen`; true once it is gone.
    bool dropAndHold()
    {
        WebSocketService &socket = registry.get<WebSocketService>();
        sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        sim.dropAllSockets();
        return rt_test::waitUntil([this, &socket] { return sim.socketCount() == 0 && !socket.isConnected(); });
    }
    void reopen() { sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, false); }
    // Today's pending orders of a store on the platform.
    [[nodiscard]] QList<qint64> pendingOf(int store) const
    {
        QList<qint64> ids;
        const Json state = sim.state();
        for (const Json &o : state["orders"])
            if (o.value("_store_id", 0) == store && o.value("status", std::string()) == "pending")
                ids.append(o["id"].get<qint64>());
        return ids;
    }
    // The shown widget of that name.
    template <typename T = QWidget>
    T *shown(const QString &name) const
    {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
};

// The host's banner as the owner sees it: every order shown, in order, and how often.
struct Banners {
    QStringList log;
    FakeHost host{log};
    Banners() { WindowsOrderBanner::attachChannel(&host); }
    ~Banners() { WindowsOrderBanner::attachChannel(nullptr); }
    [[nodiscard]] QStringList keys() const
    {
        QStringList out;
        for (const auto &call : host.calls)
            if (call.first == QLatin1String("show"))
                out.append(call.second.value(QStringLiteral("orderId")));
        return out;
    }
    [[nodiscard]] int count(const QString &key) const { return int(keys().count(key)); }
};

// The answer the platform gives now to a GET of one owner API path, read with a token of its own.
QByteArray platformAnswer(owner_sim::Simulator &sim, QNetworkAccessManager &network, const QString &path)
{
    QNetworkRequest request(sim.apiBaseUrl().resolved(QUrl(path)));
    request.setRawHeader("Authorization", "Bearer " + sim.signIn().toUtf8());
    request.setRawHeader("Accept", "application/json");
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    if (!rt_test::waitUntil([&reply] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError)
        return {};
    return reply->readAll();
}

} // namespace

class TstOrderAlertsFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    // An order placed on the platform reaches the banner with its key, title, store name and
    // body; the orders were told to refresh before, and while, the banner is up.
    void placedOrderShowsTheBanner_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("source");
        QTest::newRow("online order of the first store") << 101 << "online";
        QTest::newRow("phone order of the second store") << 102 << "phone";
    }
    void placedOrderShowsTheBanner()
    {
        QFETCH(int, store);
        QFETCH(QString, source);
        Chain c;
        QVERIFY(c.start());
        BusRecorder bus;
        const Json order = c.sim.placeOrder(store, Json::object(), source);
        QTRY_COMPARE(c.shows().size(), 1);
        const OrderBannerChannel::TextMap shown = c.shows().first();
        const QString key = QStringLiteral("%1:%2:%3").arg(store).arg(source).arg(idOf(order));
        QCOMPARE(shown.value(QStringLiteral("orderId")), key);
        QCOMPARE(shown.value(QStringLiteral("title")), QStringLiteral("ولمورا"));
        QCOMPARE(shown.value(QStringLiteral("storeName")), QString::fromStdString(order["store_name"].get<std::string>()));
        QVERIFY(!shown.value(QStringLiteral("storeName")).isEmpty());
        QCOMPARE(shown.value(QStringLiteral("body")), QStringLiteral("یک سفارش جدید دارید؛ برای مشاهده کلیک کنید"));
        QCOMPARE(WindowsOrderBanner::currentOrderId(), key);

        // The pending list hears of the order without a click (the orders page's own check
        // comes with that page).
        QCOMPARE(bus.count(RealtimeUIEventType::refreshOrders, idOf(order)), 1);
        QCOMPARE(bus.count(RealtimeUIEventType::newOrder), 0);
        QCOMPARE(c.log.indexOf(QStringLiteral("sound")) < c.log.indexOf(QStringLiteral("host:show ") + key), true);
        QVERIFY(c.notifications.shown.isEmpty());

        // The same event again (a repeated delivery) is silent; a status change only refreshes.
        c.sim.publish(QStringLiteral("private-orders.%1").arg(store),
                      source == QLatin1String("phone") ? QStringLiteral("owner.phone-order.placed") : QStringLiteral("order.placed"),
                      Json{{"id", idOf(order)}, {"store_id", store}, {"source", source.toStdString()}});
        c.sim.publish(QStringLiteral("private-orders.%1").arg(store), QStringLiteral("order.status.updated"),
                      Json{{"id", idOf(order)}, {"store_id", store}});
        QTRY_COMPARE(bus.count(RealtimeUIEventType::refreshOrders, idOf(order)), 2);
        QTest::qWait(50);
        QCOMPARE(c.shows().size(), 1);
    }

    // A pre-order whose preparation starts later is silent over the wire too.
    void upcomingPreOrderIsSilent()
    {
        Chain c;
        QVERIFY(c.start());
        BusRecorder bus;
        const QString later = QDateTime::currentDateTime().addSecs(3600).toString(Qt::ISODate);
        const Json order = c.sim.placeOrder(101, Json{{"delivery_method", "pre_order"}, {"preparation_starts_at", later.toStdString()}});
        QTRY_COMPARE(bus.count(RealtimeUIEventType::refreshOrders, idOf(order)), 1);
        QTest::qWait(50);
        QVERIFY(c.shows().isEmpty());
        QVERIFY(!c.log.contains(QStringLiteral("sound")));
    }

    // Without a banner host (order_banner=none) the order goes on the bus as newOrder and a
    // desktop notification is shown; no banner chosen is no failure of one.
    void withoutABannerTheBusAndANotification()
    {
        Chain c;
        QVERIFY(c.start());
        WindowsOrderBanner::attachChannel(nullptr);
        BusRecorder bus;
        const velmora::test::CategoryLog log("velmora.realtime.handler");
        const Json order = c.sim.placeOrder(101);
        QTRY_COMPARE(c.notifications.shown.size(), 1);
        QCOMPARE(log.holding(QStringLiteral("the order banner")), QStringList());
        QCOMPARE(bus.count(RealtimeUIEventType::newOrder, idOf(order)), 1);
        const std::optional<Json> data = bus.last(RealtimeUIEventType::newOrder);
        QVERIFY(data && (*data)["store_id"] == 101 && (*data)["source"] == "online");
        QCOMPARE(c.notifications.shown.first().body, QStringLiteral("یک سفارش جدید ثبت شد"));
        QCOMPARE(c.notifications.shown.first().title, QStringLiteral("ولمورا"));
    }

    // An order placed while the socket is away reaches no socket: once the socket is back,
    // the pending list tells it and it is alerted once, as its event would have been. The
    // orders listed or alerted before the drop stay silent, so does an upcoming pre-order, and
    // so does the order's own event coming late; a second reconnection alerts only what is new.
    void orderPlacedWhileTheSocketWasAway()
    {
        Chain c;
        QVERIFY(c.start());
        QTRY_VERIFY(c.handler.hasListedStore(101));
        QStringList listedBefore;
        const Json state = c.sim.state();
        for (const Json &o : state["orders"])
            if (o.value("_store_id", 0) == 101 && o.value("status", std::string()) == "pending")
                listedBefore.append(keyOf(o));
        QVERIFY(!listedBefore.isEmpty());
        const Json live = c.sim.placeOrder(101);
        QTRY_COMPARE(c.shownKeys(), QStringList{keyOf(live)});

        QVERIFY(c.dropAndHold());
        const Json missed = c.sim.placeOrder(101);
        const QString later = QDateTime::currentDateTime().addSecs(3600).toString(Qt::ISODate);
        const Json preOrder = c.sim.placeOrder(101, Json{{"delivery_method", "pre_order"}, {"preparation_starts_at", later.toStdString()}});
        QVERIFY(c.sim.channelsOf().isEmpty()); // their events reached nobody
        BusRecorder bus;
        c.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(c.shows().size() >= 2, 10000);
        QCOMPARE(c.shownKeys(), (QStringList{keyOf(live), keyOf(missed)}));
        QCOMPARE(c.log.count(QStringLiteral("sound")), 2);
        QVERIFY(c.log.lastIndexOf(QStringLiteral("sound")) < c.log.indexOf(QStringLiteral("host:show ") + keyOf(missed)));
        const OrderBannerChannel::TextMap shown = c.shows().last();
        QCOMPARE(shown.value(QStringLiteral("storeName")), QString::fromStdString(missed["store_name"].get<std::string>()));
        QCOMPARE(shown.value(QStringLiteral("body")), QStringLiteral("یک سفارش جدید دارید؛ برای مشاهده کلیک کنید"));
        QCOMPARE(bus.count(RealtimeUIEventType::refreshOrders), 1); // the reconnection's
        QVERIFY(!c.shownKeys().contains(keyOf(preOrder)));

        // The order's own event, late: a repeat within the window. A change event after it
        // tells when it has been handled.
        c.sim.publish(QStringLiteral("private-orders.101"), QStringLiteral("order.placed"),
                      Json{{"id", idOf(missed)}, {"store_id", 101}, {"source", "online"}});
        c.sim.publish(QStringLiteral("private-orders.101"), QStringLiteral("order.status.updated"),
                      Json{{"id", idOf(missed)}, {"store_id", 101}});
        QTRY_COMPARE(bus.count(RealtimeUIEventType::refreshOrders, idOf(missed)), 1);
        QCOMPARE(c.shows().size(), 2);
        QCOMPARE(c.log.count(QStringLiteral("sound")), 2);

        // Another drop: only the order placed meanwhile is news.
        QVERIFY(c.dropAndHold());
        const Json second = c.sim.placeOrder(101);
        c.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(c.shows().size() >= 3, 10000);
        QCOMPARE(c.shownKeys(), (QStringList{keyOf(live), keyOf(missed), keyOf(second)}));
        for (const QString &key : listedBefore)
            QVERIFY2(!c.shownKeys().contains(key), qPrintable(key));
        QVERIFY(c.notifications.shown.isEmpty());
    }

    // The socket cannot connect at sign-in (its upgrade is refused) while the pending list is
    // read; an order placed then has no channel to come by. Once the socket's first
    // connection is up the list is read again and that order alerts once, with the refresh
    // its event would have brought; the orders listed at sign-in stay silent, and the next
    // live order alerts once.
    void orderPlacedBeforeTheFirstConnection()
    {
        Chain c;
        c.sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        c.begin();
        QTRY_VERIFY(c.handler.hasListedStore(101));
        QTRY_VERIFY(c.socket->reconnectAttempts() >= 1); // an open has failed
        QVERIFY(!c.socket->isConnected());
        const int readsAtSignIn = c.pendingReads();
        BusRecorder bus;
        const Json missed = c.sim.placeOrder(101);
        c.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(c.shows().size() >= 1, 10000);
        QCOMPARE(c.shownKeys(), QStringList{keyOf(missed)});
        QCOMPARE(c.pendingReads(), readsAtSignIn + 1);
        QCOMPARE(bus.count(RealtimeUIEventType::refreshOrders, idOf(missed)), 1);
        QVERIFY(c.socket->isSubscribed(WebSocketManager::channelName(QStringLiteral("101"))));

        const Json live = c.sim.placeOrder(101);
        QTRY_COMPARE(c.shows().size(), 2);
        QCOMPARE(c.shownKeys(), (QStringList{keyOf(missed), keyOf(live)}));
        QCOMPARE(c.log.count(QStringLiteral("sound")), 2);
        QCOMPARE(c.pendingReads(), readsAtSignIn + 1);
    }

    // The catch-up read after a reconnection meets two server errors: it is tried again until
    // the list comes, and the order placed while the socket was away alerts once.
    void failedCatchUpReadsAreTriedAgain()
    {
        Chain c;
        QVERIFY(c.start());
        QTRY_VERIFY(c.handler.hasListedStore(101));
        QVERIFY(c.dropAndHold());
        const Json missed = c.sim.placeOrder(101);
        const int readsBefore = c.pendingReads();
        for (int i = 0; i < 2; ++i)
            c.sim.pushAnswer("GET", QStringLiteral("/api/owner/v4/orders/today/pending"),
                             {.status = 500, .body = R"({"message":"Server Error"})"});
        c.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(c.shows().size() >= 1, 10000);
        QCOMPARE(c.shownKeys(), QStringList{keyOf(missed)});
        QCOMPARE(c.pendingReads(), readsBefore + 3);
        QCOMPARE(c.log.count(QStringLiteral("sound")), 1);

        // The next live order alerts once, and reads nothing.
        const Json live = c.sim.placeOrder(101);
        QTRY_COMPARE(c.shows().size(), 2);
        QCOMPARE(c.shownKeys(), (QStringList{keyOf(missed), keyOf(live)}));
        QCOMPARE(c.pendingReads(), readsBefore + 3);
    }

    // Without a banner the caught-up order takes the live road's fallback: the bus and a
    // desktop notification.
    void orderPlacedWhileAwayWithoutABanner()
    {
        Chain c;
        QVERIFY(c.start());
        QTRY_VERIFY(c.handler.hasListedStore(101));
        WindowsOrderBanner::attachChannel(nullptr);
        QVERIFY(c.dropAndHold());
        BusRecorder bus;
        const Json missed = c.sim.placeOrder(101);
        c.reopen();
        QTRY_COMPARE_WITH_TIMEOUT(c.notifications.shown.size(), 1, 10000);
        QCOMPARE(c.notifications.shown.first().body, QStringLiteral("یک سفارش جدید ثبت شد"));
        QCOMPARE(bus.count(RealtimeUIEventType::newOrder, idOf(missed)), 1);
        QCOMPARE(bus.count(RealtimeUIEventType::newOrder), 1);
        const std::optional<Json> data = bus.last(RealtimeUIEventType::newOrder);
        QVERIFY(data && (*data)["store_id"] == 101 && (*data)["source"] == "online");
    }

    // Only a store channel this socket subscribed to speaks for a store: an order event on
    // the catalogue channel, or on the channel of a store the owner does not have, sounds
    // nothing and shows nothing; an order on a subscribed store channel still alerts.
    void eventsOnlyFromSubscribedStoreChannels()
    {
        Chain c;
        QVERIFY(c.start());
        rt_test::FrameRecorder frames(*c.socket);
        BusRecorder bus;
        QVERIFY(c.control(QStringLiteral("/__sim/events"),
                          Json{{"channel", "owner-catalog"}, {"event", "order.placed"},
                               {"data", {{"id", 880001}, {"store_id", 101}, {"source", "online"}}}}));
        // A Pusher server sends a channel's events to its subscribers only, so the unsubscribed
        // store's frame is sent as it would come from a server that does not keep to that.
        QVERIFY(c.control(QStringLiteral("/__sim/events"),
                          Json{{"channel", "private-orders.999"}, {"event", "order.placed"}, {"data", {{"id", 880002}, {"store_id", 999}}}}));
        const Json stray{{"event", "order.placed"}, {"channel", "private-orders.999"},
                         {"data", Json{{"id", 880002}, {"store_id", 999}}.dump()}};
        QVERIFY(c.control(QStringLiteral("/__sim/socket/raw"), Json{{"text", stray.dump()}}));
        const Json order = c.sim.placeOrder(101);
        QTRY_COMPARE(c.shows().size(), 1);
        QCOMPARE(c.shownKeys(), QStringList{keyOf(order)});
        QCOMPARE(frames.names().count(QStringLiteral("order.placed")), 3); // both strays arrived
        QCOMPARE(c.log.count(QStringLiteral("sound")), 1);
        QVERIFY(c.notifications.shown.isEmpty());
        QCOMPARE(bus.count(RealtimeUIEventType::refreshOrders, 880001), 0);
        QCOMPARE(bus.count(RealtimeUIEventType::refreshOrders, 880002), 0);
    }

    // The whole program: the handler starts with the saved session; a banner click raises
    // the minimised main window and opens the pending orders; sign-out stops the handler
    // and takes the banner down.
    void bannerClickInTheProgram()
    {
        Program p(/*withBanner=*/true);
        QVERIFY(p.run());
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        QVERIFY(handler.isInitialized());
        p.window->showMinimized();
        BusRecorder bus;
        const Json order = p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(p.banner->window().isVisible(), 5000);
        QCOMPARE(p.banner->shownOrderId(), QStringLiteral("101:online:%1").arg(idOf(order)));
        // The orders were told to refresh while the banner waits for its click.
        QCOMPARE(bus.count(RealtimeUIEventType::refreshOrders, idOf(order)), 1);
        QCOMPARE(bus.count(RealtimeUIEventType::openPendingOrders), 0);

        QTest::mouseClick(p.banner->window().findChild<QLabel *>(QStringLiteral("order-banner-body")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bus.count(RealtimeUIEventType::openPendingOrders), 1, 5000);
        QCOMPARE(p.app()->router().location(), QStringLiteral("/orders"));
        QVERIFY(!p.window->isMinimized());
        QVERIFY(!p.banner->window().isVisible());

        // A second order's banner is taken down at sign-out.
        p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(p.banner->window().isVisible(), 5000);
        QVERIFY(!errorOf(p.registry.get<AuthSession>().clear(), 10000));
        QVERIFY(!handler.isInitialized());
        QTRY_VERIFY(!p.banner->window().isVisible());
        QVERIFY(!WindowsOrderBanner::currentOrderId());
    }

    // The quick price guide over the products page goes with the page: a banner click opens
    // today's pending orders, and no scrim, ring or card of the guide stays over them, so the
    // orders page takes a click on its first card.
    void bannerClickEndsTheProductsGuide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1600x900") << QSize(1600, 900);
        QTest::newRow("900x700") << QSize(900, 700);
    }
    void bannerClickEndsTheProductsGuide()
    {
        QFETCH(QSize, size);
        Program p(/*withBanner=*/true);
        QVERIFY(p.run());
        p.window->resize(size);
        QTRY_COMPARE(p.window->size(), size);
        p.app()->router().go(QStringLiteral("/products"));
        QPointer<QWidget> guide;
        QTRY_VERIFY_WITH_TIMEOUT((guide = p.find(QStringLiteral("quick-price-guide-overlay"))) && guide->isVisible(), 15000);
        test_support::WholeApp::saveTo(p.window.get(), QStringLiteral("guide-before-banner-") + QString::fromLatin1(QTest::currentDataTag()));

        p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(p.banner->window().isVisible(), 5000);
        QTest::mouseClick(p.banner->window().findChild<QLabel *>(QStringLiteral("order-banner-body")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p.app()->router().location(), QStringLiteral("/orders"), 5000);

        // The first card of the list, laid out.
        OrderWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = [&p]() -> OrderWidget * {
                                     OrderWidget *first = nullptr;
                                     for (OrderWidget *c : p.window->findChildren<OrderWidget *>())
                                         if (c->isVisible() && c->detailsButton()->isVisible()
                                             && (!first || c->mapTo(p.window.get(), QPoint()).y() < first->mapTo(p.window.get(), QPoint()).y()))
                                             first = c;
                                     return first;
                                 }()),
                                 10000);
        QApplication::processEvents();
        test_support::WholeApp::saveTo(p.window.get(), QStringLiteral("guide-after-banner-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!guide || !guide->isVisible());
        QVERIFY(!p.find(QStringLiteral("quick-price-guide")) || !p.find(QStringLiteral("quick-price-guide"))->isVisible());
        QVERIFY(ModalSurface::openSurfaces(p.window.get()).isEmpty());

        // As the window routes a press: to the widget under the point.
        QPushButton *details = card->detailsButton();
        const QPoint centre = details->mapTo(p.window.get(), details->rect().center());
        QWidget *receiver = p.window->childAt(centre);
        QVERIFY2(receiver && (receiver == details || details->isAncestorOf(receiver)),
                 qPrintable(QStringLiteral("a click on the card's details reaches %1")
                                .arg(receiver ? QString::fromLatin1(receiver->metaObject()->className()) + u' ' + receiver->objectName()
                                              : QStringLiteral("nothing"))));
        QTest::mouseClick(receiver, Qt::LeftButton, {}, receiver->mapFrom(p.window.get(), centre));
        QTRY_VERIFY_WITH_TIMEOUT(p.find(QStringLiteral("order-details-surface")) && p.find(QStringLiteral("order-details-surface"))->isVisible(), 10000);
        // Once it has shown, the guide does not come back with the products page.
        QCOMPARE(p.registry.get<PreferenceStore>().getBool(QStringLiteral("products.quick_price_guide_seen.v1")), std::optional<bool>(true));
    }

    // A name typed in a new product when an order comes: the banner's click brings the
    // window up and asks before the form goes. Kept, the form stays with the name and no
    // orders are opened; the next banner's click, answered "خروج بدون ذخیره", opens today's
    // pending orders.
    void bannerClickAsksAboutTypedEntries()
    {
        Program p(/*withBanner=*/true);
        QVERIFY(p.run());
        p.registry.get<PreferenceStore>().setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
        AppRouter &router = p.app()->router();
        router.go(QStringLiteral("/products"));
        router.push(QStringLiteral("/products/form"));
        QLineEdit *name = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((name = p.find<QLineEdit>(QStringLiteral("product-name-field"))) && name->isVisible(), 5000);
        QTest::mouseClick(name, Qt::LeftButton);
        test_support::typeText(name, QStringLiteral("پیتزا سبزیجات"));
        QPointer<QWidget> form = router.currentPage();
        BusRecorder bus;

        p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(p.banner->window().isVisible(), 5000);
        QTest::mouseClick(p.banner->window().findChild<QLabel *>(QStringLiteral("order-banner-body")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(test_support::questionTitle(p.window.get()), QStringLiteral("تغییرات ذخیره نشده"), 5000);
        QVERIFY(test_support::answerQuestion(p.window.get(), false));
        QTRY_VERIFY(!test_support::openQuestion(p.window.get()));
        QApplication::processEvents();
        QCOMPARE(router.location(), QStringLiteral("/products/form"));
        QCOMPARE(router.currentPage(), form.data());
        QCOMPARE(name->text(), QStringLiteral("پیتزا سبزیجات"));
        QCOMPARE(bus.count(RealtimeUIEventType::openPendingOrders), 0);

        p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(p.banner->window().isVisible(), 5000);
        QTest::mouseClick(p.banner->window().findChild<QLabel *>(QStringLiteral("order-banner-body")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(test_support::questionTitle(p.window.get()), QStringLiteral("تغییرات ذخیره نشده"), 5000);
        QVERIFY(test_support::answerQuestion(p.window.get(), true));
        QTRY_COMPARE_WITH_TIMEOUT(bus.count(RealtimeUIEventType::openPendingOrders), 1, 5000);
        QCOMPARE(router.location(), QStringLiteral("/orders"));
        QTRY_VERIFY(!form);
    }

    // Without a banner the root application reacts to the bus: an order of the other store
    // offers the switch.
    void withoutABannerTheProgramOffersTheSwitch()
    {
        Program p(/*withBanner=*/false);
        QVERIFY(p.run());
        QCOMPARE(p.registry.get<ActiveStoreCubit>().state().active->id, qint64(101));
        p.sim.placeOrder(102);
        QTRY_VERIFY_WITH_TIMEOUT(p.find(QStringLiteral("confirm-dialog")), 5000);
        auto *message = p.find<QLabel>(QStringLiteral("confirm-dialog-message"));
        QVERIFY(message);
        QVERIFY2(message->text().startsWith(QStringLiteral("یک سفارش جدید در ")), qPrintable(message->text()));
        QVERIFY(message->text().endsWith(QStringLiteral(" ثبت شده است. مایلید به آن فروشگاه تغییر وضعیت دهید؟")));
        QApplication::processEvents();
        QDir().mkpath(kScreens);
        QVERIFY(p.window->grab().save(kScreens + QStringLiteral("/new_order_fallback_dialog.png")));
    }

    // The owner switches to the other store, which holds pending orders whose events came
    // long ago. The list that records them is read once the platform has accepted the
    // switch: after a drop only the order placed while the socket was away alerts.
    void switchThenDropAlertsOnlyWhatIsNew()
    {
        Program p(/*withBanner=*/false);
        QVERIFY(p.run());
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        ActiveStoreCubit &stores = p.registry.get<ActiveStoreCubit>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        QTRY_VERIFY(handler.hasListedStore(101));
        QCOMPARE(p.sim.seedOrders(3, 102), 3);
        QList<qint64> heldBefore;
        const Json state = p.sim.state();
        for (const Json &o : state["orders"])
            if (o.value("_store_id", 0) == 102 && o.value("status", std::string()) == "pending")
                heldBefore.append(idOf(o));
        QVERIFY(heldBefore.size() >= 3);

        QVERIFY(QCoro::waitFor(stores.switchStore(*stores.state().findStoreById(qint64(102)))).isSuccess);
        QTRY_VERIFY(handler.hasListedStore(102));

        BusRecorder bus;
        p.sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        p.sim.dropAllSockets();
        QTRY_VERIFY(p.sim.socketCount() == 0 && !socket.isConnected());
        const Json missed = p.sim.placeOrder(102);
        p.sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, false);
        QTRY_COMPARE_WITH_TIMEOUT(bus.count(RealtimeUIEventType::newOrder, idOf(missed)), 1, 10000);
        // A live order after it: the alerts run their steps in turn, so every earlier one has
        // reached the bus by the time this one does.
        const Json live = p.sim.placeOrder(102);
        QTRY_COMPARE_WITH_TIMEOUT(bus.count(RealtimeUIEventType::newOrder, idOf(live)), 1, 10000);
        for (qint64 id : heldBefore)
            QCOMPARE(bus.count(RealtimeUIEventType::newOrder, id), 0);
        QCOMPARE(bus.count(RealtimeUIEventType::newOrder), 2);
    }

    // The platform holds active a store it does not list (the owner's record names store
    // 999): the program shows the first store and switches the platform to it before any
    // list is read, so the lists are that store's. When the platform refuses, its message
    // is shown and no store's lists are read. Writes screens/unlisted_active_store_*.png.
    void activeStoreTheServerDoesNotList_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("the switch is accepted") << false;
        QTest::newRow("the switch is refused") << true;
    }
    void activeStoreTheServerDoesNotList()
    {
        QFETCH(bool, refused);
        Program p(/*withBanner=*/false);
        QVERIFY(p.sim.updateOwner(Json{{"active_store_id", 999}}));
        const QString refusal = QStringLiteral("این فروشگاه موقتا غیرفعال شده است");
        if (refused)
            QVERIFY(p.sim.refuseSwitch(101, refusal));
        QList<qint64> pending;
        const Json state = p.sim.state();
        for (const Json &o : state["orders"])
            if (o.value("_store_id", 0) == 101 && o.value("status", std::string()) == "pending")
                pending.append(idOf(o));
        QVERIFY(!pending.isEmpty());
        QCoro::waitFor(p.startup->run());
        ActiveStoreCubit &stores = p.registry.get<ActiveStoreCubit>();
        const auto requests = [&p](const QByteArray &method, const QString &path) {
            QList<qint64> at;
            const QList<owner_sim::LoggedRequest> log = p.sim.requestLog();
            for (qsizetype i = 0; i < log.size(); ++i)
                if (log[i].method == method && log[i].path == QLatin1String("/api/owner/v4/") + path)
                    at.append(i);
            return at;
        };
        QDir().mkpath(kScreens);
        if (!refused) {
            QTRY_VERIFY_WITH_TIMEOUT(p.app() && p.app()->router().location() == QLatin1String("/orders")
                                         && stores.state().active && !stores.state().isSwitchLoading,
                                     15000);
            QCOMPARE(stores.state().active->id, qint64(101));
            for (qint64 id : pending)
                QTRY_VERIFY2_WITH_TIMEOUT(p.find(QStringLiteral("order-card-%1").arg(id)), qPrintable(QString::number(id)), 10000);
            const QList<qint64> switches = requests("PATCH", QStringLiteral("stores/101/switch"));
            const QList<qint64> reads = requests("GET", QStringLiteral("orders/today/pending"));
            QCOMPARE(switches.size(), 1);
            QVERIFY(!reads.isEmpty());
            QVERIFY(switches.first() < reads.first());
            QVERIFY(p.sim.state()["owners"][0]["active_store_id"] == 101);
            QApplication::processEvents();
            QVERIFY(p.window->grab().save(kScreens + QStringLiteral("/unlisted_active_store_switched.png")));
            return;
        }
        const auto messageShown = [&p, &refusal] {
            for (QLabel *label : p.window->findChildren<QLabel *>())
                if (label->isVisibleTo(p.window.get()) && label->text() == refusal)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(messageShown(), 15000);
        QVERIFY(!stores.state().active);
        // The shell's own load of the list may ask once more, and hear the same.
        QVERIFY(!requests("PATCH", QStringLiteral("stores/101/switch")).isEmpty());
        QVERIFY(requests("GET", QStringLiteral("orders/today/pending")).isEmpty());
        QApplication::processEvents();
        QVERIFY(p.window->grab().save(kScreens + QStringLiteral("/unlisted_active_store_refused.png")));
    }

    // The phone order the owner has just saved here is announced by the platform like any
    // other; it refreshes the lists but raises no alert. One placed elsewhere still does.
    void ownPhoneOrderRaisesNoAlert()
    {
        Program p(/*withBanner=*/false);
        QVERIFY(p.run());
        BusRecorder bus;
        PhoneOrderDraft draft;
        draft.storeId = 101;
        draft.phone = QStringLiteral("09123456789");
        draft.addressId = 7001;
        draft.price = 150000;
        draft.deliveryTime = 35;
        const ApiResult<qint64> made = QCoro::waitFor(p.registry.get<PhoneOrderRepository>().create(draft));
        QVERIFY(made.isSuccess && made.data);
        QTRY_COMPARE(bus.count(RealtimeUIEventType::refreshOrders, *made.data), 1);
        QTest::qWait(200);
        QCOMPARE(bus.count(RealtimeUIEventType::newOrder), 0);
        QVERIFY(!p.find(QStringLiteral("confirm-dialog")));

        const Json elsewhere = p.sim.placeOrder(101, Json::object(), QStringLiteral("phone"));
        QTRY_COMPARE(bus.count(RealtimeUIEventType::newOrder, idOf(elsewhere)), 1);
        QTRY_VERIFY(p.find(QStringLiteral("confirm-dialog")));
        QCOMPARE(bus.count(RealtimeUIEventType::newOrder), 1);
    }

    // A server that joins the store channels and delivers their events but never confirms a
    // subscription: the orders alert all the same, and each unanswered subscription is logged
    // and asked for again.
    void unconfirmedSubscriptionStillAlerts()
    {
        WebSocketSettings settings = Chain::holdSettings();
        settings.confirmationTimeout = 300ms;
        Chain c(settings);
        c.sim.setSocketFault(owner_sim::SocketFault::NoConfirmations, true);
        rt_test::LogCounter notConfirmed(QStringLiteral("subscription not confirmed"));
        const QString channel = WebSocketManager::channelName(QStringLiteral("101"));
        c.begin();
        QVERIFY(rt_test::waitUntil([&c, &channel] { return c.socket->takesEventsOf(channel); }));
        // The lists read at the start and once the socket was up are answered: the orders
        // below can come only by their events.
        QTRY_VERIFY(c.handler.hasListedStore(101) && c.pendingReads() >= 2);
        const QString socketId = c.socket->socketId().value_or(QString());
        const Json first = c.sim.placeOrder(101);
        QTRY_COMPARE(c.shownKeys(), QStringList{keyOf(first)});
        QVERIFY(!c.socket->isSubscribed(channel));

        // The retry: logged, reported, and a second subscribe frame on the same socket.
        QTRY_VERIFY_WITH_TIMEOUT(notConfirmed.count() >= 1, 10000);
        QTRY_VERIFY(!c.reports.filter(QStringLiteral("realtime.subscription-unconfirmed")).filter(channel).isEmpty());
        QTRY_VERIFY(c.subscribeFrames(channel, socketId).size() >= 2);
        const Json second = c.sim.placeOrder(101);
        QTRY_COMPARE_WITH_TIMEOUT(c.shownKeys(), (QStringList{keyOf(first), keyOf(second)}), 10000);
        QTest::qWait(200);
        QCOMPARE(c.shownKeys(), (QStringList{keyOf(first), keyOf(second)}));
        QCOMPARE(c.log.count(QStringLiteral("sound")), 2);
    }

    // The owner switches store while the socket is away. The platform takes the switch at once,
    // and the switch is over then: the new store's pending orders are listed during the
    // outage. Once the socket is back, the new store's order placed after the switch alerts
    // once; the old store's order placed meanwhile does not, nor do the orders listed at the
    // switch; the new store's channel and presence are joined on the socket that came back.
    void switchWhileTheSocketIsAway()
    {
        Program p(/*withBanner=*/false);
        Banners banners;
        QVERIFY(p.run());
        ActiveStoreCubit &stores = p.registry.get<ActiveStoreCubit>();
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        QTRY_VERIFY(handler.hasListedStore(101));
        QCOMPARE(p.sim.seedOrders(2, 102), 2);
        const QList<qint64> heldBefore = p.pendingOf(102);
        QVERIFY(heldBefore.size() >= 2);

        QVERIFY(p.dropAndHold());
        // The owner picks the other store on the side bar's store card.
        QVERIFY(p.switchOnTheCard(102));
        QCOMPARE(stores.state().active->id, qint64(102));
        QVERIFY(!socket.isConnected());
        for (qint64 id : heldBefore)
            QTRY_VERIFY2_WITH_TIMEOUT(p.shown(QStringLiteral("order-card-%1").arg(id)), qPrintable(QString::number(id)), 10000);
        QTRY_VERIFY(handler.hasListedStore(102)); // the list the switch read, before the orders below
        QApplication::processEvents();
        test_support::WholeApp::saveTo(p.window.get(), QStringLiteral("switch_while_the_socket_is_away"));

        const Json newStore = p.sim.placeOrder(102);
        const Json oldStore = p.sim.placeOrder(101);
        p.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(newStore, 102)) == 1, 40000); // an open may be stalled when it ends
        QTRY_VERIFY_WITH_TIMEOUT(socket.isSubscribed(kPresenceChannel)
                                     && socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("102"))),
                                 10000);
        // A live order after them: the alerts run their steps in turn.
        const Json live = p.sim.placeOrder(102);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(live, 102)) == 1, 10000);
        QTest::qWait(200);
        QCOMPARE(banners.keys(), (QStringList{keyOf(newStore, 102), keyOf(live, 102)}));
        QCOMPARE(banners.count(keyOf(oldStore, 101)), 0);
    }

    // The session ends (the platform's 401, or the owner's own sign-out) and the owner signs in
    // again onto the same store, in the same run; the platform gives the store list slowly, so
    // the socket's first connection comes before the store is settled. That session's first
    // outage alerts the order placed during it, once.
    void signInAgainThenADrop_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("listDelayMs");
        QTest::newRow("401, slow store list") << true << 1500;
        QTest::newRow("sign-out, slow store list") << false << 1500;
        QTest::newRow("401") << true << 0;
    }
    void signInAgainThenADrop()
    {
        QFETCH(bool, expired);
        QFETCH(int, listDelayMs);
        Program p(/*withBanner=*/false);
        Banners banners;
        QVERIFY(p.run());
        ActiveStoreCubit &stores = p.registry.get<ActiveStoreCubit>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        AuthSession &session = p.registry.get<AuthSession>();
        QNetworkAccessManager network;
        const QByteArray list = platformAnswer(p.sim, network, QStringLiteral("v4/stores"));
        QVERIFY(!list.isEmpty());

        if (expired) {
            p.sim.expireToken();
            QVERIFY(!QCoro::waitFor(stores.fetchStores()).isSuccess); // the 401 ends the session
        } else {
            QVERIFY(!errorOf(session.clear(), 10000));
        }
        QTRY_VERIFY_WITH_TIMEOUT(p.app()->router().location().startsWith(QLatin1String("/login"))
                                     && p.shown<QLineEdit>(QStringLiteral("login-phone")),
                                 kEventWaitMs);
        if (listDelayMs > 0)
            p.sim.pushAnswer("GET", QStringLiteral("/api/owner/v4/stores"), {.status = 200, .body = list, .delayMs = listDelayMs});
        QVERIFY(p.signInByHand());
        QTRY_VERIFY_WITH_TIMEOUT(socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("101"))), kEventWaitMs);
        QCOMPARE(stores.state().active->id, qint64(101));

        QVERIFY(p.dropAndHold());
        const Json missed = p.sim.placeOrder(101);
        p.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(missed)) == 1, 15000);
        const Json live = p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(live)) == 1, 10000);
        QTest::qWait(200);
        QCOMPARE(banners.keys(), (QStringList{keyOf(missed), keyOf(live)}));
    }

    // The owner switches away and back while the socket is away; an order of the first store
    // was placed before the switch. Back on that store, its list tells the order, which alerts
    // once, there and then; the socket's return and the next live order add only the live one.
    void switchAwayAndBackWhileTheSocketIsAway()
    {
        Program p(/*withBanner=*/false);
        Banners banners;
        QVERIFY(p.run());
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        QTRY_VERIFY_WITH_TIMEOUT(handler.hasListedStore(101), kEventWaitMs);
        const QList<qint64> listedBefore = p.pendingOf(101);

        QVERIFY(p.dropAndHold());
        const Json missed = p.sim.placeOrder(101);
        QVERIFY(p.switchOnTheCard(102));
        QTRY_VERIFY_WITH_TIMEOUT(handler.hasListedStore(102), kEventWaitMs);
        QVERIFY(p.switchOnTheCard(101));
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(missed)) == 1, kEventWaitMs);
        QVERIFY(!socket.isConnected());

        p.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("101"))), kEventWaitMs);
        const Json live = p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(live)) == 1, kEventWaitMs);
        QCOMPARE(banners.keys(), (QStringList{keyOf(missed), keyOf(live)}));
        for (qint64 id : listedBefore)
            QCOMPARE(banners.count(QStringLiteral("101:online:%1").arg(id)), 0);
    }

    // The session ends while the socket is away (the owner's sign-out, or the platform's 401);
    // an order was placed during the outage, another while nobody was signed in. The owner
    // signs in again, the socket still away: once the store is settled both alert, once each;
    // nothing listed before does, and the socket's return adds only the next live order.
    void newSessionOfTheSameOwnerHearsWhatCame_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("sign-out") << false;
        QTest::newRow("401") << true;
    }
    void newSessionOfTheSameOwnerHearsWhatCame()
    {
        QFETCH(bool, expired);
        Program p(/*withBanner=*/false);
        Banners banners;
        QVERIFY(p.run());
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        ActiveStoreCubit &stores = p.registry.get<ActiveStoreCubit>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        QTRY_VERIFY_WITH_TIMEOUT(handler.hasListedStore(101), kEventWaitMs);
        const QList<qint64> listedBefore = p.pendingOf(101);

        QVERIFY(p.dropAndHold());
        const Json duringOutage = p.sim.placeOrder(101);
        if (expired) {
            p.sim.expireToken();
            QVERIFY(!QCoro::waitFor(stores.fetchStores()).isSuccess); // the 401 ends the session
        } else {
            QVERIFY(!errorOf(p.registry.get<AuthSession>().clear(), kEventWaitMs));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!handler.isInitialized(), kEventWaitMs);
        const Json signedOut = p.sim.placeOrder(101);
        QVERIFY(p.signInByHand());
        QCOMPARE(stores.state().active->id, qint64(101));
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(duringOutage)) == 1 && banners.count(keyOf(signedOut)) == 1, kEventWaitMs);
        QVERIFY(!socket.isConnected());

        p.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("101"))), kEventWaitMs);
        const Json live = p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(live)) == 1, kEventWaitMs);
        QCOMPARE(banners.keys().size(), 3);
        QCOMPARE(banners.keys().last(), keyOf(live));
        for (qint64 id : listedBefore)
            QCOMPARE(banners.count(QStringLiteral("101:online:%1").arg(id)), 0);
    }

    // The platform fails the authorisation of the active store's channel on the first
    // connection (403, 500, a dropped request, no answer in time): the channel is asked for
    // again on the same connection, the failure logged once; an order placed meanwhile, whose
    // event went to nobody, alerts once the channel is joined; the next order comes live.
    void failedAuthorisationIsAskedAgain_data()
    {
        QTest::addColumn<int>("status"); // 0: dropped; -1: answered too late
        QTest::newRow("403") << 403;
        QTest::newRow("500") << 500;
        QTest::newRow("dropped") << 0;
        QTest::newRow("timed out") << -1;
    }
    void failedAuthorisationIsAskedAgain()
    {
        QFETCH(int, status);
        WebSocketSettings settings = Chain::holdSettings();
        settings.authFailureRetryStep = 50ms;
        settings.authFailureRetryCap = 200ms;
        if (status < 0) {
            settings.authTryTimeout = 300ms;
            settings.authRetryStep = 20ms;
        }
        Chain c(settings);
        rt_test::LogCounter failedOnce(QStringLiteral("authorising private-orders.101 failed"));
        const QString channel = WebSocketManager::channelName(QStringLiteral("101"));
        owner_sim::ScriptedAnswer failure{.status = status > 0 ? status : 200, .body = R"({"message":"no"})",
                                          .delayMs = status < 0 ? 600000 : 0, .drop = status == 0};
        c.sim.failAuthorisations(channel, failure, -1);
        c.begin();
        // Listed at the start and once the first connection was up: the order below can come
        // only by its event or by a later read.
        QTRY_VERIFY_WITH_TIMEOUT(c.handler.hasListedStore(101) && c.socket->isConnected() && c.pendingReads() >= 2, kEventWaitMs);
        const QString socketId = *c.socket->socketId();
        // Asked again on this connection: the first failure did not end it.
        QTRY_VERIFY_WITH_TIMEOUT(c.authRequests(channel, socketId) >= 2 * settings.authTries + 1, kEventWaitMs);
        QVERIFY(!c.socket->takesEventsOf(channel));
        const Json missed = c.sim.placeOrder(101);
        c.sim.failAuthorisations(channel, failure, 0);
        QTRY_VERIFY_WITH_TIMEOUT(c.shownKeys() == QStringList{keyOf(missed)}, kEventWaitMs);
        QCOMPARE(c.socket->socketId(), socketId);
        QVERIFY(c.delayAttempts.isEmpty());
        QCOMPARE(failedOnce.count(), 1);

        const Json live = c.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(c.shownKeys() == (QStringList{keyOf(missed), keyOf(live)}), kEventWaitMs);
        QCOMPARE(c.log.count(QStringLiteral("sound")), 2);
    }

    // The server leaves the active store's subscribe frames unanswered and the channel not
    // joined until it confirms one sent again: an order placed before that confirmation,
    // whose event went to nobody, alerts once then, on the same connection; the next order
    // comes live.
    void subscriptionConfirmedOnlyWhenSentAgain()
    {
        WebSocketSettings settings = Chain::holdSettings();
        settings.confirmationTimeout = 500ms;
        settings.unconfirmedTries = 100; // how many the server leaves unanswered is the test's
        Chain c(settings);
        const QString channel = WebSocketManager::channelName(QStringLiteral("101"));
        c.sim.ignoreSubscriptions(channel, -1);
        c.begin();
        QTRY_VERIFY_WITH_TIMEOUT(c.handler.hasListedStore(101) && c.socket->isConnected() && c.pendingReads() >= 2, kEventWaitMs);
        const QString socketId = *c.socket->socketId();
        QTRY_VERIFY_WITH_TIMEOUT(c.subscribeFrames(channel, socketId).size() >= 2, kEventWaitMs);
        QVERIFY(!c.serverHas(channel));
        const Json missed = c.sim.placeOrder(101);
        c.sim.ignoreSubscriptions(channel, 0);
        QTRY_VERIFY_WITH_TIMEOUT(c.shownKeys() == QStringList{keyOf(missed)}, kEventWaitMs);
        QVERIFY(c.socket->isSubscribed(channel));
        QCOMPARE(c.socket->socketId(), socketId);
        QVERIFY(c.delayAttempts.isEmpty());

        const Json live = c.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(c.shownKeys() == (QStringList{keyOf(missed), keyOf(live)}), kEventWaitMs);
        QCOMPARE(c.log.count(QStringLiteral("sound")), 2);
    }

    // The connection freezes (the server sends nothing more, the TCP connection stays open)
    // just as the machine's clock is set back an hour: the silence is measured on the
    // monotonic clock, so 121 s of it end the connection, and the order placed meanwhile
    // alerts once on the next. Set forward an hour instead, the clock ends nothing.
    void silenceIsMeasuredOnTheMonotonicClock_data()
    {
        QTest::addColumn<int>("wallStepSeconds");
        QTest::newRow("clock set back an hour") << -3600;
        QTest::newRow("clock set forward an hour") << 3600;
    }
    void silenceIsMeasuredOnTheMonotonicClock()
    {
        QFETCH(int, wallStepSeconds);
        Chain c;
        QVERIFY(c.start());
        QTRY_VERIFY_WITH_TIMEOUT(c.handler.hasListedStore(101), kEventWaitMs);
        const QString socketId = *c.socket->socketId();
        c.clock.stepWall(std::chrono::seconds(wallStepSeconds));
        if (wallStepSeconds > 0) {
            // Many silence checks, none of which finds the connection dead.
            const int reads = c.clock.elapsedReads;
            QTRY_VERIFY_WITH_TIMEOUT(c.clock.elapsedReads >= reads + 20, kEventWaitMs);
            QCOMPARE(c.socket->socketId(), socketId);
            QVERIFY(c.delayAttempts.isEmpty());
            return;
        }
        c.sim.setSocketFault(owner_sim::SocketFault::Freeze, true);
        const Json missed = c.sim.placeOrder(101);
        c.clock.advance(121s);
        QTRY_VERIFY_WITH_TIMEOUT(c.shownKeys() == QStringList{keyOf(missed)}, kEventWaitMs);
        QVERIFY(c.socket->socketId() != socketId);
        QCOMPARE(c.delayAttempts, QList<qint64>{0});
    }
    // The owner switches to store 102 while the socket is away, and 102's first reads of the
    // pending list fail: the orders 102 had waiting stay silent once a list comes, while an
    // order placed during the failures and one placed after the socket is back alert once each.
    void aStoresFirstReadsFailWhileTheSocketIsAway()
    {
        Program p(/*withBanner=*/false);
        Banners banners;
        QCOMPARE(p.sim.seedOrders(2, 102, Json{{"created_at", shownMinutesAgo(10)}}), 2);
        QVERIFY(p.run());
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        QTRY_VERIFY_WITH_TIMEOUT(handler.hasListedStore(101), kEventWaitMs);
        const QList<qint64> waiting = p.pendingOf(102);
        QVERIFY(waiting.size() >= 2);

        QVERIFY(p.dropAndHold());
        p.sim.failPendingReads(102, kServerError, -1);
        const int readsBefore = p.pendingReads();
        QVERIFY(p.switchOnTheCard(102));
        const Json during = p.sim.placeOrder(102);
        QTRY_VERIFY_WITH_TIMEOUT(p.pendingReads() >= readsBefore + 3, kEventWaitMs); // the retries meet the failure too
        QVERIFY(!handler.hasListedStore(102));
        p.sim.failPendingReads(102, kServerError, 0);
        QTRY_VERIFY_WITH_TIMEOUT(handler.hasListedStore(102), kEventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(during, 102)) == 1, kEventWaitMs);

        p.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("102"))), kEventWaitMs);
        const Json after = p.sim.placeOrder(102);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(after, 102)) == 1, kEventWaitMs);
        QTest::qWait(200);
        QCOMPARE(banners.keys(), (QStringList{keyOf(during, 102), keyOf(after, 102)}));
        for (qint64 id : waiting)
            QCOMPARE(banners.count(QStringLiteral("102:online:%1").arg(id)), 0);
    }

    // The program starts with the socket refused and the first reads of the pending list
    // failing: the orders waiting at start stay silent; the order placed meanwhile alerts
    // once, before the socket is back, and once more nothing when it is.
    void startUpWhileTheFirstReadsFail()
    {
        Program p(/*withBanner=*/false);
        Banners banners;
        const QList<qint64> waiting = p.pendingOf(101);
        QVERIFY(!waiting.isEmpty());
        p.sim.setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        p.sim.failPendingReads(101, kServerError, -1);
        QVERIFY(p.runWithoutChannels());
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        const Json meanwhile = p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(p.pendingReads() >= 4, kEventWaitMs);
        QVERIFY(!handler.hasListedStore(101));
        p.sim.failPendingReads(101, kServerError, 0);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(meanwhile)) == 1, kEventWaitMs);
        QVERIFY(!socket.isConnected());

        p.reopen();
        QTRY_VERIFY_WITH_TIMEOUT(socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("101"))), kEventWaitMs);
        const Json live = p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(live)) == 1, kEventWaitMs);
        QTest::qWait(200);
        QCOMPARE(banners.keys(), (QStringList{keyOf(meanwhile), keyOf(live)}));
        for (qint64 id : waiting)
            QCOMPARE(banners.count(QStringLiteral("101:online:%1").arg(id)), 0);
    }

    // The platform refuses every subscribe of the active store's channel: the refusal is
    // logged once, the channel asked again on the same connection, and meanwhile the store's
    // pending list is read every half minute, so the order placed then alerts within it; once
    // the platform takes the channel, the next order comes live. Then the owner switches to
    // store 102, whose channel is refused too: both its next orders alert.
    void aRefusedStoreChannelStillAlerts()
    {
        Program p(/*withBanner=*/false);
        Banners banners;
        velmora::test::CategoryLog socketLog("velmora.realtime.socket");
        const QString channel101 = WebSocketManager::channelName(QStringLiteral("101"));
        const QString channel102 = WebSocketManager::channelName(QStringLiteral("102"));
        p.sim.refuseSubscriptions(channel101, -1);
        QVERIFY(p.runWithoutChannels());
        RealtimeEventHandler &handler = p.registry.get<RealtimeEventHandler>();
        WebSocketService &socket = p.registry.get<WebSocketService>();
        QTRY_VERIFY_WITH_TIMEOUT(handler.hasListedStore(101) && socket.isRefused(channel101)
                                     && socket.isSubscribed(channel102),
                                 kEventWaitMs);
        const QString socketId = *socket.socketId();
        QElapsedTimer placed;
        const Json refused = p.sim.placeOrder(101);
        placed.start();
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(refused)) == 1, kEventWaitMs);
        qInfo().noquote() << "the order of the refused channel alerted after" << placed.elapsed() << "ms";
        QCOMPARE(socket.socketId(), socketId);
        QCOMPARE(socketLog.holding(QStringLiteral("subscription refused: ") + channel101).size(), 1);

        p.sim.refuseSubscriptions(channel101, 0);
        QTRY_VERIFY_WITH_TIMEOUT(socket.isSubscribed(channel101), kEventWaitMs);
        QCOMPARE(socket.socketId(), socketId);
        const Json live = p.sim.placeOrder(101);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(live)) == 1, kEventWaitMs);

        // Store 102's channel refused from the next connection on; the owner turns to it.
        p.sim.refuseSubscriptions(channel102, -1);
        p.sim.dropAllSockets();
        QTRY_VERIFY_WITH_TIMEOUT(socket.socketId() && *socket.socketId() != socketId && socket.isRefused(channel102)
                                     && socket.isSubscribed(channel101),
                                 kEventWaitMs);
        QVERIFY(p.switchOnTheCard(102));
        QTRY_VERIFY_WITH_TIMEOUT(handler.hasListedStore(102), kEventWaitMs);
        const Json first = p.sim.placeOrder(102);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(first, 102)) == 1, kEventWaitMs);
        const Json second = p.sim.placeOrder(102);
        QTRY_VERIFY_WITH_TIMEOUT(banners.count(keyOf(second, 102)) == 1, kEventWaitMs);
        QTest::qWait(200);
        QCOMPARE(banners.keys(), (QStringList{keyOf(refused), keyOf(live), keyOf(first, 102), keyOf(second, 102)}));
    }
};

QTEST_MAIN(TstOrderAlertsFlow)
#include "tst_order_alerts_flow.moc"
