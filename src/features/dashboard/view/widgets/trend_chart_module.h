#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <cmath>

class QAreaSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QWidget;

namespace velmora {

// The sales trend's chart, from the "charts" module (see ProgramModule): Qt's chart library
// and the OpenGL libraries under it are needed only on the dashboard.

// What the chart shows and how; the caller resolves texts, colours and the font.
struct TrendChartSpec {
    QList<double> values; // in server order
    QList<QString> labels; // one per value
    QList<QString> tooltips; // one per value
    QColor line;
    QColor labelText;
    QColor tooltipFill;
    QString fontFamily;
    int labelPixelSize = 10;
    int maxDots = 8;
    qreal smoothness = 0.3;
    qreal overshootThreshold = 10.0;
    int tooltipReach = 10;
    int animationMs = 150;
};

// The chart over its view. The view belongs to the widget it is added to and outlives this.
class TrendChart {
public:
    TrendChart() = default;
    TrendChart(const TrendChart &) = delete;
    TrendChart &operator=(const TrendChart &) = delete;
    virtual ~TrendChart() = default;

    // The chart view as a widget, to be added to a layout.
    [[nodiscard]] virtual QWidget *widget() const = 0;
    [[nodiscard]] virtual QChartView *view() const = 0;
    [[nodiscard]] virtual QChart *chart() const = 0;
    [[nodiscard]] virtual QLineSeries *line() const = 0;
    [[nodiscard]] virtual QScatterSeries *dots() const = 0; // null above maxDots points
    [[nodiscard]] virtual QCategoryAxis *bottomAxis() const = 0;
    [[nodiscard]] virtual QValueAxis *valueAxis() const = 0;
    [[nodiscard]] virtual QLabel *tooltip() const = 0;
    // Shows the tooltip for a position in the view's coordinates (as the pointer does).
    virtual void pointAt(QPointF viewPosition) = 0;
    // Once shown: changes from now on animate.
    virtual void shown() = 0;
};

using CreateTrendChart = TrendChart *(const TrendChartSpec &spec);
inline constexpr const char kChartsModule[] = "charts";
inline constexpr const char kCreateTrendChart[] = "velmora_create_trend_chart";

// The bottom label positions for a number of points: 0, every multiple of the interval
// (1 up to 5 points, else a quarter of the count rounded up) and the last index.
inline QList<int> trendLabelPositions(int count)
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

// The smooth curve through points given in pixels, as cubic segments sampled `samples`
// times each; more than 2 points only (fewer are straight).
inline QList<QPointF> trendSmoothCurve(const QList<QPointF> &pixels, int samples, qreal smoothness,
                                       qreal overshootThreshold)
{
    QList<QPointF> out;
    if (pixels.isEmpty())
        return out;
    out.append(pixels.first());
    samples = std::max(1, samples);
    const qsizetype n = pixels.size();
    // Each point's tangent runs parallel to the line between its neighbours, scaled by the
    // smoothness; where a neighbouring step is within the threshold (a flat or a steep
    // stretch), that part of the tangent is dropped. The first point has none.
    QList<QPointF> tangents(n, QPointF(0, 0));
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF previous = pixels[i - 1];
        const QPointF current = pixels[i];
        const QPointF next = i + 1 < n ? pixels[i + 1] : current;
        QPointF tangent = (next - previous) / 2.0 * smoothness;
        if (std::abs(next.y() - current.y()) <= overshootThreshold || std::abs(current.y() - previous.y()) <= overshootThreshold)
            tangent.setY(0);
        if (std::abs(next.x() - current.x()) <= overshootThreshold || std::abs(current.x() - previous.x()) <= overshootThreshold)
            tangent.setX(0);
        // The curve must not swing past the data at all: a sales line of values that are
        // all at least zero dipping under the baseline between a zero and a spike reads as
        // a loss. Level at a peak, a trough or beside a flat step, and elsewhere never
        // longer than either neighbouring rise: both control points of every segment then
        // lie within the band its two ends span, and so does the curve.
        const qreal rise = current.y() - previous.y();
        const qreal nextRise = next.y() - current.y();
        if (rise * nextRise <= 0)
            tangent.setY(0);
        else
            tangent.setY(std::copysign(std::min({std::abs(tangent.y()), std::abs(rise), std::abs(nextRise)}), tangent.y()));
        tangents[i] = tangent;
    }
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF previous = pixels[i - 1];
        const QPointF current = pixels[i];
        const QPointF c1 = previous + tangents[i - 1];
        const QPointF c2 = current - tangents[i];
        for (int s = 1; s <= samples; ++s) {
            const qreal t = qreal(s) / samples;
            const qreal u = 1 - t;
            out.append(u * u * u * previous + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * current);
        }
    }
    return out;
}

} // namespace velmora
