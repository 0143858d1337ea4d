/*
 * Holds the Persian wording of the employee list, the delete question and its outcomes, the form,
 * and a label with an explanation for each permission. The constants are inline, so all source
 * files that include them share one object per text, and QStringLiteral keeps the characters in
 * the binary instead of allocating them at start-up. Some entries are fragments with a blank at
 * one end, which keeps them apart from the number or name joined to them.
 */
#pragma once

#include <QString>

namespace velmora::employees_texts {

// The list
inline const QString kTitle = QStringLiteral("کارمندان");
inline const QString kAdd = QStringLiteral("افزودن کارمند");
// The word contains zero-width non-joiners, as several texts here do. They keep letters apart
// without a visible gap, so an editor that strips invisible characters would change how the word
// looks.
inline const QString kRefresh = QStringLiteral("به‌روزرسانی");
inline const QString kListTitle = QStringLiteral("لیست کارمندان");
// The leading blank belongs to the text: joined behind the count 5 it gives "5 نفر".
inline const QString kPeopleSuffix = QStringLiteral(" نفر");
inline const QString kOverviewTitle = QStringLiteral("مدیریت تیم فروشگاه");
inline const QString kOverviewText = QStringLiteral("اطلاعات و دسترسی اعضای تیم را مدیریت کنید");
// Reads "active out of" and ends in a blank, so a total of 5 joined behind it gives "فعال از 5".
inline const QString kActiveOfPrefix = QStringLiteral("فعال از ");
inline const QString kActive = QStringLiteral("فعال");
inline const QString kInactive = QStringLiteral("غیرفعال");
inline const QString kEmptyTitle = QStringLiteral("هنوز کارمندی اضافه نشده");
inline const QString kEmptyText = QStringLiteral("برای تقسیم کارهای فروشگاه، اولین کارمند را اضافه کنید.");
inline const QString kOptions = QStringLiteral("گزینه‌ها");
inline const QString kEdit = QStringLiteral("ویرایش");
inline const QString kDelete = QStringLiteral("حذف");
inline const QString kPermissions = QStringLiteral("دسترسی‌ها");
inline const QString kNoPermission = QStringLiteral("بدون دسترسی");
// This is the Persian question mark, U+061F, so a search for the ASCII one does not find it.
inline const QString kNoName = QStringLiteral("؟");

// Deleting
inline const QString kDeleteTitle = QStringLiteral("حذف کارمند");
// First half of the question. The name goes between this and kDeleteAskEnd, and the blank here and
// the one that starts the second half keep it apart from the words.
inline const QString kDeleteAsk = QStringLiteral("آیا ");
inline const QString kDeleteAskEnd = QStringLiteral(" حذف شود؟ دسترسی او فوراً قطع خواهد شد.");
inline const QString kDeleted = QStringLiteral("کارمند حذف شد");
inline const QString kDeleteFailed = QStringLiteral("حذف کارمند ناموفق بود");

// The form
inline const QString kEditTitle = QStringLiteral("ویرایش کارمند");
inline const QString kSaveChanges = QStringLiteral("ذخیره تغییرات");
inline const QString kInfoTitle = QStringLiteral("اطلاعات کارمند");
inline const QString kInfoText = QStringLiteral("کارمند با شماره موبایل خود وارد اپ فروشنده می‌شود.");
inline const QString kAccessTitle = QStringLiteral("سطح دسترسی");
inline const QString kAccessText = QStringLiteral("بخش‌هایی را انتخاب کنید که کارمند اجازه مدیریت آن‌ها را دارد.");
inline const QString kAccountTitle = QStringLiteral("وضعیت حساب");
// Promises that switching the account off also closes the employee's sessions, so the sentence has
// to change if that behaviour does.
inline const QString kAccountText = QStringLiteral("با غیرفعال کردن حساب، دسترسی و نشست‌های کارمند بسته می‌شوند.");
inline const QString kName = QStringLiteral("نام و نام خانوادگی");
inline const QString kPhone = QStringLiteral("شماره موبایل");
// Eleven characters in Latin script, 09 and nine places, the shape of an Iranian mobile number.
inline const QString kPhoneHint = QStringLiteral("09xxxxxxxxx");
inline const QString kNameRequired = QStringLiteral("نام کارمند را وارد کنید.");
inline const QString kPhoneInvalid = QStringLiteral("شماره موبایل معتبر وارد کنید.");
// Title and sentence come in pairs, one pair for each state of the account; reword them together.
inline const QString kAccountOn = QStringLiteral("حساب فعال است");
inline const QString kAccountOnText = QStringLiteral("کارمند می‌تواند وارد اپ شود.");
inline const QString kAccountOff = QStringLiteral("حساب غیرفعال است");
inline const QString kAccountOffText = QStringLiteral("ورود کارمند تا فعال‌سازی مجدد ممکن نیست.");
inline const QString kChooseOne = QStringLiteral("حداقل یک سطح دسترسی انتخاب کنید.");
inline const QString kSaveFailed = QStringLiteral("ذخیره اطلاعات ناموفق بود");

// The permission keys
inline const QString kOrders = QStringLiteral("سفارش‌ها");
inline const QString kOrdersText = QStringLiteral("مشاهده و تغییر وضعیت سفارش‌ها و باز و بسته کردن فروشگاه");
// Permission labels are kept apart from the navigation's in main_texts, where this section is just
// "داشبورد". A new wording has to be made in both places.
inline const QString kDashboard = QStringLiteral("داشبورد و گزارش مالی");
inline const QString kDashboardText = QStringLiteral("مشاهده آمار فروش، گزارش‌ها و اطلاعات مالی");
inline const QString kProducts = QStringLiteral("محصولات");
inline const QString kProductsText = QStringLiteral("افزودن، ویرایش و تغییر وضعیت محصولات");
inline const QString kPromotions = QStringLiteral("ارتقای فروش");
inline const QString kPromotionsText = QStringLiteral("مدیریت تخفیف‌ها و پیشنهادهای فروش");
inline const QString kComments = QStringLiteral("نظرات");
inline const QString kCommentsText = QStringLiteral("مشاهده نظرات مشتریان و ثبت پاسخ");
inline const QString kSettings = QStringLiteral("تنظیمات فروشگاه");
inline const QString kSettingsText = QStringLiteral("ویرایش اطلاعات، ارسال و ساعات فعالیت فروشگاه");

} // namespace velmora::employees_texts
