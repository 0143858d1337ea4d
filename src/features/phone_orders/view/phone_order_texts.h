/*
 * Holds the Persian wording for taking a telephone order: step names, headings, button labels,
 * field labels with their hints, and the messages for wrong input or a failed action. The
 * constants are plain data without placeholders, so code that shows a number or a name has to join
 * it on itself. Limits and units appear only as words here, so a change to a check or a currency
 * unit needs the matching text changed too.
 */
#pragma once

#include <QString>

// The texts of the phone-order page, copied exactly as the product shows them.
namespace velmora::phone_order_texts {

// An inline variable is one object for all source files that include the header. The string
// objects may be set up at program start, so the constructor of a global object in another source
// file should not count on them.
inline const QString kTitle = QStringLiteral("ثبت سفارش تلفنی");
inline const QString kWait = QStringLiteral("لطفاً صبر کنید");
inline const QString kCheckNumber = QStringLiteral("بررسی شماره");
inline const QString kConfirmAddress = QStringLiteral("تأیید آدرس");
inline const QString kPlaceOrder = QStringLiteral("ثبت سفارش");
inline const QString kStepCustomer = QStringLiteral("مشتری");
inline const QString kStepAddress = QStringLiteral("آدرس");
inline const QString kStepOrder = QStringLiteral("سفارش");

inline const QString kCustomerSection = QStringLiteral("اطلاعات مشتری");
// The word for "addresses" holds a zero-width non-joiner, which most editors do not show; losing
// it or typing a space instead changes how the word is drawn.
inline const QString kCustomerDescription =
    QStringLiteral("شماره همراه را وارد کنید تا سابقه سفارش و آدرس‌های مشتری بررسی شود.");
inline const QString kPhone = QStringLiteral("شماره همراه");
inline const QString kPhoneHint = QStringLiteral("09xxxxxxxxx");
inline const QString kPhoneInvalid = QStringLiteral("شماره همراه معتبر وارد کنید.");
// The label promises that the name may be left out, so an empty field must not stop the step; the
// receipt number and the note below make the same promise.
inline const QString kName = QStringLiteral("نام مشتری (اختیاری)");
inline const QString kCustomerFailed = QStringLiteral("اطلاعات مشتری دریافت نشد.");

inline const QString kHistory = QStringLiteral("سابقه مشتری");
inline const QString kHistoryDescription = QStringLiteral("خلاصه سفارش‌های قبلی مشتری از این فروشگاه");
inline const QString kOrderCount = QStringLiteral("تعداد سفارش");
inline const QString kTotalPurchases = QStringLiteral("مجموع خرید");
inline const QString kLastOrder = QStringLiteral("آخرین سفارش");
inline const QString kNewCustomer = QStringLiteral("مشتری جدید");
inline const QString kNewCustomerDescription = QStringLiteral("سفارش قبلی برای این شماره ثبت نشده است.");
inline const QString kAddAddressHint = QStringLiteral("یک آدرس برای مشتری اضافه کنید.");
inline const QString kAddressSection = QStringLiteral("آدرس ارسال");
inline const QString kAddressDescription = QStringLiteral("آدرس مقصد این سفارش را انتخاب یا اضافه کنید.");
inline const QString kDeleteAddress = QStringLiteral("حذف آدرس");
inline const QString kNewAddress = QStringLiteral("افزودن آدرس جدید");
inline const QString kChooseAddress = QStringLiteral("یک آدرس برای ارسال انتخاب کنید.");

inline const QString kAddAddressTitle = QStringLiteral("افزودن آدرس");
inline const QString kFullAddress = QStringLiteral("نشانی کامل");
inline const QString kFullAddressHint = QStringLiteral("خیابان، کوچه، پلاک و واحد");
inline const QString kCancel = QStringLiteral("انصراف");
inline const QString kAddressEmpty = QStringLiteral("نشانی کامل را وارد کنید.");
inline const QString kAddressNotAdded = QStringLiteral("آدرس اضافه نشد.");
inline const QString kDeleteQuestion = QStringLiteral("این آدرس از اطلاعات مشتری حذف شود؟");
inline const QString kDelete = QStringLiteral("حذف");
inline const QString kAddressDeleted = QStringLiteral("آدرس حذف شد.");
inline const QString kAddressNotDeleted = QStringLiteral("آدرس حذف نشد.");

inline const QString kOrderSection = QStringLiteral("اطلاعات سفارش");
inline const QString kOrderDescription = QStringLiteral("مبلغ و زمان آماده‌سازی را مطابق سفارش تلفنی وارد کنید.");
inline const QString kPrice = QStringLiteral("مبلغ سفارش (تومان)");
inline const QString kPriceInvalid = QStringLiteral("مبلغ سفارش را وارد کنید.");
inline const QString kMinutes = QStringLiteral("زمان آماده‌سازی (دقیقه)");
// The range from 1 to 240 minutes is written into the text in Persian digits, so it does not
// follow a changed limit.
inline const QString kMinutesInvalid = QStringLiteral("زمانی بین ۱ تا ۲۴۰ دقیقه وارد کنید.");
inline const QString kReceipt = QStringLiteral("شماره فیش (اختیاری)");
inline const QString kNote = QStringLiteral("توضیحات (اختیاری)");
// Starts with a space so that it can be put straight after a formatted amount.
inline const QString kTomanSuffix = QStringLiteral(" تومان");
inline const QString kOrderFailed = QStringLiteral("سفارش ثبت نشد.");

} // namespace velmora::phone_order_texts
