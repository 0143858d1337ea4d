/*
 * Checks the shared controls one by one: confirm dialog, snack bar, retry widget, loading button,
 * tab switcher, section and chip, text labels, drop-down and page scroll area. Dialog tests start
 * an asynchronous call, act on the surface on top and wait for the outcome to be done. Snack bar
 * tests show a bar for a page and then ask for the current bar of the window, comparing both in
 * window coordinates. Label tests set a control beside a twin and compare pictures or sizes, so
 * they hold whatever font is installed. Widgets are built afresh in each test, after prepareKit
 * has run once.
 */
#include "kit_test_support.h"

#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/lable_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/page_area.h"
#include "ui/widgets/section_form_widget.h"
#include "ui/widgets/static_text_label.h"
#include "ui/widgets/text_limits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace velmora;

// Table-driven tests come in pairs: the slot ending in _data names the columns and rows, and its
// partner reads them by the same column names, which are matched as strings while the test runs.
class TestSharedControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    void confirmGivesTrueCancelGivesFalse_data()
    {
        // The column holds the object name of the button to press, so both answers run through the
        // same code.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::newRow("confirm") << "confirm-dialog-confirm" << true;
        QTest::newRow("cancel") << "confirm-dialog-cancel" << false;
    }
    void confirmGivesTrueCancelGivesFalse()
    {
        QFETCH(QString, button);
        auto window = test::makeWindow();
        // The message comes first and the title second, which the check of the title label below
        // would show if they were swapped.
        auto outcome = test::start(ConfirmDialog::show(window.get(), QStringLiteral("آیا مطمئن هستید؟"),
                                                       QStringLiteral("حذف محصول")));
        ModalSurface *s = test::topSurface(window.get());
        QVERIFY(s);
        QCOMPARE(test::findIn<QLabel>(s, QStringLiteral("confirm-dialog-title"))->text(), QStringLiteral("حذف محصول"));
        // Without options the dialog brings its own texts for the two buttons.
        QCOMPARE(test::findIn<QPushButton>(s, QStringLiteral("confirm-dialog-cancel"))->text(), QStringLiteral("لغو"));
        QCOMPARE(test::findIn<QPushButton>(s, QStringLiteral("confirm-dialog-confirm"))->text(), QStringLiteral("تأیید"));
        QTest::mouseClick(test::findIn<QPushButton>(s, button), Qt::LeftButton);
        // The click does not have to finish the call by itself, so the outcome is waited for
        // before its value is read.
        QTRY_VERIFY(outcome->done);
        QTEST(*outcome->value, "result");
    }

    void escapeGivesFalseAlsoWithoutCancel()
    {
        auto window = test::makeWindow();
        ConfirmDialogOptions o;
        // A dialog without a cancel button is a plain notice, yet it still has to offer a way to
        // say no.
        o.showCancel = false;
        o.confirmText = QStringLiteral("متوجه شدم");
        auto outcome = test::start(ConfirmDialog::show(window.get(), QStringLiteral("پیام"), QStringLiteral("عنوان"), o));
        ModalSurface *s = test::topSurface(window.get());
        QVERIFY(!test::findIn<QPushButton>(s, QStringLiteral("confirm-dialog-cancel")));
        // Counting all push buttons as well shows that no other button has taken the place of the
        // missing one.
        QCOMPARE(s->findChildren<QPushButton *>().size(), 1);
        QCOMPARE(test::findIn<QPushButton>(s, QStringLiteral("confirm-dialog-confirm"))->text(), QStringLiteral("متوجه شدم"));
        // The key is sent to the confirm button, the sole button there, and must still end the
        // dialog as false and not count as a press of it.
        QTest::keyClick(test::findIn<QPushButton>(s, QStringLiteral("confirm-dialog-confirm")), Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(*outcome->value, false);
    }

    void barrierFollowsTheOption()
    {
        auto window = test::makeWindow();
        ConfirmDialogOptions fixed;
        fixed.barrierDismissible = false;
        auto kept = test::start(ConfirmDialog::show(window.get(), QStringLiteral("پیام"), QStringLiteral("عنوان"), fixed));
        // The point 3,3 lies by the corner of the surface, away from the panel, so it is the
        // barrier that is clicked.
        QTest::mouseClick(test::topSurface(window.get()), Qt::LeftButton, {}, QPoint(3, 3));
        // A wrong dismissal may take a moment, so the event loop gets some time before the dialog
        // is found still waiting.
        QTest::qWait(30);
        QVERIFY(!kept->done);
        // Closing the surface from code ends the call with false. It also clears the window, so
        // that the surface found below is the one of the second dialog.
        test::topSurface(window.get())->done();
        QTRY_VERIFY(kept->done);
        QCOMPARE(*kept->value, false);

        // No options this time: by default the same click does dismiss the dialog, and that counts
        // as false.
        auto dismissed = test::start(ConfirmDialog::show(window.get(), QStringLiteral("پیام"), QStringLiteral("عنوان")));
        QTRY_VERIFY(test::topSurface(window.get()));
        QTest::mouseClick(test::topSurface(window.get()), Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(dismissed->done);
        QCOMPARE(*dismissed->value, false);
    }

    void confirmWithoutContextIsFalse()
    {
        // With no window to show itself in, the call has to finish by itself with false; a caller
        // waiting for it would otherwise hang.
        auto outcome = test::start(ConfirmDialog::show(nullptr, QStringLiteral("پیام"), QStringLiteral("عنوان")));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(*outcome->value, false);
    }

    void newestSnackBarWins()
    {
        auto window = test::makeWindow();
        MySnackBar bar(window.get());
        bar.show(QStringLiteral("اول"));
        // The second message comes with no events handled in between, as when two failures follow
        // each other at once.
        bar.show(QStringLiteral("دوم"));
        QApplication::processEvents();
        // Found by object name among all the window's children, hidden ones included, so a
        // replaced bar that had merely been hidden would be counted too.
        const QList<QWidget *> shown = window->findChildren<QWidget *>(QStringLiteral("my-snack-bar"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first()->isVisible());
        QCOMPARE(shown.first()->findChild<QLabel *>(QStringLiteral("snack-bar-message"))->text(), QStringLiteral("دوم"));
        // Floating: 15 from the window's edges.
        QCOMPARE(shown.first()->geometry().left(), 15);
        // The bottom of a QRect is its last row of pixels. In a window 600 high the last row is
        // 599, and 15 free rows below the bar put its bottom at 584, which is the height less 16.
        QCOMPARE(shown.first()->geometry().bottom(), window->height() - 16);
    }

    // Where a bar stands over a page whose lowest button is of one kind or another: above a
    // button that stays in place (unstyled, floating or a marked control in scrolling content),
    // at the bottom over a button that scrolls with its content or lies under a layer that
    // covers the page.
    void snackBarKeepsClearOfButtonsInFront_data()
    {
        // The kind picks the page built by the test, and raised tells whether the bar has to stand
        // above the button or at the bottom, over it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("raised");
        QTest::newRow("footer button") << "footer" << true;
        QTest::newRow("floating button") << "floating" << true;
        QTest::newRow("button of scrolling content") << "scrolling" << true;
        // Content that leaves no room between its buttons: the bar keeps clear of what stays
        // in place alone, at the bottom.
        QTest::newRow("scrolling content without room") << "crowded" << false;
        QTest::newRow("shared action control in scrolling content") << "marked" << true;
        QTest::newRow("footer under a covering layer") << "covered" << false;
    }
    void snackBarKeepsClearOfButtonsInFront()
    {
        QFETCH(QString, kind);
        QFETCH(bool, raised);
        auto window = test::makeWindow(900, 600);
        auto *page = new QWidget(window.get());
        page->setGeometry(window->rect());
        auto *column = new QVBoxLayout(page);
        // Without margins the footer reaches the very bottom of the window, where the bar would
        // stand if nothing were in its way.
        column->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        // The content is stretched to the height of the view, and the stretch at its top pushes
        // the buttons down to the foot of it.
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *contentColumn = new QVBoxLayout(content);
        contentColumn->addStretch(1);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
        QWidget *button = nullptr;
        // The covered case has the same footer as the plain one; the layer laid over it further
        // down is the sole difference between the two.
        if (kind == QStringLiteral("footer") || kind == QStringLiteral("covered")) {
            auto *footer = new QPushButton(QStringLiteral("ذخیره"));
            footer->setFixedHeight(52);
            column->addWidget(footer);
            button = footer;
        } else if (kind == QStringLiteral("floating")) {
            auto *floating = new QPushButton(page);
            // The button starts at 524 and is 56 high, so it ends at 579 with 20 free below it. It
            // is placed by hand over the scroll area and belongs to no layout.
            floating->setGeometry(20, 600 - 76, 56, 56);
            button = floating;
        } else if (kind == QStringLiteral("scrolling")) {
            auto *inList = new QPushButton(QStringLiteral("جزئیات"));
            inList->setFixedHeight(46);
            contentColumn->addWidget(inList);
            button = inList;
        } else if (kind == QStringLiteral("crowded")) {
            contentColumn->setSpacing(0);
            // Twenty rows of 46 make 920, more than the window's 600, so the list scrolls and its
            // rows touch with no gap for a bar. The button kept here is the last row, which lies
            // below the visible part and is therefore replaced later.
            for (int i = 0; i < 20; ++i) {
                auto *row = new QPushButton(QStringLiteral("جزئیات"));
                row->setFixedHeight(46);
                contentColumn->addWidget(row);
                button = row;
            }
        } else {
            // The remaining kind, "marked", uses the program's own action control instead of a
            // bare push button. The rectangle measured later is that of the whole control.
            auto *action = new MyButton(QStringLiteral("افزودن آدرس جدید"));
            contentColumn->addWidget(action);
            button = action;
        }
        page->show();
        if (kind == QStringLiteral("covered")) {
            // Created after the page, the layer lies above it in the stacking order of the window,
            // so the footer is still visible by its own flag but hidden from the user.
            auto *layer = new QWidget(window.get());
            layer->setGeometry(window->rect());
            layer->show();
        }
        // Layouts need the events handled before the rows have their places, and childAt below
        // depends on those.
        QApplication::processEvents();
        // Of a crowded list, the row the bottom of the window shows.
        if (kind == QStringLiteral("crowded"))
            button = qobject_cast<QPushButton *>(window->childAt(window->width() / 2, window->height() - 30));
        // Guards the crowded case as well: childAt may hit something other than a push button, and
        // the cast then gives null.
        QVERIFY(button);
        // The MySnackBar is a temporary and is gone at the end of this line; the bar it put up
        // stays, and is found again through the window.
        MySnackBar(page).show(QStringLiteral("پیام"));
        QWidget *bar = MySnackBar::current(window.get());
        QVERIFY(bar);
        QApplication::processEvents();
        const QRect barRect(bar->mapTo(window.get(), QPoint()), bar->size());
        const QRect buttonRect(button->mapTo(window.get(), QPoint()), button->size());
        QVERIFY(window->rect().contains(barRect));
        // Works in both directions: a raised bar may not touch the button, and one that is not
        // raised has to overlap it, or the case would prove nothing.
        QCOMPARE(barRect.intersects(buttonRect), !raised);
        // A raised bar also has to stay close. For the floating button, which starts at 524, the
        // bottom of the bar may lie from 509 to 523.
        if (raised)
            QVERIFY2(barRect.bottom() < buttonRect.top() && barRect.bottom() >= buttonRect.top() - 15,
                     qPrintable(QStringLiteral("bar ends at %1, the button starts at %2").arg(barRect.bottom()).arg(buttonRect.top())));
        else
            QCOMPARE(barRect.bottom(), window->height() - 16);
    }

    // A page of texts from top to foot in two columns, with a stretch free between them: a
    // message that fits there on one line stands there, over none of the texts; one longer than
    // the stretch is not squeezed into it on two lines but stands across the page, on one.
    void snackBarBetweenTextsKeepsItsMessageOnOneLine_data()
    {
        // Between says whether the bar is expected in the free stretch or across the foot of the
        // page.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("between");
        QTest::newRow("short message") << QStringLiteral("ذخیره شد") << true;
        QTest::newRow("message longer than the stretch")
            << QStringLiteral("برنامه زمانی هفتگی فروشگاه با موفقیت ذخیره شد و از فردا صبح برای همه مشتریان در برنامه نمایش داده می‌شود") << false;
    }
    void snackBarBetweenTextsKeepsItsMessageOnOneLine()
    {
        QFETCH(QString, message);
        QFETCH(bool, between);
        auto window = test::makeWindow(900, 600);
        auto *page = new QWidget(window.get());
        page->setGeometry(window->rect());
        // Each column 200 wide, 15 from its edge: 440 free between them with the bar's margins.
        constexpr int column = 200;
        // At 40 each, 15 rows fill the 600 of the window from top to bottom, so no height is left
        // where a wide bar would miss the texts.
        constexpr int rowHeight = 40;
        QList<QLabel *> texts;
        for (int top = 0; top < window->height(); top += rowHeight) {
            // The left edges are 15 and 900 - 15 - 200 = 685, which gives two columns of equal
            // width at equal distance from their sides.
            for (const int left : {15, window->width() - 15 - column}) {
                auto *text = new QLabel(QStringLiteral("ساعت کاری"), page);
                text->setGeometry(left, top, column, rowHeight);
                texts << text;
            }
        }
        // 900 - 2 * (15 + 200 + 15) = 440: on each side the page's edge, the column and the bar's
        // own margin are taken off.
        const int stretch = window->width() - 2 * (15 + column + 15);
        page->show();
        QApplication::processEvents();
        MySnackBar(page).show(message);
        QWidget *bar = MySnackBar::current(window.get());
        QVERIFY(bar);
        QApplication::processEvents();
        auto *text = bar->findChild<QLabel *>(QStringLiteral("snack-bar-message"));
        QVERIFY(text);
        // Measured in the font the label really has, so the test does not depend on how wide the
        // installed font runs.
        const int oneLine = text->fontMetrics().horizontalAdvance(message);
        const QRect barRect(bar->mapTo(window.get(), QPoint()), bar->size());
        // Put together before the checks, so that whichever of them fails reports the same full
        // picture of the bar.
        const QString where = QStringLiteral("bar at %1,%2 %3x%4, its message %5 wide on one line, %6 shown")
                                  .arg(barRect.x()).arg(barRect.y()).arg(barRect.width()).arg(barRect.height())
                                  .arg(oneLine).arg(text->width());
        QVERIFY2(window->rect().contains(barRect), qPrintable(where));
        // A label at least as wide as the message on one line has no need to wrap it. This has to
        // hold in both cases.
        QVERIFY2(text->width() >= oneLine, qPrintable(where));
        if (between) {
            QVERIFY2(barRect.width() <= stretch, qPrintable(where));
            for (const QLabel *t : std::as_const(texts))
                QVERIFY2(!barRect.intersects(t->geometry()), qPrintable(where));
        } else {
            // The case is the one it names: the message would not fit the stretch on one line.
            QVERIFY2(oneLine > stretch, qPrintable(where));
            QCOMPARE(barRect.bottom(), window->height() - 16);
        }
    }

    void snackBarAfterTheScreenClosedShowsNothing()
    {
        auto window = test::makeWindow();
        auto *screen = new QWidget(window.get());
        MySnackBar bar(screen);
        // The helper outlives its screen, as happens when an answer arrives after the user has
        // left. Showing then has to notice that the screen is gone instead of using the old
        // pointer.
        delete screen;
        bar.show(QStringLiteral("پیام"));
        QVERIFY(!MySnackBar::current(window.get()));

        // This widget was never shown, which counts the same as a closed screen: no bar is made
        // for it.
        QWidget hidden;
        MySnackBar(&hidden).show(QStringLiteral("پیام"));
        QVERIFY(!MySnackBar::current(&hidden));
    }

    void snackBarLifetime()
    {
        auto window = test::makeWindow();
        MySnackBar bar(window.get());
        bar.show(QStringLiteral("پیام"));
        // The interval of the bar's timer is read, so the default of three seconds is checked
        // without waiting for it.
        QCOMPARE(MySnackBar::current(window.get())->findChild<QTimer *>(QStringLiteral("snack-bar-timer"))->interval(), 3000);
        SnackBarOptions unlimited;
        // Unlimited still runs a timer, set to one day: 24 * 60 * 60 * 1000 = 86,400,000
        // milliseconds.
        unlimited.unlimited = true;
        unlimited.callback = [] {};
        bar.show(QStringLiteral("پیام"), unlimited);
        QCOMPARE(MySnackBar::current(window.get())->findChild<QTimer *>(QStringLiteral("snack-bar-timer"))->interval(),
                 86'400'000);
        SnackBarOptions brief;
        // Short enough to wait for: the bar has to be there straight after show and to go by
        // itself when its time is up.
        brief.duration = std::chrono::milliseconds(30);
        bar.show(QStringLiteral("کوتاه"), brief);
        QVERIFY(MySnackBar::current(window.get()));
        QTRY_VERIFY(!MySnackBar::current(window.get()));
    }

    void retryHidesThenCalls()
    {
        auto window = test::makeWindow();
        // The bar is shown for a screen inside the window, so that the screen can be deleted later
        // while the window and the bar remain.
        auto *screen = new QWidget(window.get());
        int calls = 0;
        bool barGoneWhenCalled = false;
        SnackBarOptions o;
        // Captures by reference, so the counters and the window have to outlive each bar that
        // holds a copy of these options.
        o.callback = [&] {
            ++calls;
            // Noted from within the callback, the one moment that tells whether the bar was taken
            // down before the call. This leaves room for the callback to show a bar of its own.
            barGoneWhenCalled = MySnackBar::current(window.get()) == nullptr;
        };
        MySnackBar(screen).show(QStringLiteral("خطا در ارتباط"), o);
        auto *action = MySnackBar::current(window.get())->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
        QCOMPARE(action->text(), QStringLiteral("تلاش مجدد"));
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(calls, 1);
        QVERIFY(barGoneWhenCalled);

        // The screen closed while its bar was up: the bar goes, the callback does not run.
        MySnackBar(screen).show(QStringLiteral("خطا"), o);
        // The second show made a new bar, so its button has to be looked up again; the old pointer
        // belongs to the first.
        action = MySnackBar::current(window.get())->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
        // The button is still pressed after this, which works because the bar is not a child of
        // the screen and is not deleted along with it.
        delete screen;
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(calls, 1);
        QTRY_VERIFY(!MySnackBar::current(window.get()));
    }

    void retryWidgetDefaults()
    {
        // Built without options, it falls back to its own texts for title, message and button.
        MyRetryWidget w;
        QCOMPARE(test::findIn<QLabel>(&w, QStringLiteral("my-retry-title"))->text(), QStringLiteral("خطا در دریافت اطلاعات"));
        QCOMPARE(test::findIn<QLabel>(&w, QStringLiteral("my-retry-message"))->text(),
                 QStringLiteral("خطایی رخ داده است لطفا دوباره تلاش کنید!"));
        auto *button = test::findIn<QPushButton>(&w, QStringLiteral("my-retry-button"));
        QCOMPARE(button->text(), QStringLiteral("تلاش مجدد"));
        // There is nothing to call, so the button is shown but cannot be pressed.
        QVERIFY(!button->isEnabled());
        auto *picture = test::findIn<QSvgWidget>(&w, QStringLiteral("my-retry-image"));
        // A missing or broken picture would leave a widget that is present but blank; a valid
        // renderer shows that the SVG was really loaded.
        QVERIFY(picture && picture->renderer()->isValid());
    }

    void retryWidgetWithItsOwnTexts()
    {
        int retried = 0;
        // The members are named, and C++ wants them in the order in which the options type
        // declares them. Given an onRetry, the button becomes enabled, unlike in the default
        // widget.
        MyRetryWidget w({.title = QStringLiteral("سفارشی وجود ندارد"),
                         .message = QStringLiteral("هنوز سفارشی ثبت نشده است"),
                         .buttonText = QStringLiteral("به روزرسانی"),
                         .onRetry = [&] { ++retried; }});
        auto *button = test::findIn<QPushButton>(&w, QStringLiteral("my-retry-button"));
        QCOMPARE(button->text(), QStringLiteral("به روزرسانی"));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(retried, 1);
        QCOMPARE(test::findIn<QLabel>(&w, QStringLiteral("my-retry-title"))->text(), QStringLiteral("سفارشی وجود ندارد"));
    }

    void myButtonIgnoresPressesWhileLoading()
    {
        auto window = test::makeWindow(400, 200);
        auto *column = new QVBoxLayout(window.get());
        auto *button = new MyButton(QStringLiteral("افزودن آدرس جدید"));
        column->addWidget(button);
        column->addStretch(1);
        QApplication::processEvents();
        // The spy listens to the control while the clicks go to the push button inside it, so the
        // passing on of the press is tested too.
        QSignalSpy pressed(button, &MyButton::pressed);
        QTest::mouseClick(button->button(), Qt::LeftButton);
        QCOMPARE(pressed.count(), 1);

        // Both sizes are kept from before loading: the spinner must change neither what the
        // control takes up nor what it asks its layout for, or the form around it would jump.
        const QSize before = button->size();
        const QSize hint = button->sizeHint();
        button->setLoading(true);
        QApplication::processEvents();
        QTest::mouseClick(button->button(), Qt::LeftButton);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(button->size(), before);
        QCOMPARE(button->sizeHint(), hint);
        // The text stays set while loading, which leaves the size of the button and its name as
        // they were.
        QCOMPARE(button->button()->text(), QStringLiteral("افزودن آدرس جدید"));
        QVERIFY(button->findChild<CircularProgress *>()->isVisible());
        QVERIFY(!button->button()->isEnabled());

        // Loading can be undone: the next press counts again, and the total of 2 shows that the
        // one made while loading was dropped, not saved up.
        button->setLoading(false);
        QTest::mouseClick(button->button(), Qt::LeftButton);
        QCOMPARE(pressed.count(), 2);
    }

    void tabSwitcherSelectsAndReports_data()
    {
        // Both looks run through the same steps, as compact may change the appearance but not the
        // behaviour.
        QTest::addColumn<bool>("compact");
        QTest::newRow("regular") << false;
        QTest::newRow("compact") << true;
    }
    void tabSwitcherSelectsAndReports()
    {
        QFETCH(bool, compact);
        AppTabSwitcher tabs({QStringLiteral("در انتظار"), QStringLiteral("تایید شده")}, compact);
        // Two signals with different meanings are watched: tapped for each press, currentChanged
        // for a new selection.
        QSignalSpy tapped(&tabs, &AppTabSwitcher::tapped);
        QSignalSpy changed(&tabs, &AppTabSwitcher::currentChanged);
        QCOMPARE(tabs.currentIndex(), 0);
        QTest::mouseClick(tabs.tabButton(1), Qt::LeftButton);
        QCOMPARE(tabs.currentIndex(), 1);
        QCOMPARE(tapped.count(), 1);
        QCOMPARE(tapped.first().first().toInt(), 1);
        QCOMPARE(changed.count(), 1);
        // Tapping the selected tab reports the tap again without a change.
        QTest::mouseClick(tabs.tabButton(1), Qt::LeftButton);
        QCOMPARE(tapped.count(), 2);
        QCOMPARE(changed.count(), 1);
        // The text of a tab can change while it stands, for instance to carry a count, and is read
        // back exactly as given.
        tabs.setTabText(0, QStringLiteral("در انتظار (۳)"));
        QCOMPARE(tabs.tabText(0), QStringLiteral("در انتظار (۳)"));
        QCOMPARE(tabs.isCompact(), compact);
    }

    void sectionAndChip()
    {
        auto *child = new QLabel(QStringLiteral("محتوا"));
        SectionFormWidget section(QStringLiteral("اطلاعات سفارش"), QStringLiteral("مبلغ و زمان را وارد کنید."), child);
        QCOMPARE(test::findIn<QLabel>(&section, QStringLiteral("section-form-title"))->text(), QStringLiteral("اطلاعات سفارش"));
        QCOMPARE(section.child(), child);
        // The section becomes the direct parent of the child, so it also deletes it; the test
        // creates the label and never frees it.
        QCOMPARE(child->parentWidget(), &section);

        LableWidget chip(QStringLiteral("تومان"));
        QCOMPARE(chip.text(), QStringLiteral("تومان"));
    }

    // One-line labels share the glyphs of what they show alike, and only that: a label in
    // another font, or turned to another text or direction, draws what it shows itself.
    void staticLabelsDrawTheirOwnText()
    {
        // The text for most of the labels, so that two pictures differ through font or direction
        // and not through wording.
        const QString text = QStringLiteral("مهلت پاسخ تمام شده");
        // Makes labels that differ in text, pixel size and weight alone. The fixed size matters,
        // because images of different sizes are never equal.
        const auto label = [&](const QString &shown, int pixels, bool bold) {
            auto l = std::make_unique<StaticTextLabel>(shown);
            QFont f = l->font();
            f.setPixelSize(pixels);
            f.setBold(bold);
            l->setFont(f);
            l->setLayoutDirection(Qt::RightToLeft);
            l->setFixedSize(220, 30);
            return l;
        };
        // grab draws a widget that has not been shown, so no window is needed.
        const auto picture = [](QWidget &w) { return w.grab().toImage(); };
        auto plain = label(text, 14, false);
        auto alike = label(text, 14, false);
        auto bold = label(text, 14, true);
        auto other = label(QStringLiteral("منتظر پاسخ شما"), 14, false);
        QCOMPARE(picture(*alike), picture(*plain));
        QVERIFY(picture(*bold) != picture(*plain));
        QVERIFY(picture(*other) != picture(*plain));
        // Each follows its own changes, the others keep theirs.
        other->setText(text);
        QCOMPARE(picture(*other), picture(*plain));
        // Turning one label bold must give the bold picture here, while plain, which looked the
        // same until now, has to stay as it was.
        alike->setFont(bold->font());
        QCOMPARE(picture(*alike), picture(*bold));
        QVERIFY(picture(*plain) != picture(*bold));
        // Both direction and text change before the next picture, so the label may keep nothing
        // from either.
        plain->setLayoutDirection(Qt::LeftToRight);
        plain->setText(QStringLiteral("12 از 30"));
        auto ltr = label(QStringLiteral("12 از 30"), 14, false);
        ltr->setLayoutDirection(Qt::LeftToRight);
        // The text mixes numbers with a Persian word, so its parts change places with the
        // direction: the same characters have to give another picture from right to left than from
        // left to right.
        auto rtl = label(QStringLiteral("12 از 30"), 14, false);
        QCOMPARE(picture(*plain), picture(*ltr));
        QVERIFY(picture(*rtl) != picture(*ltr));
    }

    // The kit's text label keeps the sizes it worked out only while nothing they depend on
    // changed: after each change, asked again, it gives what a QLabel in its place gives.
    void plainLabelSizesFollowEveryChange_data()
    {
        // The change is itself a column: a function applied alike to the label under test and to
        // its twin. Each row touches one thing the sizes depend on.
        QTest::addColumn<std::function<void(QLabel &)>>("change");
        // Four times a sentence, long enough to wrap onto more lines than the text it replaces.
        const QString longer = QStringLiteral("سفارش‌ها با تاخیر روی صفحه نمایش داده می‌شوند، لطفا بررسی کنید. ").repeated(4);
        QTest::newRow("text") << std::function<void(QLabel &)>([longer](QLabel &l) { l.setText(longer); });
        QTest::newRow("shorter text") << std::function<void(QLabel &)>([](QLabel &l) { l.setText(QStringLiteral("کوتاه")); });
        QTest::newRow("font") << std::function<void(QLabel &)>([](QLabel &l) {
            QFont f = l.font();
            f.setPixelSize(22);
            l.setFont(f);
        });
        QTest::newRow("margins") << std::function<void(QLabel &)>([](QLabel &l) { l.setContentsMargins(20, 8, 30, 8); });
        QTest::newRow("margin") << std::function<void(QLabel &)>([](QLabel &l) { l.setMargin(9); });
        QTest::newRow("indent") << std::function<void(QLabel &)>([](QLabel &l) { l.setIndent(25); });
        QTest::newRow("no wrap") << std::function<void(QLabel &)>([](QLabel &l) { l.setWordWrap(false); });
        QTest::newRow("minimum width") << std::function<void(QLabel &)>([](QLabel &l) { l.setMinimumWidth(260); });
        QTest::newRow("style sheet") << std::function<void(QLabel &)>([](QLabel &l) {
            l.setStyleSheet(QStringLiteral("QLabel { padding: 12px 18px; font-size: 19px; }"));
        });
        // Rich text is measured in another way than plain text, so switching the format has to
        // drop the sizes worked out before.
        QTest::newRow("rich text") << std::function<void(QLabel &)>([](QLabel &l) {
            l.setTextFormat(Qt::RichText);
            l.setText(QStringLiteral("<h1>سفارش</h1><p>جدید</p>"));
        });
    }
    void plainLabelSizesFollowEveryChange()
    {
        QFETCH(std::function<void(QLabel &)>, change);
        const QString text = QStringLiteral("مبلغ تسویه هفته گذشته با گزارش من یکی نیست و دو بار پرداخت شده است.");
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Both labels are created on the heap and pass to the window through its layout; the
        // references merely make them easier to write.
        auto &label = *new PlainLabel(text);
        auto &twin = *new QLabel(text);
        // The cast gives both entries the type QLabel *, which the braced list needs. From here on
        // the twins are set up alike, so a difference in size can come only from the class.
        for (QLabel *l : {static_cast<QLabel *>(&label), &twin}) {
            l->setWordWrap(true);
            l->setTextFormat(Qt::PlainText);
            column->addWidget(l);
        }
        window.show();
        // Six numbers stand for a label: width and height of its hint and of its smallest hint,
        // and the height it needs at a width of 150 and of 400.
        const auto sizes = [](const QLabel &l) {
            return QList<int>{l.sizeHint().width(),   l.sizeHint().height(),   l.minimumSizeHint().width(),
                              l.minimumSizeHint().height(), l.heightForWidth(150), l.heightForWidth(400)};
        };
        // More than a check of the start: it makes the label work out its sizes and keep them.
        // Without it nothing would be kept when the change comes, and a stale size could not show.
        QCOMPARE(sizes(label), sizes(twin));
        change(label);
        change(twin);
        QCOMPARE(sizes(label), sizes(twin));
    }

    // A text longer than a label lays out is cut on a whole letter as a reader sees it: a
    // letter of two UTF-16 units, one with its marks or a flag of two symbols that would
    // reach past the bound is left out whole, one that ends on the bound stays whole. The
    // same cut in a one-line and in a wrapped label, and for the bound given.
    void longTextsAreCutOnAWholeLetter_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("before"); // UTF-16 units of the letter before the bound
        QTest::addColumn<bool>("kept");
        // In UTF-16 the emoji takes 2 units, the marked letter 3 and the flag 4.
        const QString emoji = QStringLiteral("\U0001F600");
        const QString marked = QStringLiteral("\u0628\u064E\u0651"); // beh with fatha and shadda
        const QString flag = QStringLiteral("\U0001F1EE\U0001F1F7");
        // Kept is true in just the rows where the units before the bound equal the whole length of
        // the letter: 2, 3 and 4.
        QTest::newRow("emoji across the bound") << emoji << 1 << false;
        QTest::newRow("emoji ending on the bound") << emoji << 2 << true;
        QTest::newRow("letter cut from its marks") << marked << 1 << false;
        QTest::newRow("letter cut from its last mark") << marked << 2 << false;
        QTest::newRow("letter with its marks ending on the bound") << marked << 3 << true;
        QTest::newRow("flag cut between its symbols") << flag << 2 << false;
        QTest::newRow("flag cut inside a symbol") << flag << 3 << false;
        QTest::newRow("flag ending on the bound") << flag << 4 << true;
    }
    void longTextsAreCutOnAWholeLetter()
    {
        QFETCH(QString, letter);
        QFETCH(int, before);
        QFETCH(bool, kept);
        const QChar ellipsis(0x2026);
        // The two bounds the labels use, and a small one of 40 to show that the cut follows the
        // number it is given.
        for (const int bound : {kLineTextBound, kWrappedTextBound, 40}) {
            // The filler ends so that the letter starts the given number of units before the
            // bound. For a flag with 3 units at a bound of 40 there are 37 alefs, the flag fills
            // units 37 to 40, and its last unit falls beyond; the result is 37 alefs and the
            // ellipsis.
            const QString head = QString(bound - before, QChar(0x0627)); // alef
            // Forty more letters follow, so the text is longer than the bound in each row, also
            // where the letter itself fits.
            const QString text = head + letter + QStringLiteral("\u0633\u0644\u0627\u0645").repeated(10);
            // The ellipsis comes after the cut and is not counted in the bound, so a kept letter
            // gives a text one unit longer than the bound.
            const QString expected = (kept ? head + letter : head) + ellipsis;
            QCOMPARE(boundedText(text, bound), expected);
            // The label has no parent, so the unique_ptr deletes it. Without the last argument the
            // helper makes a one-line label; with true, below, a wrapped one.
            if (bound == kLineTextBound)
                QCOMPARE(std::unique_ptr<QLabel>(fixedColourTextLabel(text, 14, 400, AppColors::textPrimary))->text(), expected);
            if (bound == kWrappedTextBound)
                QCOMPARE(std::unique_ptr<QLabel>(fixedColourTextLabel(text, 14, 400, AppColors::textPrimary, true))->text(), expected);
        }
    }

    // In a page taller than its window, the wheel over a drop-down, plain or one typed into,
    // scrolls the page and neither changes its value nor takes the focus; clicked and focused,
    // the wheel still passes on, while the keys choose.
    void dropDownPassesTheWheelToThePage_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("plain") << false;
        QTest::newRow("typed into") << true;
    }
    void dropDownPassesTheWheelToThePage()
    {
        QFETCH(bool, editable);
        auto window = test::makeWindow(400, 300);
        auto *page = new QScrollArea(window.get());
        page->resize(400, 300);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // 250 above the box puts it near the foot of the 300 high view, still in sight, and the
        // 900 below gives the page something to scroll.
        column->addSpacing(250);
        auto *box = new DropDown;
        box->setEditable(editable);
        for (const char *item : {"یک", "دو", "سه", "چهار"})
            box->addItem(QString::fromUtf8(item));
        // The second of four items leaves room in both directions, so a wheel step either way
        // would show as a change.
        box->setCurrentIndex(1);
        column->addWidget(box);
        column->addSpacing(900);
        page->setWidget(content);
        page->show();
        QTRY_VERIFY(box->isVisible());
        // QComboBox sends activated for a choice made by the user and not for setCurrentIndex, so
        // the line above does not count.
        QSignalSpy chosen(box, &QComboBox::activated);
        QScrollBar *bar = page->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // In the editable box the pointer is over the line edit inside it, which gets the wheel
        // first and has to let it through as well.
        test::wheelOver(editable ? static_cast<QWidget *>(box->lineEdit()) : box, 1);
        QVERIFY(bar->value() > 0);
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(!box->hasFocus());
        // Chosen the way a user does it, which also gives the box the focus; that is the state in
        // which a combo box would normally take the wheel for itself.
        QVERIFY(test::chooseInDropDown(box, 2));
        QVERIFY(box->hasFocus());
        // Kept so that the wheel the other way can be seen to move the page back, while the choice
        // stays at 2.
        const int scrolled = bar->value();
        test::wheelOver(box, -1);
        QVERIFY(bar->value() < scrolled);
        QCOMPARE(box->currentIndex(), 2);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 3);
        // One for the item chosen from the list and one for the Down key, which went from 2 to 3;
        // neither turn of the wheel added to the count.
        QCOMPARE(chosen.count(), 2);
    }

    // A page's scroll bar is drawn as every other scroll bar of the program: the page's
    // see-through rule is for what it scrolls, not for its bars (a style sheet rule on a bar
    // draws it in the bare style-sheet look, with arrows).
    void pageScrollBarLooksLikeAnyOther()
    {
        auto window = test::makeWindow(400, 300);
        auto *row = new QHBoxLayout(window.get());
        // Content 2000 high in a window of 300 makes both areas need a vertical bar, with handles
        // of the same length.
        const auto tall = [] {
            auto *content = new QWidget;
            content->setMinimumHeight(2000);
            return content;
        };
        QScrollArea *page = pageScrollArea(QStringLiteral("page"));
        page->setWidget(tall());
        // An ordinary scroll area given its settings by hand: no frame, no horizontal bar and
        // content that follows the width. Both then get bars of the same size in the row.
        auto *plain = new QScrollArea;
        plain->setWidgetResizable(true);
        plain->setFrameShape(QFrame::NoFrame);
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->setWidget(tall());
        row->addWidget(page);
        row->addWidget(plain);
        QTRY_VERIFY(page->verticalScrollBar()->isVisible() && plain->verticalScrollBar()->isVisible());
        // Sizes are compared first, as pictures of different sizes would differ for that reason
        // alone and hide the real one.
        QCOMPARE(page->verticalScrollBar()->size(), plain->verticalScrollBar()->size());
        QCOMPARE(page->verticalScrollBar()->grab().toImage(), plain->verticalScrollBar()->grab().toImage());
    }

    // Built without arguments, the loading widget has to bring its own text.
    void loadingSaysWait()
    {
        MyLoading loading;
        QCOMPARE(test::findIn<QLabel>(&loading, QStringLiteral("my-loading-text"))->text(), QStringLiteral("صبر کنید"));
    }
};

// Supplies main with a QApplication, which widgets need before the first of them is built; the moc
// output follows, as the class is declared in this .cpp.
QTEST_MAIN(TestSharedControls)
#include "tst_shared_controls.moc"
