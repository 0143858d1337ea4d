#pragma once

// Choosing a day as a person does: the picker opened with a click, the day's cell clicked on
// its calendar. Only the days the calendar lets one tap can be chosen this way.

#include "core/utils/jalali.h"
#include "ui/widgets/jalali_calendar_widget.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/persian_date_picker_button.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QTest>

namespace velmora::test {

// Shows the day's month and clicks the day's cell.
inline void tapCalendarDay(JalaliCalendarWidget *calendar, QDate day)
{
    QVERIFY(calendar);
    QTest::qWait(200); // a view change fades in; nothing is painted at the start
    const JalaliDate j = JalaliDate::fromGregorian(day);
    calendar->setCurrentPage(j.year, j.month);
    QApplication::processEvents();
    calendar->daysView()->repaint();
    const QPoint at = calendar->cellCentre(day);
    QVERIFY2(at.x() >= 0, qPrintable(QStringLiteral("no cell for ") + day.toString(Qt::ISODate)));
    auto *view = qobject_cast<QAbstractItemView *>(calendar->daysView());
    QVERIFY(view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Opens the picker with a click and taps `day` on the calendar it shows; the calendar's
// dialog closes with the choice.
inline void pickDay(PersianDatePickerButton *button, QDate day)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(button->window());
    QVERIFY(!open.isEmpty());
    ModalSurface *surface = open.last();
    QCOMPARE(surface->objectName(), QStringLiteral("date-picker-surface"));
    QPointer<ModalSurface> alive(surface);
    tapCalendarDay(surface->content()->findChild<JalaliCalendarWidget *>(), day);
    QTRY_VERIFY(!alive || alive->isClosing());
}

} // namespace velmora::test
