// Orders figures against the simulator over loopback.
//
// 1. Memory: the resident size of this process (the client's core, without screens) with
//    --orders today orders (default 500) loaded into the orders holder, from an owner-sim
//    process so that the simulator's own data is not counted.
// 2. Parsing: the bytes of a 200-order today answer and of a 20-order history page, as the
//    simulator sends them, to QList<OrderSummary>: median and maximum of --runs runs (200).
// 3. Refresh bursts: 50 refresh requests in one turn, and one every 10 ms for 500 ms, at a
//    simulator latency of 0 and 50 ms: how many pairs of today requests went out, and the
//    time from the last request until the holder settled (no timer, no load, and both lists
//    equal to the server's, which gained an order just before the last request).
//
// Usage: bench_orders [--runs N] [--orders N] [--sim PATH]

#include "core/data/seen_queue_storage.h"
#include "core/network/api_service.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/data/order_repository_impl.h"

#include "owner_sim/simulator.h"

#include "bench_support.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmora;
using namespace velmora::bench;

namespace {

// A blocking request of the simulator's, with the bearer token when one is given.
QByteArray fetch(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &method = "GET",
                 const QByteArray &body = {}, const QString &token = {})
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    waitUntil([reply] { return reply->isFinished(); }, 20000);
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

// The client's side: the owner API client, the repository, the seen queue and the holder.
struct Client {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    AuthSession session;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<OrderRepositoryImpl> repository;
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<SeenQueuePrefs> queue;
    std::unique_ptr<OrdersCubit> cubit;

