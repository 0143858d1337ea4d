/*
 * Drives the store widgets in shown windows with clicks, keys and pastes, and checks what they
 * show and what they send. A press travels from the widget through the cubit and the scripted
 * repository to a simulated server, and the tests look at several of those points. Answers are
 * scripted before the call that consumes them; hold() freezes an operation so the state in between
 * can be inspected, and release() lets it finish. Widgets react asynchronously, so results are
 * awaited with QTRY macros or QCoro::waitFor. Where a test has both a fixture and a window, the
 * fixture is declared first, so the widgets are destroyed while their cubit still exists.
 */
#include "support/calendar_pick.h"
#include "store_test_support.h"

#include "core/async/fire_and_forget.h"
#include "features/stores/domain/store_settings_validation.h"
#include "features/stores/domain/texts.h"
#include "ui/widgets/progress_button.h"
#include "features/stores/view/store_close_bottom_sheet.h"
#include "features/stores/view/store_screen.h"
#include "features/stores/view/store_status_action_button.h"
#include "features/stores/view/switch_stores_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/jalali_calendar_widget.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/section_form_widget.h"
#include "core/utils/jalali.h"

#include "support/phone_paste_cases.h"
#include "support/task_outcome.h"
#include "ui/kit_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace stores_test;
using Op = ScriptedStoresRepository::Op;

namespace {

// The macro comes from the build and has to expand to a string literal, since QStringLiteral
// accepts nothing else. save() creates the directory when it first needs it.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// The window has no parent, so the returned pointer is its sole owner, and widgets parented to it
// go when the test's scope ends. A window that is not exposed in time gives only a warning: the
// test carries on, and later checks of visibility or size may then fail for that reason.
std::unique_ptr<QWidget> makeWindow(int width, int height = 760)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("test-window"));
    w->resize(width, height);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

using velmora::test::topSurface;

// Searches the whole subtree by object name and by type, so asking for the wrong T gives null just
// as a wrong name does. A null root also gives null, which lets callers pass the result of a
// failed lookup straight on to click().
template <typename T>
T *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// Returns an empty string both when no bar is up and when it has no message label, so a comparison
// with an expected text fails cleanly instead of dereferencing null.
QString snackText(QWidget *context)
{
    QWidget *bar = MySnackBar::current(context);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
    return label ? label->text() : QString();
}

// Opens the close sheet over the window and gives it once it is shown.
StoreCloseBottomSheet *openSheet(QWidget *window, ActiveStoreCubit &cubit)
{
    // The task is not awaited here, because the caller has to go on and press things in the sheet
    // while it is open. The event pass afterwards lets the surface come up before it is looked
    // for.
    fireAndForget(StoreCloseBottomSheet::show(window, cubit), QStringLiteral("test.sheet"));
    QApplication::processEvents();
    ModalSurface *surface = topSurface(window);
    // Null if no surface came up or if it holds some other content; a test that uses the result
    // unchecked relies on the sheet being there.
    return surface ? qobject_cast<StoreCloseBottomSheet *>(surface->content()) : nullptr;
}

// The store screen filling a window of 900 px, as the settings section shows it.
struct ShownStoreScreen {
    // Must stay declared before screen: members are initialised in declaration order, and the
    // constructor passes window.get() as the parent. The window also owns the screen, which is why
    // screen is a plain pointer that nobody deletes.
    std::unique_ptr<QWidget> window = makeWindow(900);
    StoreScreen *screen;
    explicit ShownStoreScreen(ActiveStoreCubit &cubit)
        : screen(new StoreScreen(cubit, window.get()))
    {
        // No layout manages the screen here, so it gets the window's size by hand. It also needs
        // its own show(), because a child created after its parent was shown stays hidden.
        screen->resize(window->size());
        screen->show();
    }
};

// Empties a field as a person does: a click into it, select all, delete.
void clearByKeys(QLineEdit *field)
{
    // The click gives the field the focus. Real key events matter here: QLineEdit emits textEdited
    // for them but not for clear() or setText(), so code that listens for a user's edits runs as
    // it would in use.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
}

