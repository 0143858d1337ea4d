#pragma once

#include <QChar>
#include <QString>

namespace velmora {

// The three digit sets a user may type: Latin (U+0030..), Persian (U+06F0..) and
// Arabic-Indic (U+0660..). The n-th digit of every set has the value n.
enum class DigitSet { latin, persian, arabicIndic };

// The value 0..9 of a digit of any of the three sets, or -1 for any other character.
[[nodiscard]] int digitValue(QChar c);
[[nodiscard]] inline bool isAnyDigit(QChar c) { return digitValue(c) >= 0; }
[[nodiscard]] inline bool isLatinDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Rewrites every digit of any set into the digit of the same value in `target`; every
// other character (letters, ".", separators) is left as it is.
[[nodiscard]] QString convertDigits(const QString &text, DigitSet target);
[[nodiscard]] inline QString toLatinDigits(const QString &text) { return convertDigits(text, DigitSet::latin); }
[[nodiscard]] inline QString toPersianDigits(const QString &text) { return convertDigits(text, DigitSet::persian); }
[[nodiscard]] inline QString toArabicIndicDigits(const QString &text)
{
    return convertDigits(text, DigitSet::arabicIndic);
}

// A whole number in the given digits, without grouping ("-" before a negative one).
[[nodiscard]] QString formatInteger(qint64 value, DigitSet digits = DigitSet::latin);

// Reads a decimal integer typed in any digit set, with an optional leading "-" or "+",
// surrounding blanks allowed. Empty, fractional, grouped or overflowing text gives false.
[[nodiscard]] bool parseInteger(const QString &text, qint64 *value);

} // namespace velmora
