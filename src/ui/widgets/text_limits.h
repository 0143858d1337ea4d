#pragma once

class QLabel;
class QPlainTextEdit;
class QString;

namespace velmora {

// How much of a text from outside is laid out: a one-line text (a name, a chart's label) is
// cut with an ellipsis long before this, and a wrapped text shown in full is longer than
// anyone writes to a store; what lies beyond could never be read on the card, yet laying it
// out would hold the window for as long as the text is long.
inline constexpr int kLineTextBound = 300;
inline constexpr int kWrappedTextBound = 3000;

// The start of `text`, at most `maxCharacters` long and cut between two characters as a
// reader sees them (never inside a letter with its marks or a surrogate pair), followed by
// "…" when anything was cut. Costs the same whatever the text's length.
[[nodiscard]] QString boundedText(const QString &text, int maxCharacters);

// Cuts a multi-line field's text back to `maxLength` characters (the cursor goes to the end)
// and gives the length it holds afterwards, for the field's "n/max" counter.
int capPlainTextLength(QPlainTextEdit *edit, int maxLength);

// The field of a sheet for writing one text (a reply to a comment, a message to support): a
// rounded box four lines high that grows to `maxLines`, Tab moving on rather than typed.
[[nodiscard]] QPlainTextEdit *composerField(const QString &objectName, const QString &placeholder, const QString &text,
                                            int maxLines);

// Keeps `edit` at most `maxLength` characters long and `counter` showing "n/max", from now on.
void countPlainTextLength(QPlainTextEdit *edit, QLabel *counter, int maxLength);

// Gives `edit` the keyboard focus once the sheet that holds it is placed on screen.
void focusWhenPlaced(QPlainTextEdit *edit);

} // namespace velmora
