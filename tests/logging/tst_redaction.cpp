#include "core/services/logging/redaction.h"

#include <QTest>

using namespace velmora;

namespace {
const QString kPhone = QStringLiteral("[PHONE_REDACTED]");
const QString kBearer = QStringLiteral("Bearer [REDACTED]");
const QString kJwt = QStringLiteral("[JWT_REDACTED]");
const QString kSampleJwt = QStringLiteral(
    "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U");
const QString kEllipsis = QString(QChar(0x2026));
} // namespace

class TestRedaction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void redactsSecrets_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // Bearer tokens, whatever the case of the word.
        QTest::newRow("bearer header") << "Authorization: Bearer abc.DEF-123_~+/=" << "Authorization: " + kBearer;
        QTest::newRow("lower-case word") << "failed with bearer 9f8e7d6c" << "failed with " + kBearer;
        QTest::newRow("upper-case word, two blanks") << "BEARER  tok tail" << kBearer + " tail";
        QTest::newRow("word alone stays") << "Bearer" << "Bearer";
        QTest::newRow("bearer carrying a JWT") << "Bearer " + kSampleJwt << kBearer;

        // JSON Web Tokens: three Base64url segments, case-sensitive opening.
        QTest::newRow("jwt in text") << "token=" + kSampleJwt + " end" << "token=" + kJwt + " end";
        QTest::newRow("short segments stay") << "eyJabc.def.ghi" << "eyJabc.def.ghi";
        QTest::newRow("upper-case opening stays")
            << "EYJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3"
            << "EYJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3";

        // Mobile numbers in every digit set and written form.
        QTest::newRow("latin 09") << "call 09121234567 now" << "call " + kPhone + " now";
        QTest::newRow("persian 09") << "شماره ۰۹۱۲۱۲۳۴۵۶۷ است" << "شماره " + kPhone + " است";
        QTest::newRow("arabic-indic 09") << "٠٩١٢١٢٣٤٥٦٧" << kPhone;
        QTest::newRow("mixed digit sets") << "۰۹12123۴۵۶۷" << kPhone;
        QTest::newRow("+989") << "mobile:+989121234567." << "mobile:" + kPhone + ".";
        QTest::newRow("+98 9") << "+98 9121234567" << kPhone;
        QTest::newRow("persian +98 9") << "+۹۸ ۹۱۲۱۲۳۴۵۶۷" << kPhone;
        QTest::newRow("989") << "user 989121234567" << "user " + kPhone;
        QTest::newRow("00989") << "00989121234567" << kPhone;
        QTest::newRow("between letters") << "tel09121234567x" << "tel" + kPhone + "x";
        QTest::newRow("two numbers") << "09121234567,۰۹۳۵۱۲۳۴۵۶۷" << kPhone + "," + kPhone;

        // Digits that are not a mobile number stay.
        QTest::newRow("inside a longer run, before") << "109121234567" << "109121234567";
        QTest::newRow("inside a longer run, after") << "091212345678" << "091212345678";
        QTest::newRow("persian inside a longer run") << "۱۰۹۱۲۱۲۳۴۵۶۷" << "۱۰۹۱۲۱۲۳۴۵۶۷";
        QTest::newRow("run across digit sets") << "1۰۹۱۲۱۲۳۴۵۶۷" << "1۰۹۱۲۱۲۳۴۵۶۷";
        QTest::newRow("ten digits") << "0912123456" << "0912123456";
        QTest::newRow("landline") << "02112345678" << "02112345678";
        QTest::newRow("98 then 8") << "988121234567" << "988121234567";

        QTest::newRow("all three kinds") << "Bearer x1 " + kSampleJwt + " 09121234567"
                                         << kBearer + " " + kJwt + " " + kPhone;
        QTest::newRow("nothing to hide") << "order 123 failed: timeout" << "order 123 failed: timeout";
    }
    void redactsSecrets()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(redactSensitive(input), expected);
    }

    void truncates_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");

        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
        QTest::newRow("5000 -> 4000 + ellipsis") << QString(5000, 'a') << 4000 << QString(4000, 'a') + kEllipsis;
        QTest::newRow("exactly 4000 kept") << QString(4000, 'a') << 4000 << QString(4000, 'a');
        QTest::newRow("shorter kept") << QStringLiteral("abc") << 4000 << QStringLiteral("abc");
        QTest::newRow("persian cut") << QString(5000, QChar(0x0633)) << 4000 << QString(4000, QChar(0x0633)) + kEllipsis;
        QTest::newRow("pair straddling the limit") << QString(3999, 'a') + emoji + "b" << 4000
                                                   << QString(3999, 'a') + kEllipsis;
        QTest::newRow("pair ending at the limit") << QString(3998, 'a') + emoji + "b" << 4000
                                                  << QString(3998, 'a') + emoji + kEllipsis;
        QTest::newRow("zero limit") << QStringLiteral("abc") << 0 << kEllipsis;
    }
    void truncates()
    {
        QFETCH(QString, input);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(truncateForLog(input, limit), expected);
    }

    void redactsBeforeCutting_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("secretPart");

        QTest::newRow("bearer straddles the limit") << QString(3990, 'a') + " Bearer SECRETTOKEN1234567890"
                                                    << QString(3990, 'a') + " Bearer [R" + kEllipsis << "SECRET";
        QTest::newRow("phone straddles the limit") << QString(3995, 'a') + "09121234567"
                                                   << QString(3995, 'a') + "[PHON" + kEllipsis << "09121";
    }
    void redactsBeforeCutting()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(QString, secretPart);
        const QString out = sanitizeForLog(input, kLogMessageLimit);
        QCOMPARE(out, expected);
        QVERIFY(!out.contains(secretPart));
    }
};

QTEST_GUILESS_MAIN(TestRedaction)
#include "tst_redaction.moc"
