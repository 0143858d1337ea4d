/*
 * Drives the date button, the Jalali calendar and the numeric and clock time pickers with
 * simulated mouse and key events, and checks what they show and give back. The date tests put a
 * button or a calendar into a window, click, and read the signals and the page shown. The time
 * tests start the dialog through openTimeDialog and hold its result in a shared outcome, whose
 * done flag tells whether the dialog is still waiting; the clock dial opens from that dialog and
 * hands its time to the dialog's fields. Each test builds its own widgets, so nothing passes from
 * one to the next, but prepareKit has to run before them all.
 */
#include "kit_test_support.h"

#include "core/utils/jalali.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/clock_time_picker.h"
#include "ui/widgets/jalali_calendar_widget.h"
#include "ui/widgets/numeric_time_picker.h"
#include "ui/widgets/persian_date_picker_button.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;

namespace {

// The layout hands the button to the window, which deletes it, so callers keep a plain pointer.
// The stretch below takes the spare height and leaves the button its own, which a test measures;
// handling the pending events lets the layout settle before anything is clicked.
PersianDatePickerButton *placeButton(QWidget *window, bool prominent)
{
    auto *column = new QVBoxLayout(window);
    auto *button = new PersianDatePickerButton(QStringLiteral("تاریخ شروع"), prominent);
    column->addWidget(button);
    column->addStretch(1);
    QApplication::processEvents();
    return button;
}

// Gives two results: the fields to type into, and through outcome the pending answer of the
// dialog. The pointer is null when no surface is open or when its content is another widget, so a
// caller can tell a dialog that did not open from one that did.
NumericTimePicker *openTimeDialog(QWidget *window, std::shared_ptr<test::Outcome<std::optional<QTime>>> *outcome)
{
    *outcome = test::start(showNumericTimePicker(window));
    // The picker is the content of the surface on top, so this has to be asked before another
    // dialog opens above it.
    ModalSurface *s = test::topSurface(window);
    return s ? qobject_cast<NumericTimePicker *>(s->content()) : nullptr;
}

// Whether the chevron drawn on a button points right: the tip row of dark pixels lies
// further right than the rows at the chevron's ends.
bool pointsRight(QWidget *button)
{
    // The picture is cut out of the window, with the button's corner mapped to window coordinates,
    // so the arrow is seen over the background it really stands on. The scan below compares
    // positions within this one picture, so its scale does not matter.
    const QImage image = button->window()->grab(QRect(button->mapTo(button->window(), QPoint()), button->size())).toImage();
    QList<QPair<int, double>> rows; // y, mean x of dark pixels
    for (int y = 0; y < image.height(); ++y) {
        double sum = 0;
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 140) {
                // Dark pixels at x 10 and 12 give a sum of 22 over 2, a mean of 11 for the row.
                sum += x;
                ++n;
            }
        // Rows without a dark pixel are left out, which avoids dividing by zero and makes the
        // first and last entries the ends of the arrow and not of the button.
        if (n)
            rows.append({y, sum / n});
    }
    // Two ends and a middle need three rows. With fewer the answer is false, the same as for an
    // arrow pointing left.
    if (rows.size() < 3)
        return false;
    // With nine rows the middle is entry 4. Row means of 8 at the ends and 12 in the middle are an
    // arrow pointing right; 12 at the ends and 8 in the middle give false.
    const double middle = rows[rows.size() / 2].second;
    return middle > rows.first().second && middle > rows.last().second;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending runs once for each row, so the
// two names have to change together.
class TestPickers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    void plainButtonShowsLabelThenDate()
    {
        // The same button is read before and after a date is set: the label gives way to the date,
        // and the clear button appears along with it.
        auto window = test::makeWindow(500, 400);
        PersianDatePickerButton *button = placeButton(window.get(), false);
        QCOMPARE(button->displayedText(), QStringLiteral("تاریخ شروع"));
        QVERIFY(!button->clearButton()->isVisible());
        button->setSelectedDate(QDate(2024, 9, 26));
        // 1 Mehr 1403 is 22 September 2024, so 26 September is the fifth.
        QCOMPARE(button->displayedText(), QStringLiteral("5 مهر 1403"));
        QVERIFY(button->clearButton()->isVisible());
        // Measured while the date and the clear button are both showing, so neither may stretch
        // the button.
        QCOMPARE(button->height(), 55);
    }

