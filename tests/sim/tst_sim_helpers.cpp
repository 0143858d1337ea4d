// The simulator's own helpers: the published Pusher signature test vector and the Jalali calendar.

#include "dates.h"
#include "hmac.h"

#include <QTest>

using namespace owner_sim;

// These tests call the helper functions directly, with no simulator or network running.
class TstSimHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pusherSignatureMatchesThePublishedVector()
    {
        // Rule: auth = key ":" hex(HMAC-SHA256(secret, "socket_id:channel")), lower-case hex.
        const QString auth = pusherAuth(QStringLiteral("278d425bdf160c739803"), QStringLiteral("7ad3773142a6692b25b8"),
                                        QStringLiteral("1234.1234"), QStringLiteral("private-foobar"));
        // The signed text is "1234.1234:private-foobar". The result is the key, a colon and 64 hex
        // digits, two for each of the digest's 32 bytes.
        QCOMPARE(auth, QStringLiteral("278d425bdf160c739803:58df8b0c36d6982b82c3ecf6b4662e34fe8c25bba48f5369f135bf843651c3a4"));
    }

    // The channel data is signed as the exact text given, so a changed space or key order inside
    // that JSON would give another signature.
    void presenceSignatureCoversChannelData()
    {
        // Rule: presence signs "socket_id:channel:channel_data" (expected value from Python's hmac module).
        const QString auth = pusherAuth(QStringLiteral("278d425bdf160c739803"), QStringLiteral("7ad3773142a6692b25b8"),
                                        QStringLiteral("1234.1234"), QStringLiteral("presence-foobar"),
                                        QStringLiteral(R"({"user_id":10,"user_info":{"name":"Mr. Channels"}})"));
        QCOMPARE(auth, QStringLiteral("278d425bdf160c739803:31935e7d86dba64c2a90aed31fdc61869f9b22ba9d8863bba239c03ca481bc80"));
    }

    // The rows sit on the calendar's edges. The first six months have 31 days, so 1403/06/31 is
    // day 186 of its year: 185 days after 2024-03-20, which gives 2024-09-21. The last month
    // reaches day 30 in a leap year only, as in 1403.
    void jalali_data()
    {
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<QString>("jalali");
        QTest::newRow("nowruz 1404") << QDate(2025, 3, 21) << QStringLiteral("1404/01/01");
        QTest::newRow("last day of 1403 (leap)") << QDate(2025, 3, 20) << QStringLiteral("1403/12/30");
        QTest::newRow("first half ends") << QDate(2024, 9, 21) << QStringLiteral("1403/06/31");
        QTest::newRow("yalda") << QDate(2026, 12, 21) << QStringLiteral("1405/09/30");
        QTest::newRow("1405 start") << QDate(2026, 3, 21) << QStringLiteral("1405/01/01");
    }
    void jalali()
    {
        QFETCH(QDate, gregorian);
        QFETCH(QString, jalali);
        QCOMPARE(jalaliText(gregorian), jalali);
        // Each row is checked in both directions. A refused text becomes an invalid QDate, which
        // fails the comparison instead of reading an empty optional.
        QCOMPARE(parseJalaliText(jalali).value_or(QDate()), gregorian);
    }

    void invalidJalaliDatesAreRefused()
    {
        // Refusal means an empty result, not a date rolled over into the next year.
        QVERIFY(!parseJalaliText(QStringLiteral("1404/13/01")));
        QVERIFY(!parseJalaliText(QStringLiteral("1404/12/30"))); // 1404 is not a leap year
        QVERIFY(!parseJalaliText(QStringLiteral("yesterday")));
    }

    void clientTimesParse()
    {
        const auto t = parseClientTime(QStringLiteral("2025-03-01 00:00:00.000"));
        // This check must come before the next line, which dereferences the optional. A space or a
        // "T" may separate date and time.
        QVERIFY(t);
        QCOMPARE(t->date(), QDate(2025, 3, 1));
        QVERIFY(parseClientTime(QStringLiteral("2025-03-21T00:00:00.000")));
        QVERIFY(!parseClientTime(QStringLiteral("soon")));
    }
};

QTEST_GUILESS_MAIN(TstSimHelpers)
#include "tst_sim_helpers.moc"
