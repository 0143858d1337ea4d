/*
 * Persian texts of the banner feature, kept as inline constants so that the sources including them
 * share one definition of each string.
 */
#pragma once

#include <QString>

namespace velmora::app_banner_texts {

inline const QString kDefaultActionLabel = QStringLiteral("مشاهده");
inline const QString kFetchFailed = QStringLiteral("خطا در دریافت بنر اطلاع‌رسانی");
inline const QString kParseFailed = QStringLiteral("خطا در پردازش بنر اطلاع‌رسانی");
inline const QString kCannotOpenLink = QStringLiteral("امکان باز کردن لینک وجود ندارد");
inline const QString kClose = QStringLiteral("بستن");

} // namespace velmora::app_banner_texts
