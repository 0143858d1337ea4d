/*
 * Holds the Persian titles and descriptions of the settings cards, in pairs that the settings
 * screen copies into its menu rows.
 */
#pragma once

#include <QString>

namespace velmora::settings_texts {

// QStringLiteral stores the characters in the program itself, so copying these strings into a row
// allocates no text.
inline const QString employeesTitle = QStringLiteral("کارمندان و سطح دسترسی");
inline const QString employeesText = QStringLiteral("افزودن کارمند و تعیین بخش‌های قابل دسترسی");
inline const QString printersTitle = QStringLiteral("چاپگرها");
inline const QString printersText = QStringLiteral("لیست چاپگرها برای چاپ فاکتور");
inline const QString storeTitle = QStringLiteral("تنظیمات فروشگاه");
inline const QString storeText = QStringLiteral("شماره تماس، حداقل خرید و روش‌های تحویل و پرداخت");
inline const QString scheduleTitle = QStringLiteral("ساعات فعالیت و روزهای تعطیل");
inline const QString scheduleText = QStringLiteral("برنامه هفتگی، چند شیفت و فعالیت شبانه");
inline const QString coverageTitle = QStringLiteral("محدوده و هزینه ارسال");
inline const QString coverageText = QStringLiteral("انتخاب روش پوشش، مناطق و هزینه ارسال");

} // namespace velmora::settings_texts
