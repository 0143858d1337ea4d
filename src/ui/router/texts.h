/*
 * Holds the fixed texts of the router's pages as inline constants: every file that includes them
 * shares one object per text, so the section title lookup can keep pointers to them.
 */
#pragma once

#include <QString>

namespace velmora::router_texts {

inline const QString pageNotFound = QStringLiteral("Page Not Found");
// Says that no active access level has been defined for the user.
inline const QString noAccess = QStringLiteral("هیچ سطح دسترسی فعالی برای شما تعریف نشده است.");

// The section titles of the signed-in area, by the section's path.
inline const QString orders = QStringLiteral("سفارشات");
inline const QString dashboard = QStringLiteral("داشبورد");
inline const QString products = QStringLiteral("محصولات");
inline const QString promotions = QStringLiteral("ارتقای فروش");
inline const QString comments = QStringLiteral("نظرات");
inline const QString support = QStringLiteral("پشتیبانی");
inline const QString settings = QStringLiteral("تنظیمات");

} // namespace velmora::router_texts
