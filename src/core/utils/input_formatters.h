#pragma once

#include <QList>
#include <QString>
#include <QValidator>

namespace velmora {

// What a text field holds at one moment: its text and selection (base == extent is a
// plain cursor). The composing range of an input method is not part of it: Qt hands a
// validator only committed text.
struct TextEditingValue {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    [[nodiscard]] static TextEditingValue collapsed(QString text, int cursor)
    {
        return {std::move(text), cursor, cursor};
    }
    [[nodiscard]] static TextEditingValue collapsedAtEnd(QString text)
    {
        const int end = int(text.size());
        return {std::move(text), end, end};
    }

    friend bool operator==(const TextEditingValue &, const TextEditingValue &) = default;
};

// An input formatter rewrites or refuses one edit of a field, given the value before and
// the value after the edit. As a QValidator it is installed on a QLineEdit, which must be
// its parent so that it knows the text before each edit:
//     edit->setValidator(new EnglishDigitInputFormatter(edit));
// It works on the user's edits only: text the program sets is kept exactly as it was set,
// and a later edit is judged against it (a length limit stops growth, it never cuts).
// A refused edit leaves the field's previous text and cursor in place.
class InputFormatter : public QValidator {
    Q_OBJECT
public:
    explicit InputFormatter(QObject *parent = nullptr);

    [[nodiscard]] virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                            const TextEditingValue &newValue) const = 0;

    State validate(QString &input, int &pos) const override;

private Q_SLOTS:
    void fieldTextChanged();

private:
    void track(QObject *field);
    [[nodiscard]] bool isUserEdit() const;

    QString _previous;
};

// Every Persian and Arabic-Indic digit becomes the Latin digit of the same value.
class EnglishDigitInputFormatter final : public InputFormatter {
    Q_OBJECT
public:
    using InputFormatter::InputFormatter;
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override;
};

// Every digit of any of the three sets becomes the Persian digit of the same value.
class PersianDigitInputFormatter final : public InputFormatter {
    Q_OBJECT
public:
    using InputFormatter::InputFormatter;
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override;
};

// Keeps an edit only when it leaves an empty text or "0" followed by at most ten Latin
// digits; any other edit is refused. Put the Latin-digit and digits-only formatters first.
class IranianPhoneNumberFormatter final : public InputFormatter {
    Q_OBJECT
public:
    using InputFormatter::InputFormatter;
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override;
};

// A phone number as it is often copied, made the digits a phone field takes: Persian and Arabic
// digits become Latin; blanks, dashes, dots, brackets and every format character (direction
// marks, zero-width non-joiners) go; a leading +98, 0098 or 98 before a mobile number's 9
// becomes its 0 ("+98 912 345 6789" is "09123456789"), and so does a missing 0 before a
// ten-digit mobile number ("9123456789").
[[nodiscard]] QString normalisedPhoneNumber(const QString &text);

// The first formatter of a phone field. A paste (more than one character put in at once) is
// normalised as above before any limit, and refused whole when the text would then pass
// `maxLength`: never cut into another number that looks valid. Typing passes unchanged.
class PhoneNumberPasteFormatter final : public InputFormatter {
    Q_OBJECT
public:
    explicit PhoneNumberPasteFormatter(int maxLength, QObject *parent = nullptr)
        : InputFormatter(parent)
        , _maxLength(maxLength)
    {
    }
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override;

private:
    int _maxLength;
};

// Drops every character that is not a digit: Latin digits only, or digits of any set.
class DigitsOnlyInputFormatter final : public InputFormatter {
    Q_OBJECT
public:
    enum class Accept { latinDigits, anyDigits };
    explicit DigitsOnlyInputFormatter(QObject *parent = nullptr)
        : DigitsOnlyInputFormatter(Accept::latinDigits, parent)
    {
    }
    explicit DigitsOnlyInputFormatter(Accept accept, QObject *parent = nullptr)
        : InputFormatter(parent)
        , _accept(accept)
    {
    }
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override;

private:
    Accept _accept;
};

// At most `maxLength` characters. Only growth is stopped: an edit that would pass the
// limit keeps the text around the cursor and as much of the inserted text as fits, never half
// of a character outside the basic plane (none once the text is full); a longer text the
// program set stays whole while the user may still shorten it.
class LengthLimitingInputFormatter final : public InputFormatter {
    Q_OBJECT
public:
    explicit LengthLimitingInputFormatter(int maxLength, QObject *parent = nullptr)
        : InputFormatter(parent)
        , _maxLength(maxLength)
    {
    }
    [[nodiscard]] int maxLength() const { return _maxLength; }
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override;

private:
    int _maxLength;
};

// Applies formatters in order, each to the result of the one before; a refusal by any
// of them refuses the edit. Takes ownership of the formatters.
//     edit->setValidator(new InputFormatterChain({new EnglishDigitInputFormatter,
//         new DigitsOnlyInputFormatter, new LengthLimitingInputFormatter(2)}, edit));
class InputFormatterChain final : public InputFormatter {
    Q_OBJECT
public:
    explicit InputFormatterChain(const QList<InputFormatter *> &formatters, QObject *parent = nullptr);
    [[nodiscard]] const QList<InputFormatter *> &formatters() const { return _formatters; }
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override;

private:
    QList<InputFormatter *> _formatters;
};

} // namespace velmora
