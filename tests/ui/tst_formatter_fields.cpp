#include "kit_test_support.h"

#include "core/utils/input_formatters.h"

#include <QLineEdit>
#include <QSignalSpy>

using namespace velmora;

// The formatters on a real line edit: what a user types, pastes and deletes.
class TestFormatterFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    void typedDigitsBecomeLatinInPlace()
    {
        QLineEdit edit;
        edit.setValidator(new EnglishDigitInputFormatter(&edit));
        test::typeText(&edit, QStringLiteral("۱۲۳٤"));
        QCOMPARE(edit.text(), QStringLiteral("1234"));
        // Typed in the middle: the cursor stays right after the new digit.
        edit.setCursorPosition(2);
        test::typeText(&edit, QStringLiteral("۹"));
        QCOMPARE(edit.text(), QStringLiteral("12934"));
        QCOMPARE(edit.cursorPosition(), 3);
        test::typeText(&edit, QStringLiteral("a."));
        QCOMPARE(edit.text(), QStringLiteral("129a.34"));
    }

    void persianDigitsShowAsPersian()
    {
        QLineEdit edit;
        edit.setValidator(new InputFormatterChain(
            {new DigitsOnlyInputFormatter(DigitsOnlyInputFormatter::Accept::anyDigits), new PersianDigitInputFormatter},
            &edit));
        test::typeText(&edit, QStringLiteral("12٣x"));
        QCOMPARE(edit.text(), QStringLiteral("۱۲۳"));
    }

    void phoneFieldRefusesAndKeepsTheText()
    {
        QLineEdit edit;
        edit.setValidator(new InputFormatterChain(
            {new EnglishDigitInputFormatter, new DigitsOnlyInputFormatter, new IranianPhoneNumberFormatter}, &edit));
        QSignalSpy rejected(&edit, &QLineEdit::inputRejected);
        test::typeText(&edit, QStringLiteral("9"));
        QCOMPARE(edit.text(), QString());
        test::typeText(&edit, QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"));
        QCOMPARE(edit.text(), QStringLiteral("09123456789"));
        test::typeText(&edit, QStringLiteral("0"));
        QCOMPARE(edit.text(), QStringLiteral("09123456789"));
        QCOMPARE(edit.cursorPosition(), 11);
        QVERIFY(rejected.count() >= 2);
        // Deleting everything is always allowed.
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QString());
        test::typeText(&edit, QStringLiteral("0"));
        QCOMPARE(edit.text(), QStringLiteral("0"));
    }

    void lengthLimitStopsGrowthButNeverCutsTheProgramsText()
    {
        QLineEdit edit;
        edit.setValidator(new InputFormatterChain(
            {new EnglishDigitInputFormatter, new DigitsOnlyInputFormatter, new LengthLimitingInputFormatter(2)}, &edit));
        edit.setText(QStringLiteral("12345"));
        QCOMPARE(edit.text(), QStringLiteral("12345"));
        edit.end(false);
        test::typeText(&edit, QStringLiteral("6"));
        QCOMPARE(edit.text(), QStringLiteral("12345"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("1234"));

        edit.clear();
        test::typeText(&edit, QStringLiteral("۲۳۴"));
        QCOMPARE(edit.text(), QStringLiteral("23"));
        // The program's own text is not formatted either.
        edit.setText(QStringLiteral("۷ا"));
        QCOMPARE(edit.text(), QStringLiteral("۷ا"));
    }

    void refusalKeepsUndoWorking()
    {
        QLineEdit edit;
        edit.setValidator(new IranianPhoneNumberFormatter(&edit));
        test::typeText(&edit, QStringLiteral("09"));
        test::typeText(&edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("09"));
        // The refused key left the history as it was: undo takes back the typing, redo
        // brings it again.
        QVERIFY(edit.isUndoAvailable());
        edit.undo();
        QCOMPARE(edit.text(), QString());
        edit.redo();
        QCOMPARE(edit.text(), QStringLiteral("09"));
    }
};

QTEST_MAIN(TestFormatterFields)
#include "tst_formatter_fields.moc"
