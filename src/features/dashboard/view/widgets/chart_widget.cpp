#include "features/dashboard/view/widgets/chart_widget.h"

#include "core/utils/money.h"
#include "features/dashboard/view/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace DashboardT = dashboard_view_texts;

namespace {

QString hexOf(QColor c) { return c.name(QColor::HexArgb); }

} // namespace

QList<int> ChartWidget::labelPositions(int count)
{
    QList<int> positions;
    if (count <= 0)
        return positions;
    const int interval = count <= 5 ? 1 : int(std::ceil(count / 4.0));
    for (int x = 0; x < count; x += interval)
        positions.append(x);
    if (positions.last() != count - 1)
        positions.append(count - 1);
    return positions;
}

QList<QPointF> ChartWidget::smoothCurve(const QList<QPointF> &pixels, int samples)
{
    QList<QPointF> out;
    if (pixels.isEmpty())
        return out;
    out.append(pixels.first());
    samples = std::max(1, samples);
    // Each point's tangent runs parallel to the line between its neighbours, scaled by the
    // smoothness; where a neighbouring step is within the threshold (a flat or a steep
    // stretch), that part of the tangent is dropped so the curve cannot swing past the data.
    QPointF tangent(0, 0);
    for (int i = 1; i < pixels.size(); ++i) {
        const QPointF previous = pixels[i - 1];
        const QPointF current = pixels[i];
        const QPointF next = i + 1 < pixels.size() ? pixels[i + 1] : current;
        const QPointF c1 = previous + tangent;
        tangent = (next - previous) / 2.0 * kSmoothness;
        if (std::abs(next.y() - current.y()) <= kOvershootThreshold || std::abs(current.y() - previous.y()) <= kOvershootThreshold)
            tangent.setY(0);
        if (std::abs(next.x() - current.x()) <= kOvershootThreshold || std::abs(current.x() - previous.x()) <= kOvershootThreshold)
            tangent.setX(0);
        const QPointF c2 = current - tangent;
        for (int s = 1; s <= samples; ++s) {
            const qreal t = qreal(s) / samples;
            const qreal u = 1 - t;
            out.append(u * u * u * previous + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * current);
        }
    }
    return out;
}

