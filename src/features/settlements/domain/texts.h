/*
 * Holds the Persian messages for failed settlement requests and refused date ranges. As inline
 * constants they are one object each for the whole program, however many sources include the
 * header.
 */
#pragma once

#include <QString>

namespace velmora::settlement_texts {

// Repository
inline const QString kPdfEmpty = QStringLiteral("فایل PDF تسویه دریافت نشد");
// The general statement failure; kPdfEmpty is kept for an answer that arrived without bytes.
inline const QString kPdfFailed = QStringLiteral("خطا در دریافت فایل PDF");

// State holder
inline const QString kFromEmpty = QStringLiteral("تاریخ شروع نباید خالی باشد");
inline const QString kToEmpty = QStringLiteral("تاریخ پایان نباید خالی باشد");
inline const QString kFromAfterTo = QStringLiteral("تاریخ شروع نباید بعد از تاریخ پایان باشد");
inline const QString kInvalidRange = QStringLiteral("بازه زمانی نامعتبر است");
inline const QString kSummaryFailed = QStringLiteral("خطا در دریافت اطلاعات");
inline const QString kHistoryFailed = QStringLiteral("خطا در دریافت تاریخچه تسویه‌ها");
inline const QString kDetailFailed = QStringLiteral("خطا در دریافت جزئیات تسویه");

} // namespace velmora::settlement_texts
