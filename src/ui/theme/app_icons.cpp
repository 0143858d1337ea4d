#include "ui/theme/app_icons.h"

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

QImage draw(const QString &name, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return image;
    QPainter p(&image);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), colour);
    return image;
}

// Drawing an icon parses its file again: a page of cards asks for the same few icons in the
// same colours and sizes over and over (and an icon engine at each paint), so the pictures
// are kept, a few hundred at most.
QImage render(const QString &name, QColor colour, QSize size)
{
    struct Key {
        QString name;
        QRgb colour;
        int width;
        int height;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &k) const noexcept { return qHashMulti(0, k.name, k.colour, k.width, k.height); }
    };
    static QMutex mutex;
    static std::unordered_map<Key, QImage, KeyHash> drawn;
    Key key{name, colour.rgba(), size.width(), size.height()};
    QMutexLocker lock(&mutex);
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        if (drawn.size() >= 512)
            drawn.clear();
        it = drawn.emplace(std::move(key), draw(name, colour, size)).first;
    }
    return it->second;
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
        QColor c = _role ? QColor::fromRgba(*_role) : _colour;
        if (mode != QIcon::Disabled)
            return c;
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
    QPixmap pm = QPixmap::fromImage(render(name, colour, QSize(size, size) * devicePixelRatio));
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

} // namespace velmora
