// The sales trend over Qt's chart library, kept out of the program's start (see
// ProgramModule and TrendChart).
#include "features/dashboard/view/widgets/trend_chart_module.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPointer>
#include <QScatterSeries>
#include <QValueAxis>

namespace velmora {
namespace {

// Draws one series of values as a line over a faded area, with a dot on each value when there are
// few, and shows a tooltip near the pointer. A point's index is its x value, and the axis labels,
// dots, line and tooltip lookup all rely on that. The constructor builds the whole chart through
// _build, with straight segments at first. _resample then runs each time the plot area changes: it
// sets the x range from the label width and replaces the points of the line and the area. Mouse
// events reach pointAt through an event filter on the view's viewport.
class QtTrendChart final : public QObject, public TrendChart {
public:
    explicit QtTrendChart(const TrendChartSpec &spec)
        : _spec(spec)
    {
        _build();
    }

    QWidget *widget() const override { return _view; }
    QChartView *view() const override { return _view; }
    QChart *chart() const override { return _chart; }
    QLineSeries *line() const override { return _line; }
    // Null when there are more values than maxDots.
    QScatterSeries *dots() const override { return _dots; }
    QCategoryAxis *bottomAxis() const override { return _axisX; }
    QValueAxis *valueAxis() const override { return _axisY; }
    QLabel *tooltip() const override { return _tooltip; }

    void shown() override
    {
        // _build leaves animations off, so the first call switches them on and a repeated call
        // changes nothing.
        if (_chart && _chart->animationOptions() == QChart::NoAnimation)
            _chart->setAnimationOptions(QChart::SeriesAnimations);
    }

