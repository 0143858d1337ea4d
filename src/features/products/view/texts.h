/*
 * Supplies the Persian wording of the product list, cards, details, quick price editor, form and
 * sheets as shared QString constants, grouped by the surface that shows them. Some are complete
 * texts; others are fragments made to stand beside a number, a price or a name, and their leading
 * or trailing spaces belong to the wording. Limits quoted in messages are typed in as Persian
 * digits, so they do not follow a changed check elsewhere. Being inline, each constant is one
 * object for the whole program.
 */
#pragma once

#include <QString>

// The products screens' own texts, exactly as the owner reads them.
namespace velmora::products_view_texts {

// Products page.
inline const QString kPageTitle = QStringLiteral("مدیریت محصولات");
// Made to stand between two counts: the leading space parts it from the number before, and the
// comma and space lead to the next one. With 12 and 9 the line reads "12 products, 9 active
// products".
inline const QString kCountProducts = QStringLiteral(" محصول، ");
inline const QString kCountActive = QStringLiteral(" محصول فعال");
// Holds a zero-width non-joiner between the two halves of its last word, as many texts below do.
// It is invisible in most editors; losing it joins the letters and changes the word's shape.
inline const QString kCountDeleted = QStringLiteral(" محصول حذف‌شده");
inline const QString kAddProduct = QStringLiteral("افزودن محصول");
inline const QString kTabProducts = QStringLiteral("محصولات");
inline const QString kTabDeleted = QStringLiteral("حذف‌شده‌ها");
inline const QString kSearchHint = QStringLiteral("جستجوی محصول");
inline const QString kClearSearch = QStringLiteral("پاک کردن");
inline const QString kCategories = QStringLiteral("دسته‌بندی‌ها");
inline const QString kNoCategories = QStringLiteral("دسته‌بندی ثبت نشده است");
// Three different reasons for an empty list have their own texts: nothing fits the search here,
// then nothing deleted, then nothing registered yet.
inline const QString kNoMatch = QStringLiteral("محصولی با این مشخصات پیدا نشد");
inline const QString kNoDeleted = QStringLiteral("محصول حذف‌شده‌ای وجود ندارد");
inline const QString kNoProducts = QStringLiteral("هنوز محصولی ثبت نشده است");
inline const QString kRestore = QStringLiteral("بازگردانی");
inline const QString kRestoreTitle = QStringLiteral("بازگردانی محصول");
// Ends with the opening quotation mark, and the next text begins with the closing one. The
// product's name goes between them with no quotes or spaces of its own.
inline const QString kRestoreMessageStart = QStringLiteral("آیا از بازگردانی «");
inline const QString kRestoreMessageEnd =
    QStringLiteral("» مطمئن هستید؟ این محصول دوباره به فهرست محصولات فروشگاه اضافه می‌شود.");
inline const QString kCancel = QStringLiteral("انصراف");
// Starts with a space, so an amount goes directly before it.
inline const QString kToman = QStringLiteral(" تومان");

// Product card.
inline const QString kPriceLabel = QStringLiteral("قیمت");
// Worded the same as kScheduleSection in the form; a change of term has to be made in both.
inline const QString kScheduleLabel = QStringLiteral("زمان فعالیت");
inline const QString kAlwaysActive = QStringLiteral("همیشه فعال");
inline const QString kAddOnsLabel = QStringLiteral("محصول اضافه");
inline const QString kNone = QStringLiteral("ندارد");
// Follows a number. Persian keeps the noun singular after one, so 1 and 5 take the same text and
// no plural form is needed.
inline const QString kItems = QStringLiteral(" مورد");
inline const QString kAddOnItems = QStringLiteral(" مورد اضافه");
inline const QString kDetails = QStringLiteral("جزئیات");
// Carries a space on both sides, so two times join without further padding, as in "08:00 to
// 12:00".
inline const QString kTimeSeparator = QStringLiteral(" تا ");
// The Persian comma (U+060C), not the Latin one, with a single space after it.
inline const QString kListSeparator = QStringLiteral("، ");
// A question that the two choices below answer. Their hints tell the difference: after the first
// the product comes back by itself tomorrow, after the second the store has to activate it again.
inline const QString kDisableTitle = QStringLiteral("محصول تا چه زمانی غیر فعال بماند؟");
inline const QString kUntilToday = QStringLiteral("تا پایان امروز");
inline const QString kUntilTodayHint = QStringLiteral("فردا محصول به صورت خودکار فعال می‌شود");
inline const QString kUntilFurther = QStringLiteral("تا اطلاع بعدی");
inline const QString kUntilFurtherHint = QStringLiteral("فعال کردن دوباره محصول با فروشگاه است");

// Details surface.
inline const QString kDetailsTitle = QStringLiteral("جزئیات محصول");
inline const QString kClose = QStringLiteral("بستن");
// Names what is closed, where kClose is the bare verb.
inline const QString kCloseDetails = QStringLiteral("بستن جزئیات محصول");
inline const QString kActive = QStringLiteral("فعال");
inline const QString kInactive = QStringLiteral("غیر فعال");
inline const QString kProductPrice = QStringLiteral("قیمت محصول");
inline const QString kSaleUnit = QStringLiteral("واحد فروش");
inline const QString kDescription = QStringLiteral("توضیحات محصول");
inline const QString kAddOnsSection = QStringLiteral("محصولات اضافه");
inline const QString kNoAddOns = QStringLiteral("برای این محصول مورد اضافه‌ای ثبت نشده است");
inline const QString kEditProduct = QStringLiteral("ویرایش محصول");

// Quick price editor and guide.
inline const QString kQuickPriceTitle = QStringLiteral("تغییر سریع قیمت");
// Ends with a colon and a space for the price to follow; with kToman behind the amount, the line
// gets its spacing from the two texts alone.
inline const QString kCurrentPrice = QStringLiteral("قیمت فعلی: ");
inline const QString kNewPriceLabel = QStringLiteral("قیمت جدید به تومان");
inline const QString kSaveNewPrice = QStringLiteral("ثبت قیمت جدید");
// Asks for the new price, as the quick editor already shows a current one; the form has its own
// wording in kPriceRequired.
inline const QString kNewPriceRequired = QStringLiteral("قیمت جدید را وارد کنید");
inline const QString kPriceInvalid = QStringLiteral("قیمت معتبر نیست");
// The bound is part of the sentence here and in the next text, so a change to the accepted range
// means editing both by hand.
inline const QString kPriceTooLow = QStringLiteral("قیمت باید بیشتر از ۱۰۰۰ تومان باشد");
inline const QString kPriceTooHigh = QStringLiteral("قیمت باید کمتر از ۱۰,۰۰۰,۰۰۰ تومان باشد");
inline const QString kGuideText = QStringLiteral(
    "برای تغییر قیمت نیازی به باز کردن صفحه ویرایش نیست. روی قیمت محصول بزنید و مبلغ جدید را ثبت کنید.");
// The guide's two answers: this one makes showQuickPriceGuide resume with false, the next one with
// true.
inline const QString kGuideDismiss = QStringLiteral("متوجه شدم");
inline const QString kGuideTry = QStringLiteral("تغییر قیمت");
// A key and not a text to read, so it stays untranslated. A value stored under one spelling is not
// found under another, the version suffix included.
inline const QString kGuideSeenKey = QStringLiteral("products.quick_price_guide_seen.v1");

// Product form.
inline const QString kFormEditTitle = QStringLiteral("ویرایش محصول");
// The same words as kAddProduct, just as kFormEditTitle above repeats kEditProduct; each pair has
// to be kept alike by hand.
inline const QString kFormNewTitle = QStringLiteral("افزودن محصول");
inline const QString kFormNewSubtitle = QStringLiteral("اطلاعات محصول جدید را تکمیل کنید");
inline const QString kBack = QStringLiteral("بازگشت");
inline const QString kDeleteProduct = QStringLiteral("حذف محصول");
inline const QString kSaveChanges = QStringLiteral("ذخیره تغییرات");
inline const QString kCreateProduct = QStringLiteral("ثبت محصول");
// Complete as it stands: unlike the restore question, it has no gap for the product's name.
inline const QString kDeleteQuestion = QStringLiteral("آیا از حذف این محصول مطمئن هستید؟");
inline const QString kUnsavedTitle = QStringLiteral("تغییرات ذخیره نشده");
inline const QString kUnsavedMessage = QStringLiteral("آیا می‌خواهید بدون ذخیره تغییرات از این صفحه خارج شوید؟");
// This and the next text name the outcome of each choice, so the answer is clear without a yes or
// no to the question above.
inline const QString kKeepEditing = QStringLiteral("ادامه ویرایش");
inline const QString kLeaveUnsaved = QStringLiteral("خروج بدون ذخیره");
inline const QString kMainInfo = QStringLiteral("اطلاعات اصلی");
inline const QString kMainInfoHint = QStringLiteral("نام، قیمت و توضیح محصول را وارد کنید");
inline const QString kSaleSettings = QStringLiteral("تنظیمات فروش");
inline const QString kSaleSettingsHint = QStringLiteral("دسته‌بندی، واحد و وضعیت محصول");
inline const QString kAddOnsHint = QStringLiteral("انتخاب‌های جانبی قابل سفارش همراه محصول");
inline const QString kImageSection = QStringLiteral("تصویر محصول");
// States the 1 to 1 ratio as advice; kImageNotSquare states the same ratio as a requirement.
inline const QString kImageSectionHint = QStringLiteral("تصویر مربعی با نسبت ۱ به ۱ بهترین نمایش را دارد");
inline const QString kScheduleSection = QStringLiteral("زمان فعالیت");
inline const QString kScheduleSectionHint = QStringLiteral("روزها و ساعت‌های قابل سفارش بودن محصول");
inline const QString kNameLabel = QStringLiteral("نام محصول");
inline const QString kNameHint = QStringLiteral("مثلا پیتزا مخصوص");
inline const QString kPriceFieldLabel = QStringLiteral("قیمت به تومان");
// Begins with "for example", so it is a sample of what to type and not a default price. The digits
// are Persian and ungrouped.
inline const QString kPriceFieldHint = QStringLiteral("مثلا ۲۵۰۰۰۰");
inline const QString kDescriptionHint = QStringLiteral("توضیح کوتاهی درباره محصول بنویسید");
inline const QString kCategoryLabel = QStringLiteral("دسته‌بندی");
inline const QString kUnitLabel = QStringLiteral("واحد فروش");
inline const QString kNameRequired = QStringLiteral("نام محصول الزامی است");
// By the wording of this and the next text, both ends are allowed: 2 and 30 letters pass, 1 and 31
// do not.
inline const QString kNameTooShort = QStringLiteral("نام محصول باید حداقل ۲ حرف باشد");
inline const QString kNameTooLong = QStringLiteral("نام محصول باید حداکثر ۳۰ حرف باشد");
inline const QString kPriceRequired = QStringLiteral("قیمت الزامی است");
// Likewise inclusive, from 10 to 120 letters.
inline const QString kDescriptionTooShort = QStringLiteral("توضیحات محصول باید حداقل ۱۰ حرف باشد");
inline const QString kDescriptionTooLong = QStringLiteral("توضیحات محصول باید حداکثر ۱۲۰ حرف باشد");
inline const QString kChooseCategory = QStringLiteral("دسته‌بندی را انتخاب کنید");
inline const QString kChooseUnit = QStringLiteral("واحد را انتخاب کنید");
// The on and off titles pair with the two hints after them, which tell the effect on customers: it
// can be ordered, or it is left out of the order list.
inline const QString kActiveOn = QStringLiteral("محصول فعال است");
inline const QString kActiveOff = QStringLiteral("محصول غیر فعال است");
inline const QString kActiveOnHint = QStringLiteral("مشتری می‌تواند این محصول را سفارش دهد");
inline const QString kActiveOffHint = QStringLiteral("محصول در فهرست سفارش نمایش داده نمی‌شود");
inline const QString kActiveDays = QStringLiteral("روزهای فعال");
inline const QString kActiveHours = QStringLiteral("ساعت‌های فعال");
inline const QString kAllDay = QStringLiteral("محصول در تمام ساعت‌های روز فعال است");
inline const QString kAddTimeRange = QStringLiteral("افزودن بازه زمانی");
inline const QString kNoFormAddOns = QStringLiteral("هنوز محصول اضافه‌ای ثبت نشده است");
inline const QString kAddAddOn = QStringLiteral("افزودن محصول اضافه");
inline const QString kDelete = QStringLiteral("حذف");
inline const QString kNoImage = QStringLiteral("بدون تصویر");
inline const QString kPickImage = QStringLiteral("انتخاب تصویر");
inline const QString kPickNewImage = QStringLiteral("انتخاب تصویر جدید");
// Concerns only the newly chosen picture, while kDeleteImage below speaks of the product's own.
inline const QString kCancelChosenImage = QStringLiteral("لغو تصویر انتخاب شده");
inline const QString kDeleteImage = QStringLiteral("حذف تصویر محصول");
// Warns that two pictures go at once: the current one and the one still waiting for approval.
inline const QString kDeleteImageQuestion =
    QStringLiteral("تصویر فعلی و تصویر در انتظار تایید حذف می‌شوند. ادامه می‌دهید؟");
inline const QString kImageDeleted = QStringLiteral("تصویر محصول حذف شد");
inline const QString kImagePending = QStringLiteral("تصویر جدید در انتظار تایید ادمین است");
inline const QString kImageNotSquare = QStringLiteral("تصویر محصول باید مربعی و با نسبت ۱ به ۱ باشد");
// Written in the filter syntax of Qt's file dialogs: a label, then the patterns in parentheses
// with spaces between them. The label may be reworded, but the parentheses and patterns have to
// keep this form.
inline const QString kImageFilter = QStringLiteral("تصویر (*.jpg *.jpeg *.png *.webp *.bmp *.gif)");
// The one weekday name in this namespace.
inline const QString kSunday = QStringLiteral("یکشنبه");

// Time-range sheet.
inline const QString kTimeSheetHint =
    QStringLiteral(" زمانی را که محصول در آن بازه فعال و قابل سفارش است مشخص کنید");
inline const QString kStart = QStringLiteral("شروع");
inline const QString kEnd = QStringLiteral("پایان");
// Keeps the shape of an hours and minutes value while no time is chosen.
inline const QString kNoTime = QStringLiteral("--:--");
inline const QString kConfirm = QStringLiteral("تایید");
// As worded, an end equal to the start is refused, and so is a range over midnight such as 22:00
// to 02:00.
inline const QString kEndBeforeStart = QStringLiteral("ساعت پایان باید بعد از شروع باشد");
inline const QString kOverlap = QStringLiteral("این بازه زمانی با بازه دیگری تداخل دارد");

// Add-on sheet.
inline const QString kAddOnSheetTitle = QStringLiteral("افزودن زیر محصول");
inline const QString kAddOnSheetNote =
    QStringLiteral("با اضافه کردن زیر محصول پس از افزودن محصول به کاربر نمایش داده می‌شود");
inline const QString kAddOnName = QStringLiteral("نام");
inline const QString kAddOnPrice = QStringLiteral("قیمت (تومان)");
inline const QString kAdd = QStringLiteral("افزودن");
inline const QString kAddOnNameEmpty = QStringLiteral("نام نمی‌تواند خالی باشد");
// Gives no reason for the failure, unlike kAddOnNameEmpty, which names what to correct.
inline const QString kAddOnFailure = QStringLiteral("خطا در افزودن زیر محصول");

// Crop screen.
inline const QString kCropTitle = QStringLiteral("برش تصویر محصول");
inline const QString kCropHint = QStringLiteral("بخش موردنظر را داخل کادر مربعی قرار دهید");
inline const QString kRotateLeft = QStringLiteral("چرخش به چپ");
inline const QString kRotateRight = QStringLiteral("چرخش به راست");
inline const QString kCropConfirm = QStringLiteral("تأیید و استفاده از تصویر");
inline const QString kCropPreparing = QStringLiteral("در حال آماده‌سازی...");
// Invites another try, so it suits a screen that stays open after the failure.
inline const QString kCropFailed = QStringLiteral("برش تصویر انجام نشد؛ دوباره تلاش کنید");

} // namespace velmora::products_view_texts
