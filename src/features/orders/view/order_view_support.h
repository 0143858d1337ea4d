#pragma once

#include "core/enums/orders_status.h"
#include "features/orders/data/models/order_summary.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/thin_scroll_bar.h"

#include <QColor>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace velmora {

// The fixed colours of the order views: status colours, the unseen marks and the accents
// of the details tiles. The same in both themes, as the brand colour is.
namespace OrderPalette {
inline constexpr QRgb unseenBorder = 0xFFF2B8BB;
inline constexpr QRgb seenBorder = 0xFFE7E9ED;
inline constexpr QRgb unseenDot = 0xFFD94B50;
inline constexpr QRgb newBadgeFill = 0xFFFFEAEB;
inline constexpr QRgb amber = 0xFFC56A08;
inline constexpr QRgb red = 0xFFD34E4E;
inline constexpr QRgb blue = 0xFF3978C5;
inline constexpr QRgb green = 0xFF16855B;
inline constexpr QRgb grey = 0xFF737780;
inline constexpr QRgb tabBorder = 0xFFEDEEF1;
inline constexpr QRgb tabIdleText = 0xFF757575;
inline constexpr QRgb detailsBackground = 0xFFF6F7F9;
inline constexpr QRgb listBackground = 0xFFF9F9F9;
inline constexpr QRgb rejectRed = 0xFFC93F4B;
inline constexpr QRgb freeGreen = 0xFF0E9F6E;
inline constexpr QRgb tileBlue = 0xFF0284C7;
inline constexpr QRgb tileIndigo = 0xFF6366F1;
inline constexpr QRgb tileAmber = 0xFFD97706;
inline constexpr QRgb tileGreen = 0xFF0F9F7A;
inline constexpr QRgb noteFill = 0xFFFFF8EE;
inline constexpr QRgb noteBorder = 0xFFF5D9A8;
inline constexpr QRgb reasonBorder = 0xFFBDBDBD;
inline constexpr QRgb chipIdle = 0xFFF5F5F5;
} // namespace OrderPalette

// How a status looks on the card.
struct OrderStatusVisual {
    QString label;
    QRgb colour;
    QString icon;
};
[[nodiscard]] OrderStatusVisual orderStatusVisual(OrderStatus status);

// The card's texts.
[[nodiscard]] QString orderDeliveryLabel(const OrderSummary &order);
[[nodiscard]] QString orderPreparationLabel(const OrderSummary &order);
// The last "hh:mm" (seconds dropped) of the text, in Latin or Persian digits, or the whole text.
[[nodiscard]] QString orderTimeOnly(const QString &createdAt);
// "سفارش شماره 12 • name" or "سفارش name".
[[nodiscard]] QString orderDetailsLabel(const OrderSummary &order);
[[nodiscard]] bool hasOrderNumber(const OrderSummary &order);

// A plain-text label in one of the shared styles, with an optional size and weight.
[[nodiscard]] QLabel *orderText(const QString &text, int pixelSize, int weight, QRgb colour, bool wrap = false);
// A light grey rounded square of `size` logical pixels with the icon in its middle, drawn
// once and shared by every picture frame that shows it (a pixmap per frame was 100 KiB each).
[[nodiscard]] QPixmap orderPlaceholder(const QString &icon, int size, int radius, int iconSize);
// A rounded tile tinted with `colour` holding an icon in that colour.
[[nodiscard]] QWidget *orderIconTile(const QString &icon, QRgb colour, int size = 34, int iconSize = 18);

} // namespace velmora
