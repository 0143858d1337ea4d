/*
 * Checks the Persian wording of whole numbers against a table that runs from zero to fifteen
 * digits, with one negative value. The table test runs once per row, turns the value into words
 * and compares the whole text. A second test covers the refusal: just past the limit, on the
 * positive and the negative side, the result is an empty optional.
 */
#include "core/utils/number_words.h"

#include <QTest>

using namespace velmora;

class TestNumberWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << qint64(0) << "صفر";
        QTest::newRow("one") << qint64(1) << "یک";
        QTest::newRow("teens") << qint64(15) << "پانزده";
        QTest::newRow("eighteen") << qint64(18) << "هجده";
        QTest::newRow("tens") << qint64(20) << "بیست";
        QTest::newRow("tens and ones") << qint64(47) << "چهل و هفت";
        QTest::newRow("hundred") << qint64(100) << "صد";
        QTest::newRow("hundreds, tens, ones") << qint64(256) << "دویست و پنجاه و شش";
        QTest::newRow("hundred and teen") << qint64(512) << "پانصد و دوازده";
        // The one is spoken before thousand, while 100 above is the bare word for hundred.
        QTest::newRow("thousand") << qint64(1000) << "یک هزار";
        QTest::newRow("thousand and one") << qint64(1001) << "یک هزار و یک";
        QTest::newRow("typical amount") << qint64(125000) << "صد و بیست و پنج هزار";
        // The thousands group of 2,000,005 is 000, so it adds neither words nor a second joining
        // "و".
        QTest::newRow("empty groups skipped") << qint64(2000005) << "دو میلیون و پنج";
        QTest::newRow("million") << qint64(1234567)
                                 << "یک میلیون و دویست و سی و چهار هزار و پانصد و شصت و هفت";
        QTest::newRow("billion") << qint64(3000000000) << "سه میلیارد";
        QTest::newRow("trillion") << qint64(7000000000000) << "هفت تریلیون";
        QTest::newRow("fifteen digits") << maxNumberInWords
                                        << "نهصد و نود و نه تریلیون و نهصد و نود و نه میلیارد و نهصد و نود و نه "
                                           "میلیون و نهصد و نود و نه هزار و نهصد و نود و نه";
        QTest::newRow("negative") << qint64(-30) << "منفی سی";
    }
    void words()
    {
        QFETCH(qint64, value);
        const std::optional<QString> w = persianNumberWords(value);
        // QVERIFY leaves the test on failure, so an empty optional is not dereferenced below.
        QVERIFY(w.has_value());
        QTEST(*w, "words");
    }

    void sixteenDigitsHaveNoWords()
    {
        QVERIFY(!persianNumberWords(maxNumberInWords + 1).has_value());
        QVERIFY(!persianNumberWords(-maxNumberInWords - 1).has_value());
    }
};

QTEST_GUILESS_MAIN(TestNumberWords)
#include "tst_number_words.moc"
