// Pictures from the platform and the window's event loop: how long the loop is held while
// pictures far larger than a screen come in, from the address given to the picture (or its
// broken-picture fallback) in place.
//
// 1. A product thumbnail (the kit's network picture, decoded to 52 × 52) of a 20000² PNG of
//    about 2 MB, of an 8000² PNG and of a 6000² PNG (36 megapixels, under the pixel limit, so
//    it is decoded, scaled while decoding).
// 2. The promotional banner's picture (loadBannerImage, to fit a 1920 × 1080 screen) of the
//    20000² PNG and of a 100 MB answer.
// 3. A product thumbnail of a 4.9 MB SVG of 60,000 paths stating 400 × 400.
// 4. Six product thumbnails in a list, each a 2 MB PNG stating 100 × 100 whose data inflates
//    to 2 GB, decoded on two threads (Qt's global pool and the program's own set to two, as
//    on a two-core machine) while the window paints all along: here the longest hold of the
//    loop (the gap less the time its thread waited for a CPU) counts besides the gap.
//
// The pictures are served from a thread of their own over 127.0.0.1, so that serving them
// holds nothing of the loop measured. For each: the longest gap between two ticks of a 1 ms
// timer on the loop, the median of --runs runs (3) and the worst of all, the resident memory
// the run added at its peak, and what was shown.
//
// Usage: bench_pictures [--runs N]

#include "core/async/workers.h"
#include "features/app_banner/view/app_banner_dialog.h"
#include "support/loop_hold.h"
#include "support/large_pictures.h"
#include "ui/widgets/network_image.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <functional>

using namespace velmora;
using namespace velmora::bench;

namespace {

// An HTTP server on a thread of its own that answers each GET with the bytes put at its path.
class PictureServer final : public QThread {
public:
    void put(const QString &path, QByteArray bytes)
    {
        QMutexLocker lock(&_mutex);
        _files.insert(path, std::move(bytes));
    }
    quint16 start()
    {
        QThread::start();
        while (_port.loadAcquire() == 0)
            QThread::msleep(1);
        return quint16(_port.loadAcquire());
    }

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("no port for the pictures");
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _answer(socket); });
            }
        });
        _port.storeRelease(server.serverPort());
        exec();
    }

