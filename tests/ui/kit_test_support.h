#pragma once

#include "core/async/fire_and_forget.h"
#include "support/task_outcome.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <QCoro/QCoroTask>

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

inline ModalSurface *topSurface(QWidget *window)
{
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace velmora::test
