#pragma once

#include <QString>

namespace velmora::profile_texts {

inline const QString meFailed = QStringLiteral("دریافت اطلاعات کاربر ناموفق بود");
inline const QString connectionFailed = QStringLiteral("خطا در ارتباط با سرور");
// Followed by the error's text.
inline const QString unexpectedPrefix = QStringLiteral("خطا در دریافت اطلاعات کاربر: ");

} // namespace velmora::profile_texts
