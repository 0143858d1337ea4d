#include "core/utils/jalali.h"

#include <optional>

#include <private/qjalalicalendar_p.h>

#include <array>

namespace velmora {

namespace {

// The calendar of Iran: a year starts on the day of the vernal equinox when the equinox falls
// before noon in Tehran, else on the day after. Qt's Jalali calendar is a plain 33-year
// cycle, which drifts from it (it makes 1437 and 1470 leap years instead of 1436 and 1469).
// This one is Borkowski's arithmetic: 33-year cycles between the listed years at which the
// cycle breaks, which agrees with the equinox rule over its whole range. Outside that range
// (and for the years before 1), Qt's own cycle answers.
class SolarHijriCalendar final : public QJalaliCalendar {
public:
    QString name() const override { return QStringLiteral("Velmora Solar Hijri"); }

    bool isLeapYear(int year) const override
    {
        const std::optional<YearStart> start = yearStart(year);
        return start ? start->leap : QJalaliCalendar::isLeapYear(year);
    }

    int daysInMonth(int month, int year) const override
    {
        if (month < 1 || month > 12 || !yearStart(year))
            return QJalaliCalendar::daysInMonth(month, year);
        if (month <= 6)
            return 31;
        if (month <= 11)
            return 30;
        return isLeapYear(year) ? 30 : 29;
    }

    bool dateToJulianDay(int year, int month, int day, qint64 *jd) const override
    {
        const std::optional<YearStart> start = yearStart(year);
        if (!start)
            return QJalaliCalendar::dateToJulianDay(year, month, day, jd);
        if (!isDateValid(year, month, day))
            return false;
        // Six months of 31 days, then months of 30.
        const int before = month <= 7 ? (month - 1) * 31 : 186 + (month - 7) * 30;
        *jd = start->firstDay + before + day - 1;
        return true;
    }

    QCalendar::YearMonthDay julianDayToDate(qint64 jd) const override
    {
        const int gregorianYear = QDate::fromJulianDay(jd).year();
        // The Jalali year that starts in March of that Gregorian year, or the one before it.
        int year = gregorianYear - 621;
        std::optional<YearStart> start = yearStart(year);
        if (start && jd < start->firstDay) {
            --year;
            start = yearStart(year);
        }
        if (!start)
            return QJalaliCalendar::julianDayToDate(jd);
        const int k = int(jd - start->firstDay);
        if (k < 186)
            return {year, 1 + k / 31, 1 + k % 31};
        return {year, 7 + (k - 186) / 30, 1 + (k - 186) % 30};
    }

private:
    struct YearStart {
        qint64 firstDay = 0; // Julian day of 1 Farvardin
        bool leap = false;
    };

    // Borkowski's "breaks": the Jalali years at which the 33-year cycle starts afresh.
    static constexpr std::array<int, 20> kBreaks = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                                    1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

