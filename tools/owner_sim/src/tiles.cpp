// Map tiles, product and banner pictures the simulator draws itself (no font, no painter: plain pixels, so it
// works under a QCoreApplication too).

#include "tiles.h"

#include "impl.h"

#include <QBuffer>
#include <QImage>

namespace owner_sim {
namespace {

// 3x5 glyphs, rows top to bottom, 3 bits each (4 = left pixel).
const char *glyph(QChar c)
{
    // Each string is five octal escapes, one per row: '7' is a full top row (7) and then the right
    // pixel (1) four times. The default is also five rows, all blank, so drawLabel can read g[0]
    // to g[4] for any character.
    switch (c.unicode()) {
    case '0': return "\7\5\5\5\7";
    case '1': return "\2\6\2\2\7";
    case '2': return "\7\1\7\4\7";
    case '3': return "\7\1\7\1\7";
    case '4': return "\5\5\7\1\1";
    case '5': return "\7\4\7\1\7";
    case '6': return "\7\4\7\5\7";
    case '7': return "\7\1\1\1\1";
    case '8': return "\7\5\7\5\7";
    case '9': return "\7\5\7\1\7";
    case '/': return "\1\1\2\4\4";
    case '#': return "\5\7\5\7\5";
    default: return "\0\0\0\0\0";
    }
}

// Clips the rectangle to the image, so a caller may pass one that lies partly or wholly outside.
// The cast needs 32-bit pixels, which is why the images here are Format_RGB32.
void fill(QImage &img, int x, int y, int w, int h, QRgb color)
{
    for (int yy = std::max(0, y); yy < std::min(img.height(), y + h); ++yy) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(yy));
        for (int xx = std::max(0, x); xx < std::min(img.width(), x + w); ++xx)
            line[xx] = color;
    }
}

QByteArray png(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file suffix to take it from.
    img.save(&buffer, "PNG");
    return bytes;
}

// A 1200x600 promotional picture: a diagonal two-colour gradient with soft discs.
QByteArray drawBanner(int seed)
{
    QImage img(1200, 600, QImage::Format_RGB32);
    // The second hue lies 40 degrees on from the first, and the modulo wraps both: seed 7 gives
    // 371 % 360 = 11 and 411 % 360 = 51.
    const QColor from = QColor::fromHsl((seed * 53) % 360, 190, 120);
    const QColor to = QColor::fromHsl((seed * 53 + 40) % 360, 200, 170);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The mean of the two fractions: 0 in the top left corner, 0.5 at (600, 300) and just
            // under 1 in the bottom right.
            const double t = (double(x) / img.width() + double(y) / img.height()) / 2.0;
            line[x] = qRgb(int(from.red() + (to.red() - from.red()) * t), int(from.green() + (to.green() - from.green()) * t),
                           int(from.blue() + (to.blue() - from.blue()) * t));
        }
    }
    // Discs may run over the edge, as the loops clamp their bounds: the first would start at row
    // -40 and starts at 0, the third would end at 680 and ends at 600.
    const struct { int cx, cy, r; } discs[] = {{930, 170, 210}, {1080, 470, 120}, {220, 520, 160}};
    for (const auto &d : discs)
        for (int y = std::max(0, d.cy - d.r); y < std::min(img.height(), d.cy + d.r); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = std::max(0, d.cx - d.r); x < std::min(img.width(), d.cx + d.r); ++x)
                if ((x - d.cx) * (x - d.cx) + (y - d.cy) * (y - d.cy) <= d.r * d.r) {
                    // Lightens the pixel already there instead of painting a colour, so the
                    // gradient shows through the disc.
                    const QColor c = QColor::fromRgb(line[x]).lighter(118);
                    line[x] = c.rgb();
                }
        }
    return png(img);
}

// Writes `label` in the 3x5 glyphs, each glyph pixel `scale` pixels wide, from (x, y).
void drawLabel(QImage &img, const QString &label, int x, int y, int scale, QRgb ink)
{
    for (QChar c : label) {
        // The mask 4 >> col walks 4, 2, 1, from the left pixel to the right one.
        const char *g = glyph(c);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g[row] & (4 >> col))
                    fill(img, x + col * scale, y + row * scale, scale, scale, ink);
        // Three glyph columns and one blank column between characters; labelWidth counts the same
        // four.
        x += 4 * scale;
    }
}

