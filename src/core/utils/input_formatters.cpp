#include "core/utils/input_formatters.h"

#include "core/utils/digits.h"

#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>

namespace velmora {

InputFormatter::InputFormatter(QObject *parent)
    : QValidator(parent)
{
    track(parent);
}

// The field's text before an edit is known only from the field's change signal: by the
// time Qt asks the validator, the field already holds the new text.
void InputFormatter::track(QObject *field)
{
    if (!field)
        return;
    const QMetaObject *meta = field->metaObject();
    const int index = meta->indexOfProperty("text");
    if (index < 0)
        return;
    const QMetaProperty text = meta->property(index);
    _previous = text.read(field).toString();
    if (!text.hasNotifySignal())
        return;
    const QMetaObject &self = InputFormatter::staticMetaObject;
    QObject::connect(field, text.notifySignal(), this, self.method(self.indexOfSlot("fieldTextChanged()")));
}

void InputFormatter::fieldTextChanged()
{
    if (QObject *field = parent())
        _previous = field->property("text").toString();
}

// A line edit counts an edit as the user's while its undo state differs from the state
// last marked unmodified; setText() resets both, so the program's text is never formatted.
bool InputFormatter::isUserEdit() const
{
    const QObject *field = parent();
    if (!field)
        return true;
    const QVariant modified = field->property("modified");
    return !modified.isValid() || modified.toBool();
}

QValidator::State InputFormatter::validate(QString &input, int &pos) const
{
    if (!isUserEdit())
        return Acceptable;
    const TextEditingValue before = TextEditingValue::collapsedAtEnd(_previous);
    const TextEditingValue after = TextEditingValue::collapsed(input, pos);
    const TextEditingValue result = formatEditUpdate(before, after);
    if (result.text == input) {
        pos = std::clamp(result.selectionExtent, 0, int(input.size()));
        return Acceptable;
    }
    if (result.text == before.text)
        return Invalid;
    input = result.text;
    pos = std::clamp(result.selectionExtent, 0, int(input.size()));
    return Acceptable;
}

TextEditingValue EnglishDigitInputFormatter::formatEditUpdate(const TextEditingValue &,
                                                              const TextEditingValue &newValue) const
{
    TextEditingValue v = newValue;
    v.text = toLatinDigits(newValue.text);
    return v;
}

TextEditingValue PersianDigitInputFormatter::formatEditUpdate(const TextEditingValue &,
                                                              const TextEditingValue &newValue) const
{
    TextEditingValue v = newValue;
    v.text = toPersianDigits(newValue.text);
    return v;
}

TextEditingValue IranianPhoneNumberFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                               const TextEditingValue &newValue) const
{
    static const QRegularExpression mobile(QStringLiteral("^0[0-9]{0,10}$"));
    if (newValue.text.isEmpty() || mobile.match(newValue.text).hasMatch())
        return newValue;
    return oldValue;
}

TextEditingValue DigitsOnlyInputFormatter::formatEditUpdate(const TextEditingValue &,
                                                            const TextEditingValue &newValue) const
{
    const auto keep = [this](QChar c) { return _accept == Accept::anyDigits ? isAnyDigit(c) : isLatinDigit(c); };
    // Each offset of the selection moves left by the characters dropped before it.
    const auto shifted = [&](int offset) {
        int dropped = 0;
        for (int i = 0; i < std::min(offset, int(newValue.text.size())); ++i)
            dropped += keep(newValue.text[i]) ? 0 : 1;
        return offset - dropped;
    };
    TextEditingValue v;
    for (QChar c : newValue.text)
        if (keep(c))
            v.text += c;
    v.selectionBase = shifted(newValue.selectionBase);
    v.selectionExtent = shifted(newValue.selectionExtent);
    return v;
}

