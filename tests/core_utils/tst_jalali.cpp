#include "core/utils/jalali.h"

#include "support/test_zone.h"

#include <QTest>

using namespace velmora;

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
