/*
 * Holds the Persian fallback messages for comment requests that fail without a text of their own.
 */
#pragma once

#include <QString>

namespace velmora::comment_texts {

// Repository
inline const QString kUnexpected = QStringLiteral("خطایی رخ داده است");

// State holder
inline const QString kLoadFailed = QStringLiteral("خطا در دریافت نظرات");
inline const QString kDeleteFailed = QStringLiteral("خطا در حذف پاسخ");

} // namespace velmora::comment_texts