// The null check returns from this helper only, not from the test that called it. A missing button
// is recorded as a failure, yet by default the calling test runs on to its next line.
void click(QAbstractButton *button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Grabs the widget into a PNG in the screens directory, replacing a file of the same name. It
// compares nothing; it fails only if the picture cannot be written, with the path as the message.
// The event pass after the wait handles repaints still pending, so that the grab shows the final
// state.
void save(QWidget *w, const QString &name)
{
    QTest::qWait(220); // let the cross-fade end
    QApplication::processEvents();
    QDir().mkpath(screensDir);
    const QString path = screensDir + u'/' + name + QStringLiteral(".png");
    QVERIFY2(w->grab().save(path), qPrintable(path));
}

using velmora::test::Outcome;
using velmora::test::start;

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with the suffix _data
// fills the table for the slot of the same name, which then runs once per row with a fresh
// fixture.
class TestStoreViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test. Both settings are global and hold for the whole run: with
    // surface animations off, a sheet's form, size and disappearance can be checked without
    // waiting for a transition.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    // ---- the status button ----

    void buttonIsNothingWithoutAnActiveStore()
    {
        // load() is left out on purpose of the case: without it the cubit has no active store. The
        // button then takes no room at all, 0 by 0.
        CubitFixture f;
        auto window = makeWindow(900);
        auto *button = new StoreStatusActionButton(f.cubit, window.get());
        button->show();
        QCOMPARE(button->size(), QSize(0, 0));
        QVERIFY(!button->button()->isVisible());
        // The hidden button cannot be pressed, so its action is called directly. waitFor runs the
        // event loop until the task ends, which makes the two checks for nothing shown and nothing
        // sent final rather than early.
        QCoro::waitFor(StoreStatusActionButton::activate(window.get(), f.cubit));
        QVERIFY(!topSurface(window.get()));
        QVERIFY(f.sim.requestLog().isEmpty());
    }

    // Follows one button through three looks: active while the store is open, muted once it is
    // closed, and disabled without an icon while the request to open it is running.
    void buttonLookFollowsTheStore()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(900);
        auto *button = new StoreStatusActionButton(f.cubit, window.get());
        button->show();
        QCOMPARE(button->size(), QSize(40, 40));
        QCOMPARE(button->button()->property("appButtonStyle").toString(), QStringLiteral("active"));
        // The store is closed through the cubit, not through the button, so the change of look
        // shows that the button follows the cubit's state and not just its own presses.
        QVERIFY(QCoro::waitFor(f.cubit.closeStoreForever()).isSuccess);
        QCOMPARE(button->button()->property("appButtonStyle").toString(), QStringLiteral("muted"));

        // While a request runs the button waits, disabled.
        f.repo.hold(Op::open);
        click(button->button());
        // The held request keeps the answer back, so the waiting look lasts until release() and
        // can be checked without racing the reply.
        QTRY_VERIFY(f.repo.isWaiting(Op::open));
        QVERIFY(!button->button()->isEnabled());
        QVERIFY(button->button()->icon().isNull());
        f.repo.release(Op::open);
        QTRY_VERIFY(button->button()->isEnabled());
        QCOMPARE(button->button()->property("appButtonStyle").toString(), QStringLiteral("active"));
    }

    // A closed store opens at once; an open one (closed until a time already past too) gets the sheet.
    void pressOpensOrOffersTheSheet_data()
    {
        // The expected result turns on whether the store counts as closed now. Status 0 does, and
        // so does status 2 with a closing time two days ahead; status 2 with a time two days past,
        // or with none, counts as open and gets the sheet.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("untilOffsetDays"); // 0 = no closing time
        QTest::addColumn<bool>("sheet");
        QTest::newRow("status 0") << 0 << 0 << false;
        QTest::newRow("status 2, closed until ahead") << 2 << 2 << false;
        QTest::newRow("status 2, closing time past") << 2 << -2 << true;
        QTest::newRow("status 2") << 2 << 0 << true;
    }
    void pressOpensOrOffersTheSheet()
    {
        QFETCH(int, status);
        QFETCH(int, untilOffsetDays);
        QFETCH(bool, sheet);
        CubitFixture f;
        // The value is pasted into raw JSON: a bare null when there is no closing time, otherwise
        // midnight of the offset day in ISO form inside its own quotes. Dropping the quotes would
        // make the reply invalid JSON.
        QByteArray closedUntil = "null";
        if (untilOffsetDays != 0)
            closedUntil = '"' + QDateTime(QDate::currentDate().addDays(untilOffsetDays), QTime(0, 0)).toString(Qt::ISODate).toUtf8() + '"';
        // Queued before fetchStores(), which consumes it. The fixture's own load() is not called,
        // so the single store in this reply is the one that becomes active.
        f.answerNext("GET", QStringLiteral("stores"), 200,
                     R"({"status": 1, "stores": [{"id": 101, "name": "نارنج", "address": "تهران", "phone": "02188776655",
                        "status": )" + QByteArray::number(status) + R"(, "closed_until": )" + closedUntil + R"(,
                        "is_delivery_by_platform": false, "cash_on_delivery": true, "pickup_available": true}]})");
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        auto window = makeWindow(900);
        auto *button = new StoreStatusActionButton(f.cubit, window.get());
        button->show();
        // The same rule as the press, seen in the look: offset 2 gives muted although the status
        // is 2, while offset -2 gives active.
        QCOMPARE(button->button()->property("appButtonStyle").toString(),
                 QString::fromLatin1(status == 0 || untilOffsetDays > 0 ? "muted" : "active"));
        click(button->button());
        if (sheet) {
            QTRY_VERIFY(topSurface(window.get()));
            QVERIFY(qobject_cast<StoreCloseBottomSheet *>(topSurface(window.get())->content()));
            // An open store must not be touched by the press itself; the sheet only offers the
            // ways to close it.
            QCOMPARE(f.repo.calls(Op::open), 0);
            topSurface(window.get())->done();
        } else {
            // For the row with a closing time ahead the status is 2 before the press as well, so
            // there it is this call count that proves the store was opened.
            QTRY_COMPARE(f.repo.calls(Op::open), 1);
            QTRY_COMPARE(f.cubit.state().active->status, 2);
            QVERIFY(!topSurface(window.get()));
        }
    }

    // ---- the close sheet ----

    void sheetOrDialogByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dialog");
        // The two widths sit on either side of the switch: 699 is the last width that gives a
        // bottom sheet, 700 the first that gives a dialog.
        QTest::newRow("699") << 699 << false;
        QTest::newRow("700") << 700 << true;
    }
    // Checks the form, the names, the width and the height limit that go with the window's width,
    // then that leaving by the dismiss button sends no close request.
    void sheetOrDialogByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, dialog);
        CubitFixture f;
        f.load();
        auto window = makeWindow(width);
        StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
        QVERIFY(sheet);
        QCOMPARE(sheet->isDialog(), dialog);
        ModalSurface *surface = topSurface(window.get());
        QCOMPARE(surface->currentForm(), dialog ? ModalForm::dialog : ModalForm::bottomSheet);
        QCOMPARE(surface->objectName(), dialog ? QStringLiteral("store-close-dialog") : QStringLiteral("store-close-sheet"));
        // A bottom sheet spans the window, so at 699 the panel is 699 wide; a dialog keeps its
        // fixed width whatever the window's.
        QCOMPARE(surface->panel()->width(), dialog ? StoreCloseBottomSheet::kDialogWidth : width);
        // The window is 760 high, so a dialog may take 0.86 of it, int(653.6) + 1 = 654, and a
        // bottom sheet 0.92, int(699.2) + 1 = 700. The extra pixel leaves room for rounding.
        QVERIFY(surface->panel()->height() <= int(window->height() * (dialog ? 0.86 : 0.92)) + 1);
        QCOMPARE(sheet->objectName(), QStringLiteral("store-close-surface"));
        QVERIFY(find<QWidget>(sheet, QStringLiteral("store-close-options"))->isVisible());
        QVERIFY(!find<QToolButton>(sheet, QStringLiteral("store-close-back"))->isVisible());
        click(find<QToolButton>(sheet, QStringLiteral("store-close-dismiss")));
        QTRY_VERIFY(!topSurface(window.get()));
        QCOMPARE(f.repo.calls(Op::close), 0);
    }

    // This choice needs no second step: one press sends the request, and the sheet goes away once
    // it has succeeded.
    void todayClosesAtOnce()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(900);
        StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
        click(find<QPushButton>(sheet, QStringLiteral("close-store-today")));
        QTRY_VERIFY(!topSurface(window.get()));
        QCOMPARE(f.repo.calls(Op::close), 1);
        QVERIFY(f.cubit.state().active->isClosed());
        const auto sent = f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101/close"));
        // value(0) gives a default request if none was sent, so the comparison fails with a
        // readable difference instead of indexing an empty list. The body holds the type alone,
        // with no date.
        QCOMPARE(QString::fromUtf8(sent.value(0).body), QStringLiteral(R"({"type":"today"})"));
    }

    // Only days after today can be chosen: today is the first tile, and a day already
    // begun would close nothing.
    void calendarOffersOnlyLaterDays()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(900);
        StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
        click(find<QPushButton>(sheet, QStringLiteral("close-store-until-date")));
        QCOMPARE(sheet->view(), StoreCloseBottomSheet::View::calendar);
        QVERIFY(find<QWidget>(sheet, QStringLiteral("store-close-calendar"))->isVisible());
        QVERIFY(find<QToolButton>(sheet, QStringLiteral("store-close-back"))->isVisible());
        auto *confirm = find<ProgressButton>(sheet, QStringLiteral("confirm-close-store-date"));
        // Nothing is chosen yet, so there is nothing to confirm. The button becomes usable only
        // with a day the calendar accepts.
        QVERIFY(!confirm->isEnabled());

        JalaliCalendarWidget *calendar = sheet->calendar();
        const QDate today = QDate::currentDate();
        QCOMPARE(calendar->today(), today);
        QCOMPARE(calendar->minimumDate(), today.addDays(1));
        // Today lies one day before the minimum date, so the tap has to leave the choice empty and
        // the confirm button disabled.
        velmora::test::tapCalendarDay(calendar, today);
        QVERIFY(!sheet->chosenDay());
        QVERIFY(!confirm->isEnabled());

        const QDate later = today.addDays(3);
        velmora::test::tapCalendarDay(calendar, later);
        QCOMPARE(sheet->chosenDay(), std::optional<QDate>(later));
        QVERIFY(confirm->isEnabled());

        // Back to the options and in again: the current month again, the choice kept.
        click(find<QToolButton>(sheet, QStringLiteral("store-close-back")));
        QCOMPARE(sheet->view(), StoreCloseBottomSheet::View::options);
        click(find<QPushButton>(sheet, QStringLiteral("close-store-until-date")));
        // The calendar reports its page in Jalali year and month, so the Gregorian today is
        // converted before the two are compared.
        const JalaliDate now = JalaliDate::fromGregorian(today);
        QCOMPARE(calendar->monthShown(), now.month);
        QCOMPARE(calendar->yearShown(), now.year);
        QVERIFY(confirm->isEnabled());

        click(confirm);
        QTRY_VERIFY(!topSurface(window.get()));
        const auto sent = f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101/close"));
        // Guards the sent[0] below: a failed comparison leaves the test before an empty list is
        // indexed. It also shows that browsing back and forth sent nothing by itself.
        QCOMPARE(sent.size(), 1);
        const Json body = Json::parse(sent[0].body.toStdString());
        // The day goes out as its first moment, the ISO date followed by T00:00:00.000 with no
        // zone suffix. The store is thus closed until the chosen day begins, and the cubit's
        // closeUntil must hold the same local midnight.
        QVERIFY(body["until"] == later.toString(Qt::ISODate).toStdString() + "T00:00:00.000");
        QCOMPARE(f.cubit.state().active->closeUntil, std::optional<QDateTime>(QDateTime(later, QTime(0, 0))));
    }

    // The first press only turns the sheet to its confirmation view; the count of zero calls is
    // checked between the two presses to prove that. After the second press both the cubit and the
    // simulated server must have status 0.
    void foreverNeedsItsConfirmation()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(900);
        StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
        click(find<QPushButton>(sheet, QStringLiteral("close-store-forever")));
        QCOMPARE(sheet->view(), StoreCloseBottomSheet::View::foreverConfirmation);
        QVERIFY(find<QWidget>(sheet, QStringLiteral("store-close-forever"))->isVisible());
        QCOMPARE(f.repo.calls(Op::close), 0);
        click(find<QPushButton>(sheet, QStringLiteral("confirm-close-store-forever")));
        QTRY_VERIFY(!topSurface(window.get()));
        QCOMPARE(f.cubit.state().active->status, 0);
        QVERIFY(f.store(kFirstStore)["status"] == 0);
    }

    void failedCloseKeepsTheSheetAndSaysWhy_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's text") << true << QStringLiteral("فروشگاه در حال حاضر قابل بستن نیست");
        QTest::newRow("no text") << false << store_texts::kCloseFailed;
    }
    // A refused close must leave the sheet open on the view it was confirmed from, so that the
    // person can try again. The two rows differ only in where the text comes from: the reply, or
    // the fixed text used when the reply has none.
    void failedCloseKeepsTheSheetAndSaysWhy()
    {
        QFETCH(bool, withMessage);
        QFETCH(QString, shown);
        CubitFixture f;
        f.load();
        // Without a text from the server the holder's own fallback is shown.
        f.repo.nextClose = ApiResult<std::optional<QDateTime>>{
            std::nullopt, withMessage ? std::optional<QString>(shown) : std::nullopt, false, 422, false};
        auto window = makeWindow(900);
        StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
        click(find<QPushButton>(sheet, QStringLiteral("close-store-forever")));
        click(find<QPushButton>(sheet, QStringLiteral("confirm-close-store-forever")));
        QTRY_VERIFY(!f.cubit.state().isUpdatingStoreStatus);
        // The state can settle before the sheet's own code has resumed after its request; this
        // pass lets it run, so a sheet that wrongly closed or kept silent is noticed.
        QApplication::processEvents();
        QVERIFY(topSurface(window.get()));
        QCOMPARE(sheet->view(), StoreCloseBottomSheet::View::foreverConfirmation);
        // The sheet itself is given as the context, so the bar looked up is the one that belongs
        // to where the sheet is shown.
        QCOMPARE(snackText(sheet), shown);
        topSurface(window.get())->done();
    }

    // Holds the close request and checks that each way out of or around it is shut: confirming
    // again, both back buttons, dismissing, and the today tile on the options view, which is not
    // even the view shown.
    void busySheetTakesNoTaps()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(900);
        StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
        click(find<QPushButton>(sheet, QStringLiteral("close-store-forever")));
        f.repo.hold(Op::close);
        click(find<QPushButton>(sheet, QStringLiteral("confirm-close-store-forever")));
        QTRY_VERIFY(f.repo.isWaiting(Op::close));
        auto *confirm = find<ProgressButton>(sheet, QStringLiteral("confirm-close-store-forever"));
        QVERIFY(confirm->isBusy());
        QVERIFY(!confirm->isEnabled());
        QVERIFY(!find<QWidget>(sheet, QStringLiteral("store-close-forever-back"))->isEnabled());
        QVERIFY(!find<QToolButton>(sheet, QStringLiteral("store-close-back"))->isEnabled());
        QVERIFY(!find<QToolButton>(sheet, QStringLiteral("store-close-dismiss"))->isEnabled());
        QVERIFY(!find<QPushButton>(sheet, QStringLiteral("close-store-today"))->isEnabled());
        // A press on the busy button while the request is still held. If it got through, the count
        // at the end of the test would be 2 instead of 1.
        click(confirm);
        f.repo.release(Op::close);
        QTRY_VERIFY(!topSurface(window.get()));
        QCOMPARE(f.repo.calls(Op::close), 1);
    }

    // Closed from outside while its request ran: the answer is neither shown nor acted on.
    void sheetClosedWhileItsRequestRan()
    {
        CubitFixture f;
        f.load();
        // The prepared answer is a failure with a text, because that is the case an open sheet
        // would report in a snack bar. A success would leave nothing to see, and the last check
        // would prove little.
        f.repo.nextClose = ApiResult<std::optional<QDateTime>>{std::nullopt, QStringLiteral("نشد"), false, 422, false};
        auto window = makeWindow(900);
        StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
        f.repo.hold(Op::close);
        click(find<QPushButton>(sheet, QStringLiteral("close-store-today")));
        QTRY_VERIFY(f.repo.isWaiting(Op::close));
        topSurface(window.get())->done(); // a press outside the sheet
        QTRY_VERIFY(!topSurface(window.get()));
        f.repo.release(Op::close);
        QTRY_VERIFY(!f.cubit.state().isUpdatingStoreStatus);
        // The absence of a bar cannot be polled for, as it would be true at once. The short wait
        // gives late work after the answer a chance to show one first.
        QTest::qWait(20);
        QVERIFY(!MySnackBar::current(window.get()));
    }

    // ---- the store picker ----

    void pickerRowsAndChoice()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(900);
        // start() runs the task without blocking and keeps its result: done tells that it has
        // ended, and value then holds what show() returned. The picker can so be operated in
        // between.
        auto outcome = start(SwitchStoresWidget::show(window.get(), f.cubit));
        QApplication::processEvents();
        ModalSurface *surface = topSurface(window.get());
        QVERIFY(surface);
        // At 900 the close sheet turns into a dialog, but the picker stays a bottom sheet.
        QCOMPARE(surface->currentForm(), ModalForm::bottomSheet);
        auto *picker = qobject_cast<SwitchStoresWidget *>(surface->content());
        auto *first = find<QPushButton>(picker, QStringLiteral("switch-store-101"));
        auto *second = find<QPushButton>(picker, QStringLiteral("switch-store-102"));
        QVERIFY(first && second);
        QVERIFY(first->property("isActiveStore").toBool());
        QVERIFY(!second->property("isActiveStore").toBool());
        QCOMPARE(first->property("appDecoration").toString(), QStringLiteral("active"));
        QCOMPARE(second->property("appDecoration").toString(), QStringLiteral("label"));
        QVERIFY(first->y() < second->y());

        // A reload meanwhile changes nothing shown; the record given back is the one shown.
        f.answerNext("GET", QStringLiteral("stores"), 200, R"({"status": 1, "stores": []})");
        // The reply holds an empty list, so after this the cubit no longer lists store 102. The
        // picker must still show its row and give back the full record, name included, from the
        // list it was opened with.
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        QVERIFY(find<QPushButton>(picker, QStringLiteral("switch-store-102")));
        click(second);
        QTRY_VERIFY(outcome->done);
        // Two levels to check: the outer optional is filled when the task has returned, the inner
        // one only when a store was picked.
        QVERIFY(outcome->value && *outcome->value);
        QCOMPARE((*outcome->value)->id, kSecondStore);
        QCOMPARE((*outcome->value)->name, QStringLiteral("برگرلند شعبه سعادت\u200cآباد"));
        QCOMPARE(f.repo.calls(Op::switchStore), 0); // it only picks
    }

    // Pressing the row that is already active counts as a choice and returns that store. Closing
    // the picker returns too, but with an empty inner optional, which is how a caller tells the
    // two apart.
    void pickerActiveRowAndClose()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(600);
        auto picked = start(SwitchStoresWidget::show(window.get(), f.cubit));
        QApplication::processEvents();
        click(find<QPushButton>(topSurface(window.get())->content(), QStringLiteral("switch-store-101")));
        QTRY_VERIFY(picked->done);
        QCOMPARE((*picked->value)->id, kFirstStore);

        auto closed = start(SwitchStoresWidget::show(window.get(), f.cubit));
        QApplication::processEvents();
        click(find<QToolButton>(topSurface(window.get())->content(), QStringLiteral("switch-stores-close")));
        QTRY_VERIFY(closed->done);
        QVERIFY(!*closed->value);
    }

    // Builds the picker directly from hand-made states, with neither cubit nor window. The close
    // button is a QToolButton, so a search for QPushButton finds the store rows alone: none for
    // the empty state, two for the listed one.
    void pickerWithoutStoresOrActive()
    {
        ActiveStoreState empty;
        SwitchStoresWidget none(empty);
        QVERIFY(none.findChildren<QPushButton *>().isEmpty());
        QVERIFY(find<QLabel>(&none, QStringLiteral("switch-stores-title")));

        ActiveStoreState listed;
        Store a;
        a.id = 1;
        Store b;
        b.id = 2;
        // No active store is set beside the list, so no row may be marked. This is the path where
        // the active optional is empty while there are stores to compare it with.
        listed.stores = {a, b};
        SwitchStoresWidget noActive(listed);
        const auto rows = noActive.findChildren<QPushButton *>();
        QCOMPARE(rows.size(), 2);
        for (QPushButton *row : rows)
            QVERIFY(!row->property("isActiveStore").toBool());
    }

    // ---- the settings page ----

    void fieldRules_data()
    {
        // Each row names a rule, an input and the text it must give. Digits in Persian or
        // Arabic-Indic form are accepted like Latin ones.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // empty = accepted
        QTest::newRow("phone empty") << "phone" << "" << store_texts::kPhoneRequired;
        QTest::newRow("phone persian digits") << "phone" << QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹") << QString();
        QTest::newRow("phone arabic-indic digits") << "phone" << QStringLiteral("٠٢١٨٨٧٧٦٦٥٥") << QString();
        // The order of the checks shows here: this number has only ten digits, but the missing
        // leading zero is reported, not the length. The next row, ten digits with the zero, gets
        // the text for too short.
        QTest::newRow("phone no leading zero") << "phone" << "9123456789" << store_texts::kPhoneFormat;
        QTest::newRow("phone ten digits") << "phone" << "0912345678" << store_texts::kPhoneTooShort;
        QTest::newRow("phone twelve digits") << "phone" << "091234567890" << store_texts::kPhoneTooLong;
        QTest::newRow("phone with a dash") << "phone" << "0912-345678" << store_texts::kDigitsOnly;
        QTest::newRow("phone blanks") << "phone" << "   " << store_texts::kDigitsOnly;
        QTest::newRow("emergency empty") << "emergency" << "" << QString();
        // Blanks count as empty here, and the emergency number may be left empty. The phone
        // differs: its blanks are refused as not being digits.
        QTest::newRow("emergency blanks") << "emergency" << "  " << QString();
        QTest::newRow("emergency hint number") << "emergency" << "09123456789" << QString();
        // The country code form and the form without the leading 0 are accepted beside the usual
        // 09 form; the landline and the 08 number below are not mobiles and are refused.
        QTest::newRow("emergency +98") << "emergency" << "+989123456789" << QString();
        QTest::newRow("emergency without 0") << "emergency" << "9123456789" << QString();
        QTest::newRow("emergency persian digits") << "emergency" << QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹") << QString();
        QTest::newRow("emergency 8 for 9") << "emergency" << "08123456789" << store_texts::kMobileInvalid;
        QTest::newRow("emergency landline") << "emergency" << "02188776655" << store_texts::kMobileInvalid;
        QTest::newRow("emergency too long") << "emergency" << "091234567890" << store_texts::kMobileInvalid;
        // Three characters long, but only one is left without the blanks around it, and an address
        // needs at least two.
        QTest::newRow("address one character") << "address" << " آ " << store_texts::kAddressRequired;
        QTest::newRow("address two characters") << "address" << QStringLiteral("آب") << QString();
        QTest::newRow("min empty") << "min" << "" << store_texts::kMinPaymentRequired;
        // A negative number has its own text, whereas a decimal point or a grouping comma is
        // reported as something other than digits. Zero is a valid minimum.
        QTest::newRow("min -1") << "min" << "-1" << store_texts::kWholeNumber;
        QTest::newRow("min 0") << "min" << "0" << QString();
        QTest::newRow("min persian") << "min" << QStringLiteral("۱۵۰۰۰۰") << QString();
        QTest::newRow("min fraction") << "min" << "1.5" << store_texts::kDigitsOnly;
        QTest::newRow("min grouped") << "min" << "150,000" << store_texts::kDigitsOnly;
    }
    // Calls the validators themselves, with no page involved, so a failure here points at the rule
    // and not at the moment when the page applies it.
    void fieldRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        std::optional<QString> got;
        if (field == QLatin1String("phone"))
            got = store_settings::validatePhone(text);
        else if (field == QLatin1String("emergency"))
            got = store_settings::validateEmergencyPhone(text);
        else if (field == QLatin1String("address"))
            got = store_settings::validateAddress(text);
        else
            got = store_settings::validateMinPayment(text);
        // An accepted text comes back as an empty optional, which value_or turns into the empty
        // string used in the table.
        QCOMPARE(got.value_or(QString()), error);
    }

    void pageShowsTheActiveStore()
    {
        CubitFixture f;
        f.load();
        auto window = makeWindow(1000);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; adding it to the layout hands it to the window, which then
        // owns and deletes it.
        auto *screen = new StoreScreen(f.cubit);
        layout->addWidget(screen);
        QApplication::processEvents();
        const Store s = *f.cubit.state().active;
        QCOMPARE(screen->phoneField()->text(), s.phone);
        QCOMPARE(screen->emergencyPhoneField()->text(), s.emergencyPhone);
        QCOMPARE(screen->addressEdit()->toPlainText(), s.address);
        // The amount is shown as bare digits. A grouped 150,000 in the field would be refused by
        // the page's own check on saving.
        QCOMPARE(screen->minPaymentField()->text(), QStringLiteral("150000"));
        QCOMPARE(screen->cashOnDeliverySwitch()->isChecked(), s.isCod);
        QCOMPARE(screen->pickupSwitch()->isChecked(), s.isPickup);
        // The name is nowhere on the page.
        for (QLabel *label : screen->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(s.name));
    }

    // A loaded phone too long for the field stays whole, and the first check says so.
    void loadedLongPhoneIsReportedWhenFirstChecked()
    {
        CubitFixture f;
        f.answerNext("GET", QStringLiteral("stores"), 200,
                     R"({"status": 1, "stores": [{"id": 101, "name": "نارنج", "address": "تهران", "phone": "021887766551",
                        "status": 2, "is_delivery_by_platform": false, "cash_on_delivery": true, "pickup_available": true}]})");
        QVERIFY(QCoro::waitFor(f.cubit.fetchStores()).isSuccess);
        const ShownStoreScreen view(f.cubit);
        StoreScreen *screen = view.screen;
        // Twelve digits, one more than typing allows. Cutting the text to the limit would quietly
        // change the stored number, so it is shown whole and no error appears before the first
        // check.
        QCOMPARE(screen->phoneField()->text(), QStringLiteral("021887766551"));
        QCOMPARE(screen->phoneField()->errorText(), QString());
        click(screen->saveButton());
        QTRY_COMPARE(screen->phoneField()->errorText(), store_texts::kPhoneTooLong);
        // A failed check stops the save before any request is made.
        QCOMPARE(f.repo.calls(Op::update), 0);
    }

    // Follows a phone typed in Persian digits from the keys to the field, the request, the
    // simulated server and back into the cubit's state. The same save carries a new minimum
    // payment and a flipped switch, so one request is checked with several changes in it.
    void typedPersianPhoneIsShownAndSentInLatin()
    {
        CubitFixture f;
        f.load();
        const ShownStoreScreen view(f.cubit);
        StoreScreen *screen = view.screen;
        QSignalSpy closed(screen, &StoreScreen::closeRequested);
        QLineEdit *phone = screen->phoneField()->lineEdit();
        phone->setFocus();
        phone->selectAll();
        QTest::keyClick(phone, Qt::Key_Backspace);
        // Checked from the first edit on.
        QCOMPARE(screen->phoneField()->errorText(), store_texts::kPhoneRequired);
        // A Persian digit has no key code of its own, so each event carries the character as its
        // text with Key_unknown, much as an input layout delivers it.
        for (QChar c : QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"))
            QTest::sendKeyEvent(QTest::Click, phone, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(phone->text(), QStringLiteral("09123456789"));
        QCOMPARE(screen->phoneField()->errorText(), QString());
        // An eleventh digit is all the field takes.
        QTest::sendKeyEvent(QTest::Click, phone, Qt::Key_unknown, QStringLiteral("۵"), Qt::NoModifier);
        QCOMPARE(phone->text(), QStringLiteral("09123456789"));

        QLineEdit *minimum = screen->minPaymentField()->lineEdit();
        minimum->selectAll();
        // Typing over a full selection replaces it, so the field goes from its loaded amount to
        // -1. This field too reports errors while it is edited, before any save.
        QTest::keyClicks(minimum, QStringLiteral("-1"));
        QCOMPARE(screen->minPaymentField()->errorText(), store_texts::kWholeNumber);
        minimum->selectAll();
        QTest::keyClicks(minimum, QStringLiteral("90000"));
        QCOMPARE(screen->minPaymentField()->errorText(), QString());

        click(screen->pickupSwitch());
        click(screen->saveButton());
        // The page asks to be closed once, after the save has succeeded; waiting for that signal
        // also means the request checked below is complete.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(f.repo.lastUpdate->phone, QStringLiteral("09123456789"));
        // The name is not on the page and was not edited, yet it goes out with the update, taken
        // from the active store. Losing it would send a record with no name.
        QCOMPARE(f.repo.lastUpdate->name, QStringLiteral("کافه رستوران نارنج"));
        QVERIFY(f.store(kFirstStore)["phone"] == "09123456789");
        QVERIFY(f.store(kFirstStore)["min_payment"] == 90000);
        QVERIFY(f.store(kFirstStore)["pickup_available"] == false);
        // The active store shows what was saved at once.
        QCOMPARE(f.cubit.state().active->phone, QStringLiteral("09123456789"));
        QCOMPARE(f.cubit.state().active->isPickup, false);
    }

    // The rows come from a table of paste cases shared through the support header; it provides the
    // columns typed, pasted and shown that are fetched below.
    void pastedPhone_data() { addPhonePasteRows(); }
    void pastedPhone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        CubitFixture f;
        f.load();
        const ShownStoreScreen view(f.cubit);
        StoreScreen *screen = view.screen;
        QLineEdit *phone = screen->phoneField()->lineEdit();
        clearByKeys(phone);
        // The keys go to whichever widget has the focus, and the one that took them is returned.
        // Comparing it with the phone field proves the click in clearByKeys() really focused it.
        QCOMPARE(velmora::test::typeIntoFocus(typed), phone);
        velmora::test::pasteInto(phone, pasted);
        QCOMPARE(phone->text(), shown);
        // The emergency mobile has no length limit: a paste into the empty field is made digits
        // alike, and one too long stays for the check to report.
        QLineEdit *emergency = screen->emergencyPhoneField()->lineEdit();
        clearByKeys(emergency);
        // Both parts go in as a single paste, because this field was just emptied and has no text
        // to join them to. For an accepted row the joined number must come out as the same eleven
        // digits the phone field shows.
        velmora::test::pasteInto(emergency, typed + pasted);
        // (Every number the phone field refuses in the table is this twelve-digit one.)
        QCOMPARE(emergency->text(), shown.size() == 11 ? shown : QStringLiteral("091234567890"));
    }

    // Persian and mixed addresses start at the right edge of the field, loaded or typed; the
    // field reads right to left like the page.
    void addressStartsAtTheRightEdge_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("Persian") << QStringLiteral("تهران، خیابان ولیعصر، پلاک ۱۲");
        QTest::newRow("starting with a number") << QStringLiteral("12 خیابان ولیعصر");
        QTest::newRow("starting with Latin") << QStringLiteral("Valiasr St. خیابان ولیعصر");
    }
    // Measures where the first line of text ends on the right, once for a loaded address and once
    // for the same address typed by hand, since the two ways fill the editor differently.
    void addressStartsAtTheRightEdge()
    {
        QFETCH(QString, address);
        CubitFixture f;
        f.load();
        const ShownStoreScreen view(f.cubit);
        QPlainTextEdit *edit = view.screen->addressEdit();
        // How far the first line's text stays from the right end of its line, the text area's
        // whole width: the rightmost cursor place, alignment included.
        const auto gapOnTheRight = [edit] {
            // Pending resizes and layout work have to be done first, or the line measured would be
            // one from an older width.
            QApplication::processEvents();
            const QTextLine line = edit->document()->firstBlock().layout()->lineAt(0);
            // Without a line, or with one less than half as wide as the text area, a measured gap
            // would mean nothing. The huge value makes the check against near fail instead of
            // passing by chance.
            if (!line.isValid() || line.width() < edit->viewport()->width() / 2)
                return qreal(1e6);
            qreal rightmost = -1e6;
            // Includes the place after the last character, as a line has one more cursor place
            // than characters. All are tried because in mixed text the rightmost place need not be
            // the first or the last one: Latin runs left to right inside a line that runs right to
            // left.
            for (int i = line.textStart(); i <= line.textStart() + line.textLength(); ++i)
                rightmost = std::max(rightmost, line.cursorToX(i));
            // The distance from the rightmost cursor place to the line's right end. With the line
            // at 4, a width of 800 and the rightmost place at 801 the gap is 804 - 801 = 3, which
            // is below the limit of 12.
            return line.x() + line.width() - rightmost;
        };
        // A bidirectional line may end on a blank or a mark: a few pixels; text laid out from the
        // left ends hundreds of pixels short of the right end.
        const qreal near = 12;
        edit->setPlainText(address);
        QVERIFY2(gapOnTheRight() < near, qPrintable(QString::number(gapOnTheRight())));
        // Typed into the emptied field, key by key.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton);
        // The mouse goes to the viewport, the child that receives clicks in a scrolling editor,
        // while keys are sent to the editor itself.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->toPlainText(), QString());
        // The cursor of the empty field waits at the right edge.
        QVERIFY2(edit->cursorRect().right() > edit->viewport()->width() - 12,
                 qPrintable(QStringLiteral("%1 of %2").arg(edit->cursorRect().right()).arg(edit->viewport()->width())));
        velmora::test::typeText(edit, address);
        QCOMPARE(edit->toPlainText(), address);
        QVERIFY2(gapOnTheRight() < near, qPrintable(QString::number(gapOnTheRight())));
        // The row's name becomes part of the file name with its blanks turned into dashes, so each
        // row has a picture of its own: "starting with Latin" is saved as
        // store-address-starting-with-Latin.png.
        save(view.window.get(), QStringLiteral("store-address-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // The emergency number and the address stay without an error while they are edited, unlike the
    // phone and the minimum payment. One press on save then reports both together and sends
    // nothing.
    void fieldsCheckedOnlyWhenSaving()
    {
        CubitFixture f;
        f.load();
        const ShownStoreScreen view(f.cubit);
        StoreScreen *screen = view.screen;
        QLineEdit *emergency = screen->emergencyPhoneField()->lineEdit();
        emergency->selectAll();
        QTest::keyClicks(emergency, QStringLiteral("08123456789"));
        screen->addressEdit()->setPlainText(QStringLiteral("آ"));
        QCOMPARE(screen->emergencyPhoneField()->errorText(), QString());
        QCOMPARE(screen->addressError(), QString());
        click(screen->saveButton());
        QTRY_COMPARE(screen->emergencyPhoneField()->errorText(), store_texts::kMobileInvalid);
        QCOMPARE(screen->addressError(), store_texts::kAddressRequired);
        QCOMPARE(f.repo.calls(Op::update), 0);
    }

    // The server refuses the update with 422. Its message has to reach the snack bar, the page
    // must not ask to be closed, and the edited address must not be reset to the stored one.
    void refusedSaveStaysWithTheMessage()
    {
        CubitFixture f;
        f.load();
        f.answerNext("PATCH", QStringLiteral("stores/101"), 422,
                     R"({"message": "شماره تکراری است", "errors": {"phone": ["شماره تکراری است"]}})");
        const ShownStoreScreen view(f.cubit);
        StoreScreen *screen = view.screen;
        QSignalSpy closed(screen, &StoreScreen::closeRequested);
        screen->addressEdit()->setPlainText(QStringLiteral("نشانی تازه"));
        click(screen->saveButton());
        QTRY_COMPARE(snackText(screen), QStringLiteral("شماره تکراری است"));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(screen->addressEdit()->toPlainText(), QStringLiteral("نشانی تازه")); // what was typed stays
    }

    // A reload of the list makes the save button busy too, though nobody pressed it: disabled and
    // without its text. Both come back when the list has arrived.
    void saveWaitsWhileTheListReloads()
    {
        CubitFixture f;
        f.load();
        const ShownStoreScreen view(f.cubit);
        StoreScreen *screen = view.screen;
        QVERIFY(screen->saveButton()->isEnabled());
        f.repo.hold(Op::list);
        // The task is kept in a variable because it cannot finish yet. The order matters: hold
        // before the fetch, release before waitFor, or the wait below would never end.
        auto reload = f.cubit.fetchStores();
        QTRY_VERIFY(f.repo.isWaiting(Op::list));
        QVERIFY(!screen->saveButton()->isEnabled());
        QVERIFY(screen->saveButton()->isBusy());
        QVERIFY(screen->saveButton()->text().isEmpty());
        f.repo.release(Op::list);
        QVERIFY(QCoro::waitFor(std::move(reload)).isSuccess);
        QVERIFY(screen->saveButton()->isEnabled());
        QCOMPARE(screen->saveButton()->text(), store_texts::kSave);
    }

    void cardsSideBySideFrom760_data()
    {
        // A window tall enough for every card, so no scroll bar takes from the width: the
        // cards share the window less 16 on each side, at most 1080, with 16 between two.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<int>("cardWidth");
        // Less 16 on each side, 791 leaves 759, one column as wide as that. 792 leaves 760, so two
        // cards of (760 - 16) / 2 = 372. 1300 leaves 1268, which is cut to 1080 and gives (1080 -
        // 16) / 2 = 532.
        QTest::newRow("791: 759 for the cards") << 791 << false << 759;
        QTest::newRow("792: 760 for the cards") << 792 << true << 372;
        QTest::newRow("1300: at most 1080") << 1300 << true << 532;
    }
    // Checks the column rule alone at its limit first, then in a laid-out window for the row's
    // width, where margins and the upper limit come into play.
    void cardsSideBySideFrom760()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, twoColumns);
        QFETCH(int, cardWidth);
        QCOMPARE(StoreScreen::cardColumns(759), 1);
        QCOMPARE(StoreScreen::cardColumns(760), 2);
        CubitFixture f;
        f.load();
        auto window = makeWindow(windowWidth, 2400);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *screen = new StoreScreen(f.cubit);
        layout->addWidget(screen);
        QTRY_COMPARE(screen->width(), windowWidth);
        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("store-settings-scroll"));
        QVERIFY(scroll);
        // A visible scroll bar would narrow the area and shift each expected width, so the test
        // insists on its absence before measuring.
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        const auto cards = screen->findChildren<SectionFormWidget *>();
        QCOMPARE(cards.size(), 6);
        QTRY_COMPARE(cards[0]->width(), cardWidth);
        // Equal y means the first two cards share a row; in one column the second lies below the
        // first.
        QCOMPARE(cards[0]->y() == cards[1]->y(), twoColumns);
        QCOMPARE(cards[1]->width(), cardWidth);
        // Centred in the window.
        const int left = cards[0]->mapTo(window.get(), QPoint(0, 0)).x();
        const int right = cards[twoColumns ? 1 : 0]->mapTo(window.get(), QPoint(0, 0)).x();
        // Equal margins mean that the outer left edge plus the outer right card's x and width add
        // up to the window. At 792 the cards start at 16 and 404: 16 + 404 + 372 = 792. In one
        // column both are the same card: 16 + 16 + 759 = 791. Taking min and max keeps this true
        // when the first card is the one on the right.
        QCOMPARE(std::min(left, right) + std::max(left, right) + cardWidth, windowWidth);
    }

    // ---- pictures ----

    void pictures()
    {
        // Writes pictures for a person to look at; a change in looks does not fail it. Each block
        // has its own window, destroyed before the next opens, while all share one loaded fixture.
        CubitFixture f;
        f.load();
        {
            auto window = makeWindow(420, 820);
            StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
            QVERIFY(sheet);
            save(window.get(), QStringLiteral("stores-close-sheet-420"));
            click(find<QPushButton>(sheet, QStringLiteral("close-store-until-date")));
            velmora::test::tapCalendarDay(sheet->calendar(), QDate::currentDate().addDays(2));
            const JalaliDate now = JalaliDate::fromGregorian(QDate::currentDate());
            // The day two ahead may lie in the next month. Turning back to the current page makes
            // the picture show the current month whatever the day of the run.
            sheet->calendar()->setCurrentPage(now.year, now.month);
            save(window.get(), QStringLiteral("stores-close-sheet-calendar-420"));
            topSurface(window.get())->done();
        }
        {
            // Wide enough for the dialog form, where the 420 window above gives the bottom sheet.
            auto window = makeWindow(1100, 760);
            StoreCloseBottomSheet *sheet = openSheet(window.get(), f.cubit);
            save(window.get(), QStringLiteral("stores-close-dialog-1100"));
            click(find<QPushButton>(sheet, QStringLiteral("close-store-forever")));
            save(window.get(), QStringLiteral("stores-close-dialog-forever-1100"));
            topSurface(window.get())->done();
        }
        for (const int width : {1200, 520}) {
            auto window = makeWindow(width, 900);
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            auto *screen = new StoreScreen(f.cubit);
            layout->addWidget(screen);
            QApplication::processEvents();
            // Four digits are too few, so calling validate() directly puts an error into the
            // picture without pressing save or sending anything.
            screen->phoneField()->lineEdit()->setText(QStringLiteral("0912"));
            screen->validate();
            save(window.get(), QStringLiteral("stores-settings-%1").arg(width));
        }
        {
            auto window = makeWindow(520, 700);
            auto picked = start(SwitchStoresWidget::show(window.get(), f.cubit));
            QApplication::processEvents();
            save(window.get(), QStringLiteral("stores-switcher-520"));
            topSurface(window.get())->done();
            // Waits for the picker's task to end while its window still exists, since the window
            // is destroyed at the end of this block.
            QTRY_VERIFY(picked->done);
        }
    }
};

// Provides main() with a QApplication, which widgets need. The moc file has to be included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestStoreViews)
#include "tst_store_views.moc"