private:
    void _answer(QTcpSocket *socket)
    {
        QByteArray &seen = _requests[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(seen.split(' ').value(1));
        _requests.remove(socket);
        QByteArray body;
        {
            QMutexLocker lock(&_mutex);
            body = _files.value(path);
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    QMutex _mutex;
    QHash<QString, QByteArray> _files;
    QHash<QTcpSocket *, QByteArray> _requests;
    QAtomicInt _port{0};
};

struct Measure {
    double gapMs = 0;
    double peakMiB = 0;
    QString shown;
    double holdMs = -1; // the loop's own hold, where measured
};

// Runs `start` and the loop until `done`, ticking a 1 ms timer meanwhile.
Measure measure(const std::function<void()> &start, const std::function<bool()> &done,
                const std::function<QString()> &shown)
{
    pause(100);
    const qint64 idle = residentKiB().value_or(0);
    resetPeak();
    const LoopGaps gaps;
    start();
    if (!waitUntilIdle(done, 120000))
        return {gaps.longestMs(), 0, QStringLiteral("never ended")};
    return {gaps.longestMs(), double(peakKiB() - idle) / 1024.0, shown()};
}

QString phaseName(NetworkImage::Phase phase)
{
    switch (phase) {
    case NetworkImage::Phase::loaded:
        return QStringLiteral("the picture");
    case NetworkImage::Phase::failed:
        return QStringLiteral("the broken-picture fallback");
    default:
        return QStringLiteral("the placeholder");
    }
}

Measure thumbnail(const QString &url)
{
    NetworkImage::clearCache();
    QWidget window;
    window.resize(200, 200);
    auto *image = new NetworkImage(QPixmap(52, 52), QPixmap(52, 52), &window);
    image->setFixedSize(58, 58);
    image->setCover(true);
    image->setDecodeSize(QSize(52, 52));
    window.show();
    return measure([&] { image->setUrl(url); },
                   [&] { return image->phase() != NetworkImage::Phase::loading; }, [&] { return phaseName(image->phase()); });
}

// Six thumbnails in a list, the window repainted at every tick of the hold probe.
Measure sixInAList(const QStringList &urls)
{
    NetworkImage::clearCache();
    QWidget window;
    window.resize(400, 500);
    auto *column = new QVBoxLayout(&window);
    QList<NetworkImage *> images;
    for (int i = 0; i < urls.size(); ++i) {
        auto *image = new NetworkImage(QPixmap(52, 52), QPixmap(52, 52));
        image->setFixedSize(58, 58);
        image->setCover(true);
        image->setDecodeSize(QSize(52, 52));
        column->addWidget(image);
        images << image;
    }
    window.show();
    pause(100);
    const qint64 idle = residentKiB().value_or(0);
    resetPeak();
    const LoopGaps gaps;
    const test_support::LoopHoldProbe hold(&window);
    for (int i = 0; i < urls.size(); ++i)
        images[i]->setUrl(urls[i]);
    const auto done = [&images] {
        return std::none_of(images.begin(), images.end(), [](NetworkImage *i) { return i->phase() == NetworkImage::Phase::loading; });
    };
    if (!waitUntilIdle(done, 600000))
        return {gaps.longestMs(), 0, QStringLiteral("never ended"), hold.longestMs()};
    int loaded = 0;
    for (NetworkImage *i : std::as_const(images))
        loaded += i->phase() == NetworkImage::Phase::loaded ? 1 : 0;
    return {gaps.longestMs(), double(peakKiB() - idle) / 1024.0,
            QStringLiteral("%1 pictures, %2 fallbacks").arg(loaded).arg(images.size() - loaded), hold.longestMs()};
}

Measure banner(QNetworkAccessManager &network, const QString &url)
{
    bool done = false;
    std::optional<QImage> image;
    auto run = [](QNetworkAccessManager *n, QUrl u, std::optional<QImage> *out, bool *finished) -> QCoro::Task<void> {
        *out = co_await loadBannerImage(*n, std::move(u), QSize(1920, 1080));
        *finished = true;
    };
    return measure([&] { runDetached(run(&network, QUrl(url), &image, &done)); }, [&] { return done; },
                   [&] {
                       return image ? QStringLiteral("a picture of %1 × %2").arg(image->width()).arg(image->height())
                                    : QStringLiteral("the broken-picture stand-in");
                   });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs of each case"), QStringLiteral("N"),
                                  QStringLiteral("3"));
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    PictureServer server;
    const QByteArray huge = test_support::halvesPng(20000);
    server.put(QStringLiteral("/huge.png"), huge);
    server.put(QStringLiteral("/8000.png"), test_support::halvesPng(8000));
    server.put(QStringLiteral("/6000.png"), test_support::halvesPng(6000));
    server.put(QStringLiteral("/100mb.png"), QByteArray(100 * 1024 * 1024, '\x7f'));
    const QByteArray svg = test_support::manyPathsSvg(400, 60000);
    server.put(QStringLiteral("/paths.svg"), svg);
    const QByteArray inflating = test_support::overflowingPng(100, qint64(2000) * 1000 * 1000);
    for (int i = 0; i < 6; ++i)
        server.put(QStringLiteral("/inflating-%1.png").arg(i), inflating);
    const quint16 port = server.start();
    const auto url = [port](const char *path) { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)); };

    QNetworkAccessManager network;
    NetworkImage::setNetwork(&network);
    struct Case {
        QString name;
        std::function<Measure()> run;
    };
    const QList<Case> cases{
        {QStringLiteral("thumbnail of a 20000² PNG (%1 MB)").arg(double(huge.size()) / (1 << 20), 0, 'f', 1),
         [&] { return thumbnail(url("/huge.png")); }},
        {QStringLiteral("thumbnail of an 8000² PNG"), [&] { return thumbnail(url("/8000.png")); }},
        {QStringLiteral("thumbnail of a 6000² PNG"), [&] { return thumbnail(url("/6000.png")); }},
        {QStringLiteral("banner picture of the 20000² PNG"), [&] { return banner(network, url("/huge.png")); }},
        {QStringLiteral("banner picture of a 100 MB answer"), [&] { return banner(network, url("/100mb.png")); }},
        {QStringLiteral("thumbnail of a %1 MB SVG of 60,000 paths stating 400²").arg(double(svg.size()) / 1e6, 0, 'f', 1),
         [&] { return thumbnail(url("/paths.svg")); }},
        {QStringLiteral("six thumbnails in a list of %1 MB PNGs stating 100² inflating to 2 GB, on two threads")
             .arg(double(inflating.size()) / 1e6, 0, 'f', 1),
         [&] {
             QStringList urls;
             for (int i = 0; i < 6; ++i)
                 urls << url(qPrintable(QStringLiteral("/inflating-%1.png").arg(i)));
             const int global = QThreadPool::globalInstance()->maxThreadCount();
             const int own = workerPool(Workers::pictures).maxThreadCount();
             QThreadPool::globalInstance()->setMaxThreadCount(2);
             workerPool(Workers::pictures).setMaxThreadCount(2);
             const Measure m = sixInAList(urls);
             QThreadPool::globalInstance()->setMaxThreadCount(global);
             workerPool(Workers::pictures).setMaxThreadCount(own);
             return m;
         }},
    };
    for (const Case &c : cases) {
        std::vector<double> gaps;
        std::vector<double> holds;
        double worst = 0;
        double peak = 0;
        QString shown;
        for (int i = 0; i < runs; ++i) {
            const Measure m = c.run();
            gaps.push_back(m.gapMs);
            if (m.holdMs >= 0)
                holds.push_back(m.holdMs);
            worst = std::max(worst, m.gapMs);
            peak = std::max(peak, m.peakMiB);
            shown = m.shown;
        }
        const QString held =
            holds.empty() ? QString() : QStringLiteral(" (held %1 ms less the waits for a CPU)").arg(percentile(holds, 0.5), 0, 'f', 1);
        std::printf("%s: longest event-loop gap %.1f ms%s (median of %d), worst %.1f ms; peak %+.1f MiB; shown: %s\n",
                    qPrintable(c.name), percentile(gaps, 0.5), qPrintable(held), runs, worst, peak, qPrintable(shown));
        std::fflush(stdout);
    }
    NetworkImage::setNetwork(nullptr);
    server.quit();
    server.wait();
    return 0;
}
