/*
 * Holds the dashboard's Persian wording as ready QString objects, grouped by the card that shows
 * them. The card code joins fragments with numbers by plain concatenation, so the spaces and signs
 * at the edges of a fragment are part of its value. Trimming one would run a number into a word.
 * The strings are inline constants, so the source files that include them share one object for
 * each.
 */
#pragma once

#include <QString>

namespace velmora::dashboard_view_texts {

inline const QString kEmpty = QStringLiteral("اطلاعاتی برای نمایش وجود ندارد");
inline const QString kFailureFallback = QStringLiteral("خطایی رخ داده است");
inline const QString kTitle = QStringLiteral("داشبورد فروش");
inline const QString kSubtitle = QStringLiteral("نمای کلی عملکرد و وضعیت مالی فروشگاه");
inline const QString kRefreshTooltip = QStringLiteral("به‌روزرسانی داشبورد");
inline const QString kDetails = QStringLiteral("جزئیات");
inline const QString kToman = QStringLiteral("تومان");
// The leading space parts the unit from the amount put before it; kToman is the same word without
// that space.
inline const QString kTomanSuffix = QStringLiteral(" تومان");
inline const QString kCount = QStringLiteral("عدد");

inline const QString kSummaryTitle = QStringLiteral("عملکرد فروش");
inline const QString kSummarySubtitle = QStringLiteral("خلاصه آخرین آمار ثبت‌شده فروشگاه");
inline const QString kTodaySales = QStringLiteral("فروش امروز");
inline const QString kTodayOrders = QStringLiteral("سفارش امروز");
inline const QString kYesterdaySales = QStringLiteral("فروش دیروز");
inline const QString kMonthSales = QStringLiteral("فروش این ماه");
inline const QString kAverageOrder = QStringLiteral("میانگین سفارش");
inline const QString kTrend = QStringLiteral("روند فروش");
inline const QString kLastPeriod = QStringLiteral("آخرین بازه گزارش");
inline const QString kNoChartData = QStringLiteral("هنوز داده‌ای برای نمودار ثبت نشده است");

inline const QString kInsightsTitle = QStringLiteral("تحلیل فروش");
inline const QString kInsightsSubtitle = QStringLiteral("مقایسه عملکرد امروز با روز گذشته");
inline const QString kUnchanged = QStringLiteral("فروش امروز بدون تغییر است");
inline const QString kUnchangedDetail = QStringLiteral("مبلغ فروش امروز با دیروز برابر است.");
// Starts with the per cent sign and no space, so a percent text of 25 gives 25٪ and then the
// words.
inline const QString kGrowthSuffix = QStringLiteral("٪ رشد نسبت به دیروز");
inline const QString kDropSuffix = QStringLiteral("٪ کاهش نسبت به دیروز");
// Ends in a space because the grouped amount follows directly, and kTomanSuffix closes the line.
inline const QString kDifferencePrefix = QStringLiteral("اختلاف فروش: ");

inline const QString kSettlementTitle = QStringLiteral("وضعیت تسویه");
inline const QString kSettlementSubtitle = QStringLiteral("خلاصه آخرین محاسبات مالی");
// Chosen for a payable amount below zero; kReceivable covers zero and above.
inline const QString kOwes = QStringLiteral("مانده بدهی");
inline const QString kReceivable = QStringLiteral("مانده قابل دریافت");
inline const QString kLastSettlement = QStringLiteral("آخرین تسویه");
// Takes the place of the date when the last settlement date is empty.
inline const QString kNotRecorded = QStringLiteral("ثبت نشده");
inline const QString kOrderCount = QStringLiteral("تعداد سفارش‌ها");
inline const QString kOrdersSuffix = QStringLiteral(" سفارش");
inline const QString kGrossSales = QStringLiteral("فروش ناخالص");
inline const QString kCommission = QStringLiteral("کمیسیون");

inline const QString kTopTitle = QStringLiteral("محصولات پرفروش");
// The prefix ends in a space and the suffix starts with one, so a number set between them needs no
// spaces of its own.
inline const QString kTopSubtitlePrefix = QStringLiteral("بر اساس عملکرد ");
inline const QString kTopSubtitleSuffix = QStringLiteral(" روز اخیر");
inline const QString kNoProducts = QStringLiteral("هنوز محصول پرفروشی ثبت نشده است");
inline const QString kRevenueSuffix = QStringLiteral(" تومان فروش");
inline const QString kSalesSuffix = QStringLiteral(" فروش");

inline const QString kAnalytics = QStringLiteral("آمار و ارقام");

} // namespace velmora::dashboard_view_texts
