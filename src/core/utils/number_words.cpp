/*
 * Spells a whole number in Persian by cutting it into groups of three digits from the right. Each
 * group that is not zero is worded by belowThousand from the word tables, given its scale word and
 * put in front of the groups before it. The same joiner links the parts inside a group and the
 * groups themselves. The tables are function-local statics, built on first use and only read
 * afterwards.
 */
#include "core/utils/number_words.h"

#include <QStringList>

#include <array>

namespace velmora {

namespace {

// Indexed by the number itself, 0 to 19. Slot 0 is a placeholder that belowThousand does not read,
// since it skips a zero remainder or unit.
const std::array<QString, 20> &ones()
{
    static const std::array<QString, 20> words = {
        QString(),           QStringLiteral("یک"),     QStringLiteral("دو"),     QStringLiteral("سه"),
        QStringLiteral("چهار"), QStringLiteral("پنج"),   QStringLiteral("شش"),     QStringLiteral("هفت"),
        QStringLiteral("هشت"),  QStringLiteral("نه"),    QStringLiteral("ده"),     QStringLiteral("یازده"),
        QStringLiteral("دوازده"), QStringLiteral("سیزده"), QStringLiteral("چهارده"), QStringLiteral("پانزده"),
        QStringLiteral("شانزده"), QStringLiteral("هفده"),  QStringLiteral("هجده"),   QStringLiteral("نوزده"),
    };
    return words;
}

// Indexed by the tens digit. Slots 0 and 1 stay empty because remainders below 20 are worded from
// ones().
const std::array<QString, 10> &tens()
{
    static const std::array<QString, 10> words = {
        QString(),            QString(),             QStringLiteral("بیست"),  QStringLiteral("سی"),
        QStringLiteral("چهل"),   QStringLiteral("پنجاه"), QStringLiteral("شصت"),   QStringLiteral("هفتاد"),
        QStringLiteral("هشتاد"), QStringLiteral("نود"),
    };
    return words;
}

const std::array<QString, 10> &hundreds()
{
    static const std::array<QString, 10> words = {
        QString(),             QStringLiteral("صد"),    QStringLiteral("دویست"), QStringLiteral("سیصد"),
        QStringLiteral("چهارصد"), QStringLiteral("پانصد"), QStringLiteral("ششصد"),  QStringLiteral("هفتصد"),
        QStringLiteral("هشتصد"),  QStringLiteral("نهصد"),
    };
    return words;
}

// Indexed by the power of a thousand. Fifteen digits make at most five groups, so the limit in
// persianNumberWords keeps the index within 0 to 4; raising that limit needs more entries here.
const std::array<QString, 5> &scales()
{
    static const std::array<QString, 5> words = {
        QString(), QStringLiteral("هزار"), QStringLiteral("میلیون"), QStringLiteral("میلیارد"),
        QStringLiteral("تریلیون"),
    };
    return words;
}

const QString &joiner()
{
    static const QString and_ = QStringLiteral(" و ");
    return and_;
}

// 1..999
QString belowThousand(int n)
{
    QStringList parts;
    if (n >= 100)
        parts << hundreds()[size_t(n / 100)];
    // For 342 the hundreds word is already in, and the remainder 42 gives the words for 40 and 2.
    // For 315 the remainder 15 is a single word.
    const int rest = n % 100;
    if (rest >= 20) {
        parts << tens()[size_t(rest / 10)];
        if (rest % 10)
            parts << ones()[size_t(rest % 10)];
    } else if (rest > 0) {
        parts << ones()[size_t(rest)];
    }
    return parts.join(joiner());
}

} // namespace

std::optional<QString> persianNumberWords(qint64 value)
{
    if (value < -maxNumberInWords || value > maxNumberInWords)
        return std::nullopt;
    if (value == 0)
        return QStringLiteral("صفر");
    // The range check above makes the negation safe and guarantees the inner call a value, so it
    // can be dereferenced; the positive value recurses no further.
    if (value < 0)
        return QStringLiteral("منفی ") + *persianNumberWords(-value);

    QStringList groups;
    // 1250 gives group 250 at scale 0, then group 1 at scale 1, which gets the word for thousand.
    for (size_t scale = 0; value > 0; ++scale, value /= 1000) {
        const int group = int(value % 1000);
        // An empty group adds no words, yet the loop header still advances the scale: in 1,000,005
        // the 1 is reached at scale 2, the million.
        if (group == 0)
            continue;
        QString words = belowThousand(group);
        if (scale > 0)
            words += u' ' + scales()[scale];
        // Groups arrive lowest first but are read highest first.
        groups.prepend(words);
    }
    return groups.join(joiner());
}

} // namespace velmora
