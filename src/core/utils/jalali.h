#pragma once

#include "core/utils/digits.h"

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace velmora {

// One day of the Jalali (Persian solar) calendar, the one Iran publishes. The conversion is
// `jalaliCalendar()`, the same one the month calendar control shows, so the two never disagree.
struct JalaliDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31

    [[nodiscard]] bool isValid() const;
    [[nodiscard]] QDate toGregorian() const;
    [[nodiscard]] static JalaliDate fromGregorian(QDate date);

    friend bool operator==(const JalaliDate &, const JalaliDate &) = default;
};

[[nodiscard]] const QCalendar &jalaliCalendar();
[[nodiscard]] bool isJalaliLeapYear(int year);
[[nodiscard]] int daysInJalaliMonth(int year, int month);

// "فروردین" .. "اسفند" for 1..12, empty for anything else.
[[nodiscard]] QString jalaliMonthName(int month);

// Formats a Gregorian date as its Jalali day with a small pattern language:
//   yyyy  the year (not padded)      MMMM  the month's name
//   MM    month, two digits          M     month without padding
//   dd    day, two digits            d     day without padding
// Any other character is copied. The digits of the result are in `digits`.
[[nodiscard]] QString formatJalali(QDate date, QStringView pattern, DigitSet digits = DigitSet::latin);

// The same for a date-time in local time, with two more tokens:
//   HH    hour of the 24-hour clock, two digits     mm    minute, two digits
[[nodiscard]] QString formatJalali(const QDateTime &dateTime, QStringView pattern,
                                   DigitSet digits = DigitSet::latin);

// "5 مهر 1403": day, month name and year in Latin digits, as the date picker shows a day.
[[nodiscard]] QString formatJalaliDayMonthYear(QDate date);
// "1404/01/01": the year as a plain number, month and day with two digits; the form the
// owner API takes for a Jalali date.
[[nodiscard]] QString formatJalaliNumeric(QDate date);

} // namespace velmora
