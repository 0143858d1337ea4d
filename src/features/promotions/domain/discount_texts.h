/*
 * Holds the Persian wording of the product discount screens: the list of discounts, the form that
 * creates one and the page where products are chosen. Pieces named as prefix or suffix are joined
 * around a count, a date or a name and carry their own spaces where the sentence needs them. The
 * percent limits appear as words in several texts, which have to change together. Some names, such
 * as cancel and emptyTitle, also exist in campaign_texts, so the namespace decides which wording
 * is meant.
 */
#pragma once

#include <QString>

// The product discount pages' own texts, exactly as the owner reads them.
namespace velmora::discount_texts {

// State holders: their own texts when a failed result brings none.
inline const QString listFailed = QStringLiteral("خطا در دریافت تخفیفات");
inline const QString deleteFailed = QStringLiteral("خطا در حذف تخفیف");
inline const QString productsFailed = QStringLiteral("خطا در دریافت محصولات");
inline const QString submitFailed = QStringLiteral("خطا در ثبت تخفیف");
// The form's checks.
inline const QString chooseProducts = QStringLiteral("محصولات را انتخاب کنید");
// General message for a percent that is not valid; digitsOnly, percentTooLow and percentTooHigh
// name the exact cause.
inline const QString percentInvalid = QStringLiteral("درصد معتبر نیست");
inline const QString datesInvalid = QStringLiteral("تاریخ شروع و پایان معتبر نیست");
// By this wording today itself is a valid start; only earlier days are refused.
inline const QString startBeforeToday = QStringLiteral("تاریخ شروع نباید قبل از امروز باشد");
// The end date depends on the start date, so the start has to be chosen first.
inline const QString startFirst = QStringLiteral("ابتدا تاریخ شروع را انتخاب کنید");
// An end on the same day as the start is allowed by this wording.
inline const QString endBeforeStart = QStringLiteral("تاریخ پایان نباید قبل از شروع باشد");

// Discounts tab
inline const QString tabTitle = QStringLiteral("تخفیف محصولات");
// Follows the number of discounts; headerEmpty is the wording for a store that has none.
inline const QString headerCountSuffix = QStringLiteral(" تخفیف فعال روی محصولات فروشگاه");
inline const QString headerEmpty = QStringLiteral("برای محصولات دلخواه تخفیف مستقیم بسازید");
inline const QString createDiscount = QStringLiteral("ایجاد تخفیف");
inline const QString listHeading = QStringLiteral("تخفیف‌های فعال");
inline const QString listHeadingText = QStringLiteral("درصد، زمان و نحوه تامین هر تخفیف را ببینید");
inline const QString listHeadingEmpty = QStringLiteral("هنوز تخفیفی برای محصولات ثبت نشده است");
inline const QString activeCountSuffix = QStringLiteral(" فعال");
inline const QString columnProduct = QStringLiteral("محصول");
inline const QString columnTime = QStringLiteral("زمان");
inline const QString columnFunding = QStringLiteral("تامین تخفیف");
inline const QString emptyTitle = QStringLiteral("اولین تخفیف محصول را بسازید");
inline const QString emptyHint = QStringLiteral("محصول، درصد و بازه زمانی را انتخاب کنید.");
inline const QString directDiscount = QStringLiteral("تخفیف مستقیم محصول");
inline const QString noTimeLimit = QStringLiteral("بدون محدودیت زمانی");
// A date follows. A discount without an end is described by noTimeLimit instead.
inline const QString untilPrefix = QStringLiteral("تا ");
inline const QString fundedByPlatform = QStringLiteral("تامین کامل توسط ولمورا");
// Starts the text for a discount paid by both sides. The store's percent follows, then
// sharedPlatformPart, the platform's percent and percentSign: 10 and 5 give "فروشگاه ۱۰٪ | ولمورا
// ۵٪".
inline const QString sharedStorePrefix = QStringLiteral("فروشگاه ");
// Brings the percent sign of the store's number with it, so none is added before it.
inline const QString sharedPlatformPart = QStringLiteral("٪ | ولمورا ");
inline const QString percentSign = QStringLiteral("٪");
inline const QString fundedByStore = QStringLiteral("تامین کامل توسط فروشگاه");
inline const QString deleteDiscount = QStringLiteral("حذف تخفیف");
inline const QString deleteTitlePrefix = QStringLiteral("حذف تخفیف ");
inline const QString deleteMessage = QStringLiteral("این تخفیف از روی محصول حذف می‌شود. ادامه می‌دهید؟");
// Says that the platform manages the discount, in contrast to deleteDiscount, which offers the
// owner an action.
inline const QString managedByPlatform = QStringLiteral("مدیریت این تخفیف با ولمورا است");

// Create discount page
inline const QString back = QStringLiteral("بازگشت");
inline const QString formTitle = QStringLiteral("ایجاد تخفیف محصول");
inline const QString formSubtitle = QStringLiteral("محصولات، درصد و زمان تخفیف را مشخص کنید");
inline const QString productsTitle = QStringLiteral("انتخاب محصولات");
// One percent and one period apply to all the chosen products, not to each of them separately.
inline const QString productsText = QStringLiteral("تخفیف روی همه محصولات انتخاب شده اعمال می‌شود");
inline const QString chosenSuffix = QStringLiteral(" انتخاب");
inline const QString changeProducts = QStringLiteral("تغییر محصولات انتخاب شده");
inline const QString chooseProductsButton = QStringLiteral("انتخاب محصولات");
inline const QString noSelection = QStringLiteral("هنوز محصولی انتخاب نشده است");
inline const QString scheduleTitle = QStringLiteral("زمان‌بندی تخفیف");
inline const QString scheduleText = QStringLiteral("بازه فعال بودن تخفیف را مشخص کنید");
inline const QString startDate = QStringLiteral("تاریخ شروع");
inline const QString endDate = QStringLiteral("تاریخ پایان");
inline const QString percentTitle = QStringLiteral("درصد تخفیف");
// Gives the range of 5 to 80 percent, which percentTooLow and percentTooHigh repeat from either
// side; all three must name the same limits.
inline const QString percentText = QStringLiteral("مقداری بین ۵ تا ۸۰ درصد وارد کنید");
// The example has to stay inside the range above, as 20 does.
inline const QString percentHint = QStringLiteral("مثلا ۲۰");
inline const QString quickChoice = QStringLiteral("انتخاب سریع");
inline const QString summaryTitle = QStringLiteral("خلاصه تخفیف");
inline const QString summaryText = QStringLiteral("پیش از ثبت، اطلاعات را بررسی کنید");
inline const QString summaryProducts = QStringLiteral("محصولات");
inline const QString productSuffix = QStringLiteral(" محصول");
inline const QString notChosen = QStringLiteral("انتخاب نشده");
inline const QString summaryPercent = QStringLiteral("درصد تخفیف");
inline const QString notEntered = QStringLiteral("وارد نشده");
inline const QString summaryRange = QStringLiteral("بازه زمانی");
inline const QString complete = QStringLiteral("تکمیل شده");
inline const QString incomplete = QStringLiteral("تکمیل نشده");
inline const QString enterPercent = QStringLiteral("درصد تخفیف را وارد کنید");
inline const QString digitsOnly = QStringLiteral("فقط عدد وارد کنید");
// By this wording 5 itself is accepted and 4 is not; in the same way percentTooHigh accepts 80 and
// refuses 81.
inline const QString percentTooLow = QStringLiteral("حداقل تخفیف ۵ درصد است");
inline const QString percentTooHigh = QStringLiteral("حداکثر تخفیف ۸۰ درصد است");
inline const QString cancel = QStringLiteral("انصراف");
inline const QString submit = QStringLiteral("ثبت تخفیف");
inline const QString nothingToChoose = QStringLiteral("محصولی برای انتخاب وجود ندارد");

// Product selection page
inline const QString selectionChosenSuffix = QStringLiteral(" محصول انتخاب شده");
inline const QString selectionHint = QStringLiteral("محصولات مشمول تخفیف را انتخاب کنید");
inline const QString searchHint = QStringLiteral("جستجوی محصول");
inline const QString clear = QStringLiteral("پاک کردن");
inline const QString clearAll = QStringLiteral("پاک کردن همه");
inline const QString nothingFound = QStringLiteral("محصولی پیدا نشد");
// Leads into what is being confirmed and ends in a space for it; confirmNone is complete in itself
// and takes no addition.
inline const QString confirmPrefix = QStringLiteral("تایید ");
inline const QString confirmNone = QStringLiteral("تایید انتخاب");

} // namespace velmora::discount_texts
