/*
 * Holds the Persian wording for the weekly schedule, from repository failures through the checks
 * before saving to the labels of the page. Each text is an inline constant, so including sources
 * share one object. Several are fragments that carry their own spaces and are joined with times or
 * numbers, and the day labels are an array indexed directly by weekday, so its order has to follow
 * the numbering in StoreScheduleDay. An index outside 0 to 6 reads past that array.
 */
#pragma once

#include <QString>

// The weekly schedule's texts: its results, checks and page.
namespace velmora::schedule_texts {

// Repository texts for failures that are neither transport nor server answers.
inline const QString kGetFailed = QStringLiteral("خطا در دریافت برنامه فعالیت");
// Loading, saving, adding and deleting each have their own fallback, so the message names the
// operation that failed.
inline const QString kUpdateFailed = QStringLiteral("خطا در ذخیره برنامه فعالیت");
inline const QString kAddExceptionFailed = QStringLiteral("خطا در ثبت روز تعطیل");
inline const QString kDeleteExceptionFailed = QStringLiteral("خطا در حذف روز تعطیل");

// The holder's results.
inline const QString kLoadFailed = QStringLiteral("خطا در دریافت برنامه فعالیت");
// Says that the schedule is not ready, which is a different case from a failed load or save.
inline const QString kNotReady = QStringLiteral("برنامه فعالیت آماده نیست");
inline const QString kSaveFailed = QStringLiteral("ذخیره برنامه فعالیت ناموفق بود");
// Rejects past dates by its wording; it says nothing against closing the store today.
inline const QString kPastException = QStringLiteral("تاریخ تعطیلی نمی‌تواند در گذشته باشد");
// Has the same wording as kExceptionAddFailed further down, but is a separate constant; a change
// to one does not reach the other.
inline const QString kAddExceptionResultFailed = QStringLiteral("ثبت روز تعطیل ناموفق بود");
inline const QString kDeleteExceptionResultFailed = QStringLiteral("حذف روز تعطیل ناموفق بود");

// The checks before saving, in the order they run.
inline const QString kOpenDayWithoutShift = QStringLiteral("برای همه روزهای فعال حداقل یک شیفت تعریف کنید");
// Concerns a shift such as 09:00 to 09:00, whose start and end texts are the same.
inline const QString kEqualTimes = QStringLiteral("زمان شروع و پایان شیفت نمی‌تواند یکسان باشد");
// Concerns a shift such as 18:00 to 02:00, where the end sorts before the start as text. The
// message quotes the option for ending on the next day, so the quoted name should match what the
// owner sees.
inline const QString kNightShiftNeedsNextDay = QStringLiteral("برای شیفت شبانه گزینه «پایان در روز بعد» را فعال کنید");

// The page.
inline const QString kTitle = QStringLiteral("ساعات فعالیت فروشگاه");
inline const QString kLoadPageFailed = QStringLiteral("دریافت برنامه فعالیت ناموفق بود");
inline const QString kRetry = QStringLiteral("تلاش دوباره");
// Gives the reason along with the refusal: the platform does the delivery, so a change of hours
// goes through support.
inline const QString kPlatformNotice
    = QStringLiteral("به دلیل انجام ارسال توسط ولمورا، برای تغییر ساعات فعالیت با پشتیبانی هماهنگ کنید.");
inline const QString kWeekHeading = QStringLiteral("برنامه هفتگی");
inline const QString kSave = QStringLiteral("ذخیره برنامه فعالیت");
inline const QString kSaved = QStringLiteral("برنامه فعالیت ذخیره شد");
inline const QString kSavePageFailed = QStringLiteral("ذخیره برنامه ناموفق بود");

inline const QString kActivationTitle = QStringLiteral("برنامه فعالیت");
// The two activation lines explain what the switch changes: when on, the store's status is worked
// out from this schedule; when off, the earlier opening-hours system stays in use.
inline const QString kActivationOn = QStringLiteral("وضعیت فروشگاه طبق برنامه زیر محاسبه می‌شود.");
inline const QString kActivationOff = QStringLiteral("تا زمان فعال‌سازی، سیستم ساعت فعالیت قبلی استفاده می‌شود.");

inline const QString kClosedDay = QStringLiteral("تعطیل");
// Pieces of a day's summary: kShiftTo stands between start and end, kShiftNextDay follows an end
// on the next day, and this separator divides shifts. Two shifts read like "09:00 to 17:00, 18:00
// to 02:00 next day".
inline const QString kShiftSeparator = QStringLiteral("، ");
inline const QString kShiftTo = QStringLiteral(" تا ");
inline const QString kShiftNextDay = QStringLiteral(" روز بعد");
inline const QString kClosedDayLine = QStringLiteral("فروشگاه در این روز تعطیل است.");
inline const QString kAddShift = QStringLiteral("افزودن شیفت");
// The number of shifts allowed goes between prefix and suffix; with kDefaultMaxIntervalsPerDay it
// reads "at most 5 shifts".
inline const QString kMaxShiftsPrefix = QStringLiteral("حداکثر ");
inline const QString kMaxShiftsSuffix = QStringLiteral(" شیفت");
inline const QString kStart = QStringLiteral("شروع");
inline const QString kEnd = QStringLiteral("پایان");
inline const QString kRemoveShift = QStringLiteral("حذف شیفت");
// These two labels correspond to the provider values kProviderPlatform and kProviderStore of a
// shift.
inline const QString kByPlatform = QStringLiteral("ارسال توسط ولمورا");
inline const QString kByStore = QStringLiteral("ارسال توسط فروشگاه");
// Explains that the end time belongs to the following day, which the bare "HH:MM" text cannot
// show.
inline const QString kNightShift = QStringLiteral("این شیفت شبانه است و ساعت پایان مربوط به روز بعد است.");

inline const QString kExceptionsTitle = QStringLiteral("تعطیلی‌های موردی");
inline const QString kExceptionsSubtitle = QStringLiteral("تعطیلی فروشگاه در یک تاریخ مشخص");
inline const QString kAddException = QStringLiteral("افزودن");
// Stands in for the reason, which is optional in StoreScheduleException.
inline const QString kExceptionNoReason = QStringLiteral("فروشگاه تعطیل است");
inline const QString kDeleteException = QStringLiteral("حذف تعطیلی");
inline const QString kExceptionDeleted = QStringLiteral("تعطیلی حذف شد");
inline const QString kExceptionDeleteFailed = QStringLiteral("حذف تعطیلی ناموفق بود");

inline const QString kAddSheetTitle = QStringLiteral("ثبت تعطیلی موردی");
// Names the Jalali calendar because the date is chosen in it, while the repository takes a QDate.
inline const QString kPickJalaliDate = QStringLiteral("انتخاب تاریخ شمسی");
inline const QString kReason = QStringLiteral("دلیل تعطیلی");
inline const QString kSubmitException = QStringLiteral("ثبت روز تعطیل");
inline const QString kExceptionAdded = QStringLiteral("روز تعطیل ثبت شد");
inline const QString kExceptionAddFailed = QStringLiteral("ثبت روز تعطیل ناموفق بود");

inline const QString kDiscardTitle = QStringLiteral("تغییرات ذخیره نشده");
inline const QString kDiscardMessage
    = QStringLiteral("تغییرات برنامه فعالیت هنوز ذخیره نشده‌اند. آیا بدون ذخیره خارج می‌شوید؟");
// The discard question asks about leaving, so this is the answer that keeps the edits and
// kLeaveWithoutSaving the one that drops them.
inline const QString kKeepEditing = QStringLiteral("ادامه ویرایش");
inline const QString kLeaveWithoutSaving = QStringLiteral("خروج بدون ذخیره");

// Day labels by weekday, 0 Sunday .. 6 Saturday.
inline const QString kDayLabels[7] = {
    QStringLiteral("یکشنبه"),  QStringLiteral("دوشنبه"), QStringLiteral("سه‌شنبه"), QStringLiteral("چهارشنبه"),
    QStringLiteral("پنجشنبه"), QStringLiteral("جمعه"),   QStringLiteral("شنبه"),
};

} // namespace velmora::schedule_texts
