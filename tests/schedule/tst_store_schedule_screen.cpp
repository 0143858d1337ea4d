/*
 * Drives the schedule screen of one store in a shown window, on top of SimClient. Fixture connects
 * the client's api to a repository, the repository to a cubit and the cubit to the screen, and
 * replaces the time picker with one that answers from a field. Tests wait for the load, press
 * widgets found by object name, then wait for the labels, cubit state, snack bar or recorded
 * requests to show the result. An answer set with answerNext has to be queued before the action
 * that sends its request. Along the way some tests store pictures of the window.
 */
#include "owner_sim_client.h"
#include "support/event_waits.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "core/utils/jalali.h"
#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/data/store_schedule_repository_impl.h"
#include "features/stores/domain/store_schedule_texts.h"
#include "features/stores/view/store_schedule_screen.h"
#include "support/calendar_pick.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/persian_date_picker_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace velmora;
using namespace sim_client;
namespace T = schedule_texts;

namespace {

// The folder for the pictures comes from the build as a macro, which has to be a string literal
// for QStringLiteral to accept it.
const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

// Holds everything one test needs, so no schedule or edit passes from one test to the next. The
// screen's picker callback keeps a pointer to the fixture, so a Fixture must stay where it was
// built.
struct Fixture : SimClient {
    StoreScheduleRepositoryImpl repository{*api};
    // Declared after the repository, so it is destroyed first: the screen and its cubit are gone
    // before the repository they were built on.
    std::unique_ptr<QWidget> window;
    // Owned by the window, which becomes its parent through the layout. It must not be deleted on
    // its own.
    StoreScheduleScreen *screen = nullptr;
    // The picker's next answer; empty stands for a cancelled pick. It is not used up by a pick, so
    // a test has to change or reset it itself.
    std::optional<QTime> nextPick;
    // The time each picker was opened at, in order of opening, cancelled ones included.
    QList<QTime> pickerOpenedAt;

    explicit Fixture(bool canManage = true, QSize size = {1280, 900}, const std::function<void(Fixture &)> &prepare = {})
    {
        // Runs before the screen exists, so an answer queued here is in place for the very first
        // load.
        if (prepare)
            prepare(*this);
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new StoreScheduleScreen(std::make_unique<StoreScheduleCubit>(repository, kZoneStore), canManage);
        screen->setTimePicker([this](QWidget *, QTime initial) { return pick(this, initial); });
        layout->addWidget(screen);
        window->show();
        // A window that is not exposed in time only gives a warning; the test goes on and its own
        // checks decide.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
    }

    // A static coroutine that takes the fixture as a parameter: parameters are copied into the
    // coroutine frame, while the captures of a lambda coroutine live only as long as the lambda
    // object.
    static QCoro::Task<std::optional<QTime>> pick(Fixture *f, QTime initial)
    {
        f->pickerOpenedAt << initial;
        co_return f->nextPick;
    }

    // Both the state and the page are checked, as a ready state alone does not tell that the stack
    // has turned to the schedule, its page 2. Tests wait for this before they look up widgets of
    // the week.
    bool loaded() const
    {
        return screen->cubit().state().status == StoreScheduleStatus::ready
               && screen->findChild<QStackedWidget *>()->currentIndex() == 2;
    }
    // Searches from the window, not the screen, so that dialogs and sheets opened over the screen
    // are found too. Returns null when no child has both the name and the type.
    template <typename W>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }
    // Gives a placeholder text when the label is missing, so that QTRY_COMPARE can keep polling
    // and a failure prints something readable. Weekdays count from 0 for Sunday to 6 for Saturday.
    QString summary(int weekday) const
    {
        auto *l = find<QLabel>(QStringLiteral("store-schedule-day-%1-summary").arg(weekday));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Empty while no snack bar is shown, which lets a test poll for a message that has yet to
    // appear.
    QString snack() const
    {
        QWidget *bar = MySnackBar::current(window.get());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
        return label ? label->text() : QString();
    }
    void save(const QString &name)
    {
        // Handles pending layout and paint events first, so that the picture shows the state just
        // checked. A picture that cannot be stored gives a warning and does not fail the test.
        QApplication::processEvents();
        QDir().mkpath(kScreens);
        const QString path = kScreens + u'/' + name + QStringLiteral(".png");
        if (!window->grab().save(path))
            qWarning("could not save %s", qPrintable(path));
    }
};

// The surface opened last, or null when none is open; tests use it to see whether a dialog or
// sheet is up.
ModalSurface *topSurface(QWidget *window)
{
    const auto open = ModalSurface::openSurfaces(window);
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace

class TestStoreScheduleScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        // Without animations a picture taken right after a surface opens does not catch it
        // halfway. Qt Test calls this function once, before the first test.
        ModalSurface::setAnimationsEnabled(false);
    }

