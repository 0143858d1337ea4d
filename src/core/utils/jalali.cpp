#include "core/utils/jalali.h"

#include <array>

namespace velmora {

const QCalendar &jalaliCalendar()
{
    static const QCalendar calendar(QCalendar::System::Jalali);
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
