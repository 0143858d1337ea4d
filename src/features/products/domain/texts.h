/*
 * Gives the products feature one place for its messages, so the repository and the holders do not
 * spell them out themselves. Being inline, each constant is one object shared by all files that
 * include it. The strings are built during static initialisation, so another static initialiser
 * must not count on them being ready. The text for failed categories stands under two names, one
 * for each holder, and changing one leaves the other as it was.
 */
#pragma once

#include <QString>

// The products feature's own texts, exactly as the owner reads them.
namespace velmora::products_texts {

inline const QString kGenericFailure = QStringLiteral("خطایی رخ داده است");
// The failure text of a product list whose request was cancelled, used in place of the transport's
// wording.
inline const QString kCancelled = QStringLiteral("cancelled");
// Fallback for restoreProduct; a transport failure there shows the transport's text instead.
inline const QString kRestoreFailure = QStringLiteral("خطا در بازگردانی محصول");

// Products holder.
inline const QString kCategoriesFailure =
    QStringLiteral("خطا در دریافت دسته‌بندی‌ها");
inline const QString kProductsFailure = QStringLiteral("خطا در دریافت محصولات");
inline const QString kToggleStatusFailure =
    QStringLiteral("خطا در تغییر وضعیت محصول");
inline const QString kPriceOutOfBounds =
    QStringLiteral("مبلغ وارد شده معتبر نیست");
inline const QString kPriceFailure = QStringLiteral("خطا در تغییر قیمت محصول");
inline const QString kAddonFailure =
    QStringLiteral("خطا در تغییر وضعیت زیر محصول");
inline const QString kRestored = QStringLiteral("محصول بازگردانده شد");

// Product form holder.
inline const QString kFormCategoriesFailure =
    QStringLiteral("خطا در دریافت دسته‌بندی‌ها");
inline const QString kFormUnitsFailure = QStringLiteral("خطا در دریافت واحدها");
inline const QString kInvalidAddOn = QStringLiteral("نام یا قیمت معتبر نیست");
inline const QString kImageDeleteFailure =
    QStringLiteral("خطا در حذف تصویر محصول");
inline const QString kNameRequired = QStringLiteral("نام محصول را وارد کنید");
inline const QString kInvalidPrice = QStringLiteral("قیمت معتبر نیست");
inline const QString kUnitRequired = QStringLiteral("واحد را انتخاب کنید");
inline const QString kCategoryRequired =
    QStringLiteral("یک دسته‌بندی انتخاب کنید");
inline const QString kSaveFailure = QStringLiteral("خطا در ثبت محصول");
inline const QString kDeleteFailure = QStringLiteral("خطا در حذف محصول");
inline const QString kMissingSelection =
    QStringLiteral("Category یا Unit انتخاب نشده");

} // namespace velmora::products_texts
