/*
 * Turns the fields of an order into the texts, colours and icon names its views display, and
 * supplies their small labels and pictures. The text functions work only from their arguments and
 * fall back to a fixed text, a dash or the input itself when a value is missing. Placeholder
 * pictures are kept in Qt's application-wide pixmap cache, so equal requests can share one
 * drawing.
 */
#include "features/orders/view/order_view_support.h"

#include "features/orders/view/orders_view_texts.h"
#include "core/utils/date_time_format.h"
#include "core/utils/digits.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/labels.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>

namespace velmora {

namespace OrdersT = orders_view_texts;

OrderStatusVisual orderStatusVisual(OrderStatus status)
{
    switch (status) {
    case OrderStatus::pending:
        return {OrdersT::kStatusPending, OrderPalette::amber, QStringLiteral("order/clock")};
    case OrderStatus::accepted:
        return {OrdersT::kStatusAccepted, OrderPalette::amber, QStringLiteral("order/kitchen")};
    case OrderStatus::rejected:
        return {OrdersT::kStatusRejected, OrderPalette::red, QStringLiteral("order/cancel")};
    case OrderStatus::sent:
        return {OrdersT::kStatusSent, OrderPalette::blue, QStringLiteral("order/truck")};
    case OrderStatus::delivered:
        return {OrdersT::kStatusDelivered, OrderPalette::green, QStringLiteral("order/task_done")};
    // There is no default label, so a compiler that checks switches can point out a status added
    // without a case. Values outside the enum also end at the grey look below.
    case OrderStatus::unknown:
        break;
    }
    return {OrdersT::kUnknown, OrderPalette::grey, QStringLiteral("order/help")};
}

QString orderDeliveryLabel(const OrderSummary &order)
{
    // Pickup is tested first, so it wins whatever isDeliveryByPlatform says.
    if (order.deliveryMethod == DeliveryMethod::inPersonPickup)
        return OrdersT::kPickup;
    if (!order.isDeliveryByPlatform)
        return OrdersT::kStoreDelivery;
    const QString name = order.courier ? order.courier->name.trimmed() : QString();
    return name.isEmpty() ? OrdersT::kNoCourier : name;
}

QString orderPreparationLabel(const OrderSummary &order)
{
    if (!order.isDeliveryByPlatform)
        return QStringLiteral("-");
    if (order.deliveryTime < 1)
        return OrdersT::kUnknown;
    QString label = QString::number(order.deliveryTime) + OrdersT::kMinutesSuffix;
    const std::optional<QDateTime> confirmed = order.confirmedAt ? parseIsoDateTime(*order.confirmedAt) : std::nullopt;
    // An order confirmed at 12:50 local time with 25 minutes to prepare gets " - 13:15" added.
    // Without a readable confirmation time the minutes stand alone.
    if (confirmed)
        label += QStringLiteral(" - ") + confirmed->toLocalTime().addSecs(order.deliveryTime * 60).toString(QStringLiteral("HH:mm"));
    return label;
}

QString orderTimeOnly(const QString &createdAt)
{
    static const QRegularExpression time(QStringLiteral("([0-9۰-۹]{1,2}:[0-9۰-۹]{2})(?::[0-9۰-۹]{2})?"));
    QString last;
    // Group 1 leaves the seconds out: 14:05:09 gives 14:05.
    for (auto it = time.globalMatch(createdAt); it.hasNext();)
        last = it.next().captured(1);
    return last.isEmpty() ? createdAt : last;
}

bool hasOrderNumber(const OrderSummary &order)
{
    // A number of 0 counts as no number.
    return order.orderNumber && *order.orderNumber != 0;
}

QString orderDetailsLabel(const OrderSummary &order)
{
    if (hasOrderNumber(order))
        return OrdersT::kOrderNumberLabelPrefix + QString::number(*order.orderNumber) + OrdersT::kBullet + order.customer.name;
    return OrdersT::kOrderLabelPrefix + order.customer.name;
}

QLabel *orderText(const QString &text, int pixelSize, int weight, QRgb colour, bool wrap)
{
    return fixedColourTextLabel(text, pixelSize, weight, colour, wrap);
}

QWidget *orderIconTile(const QString &icon, QRgb colour, int size, int iconSize)
{
    return tintedIconTile(icon, colour, size, iconSize);
}

QPixmap orderPlaceholder(const QString &icon, int size, int radius, int iconSize)
{
    // All four arguments change the picture, so each must be in the key.
    const QString key = QStringLiteral("velmora-order-placeholder-%1-%2-%3-%4").arg(icon).arg(size).arg(radius).arg(iconSize);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    // Twice the pixels at a ratio of 2 keeps the drawing below in logical units: size 58 makes 116
    // by 116 pixels, and a 29 px icon starts at 14.5.
    pm = QPixmap(size * 2, size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(AppColors::placeholder));
    p.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    p.drawPixmap(QPointF((size - iconSize) / 2.0, (size - iconSize) / 2.0),
                 AppIcons::pixmap(icon, QColor::fromRgba(AppColors::icon), iconSize, 2.0));
    // The painter must let go of the pixmap before it is shared with the cache.
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

} // namespace velmora
