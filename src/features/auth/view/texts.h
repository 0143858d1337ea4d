/*
 * Holds the Persian prompts and field labels of the two sign-in screens; each label is also its
 * field's accessible name.
 */
#pragma once

#include <QString>

namespace velmora::login_texts {

inline const QString phonePrompt = QStringLiteral("برای ورود شماره همراه خود را وارد کنید");
inline const QString phoneLabel = QStringLiteral("شماره همراه");
inline const QString codePrompt = QStringLiteral("شما یک پیام حاوی کد تایید به شماره زیر دریافت خواهید کرد.");
inline const QString codeLabel = QStringLiteral("کد تایید");

} // namespace velmora::login_texts
