// What the pictures of the platform may cost to decode. A picture is refused before its
// pixels are made when it costs far more than it states: a PNG whose image data goes on past
// what its header declares (a few megabytes inflating to gigabytes, which the decoder would
// inflate whole) and an SVG (a document drawn from thousands of paths, whatever size it
// states); the usual kinds of PNG, JPEG, WebP and BMP are decoded as before.

#include "core/utils/picture_decoding.h"

#include "support/large_pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

using namespace velmora;

namespace {

QByteArray written(const QImage &image, const char *format, bool interlaced = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(interlaced);
    if (!writer.write(image))
        qFatal("picture not written: %s", qPrintable(writer.errorString()));
    return bytes;
}

// A picture of the given format whose left half is red and right half blue.
QImage halves(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? test_support::kHalvesLeft : test_support::kHalvesRight);
    return image.convertToFormat(format);
}

} // namespace

class TestPictureDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind of row a PNG can hold, interlaced or not, at sizes that do not fill their
    // last byte, and the other formats of the platform's pictures.
    void picturesThatHoldWhatTheyStateAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QSize odd(37, 23);
        QTest::newRow("RGB PNG") << written(halves(odd, QImage::Format_RGB32), "png") << odd;
        QTest::newRow("RGB PNG, interlaced") << written(halves(odd, QImage::Format_RGB32), "png", true) << odd;
        QTest::newRow("RGBA PNG, interlaced") << written(halves(odd, QImage::Format_ARGB32), "png", true) << odd;
        QTest::newRow("16-bit RGBA PNG, interlaced") << written(halves(odd, QImage::Format_RGBA64), "png", true) << odd;
        QTest::newRow("palette PNG, interlaced") << written(halves(odd, QImage::Format_Indexed8), "png", true) << odd;
        QTest::newRow("1-bit PNG, interlaced") << written(halves(odd, QImage::Format_Mono), "png", true) << odd;
        QTest::newRow("16-bit grey PNG") << written(halves(odd, QImage::Format_Grayscale16), "png") << odd;
        QTest::newRow("a 1 × 1 PNG, interlaced") << written(halves({1, 1}, QImage::Format_RGB32), "png", true) << QSize(1, 1);
        QTest::newRow("a 2000² PNG written a row at a time") << test_support::halvesPng(2000) << QSize(2000, 2000);
        QTest::newRow("JPEG") << written(halves(odd, QImage::Format_RGB32), "jpeg") << odd;
        QTest::newRow("WebP") << written(halves(odd, QImage::Format_RGB32), "webp") << odd;
        QTest::newRow("BMP") << written(halves(odd, QImage::Format_RGB32), "bmp") << odd;
    }
    void picturesThatHoldWhatTheyStateAreDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QImage image = decodePicture(bytes, PictureFit{});
        QCOMPARE(image.size(), size);
        // Pixel for pixel what the format's own decoder makes of it.
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32));
    }

    void picturesThatCostFarMoreThanTheyStateAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Rows of zeros are a valid picture: the first 100 rows alone would decode.
        QTest::newRow("100² PNG whose data inflates to 2 GiB") << test_support::overflowingPng(100, qint64(2) << 30);
        QTest::newRow("100² PNG whose data holds one byte too many") << test_support::overflowingPng(100, 100 * 101 + 1);
        QTest::newRow("SVG of 400² with 60,000 paths") << test_support::manyPathsSvg(400, 60000);
        QTest::newRow("SVG of 10² with one path") << test_support::manyPathsSvg(10, 1);
    }
    void picturesThatCostFarMoreThanTheyStateAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes.size() < 5 * 1024 * 1024); // within the limit of what is read
        QVERIFY(decodePicture(bytes, PictureFit{}).isNull());
        QVERIFY(decodePicture(bytes, PictureFit{QSize(52, 52), true}).isNull());
    }

    // Exactly the rows the header declares: the same picture is decoded.
    void aPngWhoseDataEndsWithItsRowsIsDecoded()
    {
        const QImage image = decodePicture(test_support::overflowingPng(100, 100 * 101), PictureFit{});
        QCOMPARE(image.size(), QSize(100, 100));
        QCOMPARE(image.pixel(50, 50), qRgb(0, 0, 0));
    }
};

QTEST_MAIN(TestPictureDecoding)
#include "tst_picture_decoding.moc"
