/*
 * Paints a bordered rounded box from a cached image of its corners plus plain rectangles, and
 * falls back to drawing the whole shape when the box is too small to be split that way. The cache
 * is a static without a lock, so calls belong on one thread.
 */
#include "ui/widgets/painted_box.h"

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace velmora {

namespace {

// A box of twice the corner's side plus two pixels: its quadrants are the four corners.
const QImage &corners(int radius, QColor fill, QColor border, qreal ratio)
{
    // Each image has the default cost of 1, so up to 64 are kept. The cache owns them: the
    // returned reference must be used before a later insert can evict its image.
    static QCache<QString, QImage> images(64);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(radius).arg(fill.rgba()).arg(border.rgba()).arg(ratio);
    if (const QImage *hit = images.object(key))
        return *hit;
    const int side = 2 * (radius + 1) + 2;
    auto *image = new QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::transparent);
    QPainter p(image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.end();
    images.insert(key, image);
    return *images.object(key);
}

} // namespace

void paintRoundedBox(QPainter &painter, const QRect &rect, int radius, QColor fill, QColor border)
{
    // The outline is inset by half a pixel, so a corner's arc ends at radius + 0.5 and fits in
    // radius + 1 pixels. For radius 12, c is 13 and boxes under 28 pixels either way are drawn
    // directly.
    const int c = radius + 1;
    if (rect.width() < 2 * c + 2 || rect.height() < 2 * c + 2) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.restore();
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage &image = corners(radius, fill, border, ratio);
    const int side = 2 * c + 2;
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    auto corner = [&](int tx, int ty, int sx, int sy) {
        // The target is in logical pixels but the source is in the image's own pixels, hence the
        // ratio.
        painter.drawImage(QRectF(tx, ty, c, c), image, QRectF(sx * ratio, sy * ratio, c * ratio, c * ratio));
    };
    corner(x, y, 0, 0);
    corner(x + w - c, y, side - c, 0);
    corner(x, y + h - c, 0, side - c);
    corner(x + w - c, y + h - c, side - c, side - c);
    // The straight edges and the inside: plain rectangles.
    painter.fillRect(QRect(x + c, y, w - 2 * c, 1), border);
    painter.fillRect(QRect(x + c, y + h - 1, w - 2 * c, 1), border);
    painter.fillRect(QRect(x, y + c, 1, h - 2 * c), border);
    painter.fillRect(QRect(x + w - 1, y + c, 1, h - 2 * c), border);
    painter.fillRect(QRect(x + c, y + 1, w - 2 * c, c - 1), fill);
    painter.fillRect(QRect(x + c, y + h - c, w - 2 * c, c - 1), fill);
    // The pieces meet without overlapping. For a 100 by 60 box with c = 13, the strips above fill
    // rows 1 to 12 and 47 to 58, and this one fills rows 13 to 46.
    painter.fillRect(QRect(x + 1, y + c, w - 2, h - 2 * c), fill);
}

} // namespace velmora