    // Takes a position in viewport pixels and carries it through the scene and the chart into axis
    // values, then takes the found point back the same way to place the tooltip.
    void pointAt(QPointF viewPosition) override
    {
        if (!_view || _spec.values.isEmpty())
            return;
        const int count = int(_spec.values.size());
        const QPointF scene = _view->mapToScene(viewPosition.toPoint());
        const QPointF inChart = _chart->mapFromScene(scene);
        // The nearest point by its horizontal distance only.
        const QPointF value = _chart->mapToValue(inChart, _line);
        // With 7 values, 2.4 gives point 2 and 8.3 is held at 6. The lower bound matters too, as
        // the axis starts a little below 0.
        const int index = std::clamp(int(std::lround(value.x())), 0, count - 1);
        const QPointF at = _chart->mapToPosition(QPointF(index, _spec.values[index]), _line);
        // The reach is compared in pixels, so it stays the same however close together the points
        // lie.
        if (std::abs(at.x() - inChart.x()) > _spec.tooltipReach) {
            _tooltip->hide();
            return;
        }
        _tooltip->setText(_spec.tooltips.value(index));
        // The label must have its new size before the box is computed from its width and height.
        _tooltip->adjustSize();
        const QPoint anchor = _view->mapFromScene(_chart->mapToScene(at));
        QRect box(QPoint(anchor.x() - _tooltip->width() / 2, anchor.y() - _tooltip->height() - 10), _tooltip->size());
        const QRect bounds = _view->viewport()->rect();
        // Keeps the box inside the viewport: at 300 pixels wide, an 80 pixel tooltip over x 280
        // would start at 240 and is moved to 219. The inner max keeps the upper limit from falling
        // below the lower one, which std::clamp requires, so an oversized tooltip starts at the
        // left edge.
        box.moveLeft(std::clamp(box.left(), bounds.left(), std::max(bounds.left(), bounds.right() - box.width())));
        box.moveTop(std::clamp(box.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - box.height())));
        _tooltip->move(box.topLeft());
        _tooltip->show();
        _tooltip->raise();
    }

protected:
    // The viewport is watched because a scroll area's mouse events arrive there. The base class's
    // answer is returned, so the view still gets the events.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (_view && watched == _view->viewport()) {
            if (event->type() == QEvent::MouseMove)
                pointAt(static_cast<QMouseEvent *>(event)->position());
            else if (event->type() == QEvent::Leave)
                _tooltip->hide();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The order matters: series and axes must be in the chart before they are attached to each
    // other, and the line, axes and view must exist before _resample uses them.
    void _build()
    {
        const int n = int(_spec.values.size());
        const QColor brand = _spec.line;
        _chart = new QChart;
        _chart->legend()->hide();
        _chart->setBackgroundVisible(false);
        _chart->setPlotAreaBackgroundVisible(false);
        // Room at the sides for the first and last label, centred under their points.
        _chart->setMargins(QMargins(24, 4, 24, 0));
        _chart->layout()->setContentsMargins(0, 0, 0, 0);
        // The first drawing is immediate; changes after it animate.
        _chart->setAnimationOptions(QChart::NoAnimation);
        _chart->setAnimationDuration(_spec.animationMs);
        _chart->setAnimationEasingCurve(QEasingCurve::Linear);

        // Both ends start at 0, so the range always includes it: values 40 to 90 give 0..90, and
        // -5 to 20 give -5..20.
        double low = 0;
        double high = 0;
        for (double v : _spec.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // Every value 0 leaves no range: draw over 0..1, the line along the bottom.
        if (high <= low)
            high = low + 1;

        _line = new QLineSeries;
        _line->setObjectName(QStringLiteral("dashboard-chart-line"));
        QPen pen(brand, 3);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        _line->setPen(pen);
        _upper = new QLineSeries;
        _lower = new QLineSeries;
        _area = new QAreaSeries(_upper, _lower);
        // The chart owns the series added to it, and the area does not own its edges: they go
        // with the area, or every drawing would leave two series behind.
        _upper->setParent(_area);
        _lower->setParent(_area);
        QLinearGradient fill(QPointF(0, 0), QPointF(0, 1));
        // The gradient's 0 to 1 spans the filled shape's own height, so the fade fits at any chart
        // size.
        fill.setCoordinateMode(QGradient::ObjectBoundingMode);
        QColor top = brand;
        top.setAlphaF(0.18f);
        QColor bottom = brand;
        bottom.setAlphaF(0.01f);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        _area->setBrush(fill);
        _area->setPen(Qt::NoPen);
        // Added first, so that the line and the dots are drawn over the fill.
        _chart->addSeries(_area);
        _chart->addSeries(_line);
        if (n <= _spec.maxDots) {
            _dots = new QScatterSeries;
            _dots->setObjectName(QStringLiteral("dashboard-chart-dots"));
            _dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            _dots->setMarkerSize(7);
            _dots->setColor(brand);
            _dots->setBorderColor(Qt::white);
            QPen ring(Qt::white, 2);
            _dots->setPen(ring);
            for (int i = 0; i < n; ++i)
                _dots->append(i, _spec.values[i]);
            _chart->addSeries(_dots);
        }

        _axisX = new QCategoryAxis;
        // Each label stands at its category's end value, which is the point's index, and not in
        // the middle of the category.
        _axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The range starts a little below 0 once the plot's width is known (see _resample):
        // the axis hides a label that reaches past its left end.
        _axisX->setRange(0, n == 1 ? 1 : n - 1);
        _axisX->setGridLineVisible(false);
        _axisX->setLineVisible(false);
        _axisX->setMinorGridLineVisible(false);
        // This same font is measured below and in _resample, so the computed room matches the
        // drawn labels.
        QFont small = _axisX->labelsFont();
        small.setFamily(_spec.fontFamily);
        small.setPixelSize(_spec.labelPixelSize);
        _axisX->setLabelsFont(small);
        _axisX->setLabelsColor(_spec.labelText);
        // A category is taken only past its start: the first one ends at 0, under point 0.
        _axisX->setStartValue(-1);
        QStringList used;
        // The positions must rise, as the axis refuses a category that does not end past the one
        // before. Three equal labels are told apart by no, one and two marks.
        for (int x : trendLabelPositions(n)) {
            QString label = _spec.labels.value(x);
            // The axis keys its categories by text: repeated texts get invisible marks.
            while (used.contains(label))
                label += QChar(0x200B);
            used.append(label);
            _axisX->append(label, x);
        }
        // The last label stands centred under the last point as the others under theirs: the
        // room at the right is as wide as half of it, the chart drawing nothing past its edge.
        if (n > 1) {
            // Half the label plus 3 spare pixels, and the margin only ever grows: a label 61
            // pixels wide needs 31 + 3 = 34, so 10 are added to the 24 already there. One 40 wide
            // needs 23 and adds nothing.
            const qreal halfLast = QFontMetricsF(small).horizontalAdvance(_axisX->categoriesLabels().constLast()) / 2.0;
            const QMargins margins = _chart->margins();
            _chart->setMargins(margins + QMargins(0, 0, std::max(0, int(std::ceil(halfLast)) + 3 - margins.right()), 0));
        }
        _axisY = new QValueAxis;
        _axisY->setRange(low, high);
        _axisY->setLabelsVisible(false);
        _axisY->setLineVisible(false);
        QPen grid(QColor(0xE6, 0xE6, 0xE6), 1);
        grid.setDashPattern({5, 5});
        _axisY->setGridLinePen(grid);
        _axisY->setMinorGridLineVisible(false);
        _chart->addAxis(_axisX, Qt::AlignBottom);
        _chart->addAxis(_axisY, Qt::AlignLeft);
        // Every series gets the same two axes, so the dots, line and area share one scale. The
        // area's edges are not in the chart themselves and follow through the area.
        for (QAbstractSeries *series : _chart->series()) {
            series->attachAxis(_axisX);
            series->attachAxis(_axisY);
        }

        // The view takes ownership of the chart, so the chart and its series go when the view is
        // deleted.
        _view = new QChartView(_chart);
        _view->setObjectName(QStringLiteral("dashboard-chart-view"));
        _view->setLayoutDirection(Qt::LeftToRight);
        _view->setRenderHint(QPainter::Antialiasing);
        _view->setRubberBand(QChartView::NoRubberBand);
        // The scene needs no mouse input: the tooltip is driven by the event filter alone.
        _view->setInteractive(false);
        _view->setStyleSheet(QStringLiteral("background: transparent;"));
        _view->setMouseTracking(true);
        // Without tracking, moves would arrive only while a button is held down.
        _view->viewport()->setMouseTracking(true);
        _view->viewport()->installEventFilter(this);

        // As a child of the viewport, the tooltip is placed in the same coordinates that
        // mapFromScene returns.
        _tooltip = new QLabel(_view->viewport());
        _tooltip->setObjectName(QStringLiteral("dashboard-chart-tooltip"));
        _tooltip->setAlignment(Qt::AlignCenter);
        _tooltip->setLayoutDirection(Qt::LeftToRight);
        _tooltip->setMaximumWidth(120);
        _tooltip->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; padding: 5px 8px; font-size: 11px; }")
                .arg(_spec.tooltipFill.name(QColor::HexArgb)));
        _tooltip->hide();

