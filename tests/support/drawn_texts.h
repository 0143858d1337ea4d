#pragma once

// The texts a widget draws, as its painter hands them over: a paint device that keeps each
// run of text and where it lands, and draws nothing. Things drawn as pictures are not seen.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

namespace velmora::test {

struct DrawnText {
    QString text;
    QRectF rect; // in the widget's own coordinates
};

class DrawnTextsDevice final : public QPaintDevice {
public:
    explicit DrawnTextsDevice(QSize size)
        : _size(size)
    {
    }
    [[nodiscard]] QPaintEngine *paintEngine() const override { return &_engine; }
    [[nodiscard]] const QList<DrawnText> &texts() const { return _engine.texts; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmWidthMM:
            return _size.width() * 254 / 960;
        case PdmHeightMM:
            return _size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            const QRectF local(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            texts.append({item.text(), painter()->combinedTransform().mapRect(local)});
        }
        [[nodiscard]] Type type() const override { return QPaintEngine::User; }

        QList<DrawnText> texts;
    };

    QSize _size;
    mutable Engine _engine;
};

// What `widget` and its children draw as text, each run with its place in `widget`.
inline QList<DrawnText> drawnTexts(QWidget *widget)
{
    // Drawn twice the size: a widget renders into a painter that only translates through a
    // picture of itself, which would hide its texts.
    constexpr qreal kScale = 2;
    DrawnTextsDevice device(widget->size() * kScale);
    {
        QPainter painter(&device);
        painter.scale(kScale, kScale);
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QList<DrawnText> out = device.texts();
    for (DrawnText &t : out)
        t.rect = QRectF(t.rect.topLeft() / kScale, t.rect.size() / kScale);
    return out;
}

inline QStringList drawnTextsOf(QWidget *widget)
{
    QStringList out;
    for (const DrawnText &t : drawnTexts(widget))
        out << t.text;
    return out;
}

} // namespace velmora::test
