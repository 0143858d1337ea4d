/*
 * Bounds texts for display and for typing. One part cuts a plain string; the rest builds a
 * multi-line field and, through its textChanged signal, runs the cap and rewrites the counter
 * after each edit. The field is made without a parent, so the caller has to place or own it.
 */
#include "ui/widgets/text_limits.h"

#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/my_snack_bar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace velmora {

QString boundedText(const QString &text, int maxCharacters)
{
    if (text.size() <= maxCharacters)
        return text;
    // A letter's marks follow it closely: a few characters past the cut are all the finder
    // needs to tell where the last whole one ends.
    const QString start = text.left(qsizetype(maxCharacters) + 16);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, start);
    // With a limit of 300 and a surrogate pair at units 299 and 300, position 300 is inside the
    // pair, so the cut steps back to 299. A negative limit leaves only the ellipsis.
    graphemes.setPosition(std::max(0, maxCharacters));
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return start.left(std::max<qsizetype>(0, graphemes.position())) + QChar(0x2026);
}

int capPlainTextLength(QPlainTextEdit *edit, int maxLength)
{
    QString text = edit->toPlainText();
    if (text.size() > maxLength) {
        // setPlainText would emit textChanged again and re-enter the counting that called this; it
        // also puts the cursor at the start, hence the move afterwards.
        const QSignalBlocker block(edit);
        text.truncate(maxLength);
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::End);
    }
    return int(text.size());
}

QPlainTextEdit *composerField(const QString &objectName, const QString &placeholder, const QString &text, int maxLines)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setTabChangesFocus(true);
    alignLinesToStart(field);
    field->setPlainText(text);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * 4 + 22);
    field->setMaximumHeight(line * maxLines + 22);
    setThemedStyleSheet(field, [] {
        return QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }"
                              "QPlainTextEdit:focus { border: 1.4px solid %3; }")
            .arg(argbHex(QColor::fromRgba(AppColors::surface)), argbHex(QColor::fromRgba(AppColors::outline)),
                 argbHex(QColor::fromRgba(AppColors::brand)));
    });
    return field;
}

void countPlainTextLength(QPlainTextEdit *edit, QLabel *counter, int maxLength)
{
    const auto count = [edit, counter, maxLength] {
        const int length = capPlainTextLength(edit, maxLength);
        counter->setText(QStringLiteral("%1/%2").arg(length).arg(maxLength));
    };
    // With the counter as context, the connection ends when either widget is destroyed, so the
    // captured pointers aren't used after that.
    QObject::connect(edit, &QPlainTextEdit::textChanged, counter, count);
    // The signal reports later edits only; text already in the field is cut and counted here.
    count();
    // The counter reads with the field: a message never stands over it.
    MySnackBar::keepClear(counter);
}

void focusWhenPlaced(QPlainTextEdit *edit)
{
    // A zero timer fires once control is back in the event loop, after the caller has finished its
    // layout work.
    QTimer::singleShot(0, edit, [field = QPointer<QPlainTextEdit>(edit)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace velmora