ChartWidget::ChartWidget(QList<DashboardChartPointEntity> points, QWidget *parent)
    : QWidget(parent)
    , _points(std::move(points))
{
    setObjectName(QStringLiteral("dashboard-chart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("dashboard-chart-panel"));
    setThemedStyleSheet(panel, [] {
        return QStringLiteral("QFrame#dashboard-chart-panel { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(hexOf(QColor::fromRgba(AppColors::labelFill)), hexOf(QColor::fromRgba(AppColors::border)));
    });
    column->addWidget(panel);
    auto *inner = new QVBoxLayout(panel);
    if (_points.isEmpty()) {
        panel->setFixedHeight(kEmptyHeight);
        inner->addStretch(1);
        inner->addWidget(iconLabel(QStringLiteral("show_chart"), AppColors::muted, 40), 0, Qt::AlignHCenter);
        auto *label = new QLabel(DashboardT::kNoChartData);
        label->setObjectName(QStringLiteral("dashboard-chart-empty"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(hexOf(QColor::fromRgba(AppColors::description))));
        inner->addWidget(label);
        inner->addStretch(1);
        return;
    }
    panel->setFixedHeight(kChartHeight);
    inner->setContentsMargins(4, 8, 4, 4);
    _build();
    inner->addWidget(_view);
}

void ChartWidget::_build()
{
    const int n = int(_points.size());
    const QColor brand = QColor::fromRgba(AppColors::brand);
    _chart = new QChart;
    _chart->legend()->hide();
    _chart->setBackgroundVisible(false);
    _chart->setPlotAreaBackgroundVisible(false);
    // Room at the sides for the first and last label, centred under their points.
    _chart->setMargins(QMargins(24, 4, 24, 0));
    _chart->layout()->setContentsMargins(0, 0, 0, 0);
    // The first drawing is immediate; changes after it animate.
    _chart->setAnimationOptions(QChart::NoAnimation);
    _chart->setAnimationDuration(kAnimationMs);
    _chart->setAnimationEasingCurve(QEasingCurve::Linear);

    double low = 0;
    double high = 0;
    for (const auto &p : _points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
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
    QLinearGradient fill(QPointF(0, 0), QPointF(0, 1));
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor top = brand;
    top.setAlphaF(0.18f);
    QColor bottom = brand;
    bottom.setAlphaF(0.01f);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    _area->setBrush(fill);
    _area->setPen(Qt::NoPen);
    _chart->addSeries(_area);
    _chart->addSeries(_line);
    if (n <= kMaxDots) {
        _dots = new QScatterSeries;
        _dots->setObjectName(QStringLiteral("dashboard-chart-dots"));
        _dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        _dots->setMarkerSize(7);
        _dots->setColor(brand);
        _dots->setBorderColor(Qt::white);
        QPen ring(Qt::white, 2);
        _dots->setPen(ring);
        for (int i = 0; i < n; ++i)
            _dots->append(i, _points[i].value);
        _chart->addSeries(_dots);
    }

    _axisX = new QCategoryAxis;
    _axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The range starts a little below 0 once the plot's width is known (see _resample): the
    // axis hides a label that reaches past its left end.
    _axisX->setRange(0, n == 1 ? 1 : n - 1);
    _axisX->setGridLineVisible(false);
    _axisX->setLineVisible(false);
    _axisX->setMinorGridLineVisible(false);
    QFont small = _axisX->labelsFont();
    small.setFamily(QString::fromLatin1(appFontFamily));
    small.setPixelSize(10);
    _axisX->setLabelsFont(small);
    _axisX->setLabelsColor(QColor::fromRgba(AppColors::description));
    // A category is taken only past its start: the first one ends at 0, under point 0.
    _axisX->setStartValue(-1);
    QStringList used;
    for (int x : labelPositions(n)) {
        QString label = _points[x].label;
        // The axis keys its categories by text: repeated texts get invisible marks.
        while (used.contains(label))
            label += QChar(0x200B);
        used.append(label);
        _axisX->append(label, x);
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
    for (QAbstractSeries *series : _chart->series()) {
        series->attachAxis(_axisX);
        series->attachAxis(_axisY);
    }

    _view = new QChartView(_chart);
    _view->setObjectName(QStringLiteral("dashboard-chart-view"));
    _view->setLayoutDirection(Qt::LeftToRight);
    _view->setRenderHint(QPainter::Antialiasing);
    _view->setRubberBand(QChartView::NoRubberBand);
    _view->setInteractive(false);
    _view->setStyleSheet(QStringLiteral("background: transparent;"));
    _view->setMouseTracking(true);
    _view->viewport()->setMouseTracking(true);
    _view->viewport()->installEventFilter(this);

    _tooltip = new QLabel(_view->viewport());
    _tooltip->setObjectName(QStringLiteral("dashboard-chart-tooltip"));
    _tooltip->setAlignment(Qt::AlignCenter);
    _tooltip->setLayoutDirection(Qt::LeftToRight);
    _tooltip->setMaximumWidth(120);
    _tooltip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; padding: 5px 8px; font-size: 11px; }")
                                .arg(hexOf(QColor::fromRgba(AppColors::tooltip))));
    _tooltip->hide();

    // Straight segments until the plot area is known; the curve follows its pixels.
    for (int i = 0; i < n; ++i)
        _line->append(i, _points[i].value);
    if (n == 1)
        _line->append(1, _points[0].value);
    _resample();
    connect(_chart, &QChart::plotAreaChanged, this, [this] { _resample(); });
}

void ChartWidget::_resample()
{
    const int n = int(_points.size());
    const QRectF area = _chart->plotArea();
    if (area.width() <= 0 || area.height() <= 0 || area == _sampledFor)
        return;
    _sampledFor = area;
    const double last = n == 1 ? 1 : n - 1;
    const QString firstLabel = _axisX->categoriesLabels().value(0);
    const qreal halfLabel = QFontMetricsF(_axisX->labelsFont()).horizontalAdvance(firstLabel) / 2.0 + 3;
    const double pad = halfLabel * last / std::max<qreal>(1, area.width() - halfLabel);
    _axisX->setRange(-pad, last);
    QList<QPointF> values;
    if (n > 2) {
        // The curve is shaped in pixels (the guard's threshold is in pixels) and mapped back.
        QList<QPointF> pixels;
        pixels.reserve(n);
        for (int i = 0; i < n; ++i)
            pixels.append(_chart->mapToPosition(QPointF(i, _points[i].value), _line));
        const qreal step = area.width() / (n - 1);
        const int samples = std::clamp(int(std::ceil(step / 3.0)), 1, 16);
        for (const QPointF &p : smoothCurve(pixels, samples))
            values.append(_chart->mapToValue(p, _line));
    } else {
        for (int i = 0; i < n; ++i)
            values.append(QPointF(i, _points[i].value));
        if (n == 1)
            values.append(QPointF(1, _points[0].value));
    }
    _line->replace(values);
    _upper->replace(values);
    QList<QPointF> base;
    base.reserve(values.size());
    const qreal bottom = _axisY->min();
    for (const QPointF &p : values)
        base.append(QPointF(p.x(), bottom));
    _lower->replace(base);
}

void ChartWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_chart && _chart->animationOptions() == QChart::NoAnimation)
        QTimer::singleShot(0, _chart, [chart = _chart] { chart->setAnimationOptions(QChart::SeriesAnimations); });
}

bool ChartWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (_view && watched == _view->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            pointAt(static_cast<QMouseEvent *>(event)->position());
        } else if (event->type() == QEvent::Leave) {
            _tooltip->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartWidget::pointAt(QPointF viewPosition)
{
    if (!_chart || _points.isEmpty())
        return;
    const QPointF scene = _view->mapToScene(viewPosition.toPoint());
    const QPointF inChart = _chart->mapFromScene(scene);
    // The nearest point by its horizontal distance only.
    const QPointF value = _chart->mapToValue(inChart, _line);
    const int index = std::clamp(int(std::lround(value.x())), 0, int(_points.size()) - 1);
    const QPointF at = _chart->mapToPosition(QPointF(index, _points[index].value), _line);
    if (std::abs(at.x() - inChart.x()) > kTooltipReach) {
        _tooltip->hide();
        return;
    }
    _tooltip->setText(formatGrouped(qint64(std::trunc(_points[index].value))) + DashboardT::kTomanSuffix);
    _tooltip->adjustSize();
    const QPoint anchor = _view->mapFromScene(_chart->mapToScene(at));
    QRect box(QPoint(anchor.x() - _tooltip->width() / 2, anchor.y() - _tooltip->height() - 10), _tooltip->size());
    const QRect bounds = _view->viewport()->rect();
    box.moveLeft(std::clamp(box.left(), bounds.left(), std::max(bounds.left(), bounds.right() - box.width())));
    box.moveTop(std::clamp(box.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - box.height())));
    _tooltip->move(box.topLeft());
    _tooltip->show();
    _tooltip->raise();
}

} // namespace velmora
