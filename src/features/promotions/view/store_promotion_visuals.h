#pragma once

#include "features/promotions/domain/promotion.h"

#include <QColor>
#include <QString>

namespace velmora {

// The fixed look of each kind of offer: the card's subtitle, the explanation of its
// information box, its icon and its colour.
struct PromotionVisual {
    QString title;
    QString explanation;
    QString icon;
    QColor colour;
};

[[nodiscard]] PromotionVisual storePromotionVisual(PromotionType type);
// The settings sheet's hint for the kind.
[[nodiscard]] QString storePromotionHint(PromotionType type);

inline constexpr QRgb kPromotionActiveGreen = 0xFF16855B;
inline constexpr QRgb kPromotionInactiveGrey = 0xFF757575;
inline constexpr QRgb kPromotionDeactivateRed = 0xFFDC4C4C;

} // namespace velmora
