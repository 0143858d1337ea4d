/*
 * Converts, writes and reads whole numbers in three digit sets. Both convertDigits and
 * parseInteger rely on digitValue, so one text may mix the sets. Formatting goes through Latin
 * digits first, then swaps each for its counterpart.
 */
#include "core/utils/digits.h"

#include <limits>

namespace velmora {

namespace {
constexpr char16_t zeroOf(DigitSet set)
{
    switch (set) {
    case DigitSet::persian:
        return u'\u06F0';
    case DigitSet::arabicIndic:
        return u'\u0660';
    case DigitSet::latin:
        break;
    }
    return u'0';
}
} // namespace

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'\u06F0' && u <= u'\u06F9')
        return u - u'\u06F0';
    if (u >= u'\u0660' && u <= u'\u0669')
        return u - u'\u0660';
    return -1;
}

QString convertDigits(const QString &text, DigitSet target)
{
    QString out = text;
    const char16_t zero = zeroOf(target);
    for (QChar &c : out) {
        const int v = digitValue(c);
        if (v >= 0)
            c = QChar(char16_t(zero + v));
    }
    return out;
}

QString formatInteger(qint64 value, DigitSet digits)
{
    return convertDigits(QString::number(value), digits);
}

// `value` is written only on success and may be null when just the check is wanted.
bool parseInteger(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return false;
    // Accumulate as a negative number so that the minimum of qint64 still fits.
    qint64 acc = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < t.size(); ++i) {
        const int d = digitValue(t[i]);
        if (d < 0)
            return false;
        // Tested before multiplying, since signed overflow is undefined. With acc at
        // -922337203685477580, a digit 8 passes and gives exactly the minimum; a 9 raises the
        // bound to -922337203685477579 and is refused.
        if (acc < (lowest + d) / 10)
            return false;
        acc = acc * 10 - d;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus fails.
        if (acc == lowest)
            return false;
        acc = -acc;
    }
    if (value)
        *value = acc;
    return true;
}

} // namespace velmora
