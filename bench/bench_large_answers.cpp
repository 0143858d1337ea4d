// Large answers of the platform and the window's event loop, against an owner-sim process over
// loopback (so that serving the answers holds nothing of the loop measured):
//
// 1. Today's accepted list holding one order of 100,000 product lines (about 29 MB), loaded
//    into the orders page (OrdersScreen over OrdersCubit) at 1300 × 800.
// 2. 20,000 of today's pending orders loaded into the orders page, and the same list read as
//    the alerts read it at sign-in and after each reconnection (readPendingOrdersForAlerts).
// 3. A category of 50,000 products loaded into the products page.
//
// For each: the time from the request until the page holds the answer, the longest hold of
// the loop (the longest gap between two ticks of a 2 ms timer, less the time the loop's
// thread waited for a CPU that other work of the machine held) and the longest gap as is, the
// median of --runs runs (3) and the worst of all. Build it in the release preset for figures.
//
// Usage: bench_large_answers [--runs N] [--sim PATH]

#include "core/async/fire_and_forget.h"
#include "core/data/seen_queue_storage.h"
#include "core/network/api_service.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/data/order_repository_impl.h"
#include "features/orders/view/orders_screen.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/data/product_repository_impl.h"
#include "features/products/view/products_screen.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "support/loop_hold.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/network_image.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr qint64 kStore = 101;
constexpr qint64 kProductsCategory = 1;

QByteArray request(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &method = "GET",
                   const QByteArray &body = {}, const QString &token = {})
{
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = nam.sendCustomRequest(r, method, body);
    waitUntil([reply] { return reply->isFinished(); }, 60000);
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

struct Measure {
    double ms = -1; // request to the answer held; -1: never
    double holdMs = 0;
    double gapMs = 0;
};

// Runs `start` and the loop until `done`, measuring meanwhile.
Measure measure(const std::function<void()> &start, const std::function<bool()> &done)
{
    pause(200);
    const LoopGaps gaps;
    const test_support::LoopHoldProbe hold;
    QElapsedTimer clock;
    clock.start();
    start();
    const bool ended = waitUntilIdle(done, 120000);
    Measure m{ended ? double(clock.nsecsElapsed()) / 1e6 : -1, hold.longestMs(), gaps.longestMs()};
    pause(300); // what follows the answer (the old list let go) within the same figures
    m.holdMs = hold.longestMs();
    m.gapMs = gaps.longestMs();
    return m;
}

void report(const char *what, const std::vector<Measure> &runs)
{
    std::vector<double> ms, holds, gaps;
    double worstHold = 0;
    bool all = true;
    for (const Measure &m : runs) {
        ms.push_back(m.ms);
        holds.push_back(m.holdMs);
        gaps.push_back(m.gapMs);
        worstHold = std::max(worstHold, m.holdMs);
        all = all && m.ms >= 0;
    }
    std::printf("%s: held %.1f ms in %.0f ms (median of %zu), worst hold %.1f ms; longest gap as is %.1f ms%s\n", what,
                percentile(holds, 0.5), percentile(ms, 0.5), runs.size(), worstHold, percentile(gaps, 0.5),
                all ? "" : " (NOT ALL ENDED)");
    std::fflush(stdout);
}

// An answer of the simulator (`path` under the owner API, read with the token) grown: the
// first element of its list under `key` repeated `count` times, each changed by `vary`. The
// simulator itself would take longer to write such lists than the client waits.
QByteArray grown(QNetworkAccessManager &nam, const QUrl &root, const QString &token, const QString &path, const char *key,
                 int count, const std::function<void(Json &, int)> &vary)
{
    std::optional<Json> answer =
        parseJson(request(nam, root.resolved(QUrl(QStringLiteral("/api/owner/v4/") + path)), "GET", {}, token));
    if (!answer || !answer->contains(key) || (*answer)[key].empty())
        qFatal("no %s to grow", qPrintable(path));
    const Json first = (*answer)[key][0];
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json element = first;
        vary(element, i);
        list.push_back(std::move(element));
    }
    (*answer)[key] = std::move(list);
    return dumpJson(*answer);
}

