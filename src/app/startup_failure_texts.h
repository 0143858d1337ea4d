/*
 * Holds the failure screen's title, used for both window and heading, and the advice below it.
 */
#pragma once

#include <QString>

namespace velmora::startup_failure_texts {

inline const QString title = QStringLiteral("اجرای برنامه کامل نشد");
inline const QString advice = QStringLiteral(
    "برنامه را ببندید و دوباره باز کنید. اگر مشکل ادامه داشت، تصویر این صفحه را برای پشتیبانی ارسال کنید.");

} // namespace velmora::startup_failure_texts
