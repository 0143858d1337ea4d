/*
 * Holds the texts of failed sign-in steps: the first three stand in when the answer has no
 * message, the prefixes go before an exception's text.
 */
#pragma once

#include <QString>

namespace velmora::auth_texts {

inline const QString sendFailed = QStringLiteral("ارسال کد تایید ناموفق بود");
inline const QString verifyFailed = QStringLiteral("تایید کد ناموفق بود");
inline const QString connectionFailed = QStringLiteral("خطا در ارتباط با سرور");
// Followed by the error's text.
inline const QString sendUnexpectedPrefix = QStringLiteral("User login error: ");
inline const QString verifyUnexpectedPrefix = QStringLiteral("Otp verify error: ");
inline const QString unknownError = QStringLiteral("خطای ناشناخته");

} // namespace velmora::auth_texts
