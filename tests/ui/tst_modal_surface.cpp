/*
 * Opens ModalSurface over real test windows and checks its form at each width, its closing, its
 * focus and its dealings with snack bars. Most tests make a window, open a surface over fresh
 * content, act on it and check the geometry or the outcome started from result(). A dismissal is
 * expected to give an invalid value, done(value) that value. The animation switch is static and so
 * shared by the tests: those that turn it on set it off again through a scope guard, since the
 * others check geometry right after opening or resizing.
 */
#include "kit_test_support.h"
#include "support/event_waits.h"

#include "ui/widgets/my_snack_bar.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWindow>

using namespace velmora;

namespace {
// A content of a known size with two fields, so focus and size can be checked.
QWidget *content(int height = 200)
{
    auto *w = new QWidget;
    // A minimum rather than a fixed size, so a panel may stretch the content. sheetHeightIsCapped
    // passes 2000 to ask for more than its 500 high window can give.
    w->setMinimumSize(300, height);
    auto *column = new QVBoxLayout(w);
    auto *first = new QLineEdit;
    // Tests find the fields again by these object names, so a rename here must be made in every
    // findChild call too. The field named first is also the one expected to receive the focus on
    // opening.
    first->setObjectName(QStringLiteral("first"));
    auto *second = new QLineEdit;
    second->setObjectName(QStringLiteral("second"));
    column->addWidget(first);
    column->addWidget(second);
    return w;
}

QPoint outsidePanel(ModalSurface *s)
{
    // A panel covering this corner, as a side panel on the left edge would, turns the barrier
    // press into a press on the panel. Q_ASSERT is compiled out of builds without debug checks, so
    // the caller still has to use a form that leaves the corner free.
    Q_ASSERT(!s->panel()->geometry().contains(2, 2));
    return {2, 2};
}
} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The class has no fields, so each test builds its
// own window and surfaces.
class TestModalSurface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    void formFollowsTheBreakpoint_data()
    {
        QTest::addColumn<int>("width");
        // The form is stored as int, and QTEST below casts its value the same way: the compared
        // value and the column must have the same type.
        QTest::addColumn<int>("form");
        QTest::newRow("899 is narrow") << 899 << int(ModalForm::bottomSheet);
        QTest::newRow("900 is wide") << 900 << int(ModalForm::dialog);
        QTest::newRow("phone width") << 380 << int(ModalForm::bottomSheet);
    }
    void formFollowsTheBreakpoint()
    {
        QFETCH(int, width);
        auto window = test::makeWindow(width, 700);
        ModalSurface *s = ModalSurface::open(window.get(), content());
        // QVERIFY returns from the test on failure, so a null surface is reported here instead of
        // crashing on the next line.
        QVERIFY(s);
        QTEST(int(s->currentForm()), "form");
        const QRect panel = s->panel()->geometry();
        if (s->currentForm() == ModalForm::bottomSheet) {
            // Full width, resting on the bottom edge.
            QCOMPARE(panel.width(), width);
            // QRect::bottom() is top + height - 1: a panel resting on the edge of a 700 high
            // window ends at 699.
            QCOMPARE(panel.bottom(), window->height() - 1);
        } else {
            QVERIFY(panel.width() < width);
            // The two pixels allow for integer rounding. A panel 540 wide at x = 180 in a 900
            // window spans 180 to 719 and has its centre at 449, while 900 / 2 is 450.
            QVERIFY(std::abs(panel.center().x() - width / 2) <= 2);
        }
    }

    void otherBreakpointsAndForcedForms()
    {
        // One pixel below the breakpoint of 700 set here; the window grows to exactly 700 before
        // the second opening, so both sides of the limit are covered.
        auto window = test::makeWindow(699, 600);
        ModalOptions at700;
        at700.wideBreakpoint = 700;
        at700.dialogWidth = 540;
        ModalSurface *narrow = ModalSurface::open(window.get(), content(), at700);
        QCOMPARE(narrow->currentForm(), ModalForm::bottomSheet);
        narrow->done();
        window->resize(700, 600);
        ModalSurface *wide = ModalSurface::open(window.get(), content(), at700);
        QCOMPARE(wide->currentForm(), ModalForm::dialog);
        QCOMPARE(wide->panel()->width(), 540);
        wide->done();

        ModalOptions dialog;
        // A forced form wins over the width: at 400 the breakpoint alone would give a bottom
        // sheet.
        dialog.form = ModalForm::dialog;
        window->resize(400, 600);
        ModalSurface *forced = ModalSurface::open(window.get(), content(), dialog);
        QCOMPARE(forced->currentForm(), ModalForm::dialog);
        // A dialog wider than the window keeps its insets.
        QVERIFY(forced->panel()->geometry().left() >= dialog.dialogInsets.left());
    }

    void resizingAcrossTheBreakpointSwitchesWhileOpen()
    {
        auto window = test::makeWindow(1200, 700);
        ModalSurface *s = ModalSurface::open(window.get(), content());
        // The spy starts after the opening, so it counts the switches made by resizing and not the
        // choice of the first form.
        QSignalSpy changed(s, &ModalSurface::formChanged);
        QCOMPARE(s->currentForm(), ModalForm::dialog);
        window->resize(899, 700);
        // No event loop turn lies between the resize and these checks, so the surface has to
        // follow the window within the resize itself.
        QCOMPARE(s->currentForm(), ModalForm::bottomSheet);
        QCOMPARE(s->geometry(), window->rect());
        QCOMPARE(s->panel()->width(), 899);
        window->resize(1000, 700);
        QCOMPARE(s->currentForm(), ModalForm::dialog);
        // One switch to the sheet at 899 and one back to the dialog at 1000.
        QCOMPARE(changed.count(), 2);
    }

    void sidePanelStandsAtTheTrailingEdge()
    {
        auto window = test::makeWindow(1400, 800);
        ModalOptions o;
        // wideForm replaces the dialog on the wide side only; below the breakpoint the surface is
        // still a sheet, as the resize to 880 shows.
        o.wideForm = ModalForm::sidePanel;
        ModalSurface *s = ModalSurface::open(window.get(), content(), o);
        QCOMPARE(s->currentForm(), ModalForm::sidePanel);
        const QRect panel = s->panel()->geometry();
        QCOMPARE(panel.left(), 0); // right to left: the trailing edge is the left one
        QCOMPARE(panel.height(), 800);
        QCOMPARE(panel.width(), 760);
        // Still above 900, so the form and the full 760 are kept even though only 190 pixels
        // remain beside the panel.
        window->resize(950, 800);
        QCOMPARE(s->panel()->width(), 760);
        window->resize(880, 800);
        QCOMPARE(s->currentForm(), ModalForm::bottomSheet);
    }

    void sheetHeightIsCapped()
    {
        auto window = test::makeWindow(600, 500);
        ModalSurface *s = ModalSurface::open(window.get(), content(2000));
        QCOMPARE(s->currentForm(), ModalForm::bottomSheet);
        // The content asks for 2000, so the cap decides the height: 500 * 0.92 = 460.
        QCOMPARE(s->panel()->height(), int(500 * 0.92));
        ModalOptions full;
        full.sheetFullHeight = true;
        // Content of 50 would need far less, so reaching the same 460 shows that sheetFullHeight
        // sets the height, not the content.
        ModalSurface *tall = ModalSurface::open(window.get(), content(50), full);
        QCOMPARE(tall->panel()->height(), int(500 * 0.92));
    }

    void barrierPress_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }
    void barrierPress()
    {
        QFETCH(bool, dismissible);
        // At 1000 wide the surface is a centred dialog, which leaves the corner used by
        // outsidePanel() to the barrier.
        auto window = test::makeWindow(1000, 700);
        ModalOptions o;
        o.barrierDismissible = dismissible;
        ModalSurface *s = ModalSurface::open(window.get(), content(), o);
        auto outcome = test::start(s->result());
        QTest::mouseClick(s, Qt::LeftButton, {}, outsidePanel(s));
        QTRY_COMPARE(outcome->done, dismissible);
        if (dismissible)
            QVERIFY(!outcome->value->isValid());
        // A press inside the panel never closes it.
        if (!dismissible) {
            QTest::mouseClick(s, Qt::LeftButton, {}, s->panel()->geometry().center());
            // QTRY_COMPARE above returns as soon as it sees false, so this wait gives a late
            // dismissal from either press time to show up.
            QTest::qWait(20);
            QVERIFY(!outcome->done);
        }
    }

    void escapeDismissesAndResultArrives()
    {
        auto window = test::makeWindow();
        ModalSurface *s = ModalSurface::open(window.get(), content());
        auto outcome = test::start(s->result());
        // The key goes to a field, not to the surface, so Escape has to work from inside the
        // content, where the focus normally is.
        QTest::keyClick(s->content()->findChild<QLineEdit *>(QStringLiteral("first")), Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value->isValid());
        QTRY_VERIFY(ModalSurface::openSurfaces(window.get()).isEmpty());

        ModalSurface *again = ModalSurface::open(window.get(), content());
        auto second = test::start(again->result());
        // closeWith is given a field rather than the surface, and has to find the surface that
        // holds it.
        ModalSurface::closeWith(again->content()->findChild<QLineEdit *>(QStringLiteral("second")), 42);
        // A later close, while the surface is still going, does nothing.
        again->done(7);
        QTRY_VERIFY(second->done);
        // The first close decides the value: 42 stays, and the 7 given after it is dropped.
        QCOMPARE(second->value->toInt(), 42);
    }

    // A surface shown after a turn is built and blocks the window at once, shows with the
    // focus inside on the next turn; one closed before that never shows.
    void showingAfterATurn()
    {
        auto window = test::makeWindow();
        ModalOptions later;
        later.showAfterATurn = true;
        ModalSurface *s = ModalSurface::open(window.get(), content(), later);
        QVERIFY(s && !s->isVisible());
        // The surface is listed before it is visible, so code asking for open surfaces already
        // sees it during the waiting turn.
        QCOMPARE(ModalSurface::openSurfaces(window.get()), QList<ModalSurface *>{s});
        QTRY_VERIFY(s->isVisible());
        // A plain compare, without waiting: the focus must already be inside once the surface is
        // seen to be visible.
        QCOMPARE(QApplication::focusWidget(), s->content()->findChild<QLineEdit *>(QStringLiteral("first")));

        // A QPointer, because the surface may be deleted after done(3); the last check accepts
        // either a deleted or a hidden one.
        const QPointer<ModalSurface> closed = ModalSurface::open(window.get(), content(), later);
        auto outcome = test::start(closed->result());
        // Closed in the same turn as it was opened, before the event loop could show it. Its
        // result still has to arrive.
        closed->done(3);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value->toInt(), 3);
        // Leaves time for a show that was still queued to run, which the next line would then
        // catch.
        QTest::qWait(50);
        QVERIFY(!closed || !closed->isVisible());
    }

    // With a backdrop picture, what the surface covers is not painted again while the panel
    // comes in: the surface paints the picture, frame after frame. Once the panel is in, the
    // window under it is painted live again.
    void aBackdropPictureSparesTheWindowItsRepaints()
    {
        ModalSurface::setAnimationsEnabled(true);
        // Runs on every way out, also when a QVERIFY returns early; otherwise the animations would
        // stay on for the tests that follow.
        const auto restore = qScopeGuard([] { ModalSurface::setAnimationsEnabled(false); });
        auto window = test::makeWindow(1000, 700);
        auto *layout = new QVBoxLayout(window.get());
        auto *under = new QPushButton(QStringLiteral("under"));
        layout->addWidget(under);
        // Lets the window do its first painting before the filter is installed, so those paints
        // are not counted.
        QApplication::processEvents();
        QPointer<ModalSurface> surface;
        // Counts paints of the button and of the surface, sorted by whether the surface has
        // WA_OpaquePaintEvent at that moment. The test takes that attribute as the sign that the
        // picture stands in for the window.
        struct Paints : QObject {
            // Points at the test's own QPointer: the filter is installed before the surface
            // exists, sees it once it is assigned, and sees null again after it is deleted.
            QPointer<ModalSurface> *surface = nullptr;
            QWidget *under = nullptr;
            int underWhileCovered = 0;
            int underAfter = 0;
            int surfaceWhileCovering = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // Paints before open() has returned are left out, because *surface is still null
                // then.
                if (event->type() != QEvent::Paint || !*surface || !(*surface)->isVisible())
                    return false;
                const bool covering = (*surface)->testAttribute(Qt::WA_OpaquePaintEvent);
                if (watched == under)
                    ++(covering ? underWhileCovered : underAfter);
                else if (watched == surface->data() && covering)
                    ++surfaceWhileCovering;
                // Returning true would swallow the event and the widget would not paint.
                return false;
            }
        } paints;
        paints.surface = &surface;
        paints.under = under;
        under->installEventFilter(&paints);
        ModalOptions options;
        options.openDurationMs = 300;
        options.backdropPicture = true;
        surface = ModalSurface::open(window.get(), content(), options);
        surface->installEventFilter(&paints);
        QVERIFY(surface->testAttribute(Qt::WA_OpaquePaintEvent));
        // The attribute going off marks the end of the entrance; from here on, paints of the
        // button count as underAfter.
        QTRY_VERIFY(!surface->testAttribute(Qt::WA_OpaquePaintEvent));
        // Without this check, zero paints of the button would prove nothing if the slide had
        // painted no frame at all.
        QVERIFY2(paints.surfaceWhileCovering > 0, "the slide painted no frame");
        QCOMPARE(paints.underWhileCovered, 0);
        QTRY_VERIFY(paints.underAfter > 0);
        surface->done();
    }

    // The picture the panel slides over is the window as it stands, a change made just before
    // the tap included, and taking it paints nothing of the window again.
    void theBackdropIsTheWindowAsItStands()
    {
        ModalSurface::setAnimationsEnabled(true);
        const auto restore = qScopeGuard([] { ModalSurface::setAnimationsEnabled(false); });
        auto window = test::makeWindow(1000, 700);
        auto *layout = new QVBoxLayout(window.get());
        auto *still = new QPushButton(QStringLiteral("still"));
        auto *changed = new QLabel(QStringLiteral("before"));
        // A label does not fill its own background by default, so without this the red set below
        // would not show in the picture.
        changed->setAutoFillBackground(true);
        layout->addWidget(still);
        layout->addWidget(changed);
        QApplication::processEvents();
        QTRY_VERIFY(still->isVisible() && changed->isVisible());
        QApplication::processEvents();

        // No events are processed after this change, so its repaint is still pending when the
        // surface opens. A picture of what was last painted would still say "before".
        changed->setText(QStringLiteral("after"));
        QPalette red = changed->palette();
        red.setColor(QPalette::Window, Qt::red);
        changed->setPalette(red);
        // Taken before the paint counter is installed, since grab() paints the widgets itself.
        // Both images are converted to the same format because QImage compares unequal across
        // formats.
        const QImage expected = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // The comparison adds 1 for a paint and 0 for any other event.
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } stillPaints;
        still->installEventFilter(&stillPaints);
        ModalOptions options;
        options.openDurationMs = 300;
        options.backdropPicture = true;
        QPointer<ModalSurface> surface = ModalSurface::open(window.get(), content(), options);
        QVERIFY(!surface->backdrop().isNull());
        // Only the label was changed, so a paint of this button would mean that taking the picture
        // had rendered the window again.
        QCOMPARE(stillPaints.paints, 0);
        const QImage picture = surface->backdrop().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), expected.size());
        QVERIFY2(picture == expected, "the picture differs from the window as it stands");
        surface->done();
    }

    void windowGoingAwayDismisses()
    {
        auto window = test::makeWindow();
        ModalSurface *s = ModalSurface::open(window.get(), content());
        auto outcome = test::start(s->result());
        // The surface is a child of the window and is deleted with it, so s must not be used after
        // this; the outcome is held by the test and can still be read.
        window.reset();
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value->isValid());
    }

    void focusStaysInside()
    {
        auto window = test::makeWindow();
        window->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks need an active window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *below = new QLineEdit(window.get());
        below->show();
        below->setFocus();
        ModalSurface *s = ModalSurface::open(window.get(), content());
        auto *first = s->content()->findChild<QLineEdit *>(QStringLiteral("first"));
        auto *second = s->content()->findChild<QLineEdit *>(QStringLiteral("second"));
        QTRY_COMPARE(QApplication::focusWidget(), first);
        // Five tabs over two fields go round more than once, so a focus that leaks out after the
        // last field would be seen.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() == first || QApplication::focusWidget() == second);
        }
        s->done();
        QTRY_COMPARE(QApplication::focusWidget(), below);
    }

    void windowShortcutsAreSilentWhileOpen()
    {
        auto window = test::makeWindow();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // A QShortcut acts in its whole window by default, and the surface is a child of that
        // window. Ctrl+K would therefore fire from inside the panel if the surface did not hold it
        // back.
        auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), window.get());
        QSignalSpy fired(shortcut, &QShortcut::activated);
        ModalSurface *s = ModalSurface::open(window.get(), content());
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(fired.count(), 0);
        s->done();
        QTRY_VERIFY(ModalSurface::openSurfaces(window.get()).isEmpty());
        QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
        // Shows that the shortcut does work, so the zero above came from the open surface.
        QCOMPARE(fired.count(), 1);
    }

    void draggingTheSheetDownClosesIt()
    {
        auto window = test::makeWindow(500, 700);
        ModalSurface *s = ModalSurface::open(window.get(), content(300));
        auto outcome = test::start(s->result());
        auto *handle = s->findChild<QWidget *>(QStringLiteral("modal-drag-handle"));
        QVERIFY(handle && handle->isVisible());
        // In the handle's own coordinates, like the positions of the mouse events below.
        const QPoint grip = handle->rect().center();
        // A short drag snaps back.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, 40));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 40));
        QTest::qWait(10);
        QVERIFY(!outcome->done);
        QCOMPARE(s->panel()->geometry().bottom(), window->height() - 1);
        // A long one dismisses.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, 200));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 200));
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value->isValid());
    }

    void snackBarStaysAboveLaterModals()
    {
        auto window = test::makeWindow();
        // The MySnackBar object is a temporary, gone at the end of this statement; the bar it
        // shows lives on in the window and is fetched through current().
        MySnackBar(window.get()).show(QStringLiteral("ذخیره شد"));
        ModalSurface *s = ModalSurface::open(window.get(), content());
        QApplication::processEvents();
        const QObjectList order = window->children();
        // Qt keeps child widgets in stacking order with the topmost last, so a higher index means
        // the bar lies above the surface.
        QVERIFY(order.indexOf(MySnackBar::current(window.get())) > order.indexOf(s));
    }

    // The one test with the animations on, as the owner sees them: the close takes its time,
    // a second close and taps while the panel leaves change nothing, and the surface is
    // deleted when the exit ends.
    void closingWithTheAnimationOn()
    {
        ModalSurface::setAnimationsEnabled(true);
        const auto restore = qScopeGuard([] { ModalSurface::setAnimationsEnabled(false); });
        auto window = test::makeWindow();
        auto *below = new QPushButton(QStringLiteral("below"), window.get());
        // In the top left corner, clear of the centred dialog, so a tap on it meets the barrier
        // while the surface is open.
        below->setGeometry(10, 10, 120, 40);
        below->show();
        QSignalSpy belowClicked(below, &QPushButton::clicked);
        QWidget *c = content();
        auto *inside = new QPushButton(QStringLiteral("inside"));
        c->layout()->addWidget(inside);
        QSignalSpy insideClicked(inside, &QPushButton::clicked);

        ModalOptions o;
        // One of the taps below lands on the barrier; it must not close the surface before the
        // test does.
        o.barrierDismissible = false;
        ModalSurface *s = ModalSurface::open(window.get(), c, o);
        // Tells when the surface has been deleted. The raw pointer s may be used only until then.
        QPointer<ModalSurface> alive(s);
        QSignalSpy finished(s, &ModalSurface::finished);
        auto outcome = test::start(s->result());
        // The entrance ends with the dialog's fade taken off, the panel centred.
        QTRY_VERIFY_WITH_TIMEOUT(!s->panel()->graphicsEffect(), test_support::kEventWaitMs);
        QCOMPARE(s->panel()->geometry().center(), window->rect().center());

        // Taps go through the window, as a person's do: the open surface takes them.
        QWindow *handle = window->windowHandle();
        // Both points are taken in window coordinates while the panel is at rest, and are used
        // again during the exit to tap the same spots.
        const QPoint insideAt = inside->mapTo(window.get(), inside->rect().center());
        const QPoint belowAt = below->geometry().center();
        QTest::mouseClick(handle, Qt::LeftButton, {}, insideAt);
        QTest::mouseClick(handle, Qt::LeftButton, {}, belowAt);
        QCOMPARE(insideClicked.count(), 1);
        QCOMPARE(belowClicked.count(), 0);

        QElapsedTimer exit;
        exit.start();
        s->done(1);
        QVERIFY(s->isClosing());
        s->done(2);
        QTest::keyClick(inside, Qt::Key_Escape);
        // A closing surface leaves the list at once, although it stays visible until its exit
        // ends.
        QVERIFY(ModalSurface::openSurfaces(window.get()).isEmpty());
        QApplication::processEvents();
        QVERIFY(alive);
        QVERIFY(s->isVisible()); // still leaving

        // Taps during the exit: the leaving content takes none, the window below gets them.
        QTest::mouseClick(handle, Qt::LeftButton, {}, insideAt);
        QTest::mouseClick(handle, Qt::LeftButton, {}, belowAt);
        QCOMPARE(insideClicked.count(), 1);
        QCOMPARE(belowClicked.count(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!alive, test_support::kEventWaitMs);
        // The lower bound catches a close that skips its animation; on failure the message gives
        // the measured time.
        QVERIFY2(exit.elapsed() >= 100, qPrintable(QString::number(exit.elapsed())));
        // done(2) and Escape came while the surface was closing, so they neither emit finished
        // again nor replace the value 1.
        QCOMPARE(finished.count(), 1);
        QVERIFY(outcome->done);
        QCOMPARE(outcome->value->toInt(), 1);
    }

    void stackedSurfacesAndSnackBarHost()
    {
        auto window = test::makeWindow();
        ModalOptions hosting;
        hosting.hostsSnackBars = true;
        ModalSurface *lower = ModalSurface::open(window.get(), content(), hosting);
        ModalSurface *upper = ModalSurface::open(window.get(), content());
        // Listed in the order of opening. The extra parentheses keep the macro from splitting its
        // arguments at the comma inside the braces.
        QCOMPARE(ModalSurface::openSurfaces(window.get()), (QList<ModalSurface *>{lower, upper}));
        QCOMPARE(ModalSurface::of(upper->content()), upper);

        // A bar shown from inside the hosting panel belongs to that panel's surface, and
        // stands beside the panel where the window has room.
        MySnackBar(lower->content()).show(QStringLiteral("پیام"));
        QWidget *bar = MySnackBar::current(lower->content());
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), lower);
        // The bar is found through the panel only; the window must not count it as its own.
        QVERIFY(!MySnackBar::current(window.get()));
        QApplication::processEvents();
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->geometry().intersects(lower->panel()->geometry()));
        QVERIFY(lower->rect().contains(bar->geometry()));
        // Gone with the panel.
        QPointer<QWidget> kept(bar);
        lower->done();
        QTRY_VERIFY(!kept || !kept->isVisible());
        upper->done();
    }

    // A sheet's or dialog's own message goes as the panel starts to leave, not once it has
    // slid or faded away: from the closing call on, no frame of the way out shows it.
    void aPanelsMessageGoesAsThePanelLeaves_data()
    {
        QTest::addColumn<int>("width");
        // The widths lie on either side of the 900 breakpoint, so each row gets its form without
        // forcing it.
        QTest::newRow("bottom sheet") << 700;
        QTest::newRow("dialog") << 1100;
    }
    void aPanelsMessageGoesAsThePanelLeaves()
    {
        QFETCH(int, width);
        ModalSurface::setAnimationsEnabled(true);
        const auto restore = qScopeGuard([] { ModalSurface::setAnimationsEnabled(false); });
        auto window = test::makeWindow(width, 700);
        ModalOptions hosting;
        hosting.hostsSnackBars = true;
        QPointer<ModalSurface> surface = ModalSurface::open(window.get(), content(), hosting);
        QVERIFY(surface);
        MySnackBar(surface->content()).show(QStringLiteral("پیام"));
        QPointer<QWidget> bar = MySnackBar::current(surface->content());
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        // Counts the frames of the surface that are painted while the bar is visible.
        struct Frames : QObject {
            QPointer<QWidget> *bar = nullptr;
            int withTheBar = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                withTheBar += event->type() == QEvent::Paint && *bar && (*bar)->isVisible();
                return false;
            }
        } frames;
        frames.bar = &bar;
        // Installed just before the close, so frames painted earlier, when the bar is rightly
        // visible, are not counted.
        surface->installEventFilter(&frames);
        surface->done();
        // The panel is still on its way out, and its message already gone.
        QVERIFY(surface && surface->isVisible() && surface->isClosing());
        // Checked with no event loop turn after done(), so the bar has to go within the closing
        // call.
        QVERIFY(!bar || !bar->isVisible());
        QVERIFY(!MySnackBar::current(surface->content()));
        // Waits for the deletion, so that the count below covers the whole way out.
        QTRY_VERIFY(!surface);
        QCOMPARE(frames.withTheBar, 0);
    }

    // A press on a bar that stands beside its panel is the bar's: the panel stays open.
    void aPressOnTheBarBesideThePanelKeepsItOpen()
    {
        auto window = test::makeWindow();
        ModalOptions hosting;
        hosting.hostsSnackBars = true;
        ModalSurface *surface = ModalSurface::open(window.get(), content(), hosting);
        MySnackBar(surface->content()).show(QStringLiteral("پیام"));
        QWidget *bar = MySnackBar::current(surface->content());
        QVERIFY(bar);
        QApplication::processEvents();
        // The press proves something only if the bar lies outside the panel, where a press would
        // otherwise meet the barrier.
        QVERIFY(!bar->geometry().intersects(surface->panel()->geometry()));
        // childAt() finds the widget really on top at that point, so a surface covering the bar
        // would receive the press itself.
        QTest::mouseClick(window->childAt(bar->mapTo(window.get(), bar->rect().center())), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(!surface->isClosing());
        surface->done();
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestModalSurface)
#include "tst_modal_surface.moc"