    static std::optional<YearStart> yearStart(int year)
    {
        if (year < 1 || year >= kBreaks.back())
            return std::nullopt;
        // Integer division and remainder rounding towards zero; every value below is
        // positive except where noted.
        int leapsJalali = -14;
        int previous = kBreaks.front();
        int jump = 0;
        for (size_t i = 1; i < kBreaks.size(); ++i) {
            jump = kBreaks[i] - previous;
            if (year < kBreaks[i])
                break;
            leapsJalali += jump / 33 * 8 + jump % 33 / 4;
            previous = kBreaks[i];
        }
        int n = year - previous;
        leapsJalali += n / 33 * 8 + (n % 33 + 3) / 4;
        if (jump % 33 == 4 && jump - n == 4)
            ++leapsJalali;
        const int gregorianYear = year + 621;
        const int leapsGregorian = gregorianYear / 4 - (gregorianYear / 100 + 1) * 3 / 4 - 150;
        const int march = 20 + leapsJalali - leapsGregorian;
        if (jump - n < 6)
            n = n - jump + (jump + 4) / 33 * 33;
        // n may be negative here: the remainder keeps the sign, as the arithmetic wants.
        int position = ((n + 1) % 33 - 1) % 4;
        if (position == -1)
            position = 4;
        return YearStart{QDate(gregorianYear, 3, march).toJulianDay(), position == 0};
    }
};

} // namespace

const QCalendar &jalaliCalendar()
{
    // The registry of Qt's calendars owns the backend from here on.
    static const QCalendar calendar = [] {
        auto *backend = new SolarHijriCalendar;
        return QCalendar(backend->registerCustomBackend({backend->name()}));
    }();
    return calendar;
}

bool JalaliDate::isValid() const
{
    return jalaliCalendar().isDateValid(year, month, day);
}

QDate JalaliDate::toGregorian() const
{
    return isValid() ? jalaliCalendar().dateFromParts(year, month, day) : QDate();
}

JalaliDate JalaliDate::fromGregorian(QDate date)
{
    if (!date.isValid())
        return {};
    const QCalendar::YearMonthDay parts = jalaliCalendar().partsFromDate(date);
    return {parts.year, parts.month, parts.day};
}

bool isJalaliLeapYear(int year)
{
    return jalaliCalendar().isLeapYear(year);
}

int daysInJalaliMonth(int year, int month)
{
    return jalaliCalendar().daysInMonth(month, year);
}

QString jalaliMonthName(int month)
{
    static const std::array<QString, 12> names = {
        QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تیر"),     QStringLiteral("مرداد"),    QStringLiteral("شهریور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دی"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
    };
    if (month < 1 || month > 12)
        return {};
    return names[size_t(month - 1)];
}

namespace {

qsizetype runLength(QStringView pattern, qsizetype at)
{
    qsizetype n = 1;
    while (at + n < pattern.size() && pattern[at + n] == pattern[at])
        ++n;
    return n;
}

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

QString format(const JalaliDate &date, const QTime *time, QStringView pattern, DigitSet digits)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const qsizetype n = runLength(pattern, i);
        if (c == u'y' && n >= 4) {
            out += convertDigits(QString::number(date.year), digits);
            i += 4;
        } else if (c == u'M' && n >= 4) {
            out += jalaliMonthName(date.month);
            i += 4;
        } else if (c == u'M' && n >= 2) {
            out += convertDigits(padded(date.month, 2), digits);
            i += 2;
        } else if (c == u'M') {
            out += convertDigits(QString::number(date.month), digits);
            i += 1;
        } else if (c == u'd' && n >= 2) {
            out += convertDigits(padded(date.day, 2), digits);
            i += 2;
        } else if (c == u'd') {
            out += convertDigits(QString::number(date.day), digits);
            i += 1;
        } else if (time && c == u'H' && n >= 2) {
            out += convertDigits(padded(time->hour(), 2), digits);
            i += 2;
        } else if (time && c == u'm' && n >= 2) {
            out += convertDigits(padded(time->minute(), 2), digits);
            i += 2;
        } else {
            out += c;
            i += 1;
        }
    }
    return out;
}

} // namespace

QString formatJalali(QDate date, QStringView pattern, DigitSet digits)
{
    if (!date.isValid())
        return {};
    return format(JalaliDate::fromGregorian(date), nullptr, pattern, digits);
}

QString formatJalali(const QDateTime &dateTime, QStringView pattern, DigitSet digits)
{
    if (!dateTime.isValid())
        return {};
    const QDateTime local = dateTime.toLocalTime();
    const QTime time = local.time();
    return format(JalaliDate::fromGregorian(local.date()), &time, pattern, digits);
}

QString formatJalaliDayMonthYear(QDate date)
{
    return formatJalali(date, u"d MMMM yyyy");
}

QString formatJalaliNumeric(QDate date)
{
    return formatJalali(date, u"yyyy/MM/dd");
}

} // namespace velmora
