/*
 * Turns the SVG files of the resources into tinted images, for icons and for plain pixmaps. Both
 * ways go through render(), which keeps finished images in one cache shared by the whole process
 * and guarded by a mutex. The icon engine works out its colour and pixel size at each paint, so a
 * theme role or a screen with another pixel ratio simply leads to another cache entry.
 */
#include "ui/theme/app_icons.h"

#include <QCache>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <optional>
#include <unordered_map>

namespace velmora {

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/assets/icons/%1.svg").arg(name);
}

QImage renderUncached(const QString &name, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. An SVG that fails to load returns this transparent image,
    // so the icon is blank.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return image;
    QPainter p(&image);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    // SourceIn keeps the coverage of what was drawn and replaces its colour, so the SVG's own
    // colours do not matter and its soft edges remain.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), colour);
    return image;
}

// Icons are drawn again on every paint of their button (a list row on every scroll step);
// reading and drawing the SVG each time costs far more than the paint itself. A few hundred
// small images, kept by name, colour and size.
QImage render(const QString &name, QColor colour, QSize size)
{
    // The limit is in bytes, as each image is inserted at its byte size: a 24x24 image costs 24 *
    // 24 * 4 = 2304.
    static QCache<QString, QImage> images(4 * 1024 * 1024);
    static QMutex mutex; // a receipt or statement may be drawn on a worker
    const QMutexLocker lock(&mutex);
    const QString key = QStringLiteral("%1|%2|%3x%4").arg(name).arg(colour.rgba()).arg(size.width()).arg(size.height());
    // The cache owns the image and may drop it at a later insert, so a copy is taken while the
    // lock is held.
    if (const QImage *hit = images.object(key))
        return *hit;
    QImage image = renderUncached(name, colour, size);
    // The cache takes ownership and deletes an image above the limit at once, so the local one is
    // returned, not the cached pointer.
    images.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    return image;
}

class TintedSvgEngine final : public QIconEngine {
public:
    TintedSvgEngine(QString name, QColor colour, std::optional<AppColors::Role> role = std::nullopt)
        : _name(std::move(name))
        , _colour(colour)
        , _role(role)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The image is rendered in device pixels to stay sharp: a 24x24 rect at ratio 2 gives
        // 48x48 pixels. Setting the ratio affects this copy alone, not the cached image.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = render(_name, colourFor(mode), rect.size() * dpr);
        image.setDevicePixelRatio(dpr);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return QPixmap::fromImage(render(_name, colourFor(mode), size));
    }

    QIconEngine *clone() const override { return new TintedSvgEngine(_name, _colour, _role); }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        // The role is read at each call, which is how the icon follows a theme change. It wins
        // over the fixed colour, left invalid when a role is given.
        QColor c = _role ? QColor::fromRgba(*_role) : _colour;
        if (mode != QIcon::Disabled)
            return c;
        // Scales the colour's own alpha: 1.0 becomes 0.38 and 0.5 becomes 0.19.
        c.setAlphaF(c.alphaF() * 0.38f);
        return c;
    }

    QString _name;
    QColor _colour;
    std::optional<AppColors::Role> _role;
};

} // namespace

QIcon AppIcons::icon(const QString &name, QColor colour)
{
    return QIcon(new TintedSvgEngine(name, colour));
}

QIcon AppIcons::icon(const QString &name, AppColors::Role colour)
{
    return QIcon(new TintedSvgEngine(name, QColor(), colour));
}

QPixmap AppIcons::pixmap(const QString &name, QColor colour, int size, qreal devicePixelRatio)
{
    // The size is in logical pixels: 24 at a ratio of 1.5 renders 36 pixels and still takes up 24
    // in a layout.
    QPixmap pm = QPixmap::fromImage(render(name, colour, QSize(size, size) * devicePixelRatio));
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QPixmap AppIcons::readingPixmap(const QString &name, QColor colour, int size, qreal devicePixelRatio,
                                Qt::LayoutDirection direction)
{
    QPixmap drawn = pixmap(name, colour, size, devicePixelRatio);
    if (direction != Qt::RightToLeft)
        return drawn;
    QPixmap turned = QPixmap::fromImage(drawn.toImage().mirrored(true, false));
    turned.setDevicePixelRatio(drawn.devicePixelRatio());
    return turned;
}

} // namespace velmora
