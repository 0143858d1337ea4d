/*
 * Holds the Persian wording for the settlements list, the detail page and the statement preview,
 * plus the function that builds a statement's file name. Several texts are fragments meant to be
 * concatenated with a number or a date, and the spaces at their edges are part of the value.
 * Trimming one makes the words run into the value beside it. The constants are inline, so all
 * sources that include the header share one object for each.
 */
#pragma once

#include <QString>

namespace velmora::settlement_view_texts {

// Settlements page
inline const QString kTitle = QStringLiteral("تسویه حساب");
inline const QString kBalanceTab = QStringLiteral("مانده جاری");
inline const QString kHistoryTab = QStringLiteral("تسویه‌های ثبت‌شده");
inline const QString kFilterTitle = QStringLiteral("محاسبه مانده");
inline const QString kFilterSubtitle = QStringLiteral("بازه موردنظر را برای پیش‌نمایش وضعیت مالی انتخاب کنید");
inline const QString kPreviewNotice = QStringLiteral("این محاسبه پیش‌نمایش است و سند تسویه قطعی محسوب نمی‌شود.");
inline const QString kFromLabel = QStringLiteral("تاریخ شروع");
inline const QString kToLabel = QStringLiteral("تاریخ پایان");
// Reads the same as kFilterTitle but is a separate constant, so rewording one leaves the other
// unchanged.
inline const QString kCalculate = QStringLiteral("محاسبه مانده");
inline const QString kCalculating = QStringLiteral("در حال محاسبه...");
inline const QString kSummaryTitle = QStringLiteral("خلاصه مانده جاری");
inline const QString kSummarySubtitle = QStringLiteral("گزارش سفارش‌های نهایی‌شده در بازه انتخابی");
inline const QString kSummaryEmpty = QStringLiteral("برای مشاهده مانده، بازه زمانی را انتخاب کنید");
inline const QString kOwes = QStringLiteral("مانده بدهی");
inline const QString kReceivable = QStringLiteral("مانده قابل دریافت");
inline const QString kToman = QStringLiteral("تومان");
// The leading space lets an amount be put directly before it: "500" plus this text keeps one space
// between number and unit. kToman is the same word without the space, for use on its own.
inline const QString kTomanSuffix = QStringLiteral(" تومان");
inline const QString kCount = QStringLiteral("عدد");
inline const QString kGrossSales = QStringLiteral("مجموع فروش");
inline const QString kCollectedByYou = QStringLiteral("دریافت‌شده توسط شما");
inline const QString kOrderCount = QStringLiteral("تعداد سفارش‌ها");
inline const QString kStoreDelivery = QStringLiteral("ارسال فروشگاه");
inline const QString kStoreDiscount = QStringLiteral("تخفیف سهم فروشگاه");
inline const QString kAutoCoupon = QStringLiteral("تخفیف خودکار");
inline const QString kHistoryFailed = QStringLiteral("دریافت تسویه‌ها ناموفق بود");
inline const QString kTryAgain = QStringLiteral("تلاش دوباره");
inline const QString kHistoryEmpty = QStringLiteral("هنوز تسویه‌ای در سیستم جدید ثبت نشده است");
inline const QString kRefresh = QStringLiteral("به‌روزرسانی");
inline const QString kMore = QStringLiteral("نمایش تسویه‌های بیشتر");
// Ends in a space so that the number can be appended as it is; kDocumentPrefix is the shorter
// wording with the same ending.
inline const QString kDocumentNumber = QStringLiteral("سند تسویه شماره ");
// Carries one space on each side, so the two dates of a period are joined without adding more.
inline const QString kPeriodJoin = QStringLiteral(" تا ");
inline const QString kPaidToYou = QStringLiteral("پرداخت‌شده به شما");
inline const QString kYouOweVelmora = QStringLiteral("بدهی شما به ولمورا");
inline const QString kBalanced = QStringLiteral("حساب تسویه است");
// Starts with a space because the count goes before it, whereas kRegisteredPrefix ends in one
// because its value follows.
inline const QString kOrdersSuffix = QStringLiteral(" سفارش");
inline const QString kRegisteredPrefix = QStringLiteral("ثبت ");

// Detail page
inline const QString kDetailTitle = QStringLiteral("جزئیات سند تسویه");
inline const QString kDetailUnavailable = QStringLiteral("اطلاعات تسویه در دسترس نیست");
inline const QString kSettledBadge = QStringLiteral("تسویه شده");
inline const QString kDocumentPrefix = QStringLiteral("سند شماره ");
inline const QString kHeroPaidToYou = QStringLiteral("مبلغ پرداختی به شما");
// Says "the platform" where kYouOweVelmora gives the name, so a change of wording for this debt
// has two places to touch.
inline const QString kHeroYouOwe = QStringLiteral("بدهی شما به پلتفرم");
inline const QString kHeroBalanced = QStringLiteral("حساب این دوره تسویه است");
inline const QString kPeriod = QStringLiteral("بازه تسویه");
// Has two spaces on each side where kPeriodJoin has one, so the two are not interchangeable in
// width.
inline const QString kHeroPeriodJoin = QStringLiteral("  تا  ");
inline const QString kCalculationTitle = QStringLiteral("خلاصه محاسبات");
inline const QString kCalculationSubtitle = QStringLiteral("ریز مبالغ محاسبه‌شده در این دوره");
inline const QString kMissingBreakdownSubtitle = QStringLiteral("اطلاعات این بخش در سند موجود نیست");
inline const QString kMissingBreakdown = QStringLiteral("ریز محاسبات برای این تسویه ثبت نشده است.");
inline const QString kPeriodSales = QStringLiteral("مجموع فروش دوره");
inline const QString kStoreDeliveryCost = QStringLiteral("هزینه ارسال فروشگاه");
inline const QString kCommission = QStringLiteral("کمیسیون پلتفرم");
inline const QString kFinalAmount = QStringLiteral("مبلغ نهایی تسویه");
inline const QString kReceiptTitle = QStringLiteral("اطلاعات سند");
inline const QString kReceiptSubtitle = QStringLiteral("مشخصات ثبت‌شده برای پیگیری");
inline const QString kDocumentId = QStringLiteral("شماره سند");
inline const QString kPaidAt = QStringLiteral("تاریخ ثبت تسویه");
inline const QString kPaymentReference = QStringLiteral("شماره پیگیری پرداخت");
inline const QString kAdjustmentTitle = QStringLiteral("اصلاح مبلغ تسویه");
inline const QString kAdjustmentDefault = QStringLiteral("مبلغ نهایی توسط واحد مالی اصلاح شده است.");
// The space after the colon belongs to the text; the amount follows directly.
inline const QString kDifferencePrefix = QStringLiteral("اختلاف: ");
inline const QString kPdfTitle = QStringLiteral("نسخه کامل سند");
inline const QString kPdfSubtitle = QStringLiteral("مناسب چاپ، بایگانی یا ارسال برای حسابداری");
inline const QString kViewPdf = QStringLiteral("مشاهده PDF");
inline const QString kSharePdf = QStringLiteral("اشتراک‌گذاری");
inline const QString kDownloading = QStringLiteral("در حال دریافت...");
// Concerns fetching the PDF. kPreviewFailed is about showing it and kSaveFailed about writing it,
// so each text names a different failed step.
inline const QString kPdfDownloadFailed = QStringLiteral("دریافت PDF تسویه انجام نشد");

// Statement preview
inline const QString kPreviewTitle = QStringLiteral("پیش‌نمایش سند تسویه");
inline const QString kPreviewFailed = QStringLiteral("نمایش فایل PDF امکان‌پذیر نیست");
inline const QString kPrint = QStringLiteral("چاپ");
inline const QString kPrintFailed = QStringLiteral("چاپ سند تسویه انجام نشد");
inline const QString kSaveFailed = QStringLiteral("ذخیره فایل PDF انجام نشد");
inline const QString kSaved = QStringLiteral("فایل PDF ذخیره شد");

// The id is written in plain decimal with Latin digits and no grouping, whatever the locale: 1234
// gives "velmora-settlement-1234.pdf". The same id gives the same name each time, so a repeated
// save can meet an existing file.
[[nodiscard]] inline QString statementFileName(qint64 id)
{
    return QStringLiteral("velmora-settlement-") + QString::number(id) + QStringLiteral(".pdf");
}

} // namespace velmora::settlement_view_texts
