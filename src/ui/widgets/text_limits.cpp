#include "ui/widgets/text_limits.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace velmora {

int capPlainTextLength(QPlainTextEdit *edit, int maxLength)
{
    QString text = edit->toPlainText();
    if (text.size() > maxLength) {
        const QSignalBlocker block(edit);
        text.truncate(maxLength);
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::End);
    }
    return int(text.size());
}

} // namespace velmora
