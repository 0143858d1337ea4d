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
        // Pasted in the middle: the same, the cursor right after the pasted digits.
        edit.setCursorPosition(1);
        test::pasteInto(&edit, QStringLiteral("۵٦"));
        QCOMPARE(edit.text(), QStringLiteral("15629a.34"));
        QCOMPARE(edit.cursorPosition(), 3);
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
        // A paste that would pass the eleven digits is refused like a key.
        test::pasteInto(&edit, QStringLiteral("۱"));
        QCOMPARE(edit.text(), QStringLiteral("09123456789"));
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
        edit.clear();
        test::pasteInto(&edit, QStringLiteral("۲۳۴"));
        QCOMPARE(edit.text(), QStringLiteral("23"));
        QCOMPARE(edit.cursorPosition(), 2);
        // The program's own text is not formatted either.
        edit.setText(QStringLiteral("۷ا"));
        QCOMPARE(edit.text(), QStringLiteral("۷ا"));
    }

    // Pasted through the clipboard where the cursor stands: the text before and after the cursor
    // stays, the pasted piece is cut to what fits in whole characters.
    void pasteIntoALimitedFieldKeepsTheTextAroundTheCursor()
    {
        QLineEdit edit;
        edit.setValidator(new LengthLimitingInputFormatter(4, &edit));
        test::typeText(&edit, QStringLiteral("12"));
        edit.setCursorPosition(1);
        test::pasteInto(&edit, QStringLiteral("9999"));
        QCOMPARE(edit.text(), QStringLiteral("1992"));
        QCOMPARE(edit.cursorPosition(), 3);

        // "1" pasted before "1": which "1" is old is the cursor's to say.
        QLineEdit ones;
        ones.setValidator(new LengthLimitingInputFormatter(2, &ones));
        test::typeText(&ones, QStringLiteral("1"));
        ones.home(false);
        test::pasteInto(&ones, QStringLiteral("11"));
        QCOMPARE(ones.text(), QStringLiteral("11"));
        QCOMPARE(ones.cursorPosition(), 1);

        // An emoji is two UTF-16 units: with one unit of room it is refused, never halved.
        QLineEdit emoji;
        emoji.setValidator(new LengthLimitingInputFormatter(3, &emoji));
        test::typeText(&emoji, QStringLiteral("12"));
        test::pasteInto(&emoji, QStringLiteral("😀"));
        QCOMPARE(emoji.text(), QStringLiteral("12"));
        test::pasteInto(&emoji, QStringLiteral("3😀"));
        QCOMPARE(emoji.text(), QStringLiteral("123"));
        emoji.clear();
        test::pasteInto(&emoji, QStringLiteral("1😀2"));
        QCOMPARE(emoji.text(), QStringLiteral("1😀"));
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
