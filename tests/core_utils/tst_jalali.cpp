#include "core/utils/jalali.h"

#include "support/test_zone.h"

#include <QLocale>
#include <QTest>

#include <array>
#include <cmath>

using namespace velmora;

namespace {

// The reference for the calendar: the day of Nowruz from the vernal equinox, computed with
// Meeus's algorithm (Astronomical Algorithms, 2nd ed., chapter 27: the mean March equinox of
// the year and its 24 periodic terms, good to a minute or so), the time of the Earth's rotation
// from Espenak and Meeus's polynomials for Delta T, and the rule of the Iranian calendar: the
// year starts on the day of the equinox when it falls before noon in Tehran (Iran Standard Time,
// UTC+3:30), else on the next day. It shares nothing with the program's arithmetic. The closest
// call in 1900-2150 is 1930, whose equinox falls a few seconds before noon: Nowruz 1309 was 21
// March 1930, as the reference gives.
double marchEquinoxJde(int year)
{
    struct Term {
        double a, b, c;
    };
    static constexpr std::array<Term, 24> terms = {{
        {485, 324.96, 1934.136},  {203, 337.23, 32964.467}, {199, 342.08, 20.186},    {182, 27.85, 445267.112},
        {156, 73.14, 45036.886},  {136, 171.52, 22518.443}, {77, 222.54, 65928.934},  {74, 296.72, 3034.906},
        {70, 243.58, 9037.513},   {58, 119.81, 33718.147},  {52, 297.17, 150.678},    {50, 21.02, 2281.226},
        {45, 247.54, 29929.562},  {44, 325.15, 31555.956},  {29, 60.93, 4443.417},    {18, 155.12, 67555.328},
        {17, 288.79, 4562.452},   {16, 198.04, 62894.029},  {14, 199.76, 31436.921},  {12, 95.39, 14577.848},
        {12, 287.11, 31931.756},  {12, 320.81, 34777.259},  {9, 227.73, 1222.114},    {8, 15.45, 16859.074},
    }};
    const double degree = M_PI / 180.0;
    const double y = (year - 2000) / 1000.0;
    const double mean = 2451623.80984 + 365242.37404 * y + 0.05169 * y * y - 0.00411 * y * y * y
        - 0.00057 * y * y * y * y;
    const double t = (mean - 2451545.0) / 36525.0;
    const double w = (35999.373 * t - 2.47) * degree;
    const double dl = 1 + 0.0334 * std::cos(w) + 0.0007 * std::cos(2 * w);
    double s = 0;
    for (const Term &term : terms)
        s += term.a * std::cos((term.b + term.c * t) * degree);
    return mean + 0.00001 * s / dl;
}

// Delta T (terrestrial minus universal time) in seconds, Espenak and Meeus (2006).
double deltaTSeconds(int year)
{
    const double y = year;
    if (year < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (year < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (year < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t
            + 0.00002373599 * t * t * t * t * t;
    }
    if (year < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (y - 1820) / 100;
    return year < 2150 ? -20 + 32 * u * u - 0.5628 * (2150 - y) : -20 + 32 * u * u;
}

// 1 Farvardin of the Jalali year that starts in March of the Gregorian `year`.
QDate nowruz(int year)
{
    const double tehran = marchEquinoxJde(year) - deltaTSeconds(year) / 86400.0 + 3.5 / 24.0;
    // A Julian day starts at noon: the civil day is the one of jd + 0.5, and its afternoon is
    // the second half of that.
    const double civil = tehran + 0.5;
    const qint64 day = qint64(std::floor(civil));
    return QDate::fromJulianDay(civil - double(day) < 0.5 ? day : day + 1);
}

} // namespace

class TestJalali : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversion_data()
    {
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("5 Mehr 1403") << QDate(2024, 9, 26) << 1403 << 7 << 5;
        // 1403 is a leap year: its Esfand has 30 days and 1404 starts a day later.
        QTest::newRow("leap day 1403/12/30") << QDate(2025, 3, 20) << 1403 << 12 << 30;
        QTest::newRow("new year 1404") << QDate(2025, 3, 21) << 1404 << 1 << 1;
        // 1404 is not: Esfand ends on the 29th.
        QTest::newRow("last day of 1404") << QDate(2026, 3, 20) << 1404 << 12 << 29;
        QTest::newRow("new year 1405") << QDate(2026, 3, 21) << 1405 << 1 << 1;
        QTest::newRow("first half has 31 days") << QDate(2024, 9, 21) << 1403 << 6 << 31;
        QTest::newRow("seventh month has 30") << QDate(2024, 10, 21) << 1403 << 7 << 30;
        QTest::newRow("gregorian leap day") << QDate(2024, 2, 29) << 1402 << 12 << 10;
    }
    void conversion()
    {
        QFETCH(QDate, gregorian);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        const JalaliDate j = JalaliDate::fromGregorian(gregorian);
        QCOMPARE(j, (JalaliDate{year, month, day}));
        QCOMPARE((JalaliDate{year, month, day}).toGregorian(), gregorian);
    }

    void leapYears()
    {
        QVERIFY(isJalaliLeapYear(1399));
        QVERIFY(isJalaliLeapYear(1403));
        QVERIFY(!isJalaliLeapYear(1404));
        QVERIFY(isJalaliLeapYear(1408));
        QCOMPARE(daysInJalaliMonth(1403, 12), 30);
        QCOMPARE(daysInJalaliMonth(1404, 12), 29);
        QCOMPARE(daysInJalaliMonth(1404, 6), 31);
        QCOMPARE(daysInJalaliMonth(1404, 7), 30);
    }

    // Around the years where a plain 33-year cycle and the equinox part: 1436, 1469 and 1502
    // are leap years, the year after each is not.
    void leapYearsWhereTheCycleBreaks_data()
    {
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        const struct {
            QDate gregorian;
            int year, month, day;
        } rows[] = {
            {QDate(2057, 3, 19), 1435, 12, 29}, {QDate(2057, 3, 20), 1436, 1, 1},   {QDate(2058, 3, 19), 1436, 12, 29},
            {QDate(2058, 3, 20), 1436, 12, 30}, {QDate(2058, 3, 21), 1437, 1, 1},   {QDate(2059, 3, 20), 1437, 12, 29},
            {QDate(2059, 3, 21), 1438, 1, 1},   {QDate(2090, 3, 19), 1468, 12, 29}, {QDate(2090, 3, 20), 1469, 1, 1},
            {QDate(2091, 3, 19), 1469, 12, 29}, {QDate(2091, 3, 20), 1469, 12, 30}, {QDate(2091, 3, 21), 1470, 1, 1},
            {QDate(2092, 3, 19), 1470, 12, 29}, {QDate(2092, 3, 20), 1471, 1, 1},   {QDate(2123, 3, 20), 1501, 12, 29},
            {QDate(2123, 3, 21), 1502, 1, 1},   {QDate(2124, 3, 19), 1502, 12, 29}, {QDate(2124, 3, 20), 1502, 12, 30},
            {QDate(2124, 3, 21), 1503, 1, 1},   {QDate(2125, 3, 20), 1503, 12, 29}, {QDate(2125, 3, 21), 1504, 1, 1},
        };
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(r.year).arg(r.month).arg(r.day)))
                << r.gregorian << r.year << r.month << r.day;
    }
    void leapYearsWhereTheCycleBreaks()
    {
        QFETCH(QDate, gregorian);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QCOMPARE(JalaliDate::fromGregorian(gregorian), (JalaliDate{year, month, day}));
        QCOMPARE((JalaliDate{year, month, day}).toGregorian(), gregorian);
        QCOMPARE(formatJalaliNumeric(gregorian),
                 QStringLiteral("%1/%2/%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')));
        for (const int leap : {1436, 1469, 1502}) {
            QVERIFY(isJalaliLeapYear(leap));
            QVERIFY(!isJalaliLeapYear(leap + 1));
            QVERIFY((JalaliDate{leap, 12, 30}).isValid());
            QVERIFY(!(JalaliDate{leap + 1, 12, 30}).isValid());
            QCOMPARE(daysInJalaliMonth(leap, 12), 30);
            QCOMPARE(daysInJalaliMonth(leap + 1, 12), 29);
            QCOMPARE(jalaliCalendar().daysInYear(leap), 366);
        }
        // The month calendar control names the months from the calendar: Persian names still.
        const QLocale persian(QLocale::Persian, QLocale::Iran);
        QCOMPARE(jalaliCalendar().monthName(persian, 1, 1436), jalaliMonthName(1));
        QCOMPARE(jalaliCalendar().standaloneMonthName(persian, 12, 1436), jalaliMonthName(12));
    }

    // Every day from 1900 to 2150 against the equinox reference, both ways, and as the month
    // calendar control reads it.
    void everyDayMatchesTheEquinoxCalendar()
    {
        const QDate first(1900, 1, 1);
        const QDate last(2150, 12, 31);
        int mismatches = 0;
        QString firstMismatch;
        for (int g = first.year() - 1; g <= last.year(); ++g) {
            const QDate start = nowruz(g);
            const QDate next = nowruz(g + 1);
            const int year = g - 621;
            const int length = int(start.daysTo(next));
            QCOMPARE(isJalaliLeapYear(year), length == 366);
            QVERIFY(length == 365 || length == 366);
            for (QDate d = start; d < next; d = d.addDays(1)) {
                const int k = int(start.daysTo(d));
                const JalaliDate expected = k < 186 ? JalaliDate{year, 1 + k / 31, 1 + k % 31}
                                                    : JalaliDate{year, 7 + (k - 186) / 30, 1 + (k - 186) % 30};
                const JalaliDate got = JalaliDate::fromGregorian(d);
                const QCalendar::YearMonthDay parts = jalaliCalendar().partsFromDate(d);
                const bool same = got == expected && expected.toGregorian() == d
                    && parts.year == expected.year && parts.month == expected.month && parts.day == expected.day
                    && jalaliCalendar().dateFromParts(expected.year, expected.month, expected.day) == d;
                if (!same && mismatches++ == 0)
                    firstMismatch = QStringLiteral("%1 is %2/%3/%4, the conversion gives %5/%6/%7")
                                        .arg(d.toString(Qt::ISODate))
                                        .arg(expected.year)
                                        .arg(expected.month)
                                        .arg(expected.day)
                                        .arg(got.year)
                                        .arg(got.month)
                                        .arg(got.day);
            }
        }
        QVERIFY2(mismatches == 0, qPrintable(QString::number(mismatches) + QStringLiteral(" days differ; first: ") + firstMismatch));
        // The reference covers the whole span.
        QVERIFY(nowruz(1899) < first && nowruz(2151) > last);
    }

    void invalidDays()
    {
        QVERIFY(!(JalaliDate{1404, 12, 30}).isValid());
        QVERIFY(!(JalaliDate{1404, 13, 1}).isValid());
        QVERIFY(!(JalaliDate{1404, 12, 30}).toGregorian().isValid());
        QVERIFY(!JalaliDate::fromGregorian(QDate()).isValid());
        QCOMPARE(formatJalali(QDate(), u"yyyy"), QString());
    }

    void monthNames()
    {
        const QStringList expected = {"فروردین", "اردیبهشت", "خرداد", "تیر", "مرداد", "شهریور",
                                      "مهر",     "آبان",     "آذر",   "دی",  "بهمن",  "اسفند"};
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(jalaliMonthName(m), expected[m - 1]);
        QCOMPARE(jalaliMonthName(0), QString());
        QCOMPARE(jalaliMonthName(13), QString());
    }

    void formats_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        const int latin = int(DigitSet::latin), persian = int(DigitSet::persian);
        QTest::newRow("day month-name year") << QDate(2024, 9, 26) << "d MMMM yyyy" << latin << "5 مهر 1403";
        QTest::newRow("numeric for the API") << QDate(2025, 3, 21) << "yyyy/MM/dd" << latin << "1404/01/01";
        QTest::newRow("unpadded") << QDate(2025, 3, 21) << "yyyy/M/d" << latin << "1404/1/1";
        QTest::newRow("persian digits") << QDate(2024, 9, 26) << "yyyy/MM/dd" << persian << "۱۴۰۳/۰۷/۰۵";
        QTest::newRow("day and month only") << QDate(2026, 12, 15) << "d MMMM" << persian << "۲۴ آذر";
        QTest::newRow("other text copied") << QDate(2024, 9, 26) << "تا d MMMM" << latin << "تا 5 مهر";
    }
    void formats()
    {
        QFETCH(QDate, date);
        QFETCH(QString, pattern);
        QFETCH(int, digits);
        QTEST(formatJalali(date, pattern, DigitSet(digits)), "expected");
    }

    void namedForms()
    {
        QCOMPARE(formatJalaliDayMonthYear(QDate(2024, 9, 26)), QStringLiteral("5 مهر 1403"));
        QCOMPARE(formatJalaliNumeric(QDate(2025, 3, 21)), QStringLiteral("1404/01/01"));
    }

    void dateTimeUsesLocalTimeAndTime()
    {
        const QDateTime local(QDate(2024, 8, 1), QTime(14, 30, 59), Qt::LocalTime);
        QCOMPARE(formatJalali(local, u"yyyy/MM/dd - HH:mm"), QStringLiteral("1403/05/11 - 14:30"));
        QCOMPARE(formatJalali(local, u"yyyy/MM/dd HH:mm", DigitSet::persian), QStringLiteral("۱۴۰۳/۰۵/۱۱ ۱۴:۳۰"));
        // A UTC instant is shown in local time: a quarter past midnight of the next day in Tehran.
        const QDateTime utc(QDate(2024, 9, 26), QTime(20, 45), Qt::UTC);
        QCOMPARE(formatJalali(utc, u"yyyy/MM/dd - HH:mm"),
                 velmora_test::byZone(QStringLiteral("1403/07/06 - 00:15"), QStringLiteral("1403/07/05 - 20:45")));
        QCOMPARE(formatJalali(utc, u"d MMMM", DigitSet::persian),
                 velmora_test::byZone(QStringLiteral("۶ مهر"), QStringLiteral("۵ مهر")));
    }
};

QTEST_GUILESS_MAIN(TestJalali)
#include "tst_jalali.moc"
