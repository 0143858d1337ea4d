/*
 * Masks bearer tokens, JWTs and mobile numbers written with 09 or country code 98, and shortens
 * text for logs. Each pattern is built on first use and kept for the life of the process.
 */
#include "core/services/logging/redaction.h"

#include <QRegularExpression>

namespace velmora {

namespace {

// One decimal digit in any of the three digit sets people type here.
QString digitClass(int digit)
{
    // For 9 this gives [9\x{669}\x{6f9}], the ASCII, Arabic-Indic and Persian forms.
    return QStringLiteral("[%1\\x{%2}\\x{%3}]")
        .arg(digit)
        .arg(0x0660 + digit, 0, 16)
        .arg(0x06F0 + digit, 0, 16);
}

const QString &anyDigit()
{
    static const QString d = QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]");
    return d;
}

const QRegularExpression &bearerPattern()
{
    static const QRegularExpression re(QStringLiteral("Bearer\\s+[A-Za-z0-9._~+/=-]+"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &jwtPattern()
{
    // A base64url header begins with eyJ when its JSON starts with a brace and a quote.
    static const QRegularExpression re(
        QStringLiteral("\\beyJ[A-Za-z0-9_-]{10,}\\.[A-Za-z0-9_-]{10,}\\.[A-Za-z0-9_-]{5,}\\b"));
    return re;
}

const QRegularExpression &mobilePattern()
{
    static const QRegularExpression re = [] {
        const QString d = anyDigit();
        const QString zero = digitClass(0);
        const QString eight = digitClass(8);
        const QString nine = digitClass(9);
        // 09…, 989…, +98 9… / +989…, 0098 9… / 00989…; then nine more digits.
        const QString prefix = QStringLiteral("(?:\\+%1%2 ?|%3%3%1%2 ?|%1%2|%3)").arg(nine, eight, zero);
        // 09 and nine more digits match as prefix 0, then 9, then the nine. The lookarounds refuse
        // a match inside a longer run, so 09 and ten digits stay as they are.
        return QRegularExpression(QStringLiteral("(?<!%1)%2%3%1{9}(?!%1)").arg(d, prefix, nine));
    }();
    return re;
}

} // namespace

QString redactSensitive(const QString &text)
{
    QString out = text;
    // Runs first, so a JWT that follows Bearer is masked together with it.
    out.replace(bearerPattern(), QStringLiteral("Bearer [REDACTED]"));
    out.replace(jwtPattern(), QStringLiteral("[JWT_REDACTED]"));
    out.replace(mobilePattern(), QStringLiteral("[PHONE_REDACTED]"));
    return out;
}

QString truncateForLog(const QString &text, qsizetype limit)
{
    if (limit < 0)
        limit = 0;
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    // Keeps a surrogate pair whole: limit 3 on "ab" plus an emoji cuts at 2. The index cut exists
    // because the text is longer than the limit.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    // The ellipsis comes on top of the limit, so "abcdef" with limit 5 gives six units.
    return text.left(cut) + QChar(0x2026);
}

QString sanitizeForLog(const QString &text, qsizetype limit)
{
    // Cutting first could shorten a number or token until its pattern no longer matches, leaving
    // the rest readable.
    return truncateForLog(redactSensitive(text), limit);
}

} // namespace velmora
