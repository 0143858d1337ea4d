// The kit's network picture against the simulator over 127.0.0.1, with pictures generated
// here: one whose header states far more pixels than anything the program shows ends as the
// broken-picture fallback without being decoded, whatever size it is shown at; an ordinary
// one is shown; one whose bytes trickle in for ever ends at the request's whole limit; one
// given another address while it decodes never shows what it decoded.
// (How long the window's event loop is held meanwhile is bench_pictures' to measure.)

#include "ui/kit_test_support.h"

#include "core/async/workers.h"
#include "core/network/bounded_reply.h"
#include "support/large_pictures.h"
#include "ui/widgets/network_image.h"

#include <owner_sim/simulator.h>

#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

struct Fixture {
    owner_sim::Simulator sim;
    QNetworkAccessManager network;
    std::unique_ptr<QWidget> window = makeWindow(400, 300);

    Fixture()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        NetworkImage::setNetwork(&network);
        NetworkImage::clearCache();
    }
    ~Fixture()
    {
        window.reset();
        NetworkImage::setNetwork(nullptr);
        NetworkImage::setWholeTimeout(kPictureWholeTimeout);
        NetworkImage::clearCache();
    }

    // The address at which the simulator answers with these bytes (once).
    QString serve(const QString &name, const QByteArray &bytes, int trickleMs = 0)
    {
        owner_sim::ScriptedAnswer a;
        a.body = bytes;
        a.contentType = "image/png";
        a.trickleMs = trickleMs;
        const QString path = QStringLiteral("/images/products/") + name;
        sim.pushAnswer("GET", path, a);
        return sim.baseUrl().toString() + path;
    }

    // A picture of 58 × 58 in the window, the red square its placeholder, the grey its fallback.
    NetworkImage *picture(QSize decodeSize)
    {
        QPixmap placeholder(58, 58);
        placeholder.fill(Qt::white);
        QPixmap fallback(58, 58);
        fallback.fill(Qt::darkGray);
        auto *image = new NetworkImage(placeholder, fallback, window.get());
        image->setFixedSize(58, 58);
        image->setCover(true);
        image->setDecodeSize(decodeSize);
        image->show();
        return image;
    }
};

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

} // namespace

class TestNetworkImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepareKit(); }

    void picturesLargerThanEverShownAreRefused_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QSize>("decodeSize");
        QTest::newRow("20000² PNG as a thumbnail") << 20000 << false << QSize(52, 52);
        QTest::newRow("20000² PNG at the widget's size") << 20000 << false << QSize();
        QTest::newRow("8000² grey PNG at the widget's size") << 8000 << true << QSize();
    }
    void picturesLargerThanEverShownAreRefused()
    {
        QFETCH(int, side);
        QFETCH(bool, grey);
        QFETCH(QSize, decodeSize);
        Fixture f;
        const QByteArray png = test_support::halvesPng(side, grey);
        QVERIFY(png.size() < kMaxPictureBytes); // refused for its pixels, not its bytes
        NetworkImage *image = f.picture(decodeSize);
        image->setUrl(f.serve(QStringLiteral("huge.png"), png));
        QCOMPARE(image->phase(), NetworkImage::Phase::loading);
        QTRY_VERIFY_WITH_TIMEOUT(image->phase() != NetworkImage::Phase::loading, 60000);
        QCOMPARE(image->phase(), NetworkImage::Phase::failed);
        QTRY_VERIFY(near(image->grab().toImage().pixel(29, 29), QColor(Qt::darkGray).rgb()));
    }

    // A picture within the limit is decoded (to the size it is shown at) and shown: its red
    // left half and blue right half cover the frame.
    void anOrdinaryPictureIsShown()
    {
        Fixture f;
        NetworkImage *image = f.picture(QSize());
        const QString url = f.serve(QStringLiteral("ordinary.png"), test_support::halvesPng(1600));
        image->setUrl(url);
        QTRY_VERIFY_WITH_TIMEOUT(image->phase() != NetworkImage::Phase::loading, 60000);
        QCOMPARE(image->phase(), NetworkImage::Phase::loaded);
        QVERIFY(NetworkImage::isCached(url));
        QTRY_VERIFY(near(image->grab().toImage().pixel(8, 29), test_support::kHalvesLeft));
        QTRY_VERIFY(near(image->grab().toImage().pixel(50, 29), test_support::kHalvesRight));
    }

    // A picture given another address while its old picture is still decoding never shows
    // the old picture, also once that decode is done: the one worker of the pool is held
    // until the second address has been given and has ended (the placeholder of no address,
    // the fallback of one that fails).
    void anotherAddressWhileDecodingNeverShowsTheOldPicture_data()
    {
        QTest::addColumn<bool>("noAddress");
        QTest::newRow("no address") << true;
        QTest::newRow("an address that fails") << false;
    }
    void anotherAddressWhileDecodingNeverShowsTheOldPicture()
    {
        QFETCH(bool, noAddress);
        Fixture f;
        QThreadPool &pool = workerPool(Workers::pictures);
        const int threads = pool.maxThreadCount();
        pool.setMaxThreadCount(1);
        QSemaphore held;
        QSemaphore started;
        pool.start([&] {
            started.release();
            held.acquire();
        });
        const auto release = qScopeGuard([&] {
            held.release();
            pool.waitForDone();
            pool.setMaxThreadCount(threads);
        });
        started.acquire();

        NetworkImage *image = f.picture(QSize());
        const QString old = f.serve(QStringLiteral("old.png"), test_support::halvesPng(64));
        QSignalSpy fetched(&f.network, &QNetworkAccessManager::finished);
        image->setUrl(old);
        QVERIFY(fetched.wait(30000)); // its decode now waits for the worker
        QCOMPARE(image->phase(), NetworkImage::Phase::loading);
        if (noAddress) {
            image->setUrl(std::nullopt);
            QCOMPARE(image->phase(), NetworkImage::Phase::placeholder);
        } else {
            owner_sim::ScriptedAnswer missing;
            missing.status = 404;
            f.sim.pushAnswer("GET", QStringLiteral("/images/products/missing.png"), missing);
            image->setUrl(f.sim.baseUrl().toString() + QStringLiteral("/images/products/missing.png"));
            QTRY_COMPARE_WITH_TIMEOUT(image->phase(), NetworkImage::Phase::failed, 30000);
        }
        QSignalSpy phases(image, &NetworkImage::phaseChanged);
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(NetworkImage::isCached(old), 30000); // the old decode ended
        QCoreApplication::processEvents();
        QCOMPARE(phases.count(), 0);
        QCOMPARE(image->phase(), noAddress ? NetworkImage::Phase::placeholder : NetworkImage::Phase::failed);
        QTRY_VERIFY(near(image->grab().toImage().pixel(29, 29), noAddress ? QColor(Qt::white).rgb() : QColor(Qt::darkGray).rgb()));
    }

    // The bytes keep coming, one every 10 ms, so the wait between two bytes never runs out:
    // the whole limit (300 ms here) ends it as a failed picture.
    void aPictureThatTricklesForEverFails()
    {
        Fixture f;
        NetworkImage::setWholeTimeout(300ms);
        NetworkImage *image = f.picture(QSize(52, 52));
        image->setUrl(f.serve(QStringLiteral("slow.png"), test_support::halvesPng(64), 10));
        QTRY_VERIFY_WITH_TIMEOUT(image->phase() != NetworkImage::Phase::loading, 30000);
        QCOMPARE(image->phase(), NetworkImage::Phase::failed);
    }
};

QTEST_MAIN(TestNetworkImage)
#include "tst_network_image.moc"
