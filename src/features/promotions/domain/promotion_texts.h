#pragma once

#include <QString>

// The texts of the product discounts and special offers, exactly as the owner reads them.
namespace velmora::promotion_texts {

// Repository
inline const QString somethingWentWrong = QStringLiteral("خطایی رخ داده است");

// Special offers
inline const QString defaultDescription = QStringLiteral("پیشنهاد ویژه");
inline const QString loadFailed = QStringLiteral("خطا در دریافت پیشنهادهای ویژه");
inline const QString saveDone = QStringLiteral("پیشنهاد ویژه فعال شد");
inline const QString saveFailed = QStringLiteral("خطا در ذخیره پیشنهاد ویژه");
inline const QString deactivateDone = QStringLiteral("پیشنهاد ویژه غیرفعال شد");
inline const QString deactivateFailed = QStringLiteral("خطا در غیرفعال‌سازی پیشنهاد ویژه");
inline const QString productsFailed = QStringLiteral("خطا در دریافت محصولات");

} // namespace velmora::promotion_texts
