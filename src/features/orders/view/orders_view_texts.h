/*
 * Keeps the fixed texts of the order pages in one place, so that the widgets hold no wording of
 * their own. Sentences with a value inside are split into prefix and suffix pieces that already
 * carry the spaces around the value, so callers join them without adding any. The constants are
 * inline, so all sources that include them share one object each; they are initialised at run
 * time, and a global initialiser elsewhere must not rely on them.
 */
#pragma once

#include <QString>

// The texts of the orders pages, the order card, the details surface, the reject sheet
// and the history filter, copied exactly as the product shows them.
namespace velmora::orders_view_texts {

// Store gate.
inline const QString kNoStoreTitle = QStringLiteral("فروشگاهی برای این حساب تعریف نشده است");
// Shown when the store list came back empty and without an error; it sends the user to support,
// while the button below it still fetches the list again.
inline const QString kNoStoreMessage = QStringLiteral("برای افزودن یا فعال‌سازی فروشگاه با پشتیبانی ولمورا تماس بگیرید.");
// Only the title is fixed here; the message under it is the error text from the store state.
inline const QString kStoresFailedTitle = QStringLiteral("دریافت فروشگاه‌ها ناموفق بود");
// The list came, but the platform refused to answer for any store it lists.
inline const QString kSwitchFailedTitle = QStringLiteral("تغییر فروشگاه ناموفق بود");
// The fallback for a refused switch whose state holds no error text of its own.
inline const QString kSwitchRefusedMessage = QStringLiteral("پلتفرم تغییر فروشگاه را نپذیرفت. دوباره تلاش کنید.");
// The button of the no-store gate in all its variants: no store, failed list and refused switch.
// Each time it fetches the stores again.
inline const QString kRefreshStores = QStringLiteral("به روزرسانی");
inline const QString kStoreClosedTitle = QStringLiteral("فروشگاه بسته است");
inline const QString kOpenStore = QStringLiteral("فعال کردن");
// Stands alone as the message when the closed store has no known last day; otherwise the two
// pieces below enclose the day.
inline const QString kClosedTemporarily = QStringLiteral("فروشگاه به صورت موقت بسته است");
// The trailing space here and the leading one in the suffix set off the date: with day 12 the text
// runs prefix, 12, month name, suffix. Removing either space would glue the date to a word.
inline const QString kClosedUntilPrefix = QStringLiteral("فروشگاه تا پایان تاریخ ");
inline const QString kClosedUntilSuffix = QStringLiteral(" بسته است");

// Tabs and the page.
inline const QString kPendingTab = QStringLiteral("در انتظار");
// Names the second tab; the order of the two names in the tab bar is fixed by the screen's titles
// array.
inline const QString kAcceptedTab = QStringLiteral("تایید شده");
inline const QString kPhoneOrderTooltip = QStringLiteral("ثبت سفارش تلفنی");
inline const QString kPhoneOrderCreated = QStringLiteral("سفارش تلفنی با موفقیت ثبت شد.");
// The hint after the first back press; a second press within the exit window quits.
inline const QString kPressBackAgain = QStringLiteral("برای خروج دوباره دکمه بازگشت را بزنید");
// The only button of the new-order dialog, which has no cancel.
inline const QString kView = QStringLiteral("مشاهده");
inline const QString kNewPreOrderTitle = QStringLiteral("پیش سفارش جدید");
// Encloses the delivery time: "18:30" gives a sentence saying that there is a pre-order for 18:30
// and asking to accept or reject it.
inline const QString kPreOrderPrefix = QStringLiteral("یک پیش سفارش برای ساعت ");
inline const QString kPreOrderSuffix = QStringLiteral(" دارید. لطفا آن را تایید یا رد کنید.");
// Takes the place of the delivery time when the event brings none, so it has to read well between
// the two pieces above.
inline const QString kUnknown = QStringLiteral("نامشخص");
inline const QString kNewOrderTitle = QStringLiteral("سفارش");
// Used for each new order whose delivery method is not pre_order.
inline const QString kNewOrderMessage = QStringLiteral("یک سفارش جدید دارید.");

// Tab bodies.
inline const QString kSomethingWentWrong = QStringLiteral("خطایی رخ داده است");
// This title and the message below it belong to the empty pending tab and speak of new orders; the
// kNoOrders pair serves the empty accepted tab.
inline const QString kNoNewOrdersTitle = QStringLiteral("سفارش جدید ندارید");
inline const QString kNoNewOrdersMessage = QStringLiteral("سفارش جدیدی برای شما ثبت نشده!");
inline const QString kNoOrdersTitle = QStringLiteral("سفارش ندارید");
inline const QString kNoOrdersMessage = QStringLiteral("در حال حاضر سفارشی برای شما ثبت نشده!");
// On the button of both the failed and the empty tab body, so it has to suit a list that is merely
// empty.
inline const QString kRetry = QStringLiteral("تلاش مجدد");
// A Qt resource path and not a text to show; the file must be compiled into the program's
// resources under exactly this name.
inline const QString kBoxPicture = QStringLiteral(":/assets/icons/order/box_order.svg");

// Order card.
inline const QString kAmount = QStringLiteral("مبلغ");
inline const QString kDelivery = QStringLiteral("تحویل");
inline const QString kPreparation = QStringLiteral("آماده‌سازی");
inline const QString kPlacedAt = QStringLiteral("زمان ثبت");
inline const QString kDetails = QStringLiteral("جزئیات");
inline const QString kPickup = QStringLiteral("تحویل حضوری");
inline const QString kStoreDelivery = QStringLiteral("ارسال فروشگاه");
inline const QString kNoCourier = QStringLiteral("سفیر تعیین نشده");
inline const QString kStoreCourier = QStringLiteral("سفیر فروشگاه");
// Begins with a space so that it can follow a number directly: 15 and this piece give "15 دقیقه".
inline const QString kMinutesSuffix = QStringLiteral(" دقیقه");
// Ends with a space, as does the order number prefix below, so the number is appended as it is.
inline const QString kReceiptPrefix = QStringLiteral("فیش ");
inline const QString kOrderNumberPrefix = QStringLiteral("شماره سفارش ");
inline const QString kPhoneOrderBadge = QStringLiteral("سفارش تلفنی");
inline const QString kNewBadge = QStringLiteral("جدید");
// Longer than the tab's name for the same state, so a change to one wording does not carry over to
// the other.
inline const QString kStatusPending = QStringLiteral("در انتظار بررسی");
// An accepted order reads as being prepared here, while the accepted tab and the history chip call
// it confirmed.
inline const QString kStatusAccepted = QStringLiteral("در حال آماده‌سازی");
inline const QString kStatusRejected = QStringLiteral("رد شده");
inline const QString kStatusSent = QStringLiteral("ارسال شده");
inline const QString kStatusDelivered = QStringLiteral("تحویل شده");

// Details surface.
inline const QString kCloseDetailsLabel = QStringLiteral("بستن جزئیات سفارش");
inline const QString kDetailsTitle = QStringLiteral("جزئیات سفارش");
inline const QString kClose = QStringLiteral("بستن");
// Names the number explicitly; the next prefix is the same label without the word for number.
inline const QString kOrderNumberLabelPrefix = QStringLiteral("سفارش شماره ");
inline const QString kOrderLabelPrefix = QStringLiteral("سفارش ");
// Has a space on both sides, so it joins two parts without further padding.
inline const QString kBullet = QStringLiteral(" • ");
inline const QString kOrderAmount = QStringLiteral("مبلغ سفارش");
inline const QString kItemsCount = QStringLiteral("تعداد اقلام");
inline const QString kItemsSuffix = QStringLiteral(" قلم");
// Links two counts: 5, this piece, 3 and kRowsSuffix read as five items in three rows. For the
// item count alone there is kItemsSuffix.
inline const QString kItemsIn = QStringLiteral(" قلم در ");
inline const QString kRowsSuffix = QStringLiteral(" ردیف");
inline const QString kOrderItems = QStringLiteral("اقلام سفارش");
inline const QString kNoProducts = QStringLiteral("محصولی ثبت نشده است");
inline const QString kToman = QStringLiteral("تومان");
inline const QString kFree = QStringLiteral("رایگان");
// The leading space lets it follow a quantity directly.
inline const QString kPiece = QStringLiteral(" عدد");
inline const QString kInfoTitle = QStringLiteral("مشتری، تحویل و پرداخت");
inline const QString kInfoSubtitle = QStringLiteral("اطلاعات اصلی این سفارش");
inline const QString kShippingAndPayment = QStringLiteral("ارسال و پرداخت");
inline const QString kCustomerName = QStringLiteral("نام مشتری");
inline const QString kCustomerPhone = QStringLiteral("شماره تماس");
inline const QString kCustomerAddress = QStringLiteral("آدرس تحویل");
inline const QString kNameCopied = QStringLiteral("نام مشتری کپی شد");
inline const QString kPhoneCopied = QStringLiteral("شماره مشتری کپی شد");
inline const QString kAddressCopied = QStringLiteral("آدرس مشتری کپی شد");
inline const QString kCopy = QStringLiteral("کپی");
inline const QString kDeliveryType = QStringLiteral("نوع ارسال");
inline const QString kByCourier = QStringLiteral("ارسال با پیک");
inline const QString kPreOrder = QStringLiteral("پیش سفارش");
inline const QString kUnknownMethod = QStringLiteral("ناشناخته");
inline const QString kDeliveredBy = QStringLiteral("ارسال توسط");
// The platform's name is written out here and also in kNoStoreMessage, kPlatformCourier and
// kPaidByPlatform, so a change of name has to touch each of them.
inline const QString kPlatform = QStringLiteral("ولمورا");
inline const QString kStore = QStringLiteral("فروشگاه");
inline const QString kDiscount = QStringLiteral("تخفیف");
inline const QString kDeliveryFee = QStringLiteral("هزینه ارسال");
inline const QString kPaymentStatus = QStringLiteral("وضعیت پرداخت");
inline const QString kOnline = QStringLiteral("آنلاین");
inline const QString kCashOnDelivery = QStringLiteral("در محل");
inline const QString kPreOrderTime = QStringLiteral("زمان تحویل پیش سفارش");
inline const QString kPreparationSection = QStringLiteral("زمان آماده‌سازی سفارش");
inline const QString kPlatformCourier = QStringLiteral("سفیر ولمورا");
// A full sentence, in contrast to the short kNoCourier of the order card.
inline const QString kCourierNotAssigned = QStringLiteral("سفیر هنوز تعیین نشده است");
inline const QString kStoreChosenTime = QStringLiteral("زمان انتخاب شده توسط فروشگاه");
inline const QString kExtras = QStringLiteral("موارد اضافه");
inline const QString kExtraItem = QStringLiteral("محصول اضافه:");
// Carries the currency itself, so the amount goes before it without kToman.
inline const QString kDiscountSuffix = QStringLiteral(" تومان تخفیف");
inline const QString kFreeShipping = QStringLiteral("ارسال رایگان");
// Differs from kFree by its leading space, which lets it follow a name; kFree is for use on its
// own.
inline const QString kGiftSuffix = QStringLiteral(" رایگان");
// The Persian comma with a space after it, for joining several names into one list.
inline const QString kGiftSeparator = QStringLiteral("، ");
inline const QString kAppliedToOrder = QStringLiteral("روی این سفارش اعمال شده است");
inline const QString kPaidByPlatform = QStringLiteral("هزینه با ولمورا");
inline const QString kPaidByStore = QStringLiteral("هزینه با فروشگاه");
inline const QString kNoteSection = QStringLiteral("توضیحات سفارش");
inline const QString kNoteRead = QStringLiteral("توضیحات سفارش را خواندم");
// Tells the user that the box labelled kNoteRead must be ticked before the order can be confirmed.
inline const QString kNoteWarning = QStringLiteral("برای تایید سفارش، ابتدا این گزینه را علامت بزنید");
inline const QString kConfirm = QStringLiteral("تایید سفارش");
inline const QString kConfirmAndPrint = QStringLiteral("تایید و چاپ");
inline const QString kReject = QStringLiteral("رد سفارش");
inline const QString kPrint = QStringLiteral("چاپ سفارش");
inline const QString kMissingTitle = QStringLiteral("سفارش در دسترس نیست");
// Gives both possible reasons, changed or removed, without claiming which of them applies.
inline const QString kMissingMessage =
    QStringLiteral("این سفارش دیگر در فهرست فعال نیست و احتمالا تغییر کرده یا حذف شده است.");
inline const QString kBackToOrders = QStringLiteral("بازگشت به سفارش‌ها");

// Reject sheet: its title is kReject.

// History filter and results.
inline const QString kFilterTitle = QStringLiteral("فیلتر سفارشات");
inline const QString kDateRangeTitle = QStringLiteral("تاریخ شروع و پایان");
inline const QString kDateRangeDescription = QStringLiteral("بازه‌ای را انتخاب کنید که سفارش‌های آن نمایش داده شود.");
inline const QString kFromDate = QStringLiteral("تاریخ شروع");
inline const QString kToDate = QStringLiteral("تاریخ پایان");
inline const QString kAllStatuses = QStringLiteral("همه");
// The same wording as the pending tab, as the next chip has that of the accepted tab, but kept as
// separate constants, so a tab can be renamed without changing the filter.
inline const QString kPendingChip = QStringLiteral("در انتظار");
inline const QString kAcceptedChip = QStringLiteral("تایید شده");
inline const QString kSentChip = QStringLiteral("ارسال شده");
inline const QString kRejectedChip = QStringLiteral("رد شده");
inline const QString kShowOrders = QStringLiteral("مشاهده سفارشات");
inline const QString kResultsTitle = QStringLiteral("نتایج فیلتر سفارشات");
inline const QString kOrdersTitle = QStringLiteral("سفارشات");
// For a search without results; unlike the empty tab texts it blames the filter and not a lack of
// orders.
inline const QString kNoMatch = QStringLiteral("هیچ سفارشی با این فیلتر پیدا نشد");

} // namespace velmora::orders_view_texts
