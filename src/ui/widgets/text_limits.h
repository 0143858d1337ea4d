#pragma once

class QPlainTextEdit;

namespace velmora {

// Cuts a multi-line field's text back to `maxLength` characters (the cursor goes to the end)
// and gives the length it holds afterwards, for the field's "n/max" counter.
int capPlainTextLength(QPlainTextEdit *edit, int maxLength);

} // namespace velmora
