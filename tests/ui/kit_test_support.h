#pragma once

#include "core/async/fire_and_forget.h"
#include "support/task_outcome.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <cstdlib>
#include <memory>
#include <optional>

namespace velmora::test {

// Every kit test runs with the real theme and without animations.
inline void prepareKit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    applyAppTheme(*qApp);
    ModalSurface::setAnimationsEnabled(false);
}

// A shown top-level window of the given size, the host of modals and snack bars.
inline std::unique_ptr<QWidget> makeWindow(int width = 1000, int height = 700)
{
    auto w = std::make_unique<QWidget>();
    w->resize(width, height);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

template <typename T>
T *findIn(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// Types text as key presses, one character at a time; QTest::keyClicks knows only ASCII.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into whatever has the focus now, as a person at the keyboard does; the focus is the
// program's to set. Returns the widget typed into (null when nothing has the focus).
inline QWidget *typeIntoFocus(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus)
        typeText(focus, text);
    return focus;
}

// Puts the text on the system clipboard and presses Ctrl+V in the widget.
inline void pasteInto(QWidget *widget, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// Turns the mouse wheel over the middle of the widget (`notches` steps, positive towards the end
// of a page). The event enters at the window, as the system's does: the window finds the widget
// under the pointer, and a widget that ignores the wheel passes it on to its parents.
inline void wheelOver(QWidget *widget, int notches)
{
    QWidget *top = widget->window();
    for (int i = 0; i < std::abs(notches); ++i) {
        // Where the widget is now: a page that scrolled moved it.
        const QPoint local = widget->rect().center();
        const QPointF inWindow = widget->mapTo(top, local);
        const QPointF global = widget->mapToGlobal(local);
        QWheelEvent wheel(inWindow, global, QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(top->windowHandle(), &wheel);
        QCoreApplication::processEvents();
    }
}

// Chooses a row of a drop-down as a person does: a click opens its list (on the arrow, for one
// that can be typed into), the arrow keys go to the row and Enter takes it. False when the list
// did not open or close, or the row was not taken.
inline bool chooseInDropDown(QComboBox *box, int row)
{
    QPoint at = box->rect().center();
    if (box->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        at = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
    }
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 2000))
        return false;
    int current = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    for (; current < row; ++current)
        QTest::keyClick(list, Qt::Key_Down);
    for (; current > row; --current)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    return QTest::qWaitFor([list] { return !list->isVisible(); }, 2000) && box->currentIndex() == row;
}

inline ModalSurface *topSurface(QWidget *window)
{
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace velmora::test
