// Products figures: the catalogue's data path against the simulator over loopback and the
// photo's crop path on its worker.
//
// 1. Reading: the bytes of a 1,000-product answer (each with two add-ons and a time range),
//    as the simulator sends them, to QList<Product>: median and maximum of --runs runs (50).
// 2. Fetch to state: ProductsCubit::fetch of that category, from the call until the state
//    holds the list, against an owner-sim process (so that the simulator's own memory is not
//    counted): median and maximum of --fetches runs (20), and the resident memory the state
//    adds (the list held by the holder, measured after the answer's bytes were released).
// 3. Crop: a 12-megapixel JPEG (4000 × 3000, made here) cropped with the crop screen's initial
//    frame to a 1200² JPEG on the QtConcurrent worker: time, peak resident memory above the idle
//    process (VmHWM after resetting it) and the longest gap between ticks of a 1 ms timer on
//    the event loop while the worker runs; median of --crops runs (5), the worst gap of all.
//
// Budgets: 30 ms to read, 150 ms to state, 8 MB for the state; 300 ms, 64 MB and 16 ms for
// the crop.
//
// Usage: bench_products [--runs N] [--fetches N] [--crops N] [--sim PATH]

#include "core/network/api_service.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/data/product_image_cropper.h"
#include "features/products/data/product_model.h"
#include "features/products/data/product_repository_impl.h"

#include "bench_support.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>

#include <malloc.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr qint64 kStore = 101;
constexpr qint64 kCategory = 3;
constexpr int kProducts = 1000;

QByteArray request(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &method = "GET",
                   const QByteArray &body = {}, const QString &token = {})
{
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    r.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = nam.sendCustomRequest(r, method, body);
    waitUntil([reply] { return reply->isFinished(); }, 20000);
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

struct Client {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    AuthSession session;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<CacheStore> store;
    std::unique_ptr<CacheManager> cache;
    std::unique_ptr<ProductRepositoryImpl> repository;

    Client(const QUrl &apiBase, const QString &token)
    {
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
        session.setHasToken(true);
        api = std::make_unique<ApiService>(network, apiBase, tokens, session);
        prefs = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
        store = std::make_unique<CacheStore>(*prefs);
        cache = std::make_unique<CacheManager>(*store);
        repository = std::make_unique<ProductRepositoryImpl>(*api, *cache);
    }
};

int catalogue(int runs, int fetches, const QString &simPath)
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
    const QUrl apiBase = root.resolved(QUrl(QStringLiteral("/api/owner/")));
    int failures = 0;
    {
        QNetworkAccessManager nam;
        const std::optional<Json> signedIn =
            parseJson(request(nam, root.resolved(QUrl(QStringLiteral("/__sim/sign-in"))), "POST", "{}"));
        const QString token = signedIn ? stringMember(*signedIn, "token").value_or(QString()) : QString();
        const QByteArray seed = dumpJson(Json{{"store_id", kStore}, {"count", kProducts}, {"category_ids", {kCategory}}});
        request(nam, root.resolved(QUrl(QStringLiteral("/__sim/catalog/products"))), "POST", seed);

        // The state's memory first, before reading and fetching have left freed memory in the
        // heap for the list to reuse: warm up with the one-product category, then load the
        // 1,000 and keep them.
        Client client(apiBase, token);
        double stateMiB = -1;
        qsizetype held = 0;
        {
            ProductsCubit warm(*client.repository);
            QCoro::waitFor(warm.fetch(1));
            pause(200);
            malloc_trim(0);
            const qint64 before = residentKiB().value_or(-1);
            ProductsCubit holder(*client.repository);
            runDetached(holder.fetch(kCategory));
            waitUntil([&holder] { return holder.state().products.size() >= kProducts; }, 10000);
            pause(300);
            malloc_trim(0);
            const qint64 after = residentKiB().value_or(-1);
            held = holder.state().products.size();
            stateMiB = double(after - before) / 1024.0;
        }

        // 1. Reading.
        const QString path = ProductRepositoryImpl::productsPath(std::nullopt, kCategory, false);
        QByteArray bytes = request(nam, apiBase.resolved(QUrl(path)), "GET", {}, token);
        std::vector<double> ms;
        qsizetype count = 0;
        for (int i = 0; i < runs + 5; ++i) { // the first 5 warm up
            QElapsedTimer t;
            t.start();
            const std::optional<Json> body = parseJson(bytes);
            const QList<Product> products = body && body->contains("products")
                                                ? ProductMapper::fromJsonList((*body)["products"])
                                                : QList<Product>{};
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            count = products.size();
            if (i >= 5)
                ms.push_back(elapsed);
        }
        const double readMedian = percentile(ms, 0.5);
        std::printf("read: %lld products, %lld bytes: median %.2f ms, max %.2f ms over %d runs (budget 30 ms)\n",
                    qlonglong(count), qlonglong(bytes.size()), readMedian, *std::max_element(ms.begin(), ms.end()),
                    runs);
        failures += count >= kProducts && readMedian <= 30 ? 0 : 1;
        bytes.clear();
        bytes.squeeze();

        // 2. Fetch to state, in a holder of its own each time.
        std::vector<double> fetchMs;
        std::unique_ptr<ProductsCubit> cubit;
        for (int i = 0; i < fetches + 2; ++i) { // the first 2 warm up the connection
            cubit.reset();
            pause(100);
            cubit = std::make_unique<ProductsCubit>(*client.repository);
            ProductsCubit *holder = cubit.get();
            QElapsedTimer t;
            t.start();
            runDetached(holder->fetch(kCategory));
            const bool loaded = waitUntil(
                [holder] { return !holder->state().productsLoading && holder->state().products.size() >= kProducts; },
                10000, 0);
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            if (!loaded) {
                std::printf("fetch: the list did not arrive\n");
                failures += 1;
                break;
            }
            if (i >= 2)
                fetchMs.push_back(elapsed);
        }
        if (!fetchMs.empty()) {
            const double median = percentile(fetchMs, 0.5);
            std::printf("fetch to state: median %.1f ms, max %.1f ms over %d runs (budget 150 ms); "
                        "state of %lld products: %+.1f MiB resident (budget 8 MiB)\n",
                        median, *std::max_element(fetchMs.begin(), fetchMs.end()), fetches, qlonglong(held), stateMiB);
            failures += median <= 150 && stateMiB <= 8 ? 0 : 1;
        }
        cubit.reset();
    }
    simulator.terminate();
    simulator.waitForFinished(3000);
    return failures;
}