    void showsTheWeekInPageOrder()
    {
        // The page starts the week on Saturday, so weekday 6 comes before 0.
        QCOMPARE(StoreScheduleScreen::pageOrder(), (QList<int>{6, 0, 1, 2, 3, 4, 5}));
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QCOMPARE(f.find<QLabel>(QStringLiteral("store-schedule-day-6-title"))->text(), QStringLiteral("شنبه"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("store-schedule-day-0-title"))->text(), QStringLiteral("یکشنبه"));
        QCOMPARE(f.summary(0), QStringLiteral("11:00 تا 16:00، 18:00 تا 23:30"));
        // The second shift ends at 02:00, before its start at 18:00, so the summary adds "next
        // day" and the shift row shows its night mark.
        QCOMPARE(f.summary(4), QStringLiteral("11:00 تا 16:00، 18:00 تا 02:00 روز بعد"));
        auto *night = f.find<QWidget>(QStringLiteral("store-schedule-day-4-shift-1-night"));
        QVERIFY(night);
        QVERIFY(night->isVisible());
        QCOMPARE(f.find<QLabel>(QStringLiteral("store-schedule-day-0-shift-0-provider"))->text(), T::kByStore);
        // Saturday stands above Sunday.
        auto *saturday = f.find<QWidget>(QStringLiteral("store-schedule-day-6"));
        auto *sunday = f.find<QWidget>(QStringLiteral("store-schedule-day-0"));
        QVERIFY(saturday->mapTo(f.window.get(), QPoint()).y() < sunday->mapTo(f.window.get(), QPoint()).y());
        QVERIFY(!f.find<QWidget>(QStringLiteral("store-schedule-platform-notice"))->isVisible());
        QVERIFY(f.find<QWidget>(QStringLiteral("store-schedule-bottom-bar"))->isVisible());
        const QString date = f.find<QLabel>(QStringLiteral("store-schedule-exception-0-date"))->text();
        // The exception in the client's data lies 12 days ahead of today, so the expected text is
        // worked out from the current date and not written down.
        QCOMPARE(date, toPersianDigits(formatJalaliNumeric(QDate::currentDate().addDays(12))));
        QCOMPARE(f.find<QLabel>(QStringLiteral("store-schedule-exception-0-reason"))->text(), QStringLiteral("تعطیلی رسمی"));
        f.save(QStringLiteral("schedule-wide"));
    }

