#pragma once

#include "core/enums/orders_status.h"
#include "core/json/json.h"
#include "features/orders/data/enums/delivery_method.h"
#include "features/orders/data/enums/payment_method.h"
#include "features/orders/data/models/order_address.h"
#include "features/orders/data/models/order_auto_coupons.h"
#include "features/orders/data/models/order_courier.h"
#include "features/orders/data/models/order_customer.h"
#include "features/orders/data/models/order_extra.h"
#include "features/orders/data/models/order_product.h"
#include "features/orders/data/models/order_product_details.h"
#include "features/orders/data/models/order_promotion.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// An order's key where one text must name it: the source, a colon and the id
// ("online:1234"). Two orders are the same order when id and source are equal.
[[nodiscard]] inline QString orderKey(const QString &source, const QString &id)
{
    return source + QLatin1Char(':') + id;
}

// An order as the owner API sends it. The today lists, the history, the order card, the
// details and the receipt all read this one value and replace it through copyWith.
struct OrderSummary {
    QString id;
    QString storeName;
    QString createdAt; // a display text as the server formats it
    std::optional<QString> scheduledAt;
    std::optional<QString> scheduledAtLabel;
    qint64 itemsCount = 0;
    QList<OrderProduct> products;
    QList<OrderProductDetails> details;
    QList<OrderExtra> extras;
    std::optional<OrderCourier> courier;
    OrderCustomer customer;
    OrderAddress address;
    qint64 totalPrice = 0;    // toman
    qint64 totalDiscount = 0; // toman
    qint64 deliveryPrice = 0; // toman
    std::optional<QString> description; // the customer's note
    std::optional<QList<OrderAutoCoupon>> autoCoupons;
    QList<OrderPromotion> promotions;
    PaymentMethod paymentMethod = PaymentMethod::unknown;
    QString paymentStatus;
    OrderStatus status = OrderStatus::unknown;
    std::optional<QString> seenAt;
    DeliveryMethod deliveryMethod = DeliveryMethod::unknown;
    std::optional<QString> confirmedAt;
    std::optional<QString> sellerConfirmedAt; // set once the store has confirmed
    bool isDeliveryByPlatform = false;
    qint64 deliveryTime = 0; // the preparation minutes
    QString source = QStringLiteral("online");
    std::optional<qint64> orderNumber;

    bool operator==(const OrderSummary &) const = default;

    // Reads an order all or nothing: a missing or mistyped required value throws
    // std::invalid_argument, which fails the whole answer that carried it.
    [[nodiscard]] static OrderSummary fromJson(const Json &json);

    // The map form the receipt reads, keys in a fixed order. "total_discount" and
    // "delivery_method" are not written; "payment_method" and "status" are their names.
    [[nodiscard]] Json toJson() const;

    // A copy in which each given value replaces its field; none keeps the old value, so
    // none of the four can be cleared.
    [[nodiscard]] OrderSummary copyWith(std::optional<OrderStatus> status = std::nullopt,
                                        std::optional<QString> seenAt = std::nullopt,
                                        std::optional<QString> sellerConfirmedAt = std::nullopt,
                                        std::optional<qint64> deliveryTime = std::nullopt) const;

    [[nodiscard]] QString key() const { return orderKey(source, id); }
    [[nodiscard]] bool isSameOrder(const QString &otherId, const QString &otherSource) const
    {
        return id == otherId && source == otherSource;
    }
    [[nodiscard]] bool isSeen() const { return seenAt && !seenAt->isEmpty(); }
    // items_count when the API sent one, else the sum of the lines' counts.
    [[nodiscard]] qint64 computedItemsCount() const;
};

} // namespace velmora