    void clearDoesNotOpenTheCalendar()
    {
        auto window = test::makeWindow(500, 400);
        PersianDatePickerButton *button = placeButton(window.get(), true);
        button->setSelectedDate(QDate(2024, 9, 26));
        QSignalSpy cleared(button, &PersianDatePickerButton::cleared);
        // The clear button lies inside the date button. Were its click to reach the button around
        // it as well, the calendar would open, and the check for open surfaces below would catch
        // that.
        QTest::mouseClick(button->clearButton(), Qt::LeftButton);
        QCOMPARE(cleared.count(), 1);
        QVERIFY(ModalSurface::openSurfaces(window.get()).isEmpty());
        // It keeps no choice of its own: the caller clears it.
        QVERIFY(button->selectedDate().has_value());
    }

    void pressOpensTheCalendarAndADayIsChosen()
    {
        auto window = test::makeWindow(800, 700);
        PersianDatePickerButton *button = placeButton(window.get(), false);
        button->setSelectedDate(QDate(2024, 9, 26));
        QSignalSpy selected(button, &PersianDatePickerButton::selected);
        // Unlike the click on the clear button, this one lands on the date button itself and has
        // to bring up a surface holding the calendar.
        QTest::mouseClick(button, Qt::LeftButton);
        ModalSurface *s = test::topSurface(window.get());
        QVERIFY(s);
        QCOMPARE(s->panel()->width(), 450);
        auto *calendar = s->findChild<JalaliCalendarWidget *>();
        QVERIFY(calendar);
        // It opens on the chosen month: Mehr 1403.
        QCOMPARE(calendar->yearShown(), 1403);
        QCOMPARE(calendar->monthShown(), 7);
        QCOMPARE(calendar->chosenDate(), std::optional<QDate>(QDate(2024, 9, 26)));
        // The place of a day is asked for after the pending events and a repaint, so it is read
        // from a grid that has its final size and has been drawn.
        QApplication::processEvents();
        calendar->daysView()->repaint();

        // Counting from 22 September as day 1, 30 September is day 9 and 4 October day 13. The day
        // differs from the one already chosen, so the signal cannot be passing back the old date,
        // and a Friday has to be as pickable as other days.
        const QDate target(2024, 10, 4); // 13 Mehr 1403, a Friday
        const QPoint at = calendar->cellCentre(target);
        // A negative x lies outside the view, and a click there would miss the grid and fail later
        // with a less telling message.
        QVERIFY(at.x() >= 0);
        auto *view = qobject_cast<QAbstractItemView *>(calendar->daysView());
        // An item view takes its mouse events on the viewport, and the point is counted from the
        // viewport's corner.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toDate(), target);
        // The choice is reported within the click, while the surface is given time in the event
        // loop to close.
        QTRY_VERIFY(ModalSurface::openSurfaces(window.get()).isEmpty());
    }

