/*
 * Builds the settlement card: a tinted balance panel on top, then four captioned rows parted by
 * thin lines. The sign of the payable amount decides the panel's colour, arrow and caption, and
 * the amount itself is shown without a sign. The rows come from one helper that takes finished
 * text, so units and fallbacks are settled by the constructor. Nothing of the entity is stored,
 * and the details action is handed on to the card's frame.
 */
#include "features/dashboard/view/widgets/settlement_widget.h"

#include "ui/theme/app_styles.h"
#include "core/utils/money.h"
#include "features/dashboard/view/texts.h"
#include "features/dashboard/view/widgets/dashboard_section_widget.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

namespace velmora {

namespace DashboardT = dashboard_view_texts;
using dashboard_parts::text;

namespace {

// The object name goes on the row, while the value label has the same name in each row, so a value
// has to be looked up through its row. The row is returned without a parent and is owned once its
// layout is placed in the card.
QWidget *settlementRow(const QString &objectName, const QString &icon, const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(10);
    auto *tile = new QLabel;
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(AppColors::icon), 18, 2.0));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(argbHex(QColor::fromRgba(AppColors::surface))));
    layout->addWidget(tile);
    layout->addWidget(text(label, 13, 500, QColor::fromRgba(AppColors::body)));
    // The value at its own width after a stretch: a label aligns by its text's direction,
    // which would put a date (digits alone) beside the caption instead of at the row's end.
    layout->addStretch(1);
    auto *valueLabel = text(value, 13, 700, QColor::fromRgba(AppColors::textPrimary));
    valueLabel->setObjectName(QStringLiteral("settlement-row-value"));
    layout->addWidget(valueLabel);
    return row;
}

// A thin line indented past the icon tiles, on the side the rows start from.
QWidget *softDivider()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // 42 is the row's 32 pixel tile plus its 10 pixel spacing, so the line starts where the
    // captions do. Change them together. A horizontal box layout follows the page direction, which
    // puts the gap on the right in a right-to-left page.
    row->addSpacing(42);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("settlement-divider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(argbHex(QColor::fromRgba(AppColors::divider))));
    row->addWidget(line);
    return holder;
}

// The lowest qint64 has no positive counterpart and negating it would overflow, so it maps to the
// highest value, one less than its true size. Other values are exact: -500 gives 500.
qint64 magnitude(qint64 v) { return v == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : (v < 0 ? -v : v); }

} // namespace

SettlementWidget::SettlementWidget(const DashboardSettlementEntity &s, std::function<void()> details, QWidget *parent)
    : QFrame(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new DashboardSectionWidget(QStringLiteral("dashboard-settlement"), DashboardT::kSettlementTitle, DashboardT::kSettlementSubtitle,
                                            QStringLiteral("wallet"), std::move(details));
    outer->addWidget(card);
    // Below zero is a debt; zero falls on the receivable side. So -1500 shows 1500 under the debt
    // caption, and 0 shows as a receivable of 0.
    const bool owes = s.payableAmount < 0;
    const QColor colour = QColor::fromRgba(owes ? DashboardColors::owe : DashboardColors::receive);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("settlement-balance"));
    // Keeps the opaque colour readable on the panel as #rrggbb, apart from the tint made next.
    panel->setProperty("balanceColour", colour.name());
    QColor tint = colour;
    tint.setAlphaF(0.1f);
    // Naming the panel in the selector keeps its background off the labels inside, which are
    // QFrames as well.
    panel->setStyleSheet(QStringLiteral("QFrame#settlement-balance { background: %1; border-radius: 14px; }").arg(argbHex(tint)));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(iconLabel(owes ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), colour, 22));
    auto *label = text(owes ? DashboardT::kOwes : DashboardT::kReceivable, 14, 600, colour);
    label->setObjectName(QStringLiteral("settlement-balance-label"));
    row->addWidget(label);
    // A FittedText rather than a plain label: with the row's stretch it gets the width left by the
    // icon and caption, and a very long amount shrinks from 17 pixels instead of widening the
    // card.
    auto *amount = new FittedText(formatGrouped(magnitude(s.payableAmount)) + DashboardT::kTomanSuffix, 17, 800, colour, Qt::AlignTrailing);
    amount->setObjectName(QStringLiteral("settlement-balance-amount"));
    row->addWidget(amount, 1);
    card->content()->addWidget(panel);

    auto *lines = new QVBoxLayout;
    // No spacing here, because each row brings its own margin of 6 pixels above and below; the
    // dividers sit midway between rows.
    lines->setSpacing(0);
    // The date is shown as the text it arrived as, with no parsing; an empty one becomes the
    // not-recorded wording.
    lines->addWidget(settlementRow(QStringLiteral("settlement-last-date"), QStringLiteral("calendar"), DashboardT::kLastSettlement,
                                   s.lastSettlementDate.isEmpty() ? DashboardT::kNotRecorded : s.lastSettlementDate));
    lines->addWidget(softDivider());
    lines->addWidget(settlementRow(QStringLiteral("settlement-order-count"), QStringLiteral("shopping_bag"), DashboardT::kOrderCount,
                                   formatGrouped(s.orderCount) + DashboardT::kOrdersSuffix));
    lines->addWidget(softDivider());
    // Gross sales and commission go to the formatter as they are; magnitude() is applied to the
    // balance alone, since there the caption states the sign.
    lines->addWidget(settlementRow(QStringLiteral("settlement-gross"), QStringLiteral("payments"), DashboardT::kGrossSales,
                                   formatGrouped(s.grossSales) + DashboardT::kTomanSuffix));
    lines->addWidget(softDivider());
    lines->addWidget(settlementRow(QStringLiteral("settlement-commission"), QStringLiteral("receipt_long"), DashboardT::kCommission,
                                   formatGrouped(s.commission) + DashboardT::kTomanSuffix));
    // Added after the balance panel, which keeps the rows below it.
    card->content()->addLayout(lines);
}

} // namespace velmora
