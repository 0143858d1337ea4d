#pragma once

#include <QString>

namespace velmora::splash_texts {

inline const QString connectionProblem = QStringLiteral("مشکل در اتصال به سرور");
inline const QString somethingWentWrong = QStringLiteral("خطایی رخ داده");
inline const QString updateTitle = QStringLiteral("بروزرسانی اپلیکیشن");
inline const QString updateBody = QStringLiteral("نسخه جدیدی از اپلیکیشن منتشر شده است و آماده دانلود و نصب است.");

} // namespace velmora::splash_texts
