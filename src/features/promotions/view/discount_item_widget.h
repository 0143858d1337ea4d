#pragma once

#include "features/promotions/domain/promotion.h"

#include <QFrame>

#include <functional>

namespace velmora {

// One discount: a table row in the wide layout, a card in the narrow one. The delete
// action is given only for a discount the owner may manage; while its deletion runs the
// button shows a spinner and ignores presses.
class DiscountItemWidget final : public QFrame {
    Q_OBJECT
public:
    DiscountItemWidget(DiscountEntity discount, std::function<void()> onDelete, bool isDeleting, bool isDesktop,
                       QWidget *parent = nullptr);

    [[nodiscard]] const DiscountEntity &discount() const { return _discount; }
    // "بدون محدودیت زمانی", or "تا " and the end's Jalali day ("5 مهر 1403").
    [[nodiscard]] static QString expiryText(const DiscountEntity &discount);
    // The funding line as the item shows it.
    [[nodiscard]] static QString fundingText(const DiscountEntity &discount);

private:
    DiscountEntity _discount;
};

} // namespace velmora
