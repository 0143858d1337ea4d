/*
 * Holds the Persian wording of the main area: section labels, drawer groups, the badge, store
 * state, logout and version line. The navigation tables copy their labels from here, so they must
 * be read after these globals are constructed.
 */
#pragma once

#include <QString>

namespace velmora::main_texts {

inline const QString orders = QStringLiteral("سفارشات");
inline const QString dashboard = QStringLiteral("داشبورد");
inline const QString products = QStringLiteral("محصولات");
inline const QString promotions = QStringLiteral("ارتقای فروش");
inline const QString comments = QStringLiteral("نظرات");
inline const QString support = QStringLiteral("پشتیبانی");
inline const QString settings = QStringLiteral("تنظیمات");

inline const QString groupMain = QStringLiteral("اصلی");
inline const QString groupGrowth = QStringLiteral("رشد فروش");
inline const QString groupManagement = QStringLiteral("مدیریت");

// The leading blank separates the words from the count that badgeAccessibleText puts before them.
inline const QString badgeUnseenSuffix = QStringLiteral(" دعوت مشاهده نشده");
// Goes with the limit of 100 in badgeText; change both together. The digits are Latin here and
// converted there.
inline const QString badgeOverflow = QStringLiteral("99+");

inline const QString storeFallbackName = QStringLiteral("فروشگاه");
inline const QString storeClosed = QStringLiteral("فروشگاه بسته");
inline const QString storeOpen = QStringLiteral("فروشگاه فعال");
inline const QString storeStatusTitle = QStringLiteral("وضعیت فروشگاه");
inline const QString statusActive = QStringLiteral("فعال");
inline const QString statusClosed = QStringLiteral("بسته");

inline const QString logoutTitle = QStringLiteral("خروج از حساب");
inline const QString logoutSubtitle = QStringLiteral("پایان نشست کاربری");
inline const QString logoutConfirmTitle = QStringLiteral("خروج");
inline const QString logoutConfirmMessage = QStringLiteral("آیا مطمئن هستید؟");

// Ends in a blank, so a version can be joined directly behind it.
inline const QString versionPrefix = QStringLiteral("نسخه ");
inline const QString versionUnknown = QStringLiteral("-");

inline const QString connectionProblem = QStringLiteral("مشکل در اتصال به سرور");
inline const QString menu = QStringLiteral("منو");

} // namespace velmora::main_texts
