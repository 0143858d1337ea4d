// New-order alert latency over loopback: the simulator (in this process) places an order
// ("order.placed", a new id each time, one after another); the time until the alert
// player is playing and the banner window is visible with that order, through the real
// socket client, realtime core, event handler, AudioService and banner window. The first
// order (players and window warming up) is reported apart; then median, 99th percentile
// and maximum over --orders orders (default 200). Budget 50 ms at the 99th percentile.
//
// Usage: bench_alerts [--orders N] [--gap MS]     (offscreen unless QT_QPA_PLATFORM says otherwise;
//        run it under tests/support/pulse-run.sh for a real sound server)

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/services/audio/audio_service.h"
#include "core/services/notification/app_notification_service.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/realtime/realtime_core.h"
#include "core/services/realtime/realtime_event_handler.h"
#include "core/services/websocket/network_connectivity.h"
#include "core/services/websocket/websocket_auth_service.h"
#include "core/services/websocket/websocket_manager.h"
#include "core/services/websocket/websocket_service.h"
#include "core/session/token_storage.h"
#include "host/order_banner_host.h"
#include "host/order_banner_window.h"
#include "ui/theme/app_theme.h"

#include "owner_sim/simulator.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Wires the client stack by hand around a signed-in token, with two small stubs for connectivity
// and notifications, and measures it in one loop. The client must hold both channel subscriptions
// before the first order. Two signal handlers then stamp the player's start and the banner's
// appearance on one shared clock, and the loop clears both stamps, places an order and waits until
// both are set again. The later stamp decides the figure. The exit code is 0 within budget, 2 over
// it and 1 when a step fails.
class AlwaysOnline final : public NetworkConnectivity {
public:
    [[nodiscard]] QList<ConnectionKind> current() const override { return {ConnectionKind::ethernet}; }
};

