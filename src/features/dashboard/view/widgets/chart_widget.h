#pragma once

#include "features/dashboard/domain/entities.h"
#include "features/dashboard/view/widgets/trend_chart_module.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <memory>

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
    // A bottom label is one short line under its point: a longer one is cut to this width
    // with an ellipsis before the chart lays it out.
    static constexpr int kLabelPixelSize = 10;
    static constexpr int kMaxLabelWidth = 120;

    explicit ChartWidget(QList<DashboardChartPointEntity> points, QWidget *parent = nullptr);

    // The bottom label positions for a number of points: 0, every multiple of the interval
    // (1 up to 5 points, else a quarter of the count rounded up) and the last index.
    [[nodiscard]] static QList<int> labelPositions(int count);
    // The smooth curve through points given in pixels, as cubic segments sampled `samples`
    // times each; more than 2 points only (fewer are straight).
    [[nodiscard]] static QList<QPointF> smoothCurve(const QList<QPointF> &pixels, int samples);

    ~ChartWidget() override;

    [[nodiscard]] bool isEmptyPanel() const { return _points.isEmpty(); }
    // The chart's parts; null for the empty panel or when the charts module is missing.
    [[nodiscard]] QChart *chart() const { return _trend ? _trend->chart() : nullptr; }
    [[nodiscard]] QChartView *chartView() const { return _trend ? _trend->view() : nullptr; }
    [[nodiscard]] QLineSeries *line() const { return _trend ? _trend->line() : nullptr; }
    [[nodiscard]] QScatterSeries *dots() const { return _trend ? _trend->dots() : nullptr; }
    [[nodiscard]] QCategoryAxis *bottomAxis() const { return _trend ? _trend->bottomAxis() : nullptr; }
    [[nodiscard]] QValueAxis *valueAxis() const { return _trend ? _trend->valueAxis() : nullptr; }
    [[nodiscard]] QLabel *tooltip() const { return _trend ? _trend->tooltip() : nullptr; }
    // Shows the tooltip for a position in the chart view's coordinates (as the pointer does).
    void pointAt(QPointF viewPosition);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<DashboardChartPointEntity> _points;
    std::unique_ptr<TrendChart> _trend;
};

} // namespace velmora