    Client(const QUrl &apiBase, const QString &token)
    {
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
        session.setHasToken(true);
        api = std::make_unique<ApiService>(network, apiBase, tokens, session);
        repository = std::make_unique<OrderRepositoryImpl>(*api);
        preferences = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
        queue = std::make_unique<SeenQueuePrefs>(*preferences);
        cubit = std::make_unique<OrdersCubit>(*repository, *queue);
    }
};

int memory(int orders, const QString &simPath)
{
    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(simPath, {QStringLiteral("--port"), QStringLiteral("0")});
    if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
        return 1;
    }
    const int port = simulator.readLine().trimmed().toInt();
    const QUrl root(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QNetworkAccessManager nam;
    const std::optional<Json> signedIn = parseJson(fetch(nam, root.resolved(QUrl(QStringLiteral("/__sim/sign-in"))), "POST", "{}"));
    const QString token = signedIn ? stringMember(*signedIn, "token").value_or(QString()) : QString();
    // The seed has 7 orders of store 101 today: 4 pending, 3 accepted.
    const QByteArray seed = dumpJson(Json{{"count", std::max(0, orders - 7)}, {"store_id", 101}});
    fetch(nam, root.resolved(QUrl(QStringLiteral("/__sim/orders/bulk"))), "POST", seed);

    int code = 0;
    {
        Client client(root.resolved(QUrl(QStringLiteral("/api/owner/"))), token);
        // Warm-up with the short accepted list: the connection and the first allocations.
        QCoro::waitFor(client.cubit->fetchTodayAccepted());
        pause(300);
        const qint64 before = residentKiB().value_or(-1);
        QCoro::waitFor(client.cubit->fetchTodayOrders());
        const bool loaded = client.cubit->state().stateStatus == StateStatus::success
                            && client.cubit->state().pendingCount() + client.cubit->state().acceptedCount() >= orders;
        pause(300);
        const qint64 after = residentKiB().value_or(-1);
        std::printf("memory: %d today orders in the holder (%d pending, %d accepted): RSS %lld KiB "
                    "(%lld KiB before the load, %+lld KiB for the orders)%s\n",
                    client.cubit->state().pendingCount() + client.cubit->state().acceptedCount(),
                    client.cubit->state().pendingCount(), client.cubit->state().acceptedCount(), qlonglong(after),
                    qlonglong(before), qlonglong(after - before), loaded ? "" : " [load did not finish]");
        code = loaded ? 0 : 1;
    }
    simulator.terminate();
    simulator.waitForFinished(3000);
    return code;
}

int parsing(int runs)
{
    owner_sim::Simulator sim;
    if (sim.start(0) == 0) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    sim.seedOrders(60, 101, Json::object(), 30); // a history of a month, a few of them today
    const QString token = sim.signIn();
    QNetworkAccessManager nam;
    const QUrl todayUrl = sim.apiBaseUrl().resolved(QUrl(QStringLiteral("v4/orders/today/pending")));
    const std::optional<Json> before = parseJson(fetch(nam, todayUrl, "GET", {}, token));
    sim.seedOrders(200 - int((*before)["data"].size()), 101); // 200 pending today
    const QByteArray today = fetch(nam, todayUrl, "GET", {}, token);
    const QByteArray history = fetch(
        nam, sim.apiBaseUrl().resolved(QUrl(QStringLiteral("v4/orders?page=1&per_page=20&status&from&to&type=history"))),
        "GET", {}, token);

    auto measure = [runs](const char *what, const QByteArray &bytes, bool page) {
        std::vector<double> ms;
        qsizetype count = 0;
        for (int i = 0; i < runs + 10; ++i) { // the first 10 warm up
            QElapsedTimer t;
            t.start();
            const std::optional<Json> body = parseJson(bytes);
            const QList<OrderSummary> orders = page ? OrderRepositoryImpl::readOrderPage(*body).data
                                                    : OrderRepositoryImpl::readOrderList(*body);
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            count = orders.size();
            if (i >= 10)
                ms.push_back(elapsed);
        }
        std::printf("parse %s: %lld orders, %lld bytes: median %.3f ms, max %.3f ms over %d runs\n", what,
                    qlonglong(count), qlonglong(bytes.size()), percentile(ms, 0.5), *std::max_element(ms.begin(), ms.end()), runs);
        return count;
    };
    const qsizetype todayCount = measure("today answer", today, false);
    const qsizetype pageCount = measure("history page", history, true);
    return todayCount == 200 && pageCount == 20 ? 0 : 1;
}

// The keys of a list, for comparing the holder's lists with the server's.
QStringList keys(const QList<OrderSummary> &orders)
{
    QStringList out;
    for (const OrderSummary &o : orders)
        out << o.key();
    return out;
}

int burst(int latencyMs, bool spread)
{
    owner_sim::Options options;
    options.latencyMs = latencyMs;
    options.pingIntervalMs = 0;
    owner_sim::Simulator sim(options);
    if (sim.start(0) == 0)
        return 1;
    Client client(sim.apiBaseUrl(), sim.signIn());
    OrdersCubit &cubit = *client.cubit;
    QCoro::waitFor(cubit.fetchTodayOrders());
    sim.clearRequestLog();

    QElapsedTimer clock;
    clock.start();
    qint64 lastRequestAt = 0;
    for (int i = 0; i < 50; ++i) {
        if (i == 49)
            sim.placeOrder(101); // the server's lists change just before the last request
        cubit.requestRealtimeRefresh();
        lastRequestAt = clock.elapsed();
        if (spread) {
            const qint64 next = (i + 1) * 10;
            waitUntil([&] { return clock.elapsed() >= next; }, 1000);
        }
    }
    // Settled: nothing waits, nothing loads, and both lists are the server's.
    QList<OrderSummary> pending;
    QList<OrderSummary> accepted;
    {
        OrderRepositoryImpl probe(*client.api);
        pending = QCoro::waitFor(probe.getOrdersTodayPending()).data.value_or(QList<OrderSummary>{});
        accepted = QCoro::waitFor(probe.getOrdersTodayAccepted()).data.value_or(QList<OrderSummary>{});
    }
    const int probeRequests = 1;
    const bool settled = waitUntil(
        [&] {
            return !cubit.hasPendingRefresh() && cubit.state().stateStatus != StateStatus::loading
                   && keys(*cubit.state().pendingOrders) == keys(pending)
                   && keys(*cubit.state().acceptedOrders) == keys(accepted);
        },
        10000);
    const qint64 settledAfter = clock.elapsed() - lastRequestAt;
    int pairs = 0;
    for (const owner_sim::LoggedRequest &r : sim.requestLog())
        pairs += r.path == QLatin1String("/api/owner/v4/orders/today/pending") ? 1 : 0;
    pairs -= probeRequests;
    std::printf("burst of 50 %s, latency %d ms: %d request pair(s), settled %lld ms after the last request%s\n",
                spread ? "every 10 ms" : "in one turn", latencyMs, pairs, qlonglong(settledAfter),
                settled ? "" : " [did not settle]");
    return settled ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("parse runs"), QStringLiteral("N"), QStringLiteral("200"));
    QCommandLineOption orders(QStringLiteral("orders"), QStringLiteral("today orders for the memory figure"),
                              QStringLiteral("N"), QStringLiteral("500"));
    QCommandLineOption simPath(QStringLiteral("sim"), QStringLiteral("owner-sim executable"), QStringLiteral("PATH"),
                               QStringLiteral(VELMORA_OWNER_SIM_PATH));
    parser.addOptions({runs, orders, simPath});
    parser.process(app);

    int failures = 0;
    // First, before this process holds a simulator of its own.
    failures += memory(parser.value(orders).toInt(), parser.value(simPath));
    failures += parsing(parser.value(runs).toInt());
    for (int latency : {0, 50})
        for (bool spread : {false, true})
            failures += burst(latency, spread);
    return failures == 0 ? 0 : 1;
}
