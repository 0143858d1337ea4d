/*
 * Shows the sales trend in a rounded panel, or a short message when there are no points. The
 * constructor turns the points into a TrendChartSpec, then asks the charts module, looked up at
 * run time, to build the chart from it. The resulting TrendChart is kept in _trend, and later show
 * events and pointer positions are passed on to it. _trend stays null for an empty panel or a
 * failed lookup, so code that uses it tests it first.
 */
#include "features/dashboard/view/widgets/chart_widget.h"

#include "core/platform/program_module.h"
#include "core/utils/error_info.h"
#include "core/utils/money.h"
#include "features/dashboard/view/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/text_limits.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora {

namespace DashboardT = dashboard_view_texts;

namespace {

// HexArgb writes the alpha first, as in #ff000000 for opaque black; the plain name() would drop
// it.
QString hexOf(QColor c) { return c.name(QColor::HexArgb); }

} // namespace

QList<int> ChartWidget::labelPositions(int count) { return trendLabelPositions(count); }

// Uses the same smoothness and overshoot constants that the constructor puts in the spec.
QList<QPointF> ChartWidget::smoothCurve(const QList<QPointF> &pixels, int samples)
{
    return trendSmoothCurve(pixels, samples, kSmoothness, kOvershootThreshold);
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
    // The name in the selector keeps the border off the labels inside, since a QLabel is a QFrame
    // too. The colours are read when the function runs, not captured beforehand.
    setThemedStyleSheet(panel, [] {
        return QStringLiteral("QFrame#dashboard-chart-panel { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(hexOf(QColor::fromRgba(AppColors::labelFill)), hexOf(QColor::fromRgba(AppColors::border)));
    });
    column->addWidget(panel);
    auto *inner = new QVBoxLayout(panel);
    // Reads the member: the constructor's parameter has already been moved from.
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
    TrendChartSpec spec;
    spec.fontFamily = registerAppFonts();
    spec.labelPixelSize = kLabelPixelSize;
    // Values, labels and tooltips are filled in step, so one index means the same point in all
    // three. The tooltip drops the fraction: 1999.9 is grouped as 1999.
    for (const auto &point : _points) {
        spec.values.append(point.value);
        spec.labels.append(boundedText(point.label, kLineTextBound));
        spec.tooltips.append(formatGrouped(qint64(std::trunc(point.value))) + DashboardT::kTomanSuffix);
    }
    // The chart's own cut of a label too wide for its place grows with the square of the
    // label's length: the labels it shows come cut to their width. A few characters are
    // narrower than that at this size whatever they are, and are not measured.
    std::optional<QFontMetricsF> labelMetrics;
    for (int x : labelPositions(int(_points.size()))) {
        // A quick estimate of 1.25 times the pixel size per character. Nine characters give 9 * 10
        // * 5 / 4 = 112 and are skipped; ten give 125, above 120, and are measured.
        if (spec.labels[x].size() * kLabelPixelSize * 5 / 4 <= kMaxLabelWidth)
            continue;
        if (!labelMetrics) {
            // The family and size match those in the spec, so the width measured here is that of
            // the font the chart is told to use.
            QFont labelFont(spec.fontFamily);
            labelFont.setPixelSize(kLabelPixelSize);
            labelMetrics.emplace(labelFont);
        }
        spec.labels[x] = labelMetrics->elidedText(spec.labels[x], Qt::ElideRight, kMaxLabelWidth);
    }
    spec.line = QColor::fromRgba(AppColors::brand);
    spec.labelText = QColor::fromRgba(AppColors::description);
    spec.tooltipFill = QColor::fromRgba(AppColors::tooltip);
    spec.maxDots = kMaxDots;
    spec.smoothness = kSmoothness;
    spec.overshootThreshold = kOvershootThreshold;
    spec.tooltipReach = kTooltipReach;
    spec.animationMs = kAnimationMs;
    try {
        auto *create = ProgramModule::function<CreateTrendChart>(kChartsModule, kCreateTrendChart);
        // _trend takes ownership of the raw pointer that the module's function returns.
        _trend.reset(create(spec));
    } catch (const AppError &error) {
        // The panel stays, empty: the rest of the dashboard does not depend on the chart.
        qWarning().noquote() << "the sales trend cannot be drawn:" << error.text();
        return;
    }
    inner->addWidget(_trend->widget());
}

// _trend is destroyed before the QWidget base deletes the panel, so the chart object ends while
// its surroundings still exist.
ChartWidget::~ChartWidget() = default;

// The zero timer puts off shown() until control is back in the event loop, after the current show
// handling. Having this as its context cancels the call if the widget is destroyed first.
void ChartWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_trend)
        QTimer::singleShot(0, this, [this] { _trend->shown(); });
}

void ChartWidget::pointAt(QPointF viewPosition)
{
    if (_trend)
        _trend->pointAt(viewPosition);
}

} // namespace velmora
