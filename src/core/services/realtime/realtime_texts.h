/*
 * Persian texts shown to the owner when an order arrives; phone orders get their own notification
 * body, while the title is shared.
 */
#pragma once

#include <QString>

namespace velmora::realtime_texts {

// Banner and notification title.
inline const QString title = QStringLiteral("ولمورا");
inline const QString bannerBody = QStringLiteral("یک سفارش جدید دارید؛ برای مشاهده کلیک کنید");
inline const QString phoneOrderNotificationBody = QStringLiteral("یک سفارش تلفنی جدید از طرف ادمین ثبت شد");
inline const QString orderNotificationBody = QStringLiteral("یک سفارش جدید ثبت شد");

} // namespace velmora::realtime_texts
