/*
 * Checks the formatters that correct text while it is edited. A formatter receives the value
 * before and after an edit and returns the value the field should hold: the new one, a rewritten
 * one, or the old one when the edit is refused. A value is a text plus the two ends of its
 * selection, so most tests also check where the cursor lands. The single formatters come first,
 * then a chain that feeds the result of one into the next, then the QValidator side, which works
 * without a field.
 */
#include "core/utils/input_formatters.h"

#include <QTest>

using namespace velmora;

// Lets the type travel in a QTest column as a QVariant. The macro must stand outside any namespace
// and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(velmora::TextEditingValue)

namespace {
// A value with a selection from base to extent; equal offsets make a plain cursor.
TextEditingValue at(const QString &text, int base, int extent)
{
    return {text, base, extent};
}
TextEditingValue end(const QString &text)
{
    return TextEditingValue::collapsedAtEnd(text);
}
} // namespace

class TestInputFormatters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void englishDigits_data()
    {
        QTest::addColumn<TextEditingValue>("edit");
        QTest::addColumn<TextEditingValue>("expected");
        QTest::newRow("persian 1 2 3 and arabic-indic 4") << end("۱۲۳٤") << end("1234");
        QTest::newRow("letters and point unchanged") << end("ab۱.۵c") << end("ab1.5c");
        QTest::newRow("separators pass") << end("۱,۲۰۰٬۵") << end("1,200٬5");
        // One character replaces one character, so the offsets 1 and 3 still enclose the same
        // digits.
        QTest::newRow("selection kept") << at("۱۲۳۴", 1, 3) << at("1234", 1, 3);
        QTest::newRow("cursor in the middle kept") << at("12۵34", 3, 3) << at("12534", 3, 3);
    }
    void englishDigits()
    {
        QFETCH(TextEditingValue, edit);
        EnglishDigitInputFormatter f;
        QTEST(f.formatEditUpdate(end(""), edit), "expected");
    }

    void persianDigits_data()
    {
        QTest::addColumn<TextEditingValue>("edit");
        QTest::addColumn<TextEditingValue>("expected");
        QTest::newRow("latin 1 2 and arabic-indic 3") << end("12٣") << end("۱۲۳");
        QTest::newRow("persian stays") << end("۴۵") << end("۴۵");
        QTest::newRow("point and letters pass") << end("1.5x") << end("۱.۵x");
        QTest::newRow("selection kept") << at("123", 0, 2) << at("۱۲۳", 0, 2);
    }
    void persianDigits()
    {
        QFETCH(TextEditingValue, edit);
        PersianDigitInputFormatter f;
        QTEST(f.formatEditUpdate(end(""), edit), "expected");
    }

    void phone_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "0" << "" << true;
        QTest::newRow("zero") << "" << "0" << true;
        QTest::newRow("09") << "0" << "09" << true;
        QTest::newRow("eleven digits") << "0912345678" << "09123456789" << true;
        QTest::newRow("twelfth digit") << "09123456789" << "091234567890" << false;
        QTest::newRow("leading 9") << "" << "9" << false;
        QTest::newRow("leading 1") << "" << "1" << false;
        QTest::newRow("letter") << "091" << "091a" << false;
        // Only Latin digits count for this rule, so a digit converter has to run ahead of it if
        // Persian typing is to be accepted.
        QTest::newRow("persian digit is not a digit here") << "09" << "09۱" << false;
        QTest::newRow("plus sign") << "" << "+98" << false;
        // An empty text passes although it lacks the leading 0; otherwise the user could not clear
        // the field.
        QTest::newRow("delete all") << "09123456789" << "" << true;
    }
    void phone()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, accepted);
        IranianPhoneNumberFormatter f;
        const TextEditingValue result = f.formatEditUpdate(end(before), end(after));
        // A refusal gives back the old value whole, cursor included, and not a shortened new text.
        QCOMPARE(result, accepted ? end(after) : end(before));
    }

    void digitsOnly_data()
    {
        QTest::addColumn<int>("accept");
        QTest::addColumn<TextEditingValue>("edit");
        QTest::addColumn<TextEditingValue>("expected");
        // The enum goes through the table as an int and is cast back in digitsOnly().
        const int latin = int(DigitsOnlyInputFormatter::Accept::latinDigits);
        const int any = int(DigitsOnlyInputFormatter::Accept::anyDigits);
        QTest::newRow("drops letters") << latin << end("1a2b") << end("12");
        QTest::newRow("drops persian digits") << latin << end("1۲") << end("1");
        // The bar is a real character of the text, not a cursor mark. The cursor stands at 4,
        // behind "a1b2"; the dropped a and b lie before it, so it moves to 2. The bar lies after
        // it and does not count.
        QTest::newRow("cursor moves by dropped chars") << latin << at("a1b2|3", 4, 4) << at("123", 2, 2);
        // The wider setting keeps digits in the set they were typed in; it does not convert them.
        QTest::newRow("any set kept") << any << end("1۲٣x.") << end("1۲٣");
    }
    void digitsOnly()
    {
        QFETCH(int, accept);
        QFETCH(TextEditingValue, edit);
        DigitsOnlyInputFormatter f{DigitsOnlyInputFormatter::Accept(accept)};
        QTEST(f.formatEditUpdate(end(""), edit), "expected");
    }

    void lengthLimit_data()
    {
        QTest::addColumn<TextEditingValue>("before");
        QTest::addColumn<TextEditingValue>("after");
        QTest::addColumn<TextEditingValue>("expected");
        QTest::newRow("within the limit") << end("1") << end("12") << end("12");
        QTest::newRow("third char refused") << end("12") << end("123") << end("12");
        QTest::newRow("paste keeps what fits") << end("") << end("12345") << at("12", 2, 2);
        // "567" was inserted before the old "1". The limit of 2 leaves room for one character, so
        // "5" stays, the old "1" is kept after it, and the cursor ends at 1, behind the inserted
        // part.
        QTest::newRow("paste in the middle keeps the rest") << end("1") << at("5671", 3, 3) << at("51", 1, 1);
        // Text the program set beyond the limit: the user may shorten it, not grow it.
        QTest::newRow("long program text may shrink") << end("12345") << end("1234") << end("1234");
        // The length stays at 5, so the edit passes although it is over the limit: what counts
        // here is whether the text grows.
        QTest::newRow("long program text may be replaced in place") << end("12345") << at("19345", 2, 2)
                                                                   << at("19345", 2, 2);
        QTest::newRow("long program text never grows") << end("12345") << end("123456") << end("12345");
        // The cursor tells where a paste went: "11" before "1" keeps the old "1" after it.
        QTest::newRow("paste before the same text") << end("1") << at("111", 2, 2) << at("11", 1, 1);
        // A character outside the basic plane is two UTF-16 units: kept whole or not at all.
        QTest::newRow("emoji not halved") << end("1") << end(QStringLiteral("1😀")) << at("1", 1, 1);
        // The field is empty here, but the pasted "1" takes the first unit and again leaves too
        // little for the pair.
        QTest::newRow("emoji after a digit")
            << end("") << end(QStringLiteral("1😀")) << at("1", 1, 1);
    }
    void lengthLimit()
    {
        QFETCH(TextEditingValue, before);
        QFETCH(TextEditingValue, after);
        LengthLimitingInputFormatter f(2);
        QTEST(f.formatEditUpdate(before, after), "expected");
    }

    // A paste into an 11-character phone field: before, the text pasted at the cursor, and the
    // text after (the old one when the paste is refused).
    void phonePaste_data()
    {
        QTest::addColumn<TextEditingValue>("before");
        QTest::addColumn<TextEditingValue>("after");
        QTest::addColumn<QString>("expected");
        QTest::newRow("+98 and blanks") << end("") << end(QStringLiteral("+98 912 345 6789")) << QStringLiteral("09123456789");
        QTest::newRow("0098") << end("") << end(QStringLiteral("00989123456789")) << QStringLiteral("09123456789");
        QTest::newRow("98") << end("") << end(QStringLiteral("989123456789")) << QStringLiteral("09123456789");
        QTest::newRow("Persian digits, dashes")
            << end("") << end(QStringLiteral("۰۹۱۲-۳۴۵-۶۷۸۹")) << QStringLiteral("09123456789");
        QTest::newRow("Arabic digits, dots, brackets")
            << end("") << end(QStringLiteral("(٠٩١٢) ٣٤٥.٦٧٨٩")) << QStringLiteral("09123456789");
        QTest::newRow("direction marks") << end("") << end(QStringLiteral("\u200E+98 912 345 6789\u200F"))
                                         << QStringLiteral("09123456789");
        // Only a mobile number's 9 after the country code stands for a 0; "+98 21…" keeps its
        // "+98" and is then too long.
        QTest::newRow("+98 before a landline") << end("") << end(QStringLiteral("+98 21 1234 567")) << QString();
        QTest::newRow("landline") << end("") << end(QStringLiteral("021-1234 5678")) << QStringLiteral("02112345678");
        // Twelve digits are not cut to eleven: a shortened number would look valid but be a wrong
        // one.
        QTest::newRow("too long is refused whole") << end("") << end(QStringLiteral("091234567890")) << QString();
        QTest::newRow("after typed digits") << end("0912") << end(QStringLiteral("0912345 6789")) << QStringLiteral("09123456789");
        // "989 123 4567" is pasted behind a typed "0". Its 98 is kept as plain digits, which gives
        // 11 characters in all.
        QTest::newRow("country code only at the start")
            << end("0") << end(QStringLiteral("0989 123 4567")) << QStringLiteral("09891234567");
        // 4 typed digits and 9 pasted ones make 13, so the typed "0912" is left as it was.
        QTest::newRow("too long after typed digits is refused")
            << end("0912") << end(QStringLiteral("09123456 78901")) << QStringLiteral("0912");
        // A single added character is left alone, even a blank that a paste would lose.
        QTest::newRow("typing passes") << end("091") << end(QStringLiteral("091 ")) << QStringLiteral("091 ");
    }
    void phonePaste()
    {
        QFETCH(TextEditingValue, before);
        QFETCH(TextEditingValue, after);
        PhoneNumberPasteFormatter f(11);
        // Only the text is compared; the cursor after a paste is not checked here.
        QTEST(f.formatEditUpdate(before, after).text, "expected");
    }

    // The hour field: Latin digits, digits only, at most two characters.
    void chainAppliesInOrder_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        QTest::newRow("persian two three") << "۲" << "۲۳" << "23";
        QTest::newRow("arabic-indic") << "" << "٧" << "7";
        QTest::newRow("third digit ignored") << "23" << "234" << "23";
        // The digit is converted before the limit is applied: "23۴" becomes "234", then "23".
        QTest::newRow("third persian digit ignored") << "23" << "23۴" << "23";
        QTest::newRow("colon dropped") << "1" << "1:" << "1";
    }
    void chainAppliesInOrder()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The order matters. The converter goes first because a filter set to Latin digits would
        // drop the Persian ones, as digitsOnly() shows; the limit goes last so that it counts only
        // characters that remain.
        InputFormatterChain chain(
            {new EnglishDigitInputFormatter, new DigitsOnlyInputFormatter, new LengthLimitingInputFormatter(2)});
        QTEST(chain.formatEditUpdate(end(before), end(after)).text, "expected");
    }

    // The chain becomes the QObject parent of its formatters, so deleting it deletes them. They
    // must be created with new and not be deleted elsewhere.
    void chainOwnsItsFormatters()
    {
        auto *chain = new InputFormatterChain({new EnglishDigitInputFormatter, new IranianPhoneNumberFormatter});
        QCOMPARE(chain->formatters().size(), 2);
        for (InputFormatter *f : chain->formatters())
            QCOMPARE(f->parent(), chain);
        delete chain;
    }

    // Without a field, a validator judges each text on its own: the phone rule refuses,
    // the digit rule rewrites in place and keeps the cursor.
    void validatorWithoutField()
    {
        IranianPhoneNumberFormatter phone;
        // validate() takes text and position by reference and may change them, so both need to be
        // variables and are set again before they matter.
        QString text = QStringLiteral("9");
        int pos = 1;
        QCOMPARE(phone.validate(text, pos), QValidator::Invalid);
        text = QStringLiteral("0912");
        QCOMPARE(phone.validate(text, pos), QValidator::Acceptable);

        EnglishDigitInputFormatter english;
        text = QStringLiteral("۱۲x");
        pos = 1;
        // Acceptable is returned even though the text had to be changed: the correction is written
        // into text, and the "x" is no reason to refuse.
        QCOMPARE(english.validate(text, pos), QValidator::Acceptable);
        QCOMPARE(text, QStringLiteral("12x"));
        QCOMPARE(pos, 1);
    }
};

QTEST_GUILESS_MAIN(TestInputFormatters)
#include "tst_input_formatters.moc"
