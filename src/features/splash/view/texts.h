/*
 * Supplies the splash's snack bar texts, the second for failures without a message.
 */
#pragma once

#include <QString>

namespace velmora::splash_texts {

inline const QString connectionProblem = QStringLiteral("مشکل در اتصال به سرور");
inline const QString somethingWentWrong = QStringLiteral("خطایی رخ داده");

} // namespace velmora::splash_texts
