/*
 * Holds the Persian wording that the shared controls show, as constants built from literals. Being
 * inline, each is one object however many sources include the header.
 */
#pragma once

#include <QString>

// The shared controls' own texts.
namespace velmora::kit_texts {

inline const QString cancel = QStringLiteral("لغو");
inline const QString confirm = QStringLiteral("تأیید");
inline const QString retry = QStringLiteral("تلاش مجدد");
inline const QString wait = QStringLiteral("صبر کنید");
inline const QString retryTitle = QStringLiteral("خطا در دریافت اطلاعات");
inline const QString retryMessage = QStringLiteral("خطایی رخ داده است لطفا دوباره تلاش کنید!");
inline const QString currency = QStringLiteral("تومان");

inline const QString timePickerTitle = QStringLiteral("انتخاب ساعت");
inline const QString timePickerHint = QStringLiteral("ساعت را در قالب ۲۴ ساعته وارد کنید");
inline const QString hour = QStringLiteral("ساعت");
inline const QString minute = QStringLiteral("دقیقه");
inline const QString pickFromClock = QStringLiteral("انتخاب از روی ساعت");
// The time picker has its own cancel and confirm wording, different from the general pair above,
// so a change to one pair doesn't reach the other.
inline const QString timeCancel = QStringLiteral("انصراف");
inline const QString timeConfirm = QStringLiteral("تایید");
// Followed by the field's maximum in Latin digits: "۰ تا 23".
inline const QString rangePrefix = QStringLiteral("۰ تا ");

} // namespace velmora::kit_texts
