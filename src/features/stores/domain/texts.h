/*
 * Gathers the Persian wording shown for stores in one place, so a phrase can be changed without
 * touching the code that shows it. The constants are inline, so every source file that includes
 * this header shares one object per text instead of making its own copy. QStringLiteral lays the
 * characters out at compile time, and copying such a string does not allocate. Nearly all are
 * complete phrases; the exception is a prefix meant to be joined to further text.
 */
#pragma once

#include <QString>

// The stores feature's own texts: its results, the close sheet, the store picker and
// the store settings page.
namespace velmora::store_texts {

// Results of the repository and the active-store holder.
inline const QString kStoresLoadFailed = QStringLiteral("دریافت فروشگاه‌ها ناموفق بود");
// Ends in a colon and a blank because the detail is appended straight after it. Trimming the blank
// would run the two together.
inline const QString kUnexpectedPrefix = QStringLiteral("خطای غیرمنتظره: ");
inline const QString kFetchStoresFailed = QStringLiteral("خطا در دریافت فروشگاه‌ها");
inline const QString kSwitchFailed = QStringLiteral("تغییر فروشگاه ناموفق بود");
inline const QString kNoActiveStore = QStringLiteral("فروشگاهی انتخاب نشده");
inline const QString kOpenFailed = QStringLiteral("خطا در باز کردن فروشگاه");
inline const QString kCloseFailed = QStringLiteral("خطا در بستن فروشگاه");
inline const QString kPhoneFormatWrong = QStringLiteral("فرمت شماره درست نیست");
inline const QString kUpdateFailed = QStringLiteral("خطا در بروزرسانی فروشگاه");
inline const QString kSomethingWentWrong = QStringLiteral("خطایی رخ داده است");

// The close sheet.
inline const QString kCloseOptionsTitle = QStringLiteral("بستن فروشگاه");
// States a consequence as well as a question: no new orders arrive while the store is closed. The
// wording has to change if that ever stops being true.
inline const QString kCloseOptionsBody
    = QStringLiteral("مدت بسته بودن فروشگاه را انتخاب کنید. در این مدت سفارش جدیدی دریافت نمی‌کنید.");
inline const QString kCloseCalendarTitle = QStringLiteral("انتخاب تاریخ باز شدن");
inline const QString kCloseCalendarBody = QStringLiteral("روزی را انتخاب کنید که فروشگاه باید دوباره باز شود.");
inline const QString kCloseForeverTitle = QStringLiteral("تایید بستن دائمی");
inline const QString kCloseForeverQuestion = QStringLiteral("فروشگاه بسته شود؟");
// Tells the owner that the store can be opened again at any time, so the "permanent" of the title
// means without an end date, not irreversible. kForeverSubtitle makes the same promise, and the
// two should stay in agreement.
inline const QString kCloseForeverBody = QStringLiteral(
    "پس از تایید، فروشگاه سفارش جدیدی دریافت نمی‌کند. هر زمان بخواهید می‌توانید دوباره آن را باز کنید.");
inline const QString kCancel = QStringLiteral("انصراف");
inline const QString kBack = QStringLiteral("بازگشت");
inline const QString kClose = QStringLiteral("بستن");
inline const QString kConfirmCloseUntil = QStringLiteral("تایید و بستن فروشگاه");
inline const QString kConfirmCloseForever = QStringLiteral("بستن دائمی");
inline const QString kTodayTitle = QStringLiteral("تا پایان امروز");
inline const QString kTodaySubtitle = QStringLiteral("فروشگاه تا پایان امروز بسته می‌ماند");
inline const QString kUntilDateTitle = QStringLiteral("تا تاریخ مشخص");
inline const QString kUntilDateSubtitle = QStringLiteral("تاریخ باز شدن فروشگاه را انتخاب کنید");
inline const QString kForeverTitle = QStringLiteral("بسته دائمی");
inline const QString kForeverSubtitle = QStringLiteral("فروشگاه تا زمانی که دوباره بازش کنید بسته می‌ماند");

// The store picker.
inline const QString kChooseStore = QStringLiteral("انتخاب فروشگاه");

// The store settings page.
inline const QString kSettingsTitle = QStringLiteral("تنظیمات فروشگاه");
inline const QString kPhoneSection = QStringLiteral("شماره فروشگاه");
inline const QString kPhoneDescription = QStringLiteral("شماره‌ای که پشتیبانی با آن تماس خواهد گرفت");
// Same words as kPhoneSection but a constant of its own, so the heading and the field label can be
// reworded separately. The emergency, address and minimum purchase pairs are split the same way.
inline const QString kPhoneLabel = QStringLiteral("شماره فروشگاه");
inline const QString kEmergencySection = QStringLiteral("شماره اضطراری");
inline const QString kEmergencyDescription = QStringLiteral("شماره همراه برای تماس در موارد ضروری");
inline const QString kEmergencyLabel = QStringLiteral("شماره اضطراری");
// A sample in Latin digits: eleven of them starting with 09, the shape of an Iranian mobile
// number.
inline const QString kEmergencyHint = QStringLiteral("09123456789");
inline const QString kAddressSection = QStringLiteral("آدرس فروشگاه");
inline const QString kAddressDescription = QStringLiteral("نشانی فروشگاه برای نمایش به مشتری");
inline const QString kAddressLabel = QStringLiteral("آدرس فروشگاه");
inline const QString kMinPaymentSection = QStringLiteral("حداقل خرید");
// Names the currency inside the sentence, apart from kToman. A change of unit has to be made in
// both.
inline const QString kMinPaymentDescription = QStringLiteral("حداقل مبلغ خرید مشتری در سبد خرید (تومان)");
inline const QString kMinPaymentLabel = QStringLiteral("حداقل خرید");
inline const QString kToman = QStringLiteral("تومان");
inline const QString kPaymentSection = QStringLiteral("پرداخت");
inline const QString kPaymentDescription = QStringLiteral("روش پرداخت مشتری هنگام تحویل سفارش");
inline const QString kCodSwitch = QStringLiteral("پرداخت در محل");
inline const QString kCodSubtitle
    = QStringLiteral("با فعال بودن این گزینه امکان پرداخت در محل برای مشتری فراهم می‌شود");
inline const QString kDeliverySection = QStringLiteral("تحویل سفارش");
inline const QString kDeliveryDescription = QStringLiteral("امکان دریافت سفارش از محل فروشگاه");
inline const QString kPickupSwitch = QStringLiteral("دریافت حضوری");
inline const QString kPickupSubtitle
    = QStringLiteral("با فعال بودن این گزینه امکان دریافت حضوری برای مشتری فراهم می‌شود");
inline const QString kSave = QStringLiteral("ذخیره تغییرات");

// Field checks of the settings page.
inline const QString kPhoneRequired = QStringLiteral("شماره فروشگاه الزامی است");
inline const QString kDigitsOnly = QStringLiteral("لطفا فقط عدد وارد کنید");
// Worded differently from kPhoneFormatWrong, which belongs to the results above. Editing one does
// not change the other.
inline const QString kPhoneFormat = QStringLiteral("فرمت شماره اشتباه است");
// Read with the next text, this asks for exactly 11 characters: 10 are too few and 12 too many.
// The number is written into both sentences, so a new limit in a check does not reach them.
inline const QString kPhoneTooShort = QStringLiteral("شماره فروشگاه باید حداقل 11 حرف باشد");
inline const QString kPhoneTooLong = QStringLiteral("شماره فروشگاه باید حداکثر 11 حرف باشد");
inline const QString kMobileInvalid = QStringLiteral("شماره همراه معتبر وارد کنید");
inline const QString kAddressRequired = QStringLiteral("آدرس فروشگاه را وارد کنید");
inline const QString kMinPaymentRequired = QStringLiteral("حداقل مبلغ خرید الزامی است");
inline const QString kWholeNumber = QStringLiteral("عدد صحیح وارد کنید");

} // namespace velmora::store_texts
