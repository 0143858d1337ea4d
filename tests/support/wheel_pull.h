#pragma once

// The owner's pull to refresh on a scrolled page: three notches of the wheel upward over the
// top of its content.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>

namespace test_support {

inline void pullDown(QAbstractScrollArea *area)
{
    QWidget *viewport = area->viewport();
    const QPointF at(viewport->width() / 2.0, 40);
    for (int i = 0; i < 3; ++i) {
        QWheelEvent pull(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &pull);
    }
}

} // namespace test_support