namespace {

// Where one edit changed the text: the old text's start and end it left in place; the piece put
// between them is what was typed or pasted.
struct EditSpan {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
};

EditSpan editSpan(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    const QString &o = oldValue.text;
    const QString &n = newValue.text;
    const qsizetype oldLength = o.size();
    const qsizetype newLength = n.size();
    EditSpan span;
    // The cursor after an edit ends the piece put in, and what follows it is the old text's end:
    // "1" with "11" pasted before it is "11" + "1", not "1" + "11".
    const qsizetype cursor = newValue.selectionExtent;
    bool fromCursor = newValue.selectionBase == cursor && cursor >= 0 && cursor <= newLength
        && newLength - cursor <= oldLength && QStringView(n).mid(cursor) == QStringView(o).right(newLength - cursor);
    if (fromCursor)
        span.suffix = newLength - cursor;
    const qsizetype prefixLimit = fromCursor ? std::min(cursor, oldLength - span.suffix) : std::min(oldLength, newLength);
    while (span.prefix < prefixLimit && o[span.prefix] == n[span.prefix])
        ++span.prefix;
    if (!fromCursor)
        while (span.suffix < oldLength - span.prefix && span.suffix < newLength - span.prefix
               && o[oldLength - 1 - span.suffix] == n[newLength - 1 - span.suffix])
            ++span.suffix;
    // Never between the two halves of a character outside the basic plane.
    if (span.prefix > 0 && n[span.prefix - 1].isHighSurrogate())
        --span.prefix;
    if (span.suffix > 0 && n[newLength - span.suffix].isLowSurrogate())
        --span.suffix;
    return span;
}

bool isPhoneSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'\u2010': // hyphen
    case u'\u2011': // non-breaking hyphen
    case u'\u2013': // en dash
    case u'.':
    case u'(':
    case u')':
    case u'[':
    case u']':
        return true;
    default:
        // Format characters (direction marks and isolates, zero-width joiners and non-joiners,
        // the byte order mark, soft hyphens) are invisible in the copied text.
        return c.isSpace() || c.category() == QChar::Other_Format;
    }
}

QString withoutPhoneSeparators(const QString &text)
{
    QString out;
    for (QChar c : toLatinDigits(text))
        if (!isPhoneSeparator(c))
            out += c;
    return out;
}

} // namespace

QString normalisedPhoneNumber(const QString &text)
{
    const QString out = withoutPhoneSeparators(text);
    // The country code of Iran before a mobile number stands for its leading 0.
    for (const QLatin1String code : {QLatin1String("+98"), QLatin1String("0098"), QLatin1String("98")})
        if (out.startsWith(code) && out.size() > code.size() && out[code.size()] == u'9')
            return QLatin1Char('0') + out.mid(code.size());
    // A mobile number copied without its leading 0.
    static const QRegularExpression withoutZero(QStringLiteral("^9[0-9]{9}$"));
    if (withoutZero.match(out).hasMatch())
        return QLatin1Char('0') + out;
    return out;
}

TextEditingValue PhoneNumberPasteFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                             const TextEditingValue &newValue) const
{
    const EditSpan span = editSpan(oldValue, newValue);
    const QString &n = newValue.text;
    const QString piece = n.mid(span.prefix, n.size() - span.prefix - span.suffix);
    if (piece.size() <= 1)
        return newValue; // typed, one character at a time
    // Only a number pasted at the start can carry the country code.
    const QString put = span.prefix == 0 ? normalisedPhoneNumber(piece) : withoutPhoneSeparators(piece);
    const QString text = n.left(span.prefix) + put + n.right(span.suffix);
    if (_maxLength > 0 && text.size() > _maxLength)
        return oldValue; // refused whole: a cut number would look like another valid one
    return TextEditingValue::collapsed(text, int(span.prefix + put.size()));
}

TextEditingValue LengthLimitingInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                                const TextEditingValue &newValue) const
{
    const qsizetype newLength = newValue.text.size();
    const qsizetype oldLength = oldValue.text.size();
    if (_maxLength <= 0 || newLength <= _maxLength || newLength <= oldLength)
        return newValue;
    if (oldLength >= _maxLength)
        return oldValue;

    // The edit replaced a part of the old text by a longer piece: keep the unchanged start
    // and end and as much of the new piece, in whole characters, as the limit leaves room for.
    const EditSpan span = editSpan(oldValue, newValue);
    const QString &n = newValue.text;
    const QString piece = n.mid(span.prefix, newLength - span.prefix - span.suffix);
    qsizetype take = std::min<qsizetype>(_maxLength - span.prefix - span.suffix, piece.size());
    if (take > 0 && take < piece.size() && piece[take - 1].isHighSurrogate())
        --take;
    const QString text = n.left(span.prefix) + piece.left(take) + n.right(span.suffix);
    return TextEditingValue::collapsed(text, int(span.prefix + take));
}

InputFormatterChain::InputFormatterChain(const QList<InputFormatter *> &formatters, QObject *parent)
    : InputFormatter(parent)
    , _formatters(formatters)
{
    for (InputFormatter *f : _formatters)
        f->setParent(this);
}

TextEditingValue InputFormatterChain::formatEditUpdate(const TextEditingValue &oldValue,
                                                       const TextEditingValue &newValue) const
{
    TextEditingValue value = newValue;
    for (const InputFormatter *f : _formatters)
        value = f->formatEditUpdate(oldValue, value);
    return value;
}

} // namespace velmora
