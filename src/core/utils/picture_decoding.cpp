#include "core/utils/picture_decoding.h"

#include "core/async/workers.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QtEndian>

#include <zlib.h>

#include <array>
#include <optional>

namespace velmora {

namespace {

quint32 bigEndianAt(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// How many bytes a PNG's image data inflates to, by its header: each row a filter byte and
// its samples, for the seven passes of an interlaced picture; none for a header it does not
// know.
std::optional<qint64> declaredPngData(quint32 width, quint32 height, int bitDepth, int colourType, int interlace)
{
    int channels = 0;
    switch (colourType) {
    case 0: channels = 1; break; // grey
    case 2: channels = 3; break; // RGB
    case 3: channels = 1; break; // palette
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGBA
    default: return std::nullopt;
    }
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
        return std::nullopt;
    const qint64 bitsPerPixel = qint64(channels) * bitDepth;
    const auto rows = [bitsPerPixel](qint64 w, qint64 h) { return h * (1 + (w * bitsPerPixel + 7) / 8); };
    if (interlace == 0)
        return rows(width, height);
    if (interlace != 1)
        return std::nullopt;
    struct Pass {
        int x0, y0, dx, dy;
    };
    constexpr std::array<Pass, 7> passes{{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    qint64 total = 0;
    for (const Pass &p : passes) {
        const qint64 w = qint64(width) > p.x0 ? (qint64(width) - p.x0 + p.dx - 1) / p.dx : 0;
        const qint64 h = qint64(height) > p.y0 ? (qint64(height) - p.y0 + p.dy - 1) / p.dy : 0;
        if (w > 0 && h > 0)
            total += rows(w, h);
    }
    return total;
}

// A PNG's image data may go on far past what its header declares: 2 MB of it can inflate
// to gigabytes, all of which the decoder inflates (and throws away) before it gives up on
// the excess, for seconds. The data is inflated here first, to a scratch buffer, and no
// further than one byte past what the header declares: false for a picture whose data
// holds more. A picture whose data is cut short or broken passes, for the decoder to refuse.
bool pngDataWithinDeclared(const QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature) || bytes.size() < 8 + 8 + 13)
        return true;
    if (bytes.mid(12, 4) != "IHDR" || bigEndianAt(bytes, 8) != 13)
        return true;
    const std::optional<qint64> declared = declaredPngData(bigEndianAt(bytes, 16), bigEndianAt(bytes, 20), uchar(bytes[24]),
                                                           uchar(bytes[25]), uchar(bytes[28]));
    if (!declared)
        return true;

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return true;
    std::array<Bytef, 64 * 1024> scratch{};
    qint64 inflated = 0;
    bool within = true;
    bool ended = false;
    qsizetype at = 8;
    while (!ended && at + 12 <= bytes.size()) {
        const qint64 length = bigEndianAt(bytes, at);
        const QByteArray type = bytes.mid(at + 4, 4);
        const qsizetype data = at + 8;
        if (length > bytes.size() - data - 4 || type == "IEND")
            break;
        if (type == "IDAT") {
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + data));
            z.avail_in = uInt(length);
            while (z.avail_in > 0 && !ended) {
                z.next_out = scratch.data();
                z.avail_out = uInt(scratch.size());
                const int step = inflate(&z, Z_NO_FLUSH);
                inflated += qint64(scratch.size() - z.avail_out);
                if (inflated > *declared) {
                    within = false;
                    ended = true;
                } else if (step == Z_STREAM_END || (step != Z_OK && step != Z_BUF_ERROR)) {
                    ended = true;
                }
            }
        }
        at = data + length + 4;
    }
    inflateEnd(&z);
    return within;
}

// Formats drawn from a description rather than stored as pixels: a few megabytes of SVG
// can hold a document of hundreds of megabytes and take seconds to draw, whatever size it
// states. The platform's pictures are photos, stored as pixels.
bool isDrawnFormat(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

} // namespace

QImage decodePicture(const QByteArray &bytes, PictureFit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || isDrawnFormat(format))
        return {};
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() || qint64(stored.width()) * stored.height() > fit.maxPixels)
        return {};
    if (format == "png" && !pngDataWithinDeclared(bytes))
        return {};
    if (!fit.box.isEmpty()) {
        // The decoder scales the picture as stored, before it is turned upright.
        QSize box = fit.box;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            box.transpose();
        const QSize scaled =
            stored.scaled(box, fit.cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (scaled.width() < stored.width() || scaled.height() < stored.height())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

QCoro::Task<QImage> decodePictureOnWorker(QByteArray bytes, PictureFit fit)
{
    return onWorker(Workers::pictures, [bytes = std::move(bytes), fit] { return decodePicture(bytes, fit); });
}

} // namespace velmora
