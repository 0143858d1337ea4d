// Realtime client figures over loopback.
//
// 1. Latency: the simulator (in this process) publishes "order.placed" on a store channel; the
//    time until RealtimeCore emits the RealtimeEvent, one event at a time, median and 99th
//    percentile over --events events (default 1000), for "data" as a JSON text and as an object.
// 2. Idle: the client connected to an owner-sim process (so that only the client's work is
//    counted here) for --idle-minutes of simulated time (default 10), with the clock, the
//    silence check and the server's pings running --scale times faster (default 100): CPU time
//    and resident memory of this process.
//
// Usage: bench_realtime [--events N] [--idle-minutes M] [--scale S] [--sim PATH]

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/services/realtime/realtime_core.h"
#include "core/services/websocket/network_connectivity.h"
#include "core/services/websocket/websocket_auth_service.h"
#include "core/services/websocket/websocket_manager.h"
#include "core/services/websocket/websocket_service.h"
#include "core/session/token_storage.h"

#include "owner_sim/simulator.h"

#include "bench_support.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmora;
using namespace velmora::bench;
using namespace std::chrono_literals;

namespace {

// Gives a constant answer, so the client's view of its connectivity does not depend on the network
// interfaces of the machine that runs the bench.
class AlwaysOnline final : public NetworkConnectivity {
public:
    [[nodiscard]] QList<ConnectionKind> current() const override { return {ConnectionKind::ethernet}; }
};

// User plus system time of this process since it started, over all its threads; callers subtract
// two readings. A child process is not included, which keeps the owner-sim process out of the idle
// figure. For example, 1 s 250000 us of user time and 0 s 500000 us of system time give 1 + 0.75 =
// 1.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The client as the registry builds it, pointed at one simulator.
struct Client {
    // The order of the members matters: each is built on ones above it, and destruction runs in
    // reverse, so the core goes first and the network manager last.
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    std::unique_ptr<GlobalApiService> global;
    std::unique_ptr<WebsocketAuthService> auth;
    std::unique_ptr<WebSocketService> socket;
    std::unique_ptr<WebSocketManager> manager;
    std::unique_ptr<RealtimeCore> core;

    Client(const QUrl &root, const QString &socketUrl, const QString &token, WebSocketSettings settings, ElapsedSource elapsed)
    {
        // Stored under TokenStorage's own key before any service is built, so the client needs no
        // sign-in of its own.
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
        global = std::make_unique<GlobalApiService>(network, root, tokens);
        auth = std::make_unique<WebsocketAuthService>(*global);
        WebSocketService::Options o;
        o.url = socketUrl;
        o.settings = settings;
        o.elapsed = std::move(elapsed);
        o.connectivity = std::make_shared<AlwaysOnline>();
        socket = std::make_unique<WebSocketService>(*auth, o);
        manager = std::make_unique<WebSocketManager>(*socket);
        // The core gets a callback that ignores its argument and completes at once, so nothing
        // done there enters the figures. The inner lambda is the coroutine; it captures nothing,
        // so its task does not depend on the temporary lambda object.
        core = std::make_unique<RealtimeCore>(*socket, [](std::optional<qint64>) -> QCoro::Task<void> {
            return []() -> QCoro::Task<void> { co_return; }();
        });
    }

