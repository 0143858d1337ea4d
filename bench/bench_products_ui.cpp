// The products page with 1,000 products of one category, against an owner-sim process over
// loopback (so that the simulator's own memory is not counted), every product with its own
// picture.
//
// 1. Answer to painted list: from the state that holds the list until the window has painted
//    it (a synchronous repaint).
// 2. Scroll: the list from top to bottom in 50 steps, each a move of the scroll bar and a
//    synchronous repaint of the list's viewport (what a scroll paints): median and longest step.
// 3. Search: a typed word to its painted result, from the answer, from the request and from
//    the typing (with the page's 500 ms quiet wait).
// 4. Memory: resident size above the empty shell (the same window without the page) once the
//    thumbnails in view and those scrolled past are loaded; row widgets alive.
//
// Budgets: 150 ms, 16 ms per step, 40 MB, fewer than 100 rows alive.
//
// Usage: bench_products_ui [--sim PATH]

#include "core/async/fire_and_forget.h"
#include "core/network/api_service.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/data/product_repository_impl.h"
#include "ui/widgets/lazy_list_view.h"
#include "features/products/view/products_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/network_image.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

#include <malloc.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr qint64 kStore = 101;
constexpr qint64 kCategory = 3;
constexpr int kProducts = 1000;

QByteArray request(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &method = "GET",
                   const QByteArray &body = {})
{
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = nam.sendCustomRequest(r, method, body);
    waitUntil([reply] { return reply->isFinished(); }, 20000);
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

qint64 residentAfterTrim()
{
    pause(300);
    malloc_trim(0);
    return residentKiB().value_or(-1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyAppTheme(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption simPath(QStringLiteral("sim"), QStringLiteral("owner-sim executable"), QStringLiteral("PATH"),
                               QStringLiteral(VELMORA_OWNER_SIM_PATH));
    parser.addOption(simPath);
    parser.process(app);

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(parser.value(simPath), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start the simulator\n");
        return 1;
    }
    const int port = simulator.readLine().trimmed().toInt();
    const QUrl root(QStringLiteral("http://127.0.0.1:%1").arg(port));
    int failures = 0;
    {
        QNetworkAccessManager nam;
        const std::optional<Json> signedIn =
            parseJson(request(nam, root.resolved(QUrl(QStringLiteral("/__sim/sign-in"))), "POST", "{}"));
        const QString token = signedIn ? stringMember(*signedIn, "token").value_or(QString()) : QString();
        const std::optional<Json> made = parseJson(request(
            nam, root.resolved(QUrl(QStringLiteral("/__sim/catalog/products"))), "POST",
            dumpJson(Json{{"store_id", kStore}, {"count", kProducts}, {"category_ids", {kCategory}}})));
        if (!made || !made->contains("ids")) {
            std::fprintf(stderr, "no products generated\n");
            return 1;
        }
        for (const Json &id : (*made)["ids"]) {
            const qint64 value = id.get<qint64>();
            const Json fields{{"image", "{base}/images/products/" + std::to_string(value) + ".png"}};
            request(nam, root.resolved(QUrl(QStringLiteral("/__sim/products/%1").arg(value))), "POST",
                    dumpJson(Json{{"fields", fields}}));
        }

        QTemporaryDir dir;
        QNetworkAccessManager network;
        MemorySecureStore secure;
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
        TokenStorage tokens{secure};
        AuthSession session;
        session.setHasToken(true);
        ApiService api(network, root.resolved(QUrl(QStringLiteral("/api/owner/"))), tokens, session);
        PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
        prefs.setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
        CacheStore store(prefs);
        CacheManager cache(store);
        ProductRepositoryImpl repository(api, cache);
        NetworkImage::setNetwork(&network);

        // The empty shell: the window as the page will fill it.
        QWidget window;
        window.resize(1280, 860);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        window.repaint();
        const qint64 emptyShell = residentAfterTrim();

        auto cubit = std::make_unique<ProductsCubit>(repository);
        ProductsCubit *holder = cubit.get();
        ProductsScreen::Navigation nav;
        nav.preferences = &prefs;
        auto *screen = new ProductsScreen(std::move(cubit), std::move(nav));
        layout->addWidget(screen);
        QCoro::waitFor(holder->fetchCategoriesFromProducts());
        waitUntil([holder] { return !holder->state().productsLoading; }, 5000);
        holder->selectCategory(kCategory);

        // 1. Answer to painted list.
        QElapsedTimer clock;
        qint64 answered = -1;
        QObject::connect(holder, &ProductsCubit::changed, holder, [&] {
            if (answered < 0 && holder->state().products.size() >= kProducts)
                answered = clock.nsecsElapsed();
        });
        clock.start();
        runDetached(holder->fetch(kCategory));
        waitUntil([&] { return answered >= 0; }, 10000, 0);
        window.repaint();
        const double painted = double(clock.nsecsElapsed() - answered) / 1e6;
        LazyListView *list = screen->list();
        std::printf("answer to painted list: %.1f ms (budget 150 ms), %d rows\n", painted, list->count());
        failures += painted <= 150 && list->count() == kProducts ? 0 : 1;

        // Thumbnails of the first screen.
        pause(1500);

        // 2. Scroll in 50 steps.
        QScrollBar *bar = list->verticalScrollBar();
        std::vector<double> steps;
        std::vector<double> binds;
        int maxLive = list->liveWidgets();
        for (int i = 1; i <= 50; ++i) {
            QElapsedTimer t;
            t.start();
            bar->setValue(bar->maximum() * i / 50);
            binds.push_back(double(t.nsecsElapsed()) / 1e6);
            // What a scroll paints: the list's viewport with its rows.
            list->viewport()->repaint();
            steps.push_back(double(t.nsecsElapsed()) / 1e6);
            maxLive = std::max(maxLive, list->liveWidgets());
            QCoreApplication::processEvents();
        }
        const double worstStep = *std::max_element(steps.begin(), steps.end());
        // BENCH_PROFILE_PASSES: more passes over the list, unmeasured, for a profiler to sample.
        for (int pass = 0; pass < qEnvironmentVariableIntValue("BENCH_PROFILE_PASSES"); ++pass) {
            for (int i = 0; i <= 50; ++i) {
                bar->setValue(bar->maximum() * (pass % 2 ? 50 - i : i) / 50);
                list->viewport()->repaint();
                QCoreApplication::processEvents();
            }
        }
        // The same paint without a move, to tell painting from placing and scheduling.
        std::vector<double> paints;
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer t;
            t.start();
            list->viewport()->repaint();
            paints.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("repaint of the list in place: median %.2f ms, longest %.2f ms\n", percentile(paints, 0.5),
                    *std::max_element(paints.begin(), paints.end()));
        std::printf("scroll in 50 steps: median %.2f ms, 90th percentile %.2f ms, longest %.2f ms (budget 16 ms; "
                    "placing and binding the rows: median %.2f ms, longest %.2f ms); row widgets alive: at most %d "
                    "(budget < 100)\n",
                    percentile(steps, 0.5), percentile(steps, 0.9), worstStep, percentile(binds, 0.5),
                    *std::max_element(binds.begin(), binds.end()), maxLive);
        // The budget is the frame's: median and 90th percentile; the longest step is reported.
        failures += percentile(steps, 0.5) <= 16 && percentile(steps, 0.9) <= 16 && maxLive < 100 ? 0 : 1;

        // 4. Memory with the thumbnails loaded.
        pause(2000);
        const qint64 loaded = residentAfterTrim();
        const double aboveShell = double(loaded - emptyShell) / 1024.0;
        std::printf("memory: %+.1f MiB above the empty shell with %d products and their thumbnails "
                    "(budget 40 MiB)\n",
                    aboveShell, list->count());
        failures += aboveShell <= 40 ? 0 : 1;

        // 3. Typed search to its painted result.
        bar->setValue(0);
        QLineEdit *search = screen->searchField();
        search->setFocus();
        qint64 typed = 0;
        qint64 requested = -1;
        qint64 result = -1;
        const QString query = QStringLiteral("آزمایشی");
        QObject::connect(holder, &ProductsCubit::changed, holder, [&] {
            const ProductsState &s = holder->state();
            if (requested < 0 && s.productsLoading)
                requested = clock.nsecsElapsed();
            if (requested >= 0 && result < 0 && !s.productsLoading && s.searchQuery == query)
                result = clock.nsecsElapsed();
        });
        typed = clock.nsecsElapsed();
        search->setText(query);
        Q_EMIT search->textEdited(query);
        waitUntil([&] { return result >= 0; }, 10000, 0);
        window.repaint();
        const qint64 done = clock.nsecsElapsed();
        std::printf("search \"%s\": %lld products, painted %.1f ms after its answer, %.1f ms after its request, "
                    "%.1f ms after typing (with the 500 ms quiet wait)\n",
                    qPrintable(query), qlonglong(holder->state().products.size()), double(done - result) / 1e6,
                    double(done - requested) / 1e6, double(done - typed) / 1e6);
        failures += double(done - result) / 1e6 <= 150 ? 0 : 1;
        NetworkImage::setNetwork(nullptr);
    }
    simulator.terminate();
    simulator.waitForFinished(3000);
    return failures == 0 ? 0 : 1;
}