    void calendarIsJalaliSaturdayFirstFridayRed()
    {
        // The calendar stands alone here, without window or button, as its settings can be read
        // without showing it.
        JalaliCalendarWidget calendar;
        // The program's Jalali calendar, the one its dates are written in: Esfand 1436 has 30
        // days there (Qt's own Jalali cycle gives them to 1437).
        QCOMPARE(calendar.calendar().name(), jalaliCalendar().name());
        QVERIFY(calendar.calendar().isSolar());
        QCOMPARE(calendar.calendar().daysInMonth(12, 1436), 30);
        QCOMPARE(calendar.calendar().daysInMonth(12, 1437), 29);
        // The same leap day seen from the other side: 20 March 2058 has to read as the 30th of
        // Esfand and not as the first day of 1437.
        QCOMPARE(calendar.calendar().partsFromDate(QDate(2058, 3, 20)).day, 30);
        QCOMPARE(calendar.firstDayOfWeek(), Qt::Saturday);
        QCOMPARE(calendar.verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        QCOMPARE(calendar.layoutDirection(), Qt::RightToLeft);
        // Friday's colour serves as the measure, so the loop shows that it is Friday's alone: the
        // comparison has to be true for Friday and false for the other six days.
        const QColor red = calendar.weekdayTextFormat(Qt::Friday).foreground().color();
        for (int d = Qt::Monday; d <= Qt::Sunday; ++d) {
            const QColor c = calendar.weekdayTextFormat(Qt::DayOfWeek(d)).foreground().color();
            QCOMPARE(c == red, d == Qt::Friday);
        }
        // The header's one-letter day names come from the widget's locale, which has to be Persian
        // whatever the machine is set to.
        QCOMPARE(calendar.locale().dayName(Qt::Friday, QLocale::NarrowFormat), QStringLiteral("ج"));
    }

    // Reading starts at the right: the previous month is the right-hand arrow, pointing right.
    void previousMonthIsOnTheRight()
    {
        auto window = test::makeWindow(500, 420);
        auto *column = new QVBoxLayout(window.get());
        auto *calendar = new JalaliCalendarWidget;
        column->addWidget(calendar);
        // A month in the middle of the year leaves room on both sides, so the clicks below stay
        // within 1403.
        calendar->setCurrentPage(1403, 7);
        QApplication::processEvents();
        // These are the object names Qt gives the arrows inside QCalendarWidget. Should Qt name
        // them otherwise, the lookup gives null and the check below stops the test before the
        // pointers are used.
        auto *prev = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"));
        auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"));
        QVERIFY(prev && next);
        // Both corners are mapped to the window, as positions can be compared only in one
        // coordinate system.
        QVERIFY(prev->mapTo(window.get(), QPoint()).x() > next->mapTo(window.get(), QPoint()).x());
        QCOMPARE(pointsRight(prev), true);
        QCOMPARE(pointsRight(next), false);
        // Placement and picture say nothing of what an arrow does, so both are pressed: back from
        // 7 to 6, then twice forward over 7 to 8.
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(calendar->monthShown(), 6);
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(calendar->monthShown(), 8);
        QCOMPARE(calendar->yearShown(), 1403);
    }

    void daysOfOtherMonthsCannotBePicked()
    {
        auto window = test::makeWindow(500, 420);
        auto *column = new QVBoxLayout(window.get());
        auto *calendar = new JalaliCalendarWidget;
        column->addWidget(calendar);
        calendar->setCurrentPage(1403, 7);
        QApplication::processEvents();
        // Painted once before the cell is looked up, as in the test that picks a day.
        calendar->daysView()->repaint();
        QSignalSpy tapped(calendar, &JalaliCalendarWidget::dayTapped);
        // Column 6 of the last row is the seventh day of the last week on the page. Its rectangle
        // comes from the view itself, so the click follows the layout, whatever the size of the
        // cells.
        auto *view = qobject_cast<QAbstractItemView *>(calendar->daysView());
        // The last row always belongs to the next month for Mehr 1403 (30 days from a Monday).
        const QRect last = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 6));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, last.center());
        // Both are needed: a day could go unreported and still turn the page to its own month,
        // which would be 8.
        QCOMPARE(tapped.count(), 0);
        QCOMPARE(calendar->monthShown(), 7);
    }

    void timeFieldErrors_data()
    {
        // The columns are the typed text, the highest number allowed and the message expected,
        // where an empty message means the text is accepted. Each limit is tried at its last good
        // value and one above it, 23 and 24, then 59 and 60. An empty field counts as out of
        // range, not as zero. The message writes its zero in Persian and its maximum in Latin
        // digits.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("error");
        QTest::newRow("23 is an hour") << "23" << 23 << "";
        QTest::newRow("00") << "00" << 23 << "";
        QTest::newRow("24 is not") << "24" << 23 << "۰ تا 23";
        QTest::newRow("empty hour") << "" << 23 << "۰ تا 23";
        QTest::newRow("59 is a minute") << "59" << 59 << "";
        QTest::newRow("60 is not") << "60" << 59 << "۰ تا 59";
        QTest::newRow("empty minute") << "" << 59 << "۰ تا 59";
    }
    void timeFieldErrors()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        // QTEST compares with the "error" column of the current row, so that column needs no
        // QFETCH.
        QTEST(timeFieldError(text, max), "error");
    }

    void timeDialogStartsAtNoonAndTakesPersianDigits()
    {
        // One run covers the starting time, the change of Persian digits into Latin ones, the
        // limit of two digits and the time handed back.
        auto window = test::makeWindow();
        std::shared_ptr<test::Outcome<std::optional<QTime>>> outcome;
        NumericTimePicker *picker = openTimeDialog(window.get(), &outcome);
        QVERIFY(picker);
        QCOMPARE(picker->hourField()->text(), QStringLiteral("12"));
        QCOMPARE(picker->minuteField()->text(), QStringLiteral("00"));
        QLineEdit *hour = picker->hourField()->lineEdit();
        QCOMPARE(hour->layoutDirection(), Qt::LeftToRight);

        // Selected, the old "12" is replaced by what is typed; otherwise the field would already
        // hold its two digits.
        hour->selectAll();
        test::typeText(hour, QStringLiteral("۲۳"));
        QCOMPARE(hour->text(), QStringLiteral("23"));
        // A third digit is refused and leaves the text as it was, neither "234" nor "34".
        test::typeText(hour, QStringLiteral("۴"));
        QCOMPARE(hour->text(), QStringLiteral("23"));
        QTest::mouseClick(test::findIn<QPushButton>(window.get(), QStringLiteral("time-confirm")), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        // The minutes were never touched, so their starting "00" completes the time to 23:00.
        QCOMPARE(*outcome->value, std::optional<QTime>(QTime(23, 0)));
    }

    void invalidFieldsKeepTheDialogOpen()
    {
        // One field is too high and the other empty, and confirming has to mark both at once, not
        // stop at the first.
        auto window = test::makeWindow();
        std::shared_ptr<test::Outcome<std::optional<QTime>>> outcome;
        NumericTimePicker *picker = openTimeDialog(window.get(), &outcome);
        QLineEdit *hour = picker->hourField()->lineEdit();
        QLineEdit *minute = picker->minuteField()->lineEdit();
        hour->selectAll();
        test::typeText(hour, QStringLiteral("24"));
        minute->selectAll();
        // Deleting the selection leaves the field truly empty, which is another case than the "00"
        // it starts with.
        QTest::keyClick(minute, Qt::Key_Delete);
        QCOMPARE(minute->text(), QString());
        auto *confirm = test::findIn<QPushButton>(window.get(), QStringLiteral("time-confirm"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        // A dialog that wrongly accepted might finish a moment later, so the event loop runs for a
        // while before the flag is read.
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        QCOMPARE(picker->hourField()->errorText(), QStringLiteral("۰ تا 23"));
        QCOMPARE(picker->minuteField()->errorText(), QStringLiteral("۰ تا 59"));

        // Mending the hour alone still leaves the empty minute refusing.
        hour->selectAll();
        test::typeText(hour, QStringLiteral("9"));
        // The message goes as soon as the text is mended, before confirm is pressed again.
        QCOMPARE(picker->hourField()->errorText(), QString());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        // These are the Arabic digits, other characters than the Persian ones typed elsewhere, and
        // they are taken as well. The lone "9" needs no leading zero, so the result is 9:05.
        test::typeText(minute, QStringLiteral("٠٥"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(*outcome->value, std::optional<QTime>(QTime(9, 5)));
    }

    void clockFaceFillsTheFields()
    {
        auto window = test::makeWindow();
        std::shared_ptr<test::Outcome<std::optional<QTime>>> outcome;
        NumericTimePicker *picker = openTimeDialog(window.get(), &outcome);
        QTest::mouseClick(test::findIn<QPushButton>(window.get(), QStringLiteral("time-clock-button")), Qt::LeftButton);
        // The dial may come up only once the event loop runs, so it is waited for first and
        // fetched after that.
        QTRY_VERIFY(test::findIn<ClockDial>(window.get(), QStringLiteral("clock-dial")));
        auto *dial = test::findIn<ClockDial>(window.get(), QStringLiteral("clock-dial"));
        // The dial starts from the time in the fields, and with the hours.
        QCOMPARE(dial->time(), QTime(12, 0));
        QCOMPARE(dial->mode(), ClockDial::Mode::hours);
        // Choosing the hour turns the same dial to minutes, so the second click has to take its
        // point from the minutes mode.
        QTest::mouseClick(dial, Qt::LeftButton, {}, dial->pointFor(7, ClockDial::Mode::hours));
        QCOMPARE(dial->mode(), ClockDial::Mode::minutes);
        QTest::mouseClick(dial, Qt::LeftButton, {}, dial->pointFor(5, ClockDial::Mode::minutes));
        QCOMPARE(dial->time(), QTime(7, 5));
        QTest::mouseClick(test::findIn<QPushButton>(window.get(), QStringLiteral("clock-confirm")), Qt::LeftButton);
        // The dial's 7 and 5 arrive with two digits each, "07" and "05".
        QTRY_COMPARE(picker->hourField()->text(), QStringLiteral("07"));
        QCOMPARE(picker->minuteField()->text(), QStringLiteral("05"));
        // Confirming the clock fills the fields and no more; the time dialog still waits for its
        // own confirm.
        QVERIFY(!outcome->done);
        QTest::mouseClick(test::findIn<QPushButton>(window.get(), QStringLiteral("time-confirm")), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(*outcome->value, std::optional<QTime>(QTime(7, 5)));
    }

    void clockFaceInnerRingAndCancel()
    {
        auto window = test::makeWindow();
        std::shared_ptr<test::Outcome<std::optional<QTime>>> outcome;
        NumericTimePicker *picker = openTimeDialog(window.get(), &outcome);
        QTest::mouseClick(test::findIn<QPushButton>(window.get(), QStringLiteral("time-clock-button")), Qt::LeftButton);
        QTRY_VERIFY(test::findIn<ClockDial>(window.get(), QStringLiteral("clock-dial")));
        auto *dial = test::findIn<ClockDial>(window.get(), QStringLiteral("clock-dial"));
        // 19 has to come back as itself and not as 7, the hour twelve before it.
        QTest::mouseClick(dial, Qt::LeftButton, {}, dial->pointFor(19, ClockDial::Mode::hours));
        QCOMPARE(dial->time().hour(), 19);
        QTest::mouseClick(test::findIn<QPushButton>(window.get(), QStringLiteral("clock-cancel")), Qt::LeftButton);
        QTRY_VERIFY(!test::findIn<ClockDial>(window.get(), QStringLiteral("clock-dial")));
        // Time for a cancelled choice to reach the fields, should it do so, before they are
        // checked for the untouched 12:00.
        QTest::qWait(20);
        QCOMPARE(picker->hourField()->text(), QStringLiteral("12"));
        QCOMPARE(picker->minuteField()->text(), QStringLiteral("00"));
        QVERIFY(!outcome->done);
        // Closed without a choice, so that the pending call ends while the window is still there.
        test::topSurface(window.get())->done();
        QTRY_VERIFY(outcome->done);
    }

    void cancellingOrDismissingGivesNothing_data()
    {
        // One row for each way out that is not confirm: the cancel button, the Escape key and a
        // click beside the panel.
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("outside") << "outside";
    }
    void cancellingOrDismissingGivesNothing()
    {
        QFETCH(QString, how);
        auto window = test::makeWindow();
        std::shared_ptr<test::Outcome<std::optional<QTime>>> outcome;
        NumericTimePicker *picker = openTimeDialog(window.get(), &outcome);
        // Escape goes to the hour's line edit, so a focused field must not swallow it. The outside
        // click falls at 3,3 on the surface, near the corner of the window.
        if (how == u"cancel")
            QTest::mouseClick(test::findIn<QPushButton>(window.get(), QStringLiteral("time-cancel")), Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(picker->hourField()->lineEdit(), Qt::Key_Escape);
        else
            QTest::mouseClick(test::topSurface(window.get()), Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(outcome->done);
        // Two layers: the outcome holds the answer once the dialog has finished, and the answer is
        // itself an optional, empty when no time was chosen.
        QVERIFY(!outcome->value->has_value());
    }
};

// Makes the main function with a QApplication. The moc file has to be included after the class,
// since a Q_OBJECT class declared in a .cpp has its meta-object code compiled there.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
