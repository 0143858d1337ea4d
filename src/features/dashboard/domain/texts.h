/*
 * Failure wording: one text for the repository's failed requests, one for the cubit when a failure
 * brings no message.
 */
#pragma once

#include <QString>

namespace velmora::dashboard_texts {

inline const QString kRequestFailed = QStringLiteral("خطایی رخ داده است");
inline const QString kLoadFailed = QStringLiteral("خطا در دریافت اطلاعات داشبورد");

} // namespace velmora::dashboard_texts
