#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The number, money and date texts of the campaign pages, all in Persian digits.
namespace velmora {

[[nodiscard]] QString campaignNumber(qint64 value);
// "۱,۲۳۴,۵۶۷ تومان": grouped by threes with Latin commas.
[[nodiscard]] QString campaignMoney(qint64 toman);
// The local Jalali date and 24-hour time: "۱۴۰۵/۰۹/۲۴ ۱۴:۰۵".
[[nodiscard]] QString campaignDate(const QDateTime &time);
// Tehran time (UTC + 3:30, no daylight saving): "۲۴ آذر از ۱۴:۰۵".
[[nodiscard]] QString campaignInvitationDate(const QDateTime &time);
// The daily run windows ("11:00 تا 15:00" each) joined by "، ", in Persian digits like the
// dates beside them.
[[nodiscard]] QString campaignWindows(const QStringList &windows);
// The store's part of the discount of one unit, rounded half away from zero.
[[nodiscard]] qint64 campaignStoreDiscount(qint64 price, qint64 storePercent, qint64 platformPercent);

} // namespace velmora