// A photo-like 4000 × 3000 picture: gradients with noise, so that the JPEG is as large as a
// camera's.
QString writeTwelveMegapixels(const QTemporaryDir &dir)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(12);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(48));
            line[x] = qRgb((x * 255 / 4000 + n) & 0xFF, (y * 255 / 3000 + n) & 0xFF, ((x + y) / 28 + n) & 0xFF);
        }
    }
    const QString path = dir.filePath(QStringLiteral("camera.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    if (!writer.write(image))
        return {};
    return path;
}

int crop(int runs)
{
    QTemporaryDir dir;
    const QString source = writeTwelveMegapixels(dir);
    if (source.isEmpty()) {
        std::printf("crop: the fixture could not be written\n");
        return 1;
    }
    const qint64 sourceBytes = QFileInfo(source).size();
    // The crop screen's initial frame: 5 % margins, made square in the middle.
    const QSize size = pixelSize(source).value_or(QSize());
    const int side = int(std::min(size.width(), size.height()) * 0.9);
    const QRect frame((size.width() - side) / 2, (size.height() - side) / 2, side, side);

    std::vector<double> ms;
    std::vector<double> peaks;
    double worstGap = 0;
    QSize written;
    for (int i = 0; i < runs + 1; ++i) { // the first warms up the codec
        pause(200);
        const qint64 idle = residentKiB().value_or(-1);
        resetPeak();
        std::optional<LoopGaps> gaps(std::in_place);
        bool done = false;
        ProductImageCropResult result;
        QElapsedTimer t;
        t.start();
        auto run = [](ProductImageCrop crop, QString folder, ProductImageCropResult *out,
                      bool *finished) -> QCoro::Task<void> {
            *out = co_await cropProductImage(std::move(crop), std::move(folder));
            *finished = true;
        };
        runDetached(run(ProductImageCrop{source, 0, frame}, dir.path(), &result, &done));
        waitUntilIdle([&done] { return done; }, 20000);
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        const double gap = gaps->longestMs();
        gaps.reset();
        const qint64 peak = peakKiB();
        if (result.path.isEmpty()) {
            std::printf("crop failed: %s\n", qPrintable(result.error));
            return 1;
        }
        written = result.size;
        QFile::remove(result.path);
        if (i == 0)
            continue;
        ms.push_back(elapsed);
        peaks.push_back(double(peak - idle) / 1024.0);
        worstGap = std::max(worstGap, gap);
    }
    const double median = percentile(ms, 0.5);
    const double peak = *std::max_element(peaks.begin(), peaks.end());
    std::printf("crop: %dx%d JPEG (%lld bytes), frame %d² -> %dx%d: median %.1f ms, max %.1f ms over %d runs "
                "(budget 300 ms); peak %+.1f MiB above idle (budget 64 MiB); longest event-loop gap %.1f ms "
                "(budget 16 ms)\n",
                size.width(), size.height(), qlonglong(sourceBytes), side, written.width(), written.height(), median,
                *std::max_element(ms.begin(), ms.end()), runs, peak, worstGap);
    return median <= 300 && peak <= 64 && worstGap <= 16 && written == QSize(1200, 1200) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The image codecs need a Gui application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("read runs"), QStringLiteral("N"), QStringLiteral("50"));
    QCommandLineOption fetches(QStringLiteral("fetches"), QStringLiteral("fetch runs"), QStringLiteral("N"),
                               QStringLiteral("20"));
    QCommandLineOption crops(QStringLiteral("crops"), QStringLiteral("crop runs"), QStringLiteral("N"), QStringLiteral("5"));
    QCommandLineOption simPath(QStringLiteral("sim"), QStringLiteral("owner-sim executable"), QStringLiteral("PATH"),
                               QStringLiteral(VELMORA_OWNER_SIM_PATH));
    parser.addOptions({runs, fetches, crops, simPath});
    parser.process(app);

    int failures = 0;
    failures += crop(parser.value(crops).toInt());
    failures += catalogue(parser.value(runs).toInt(), parser.value(fetches).toInt(), parser.value(simPath));
    return failures == 0 ? 0 : 1;
}
