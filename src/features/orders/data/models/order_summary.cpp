/*
 * Builds an order from JSON, writes its map form, and derives changed copies and the item count.
 * Reading delegates each nested part to that part's own fromJson, and an exception from any of
 * them leaves no order at all. Optional values stay apart from empty ones on reading, and toJson
 * mostly shows the difference by leaving the key out.
 */
#include "features/orders/data/models/order_summary.h"

#include "core/utils/money.h"
#include "features/orders/data/models/mappers/payment_method_mapper.h"
#include "features/orders/data/models/order_json_rules.h"

namespace velmora {

namespace {

template <typename T>
Json listJson(const QList<T> &items)
{
    // A default Json is null, so the array is made explicitly and an empty list is written as [].
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

Json optionalJson(const std::optional<QString> &text)
{
    return text ? Json(toStd(*text)) : Json();
}

} // namespace

OrderSummary OrderSummary::fromJson(const Json &json)
{
    using namespace order_json;
    // Checked before any key is looked up, so a list element that is not an object fails under the
    // name "order".
    if (!json.is_object())
        refuse("order", "an object", &json);
    OrderSummary o;
    o.id = text(json, "id");
    o.storeName = text(json, "store_name");
    o.createdAt = text(json, "created_at");
    o.scheduledAt = optionalText(json, "scheduled_at");
    o.scheduledAtLabel = optionalText(json, "scheduled_at_label");
    o.itemsCount = wholeNumber(json, "items_count");
    // Null elements are skipped in these strict lists; any other element that is not an object
    // throws.
    o.products = strictList<OrderProduct>(json, "products", &OrderProduct::fromJson);
    o.details = strictList<OrderProductDetails>(json, "details", &OrderProductDetails::fromJson);
    o.extras = strictList<OrderExtra>(json, "extras", &OrderExtra::fromJson);
    // A courier that is absent or not an object means none, but an object with a bad field still
    // throws from OrderCourier.
    if (const Json *courier = member(json, "courier"); courier && courier->is_object())
        o.courier = OrderCourier::fromJson(*courier);
    // A missing customer is read from an empty object, which gives an empty name and phone.
    o.customer = OrderCustomer::fromJson(objectOrEmpty(json, "customer"));
    o.address = OrderAddress::fromJson(objectOrEmpty(json, "address"));
    o.totalPrice = wholeNumber(json, "total_price");
    o.totalDiscount = wholeNumber(json, "total_discount");
    o.deliveryPrice = wholeNumber(json, "delivery_price");
    o.description = optionalText(json, "description");
    // strictList returns an empty list for an absent key, so this test keeps "not sent" (none)
    // apart from a sent [].
    if (!isAbsent(member(json, "auto_coupons")))
        o.autoCoupons = strictList<OrderAutoCoupon>(json, "auto_coupons", &OrderAutoCoupon::fromJson);
    o.promotions = lenientList<OrderPromotion>(json, "promotions", &OrderPromotion::fromJson);
    o.paymentMethod = paymentMethodFrom(optionalText(json, "payment_method"));
    o.paymentStatus = strictText(json, "payment_status");
    o.status = orderStatusFrom(optionalText(json, "status"));
    o.seenAt = optionalText(json, "seen_at");
    o.deliveryMethod = deliveryMethodFrom(optionalText(json, "delivery_method"));
    o.confirmedAt = optionalText(json, "confirmed_at");
    o.sellerConfirmedAt = optionalText(json, "seller_confirmed_at");
    o.isDeliveryByPlatform = requiredBool(json, "is_delivery_by_platform");
    o.deliveryTime = requiredInteger(json, "delivery_time");
    o.source = strictTextOrNone(json, "source").value_or(QStringLiteral("online"));
    // None only when absent or null: "17" gives 17, but an unreadable text such as "A17" gives 0.
    if (const Json *number = member(json, "order_number"); !isAbsent(number))
        o.orderNumber = wholeNumberOf(*number);
    return o;
}

Json OrderSummary::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(id);
    out["store_name"] = toStd(storeName);
    out["created_at"] = toStd(createdAt);
    if (scheduledAt)
        out["scheduled_at"] = toStd(*scheduledAt);
    if (scheduledAtLabel)
        out["scheduled_at_label"] = toStd(*scheduledAtLabel);
    out["items_count"] = itemsCount;
    out["products"] = listJson(products);
    out["details"] = listJson(details);
    out["extras"] = listJson(extras);
    if (autoCoupons)
        out["auto_coupons"] = listJson(*autoCoupons);
    out["promotions"] = listJson(promotions);
    if (courier)
        out["courier"] = courier->toJson();
    out["customer"] = customer.toJson();
    out["address"] = address.toJson();
    out["total_price"] = totalPrice;
    out["delivery_price"] = deliveryPrice;
    if (description)
        out["description"] = toStd(*description);
    out["payment_method"] = toStd(paymentMethodName(paymentMethod));
    out["payment_status"] = toStd(paymentStatus);
    out["status"] = toStd(orderStatusName(status));
    if (seenAt)
        out["seen_at"] = toStd(*seenAt);
    if (confirmedAt)
        out["confirmed_at"] = toStd(*confirmedAt);
    // Unlike the other optional texts, this key is written even without a value, as null.
    out["seller_confirmed_at"] = optionalJson(sellerConfirmedAt);
    out["is_delivery_by_platform"] = isDeliveryByPlatform;
    out["delivery_time"] = deliveryTime;
    out["source"] = toStd(source);
    if (orderNumber)
        out["order_number"] = *orderNumber;
    return out;
}

OrderSummary OrderSummary::copyWith(std::optional<OrderStatus> status, std::optional<QString> seenAt,
                                    std::optional<QString> sellerConfirmedAt, std::optional<qint64> deliveryTime) const
{
    OrderSummary copy = *this;
    // Here the bare names are the parameters, which hide the fields of the same name; the old
    // values come from the copy.
    if (status)
        copy.status = *status;
    // Tests whether a text was given, not whether it holds anything: an empty one replaces the old
    // value and makes isSeen false.
    if (seenAt)
        copy.seenAt = std::move(seenAt);
    if (sellerConfirmedAt)
        copy.sellerConfirmedAt = std::move(sellerConfirmedAt);
    if (deliveryTime)
        copy.deliveryTime = *deliveryTime;
    return copy;
}

qint64 OrderSummary::computedItemsCount() const
{
    // 0 stands for both a missing and an unreadable items_count. With 0 and lines of 2 and 3 the
    // result is 5; with 4 it is 4 whatever the lines hold.
    if (itemsCount != 0)
        return itemsCount;
    qint64 sum = 0;
    // A line's count can be as large as the 64-bit maximum, since truncated clamps to it, so a
    // plain + could overflow.
    for (const OrderProduct &p : products)
        sum = saturatingAdd(sum, p.count);
    return sum;
}

} // namespace velmora
