#pragma once

#include "features/dashboard/domain/entities.h"

#include <QList>
#include <QPointF>
#include <QWidget>

class QLabel;

class QChart;
class QChartView;
class QLineSeries;
class QAreaSeries;
class QScatterSeries;
class QCategoryAxis;
class QValueAxis;

namespace velmora {

// The sales trend: one brand-coloured line over the points in server order, a fading area
// below it, dots up to 8 points, dashed horizontal grid lines, labels along the bottom and a
// tooltip for the point under the pointer. Drawn left to right whatever the page direction.
class ChartWidget final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEmptyHeight = 210;
    static constexpr int kChartHeight = 230;
    static constexpr int kMaxDots = 8;
    static constexpr qreal kSmoothness = 0.3;
    static constexpr qreal kOvershootThreshold = 10.0;
    static constexpr int kTooltipReach = 10;
    static constexpr int kAnimationMs = 150;

    explicit ChartWidget(QList<DashboardChartPointEntity> points, QWidget *parent = nullptr);

    // The bottom label positions for a number of points: 0, every multiple of the interval
    // (1 up to 5 points, else a quarter of the count rounded up) and the last index.
    [[nodiscard]] static QList<int> labelPositions(int count);
    // The smooth curve through points given in pixels, as cubic segments sampled `samples`
    // times each; more than 2 points only (fewer are straight).
    [[nodiscard]] static QList<QPointF> smoothCurve(const QList<QPointF> &pixels, int samples);

    [[nodiscard]] bool isEmptyPanel() const { return _points.isEmpty(); }
    [[nodiscard]] QChart *chart() const { return _chart; }
    [[nodiscard]] QChartView *chartView() const { return _view; }
    [[nodiscard]] QLineSeries *line() const { return _line; }
    [[nodiscard]] QScatterSeries *dots() const { return _dots; }
    [[nodiscard]] QCategoryAxis *bottomAxis() const { return _axisX; }
    [[nodiscard]] QValueAxis *valueAxis() const { return _axisY; }
    [[nodiscard]] QLabel *tooltip() const { return _tooltip; }
    // Shows the tooltip for a position in the chart view's coordinates (as the pointer does).
    void pointAt(QPointF viewPosition);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _build();
    void _resample();

    QList<DashboardChartPointEntity> _points;
    QChart *_chart = nullptr;
    QChartView *_view = nullptr;
    QLineSeries *_line = nullptr;
    QLineSeries *_upper = nullptr;
    QLineSeries *_lower = nullptr;
    QAreaSeries *_area = nullptr;
    QScatterSeries *_dots = nullptr;
    QCategoryAxis *_axisX = nullptr;
    QValueAxis *_axisY = nullptr;
    QLabel *_tooltip = nullptr;
    QRectF _sampledFor;
};

} // namespace velmora