// The fallback is not measured here; a banner that fails to show ends the run.
class NoNotifications final : public AppNotificationService {
public:
    QCoro::Task<void> init() override { co_return; }
    QCoro::Task<void> show(QString, QString, std::optional<QString>) override
    {
        // A QCoro task runs as soon as it is called, so the exit happens even if nobody awaits the
        // result. The unreachable co_return is what makes this body a coroutine.
        std::fprintf(stderr, "the banner failed and a notification was asked for\n");
        std::exit(1);
        co_return;
    }
    void setOnNotificationTap(TapHandler) override {}
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which picks the platform plugin from this
    // variable.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppTheme(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("orders"), QStringLiteral("Orders measured (after the first)."), QStringLiteral("N"),
                      QStringLiteral("200")});
    parser.addOption({QStringLiteral("gap"),
                      QStringLiteral("Pause between orders in ms (longer than the sound: each alert starts a stopped player)."),
                      QStringLiteral("MS"), QStringLiteral("0")});
    parser.process(app);
    // toInt gives 0 for text that is no number, so the floor of 1 also covers bad input. It keeps
    // millis non-empty, which the max_element dereference at the end relies on.
    const int orders = std::max(1, parser.value(QStringLiteral("orders")).toInt());
    const int gapMs = std::max(0, parser.value(QStringLiteral("gap")).toInt());

    owner_sim::Options options;
    options.pingIntervalMs = 0;
    owner_sim::Simulator sim(options);
    if (sim.start(0) == 0) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }

    QNetworkAccessManager network;
    MemorySecureStore secure;
    secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
    TokenStorage tokens{secure};
    GlobalApiService global(network, sim.baseUrl(), tokens);
    WebsocketAuthService auth(global);
    WebSocketService::Options socketOptions;
    socketOptions.url = sim.socketUrl().toString() + sim.appKey();
    socketOptions.connectivity = std::make_shared<AlwaysOnline>();
    WebSocketService socket(auth, socketOptions);
    WebSocketManager manager(socket);
    // The callback finishes at once and does nothing. The inner lambda captures nothing, so its
    // coroutine needs no state from the closure that is gone by then.
    RealtimeCore core(socket, [](std::optional<qint64>) -> QCoro::Task<void> {
        return []() -> QCoro::Task<void> { co_return; }();
    });

    QElapsedTimer made;
    made.start();
    std::unique_ptr<AudioService> audio = AudioService::create();
    const qint64 playersMs = made.elapsed();
    // Restarted so that the window's figure leaves out the time spent on the players.
    made.restart();
    OrderBannerHost host;
    const qint64 windowMs = made.elapsed();
    WindowsOrderBanner::attachChannel(&host);
    NoNotifications notifications;
    RealtimeEventHandler handler(core, *audio, notifications);

    runDetached(manager.init());
    handler.init();
    runDetached(manager.subscribeToAllStores({QStringLiteral("101")}));
    // An order placed before both channels are subscribed could miss its event, and its wait would
    // then run out.
    if (!waitUntilIdle([&] { return socket.isSubscribed(kCatalogChannel) && socket.isSubscribed(WebSocketManager::channelName(QStringLiteral("101"))); },
                   10000)) {
        std::fprintf(stderr, "client did not subscribe\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 placedAt = 0;
    qint64 playingAt = -1;
    qint64 shownAt = -1;
    QString expected;
    QObject::connect(&audio->alertPlayer(), &SoundPlayer::started, [&] { playingAt = clock.nsecsElapsed(); });
    // Only the order now awaited counts; a late banner of an earlier one leaves shownAt at -1.
    QObject::connect(&host, &OrderBannerHost::bannerShown, [&](const QString &orderId) {
        if (orderId == expected)
            shownAt = clock.nsecsElapsed();
    });

    std::vector<double> millis;
    double first = -1;
    // Runs orders + 1 times: with the default 200, 201 orders are placed, and the first stays out
    // of millis.
    for (int i = 0; i <= orders; ++i) {
        // The condition never holds, so this waits out the whole gap.
        if (gapMs > 0 && i > 0)
            waitUntilIdle([] { return false; }, gapMs);
        // -1 means not seen yet; without the reset, the last round's banner stamp would satisfy
        // this wait.
        playingAt = -1;
        shownAt = -1;
        // Taken before placeOrder, so the simulator's own work on the order is part of the figure.
        placedAt = clock.nsecsElapsed();
        const owner_sim::Json order = sim.placeOrder(101);
        // The id is known only after placing. The key is store, source and id: order 7 becomes
        // 101:online:7.
        expected = QStringLiteral("101:online:%1").arg(order["id"].get<qint64>());
        // A playingAt of -1 is below any placedAt, so the test also covers a player that has not
        // started.
        if (!waitUntilIdle([&] { return playingAt >= placedAt && shownAt >= 0 && host.window().isVisible(); }, 5000)) {
            std::fprintf(stderr, "order %d: %s\n", i, playingAt < placedAt ? "the alert did not start" : "no banner");
            return 1;
        }
        // The slower of the two ends the measurement, in ns turned to ms: placed at 2,000,000,
        // playing at 14,000,000 and shown at 20,000,000 gives 18 ms.
        const double ms = double(std::max(playingAt, shownAt) - placedAt) / 1e6;
        if (i == 0)
            first = ms;
        else
            millis.push_back(ms);
    }
    std::printf("players made in %lld ms, banner window in %lld ms; first order %.2f ms\n", qlonglong(playersMs),
                qlonglong(windowMs), first);
    std::printf("order placed -> alert playing and banner shown, %d orders %d ms apart: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                orders, gapMs, percentile(millis, 0.5), percentile(millis, 0.99), *std::max_element(millis.begin(), millis.end()));
    // The host is a local of main, so it is detached while it still exists.
    WindowsOrderBanner::attachChannel(nullptr);
    return percentile(millis, 0.99) <= 50.0 ? 0 : 2;
}
