/*
 * Checks the digit converters, the integer parser, the grouped and toman formatting and the
 * saturating arithmetic for amounts. Most slots are table driven: the _data slot fills rows, and
 * the slot of the same name runs once per row, with QTEST comparing a result to the named column
 * of that row. Digits are handled in three sets, Latin, Persian and Arabic-Indic, which parsing
 * accepts even mixed in one number. The 64-bit limits get rows of their own, since parsing refuses
 * what lies beyond them while the arithmetic stops at them.
 */
#include "core/utils/digits.h"
#include "core/utils/money.h"

#include <QTest>

#include <limits>

using namespace velmora;

class TestDigitsMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertDigits_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("persian");
        QTest::addColumn<QString>("arabicIndic");
        QTest::newRow("all ten latin") << "0123456789" << "0123456789" << "۰۱۲۳۴۵۶۷۸۹" << "٠١٢٣٤٥٦٧٨٩";
        QTest::newRow("all ten persian") << "۰۱۲۳۴۵۶۷۸۹" << "0123456789" << "۰۱۲۳۴۵۶۷۸۹" << "٠١٢٣٤٥٦٧٨٩";
        QTest::newRow("all ten arabic-indic") << "٠١٢٣٤٥٦٧٨٩" << "0123456789" << "۰۱۲۳۴۵۶۷۸۹" << "٠١٢٣٤٥٦٧٨٩";
        // Characters are converted one by one, so a text may mix the sets.
        QTest::newRow("mixed sets") << "۱2٣" << "123" << "۱۲۳" << "١٢٣";
        // Only digits change; the point, the comma and the Arabic thousands separator stay as they
        // are in all three results.
        QTest::newRow("letters and separators kept") << "ab ۱.۵,٬-" << "ab 1.5,٬-" << "ab ۱.۵,٬-" << "ab ١.٥,٬-";
        QTest::newRow("persian letters kept") << "سفارش ۱۲" << "سفارش 12" << "سفارش ۱۲" << "سفارش ١٢";
        QTest::newRow("empty") << "" << "" << "" << "";
    }
    void convertDigits()
    {
        QFETCH(QString, input);
        QTEST(toLatinDigits(input), "latin");
        QTEST(toPersianDigits(input), "persian");
        QTEST(toArabicIndicDigits(input), "arabicIndic");
    }

    void parseInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("latin") << "240" << true << qint64(240);
        QTest::newRow("persian") << "۲۴۰" << true << qint64(240);
        QTest::newRow("arabic-indic mixed") << "٢4۰" << true << qint64(240);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        QTest::newRow("negative") << "-۱۵" << true << qint64(-15);
        QTest::newRow("blanks around") << " 12 " << true << qint64(12);
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // The magnitude is one more than the largest qint64, so reading the digits as a positive
        // number and negating it afterwards would overflow.
        QTest::newRow("smallest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        // One past the largest value: refused, not held at the limit as saturatingAdd would do.
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("fraction") << "1.5" << false << qint64(0);
        // Text written by formatGrouped() does not parse back while its separators are in it.
        QTest::newRow("grouped") << "1,000" << false << qint64(0);
        QTest::newRow("letter") << "12a" << false << qint64(0);
    }
    void parseInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        qint64 value = 0;
        // The slot has the same name as the function under test and hides it inside the class, so
        // the call must be qualified.
        QCOMPARE(velmora::parseInteger(text, &value), ok);
        // The value is compared only after a success; the zeros in the refused rows are
        // placeholders.
        if (ok)
            QTEST(value, "value");
    }

    void grouped_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("persian");
        QTest::newRow("zero") << qint64(0) << "0" << "۰";
        QTest::newRow("below a thousand") << qint64(999) << "999" << "۹۹۹";
        QTest::newRow("a thousand") << qint64(1000) << "1,000" << "۱٬۰۰۰";
        QTest::newRow("millions") << qint64(1234567) << "1,234,567" << "۱٬۲۳۴٬۵۶۷";
        QTest::newRow("groups of three") << qint64(100000) << "100,000" << "۱۰۰٬۰۰۰";
        // The Persian form changes digits and separator, but the minus stays the ASCII one and
        // stays in front.
        QTest::newRow("negative") << qint64(-45000) << "-45,000" << "-۴۵٬۰۰۰";
        QTest::newRow("fifteen digits") << qint64(999999999999999) << "999,999,999,999,999"
                                        << "۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹٬۹۹۹";
    }
    void grouped()
    {
        QFETCH(qint64, value);
        QTEST(formatGrouped(value), "latin");
        QTEST(formatGrouped(value, DigitSet::persian), "persian");
    }

    void fractionalAmountsAreRounded()
    {
        QCOMPARE(formatGrouped(1234.5), QStringLiteral("1,235"));
        QCOMPARE(formatGrouped(1234.49), QStringLiteral("1,234"));
        // An amount that rounds to zero loses its sign: "0", not "-0". NaN, below, gives "0" as
        // well.
        QCOMPARE(formatGrouped(-0.4), QStringLiteral("0"));
        QCOMPARE(formatGrouped(std::nan("")), QStringLiteral("0"));
    }

    // A sum or a product of amounts that runs past the 64-bit range holds at the end it ran
    // past: a huge refund times its count is the most negative amount, never the largest one,
    // and amounts inside the range are worked out exactly.
    void saturatingArithmetic_data()
    {
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<qint64>("product");
        QTest::newRow("in range") << qint64(-90000) << qint64(3) << qint64(-89997) << qint64(-270000);
        QTest::newRow("largest price times a count") << most << qint64(2) << most << most;
        // least / 2 is -2^62. Three times that is past -2^63, so the product holds at least, while
        // adding 3 stays in range and is exact.
        QTest::newRow("huge negative price times a count") << least / 2 << qint64(3) << least / 2 + 3 << least;
        QTest::newRow("count times a huge negative price") << qint64(3) << least / 2 << least / 2 + 3 << least;
        QTest::newRow("huge price times a negative count") << most / 2 << qint64(-3) << most / 2 - 3 << least;
        // The sum is -2^63 - 1, one past the smallest; the product of two negatives is positive
        // and holds at most.
        QTest::newRow("two huge negatives") << least / 2 << least / 2 - 1 << least << most;
        // The true product is 2^63, one more than most. In plain signed arithmetic this overflow
        // is undefined behaviour.
        QTest::newRow("smallest times minus one") << least << qint64(-1) << least << most;
        QTest::newRow("past the largest") << most / 2 + 1 << most / 2 + 1 << most << most;
        // The sum is -2^63 exactly: the limit itself is a valid result.
        QTest::newRow("exactly the smallest") << least / 2 << least / 2 << least << most;
    }
    void saturatingArithmetic()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QTEST(saturatingAdd(a, b), "sum");
        QTEST(saturatingMultiply(a, b), "product");
    }

    void tomanFollowsTheAmount()
    {
        QCOMPARE(formatToman(50000), QStringLiteral("50,000 تومان"));
        // The digit set reaches the digits and the separator; the currency word is the same in
        // both forms.
        QCOMPARE(formatToman(24000, DigitSet::persian), QStringLiteral("۲۴٬۰۰۰ تومان"));
    }
};

QTEST_GUILESS_MAIN(TestDigitsMoney)
#include "tst_digits_money.moc"
