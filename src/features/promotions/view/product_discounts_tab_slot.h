#pragma once

class QWidget;

namespace velmora {

// The product discounts page of the promotions screen, made when its tab is first shown
// and deleted with the screen.
[[nodiscard]] QWidget *makeProductDiscountsTab(QWidget *parent);

} // namespace velmora
