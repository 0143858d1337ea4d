/*
 * Maps each kind of promotion to its fixed texts, icon name and colour, and to the hint of its
 * settings.
 */
#include "features/promotions/view/store_promotion_visuals.h"

#include "features/promotions/domain/promotion_texts.h"
#include "ui/theme/app_colors.h"

namespace velmora {

using namespace promotion_texts;

PromotionVisual storePromotionVisual(PromotionType type)
{
    // Without a default label a compiler can warn when a new kind is not handled here. The unknown
    // kind, and a value outside the enum, reach the return after the switch.
    switch (type) {
    case PromotionType::percentageDiscount:
        return {kindPercentTitle, kindPercentText, QStringLiteral("percent"), QColor::fromRgba(kPromotionActiveGreen)};
    case PromotionType::freeShipping:
        // The number is read as alpha, red, green, blue, so the leading FF makes the colour
        // opaque.
        return {kindShippingTitle, kindShippingText, QStringLiteral("local_shipping"), QColor::fromRgba(0xFF0284C7)};
    case PromotionType::buyXGetY:
        return {kindBuyTitle, kindBuyText, QStringLiteral("card_giftcard"), QColor::fromRgba(0xFF7C3AED)};
    case PromotionType::spendXGetY:
        return {kindSpendTitle, kindSpendText, QStringLiteral("redeem"), QColor::fromRgba(0xFFD97706)};
    case PromotionType::unknown:
        break;
    }
    return {kindUnknownTitle, kindUnknownText, QStringLiteral("auto_awesome"), QColor::fromRgba(AppColors::brand)};
}

QString storePromotionHint(PromotionType type)
{
    // Follows the same pattern as storePromotionVisual, so a new kind needs a case in both.
    switch (type) {
    case PromotionType::percentageDiscount:
        return hintPercent;
    case PromotionType::freeShipping:
        return hintShipping;
    case PromotionType::buyXGetY:
        return hintBuy;
    case PromotionType::spendXGetY:
        return hintSpend;
    case PromotionType::unknown:
        break;
    }
    return hintUnknown;
}

} // namespace velmora
