/*
 * Shows a picture with a square frame over it and converts that frame into pixels of the full
 * turned picture. The frame lives in widget coordinates; beside it the same frame is kept as
 * shares of the picture, from which a resize rebuilds it. Loading, turning, dragging and resizing
 * each propose a frame and pass it to clampFrame, which makes it square, keeps it inside the
 * picture, renews the shares and emits frameChanged. A drag is worked out from the state saved at
 * the press.
 */
#include "ui/widgets/crop_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace velmora {

CropControl::CropControl(CropControlOptions options, QWidget *parent)
    : QWidget(parent)
    , _options(options)
{
    setObjectName(QStringLiteral("crop-control"));
    setMouseTracking(true);
    setMinimumSize(200, 200);
}

void CropControl::setImage(const QImage &preview, QSize sourceSize)
{
    _preview = preview;
    _sourceSize = sourceSize;
    // The turns must be cleared before turnedPreview reads them, and the turned preview must be
    // ready before resetFrame measures it through imageRect.
    _turns = 0;
    _turnedPreview = turnedPreview();
    resetFrame();
}

// An odd number of quarter turns swaps the sides: 4000x3000 turned once is 3000x4000.
QSize CropControl::turnedSourceSize() const
{
    return (_turns % 2 != 0) ? _sourceSize.transposed() : _sourceSize;
}

// Starts from the unturned preview each time, so repeated turns do not add up smoothing losses.
QImage CropControl::turnedPreview() const
{
    if (_preview.isNull() || _turns % 4 == 0)
        return _preview;
    QTransform turn;
    turn.rotate(90.0 * _turns);
    return _preview.transformed(turn, Qt::SmoothTransformation);
}

void CropControl::rotate(int quarterTurns)
{
    if (_preview.isNull())
        return;
    // The remainder keeps the sign in C++, so 4 is added to bring it into 0-3: from 0, one turn
    // left gives -1, then 3.
    _turns = ((_turns + quarterTurns) % 4 + 4) % 4;
    _turnedPreview = turnedPreview();
    resetFrame();
}

