#pragma once

// Pictures far larger than a screen, written without the test making them whole first: a
// picture whose left half is red and right half blue, at any size, as a PNG or a JPEG file.
//
// Making an 8000² bitmap touches 256 MB of fresh memory, page by page, and compressing it
// takes seconds of processor; on a busy machine (a virtual one above all, where each page's
// first touch is slow) that was ten times slower, and most of such a test's time. The PNG
// is written a row at a time instead: every row of the picture is the same, so one row is
// compressed once and its compressed form repeated, and the file stays a few hundred
// kilobytes. A JPEG needs its bitmap whole; its memory is claimed in one step.

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

#include <zlib.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <array>
#include <cstring>

namespace test_support {

inline constexpr QRgb kHalvesLeft = 0xffff0000;  // red
inline constexpr QRgb kHalvesRight = 0xff0000ff; // blue

namespace large_pictures_detail {

inline void chunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    std::array<uchar, 4> length{};
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    out.append(reinterpret_cast<const char *>(length.data()), 4);
    QByteArray typed(type, 4);
    typed += data;
    out += typed;
    std::array<uchar, 4> crc{};
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))),
                          crc.data());
    out.append(reinterpret_cast<const char *>(crc.data()), 4);
}

// One row, deflated on its own and ended on a byte boundary: a series of such rows is a
// valid deflate stream.
inline QByteArray deflatedRow(const QByteArray &row)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflate not started");
    QByteArray out(int(deflateBound(&z, uLong(row.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
    z.avail_in = uInt(row.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FULL_FLUSH) != Z_OK || z.avail_in != 0)
        qFatal("row not deflated");
    out.resize(int(out.size() - z.avail_out));
    deflateEnd(&z);
    return out;
}

// The PNG of a side × side 8-bit picture (grey or RGB) whose zlib stream so far is `stream`
// (its header and rows) and whose bytes check to `check`: the stream ended (an empty final
// block, the check) and put in its chunks.
inline QByteArray pngOf(int side, bool grey, QByteArray stream, uLong check)
{
    stream.append("\x03\x00", 2);
    std::array<uchar, 4> sum{};
    qToBigEndian<quint32>(quint32(check), sum.data());
    stream.append(reinterpret_cast<const char *>(sum.data()), 4);

    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(side), header.data());
    qToBigEndian<quint32>(quint32(side), header.data() + 4);
    header[8] = 8;                  // bits per sample
    header[9] = char(grey ? 0 : 2); // grey or RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", stream);
    chunk(png, "IEND", {});
    return png;
}

} // namespace large_pictures_detail

// The bytes of a side × side PNG of the halves: 8-bit RGB, or 8-bit grey of the halves' grey
// values.
inline QByteArray halvesPng(int side, bool grey = false)
{
    using namespace large_pictures_detail;
    const int channels = grey ? 1 : 3;
    QByteArray row(1 + side * channels, '\0'); // filter byte 0: the row as is
    for (int x = 0; x < side; ++x) {
        const QRgb c = x < side / 2 ? kHalvesLeft : kHalvesRight;
        char *p = row.data() + 1 + x * channels;
        if (grey) {
            p[0] = char(qGray(c));
        } else {
            p[0] = char(qRed(c));
            p[1] = char(qGreen(c));
            p[2] = char(qBlue(c));
        }
    }
    const QByteArray packed = deflatedRow(row);
    // The zlib stream: its header, the rows, an empty final block, the check of every byte.
    QByteArray stream("\x78\x01", 2);
    stream.reserve(2 + qsizetype(packed.size()) * side + 6);
    const uLong rowCheck = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(row.constData()), uInt(row.size()));
    uLong check = adler32(0, nullptr, 0);
    for (int y = 0; y < side; ++y) {
        stream += packed;
        check = adler32_combine(check, rowCheck, z_off_t(row.size()));
    }
    return pngOf(side, grey, std::move(stream), check);
}

// The bytes of a side × side grey PNG whose image data is `inflated` bytes of zeros: rows of
// black, and past its side rows more data than the header declares (a few megabytes can
// inflate to gigabytes). Written as halvesPng is, a mebibyte of zeros deflated once and
// repeated.
inline QByteArray overflowingPng(int side, qint64 inflated)
{
    using namespace large_pictures_detail;
    constexpr qsizetype kBlock = 1 << 20;
    const qint64 blocks = inflated / kBlock;
    const QByteArray block(kBlock, '\0');
    const QByteArray packed = deflatedRow(block);
    const QByteArray rest(qsizetype(inflated % kBlock), '\0');
    const auto checkOf = [](const QByteArray &bytes) {
        return adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
    };
    QByteArray stream("\x78\x01", 2);
    stream.reserve(2 + qsizetype(packed.size() * blocks) + 64 + rest.size() / 100);
    uLong check = adler32(0, nullptr, 0);
    const uLong blockCheck = checkOf(block);
    for (qint64 i = 0; i < blocks; ++i) {
        stream += packed;
        check = adler32_combine(check, blockCheck, z_off_t(kBlock));
    }
    if (!rest.isEmpty()) {
        stream += deflatedRow(rest);
        check = adler32_combine(check, checkOf(rest), z_off_t(rest.size()));
    }
    return pngOf(side, true, std::move(stream), check);
}

// An SVG document that states side × side and draws `paths` small paths.
inline QByteArray manyPathsSvg(int side, int paths)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(side) + "\" height=\""
                     + QByteArray::number(side) + "\" viewBox=\"0 0 " + QByteArray::number(side) + ' '
                     + QByteArray::number(side) + "\">\n";
    svg.reserve(svg.size() + qsizetype(paths) * 84);
    for (int i = 0; i < paths; ++i) {
        const QByteArray x = QByteArray::number(i % side);
        const QByteArray y = QByteArray::number((i / side) % side);
        svg += "<path fill=\"#c33\" stroke=\"#339\" d=\"M" + x + ' ' + y + "l3 1l-1 3l-2 -2l1 -1l2 4l1 1l-1 1z\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

// The same written to a file.
inline QString writeHalvesPng(const QString &path, int side, bool grey = false)
{
    const QByteArray png = halvesPng(side, grey);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        qFatal("picture not written");
    return path;
}

// A bitmap of the halves whose memory is claimed at once rather than page by page.
inline QImage halvesImage(int width, int height)
{
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const qsizetype bytes = bytesPerLine * height;
    QImage image;
#ifdef Q_OS_LINUX
    struct Block {
        void *data;
        size_t size;
    };
    void *data = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (data != MAP_FAILED) {
        auto *block = new Block{data, size_t(bytes)};
        image = QImage(
            static_cast<uchar *>(data), width, height, bytesPerLine, QImage::Format_RGB32,
            [](void *info) {
                auto *b = static_cast<Block *>(info);
                munmap(b->data, b->size);
                delete b;
            },
            block);
    }
#endif
    if (image.isNull())
        image = QImage(width, height, QImage::Format_RGB32);
    auto *first = reinterpret_cast<QRgb *>(image.scanLine(0));
    for (int x = 0; x < width; ++x)
        first[x] = x < width / 2 ? kHalvesLeft : kHalvesRight;
    for (int y = 1; y < height; ++y)
        memcpy(image.scanLine(y), first, size_t(bytesPerLine));
    return image;
}

// A side × side JPEG of the halves.
inline QString writeHalvesJpeg(const QString &path, int side, int quality = 95)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("picture not written");
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(halvesImage(side, side)))
        qFatal("picture not written: %s", qPrintable(writer.errorString()));
    return path;
}

} // namespace test_support
