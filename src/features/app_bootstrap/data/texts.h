/*
 * Fallback texts for a bootstrap load that fails, used where the server or the result brings no
 * message.
 */
#pragma once

#include <QString>

namespace velmora::bootstrap_texts {

inline const QString invalidData = QStringLiteral("Invalid bootstrap data");
inline const QString serverError = QStringLiteral("خطای سرور");
inline const QString networkError = QStringLiteral("خطای شبکه");
inline const QString loadFailed = QStringLiteral("دریافت اطلاعات اولیه ناموفق بود");

} // namespace velmora::bootstrap_texts
