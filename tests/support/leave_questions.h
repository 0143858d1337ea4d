#pragma once

// The question a form with unsaved entries asks before it goes, as the owner meets it in a
// window: its title, and an answer given with a click on one of its buttons; and a text typed
// into a form, in any script, one key press a letter.

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace test_support {

// Types `text` into the focused field of `widget`'s window as key presses that carry their
// letters (QTest's own typing knows only Latin letters).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The open confirmation dialog over `window`, or null.
inline QWidget *openQuestion(QWidget *window)
{
    for (QWidget *dialog : window->findChildren<QWidget *>(QStringLiteral("confirm-dialog")))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// The title of the open question; empty while none is open.
inline QString questionTitle(QWidget *window)
{
    QWidget *dialog = openQuestion(window);
    auto *title = dialog ? dialog->findChild<QLabel *>(QStringLiteral("confirm-dialog-title")) : nullptr;
    return title ? title->text() : QString();
}

// Answers the open question with a click: `leave` on its confirm button, else on the one that
// stays. False when no question is open.
inline bool answerQuestion(QWidget *window, bool leave)
{
    QWidget *dialog = openQuestion(window);
    auto *button = dialog ? dialog->findChild<QAbstractButton *>(leave ? QStringLiteral("confirm-dialog-confirm")
                                                                       : QStringLiteral("confirm-dialog-cancel"))
                          : nullptr;
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace test_support