int labelWidth(const QString &label, int scale)
{
    return label.size() * 4 * scale;
}

// Paints in layers, ground, grid and border, so the border covers the grid lines at 0. It runs
// along the top and left edges only; in a map the neighbouring tiles close the other two.
QImage tileGround(QColor background)
{
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(background);
    const QRgb grid = background.darker(112).rgb();
    for (int i = 0; i < 256; i += 32) {
        fill(img, i, 0, 1, 256, grid);
        fill(img, 0, i, 256, 1, grid);
    }
    const QRgb border = background.darker(140).rgb();
    fill(img, 0, 0, 256, 2, border);
    fill(img, 0, 0, 2, 256, border);
    return img;
}

} // namespace

QByteArray drawTile(const QString &label, QColor background, QColor ink)
{
    QImage img = tileGround(background);
    // Twelve characters at scale 5 take 12 * 4 * 5 = 240 pixels and fit into 256, thirteen would
    // take 260. At scale 3 up to 21 characters fit.
    const int scale = label.size() > 12 ? 3 : 5;
    drawLabel(img, label, (256 - labelWidth(label, scale)) / 2, (256 - 5 * scale) / 2, scale, ink.rgb());
    return png(img);
}

QByteArray drawMapTile(const QString &address, QColor background, QColor ink)
{
    QImage img = tileGround(background);
    // Small, in the top left corner inside the border: the zones drawn over the map stay readable.
    drawLabel(img, address, 6, 6, 2, ink.rgb());
    return png(img);
}

void registerTileRoutes(Simulator::Impl &sim)
{
    sim.api.add("GET", QStringLiteral("/tiles/{z}/{x}/{y}"), [](const HttpRequest &, const Params &p) {
        bool okZ = false;
        bool okX = false;
        bool okY = false;
        const int z = p[0].toInt(&okZ);
        const qint64 x = p[1].toLongLong(&okX);
        QString yText = p[2];
        // The suffix is checked before four characters are chopped off, so what remains is the
        // bare number.
        if (!yText.endsWith(QStringLiteral(".png")))
            return Answer::json({{"message", "Not Found"}}, 404);
        yText.chop(4);
        const qint64 y = yText.toLongLong(&okY);
        // A zoom level has 2^z tiles each way, so z = 2 accepts 0 to 3. The test of z stands
        // before the shifts, which therefore run only with a shift of 0 to 19.
        if (!okZ || !okX || !okY || z < 0 || z > 19 || x < 0 || y < 0 || x >= (qint64(1) << z) || y >= (qint64(1) << z))
            return Answer::json({{"message", "Not Found"}}, 404);
        // The hue stays between 80 and 119 and differs between neighbours: tile (1, 0) gets 117,
        // tile (0, 1) gets 97.
        const QColor background = QColor::fromHsl(int((x * 37 + y * 17) % 40) + 80, 60, 232);
        return Answer::raw(200, drawMapTile(QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y), background, QColor(120, 120, 120)),
                           "image/png");
    });

    // Banner pictures: "{base}/images/banners/<n>.png".
    sim.api.add("GET", QStringLiteral("/images/banners/{file}"), [](const HttpRequest &, const Params &p) {
        QString name = p[0];
        if (!name.endsWith(QStringLiteral(".png")))
            return Answer::json({{"message", "Not Found"}}, 404);
        name.chop(4);
        bool ok = false;
        const int seed = name.toInt(&ok);
        if (!ok)
            return Answer::json({{"message", "Not Found"}}, 404);
        return Answer::raw(200, drawBanner(seed), "image/png");
    });

    // Product pictures named in the seed as "{base}/images/products/<id>.png".
    sim.api.add("GET", QStringLiteral("/images/products/{file}"), [](const HttpRequest &, const Params &p) {
        QString name = p[0];
        if (!name.endsWith(QStringLiteral(".png")))
            return Answer::json({{"message", "Not Found"}}, 404);
        name.chop(4);
        // A name that is not a number gives id 0 and still a picture, with the characters that
        // have no glyph left blank.
        const int id = name.toInt();
        const QColor background = QColor::fromHsl((id * 47) % 360, 120, 200);
        return Answer::raw(200, drawTile(QLatin1Char('#') + name, background, QColor(255, 255, 255)), "image/png");
    });
}

} // namespace owner_sim
