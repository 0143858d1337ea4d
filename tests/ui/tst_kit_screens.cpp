/*
 * Opens the kit's dialogs, sheets, pickers, snack bars and plain controls in real windows, checks
 * where they stand and what they say, and writes a PNG of the states it reaches. Most tests take a
 * window from page(), open something over it, check its rectangle in the window's coordinates and
 * then call save(). Controls that need no page go through saveControl(), which gives them a window
 * of their own. The pictures are compared with nothing: a failure comes from the geometry, text
 * and state checks, or from a file that can't be written. Tests that run at two sizes put the size
 * into the picture's name, so one run does not write over the other.
 */
#include "kit_test_support.h"

#include "ui/theme/app_styles.h"
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/clock_time_picker.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/jalali_calendar_widget.h"
#include "ui/widgets/lable_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/numeric_time_picker.h"
#include "ui/widgets/persian_date_picker_button.h"
#include "ui/widgets/section_form_widget.h"

#include "core/utils/money.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace velmora;

namespace {

// The macro has to expand to a string literal: QStringLiteral does not accept a path held in a
// variable.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// A window size in pixels; the name becomes the ending of the picture's file name.
struct Size {
    const char *name;
    int width;
    int height;
};
// adaptiveSheet() expects a bottom sheet at 420 and the asked-for wide form at 1100, so the two
// widths must stay on either side of the width where ModalSurface changes its form.
constexpr Size narrow{"narrow", 420, 780};
constexpr Size wide{"wide", 1100, 720};

// A page with a little content of its own, so that a scrim over it can be seen.
std::unique_ptr<QWidget> page(const Size &size)
{
    auto window = test::makeWindow(size.width, size.height);
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(24, 24, 24, 24);
    auto *title = new QLabel(QStringLiteral("سفارش‌های امروز"));
    AppTextStyles::apply(title, AppTextStyles::title);
    column->addWidget(title);
    auto *body = new QLabel(QStringLiteral("سه سفارش در انتظار تایید است. مبلغ کل: ") + formatToman(1250000));
    body->setWordWrap(true);
    AppTextStyles::apply(body, AppTextStyles::body);
    column->addWidget(body);
    // The stretch takes up the spare height, so the two texts stay together at the top instead of
    // spreading over the page.
    column->addStretch(1);
    // Lets the layout settle before the caller opens something over the page and measures it.
    QApplication::processEvents();
    return window;
}

// Grabs the widget with its children, so a surface or a bar lying inside the window is in the
// picture too. QVERIFY2 returns only from this helper: when a file can't be written the test is
// marked failed, but its next lines still run.
void save(QWidget *w, const QString &name)
{
    // Pending layout and repaint work has to be done first, or the picture could show the state
    // before the last change.
    QApplication::processEvents();
    QDir().mkpath(screensDir);
    // The format is chosen by the .png ending, and a picture left by an earlier run is
    // overwritten.
    const QString path = screensDir + u'/' + name + QStringLiteral(".png");
    QVERIFY2(w->grab().save(path), qPrintable(path));
}

// A standalone control on a white card of its own.
void saveControl(QWidget *control, const QString &name, int width = 420)
{
    // The height of 10 is only a start; the real one is set below, once the control is in the
    // layout.
    auto window = test::makeWindow(width, 10);
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(20, 20, 20, 20);
    // The layout makes the control a child of the window, which goes away at the end of this
    // function and takes the control with it. A caller must finish its checks on the control
    // before the call and not touch it afterwards.
    column->addWidget(control);
    window->adjustSize();
    // adjustSize() may also change the width, so the asked-for one is set again, together with the
    // height the content wants.
    window->resize(width, window->sizeHint().height());
    save(window.get(), name);
}

// The widget's rectangle in the coordinates of its top-level window. It can be compared with
// window->rect() only while the widget lies inside that same window.
QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

// A dialog stands in the middle of the window; a bottom sheet spans its bottom edge; both
// lie wholly inside it.
void verifyPlaced(QWidget *window, ModalSurface *surface)
{
    // On null this leaves the helper before the pointer is used, but the calling test goes on; a
    // test that uses the surface itself needs a check of its own.
    QVERIFY(surface);
    const QRect panel = inWindow(surface->panel());
    QVERIFY2(window->rect().contains(panel), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(panel.x()).arg(panel.y())
                                                             .arg(panel.width()).arg(panel.height())));
    if (surface->currentForm() == ModalForm::dialog) {
        // One pixel of slack, because whole pixels can't always be halved evenly. In a window 420
        // wide the centre is 209; a panel 301 wide has its centre at 209 when it starts at 59 and
        // at 210 when it starts at 60.
        QVERIFY(qAbs(panel.center().x() - window->rect().center().x()) <= 1);
        QVERIFY(qAbs(panel.center().y() - window->rect().center().y()) <= 1);
    } else if (surface->currentForm() == ModalForm::sidePanel) {
        QCOMPARE(panel.height(), window->height());
        // Either side edge will do. QRect::right() is the last pixel inside, 1099 in a window 1100
        // wide, on both sides of the comparison.
        QVERIFY(panel.left() == 0 || panel.right() == window->rect().right());
        // A panel below its minimum width passes only when it fills the whole window.
        QVERIFY(panel.width() >= surface->options().sidePanelMinWidth || panel.width() == window->width());
    } else {
        // A form that is none of the three fails here instead of passing unchecked.
        QCOMPARE(surface->currentForm(), ModalForm::bottomSheet);
        QCOMPARE(panel.bottom(), window->rect().bottom());
        QCOMPARE(panel.width(), window->width());
    }
}