    // From 850 pixels of available width the week stands beside the side column.
    void switchesColumnsAt850()
    {
        Fixture f(true, {1000, 900});
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // Crosses the limit in both directions: 850 is the smallest width with two columns, 849
        // the largest with one.
        for (int target : {850, 849, 850}) {
            // The available width is not the window's width, so the window is corrected by the
            // difference until the target is met. With 960 available in a window of 1000, a target
            // of 850 asks for 890. A few rounds are allowed because a change of layout can change
            // the difference.
            for (int i = 0; i < 4 && f.screen->availableWidth() != target; ++i) {
                f.window->resize(f.window->width() + target - f.screen->availableWidth(), 900);
                QApplication::processEvents();
            }
            QCOMPARE(f.screen->availableWidth(), target);
            QCOMPARE(f.screen->isTwoColumn(), target >= 850);
            auto *week = f.find<QWidget>(QStringLiteral("store-schedule-week"));
            auto *side = f.find<QWidget>(QStringLiteral("store-schedule-side"));
            // The geometry becomes valid once the layout has given the week a size; positions read
            // earlier would mean nothing.
            QTRY_VERIFY(week->geometry().isValid());
            if (target >= 850) {
                QVERIFY(week->x() > side->x()); // the week on the right
                QCOMPARE(week->y(), side->y());
            } else {
                QVERIFY(side->y() < week->y()); // the side column first
            }
        }
        f.window->resize(420, 800);
        QTRY_VERIFY(!f.screen->isTwoColumn());
        // Gives the layout of the narrow page time to settle before widths are compared.
        QTest::qWait(30);
        // Nothing wider than the page: no sideways scrolling.
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("store-schedule-area"))->width() <= f.screen->availableWidth());
        f.save(QStringLiteral("schedule-narrow"));
    }

    void readOnlyForPlatformDelivery_data()
    {
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<bool>("serverLets");
        // Either side alone is enough to lock the page: here the screen is told that the store may
        // not manage its schedule, though the server would allow it.
        QTest::newRow("platform delivers") << false << true;
        QTest::newRow("server refuses") << true << false;
        QTest::newRow("editable") << true << true;
    }
    void readOnlyForPlatformDelivery()
    {
        QFETCH(bool, canManage);
        QFETCH(bool, serverLets);
        Fixture f(canManage, {1280, 900}, [serverLets](Fixture &fx) {
            // Only the refusing row replaces the first answer. Its days list is empty, yet the
            // switch of day 0 is pressed below, so the screen has to build that day without data
            // from the server.
            if (!serverLets)
                fx.answerNext("GET", QStringLiteral("stores/101/schedule"),
                              Json{{"status", 1}, {"data", Json::parse(R"({"can_seller_manage": false, "days": []})")}});
        });
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        const bool editable = canManage && serverLets;
        QCOMPARE(f.screen->isEditable(), editable);
        QCOMPARE(f.find<QWidget>(QStringLiteral("store-schedule-platform-notice"))->isVisible(), !editable);
        QCOMPARE(f.find<QWidget>(QStringLiteral("store-schedule-area"))->isEnabled(), editable);
        // The graphics effect is what fades the page; it must be absent, not just weak, when the
        // page can be edited.
        QCOMPARE(f.find<QWidget>(QStringLiteral("store-schedule-area"))->graphicsEffect() != nullptr, !editable);
        QCOMPARE(f.find<QWidget>(QStringLiteral("store-schedule-bottom-bar"))->isVisible(), editable);
        // A press on a faded switch changes nothing.
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("store-schedule-day-0-open")), Qt::LeftButton);
        // In the editable row the same press must count as an edit, which proves that the press
        // really reaches the switch.
        QCOMPARE(f.screen->cubit().state().hasUnsavedChanges, editable);
        if (!editable && canManage == false)
            f.save(QStringLiteral("schedule-read-only"));
    }

    void closesAndOpensDays()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("store-schedule-day-5-open")), Qt::LeftButton);
        QTRY_COMPARE(f.summary(5), T::kClosedDay);
        // The line for a closed day is waited for before its text is read, since find() returns
        // null until it has been built.
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("store-schedule-day-5-closed")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("store-schedule-day-5-closed"))->text(), T::kClosedDayLine);
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("store-schedule-day-5-open")), Qt::LeftButton);
        QTRY_COMPARE(f.summary(5), QStringLiteral("09:00 تا 23:00"));
        // Closing and opening again still counts as an edit; the second press does not take the
        // first one back.
        QVERIFY(f.screen->cubit().state().hasUnsavedChanges);
    }

    void limitsShiftsADay()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // Day 0 starts with two shifts and this store allows three, so one more can be added.
        // Shift names count from 0, which makes the new one shift-2.
        auto *add = f.find<QPushButton>(QStringLiteral("store-schedule-day-0-add"));
        QCOMPARE(add->text(), T::kAddShift);
        QVERIFY(add->isEnabled());
        add->click();
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("store-schedule-day-0-shift-2")));
        // Looked up again, so that the check does not depend on the old button outliving the
        // change to the day.
        add = f.find<QPushButton>(QStringLiteral("store-schedule-day-0-add"));
        QCOMPARE(add->text(), QStringLiteral("حداکثر 3 شیفت"));
        QVERIFY(!add->isEnabled());
        f.find<QToolButton>(QStringLiteral("store-schedule-day-0-shift-1-remove"))->click();
        // Removing shift 1 takes away 18:00 to 23:30. The added shift keeps its place after the
        // first although it starts earlier: the list is not sorted by time. Its 09:00 to 17:00 are
        // the times a new shift starts with.
        QTRY_COMPARE(f.summary(0), QStringLiteral("11:00 تا 16:00، 09:00 تا 17:00"));
    }

    // A time button opens the picker at its time; the picked time goes into the shift.
    void picksTimes()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        f.nextPick = QTime(22, 0);
        f.find<QPushButton>(QStringLiteral("store-schedule-day-1-shift-0-start"))->click();
        // With the start moved to 22:00 the end at 16:00 is the earlier of the two, so the shift
        // now runs into the next day.
        QTRY_COMPARE(f.summary(1), QStringLiteral("22:00 تا 16:00 روز بعد، 18:00 تا 23:30"));
        QCOMPARE(f.pickerOpenedAt.value(0), QTime(11, 0));
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("store-schedule-day-1-shift-0-night")));
        f.nextPick.reset(); // cancelled
        f.find<QPushButton>(QStringLiteral("store-schedule-day-1-shift-0-end"))->click();
        // A cancelled pick changes no text, so the number of openings is the only sign that the
        // picker was shown and has been answered.
        QTRY_COMPARE(f.pickerOpenedAt.size(), 2);
        QCOMPARE(f.pickerOpenedAt.value(1), QTime(16, 0));
        QCOMPARE(f.summary(1), QStringLiteral("22:00 تا 16:00 روز بعد، 18:00 تا 23:30"));
        f.nextPick = QTime(23, 45);
        f.find<QPushButton>(QStringLiteral("store-schedule-day-1-shift-0-end"))->click();
        // 23:45 is later than 22:00, so the "next day" note goes away again. The shift now
        // overlaps 18:00 to 23:30, which picking a time does not prevent.
        QTRY_COMPARE(f.summary(1), QStringLiteral("22:00 تا 23:45، 18:00 تا 23:30"));
    }

    void savesWithTheButton()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("store-schedule-activation-switch")), Qt::LeftButton);
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("store-schedule-activation-subtitle"))->text(), T::kActivationOff);
        // Queued before the press on save. The data in the answer is an empty object, and the save
        // must still end as done.
        f.answerNext("PUT", QStringLiteral("stores/101/schedule"), 200,
                     QByteArray::fromStdString(Json{{"status", 1}, {"data", Json::object()}}.dump()), 300);
        f.find<QPushButton>(QStringLiteral("store-schedule-save"))->click();
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("store-schedule-saving"))->isVisible());
        // The button stays off while a save is under way, so a second press cannot send a second
        // request.
        QVERIFY(!f.find<QPushButton>(QStringLiteral("store-schedule-save"))->isEnabled());
        f.save(QStringLiteral("schedule-saving"));
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), T::kSaved, test_support::kEventWaitMs);
        QVERIFY(!f.find<QWidget>(QStringLiteral("store-schedule-saving"))->isVisible());
        // A finished save clears the mark for unsaved edits, so leaving the screen afterwards asks
        // nothing.
        QVERIFY(!f.screen->cubit().state().hasUnsavedChanges);
    }

    void showsSaveFailures()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // No edit comes first, so this also shows that an unchanged schedule can be sent. The
        // message of the refusal is shown word for word.
        f.answerNext("PUT", QStringLiteral("stores/101/schedule"), 403, R"({"message": "ویرایش مجاز نیست"})");
        f.find<QPushButton>(QStringLiteral("store-schedule-save"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), QStringLiteral("ویرایش مجاز نیست"), test_support::kEventWaitMs);
        // A check failure is reported only as the result.
        f.screen->cubit().removeInterval(2, 0);
        // After the first removal the next shift has moved to index 0, so the same call takes it
        // too. Day 2 is then open without a shift, which the check before saving refuses.
        f.screen->cubit().removeInterval(2, 0);
        f.find<QPushButton>(QStringLiteral("store-schedule-save"))->click();
        QTRY_COMPARE(f.snack(), T::kOpenDayWithoutShift);
    }

    void asksBeforeLeavingWithEdits()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // The screen does not close itself but asks its owner to through this signal, so the spy's
        // count tells whether leaving was granted.
        QSignalSpy closing(f.screen, &StoreScheduleScreen::closeRequested);
        f.screen->cubit().setDayClosed(3, true);

        f.find<QToolButton>(QStringLiteral("store-schedule-back"))->click();
        QTRY_VERIFY(topSurface(f.window.get()));
        QCOMPARE(f.find<QLabel>(QStringLiteral("confirm-dialog-title"))->text(), T::kDiscardTitle);
        QCOMPARE(f.find<QLabel>(QStringLiteral("confirm-dialog-message"))->text(), T::kDiscardMessage);
        f.save(QStringLiteral("schedule-leave-dialog"));
        auto *stay = f.find<QPushButton>(QStringLiteral("confirm-dialog-cancel"));
        QCOMPARE(stay->text(), T::kKeepEditing);
        stay->click();
        QTRY_VERIFY(!topSurface(f.window.get()));
        // Leaves time for a signal that should not come; without the wait a late one would slip
        // past the count of 0.
        QTest::qWait(20);
        QCOMPARE(closing.count(), 0);
        QVERIFY(f.screen->cubit().state().hasUnsavedChanges);

        f.find<QToolButton>(QStringLiteral("store-schedule-back"))->click();
        QTRY_VERIFY(topSurface(f.window.get()));
        auto *leave = f.find<QPushButton>(QStringLiteral("confirm-dialog-confirm"));
        QCOMPARE(leave->text(), T::kLeaveWithoutSaving);
        leave->click();
        QTRY_COMPARE(closing.count(), 1);
        // Leaving drops the edits, and the next check makes sure that none of them was sent.
        QVERIFY(!f.screen->cubit().state().hasUnsavedChanges);
        QVERIFY(f.requests("PUT", QStringLiteral("stores/101/schedule")).isEmpty());
    }

    void leavesAtOnceWithoutEdits()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QSignalSpy closing(f.screen, &StoreScheduleScreen::closeRequested);
        // Escape takes the same way out as the back button, but without edits the signal comes
        // with no dialog in between.
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QTRY_COMPARE(closing.count(), 1);
        QVERIFY(!topSurface(f.window.get()));
    }

    void addsAndDeletesClosedDays()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // Returns once the sheet is up, so that its widgets can be looked up right after the call.
        auto open = [&f] {
            f.find<QPushButton>(QStringLiteral("store-schedule-add-exception"))->click();
            QTRY_VERIFY(topSurface(f.window.get()));
        };
        open();
        auto *submit = f.find<QPushButton>(QStringLiteral("store-schedule-exception-submit"));
        // A date is required: the button is off until a day is picked and goes off again when the
        // day is cleared.
        QVERIFY(!submit->isEnabled());
        auto *picker = f.find<PersianDatePickerButton>(QStringLiteral("store-schedule-exception-date"));
        // The picker accepts yesterday; a past day is refused only on submit, and then no request
        // goes out.
        velmora::test::pickDay(picker, QDate::currentDate().addDays(-1));
        QTRY_VERIFY(submit->isEnabled());
        QCOMPARE(picker->selectedDate(), std::optional<QDate>(QDate::currentDate().addDays(-1)));
        QVERIFY(picker->clearButton()->isVisible());
        QTest::mouseClick(picker->clearButton(), Qt::LeftButton);
        QVERIFY(!submit->isEnabled());
        velmora::test::pickDay(picker, QDate::currentDate().addDays(-1));
        QTRY_VERIFY(submit->isEnabled());
        submit->click();
        QTRY_COMPARE(f.snack(), T::kPastException);
        QVERIFY(f.requests("PUT", QStringLiteral("stores/101/schedule/exceptions")).isEmpty());

        open();
        const QDate day = QDate::currentDate().addDays(3);
        velmora::test::pickDay(f.find<PersianDatePickerButton>(QStringLiteral("store-schedule-exception-date")), day);
        QLineEdit *reason = f.find<AppTextField>(QStringLiteral("store-schedule-exception-reason"))->lineEdit();
        // The spaces at both ends must be gone from the reason that is sent.
        reason->setText(QStringLiteral("  تعمیرات آشپزخانه  "));
        // Takes away the message about the past day, which would otherwise be in the picture.
        MySnackBar::hideCurrent(f.window.get());
        f.save(QStringLiteral("schedule-exception-sheet"));
        f.find<QPushButton>(QStringLiteral("store-schedule-exception-submit"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), T::kExceptionAdded, test_support::kEventWaitMs);
        // Nothing was sent for the refused day, so the first recorded request is the one for this
        // day.
        const Json sent = SimClient::bodyOf(f.requests("PUT", QStringLiteral("stores/101/schedule/exceptions")).value(0));
        QVERIFY(sent["reason"] == "تعمیرات آشپزخانه");
        // Sorted by date: the new day (in 3 days) before the seed's (in 12).
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("store-schedule-exception-0-reason"))->text(), QStringLiteral("تعمیرات آشپزخانه"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("store-schedule-exception-1-reason"))->text(), QStringLiteral("تعطیلی رسمی"));

        // Dismissing the sheet adds nothing.
        open();
        // Closes the sheet directly, without a press on submit.
        topSurface(f.window.get())->done();
        QTRY_VERIFY(!topSurface(f.window.get()));

        f.find<QToolButton>(QStringLiteral("store-schedule-exception-0-delete"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), T::kExceptionDeleted, test_support::kEventWaitMs);
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("store-schedule-exception-0-reason"))->text(), QStringLiteral("تعطیلی رسمی"));
        // The remaining exception has moved up to index 0, so no row with index 1 may be left
        // behind.
        QVERIFY(!f.find<QWidget>(QStringLiteral("store-schedule-exception-1")));
        // Still one request of this kind: neither the dismissed sheet nor the deletion sent
        // another.
        QCOMPARE(f.requests("PUT", QStringLiteral("stores/101/schedule/exceptions")).size(), 1);
    }

    void keepsTheScheduleWhenAReloadFails()
    {
        Fixture f(true, QSize(900, 700));
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // Queued only after the first load has finished, so the failure hits the reload.
        f.answerNext("GET", QStringLiteral("stores/101/schedule"), 500, R"({"message": "خطای سرور"})");
        // Runs an event loop until the load is done, so the checks below need no polling.
        QCoro::waitFor(f.screen->cubit().load());
        QCOMPARE(f.screen->findChild<QStackedWidget *>()->currentIndex(), 2);
        QCOMPARE(f.snack(), QStringLiteral("خطای سرور"));
    }

    void offersARetryWhenNothingLoaded()
    {
        // Here the very first load fails, so there is no schedule to keep and the stack turns to
        // page 1, which holds the retry button.
        Fixture f(true, QSize(900, 700), [](Fixture &fx) {
            fx.answerNext("GET", QStringLiteral("stores/101/schedule"), 500, R"({"message": "خطای سرور"})");
        });
        auto *stack = f.screen->findChild<QStackedWidget *>();
        QTRY_COMPARE_WITH_TIMEOUT(stack->currentIndex(), 1, test_support::kEventWaitMs);
        QVERIFY(!f.find<QWidget>(QStringLiteral("store-schedule-bottom-bar"))->isVisible());
        f.save(QStringLiteral("schedule-load-failed"));
        // The queued failure was meant for one request, so the retry gets the client's normal
        // answer.
        f.find<QPushButton>(QStringLiteral("store-schedule-retry"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
    }
};

// Widgets need a full QApplication, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(TestStoreScheduleScreen)
#include "tst_store_schedule_screen.moc"