// The next `count` answers of a path (without its query) of the owner API.
void script(QNetworkAccessManager &nam, const QUrl &root, const QString &path, const QByteArray &body, int count)
{
    request(nam, root.resolved(QUrl(QStringLiteral("/__sim/next-answers"))), "POST",
            dumpJson(Json{{"method", "GET"},
                          {"path", toStd(QStringLiteral("/api/owner/v4/") + path)},
                          {"body_text", body.toStdString()},
                          {"count", count}}));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyAppTheme(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs of each case"), QStringLiteral("N"),
                                  QStringLiteral("3"));
    QCommandLineOption simPath(QStringLiteral("sim"), QStringLiteral("owner-sim executable"), QStringLiteral("PATH"),
                               QStringLiteral(VELMORA_OWNER_SIM_PATH));
    parser.addOption(runsOption);
    parser.addOption(simPath);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(parser.value(simPath), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start the simulator\n");
        return 1;
    }
    const QUrl root(QStringLiteral("http://127.0.0.1:%1").arg(simulator.readLine().trimmed().toInt()));
    {
        QNetworkAccessManager control;
        const std::optional<Json> signedIn = parseJson(request(control, root.resolved(QUrl(QStringLiteral("/__sim/sign-in"))), "POST", "{}"));
        const QString token = signedIn ? stringMember(*signedIn, "token").value_or(QString()) : QString();
        const QByteArray accepted =
            grown(control, root, token, QStringLiteral("orders/today/accepted"), "data", 1, [](Json &order, int) {
                const Json line = order["products"][0];
                Json products = Json::array();
                for (int k = 0; k < 100000; ++k) {
                    Json l = line;
                    l["id"] = 500000 + k;
                    l["name"] = "پیتزا مخصوص با قارچ و پنیر اضافه شماره " + std::to_string(k);
                    products.push_back(std::move(l));
                }
                order["products"] = std::move(products);
            });
        const QByteArray pending = grown(control, root, token, QStringLiteral("orders/today/pending"), "data", 20000,
                                         [](Json &order, int i) { order["id"] = 700000 + i; });
        const QByteArray catalogue = grown(control, root, token, QStringLiteral("products?category_id=%1").arg(kProductsCategory),
                                           "products", 50000, [](Json &product, int i) {
                                               product["id"] = 800000 + i;
                                               product["name"] = "محصول آزمایشی " + std::to_string(i);
                                           });

        QTemporaryDir dir;
        QNetworkAccessManager network;
        MemorySecureStore secure;
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
        TokenStorage tokens{secure};
        AuthSession session;
        session.setHasToken(true);
        ApiService api(network, root.resolved(QUrl(QStringLiteral("/api/owner/"))), tokens, session);
        StoresRepositoryImpl storesRepository(api);
        ActiveStoreCubit stores(storesRepository);
        OrderRepositoryImpl orders(api);
        PreferenceStore preferences(dir.filePath(QStringLiteral("prefs.ini")));
        preferences.setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
        SeenQueuePrefs queue(preferences);
        ActiveStoreCubit *s = &stores;
        OrdersCubit cubit(orders, queue, [s] {
            const ActiveStoreState &st = s->state();
            return OrdersStoreContext{st.active ? std::optional<qint64>(st.active->id) : std::nullopt, st.isSwitchLoading};
        });
        QCoro::waitFor(stores.fetchStores());
        NetworkImage::setNetwork(&network);

        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1300, 800);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *page = new OrdersScreen(cubit, stores);
        column->addWidget(page);
        window.show();
        waitUntil([&cubit] { return !cubit.hasPendingRefresh() && cubit.state().stateStatus != StateStatus::loading; }, 20000);
        pause(500);

        // 1. One accepted order of 100,000 lines.
        std::printf("answers: accepted %.1f MB, pending %.1f MB, products %.1f MB\n", double(accepted.size()) / 1e6,
                    double(pending.size()) / 1e6, double(catalogue.size()) / 1e6);
        std::vector<Measure> taken;
        for (int i = 0; i < runs; ++i) {
            script(control, root, QStringLiteral("orders/today/accepted"), accepted, 1);
            taken.push_back(measure([&] { runDetached(cubit.fetchTodayOrders()); },
                                    [&] {
                                        return cubit.state().stateStatus != StateStatus::loading && cubit.state().acceptedCount() > 0
                                               && cubit.state().acceptedOrders->at(0).products.size() == 100000;
                                    }));
        }
        report("orders page, one accepted order of 100,000 lines", taken);

        // 2. 20,000 pending orders.
        taken.clear();
        for (int i = 0; i < runs; ++i) {
            script(control, root, QStringLiteral("orders/today/pending"), pending, 1);
            taken.push_back(measure([&] { runDetached(cubit.fetchTodayOrders()); },
                                    [&] {
                                        return cubit.state().stateStatus != StateStatus::loading
                                               && cubit.state().pendingCount() >= 20000;
                                    }));
        }
        report("orders page, 20,000 pending orders", taken);
        taken.clear();
        for (int i = 0; i < runs; ++i) {
            script(control, root, QStringLiteral("orders/today/pending"), pending, 1);
            std::optional<PendingOrders> read;
            bool ended = false;
            auto run = [](OrderRepositoryImpl *repo, std::optional<PendingOrders> *out, bool *finished) -> QCoro::Task<void> {
                *out = co_await readPendingOrdersForAlerts(*repo, [] { return std::optional<qint64>(kStore); });
                *finished = true;
            };
            taken.push_back(measure([&] { runDetached(run(&orders, &read, &ended)); },
                                    [&] { return ended && read && read->orders.size() >= 20000; }));
        }
        report("the alerts' read of 20,000 pending orders", taken);
        page->hide();
        cubit.close();

        // 3. 50,000 products.
        CacheStore cacheStore(preferences);
        CacheManager cache(cacheStore);
        ProductRepositoryImpl products(api, cache);
        auto productsCubit = std::make_unique<ProductsCubit>(products);
        ProductsCubit *holder = productsCubit.get();
        ProductsScreen::Navigation nav;
        nav.preferences = &preferences;
        auto *screen = new ProductsScreen(std::move(productsCubit), std::move(nav));
        column->addWidget(screen);
        QCoro::waitFor(holder->fetchCategoriesFromProducts());
        waitUntil([holder] { return !holder->state().productsLoading; }, 60000);
        taken.clear();
        for (int i = 0; i < runs; ++i) {
            script(control, root, QStringLiteral("products"), catalogue, 1);
            taken.push_back(measure([&] { runDetached(holder->fetch(kProductsCategory)); },
                                    [&] { return !holder->state().productsLoading && holder->state().products.size() >= 50000; }));
        }
        report("products page, 50,000 products", taken);
        NetworkImage::setNetwork(nullptr);
    }
    simulator.terminate();
    simulator.waitForFinished(3000);
    return 0;
}
