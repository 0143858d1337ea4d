/*
 * Turns whole amounts into grouped text and does sums that stop at the ends of the 64-bit range.
 * The fractional overload first reduces its value to a whole number and passes it to the integer
 * one, which places the separators, and the toman form only adds its suffix to that result.
 */
#include "core/utils/money.h"

#include <QtNumeric>

#include <cmath>
#include <limits>

namespace velmora {

QString formatGrouped(qint64 value, DigitSet digits)
{
    // The sign is taken from the text, not by negating the value, because the lowest qint64 has no
    // positive counterpart.
    const QString raw = QString::number(value);
    const bool negative = raw.startsWith(u'-');
    const QString body = negative ? raw.mid(1) : raw;
    const QChar separator = digits == DigitSet::latin ? QChar(u',') : QChar(u'\u066C');

    QString grouped;
    grouped.reserve(body.size() + body.size() / 3 + 1);
    // Length of the first group, 1 to 3 digits: "1234567" has seven, so lead is 1 and separators
    // go before indexes 1 and 4. With a lead of 3, index 0 would also match the test below, hence
    // its i > 0.
    const qsizetype lead = body.size() % 3 == 0 ? 3 : body.size() % 3;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            grouped += separator;
        grouped += body[i];
    }
    return convertDigits(negative ? QStringLiteral("-") + grouped : grouped, digits);
}

QString formatGrouped(double value, DigitSet digits)
{
    // NaN and the infinities have no integer value to cast to, so they print as 0.
    if (!std::isfinite(value))
        return formatGrouped(qint64(0), digits);
    const double rounded = std::round(value);
    // Lies just below 2^63 (about 9.223e18), so the cast only sees values that fit; anything at or
    // past it goes to the end of the range.
    constexpr double limit = 9.2e18;
    const qint64 whole = rounded >= limit ? std::numeric_limits<qint64>::max()
        : rounded <= -limit               ? std::numeric_limits<qint64>::min()
                                          : qint64(rounded);
    return formatGrouped(whole, digits);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can only overflow when both terms have the same sign, so the sign of b alone tells
    // which end was passed.
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    // Equal signs mean the true product is positive. Zero never gets here, as it cannot overflow.
    if (qMulOverflow(a, b, &product))
        return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return product;
}

QString formatToman(qint64 value, DigitSet digits)
{
    return formatGrouped(value, digits) + QStringLiteral(" تومان");
}

} // namespace velmora