QRectF CropControl::imageRect() const
{
    if (_turnedPreview.isNull())
        return {};
    const QRectF area = QRectF(rect()).adjusted(_options.padding, _options.padding, -_options.padding, -_options.padding);
    // Fitted by the full picture's proportions, not the preview's, whose rounded size may differ
    // slightly; sourceFrame relies on this to use one scale for both axes. A 4000x3000 picture in
    // a 600x400 area becomes about 533.3x400.
    const QSizeF fitted = QSizeF(turnedSourceSize()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void CropControl::resetFrame()
{
    const QRectF image = imageRect();
    // Clearing the shares too lets resizeEvent see that a first frame is still to be made.
    // frameChanged is not emitted here.
    if (image.isEmpty()) {
        _frame = {};
        _relative = {};
        update();
        return;
    }
    // 5 % off every side, then the largest square in the middle of what is left.
    const QRectF inner = image.adjusted(image.width() * _options.initialMargin, image.height() * _options.initialMargin,
                                        -image.width() * _options.initialMargin, -image.height() * _options.initialMargin);
    // With a picture shown at 533.3x400 and a margin of 0.05, 480x360 is left and the side is 360.
    const qreal side = std::min(inner.width(), inner.height());
    _frame = QRectF(inner.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    clampFrame();
}

void CropControl::setFrameOnScreen(const QRectF &frame)
{
    _frame = frame;
    clampFrame();
}

// Expects a proposal in _frame and keeps its top left corner where it can. The side is settled
// before the position, because the position's limits depend on it. Emits frameChanged even when
// the frame comes out unchanged.
void CropControl::clampFrame()
{
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    const qreal maxFit = std::min(image.width(), image.height());
    const qreal upper = std::min<qreal>(_options.maxSide, maxFit);
    // A picture shown smaller than minSide lowers this bound as well; std::clamp needs its lower
    // bound not to exceed the upper. At 80 pixels high both bounds are 80.
    const qreal lower = std::min<qreal>(_options.minSide, maxFit);
    const qreal side = std::clamp(std::min(_frame.width(), _frame.height()), lower, upper);
    QPointF topLeft = _frame.topLeft();
    topLeft.setX(std::clamp(topLeft.x(), image.left(), image.right() - side));
    topLeft.setY(std::clamp(topLeft.y(), image.top(), image.bottom() - side));
    _frame = QRectF(topLeft, QSizeF(side, side));
    _relative = QRectF((_frame.x() - image.x()) / image.width(), (_frame.y() - image.y()) / image.height(),
                       _frame.width() / image.width(), _frame.height() / image.height());
    update();
    Q_EMIT frameChanged();
}

QRect CropControl::sourceFrame() const
{
    const QRectF image = imageRect();
    if (image.isEmpty() || _frame.isEmpty())
        return {};
    const QSize source = turnedSourceSize();
    // Continuing the 4000x3000 example, 4000 / 533.3 is 7.5, so a centred 360 frame gives x 650, y
    // 150 and a side of 2700.
    const double scale = double(source.width()) / image.width();
    const int x = int(std::lround((_frame.x() - image.x()) * scale));
    const int y = int(std::lround((_frame.y() - image.y()) * scale));
    int side = int(std::lround(_frame.width() * scale));
    // Position and side are rounded separately and can together pass the edge: in a width of 1001,
    // 100.5 and 900.5 become 101 and 901, so the side is cut to 900.
    side = std::min({side, source.width() - x, source.height() - y});
    return QRect(x, y, side, side);
}

void CropControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    if (_relative.isEmpty()) {
        resetFrame();
        return;
    }
    // The width share gives both sides, so the frame stays square whatever the picture's
    // proportions.
    _frame = QRectF(image.x() + _relative.x() * image.width(), image.y() + _relative.y() * image.height(),
                    _relative.width() * image.width(), _relative.width() * image.width());
    clampFrame();
}

void CropControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    p.drawImage(image, _turnedPreview);
    QPainterPath dim;
    // With the odd-even rule the frame, lying inside the picture's rectangle, is counted twice and
    // stays clear; only the area around it is darkened.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(image);
    dim.addRect(_frame);
    p.fillPath(dim, QColor(0, 0, 0, int(_options.dimOpacity * 255)));

    const QColor line(255, 255, 255, int(_options.lineOpacity * 255));
    p.setPen(QPen(line, _options.thinLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(_frame);
    if (_drag != Drag::none) {
        QPen thin(line, 1);
        p.setPen(thin);
        for (int i = 1; i < 3; ++i) {
            const qreal x = _frame.left() + _frame.width() * i / 3.0;
            const qreal y = _frame.top() + _frame.height() * i / 3.0;
            p.drawLine(QPointF(x, _frame.top()), QPointF(x, _frame.bottom()));
            p.drawLine(QPointF(_frame.left(), y), QPointF(_frame.right(), y));
        }
    }
    // The corner handles.
    p.setPen(QPen(line, _options.thickLine, Qt::SolidLine, Qt::SquareCap));
    const qreal h = _options.handleSize;
    const QRectF f = _frame;
    p.drawLine(f.topLeft(), f.topLeft() + QPointF(h, 0));
    p.drawLine(f.topLeft(), f.topLeft() + QPointF(0, h));
    p.drawLine(f.topRight(), f.topRight() + QPointF(-h, 0));
    p.drawLine(f.topRight(), f.topRight() + QPointF(0, h));
    p.drawLine(f.bottomLeft(), f.bottomLeft() + QPointF(h, 0));
    p.drawLine(f.bottomLeft(), f.bottomLeft() + QPointF(0, -h));
    p.drawLine(f.bottomRight(), f.bottomRight() + QPointF(-h, 0));
    p.drawLine(f.bottomRight(), f.bottomRight() + QPointF(0, -h));
}

void CropControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || _frame.isEmpty())
        return;
    const QPointF pos = event->position();
    const qreal reach = _options.handleSize;
    // The reach is a circle around the corner, so a press just outside the frame grabs it too. In
    // a small frame the circles can overlap, and the first match below wins.
    auto near = [&](QPointF corner) { return QLineF(pos, corner).length() <= reach; };
    if (near(_frame.topLeft()))
        _drag = Drag::topLeft;
    else if (near(_frame.topRight()))
        _drag = Drag::topRight;
    else if (near(_frame.bottomLeft()))
        _drag = Drag::bottomLeft;
    else if (near(_frame.bottomRight()))
        _drag = Drag::bottomRight;
    else
        _drag = Drag::move; // inside or outside the frame: the whole frame moves
    _pressPos = pos;
    _pressFrame = _frame;
    update();
}

void CropControl::mouseMoveEvent(QMouseEvent *event)
{
    if (_drag == Drag::none)
        return;
    // Measured from the press, not the last event: after the pointer overshoots an edge, the frame
    // follows again only once the pointer is back.
    const QPointF delta = event->position() - _pressPos;
    QRectF f = _pressFrame;
    if (_drag == Drag::move) {
        f.translate(delta);
        _frame = f;
        clampFrame();
        return;
    }
    // A corner: the opposite corner stays; the side follows the larger movement.
    const bool left = _drag == Drag::topLeft || _drag == Drag::bottomLeft;
    const bool top = _drag == Drag::topLeft || _drag == Drag::topRight;
    // Signs are turned so that positive means growing. Dragging the top left corner by (-30, -10)
    // gives 30 and 10, so the side grows by 30; by (20, 5) gives -20 and -5, and it shrinks by 5.
    const qreal dx = left ? -delta.x() : delta.x();
    const qreal dy = top ? -delta.y() : delta.y();
    const QRectF image = imageRect();
    const QPointF anchor(left ? f.right() : f.left(), top ? f.bottom() : f.top());
    // The distance from the fixed corner to the picture's edges on the dragged side. Without this
    // limit clampFrame would push an oversized frame back inside and move the corner that should
    // stay.
    const qreal room = std::min(left ? anchor.x() - image.left() : image.right() - anchor.x(),
                                top ? anchor.y() - image.top() : image.bottom() - anchor.y());
    const qreal upper = std::min<qreal>({qreal(_options.maxSide), room});
    const qreal lower = std::min<qreal>(_options.minSide, upper);
    const qreal side = std::clamp(f.width() + std::max(dx, dy), lower, upper);
    _frame = QRectF(left ? anchor.x() - side : anchor.x(), top ? anchor.y() - side : anchor.y(), side, side);
    clampFrame();
}

void CropControl::mouseReleaseEvent(QMouseEvent *)
{
    _drag = Drag::none;
    update();
}

} // namespace velmora
