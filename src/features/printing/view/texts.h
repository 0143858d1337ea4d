/*
 * Holds the Persian wording of the printer pages as shared constants, so that a text used in
 * several places reads the same. Most are whole labels or sentences handed straight to a widget; a
 * few are fragments that the caller joins to a number or a printer's title, and their spaces and
 * quotation marks are part of the joining. Being inline, each constant is one object however many
 * sources include the header.
 */
#pragma once

#include <QString>

namespace velmora::printer_texts {

inline const QString printersTitle = QStringLiteral("چاپگرها");
inline const QString addPrinter = QStringLiteral("افزودن چاپگر");
inline const QString editPrinter = QStringLiteral("ویرایش چاپگر");
inline const QString retry = QStringLiteral("تلاش مجدد");
inline const QString settingsTitle = QStringLiteral("مدیریت چاپ فاکتور");
inline const QString settingsSubtitle = QStringLiteral("چاپگرهای این دستگاه را برای رسید مشتری و سفارش آشپزخانه تنظیم کنید");
inline const QString autoPrintTitle = QStringLiteral("چاپ خودکار فاکتور");
inline const QString autoPrintNoPrinter = QStringLiteral("ابتدا یک چاپگر اضافه کنید");
// Shown as soon as one printer is configured, whichever way the switch stands.
inline const QString autoPrintOn = QStringLiteral("فاکتور سفارش به صورت خودکار چاپ می‌شود");
inline const QString listHeading = QStringLiteral("چاپگرهای ثبت شده");
// The leading space separates the word from the number put before it: 3 printers give "3 چاپگر".
inline const QString printerCount = QStringLiteral(" چاپگر");
inline const QString emptyTitle = QStringLiteral("هنوز چاپگری اضافه نشده");
inline const QString emptySubtitle =
    QStringLiteral("چاپگر را در تنظیمات دستگاه نصب کنید و سپس از طریق افزودن چاپگر، آن را انتخاب کنید");
inline const QString addFirstPrinter = QStringLiteral("افزودن اولین چاپگر");
inline const QString chipPrinterSettings = QStringLiteral("تنظیمات چاپگر");
// The digits are Persian and part of the text, which is why the copies chip formats its number in
// Persian digits too.
inline const QString chipPaper80 = QStringLiteral("کاغذ ۸۰ میلی‌متر");
inline const QString chipPaper58 = QStringLiteral("کاغذ ۵۸ میلی‌متر");
inline const QString chipFull = QStringLiteral("رسید مشتری");
inline const QString chipCompact = QStringLiteral("آشپزخانه");
inline const QString copiesSuffix = QStringLiteral(" نسخه");
inline const QString testPrint = QStringLiteral("چاپ آزمایشی");
// Serves both as the tooltip of the delete button and in the confirmation dialog, so a new wording
// must suit both.
inline const QString deletePrinter = QStringLiteral("حذف چاپگر");
inline const QString deleteConfirm = QStringLiteral("حذف");
// The quotation mark opened here is closed by deleteMessageEnd; with the title صندوق between them
// the question reads آیا از حذف «صندوق» مطمئن هستید؟
inline const QString deleteMessageStart = QStringLiteral("آیا از حذف «");
inline const QString deleteMessageEnd = QStringLiteral("» مطمئن هستید؟");
inline const QString deleteFailed = QStringLiteral("حذف چاپگر انجام نشد");

inline const QString save = QStringLiteral("ذخیره چاپگر");
inline const QString saving = QStringLiteral("در حال ذخیره");
inline const QString infoTitle = QStringLiteral("اطلاعات چاپگر");
inline const QString infoSubtitle = QStringLiteral("یک نام مشخص مانند صندوق یا آشپزخانه برای چاپگر انتخاب کنید");
inline const QString titleLabel = QStringLiteral("عنوان چاپگر");
inline const QString chooseLabel = QStringLiteral("انتخاب چاپگر");
// Says that no printer was found, while listingFailed says that the list itself could not be
// obtained and points to the print service.
inline const QString noSystemPrinter =
    QStringLiteral("چاپگری در دستگاه پیدا نشد. نصب و اتصال چاپگر را بررسی کنید و دوباره وارد این صفحه شوید.");
inline const QString listingFailed =
    QStringLiteral("فهرست چاپگرهای دستگاه دریافت نشد. سرویس چاپ دستگاه را بررسی کنید و دوباره وارد این صفحه شوید.");
inline const QString usePrinterSettingsTitle = QStringLiteral("استفاده از تنظیمات چاپگر");
inline const QString usePrinterSettingsSubtitle = QStringLiteral("تنظیمات چاپ از خود چاپگر دریافت می‌شود");
inline const QString receiptTitle = QStringLiteral("تنظیمات فاکتور");
inline const QString receiptSubtitle = QStringLiteral("اندازه کاغذ و نحوه چاپ فاکتور را مشخص کنید");
inline const QString paperLabel = QStringLiteral("سایز کاغذ");
inline const QString paper58 = QStringLiteral("۵۸ میلی‌متر");
inline const QString paper80 = QStringLiteral("۸۰ میلی‌متر");
inline const QString templateLabel = QStringLiteral("نوع چاپ");
// Longer wording of the same choice that chipFull names on a card; the two should be changed
// together.
inline const QString templateFull = QStringLiteral("کامل (رسید مشتری)");
inline const QString templateCompact = QStringLiteral("خلاصه (آشپزخانه)");
inline const QString rotationLabel = QStringLiteral("چرخش چاپ");
inline const QString portrait = QStringLiteral("عمودی");
inline const QString landscape = QStringLiteral("افقی");
inline const QString copiesLabel = QStringLiteral("تعداد چاپ");
inline const QString one = QStringLiteral("یک");
inline const QString two = QStringLiteral("دو");
inline const QString three = QStringLiteral("سه");
inline const QString choosePrinterFirst = QStringLiteral("چاپگر را انتخاب کنید");
inline const QString invalidValues = QStringLiteral("مقادیر را درست وارد کنید");
inline const QString saveFailed = QStringLiteral("ذخیره تنظیمات چاپگر انجام نشد");

} // namespace velmora::printer_texts
