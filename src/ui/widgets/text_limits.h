#pragma once

class QLabel;
class QPlainTextEdit;
class QString;

namespace velmora {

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
