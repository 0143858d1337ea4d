/*
 * Lays out the product list once, in the constructor, from the entity it is given; nothing is kept
 * for later updates, so new data needs a new widget. The section card receives either a
 * placeholder with an icon and a text, or one row per product. A row's rank is its place in the
 * list, and the rank alone decides the colour of its number tile.
 */
#include "features/dashboard/view/widgets/top_products_widget.h"

#include "core/utils/money.h"
#include "features/dashboard/view/texts.h"
#include "features/dashboard/view/widgets/dashboard_section_widget.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/theme/app_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace DashboardT = dashboard_view_texts;
using dashboard_parts::text;

namespace {

// Ranks count from 1. The first three have their own colours, and whatever else is passed, 0
// included, gets the common one.
QColor rankColour(int rank)
{
    switch (rank) {
    case 1: return QColor::fromRgba(DashboardColors::gold);
    case 2: return QColor::fromRgba(DashboardColors::silver);
    case 3: return QColor::fromRgba(DashboardColors::bronze);
    default: return QColor::fromRgba(DashboardColors::rest);
    }
}

QWidget *productRow(int rank, const DashboardProductEntity &p)
{
    auto *row = new QFrame;
    // The rank makes the name unique among the rows, and the style rule below selects the row by
    // it, so the border does not spread to the labels inside.
    row->setObjectName(QStringLiteral("top-product-%1").arg(rank));
    setThemedStyleSheet(row, [name = row->objectName()] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
            .arg(name, argbHex(QColor::fromRgba(AppColors::labelFill)), argbHex(QColor::fromRgba(AppColors::border)));
    });
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    const QColor colour = rankColour(rank);
    auto *tile = text(QString::number(rank), 15, 800, colour);
    tile->setObjectName(QStringLiteral("top-product-rank"));
    tile->setFixedSize(38, 38);
    tile->setAlignment(Qt::AlignCenter);
    // A copy is made so that the number keeps its full colour while the tile behind it has the
    // same colour at 14 percent opacity.
    QColor fill = colour;
    fill.setAlphaF(0.14f);
    // setStyleSheet replaces whatever sheet the label had, so the text colour is given here along
    // with the background.
    tile->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px;").arg(argbHex(colour), argbHex(fill)));
    // name() gives the colour as #rrggbb, without its alpha.
    tile->setProperty("rankColour", colour.name());
    layout->addWidget(tile);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *name = plainTextLabel(p.name, AppTextStyles::label, false);
    name->setObjectName(QStringLiteral("top-product-name"));
    alignToLineStart(name);
    // The name's length does not count towards the row's width: a long name is cut short instead
    // of pushing the sales chip out. The revenue line below follows the same rule.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);
    auto *revenue = text(formatGrouped(p.revenue) + DashboardT::kRevenueSuffix, 12, 400, QColor::fromRgba(AppColors::description));
    revenue->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(revenue);
    // The text column alone has a stretch, so it takes the spare width and the chip stays at the
    // row's far end.
    layout->addLayout(column, 1);
    auto *chip = text(formatGrouped(p.salesCount) + DashboardT::kSalesSuffix, 12, 700, QColor::fromRgba(AppColors::brand));
    chip->setObjectName(QStringLiteral("top-product-sales"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 4px 10px;")
                            .arg(argbHex(QColor::fromRgba(AppColors::brand)), argbHex(AppColors::withOpacity(AppColors::brand, 0.1))));
    layout->addWidget(chip);
    return row;
}

} // namespace

TopProductsWidget::TopProductsWidget(const DashboardTopProductsEntity &top, QWidget *parent)
    : QFrame(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The day count from the entity goes between the two halves of the subtitle. The null last
    // argument means this card passes no details action.
    auto *card = new DashboardSectionWidget(QStringLiteral("dashboard-top-products"), DashboardT::kTopTitle,
                                            DashboardT::kTopSubtitlePrefix + QString::number(top.days) + DashboardT::kTopSubtitleSuffix,
                                            QStringLiteral("workspace_premium"), nullptr);
    outer->addWidget(card);
    // An empty list ends the constructor here, after the placeholder is in the card.
    if (top.products.isEmpty()) {
        auto *empty = new QFrame;
        empty->setObjectName(QStringLiteral("top-products-empty"));
        setThemedStyleSheet(empty, [] {
            return QStringLiteral("QFrame#top-products-empty { background: %1; border-radius: 14px; }")
                .arg(argbHex(QColor::fromRgba(AppColors::surface)));
        });
        auto *column = new QVBoxLayout(empty);
        column->setContentsMargins(16, 20, 16, 20);
        column->addWidget(iconLabel(QStringLiteral("inventory"), AppColors::muted, 36), 0, Qt::AlignHCenter);
        auto *label = text(DashboardT::kNoProducts, 13, 500, QColor::fromRgba(AppColors::description));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        card->content()->addWidget(empty);
        return;
    }
    // The list is taken in the order given and is not sorted: index 0 becomes rank 1.
    for (int i = 0; i < top.products.size(); ++i)
        card->content()->addWidget(productRow(i + 1, top.products[i]));
}

} // namespace velmora
