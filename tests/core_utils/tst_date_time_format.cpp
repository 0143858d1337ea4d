/*
 * Checks the date-time writers and parseIsoDateTime against fixed texts, in both directions. The
 * writers get local, UTC, fixed-offset and invalid values. The parser gets texts without a zone,
 * which must come back as local time, texts with a zone, which must come back in UTC, and
 * malformed ones, which must give an empty optional; roundTrip() joins both sides. Where a UTC
 * instant is shown in local time the expected text depends on the machine's zone, so byZone is
 * given the Tehran text first and the UTC one second.
 */
#include "core/utils/date_time_format.h"

#include "support/test_zone.h"

#include <QTest>

using namespace velmora;

class TestDateTimeFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formats()
    {
        const QDateTime midnight(QDate(2025, 3, 21), QTime(0, 0), Qt::LocalTime);
        QCOMPARE(formatIsoDateTime(midnight), QStringLiteral("2025-03-21T00:00:00.000"));
        QCOMPARE(formatApiDateTime(QDateTime(QDate(2024, 3, 20), QTime(0, 0), Qt::LocalTime)),
                 QStringLiteral("2024-03-20 00:00:00.000"));

        // Seven milliseconds must come out as ".007": the fraction is padded to three digits.
        const QDateTime utc(QDate(2024, 9, 26), QTime(20, 45, 1, 7), Qt::UTC);
        QCOMPARE(formatIsoDateTime(utc), QStringLiteral("2024-09-26T20:45:01.007Z"));
        // In local time, a quarter past midnight of the next day in Tehran.
        QCOMPARE(formatIsoLocalDateTime(utc), velmora_test::byZone(QStringLiteral("2024-09-27T00:15:01.007"),
                                                                   QStringLiteral("2024-09-26T20:45:01.007")));
        QCOMPARE(formatApiDateTime(utc), velmora_test::byZone(QStringLiteral("2024-09-27 00:15:01.007"),
                                                              QStringLiteral("2024-09-26 20:45:01.007")));

        // A fixed offset is written as its UTC instant.
        const QDateTime tehran(QDate(2024, 9, 27), QTime(0, 15), Qt::OffsetFromUTC, 12600);
        // 12600 seconds is 3 h 30 min, so 00:15 on the 27th becomes 20:45 on the 26th.
        QCOMPARE(formatIsoDateTime(tehran), QStringLiteral("2024-09-26T20:45:00.000Z"));

        // An invalid date-time gives an empty string. QString's == treats null and empty alike, so
        // either passes.
        QCOMPARE(formatIsoDateTime(QDateTime()), QString());
        QCOMPARE(formatApiDateTime(QDateTime()), QString());
    }

    void parsesLocalForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2025, 3, 21);
        QTest::newRow("date only") << "2025-03-21" << QDateTime(d, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("basic date") << "20250321" << QDateTime(d, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("minutes") << "2025-03-21T10:15" << QDateTime(d, QTime(10, 15), Qt::LocalTime);
        QTest::newRow("blank for T") << "2025-03-21 10:15:30" << QDateTime(d, QTime(10, 15, 30), Qt::LocalTime);
        QTest::newRow("milliseconds") << "2025-03-21T10:15:30.123" << QDateTime(d, QTime(10, 15, 30, 123), Qt::LocalTime);
        QTest::newRow("microseconds cut to ms") << "2025-03-21T10:15:30.123456"
                                                << QDateTime(d, QTime(10, 15, 30, 123), Qt::LocalTime);
        // A lone digit counts tenths: ".5" is 500 ms, not 5 ms.
        QTest::newRow("one fraction digit") << "2025-03-21T10:15:30.5" << QDateTime(d, QTime(10, 15, 30, 500), Qt::LocalTime);
        QTest::newRow("api form") << "2024-03-20 00:00:00.000" << QDateTime(QDate(2024, 3, 20), QTime(0, 0), Qt::LocalTime);
    }
    void parsesLocalForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = parseIsoDateTime(text);
        // QVERIFY leaves the function when it fails, so the lines below never dereference an empty
        // optional.
        QVERIFY(got.has_value());
        // QDateTime's == compares instants, so on a machine set to UTC a UTC result would pass the
        // next check; hence the separate look at the spec.
        QCOMPARE(got->timeSpec(), Qt::LocalTime);
        QCOMPARE(*got, expected);
    }

    void parsesInstants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("utc");
        const QDateTime instant(QDate(2024, 9, 26), QTime(20, 45), Qt::UTC);
        QTest::newRow("Z") << "2024-09-26T20:45:00.000Z" << instant;
        QTest::newRow("lower z") << "2024-09-26T20:45:00z" << instant;
        // 00:15 less 3 h 30 min is 20:45 on the day before.
        QTest::newRow("offset with colon") << "2024-09-27T00:15:00+03:30" << instant;
        QTest::newRow("offset without colon") << "2024-09-27T00:15:00+0330" << instant;
        // The sign matters: 15:45 at five hours behind UTC is 20:45 UTC.
        QTest::newRow("hours-only offset") << "2024-09-26T15:45:00-05" << instant;
        QTest::newRow("blank before zone") << "2024-09-26 20:45:00 Z" << instant;
    }
    void parsesInstants()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, utc);
        const std::optional<QDateTime> got = parseIsoDateTime(text);
        QVERIFY(got.has_value());
        QCOMPARE(got->timeSpec(), Qt::UTC);
        QCOMPARE(*got, utc);
    }

    void refusesOthers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        // These are the four letters, not a null QString.
        QTest::newRow("null text") << "null";
        QTest::newRow("month 13") << "2025-13-01";
        QTest::newRow("day 30 of February") << "2025-02-30";
        QTest::newRow("hour 25") << "2025-03-21T25:00";
        QTest::newRow("minute 60") << "2025-03-21T10:60";
        QTest::newRow("slashes") << "2025/03/21";
        QTest::newRow("trailing text") << "2025-03-21T10:00:00abc";
        // Date and time are valid here; the offset alone must make the parser refuse the text.
        QTest::newRow("bad offset") << "2025-03-21T10:00:00+24:00";
    }
    void refusesOthers()
    {
        QFETCH(QString, text);
        QVERIFY(!parseIsoDateTime(text).has_value());
    }

    void roundTrip()
    {
        const QDateTime local(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::LocalTime);
        // The 678 ms must survive both steps, and an empty optional never equals a date-time, so a
        // refused text fails here too.
        QCOMPARE(parseIsoDateTime(formatIsoDateTime(local)), local);
        const QDateTime utc = local.toUTC();
        QCOMPARE(parseIsoDateTime(formatIsoDateTime(utc)), utc);
    }
};

// The macro defines main(), so this file builds into a test program of its own, without a GUI
// application object. The class is declared in a .cpp, so its moc output is included below.
QTEST_GUILESS_MAIN(TestDateTimeFormat)
#include "tst_date_time_format.moc"
