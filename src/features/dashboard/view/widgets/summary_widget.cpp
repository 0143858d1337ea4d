/*
 * Builds the sales card once from the values handed to the constructor and afterwards changes just
 * the arrangement of its tiles. Two local builders make the gradient panel with today's figure and
 * the four smaller tiles; the constructor stacks them in a section card with the trend heading and
 * the chart. The tiles wait in a list outside any layout until _relayout puts them in the grid, so
 * that call has to come last. Each resize runs it again, and it acts when the width asks for
 * another number of columns.
 */
#include "features/dashboard/view/widgets/summary_widget.h"

#include "ui/theme/app_styles.h"
#include "core/utils/money.h"
#include "features/dashboard/view/texts.h"
#include "features/dashboard/view/widgets/chart_widget.h"
#include "features/dashboard/view/widgets/dashboard_section_widget.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace DashboardT = dashboard_view_texts;
using dashboard_parts::text;

namespace {

// The style rule names the panel's object name, so the gradient stays on the panel and is not
// inherited by the labels inside it.
QWidget *todaySalesHero(qint64 todaySales)
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("today-sales-hero"));
    const QColor brand = QColor::fromRgba(AppColors::brand);
    // The gradient runs from the top left corner to the bottom right. darker(125) divides the
    // brightness by 1.25, so the end colour follows the brand colour without a second constant.
    panel->setStyleSheet(QStringLiteral("QFrame#today-sales-hero { border-radius: 16px; background: qlineargradient(x1:0, y1:0, "
                                        "x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                             .arg(argbHex(brand), argbHex(brand.darker(125))));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("payments"), Qt::white, 24, 2.0));
    icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.2); border-radius: 12px;"));
    row->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(text(DashboardT::kTodaySales, 13, 500, QColor(255, 255, 255, 225)));
    auto *amountRow = new QHBoxLayout;
    auto *amount = new FittedText(formatGrouped(todaySales), 28, 800, Qt::white, Qt::AlignLeading);
    amount->setObjectName(QStringLiteral("today-sales-amount"));
    amountRow->addWidget(amount);
    amountRow->addWidget(text(DashboardT::kToman, 13, 500, Qt::white), 0, Qt::AlignBottom);
    amountRow->addStretch(1);
    column->addLayout(amountRow);
    row->addLayout(column, 1);
    return panel;
}

// The object name is both the widget's name and the selector in its style rule, so it must be
// unique among the tiles and valid in a style sheet.
QWidget *metricCard(const QString &objectName, const QString &label, const QString &value, const QString &unit,
                    const QString &icon, QColor accent)
{
    auto *tile = new QFrame;
    tile->setObjectName(objectName);
    tile->setFixedHeight(SummaryWidget::kTileHeight);
    // The name is captured by copy: the builder then does not depend on the caller's string, which
    // is a temporary.
    setThemedStyleSheet(tile, [objectName] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
            .arg(objectName, argbHex(QColor::fromRgba(AppColors::labelFill)), argbHex(QColor::fromRgba(AppColors::border)));
    });
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(iconLabel(icon, accent, 20));
    auto *name = text(label, 12, 500, QColor::fromRgba(AppColors::description));
    // With an Ignored width a long label no longer sets the tile's minimum width; it takes what
    // the icon leaves over, and the grid columns can stay equal.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(name, 1);
    column->addLayout(head);
    auto *figure = new FittedText(value, 18, 800, QColor::fromRgba(AppColors::textPrimary), Qt::AlignLeading);
    figure->setObjectName(QStringLiteral("metric-value"));
    column->addWidget(figure);
    column->addWidget(text(unit, 11, 400, QColor::fromRgba(AppColors::description)));
    return tile;
}

} // namespace

SummaryWidget::SummaryWidget(DashboardSummaryEntity summary, QList<DashboardChartPointEntity> chart,
                             std::function<void()> details, QWidget *parent)
    : QFrame(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new DashboardSectionWidget(QStringLiteral("dashboard-summary"), DashboardT::kSummaryTitle, DashboardT::kSummarySubtitle,
                                            QStringLiteral("show_chart"), std::move(details));
    // Kept because contentWidth measures the card.
    _card = card;
    outer->addWidget(card);
    card->content()->addWidget(todaySalesHero(summary.todaySales));
    _grid = new QGridLayout;
    _grid->setSpacing(10);
    // List order is reading order: _relayout derives row and column from the index, so moving an
    // entry here moves its tile on screen.
    _tiles = {
        metricCard(QStringLiteral("metric-today-orders"), DashboardT::kTodayOrders, formatGrouped(summary.todayOrdersCount), DashboardT::kCount,
                   QStringLiteral("shopping_bag"), QColor::fromRgba(AppColors::blue)),
        metricCard(QStringLiteral("metric-yesterday-sales"), DashboardT::kYesterdaySales, formatGrouped(summary.yesterdaySales), DashboardT::kToman,
                   QStringLiteral("restore"), QColor::fromRgba(AppColors::brand)),
        metricCard(QStringLiteral("metric-month-sales"), DashboardT::kMonthSales, formatGrouped(summary.monthlySales), DashboardT::kToman,
                   QStringLiteral("calendar"), QColor::fromRgba(DashboardColors::receive)),
        metricCard(QStringLiteral("metric-average-order"), DashboardT::kAverageOrder, formatGrouped(summary.averageOrderValue), DashboardT::kToman,
                   QStringLiteral("nav_analytics"), QColor::fromRgba(DashboardColors::owe)),
    };
    card->content()->addLayout(_grid);
    auto *trend = new QHBoxLayout;
    trend->addWidget(text(DashboardT::kTrend, 14, 700, QColor::fromRgba(AppColors::textPrimary)));
    auto *period = text(DashboardT::kLastPeriod, 12, 400, QColor::fromRgba(AppColors::description));
    // The period gives way first when the row is narrow, as its text does not count towards the
    // row's width; the heading keeps its own.
    period->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    period->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    trend->addWidget(period, 1);
    card->content()->addLayout(trend);
    _chart = new ChartWidget(std::move(chart));
    card->content()->addWidget(_chart);
    _relayout();
}

// Takes 32 pixels off the card's width, so a card 792 wide gives 760, the first width with four
// columns.
int SummaryWidget::contentWidth() const { return _card->width() - 32; }

void SummaryWidget::resizeEvent(QResizeEvent *event)
{
    // Qt passes a resize to the widget's layout before the widget itself, so the card already has
    // its new width when _relayout measures it.
    QFrame::resizeEvent(event);
    _relayout();
}

void SummaryWidget::_relayout()
{
    // Either four or two columns, never three, so the four tiles always fill their rows.
    const int columns = contentWidth() >= kFourColumnsFrom ? 4 : 2;
    if (columns == _columns)
        return;
    _columns = columns;
    // removeWidget takes a tile out of the grid but neither deletes nor hides it, so the same
    // widgets can be added again at their new cells.
    for (QWidget *tile : _tiles)
        _grid->removeWidget(tile);
    // The tile with index 3 lands in row 1, column 1 of two columns, and in row 0, column 3 of
    // four.
    for (int i = 0; i < _tiles.size(); ++i)
        _grid->addWidget(_tiles[i], i / columns, i % columns);
    // All four columns are set, not just those in use: after going from four to two, a stretch
    // left on columns 2 and 3 would keep half the width empty.
    for (int c = 0; c < 4; ++c)
        _grid->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace velmora