        // Straight segments until the plot area is known; the curve follows its pixels.
        for (int i = 0; i < n; ++i)
            _line->append(i, _spec.values[i]);
        // A single value becomes a flat line: 42 gives (0, 42) and (1, 42), while its dot stays at
        // 0 only.
        if (n == 1)
            _line->append(1, _spec.values[0]);
        // Does nothing if the plot area has no size yet; the connection below then brings the
        // first real run.
        _resample();
        QObject::connect(_chart, &QChart::plotAreaChanged, this, [this] { _resample(); });
    }

    void _resample()
    {
        const int n = int(_spec.values.size());
        const QRectF area = _chart->plotArea();
        if (area.width() <= 0 || area.height() <= 0 || area == _sampledFor)
            return;
        // Noted before the range is changed: if that change leads back here with the same area,
        // the call returns at once.
        _sampledFor = area;
        const double last = n == 1 ? 1 : n - 1;
        const QString firstLabel = _axisX->categoriesLabels().value(0);
        const qreal halfLabel = QFontMetricsF(_axisX->labelsFont()).horizontalAdvance(firstLabel) / 2.0 + 3;
        // Solves for the units left of 0 that take up halfLabel pixels. With 320 pixels, a
        // halfLabel of 20 and last 6, pad is 20 * 6 / 300 = 0.4: the range of 6.4 units gives 50
        // pixels a unit, so 0.4 is 20 pixels. The max keeps the divisor positive in a very narrow
        // plot.
        const double pad = halfLabel * last / std::max<qreal>(1, area.width() - halfLabel);
        // Must come before the mapping below, which depends on the range.
        _axisX->setRange(-pad, last);
        QList<QPointF> values;
        if (n > 2) {
            // The curve is shaped in pixels (the guard's threshold is in pixels) and mapped back.
            QList<QPointF> pixels;
            pixels.reserve(n);
            for (int i = 0; i < n; ++i)
                pixels.append(_chart->mapToPosition(QPointF(i, _spec.values[i]), _line));
            const qreal step = area.width() / (n - 1);
            // About one sample for every 3 pixels between points: a step of 10 gives 4, and a step
            // of 50 would give 17 and is held at 16.
            const int samples = std::clamp(int(std::ceil(step / 3.0)), 1, 16);
            for (const QPointF &p : trendSmoothCurve(pixels, samples, _spec.smoothness, _spec.overshootThreshold))
                values.append(_chart->mapToValue(p, _line));
        } else {
            for (int i = 0; i < n; ++i)
                values.append(QPointF(i, _spec.values[i]));
            if (n == 1)
                values.append(QPointF(1, _spec.values[0]));
        }
        _line->replace(values);
        _upper->replace(values);
        QList<QPointF> base;
        base.reserve(values.size());
        // The fill reaches down to the axis minimum, which is 0 unless a value is negative.
        const qreal bottom = _axisY->min();
        for (const QPointF &p : values)
            base.append(QPointF(p.x(), bottom));
        _lower->replace(base);
    }

    // A copy, since the values and texts are read again on later resizes and mouse moves.
    TrendChartSpec _spec;
    QChart *_chart = nullptr;
    // Becomes null when the view is deleted elsewhere; this class does not delete it.
    QPointer<QChartView> _view;
    QLineSeries *_line = nullptr;
    QLineSeries *_upper = nullptr;
    QLineSeries *_lower = nullptr;
    QAreaSeries *_area = nullptr;
    QScatterSeries *_dots = nullptr;
    QCategoryAxis *_axisX = nullptr;
    QValueAxis *_axisY = nullptr;
    QLabel *_tooltip = nullptr;
    // The plot area the current points were computed for; it starts empty, so the first area with
    // a size passes.
    QRectF _sampledFor;
};

} // namespace
} // namespace velmora

// The caller owns the returned object. C linkage keeps the exported name plain, so it can be
// looked up by its text.
extern "C" Q_DECL_EXPORT velmora::TrendChart *velmora_create_trend_chart(const velmora::TrendChartSpec &spec)
{
    return new velmora::QtTrendChart(spec);
}
