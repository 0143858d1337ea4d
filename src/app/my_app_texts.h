/*
 * Holds the window title and the Persian dialog texts that the root widget shows for new orders.
 * As inline constants they can be included in several sources and still be one object each.
 */
#pragma once

#include <QString>

namespace velmora::my_app_texts {

inline const QString title = QStringLiteral("Velmora Owner");
inline const QString newOrderTitle = QStringLiteral("سفارش جدید");
inline const QString storeNotFound =
    QStringLiteral("فروشگاه مربوط به این سفارش در فهرست فروشگاه‌های شما پیدا نشد. لطفاً دوباره تلاش کنید.");
inline const QString understood = QStringLiteral("متوجه شدم");
// "یک سفارش جدید در " + store name + " ثبت شده است. ..."
inline const QString otherStorePrefix = QStringLiteral("یک سفارش جدید در ");
// Prefix and suffix carry the spaces around the store name, so it is inserted bare.
inline const QString otherStoreSuffix = QStringLiteral(" ثبت شده است. مایلید به آن فروشگاه تغییر وضعیت دهید؟");
// Stands in for the name when the event has no store_name.
inline const QString otherStoreFallbackName = QStringLiteral("فروشگاه دیگر");
inline const QString switchStore = QStringLiteral("تغییر فروشگاه");
inline const QString thisStoreOrder = QStringLiteral("یک سفارش جدید در این فروشگاه ثبت شد.");
inline const QString view = QStringLiteral("مشاهده");

} // namespace velmora::my_app_texts
