#include "features/products/data/product_image_cropper.h"
#include "support/large_pictures.h"

#include <QCoro/QCoroTask>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// Left half red, right half blue: shows which way a picture was turned.
QImage halves(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::red);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x)
      image.setPixel(x, y, qRgb(0, 0, 255));
  return image;
}

bool reddish(QRgb c) { return qRed(c) > 180 && qBlue(c) < 90; }
bool bluish(QRgb c) { return qBlue(c) > 180 && qRed(c) < 90; }

// A JPEG whose EXIF orientation 6 asks viewers to turn it a quarter to the
// right.
QByteArray withExifOrientation6(const QByteArray &jpeg) {
  QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
  tiff += QByteArray("\x00\x01", 2); // one entry
  tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00",
                     12);      // Orientation = 6
  tiff += QByteArray(4, '\0'); // no next IFD
  const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
  const int length = int(payload.size()) + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment += char(length >> 8);
  segment += char(length & 0xFF);
  segment += payload;
  return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray encoded(const QImage &image, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(95);
  if (!writer.write(image))
    qFatal("fixture not written: %s", qPrintable(writer.errorString()));
  return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name,
                  const QByteArray &bytes) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("fixture not written");
  return file.fileName();
}

// The initial frame of the crop screen: 5 % margins, made square.
QRect initialFrame(QSize size) {
  const int side = int(std::min(size.width(), size.height()) * 0.9);
  return QRect((size.width() - side) / 2, (size.height() - side) / 2, side,
               side);
}

} // namespace

