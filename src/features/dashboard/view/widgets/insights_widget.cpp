/*
 * Compares today's sales with yesterday's and shows the outcome as one tinted panel inside a
 * dashboard card. The sign of the difference picks the colour, icon and wording together, while
 * percentChange supplies the size of the change. The widget is filled once in its constructor and
 * keeps no summary, so new figures need a new widget.
 */
#include "features/dashboard/view/widgets/insights_widget.h"

#include "ui/theme/app_styles.h"
#include "core/utils/money.h"
#include "features/dashboard/view/texts.h"
#include "features/dashboard/view/widgets/dashboard_section_widget.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace DashboardT = dashboard_view_texts;
using dashboard_parts::text;

// The zero test comes first because yesterday is the divisor. For a yesterday above zero the
// result carries no sign: 750 and 1250 against 1000 both give 25. 1125 against 1000 is 12.5 and
// rounds to 13.
qint64 InsightsWidget::percentChange(qint64 today, qint64 yesterday)
{
    if (yesterday == 0)
        return today > 0 ? 100 : 0;
    // Both figures are widened before the subtraction, so the difference cannot overflow qint64.
    const long double difference = std::abs((long double)today - (long double)yesterday);
    return qint64(std::llround(double(difference / (long double)yesterday * 100.0L)));
}

InsightsWidget::InsightsWidget(const DashboardSummaryEntity &summary, QWidget *parent)
    : QFrame(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new DashboardSectionWidget(QStringLiteral("dashboard-insights"), DashboardT::kInsightsTitle, DashboardT::kInsightsSubtitle,
                                            QStringLiteral("trending_up"), nullptr);
    outer->addWidget(card);
    const qint64 today = summary.todaySales;
    const qint64 yesterday = summary.yesterdaySales;
    const qint64 difference = today - yesterday;
    QColor colour;
    QString icon;
    QString headline;
    QString detail;
    const QString percent = QString::number(percentChange(today, yesterday));
    // The sign is dropped because the headline already tells the direction: 800 against 1000 shows
    // a difference of 200.
    const QString differenceLine = DashboardT::kDifferencePrefix + formatGrouped(difference < 0 ? -difference : difference) + DashboardT::kTomanSuffix;
    // The branches test the difference, not the rounded per cent: 1001 against 1000 counts as
    // growth although 0.1 rounds to 0.
    if (difference == 0) {
        colour = QColor::fromRgba(DashboardColors::flat);
        icon = QStringLiteral("trending_flat");
        headline = DashboardT::kUnchanged;
        detail = DashboardT::kUnchangedDetail;
    } else if (difference > 0) {
        colour = QColor::fromRgba(DashboardColors::receive);
        icon = QStringLiteral("trending_up");
        headline = percent + DashboardT::kGrowthSuffix;
        detail = differenceLine;
    } else {
        colour = QColor::fromRgba(DashboardColors::fall);
        icon = QStringLiteral("trending_down");
        headline = percent + DashboardT::kDropSuffix;
        detail = differenceLine;
    }
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("insights-panel"));
    // The tint is a copy, so the icon and headline keep the opaque colour while the panel gets 8
    // per cent of it.
    QColor tint = colour;
    tint.setAlphaF(0.08f);
    panel->setStyleSheet(QStringLiteral("QFrame#insights-panel { background: %1; border-radius: 14px; }").arg(argbHex(tint)));
    // Records the chosen colour as #rrggbb on the panel, where it can be read back; the style
    // sheet above does not use it.
    panel->setProperty("trendColour", colour.name());
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *badge = new QLabel;
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    QColor badgeFill = colour;
    badgeFill.setAlphaF(0.15f);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(argbHex(badgeFill)));
    badge->setPixmap(AppIcons::pixmap(icon, colour, 24, 2.0));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *headlineLabel = text(headline, 15, 700, colour);
    headlineLabel->setObjectName(QStringLiteral("insights-headline"));
    // Wrapping lets a narrow card grow taller instead of needing the whole sentence on one line.
    headlineLabel->setWordWrap(true);
    column->addWidget(headlineLabel);
    auto *detailLabel = text(detail, 13, 500, QColor::fromRgba(AppColors::body));
    detailLabel->setObjectName(QStringLiteral("insights-detail"));
    detailLabel->setWordWrap(true);
    column->addWidget(detailLabel);
    row->addLayout(column, 1);
    card->content()->addWidget(panel);
    // Takes up spare height, so the panel stays at the top when the card is stretched taller than
    // its content.
    card->content()->addStretch(1);
}

} // namespace velmora
