/*
 * Draws a turning arc from one phase that an endless animation runs from 0 to 1 every 1400 ms, and
 * only between the show and hide events.
 */
#include "ui/widgets/circular_progress.h"

#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace velmora {

CircularProgress::CircularProgress(int size, qreal lineWidth, QColor colour, QWidget *parent)
    : QWidget(parent)
    , _lineWidth(lineWidth)
    , _colour(colour.isValid() ? colour : QColor::fromRgba(AppColors::brand))
    , _spin(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _spin->setStartValue(0.0);
    _spin->setEndValue(1.0);
    _spin->setDuration(1400);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _phase = v.toDouble();
        update();
    });
}

void CircularProgress::setColour(QColor colour)
{
    _colour = colour;
    update();
}

void CircularProgress::showEvent(QShowEvent *)
{
    _spin->start();
}

void CircularProgress::hideEvent(QHideEvent *)
{
    _spin->stop();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(_colour, _lineWidth, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    // A pen paints half its width to either side of the path; the inset keeps the outer half
    // inside the widget.
    const qreal inset = _lineWidth / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc grows and shrinks while the whole ring turns, never below a quarter.
    const qreal sweep = 90.0 + 180.0 * (0.5 - 0.5 * std::cos(_phase * 2.0 * M_PI));
    // Two whole turns per cycle, and a sweep of 90 degrees at both ends, make the jump from phase
    // 1 to 0 invisible. drawArc counts sixteenths of a degree anticlockwise from three o'clock, so
    // + 90 starts at twelve and the minus signs turn clockwise.
    const qreal start = -_phase * 720.0;
    p.drawArc(ring, int((start + 90.0) * 16), int(-sweep * 16));
}

} // namespace velmora
