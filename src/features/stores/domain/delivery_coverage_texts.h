/*
 * Holds the Persian wording for delivery coverage as inline constants, so the sources that include
 * it share one object per text. Some entries are whole sentences, others are fragments to be
 * joined around a number, a city or a zone name. The fragments carry their own spaces at the
 * joints, so trimming one glues words to the inserted value. Changing a fragment means rereading
 * the full sentence it belongs to.
 */
#pragma once

#include <QString>

// Delivery coverage's texts: its results, checks, page and zone sheet.
namespace velmora::coverage_texts {

// Repository texts for failures that are neither transport nor server answers.
inline const QString kGetFailed = QStringLiteral("خطا در دریافت محدوده‌های ارسال");
inline const QString kUpdateFailed = QStringLiteral("خطا در ذخیره محدوده‌های ارسال");

// The holder's results and checks (numbers inside in Latin digits).
inline const QString kLoadFailed = QStringLiteral("خطا در دریافت محدوده‌های ارسال");
// The load failure above repeats the wording of kGetFailed as a separate constant, so rewording
// one leaves the other as it was.
inline const QString kNotLoaded = QStringLiteral("اطلاعات محدوده دریافت نشده است");
// Asks for a missing radius, not a positive one: 0 is a meaningful entry, as kRadiusHint tells the
// owner.
inline const QString kRadiusRequired = QStringLiteral("شعاع پوشش را وارد کنید");
// Three pieces around two numbers: the minimum goes after the prefix and the current count after
// the middle, whose opening bracket is closed by the suffix. With 3 and 1 it reads "at least 3
// zones (now 1 zone is enabled)".
inline const QString kMinZonesPrefix = QStringLiteral("برای پوشش منطقه‌ای حداقل ");
inline const QString kMinZonesMiddle = QStringLiteral(" منطقه را فعال کنید (اکنون ");
inline const QString kMinZonesSuffix = QStringLiteral(" منطقه فعال است)");
// The zone's name goes between the two pieces; the opening quote mark ends the first and the
// closing one begins the second.
inline const QString kRequiredZonePrefix = QStringLiteral("منطقه اجباری «");
inline const QString kRequiredZoneSuffix = QStringLiteral("» باید فعال باشد");
// Speaks of enabled zones alone; a disabled zone may stay without a fee.
inline const QString kFeesRequired = QStringLiteral("هزینه ارسال تمام مناطق فعال را وارد کنید");
inline const QString kSaveFailed = QStringLiteral("ذخیره تنظیمات ناموفق بود");

// The page.
inline const QString kTitle = QStringLiteral("محدوده و هزینه ارسال");
inline const QString kSave = QStringLiteral("ذخیره محدوده و هزینه ارسال");
inline const QString kSaved = QStringLiteral("تنظیمات محدوده ارسال ذخیره شد");
// Worded as a question about leaving, so kLeaveConfirm drops the changes and kLeaveCancel stays on
// the page.
inline const QString kLeaveMessage
    = QStringLiteral("تغییرات محدوده ارسال ذخیره نشده‌اند. آیا بدون ذخیره از صفحه خارج می‌شوید؟");
inline const QString kLeaveTitle = QStringLiteral("تغییرات ذخیره‌نشده");
inline const QString kLeaveConfirm = QStringLiteral("خروج بدون ذخیره");
inline const QString kLeaveCancel = QStringLiteral("ادامه");

inline const QString kZonesHeading = QStringLiteral("مناطق ارسال");
// The leading space separates the unit from the amount put before it.
inline const QString kTomanSuffix = QStringLiteral(" تومان");
inline const QString kNoFee = QStringLiteral("هزینه تعیین نشده");
inline const QString kDeliveryOff = QStringLiteral("ارسال غیرفعال");
inline const QString kTooltipNoFee = QStringLiteral("هزینه ارسال تعیین نشده");

inline const QString kTypeCardTitle = QStringLiteral("روش پوشش ارسال");
// Ends in a space because the city's name follows; kTypeCardTitle is the wording that needs no
// city.
inline const QString kTypeCardTitleInCity = QStringLiteral("پوشش ارسال در ");
// Joins two numbers, with kCounterEnabled after the second: 2 and 3 read as "2 of at least 3
// enabled zones".
inline const QString kCounterMinimum = QStringLiteral(" از حداقل ");
inline const QString kCounterEnabled = QStringLiteral(" منطقه فعال");
inline const QString kRadiusSegment = QStringLiteral("شعاعی");
inline const QString kZoneSegment = QStringLiteral("منطقه‌ای");
inline const QString kRadiusLabel = QStringLiteral("شعاع پوشش (متر)");
inline const QString kRadiusHint = QStringLiteral("مقدار صفر یعنی بدون محدودیت شعاع");
inline const QString kMapHint = QStringLiteral("برای تنظیم، روی منطقه بزنید");
inline const QString kNoCity = QStringLiteral("ابتدا شهر آدرس فروشگاه را مشخص کنید.");
// The city's name goes between prefix and suffix.
inline const QString kNoZonesPrefix = QStringLiteral("هنوز منطقه فعالی برای شهر ");
inline const QString kNoZonesSuffix = QStringLiteral(" تعریف نشده است.");

// The zone sheet.
inline const QString kZoneRequired = QStringLiteral("این منطقه اجباری است و باید فعال باشد");
inline const QString kZoneOn = QStringLiteral("ارسال به این منطقه فعال است");
inline const QString kZoneOff = QStringLiteral("ارسال به این منطقه غیرفعال است");
inline const QString kFeeLabel = QStringLiteral("هزینه ارسال (تومان)");
inline const QString kMinimumLabel = QStringLiteral("حداقل مبلغ سفارش (اختیاری)");
inline const QString kMinutesLabel = QStringLiteral("زمان تقریبی ارسال (دقیقه)");
inline const QString kApplyZone = QStringLiteral("اعمال تنظیمات منطقه");
// Follows a field's label to make a sentence saying that the field is required.
inline const QString kFieldRequiredSuffix = QStringLiteral(" الزامی است");
// Either prefix takes the limit after it and kValueSuffix closes the sentence, so both bounds
// share one ending.
inline const QString kMaxValuePrefix = QStringLiteral("حداکثر مقدار ");
inline const QString kMinValuePrefix = QStringLiteral("حداقل مقدار ");
inline const QString kValueSuffix = QStringLiteral(" است");
inline const QString kInvalidNumber = QStringLiteral("عدد معتبر وارد کنید");

} // namespace velmora::coverage_texts