    // Starts the three tasks without awaiting them, then waits up to 10 s for the subscriptions
    // themselves. The result is true only once the catalogue channel and the channel of each given
    // store are subscribed; with an empty list the catalogue channel alone decides.
    bool start(const QStringList &stores)
    {
        runDetached(manager->init());
        runDetached(core->init());
        runDetached(manager->subscribeToAllStores(stores));
        return waitUntil(
            [&] {
                if (!socket->isSubscribed(kCatalogChannel))
                    return false;
                for (const QString &id : stores)
                    if (!socket->isSubscribed(WebSocketManager::channelName(id)))
                        return false;
                return true;
            },
            10000);
    }
};

// Sends one event at a time over a single connection and goes on only when it has arrived, so no
// event queues behind another. Sender and receiver share this process, so the figure covers both
// sides. Only a failed start, a missing subscription or a lost event gives a non-zero result; the
// times are printed without a limit.
int latency(int events)
{
    owner_sim::Options options;
    options.pingIntervalMs = 0;
    owner_sim::Simulator sim(options);
    if (sim.start(0) == 0) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    Client client(sim.baseUrl(), sim.socketUrl().toString() + sim.appKey(), sim.signIn(), WebSocketSettings{},
                  steadyElapsed());
    if (!client.start({QStringLiteral("101")})) {
        std::fprintf(stderr, "client did not subscribe\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 publishedAt = 0;
    qint64 expected = -1;
    double last = -1;
    QObject::connect(client.core.get(), &RealtimeEventSource::orderStream, [&](const RealtimeEvent &e) {
        // An event without an id reads as -2, which never equals `expected` (-1 before the first
        // publish, then 0 and up). The time is taken here, in the handler, so the delay until the
        // waiting loop notices it is not counted. 250,000 ns become 250 us.
        if (e.data.value("id", qint64(-2)) == expected)
            last = double(clock.nsecsElapsed() - publishedAt) / 1000.0;
    });

    for (const bool asObject : {false, true}) {
        sim.setEventDataAsObject(asObject);
        std::vector<double> micros;
        micros.reserve(size_t(events));
        for (int i = 0; i < events + 20; ++i) { // the first 20 warm up
            // Both are set before publishing: resetting `last` afterwards could erase an arrival
            // that had already been recorded.
            expected = i;
            last = -1;
            Json payload = {{"id", i}, {"order_id", i}, {"store_id", 101}, {"source", "online"},
                            {"store_name", "bench"}, {"status", "pending"}, {"delivery_method", "delivery"}};
            // Read after the payload is built, so that building it is not part of the latency.
            publishedAt = clock.nsecsElapsed();
            sim.publish(QStringLiteral("private-orders.101"), QStringLiteral("order.placed"), payload);
            if (!waitUntil([&] { return last >= 0; }, 5000)) {
                std::fprintf(stderr, "event %d never arrived\n", i);
                return 1;
            }
            // With 1000 events, i runs from 0 to 1019 and the samples from 20 on are kept, which
            // makes 1000. The second data form warms up again in the same way.
            if (i >= 20)
                micros.push_back(last);
        }
        std::printf("latency (data as %s), %d events: median %.0f us, p99 %.0f us, max %.0f us\n",
                    asObject ? "object" : "JSON text", events, percentile(micros, 0.5), percentile(micros, 0.99),
                    *std::max_element(micros.begin(), micros.end()));
    }
    return 0;
}

// Measures the connected client at rest. `minutes` and `scale` must be above zero, since both are
// used as divisors; main sees to that. The result depends on the socket id staying the same, while
// CPU time and memory are only reported.
int idle(double minutes, int scale, const QString &simPath)
{
    QProcess simulator;
    // Only the error channel is forwarded; standard output stays readable here, because its first
    // line carries the port.
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(simPath, {QStringLiteral("--ping-interval"), QString::number(60000 / scale)});
    if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
        return 1;
    }
    const int port = simulator.readLine().trimmed().toInt();
    const QUrl root(QStringLiteral("http://127.0.0.1:%1").arg(port));

    QNetworkAccessManager nam;
    QNetworkRequest signInRequest(root.resolved(QUrl(QStringLiteral("/__sim/sign-in"))));
    signInRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = nam.post(signInRequest, QByteArray("{}"));
    waitUntil([&] { return reply->isFinished(); }, 5000);
    const std::optional<Json> answer = parseJson(reply->readAll());
    reply->deleteLater();
    const QString token = answer ? stringMember(*answer, "token").value_or(QString()) : QString();

    // The product's intervals, run `scale` times faster, read through a clock that runs as fast.
    WebSocketSettings settings;
    // The shorter interval and the faster clock cancel out for the client. At scale 100, an
    // interval of 30 s would become 300 ms of real time, during which the clock below advances by
    // 30,000 ms.
    settings.keepAliveInterval = settings.keepAliveInterval / scale;
    QElapsedTimer real;
    real.start();
    // Holds `real` by reference, so `real` has to be declared before the client that reads this
    // clock and thus outlive it.
    ElapsedSource fast = [&real, scale] { return real.elapsed() * scale; };

    Client client(root, QStringLiteral("ws://127.0.0.1:%1/app/").arg(port) + QString::fromLatin1(owner_sim::kDefaultAppKey),
                  token, settings, fast);
    if (!client.start({QStringLiteral("101"), QStringLiteral("102")})) {
        std::fprintf(stderr, "client did not subscribe\n");
        simulator.terminate();
        simulator.waitForFinished(3000);
        return 1;
    }
    // Kept for comparison at the end, to tell whether the idle figures belong to one unbroken
    // connection.
    const std::optional<QString> socketId = client.socket->socketId();
    {
        // Lets work left over from connecting and subscribing run for half a second, so that it
        // falls before the baseline readings.
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const qint64 rssBefore = residentKiB().value_or(-1);
    const double cpuBefore = cpuSeconds();
    // 10 simulated minutes at scale 100 take 10 * 60000 / 100 = 6000 ms of real time.
    const qint64 wallMs = qint64(minutes * 60000.0 / scale);
    qint64 rssPeak = rssBefore;
    QEventLoop loop;
    QTimer sample;
    // The peak is the highest of the readings taken once per real second, so a shorter rise
    // between two of them does not show. A failed reading counts as -1 and cannot raise it.
    QObject::connect(&sample, &QTimer::timeout, [&rssPeak] { rssPeak = std::max(rssPeak, residentKiB().value_or(-1)); });
    sample.start(1000);
    QTimer::singleShot(wallMs, &loop, &QEventLoop::quit);
    loop.exec(); // sleeps between the client's own timers and frames
    // Taken right after the loop ends, before the last memory reading and the printing add CPU
    // time of their own.
    const double cpu = cpuSeconds() - cpuBefore;
    const qint64 rssAfter = residentKiB().value_or(-1);
    std::printf("idle %.0f simulated minutes (%lld ms at %dx): CPU %.3f s (%.4f s per simulated minute), "
                "RSS %lld KiB before, %lld KiB after, %lld KiB peak, same socket: %s\n",
                minutes, qlonglong(wallMs), scale, cpu, cpu / minutes, qlonglong(rssBefore), qlonglong(rssAfter),
                qlonglong(rssPeak), client.socket->socketId() == socketId ? "yes" : "no");

    simulator.terminate();
    simulator.waitForFinished(3000);
    return client.socket->socketId() == socketId ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption eventsOpt(QStringLiteral("events"), QStringLiteral("Events to time."), QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption minutesOpt(QStringLiteral("idle-minutes"), QStringLiteral("Simulated idle minutes (0 = skip)."),
                                        QStringLiteral("M"), QStringLiteral("10"));
    const QCommandLineOption scaleOpt(QStringLiteral("scale"), QStringLiteral("Simulated seconds per real second."),
                                      QStringLiteral("S"), QStringLiteral("100"));
    const QCommandLineOption simOpt(QStringLiteral("sim"), QStringLiteral("The owner-sim executable."), QStringLiteral("PATH"),
                                    QStringLiteral(VELMORA_OWNER_SIM_PATH));
    parser.addOptions({eventsOpt, minutesOpt, scaleOpt, simOpt});
    parser.addHelpOption();
    parser.process(app);

    // A failed latency run ends the program with its code, and the idle part is not started.
    if (const int rc = latency(parser.value(eventsOpt).toInt()); rc != 0)
        return rc;
    const double minutes = parser.value(minutesOpt).toDouble();
    // Text that is not a number converts to 0, so it skips the idle run just as 0 does. A scale
    // below 1 is raised to 1, which means real time.
    if (minutes > 0)
        return idle(minutes, std::max(1, parser.value(scaleOpt).toInt()), parser.value(simOpt));
    return 0;
}