class TstProductImage : public QObject {
  Q_OBJECT
  QTemporaryDir _fixtures;
  QTemporaryDir _out;

private Q_SLOTS:
  void sizes_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("written");
    QTest::newRow("1600 with the initial frame")
        << 1600 << initialFrame({1600, 1600}) << 1200;
    QTest::newRow("an 800 region stays 800")
        << 1600 << QRect(100, 100, 800, 800) << 800;
    QTest::newRow("a frame past the edge is cut square")
        << 1000 << QRect(600, 0, 700, 700) << 400;
  }
  void sizes() {
    QFETCH(int, source);
    QFETCH(QRect, frame);
    QFETCH(int, written);
    const QString path =
        writeFile(_fixtures, QStringLiteral("s%1.jpg").arg(source),
                  encoded(halves(source, source), "jpeg"));
    QCOMPARE(pixelSize(path), std::optional<QSize>(QSize(source, source)));
    const auto r =
        QCoro::waitFor(cropProductImage({path, 0, frame}, _out.path()));
    QVERIFY2(!r.path.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.size, QSize(written, written));
    QImageReader reader(r.path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(written, written));
    QVERIFY(
        QFileInfo(r.path).fileName().startsWith(QStringLiteral("product-")));
  }

  void turnedLeft() {
    const QString path = writeFile(_fixtures, QStringLiteral("turn.jpg"),
                                   encoded(halves(400, 400), "jpeg"));
    const auto r = QCoro::waitFor(
        cropProductImage({path, -1, QRect(0, 0, 400, 400)}, _out.path()));
    QVERIFY2(!r.path.isEmpty(), qPrintable(r.error));
    const QImage out(r.path);
    // A quarter to the left brings the right (blue) half to the top.
    QVERIFY(bluish(out.pixel(200, 20)));
    QVERIFY(reddish(out.pixel(200, 380)));
  }

  // Not only JPEG comes in; JPEG always goes out, on white where the picture
  // was transparent.
  void otherFormats_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("png");
    QTest::newRow("webp") << QByteArray("webp");
  }
  void otherFormats() {
    QFETCH(QByteArray, format);
    QVERIFY2(QImageWriter::supportedImageFormats().contains(format),
             "install qt6-image-formats-plugins");
    QImage image = halves(500, 500).convertToFormat(QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QString path = writeFile(
        _fixtures, QStringLiteral("in.") + QString::fromLatin1(format),
        encoded(image, format));
    const auto r = QCoro::waitFor(
        cropProductImage({path, 0, QRect(0, 0, 500, 500)}, _out.path()));
    QVERIFY2(!r.path.isEmpty(), qPrintable(r.error));
    QFile file(r.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(3) == QByteArray("\xFF\xD8\xFF", 3));
    const QImage out(r.path);
    QCOMPARE(out.size(), QSize(500, 500));
    QVERIFY(qGray(out.pixel(0, 0)) > 200); // white, not black
    QVERIFY(bluish(out.pixel(400, 250)));
  }

  // A picture far over Qt's 128 MB image limit as a whole bitmap is cut all the
  // same, in every format: decoded at the size the square needs, or, where the
  // decoder cannot do that (grey PNG), whole within the larger limit.
  void largePictures_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("written");
    const QRect initial = initialFrame({8000, 8000});
    QTest::newRow("png, initial frame") << QByteArray("png") << false << initial << 1200;
    QTest::newRow("png, 800 across the middle")
        << QByteArray("png") << false << QRect(3600, 3600, 800, 800) << 800;
    QTest::newRow("jpeg, initial frame") << QByteArray("jpeg") << false << initial << 1200;
    QTest::newRow("grey png, initial frame") << QByteArray("png") << true << initial << 1200;
  }
  void largePictures() {
    QFETCH(QByteArray, format);
    QFETCH(bool, grey);
    QFETCH(QRect, frame);
    QFETCH(int, written);
    const QString name = QStringLiteral("large-%1.%2")
                             .arg(grey ? QStringLiteral("grey") : QStringLiteral("colour"),
                                  QString::fromLatin1(format));
    if (!QFileInfo::exists(_fixtures.filePath(name))) {
      if (format == "png")
        test_support::writeHalvesPng(_fixtures.filePath(name), 8000, grey);
      else
        test_support::writeHalvesJpeg(_fixtures.filePath(name), 8000);
    }
    const QString path = _fixtures.filePath(name);
    QImageReader probe(path);
    QCOMPARE(probe.size(), QSize(8000, 8000));
    const auto r =
        QCoro::waitFor(cropProductImage({path, 0, frame}, _out.path()));
    QVERIFY2(!r.path.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.size, QSize(written, written));
    const QImage out(r.path);
    QCOMPARE(out.size(), QSize(written, written));
    // The left half of the square came from the red half, the right half from
    // the blue one (in grey, red is the lighter); the seam stays at the middle.
    const int y = written / 2;
    if (grey) {
      QVERIFY(qGray(out.pixel(written / 4, y)) > qGray(out.pixel(3 * written / 4, y)) + 30);
    } else {
      QVERIFY(reddish(out.pixel(written / 4, y)));
      QVERIFY(bluish(out.pixel(3 * written / 4, y)));
      QVERIFY(reddish(out.pixel(written / 2 - 8, y)));
      QVERIFY(bluish(out.pixel(written / 2 + 8, y)));
    }
  }

  // A phone photo stored sideways with an EXIF turn is cut as the owner saw it:
  // upright.
  void exifTurnedComesOutUpright() {
    const QByteArray sideways =
        withExifOrientation6(encoded(halves(400, 200), "jpeg"));
    const QString path =
        writeFile(_fixtures, QStringLiteral("exif.jpg"), sideways);
    QCOMPARE(pixelSize(path), std::optional<QSize>(QSize(200, 400)));
    // Turned a quarter right, the stored left (red) half is on top.
    const auto top = QCoro::waitFor(
        cropProductImage({path, 0, QRect(0, 0, 200, 200)}, _out.path()));
    QVERIFY2(!top.path.isEmpty(), qPrintable(top.error));
    const QImage topImage(top.path);
    QVERIFY(reddish(topImage.pixel(100, 100)));
    const auto bottom = QCoro::waitFor(
        cropProductImage({path, 0, QRect(0, 200, 200, 200)}, _out.path()));
    QVERIFY(bluish(QImage(bottom.path).pixel(100, 100)));
    // And with the owner's own quarter turn to the left on top of it, the
    // picture is as stored.
    const auto undone = QCoro::waitFor(
        cropProductImage({path, -1, QRect(100, 0, 200, 200)}, _out.path()));
    const QImage undoneImage(undone.path);
    QVERIFY(reddish(undoneImage.pixel(20, 100)));
    QVERIFY(bluish(undoneImage.pixel(180, 100)));
  }

  void unreadableOrOversizedFails() {
    const QString garbage = writeFile(_fixtures, QStringLiteral("garbage.jpg"),
                                      QByteArray("not a picture at all"));
    QVERIFY(!pixelSize(garbage));
    const auto bad = QCoro::waitFor(
        cropProductImage({garbage, 0, QRect(0, 0, 10, 10)}, _out.path()));
    QVERIFY(bad.path.isEmpty());
    const QString png = writeFile(_fixtures, QStringLiteral("big.png"),
                                  encoded(halves(1024, 1024), "png"));
    ProductImageLimits tight;
    tight.allocationLimitBytes = 2 << 20; // 1024² × 4 bytes = 4 MB does not fit
    tight.wholeDecodeLimitBytes = 2 << 20;
    const auto oversized = QCoro::waitFor(cropProductImage(
        {png, 0, QRect(0, 0, 1024, 1024)}, _out.path(), tight));
    QVERIFY(oversized.path.isEmpty());
    QVERIFY(oversized.error.contains(QStringLiteral("too large")));
    const auto outside = QCoro::waitFor(
        cropProductImage({png, 0, QRect(2000, 2000, 10, 10)}, _out.path()));
    QVERIFY(outside.path.isEmpty());
  }

  // A link planted under the next name is never written through: the file gets
  // another name.
  void plantedLinkNotFollowed() {
    QTemporaryDir folder;
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("keep");
    v.close();
    const qint64 micros = 1765800000000000;
    QVERIFY(QFile::link(
        victim, folder.filePath(QStringLiteral("product-%1.jpg").arg(micros))));
    QVERIFY(QFile::link(
        folder.filePath(QStringLiteral("nowhere")),
        folder.filePath(QStringLiteral("product-%1.jpg").arg(micros + 1))));
    const QString path = writeFile(_fixtures, QStringLiteral("link.jpg"),
                                   encoded(halves(100, 100), "jpeg"));
    ProductImageLimits limits;
    limits.nowMicros = [micros] { return micros; };
    const auto r = QCoro::waitFor(cropProductImage(
        {path, 0, QRect(0, 0, 100, 100)}, folder.path(), limits));
    QCOMPARE(QFileInfo(r.path).fileName(),
             QStringLiteral("product-%1.jpg").arg(micros + 2));
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("nowhere"))));
  }

  // The folder is the owner's alone, goes with the run, and a crashed run's
  // goes at the next start.
  void privateFolder() {
    QTemporaryDir base;
    const QString crashed =
        base.filePath(QStringLiteral("velmora-product-images-crashd"));
    QVERIFY(QDir().mkpath(crashed));
    QFile leftover(crashed + QStringLiteral("/product-1.jpg"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    const QString running =
        base.filePath(QStringLiteral("velmora-product-images-runnin"));
    QVERIFY(QDir().mkpath(running));
    QLockFile held(running + QStringLiteral("/.lock"));
    held.setStaleLockTime(0);
    QVERIFY(held.tryLock(0)); // a run that is still alive (this process)

    QString path;
    {
      ProductImageFolder folder(base.path());
      path = folder.path();
      QVERIFY(!path.isEmpty());
      QCOMPARE(folder.path(), path);
      QCOMPARE(QFileInfo(path).permissions() &
                   (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
               QFileDevice::Permissions());
      QVERIFY(!QFileInfo::exists(crashed));
      QVERIFY(QFileInfo::exists(running));
    }
    QVERIFY(!QFileInfo::exists(path));
  }
};

QTEST_MAIN(TstProductImage)
#include "tst_product_image.moc"
