/*
 * Makes the tab as a bare widget that carries only its object name.
 */
#include "features/promotions/view/product_discounts_tab_slot.h"

#include <QWidget>

namespace velmora {

QWidget *makeProductDiscountsTab(QWidget *parent)
{
    auto *tab = new QWidget(parent);
    tab->setObjectName(QStringLiteral("product-discounts-tab"));
    return tab;
}

} // namespace velmora