// For example "snack_bar" with the narrow size gives "snack_bar_narrow".
QString name(const char *control, const Size &size)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(control), QLatin1String(size.name));
}

} // namespace

class TestKitScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    // The rows shared by the tests that run at both sizes: each one's own _data function calls
    // this, and the test turns 0 into narrow and 1 into wide. Qt Test does not run a slot whose
    // name ends in _data as a test.
    void sizes_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("narrow") << 0;
        QTest::newRow("wide") << 1;
    }

    void confirmDialog_data() { sizes_data(); }
    void confirmDialog()
    {
        QFETCH(int, which);
        const Size &size = which ? wide : narrow;
        auto window = page(size);
        // Started without waiting for the answer, so that the test can look at the dialog while it
        // is open.
        auto outcome = test::start(ConfirmDialog::show(
            window.get(), QStringLiteral("با حذف این محصول، همه‌ی اطلاعات آن پاک می‌شود. آیا مطمئن هستید؟"),
            QStringLiteral("حذف محصول")));
        ModalSurface *surface = test::topSurface(window.get());
        QVERIFY(surface);
        // A dialog at both sizes, unlike the adaptive sheet, which turns into a bottom sheet in
        // the narrow window.
        QCOMPARE(surface->currentForm(), ModalForm::dialog);
        verifyPlaced(window.get(), surface);
        QCOMPARE(test::findIn<QLabel>(surface, QStringLiteral("confirm-dialog-title"))->text(), QStringLiteral("حذف محصول"));
        QVERIFY(test::findIn<QLabel>(surface, QStringLiteral("confirm-dialog-message"))->text().startsWith(QStringLiteral("با حذف")));
        QVERIFY(test::findIn<QPushButton>(surface, QStringLiteral("confirm-dialog-confirm"))->isVisible());
        save(window.get(), name("confirm_dialog", size));
        // No button is pressed: closing the surface from outside must also finish the waiting
        // call. That may take a turn of the event loop, hence the QTRY below.
        test::topSurface(window.get())->done();
        QTRY_VERIFY(outcome->done);
    }

    void snackBar_data() { sizes_data(); }
    void snackBar()
    {
        QFETCH(int, which);
        const Size &size = which ? wide : narrow;
        auto window = page(size);
        SnackBarOptions o;
        // It does nothing when called; having a callback is what brings the action button, and the
        // bar shown later without one must have none.
        o.callback = [] {};
        const QString message = QStringLiteral("ارتباط با سرور برقرار نشد. اتصال اینترنت خود را بررسی کنید.");
        MySnackBar(window.get()).show(message, o);
        // 15 px from the window's sides and bottom, the whole message and its action shown.
        QWidget *bar = MySnackBar::current(window.get());
        QVERIFY(bar && bar->isVisible());
        // In the 420 by 780 window this is x 15 and width 390, with the last row of pixels at 764.
        QCOMPARE(inWindow(bar), QRect(15, window->height() - 15 - bar->height(), window->width() - 30, bar->height()));
        auto *text = test::findIn<QLabel>(bar, QStringLiteral("snack-bar-message"));
        QCOMPARE(text->text(), message);
        // The height the wrapped message needs at the label's real width must fit in the label, or
        // its last line would be cut off.
        QVERIFY(text->heightForWidth(text->width()) <= text->height());
        auto *action = test::findIn<QPushButton>(bar, QStringLiteral("snack-bar-action"));
        QVERIFY(action && bar->rect().contains(action->geometry()));
        QCOMPARE(action->text(), QStringLiteral("تلاش مجدد"));
        save(window.get(), name("snack_bar", size));
        MySnackBar(window.get()).show(QStringLiteral("تعطیلی حذف شد"));
        // Asked for again after each show(), since the pointer from before need not be the bar
        // that is shown now.
        bar = MySnackBar::current(window.get());
        QVERIFY(!test::findIn<QPushButton>(bar, QStringLiteral("snack-bar-action")));
        // The same 15 pixels as above, written for an inclusive edge: 780 - 16 = 764, which leaves
        // rows 765 to 779 free.
        QCOMPARE(inWindow(bar).bottom(), window->height() - 16);
        save(window.get(), name("snack_bar_plain", size));

        // A bar at the bottom of the page that asks to be kept clear: the snack bar stands
        // above it, and follows it when it goes.
        auto *actions = new QWidget(window.get());
        actions->setAutoFillBackground(true);
        actions->setGeometry(0, window->height() - 72, window->width(), 72);
        MySnackBar::keepClear(actions);
        actions->show();
        MySnackBar(window.get()).show(QStringLiteral("تعطیلی حذف شد"));
        bar = MySnackBar::current(window.get());
        QVERIFY(!inWindow(bar).intersects(inWindow(actions)));
        QVERIFY(window->rect().contains(inWindow(bar)));
        // With the check for no overlap this holds the bar just above the strip: in the window 780
        // high the strip starts at 708, so the bar's last row must lie from 693 to 707. A bar that
        // floats farther up fails.
        QVERIFY(inWindow(bar).bottom() >= window->height() - 72 - 15);
        save(window.get(), name("snack_bar_above_actions", size));
        actions->hide();
        // The bar need not move at the moment the strip hides, so its place is measured again and
        // again while events run.
        QTRY_COMPARE(inWindow(bar).bottom(), window->height() - 16);
    }

    void adaptiveSheet_data() { sizes_data(); }
    void adaptiveSheet()
    {
        QFETCH(int, which);
        const Size &size = which ? wide : narrow;
        for (ModalForm wideForm : {ModalForm::dialog, ModalForm::sidePanel}) {
            // The wide form makes no difference in a narrow window, where a bottom sheet is
            // expected anyway. The two data rows thus give three pictures: the sheet, the dialog
            // and the side panel.
            if (!which && wideForm == ModalForm::sidePanel)
                continue;
            // A new window for each form, so the surface of the previous round is neither measured
            // nor in the picture.
            auto window = page(size);
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(20, 8, 20, 20);
            auto *title = new QLabel(QStringLiteral("بستن فروشگاه"));
            AppTextStyles::apply(title, AppTextStyles::title);
            column->addWidget(title);
            auto *text = new QLabel(
                QStringLiteral("مدت بسته بودن فروشگاه را انتخاب کنید. در این مدت سفارش جدیدی دریافت نمی‌کنید."));
            text->setWordWrap(true);
            AppTextStyles::apply(text, AppTextStyles::body);
            column->addWidget(text);
            for (const QString &option : {QStringLiteral("تا پایان امروز"), QStringLiteral("تا تاریخ مشخص"),
                                          QStringLiteral("تا اطلاع ثانوی")}) {
                auto *row = new QLabel(option);
                AppDecorations::apply(row, AppDecorations::label);
                row->setContentsMargins(12, 12, 12, 12);
                column->addWidget(row);
            }
            auto *cancel = new QPushButton(QStringLiteral("انصراف"));
            AppButtonStyles::apply(cancel, AppButtonStyles::outlined);
            // Takes the spare height above the button, so that in a panel as tall as the window
            // the button goes to the bottom.
            column->addStretch(1);
            column->addWidget(cancel);
            ModalOptions options;
            options.wideForm = wideForm;
            options.dialogWidth = 540;
            ModalSurface *surface = ModalSurface::open(window.get(), content, options);
            QVERIFY(surface);
            QCOMPARE(surface->currentForm(), which ? wideForm : ModalForm::bottomSheet);
            verifyPlaced(window.get(), surface);
            // The button is the last item of the column, so finding it whole inside the panel
            // shows that the content is not cut off below. Its place is taken relative to the
            // panel, hence the comparison with a rectangle that starts at 0,0.
            QVERIFY(QRect(QPoint(), surface->panel()->size()).contains(QRect(cancel->mapTo(surface->panel(), QPoint()), cancel->size())));
            save(window.get(), name(wideForm == ModalForm::sidePanel ? "side_panel" : "adaptive_sheet", size));
        }
    }

    void datePickerDialog_data() { sizes_data(); }
    void datePickerDialog()
    {
        QFETCH(int, which);
        const Size &size = which ? wide : narrow;
        auto window = page(size);
        auto *button = new PersianDatePickerButton(QStringLiteral("تاریخ"), false, window.get());
        button->setSelectedDate(QDate(2024, 9, 26));
        JalaliCalendarWidget *calendar = button->openCalendar();
        QVERIFY(calendar);
        // A fixed today keeps the picture the same whatever day the test runs. It falls in the
        // same Jalali month as the chosen date, the 9th and the 5th of Mehr 1403, so one month
        // page holds both.
        calendar->setToday(QDate(2024, 9, 30));
        verifyPlaced(window.get(), test::topSurface(window.get()));
        QVERIFY(calendar->isVisible());
        QVERIFY(inWindow(test::topSurface(window.get())->panel()).contains(inWindow(calendar)));
        save(window.get(), name("date_picker_dialog", size));
    }

    void timePicker_data() { sizes_data(); }
    void timePicker()
    {
        QFETCH(int, which);
        const Size &size = which ? wide : narrow;
        auto window = page(size);
        auto outcome = test::start(showNumericTimePicker(window.get()));
        verifyPlaced(window.get(), test::topSurface(window.get()));
        save(window.get(), name("time_picker", size));
        auto *picker = qobject_cast<NumericTimePicker *>(test::topSurface(window.get())->content());
        // Selected first, so that the typed digits replace what the field holds instead of joining
        // it.
        picker->hourField()->lineEdit()->selectAll();
        test::typeText(picker->hourField()->lineEdit(), QStringLiteral("24"));
        // Two kinds of bad input in one go: an hour just past 23 and a minute left empty.
        picker->minuteField()->lineEdit()->clear();
        picker->confirm();
        // Refused: both fields say why, and the picker stays, still placed as before.
        QVERIFY(!picker->hourField()->errorText().isEmpty());
        QVERIFY(!picker->minuteField()->errorText().isEmpty());
        QVERIFY(!outcome->done);
        // The error texts can change the height the picker needs, so the layout has to settle
        // before the panel is measured again.
        QApplication::processEvents();
        verifyPlaced(window.get(), test::topSurface(window.get()));
        save(window.get(), name("time_picker_errors", size));
        test::topSurface(window.get())->done();
        QTRY_VERIFY(outcome->done);
    }

    void clockPicker()
    {
        auto window = page(wide);
        auto outcome = test::start(showClockTimePicker(window.get(), QTime(12, 0)));
        verifyPlaced(window.get(), test::topSurface(window.get()));
        auto *hour = test::findIn<QPushButton>(window.get(), QStringLiteral("clock-hour"));
        auto *minute = test::findIn<QPushButton>(window.get(), QStringLiteral("clock-minute"));
        // The time handed in is shown in Persian digits with two places each, and the picker opens
        // on the hours.
        QCOMPARE(hour->text() + u':' + minute->text(), QStringLiteral("۱۲:۰۰"));
        QVERIFY(hour->isChecked());
        save(window.get(), QStringLiteral("clock_picker_hours"));
        auto *dial = test::findIn<ClockDial>(window.get(), QStringLiteral("clock-dial"));
        // Set on the dial itself, not through the buttons: the header has to follow the dial's
        // time, 7:05 with its leading zeros, and its mode.
        dial->setTime(QTime(7, 5));
        dial->setMode(ClockDial::Mode::minutes);
        QCOMPARE(hour->text() + u':' + minute->text(), QStringLiteral("۰۷:۰۵"));
        // Exactly one of the two is checked at a time, the one the dial is setting.
        QVERIFY(minute->isChecked() && !hour->isChecked());
        save(window.get(), QStringLiteral("clock_picker_minutes"));
        test::topSurface(window.get())->done();
        QTRY_VERIFY(outcome->done);
    }

    void standaloneControls()
    {
        // The first two are drawn as they come, with no options given; the third replaces each
        // text of the retry widget.
        saveControl(new MyLoading, QStringLiteral("my_loading"));
        saveControl(new MyRetryWidget, QStringLiteral("my_retry_widget"));
        saveControl(new MyRetryWidget({.title = QStringLiteral("سفارشی وجود ندارد"),
                                       .message = QStringLiteral("هنوز سفارشی برای امروز ثبت نشده است."),
                                       .buttonText = QStringLiteral("به روزرسانی"),
                                       .onRetry = [] {}}),
                    QStringLiteral("my_retry_widget_custom"));

        auto *buttons = new QWidget;
        auto *column = new QVBoxLayout(buttons);
        auto *idle = new MyButton(QStringLiteral("افزودن آدرس جدید"));
        column->addWidget(idle);
        auto *loading = new MyButton(QStringLiteral("افزودن آدرس جدید"));
        loading->setLoading(true);
        column->addWidget(loading);
        // The loading one is disabled; the idle one takes presses.
        QVERIFY(loading->isLoading());
        QVERIFY(!loading->findChild<QPushButton *>(QStringLiteral("my-button-action"))->isEnabled());
        QVERIFY(!idle->isLoading());
        QVERIFY(idle->findChild<QPushButton *>(QStringLiteral("my-button-action"))->isEnabled());
        QCOMPARE(idle->findChild<QPushButton *>(QStringLiteral("my-button-action"))->text(), QStringLiteral("افزودن آدرس جدید"));
        // Comes after the checks above, because the two buttons are gone once it returns.
        saveControl(buttons, QStringLiteral("my_button"));

        auto *tabs = new QWidget;
        auto *tabColumn = new QVBoxLayout(tabs);
        tabColumn->setSpacing(16);
        tabColumn->addWidget(new AppTabSwitcher({QStringLiteral("در انتظار (۳)"), QStringLiteral("تایید شده (۱۲)")}));
        auto *compact = new AppTabSwitcher({QStringLiteral("امروز"), QStringLiteral("این هفته"), QStringLiteral("این ماه")}, true);
        compact->setCurrentIndex(1);
        tabColumn->addWidget(compact);
        saveControl(tabs, QStringLiteral("app_tab_switcher"));

        auto *form = new QWidget;
        auto *formColumn = new QVBoxLayout(form);
        auto *amount = new AppTextField(QStringLiteral("مبلغ سفارش (تومان)"));
        amount->setText(QStringLiteral("125000"));
        // Only the inner line edit is turned left to right, for its digits; the field around it
        // keeps its own direction.
        amount->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        // Written by hand to match 125000, not worked out from it: change the two together.
        amount->setHelperText(QStringLiteral("صد و بیست و پنج هزار تومان"));
        auto *phone = new AppTextField(QStringLiteral("شماره موبایل"));
        phone->setText(QStringLiteral("0912"));
        phone->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        // The error is set by the test, so the picture does not depend on any check of the number.
        phone->setErrorText(QStringLiteral("شماره موبایل معتبر نیست"));
        formColumn->addWidget(amount);
        formColumn->addWidget(phone);
        auto *priceRow = new QHBoxLayout;
        auto *price = new QLabel(formatGrouped(qint64(24000), DigitSet::persian));
        AppTextStyles::apply(price, AppTextStyles::body);
        priceRow->addWidget(price);
        priceRow->addWidget(new LableWidget(QStringLiteral("تومان"), AppTextStyles::body));
        priceRow->addStretch(1);
        formColumn->addLayout(priceRow);
        saveControl(new SectionFormWidget(QStringLiteral("اطلاعات سفارش"),
                                          QStringLiteral("مبلغ و زمان آماده‌سازی را مطابق سفارش تلفنی وارد کنید."), form),
                    QStringLiteral("section_form_widget"));

        auto *dates = new QWidget;
        auto *dateColumn = new QVBoxLayout(dates);
        dateColumn->setSpacing(12);
        auto *plainEmpty = new PersianDatePickerButton(QStringLiteral("انتخاب تاریخ"));
        auto *plainChosen = new PersianDatePickerButton(QStringLiteral("انتخاب تاریخ"));
        plainChosen->setSelectedDate(QDate(2024, 9, 26));
        auto *prominentEmpty = new PersianDatePickerButton(QStringLiteral("تاریخ شروع"), true);
        auto *prominentChosen = new PersianDatePickerButton(QStringLiteral("تاریخ پایان"), true);
        // The 30th of Esfand 1403, a day that only leap years of the Jalali calendar have.
        prominentChosen->setSelectedDate(QDate(2025, 3, 20));
        for (QWidget *w : {static_cast<QWidget *>(plainEmpty), static_cast<QWidget *>(plainChosen),
                           static_cast<QWidget *>(prominentEmpty), static_cast<QWidget *>(prominentChosen)})
            dateColumn->addWidget(w);
        saveControl(dates, QStringLiteral("persian_date_picker_button"));

        auto *styles = new QWidget;
        auto *styleColumn = new QVBoxLayout(styles);
        // The styles are listed by hand, here and for the decorations below: a new one appears in
        // the picture only when it is added.
        for (const AppButtonStyle &s : {AppButtonStyles::primary, AppButtonStyles::muted, AppButtonStyles::active,
                                        AppButtonStyles::secondary, AppButtonStyles::filled, AppButtonStyles::outlined,
                                        AppButtonStyles::text}) {
            auto *b = new QPushButton(QStringLiteral("دکمه ") + QLatin1String(s.name));
            AppButtonStyles::apply(b, s);
            styleColumn->addWidget(b);
        }
        auto *disabled = new QPushButton(QStringLiteral("غیرفعال"));
        AppButtonStyles::apply(disabled, AppButtonStyles::primary);
        // The same style as the first button, so that the enabled and the disabled look can be
        // compared in one picture.
        disabled->setEnabled(false);
        styleColumn->addWidget(disabled);
        for (const AppDecoration &d : {AppDecorations::box, AppDecorations::card, AppDecorations::label,
                                       AppDecorations::primary, AppDecorations::active}) {
            auto *l = new QLabel(QStringLiteral("کادر ") + QLatin1String(d.name));
            l->setContentsMargins(12, 10, 12, 10);
            AppDecorations::apply(l, d);
            styleColumn->addWidget(l);
        }
        saveControl(styles, QStringLiteral("app_styles"));
    }
};

// The test class is declared in a .cpp file, so its moc output must be included below, after the
// class; without it the program does not link.
QTEST_MAIN(TestKitScreens)
#include "tst_kit_screens.moc"
