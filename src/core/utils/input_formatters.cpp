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

TextEditingValue LengthLimitingInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                                const TextEditingValue &newValue) const
{
    const qsizetype newLength = newValue.text.size();
    const qsizetype oldLength = oldValue.text.size();
    if (_maxLength <= 0 || newLength <= _maxLength || newLength <= oldLength)
        return newValue;
    if (oldLength >= _maxLength)
        return oldValue;

    // The edit replaced the middle of the old text by a longer piece: keep the unchanged
    // start and end and as much of the new piece as the limit leaves room for.
    const QString &o = oldValue.text;
    const QString &n = newValue.text;
    qsizetype prefix = 0;
    while (prefix < oldLength && o[prefix] == n[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldLength - prefix && o[oldLength - 1 - suffix] == n[newLength - 1 - suffix])
        ++suffix;
    const qsizetype kept = prefix + suffix;
    const qsizetype room = _maxLength - kept;
    const QString inserted = n.mid(prefix, newLength - prefix - suffix).left(room);
    const QString text = n.left(prefix) + inserted + n.right(suffix);
    const int cursor = int(prefix + inserted.size());
    return TextEditingValue::collapsed(text, cursor);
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
