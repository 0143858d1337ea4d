/*
 * Shows the configured printers and redraws them from the cubit's state. The constructor builds a
 * fixed top bar, an empty body holder and a floating button; _rebuild then fills the holder with a
 * fresh widget tree from _content, and does so again on each change of the state or theme and when
 * the column count flips. Clicks never edit the widgets' data: they start a task on the cubit or a
 * route on the router, and a new state comes back through the changed signal. The cubit and the
 * router must outlive the screen.
 */
#include "features/printing/view/printers_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/view/printer_section.h"
#include "features/printing/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// Upper limit for the column of cards; in a wider window the rest becomes empty space on both
// sides.
constexpr int kMaxListWidth = 1120;

QLabel *chip(const QString &text)
{
    auto *c = new QLabel(text);
    c->setObjectName(QStringLiteral("printer-chip"));
    c->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(c, [] {
        return QStringLiteral("QLabel#printer-chip { background: %1; color: %2; border-radius: 10px; padding: 4px 10px; }")
            .arg(QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::body).name());
    });
    return c;
}

// The icon name is optional: null gives a button with text only, as the retry button has.
QPushButton *textButton(const QString &text, const char *icon, const QString &objectName)
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    if (icon)
        b->setIcon(AppIcons::icon(QString::fromLatin1(icon), AppColors::brand));
    AppButtonStyles::apply(b, AppButtonStyles::text);
    return b;
}

// The button shows no text, so the tooltip is the only place where its action is written out.
QToolButton *iconButton(QIcon drawn, const QString &tooltip, const QString &objectName)
{
    auto *b = new QToolButton;
    b->setObjectName(objectName);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(36, 36);
    b->setIcon(drawn);
    setPlainToolTip(b, tooltip);
    return b;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(line, [] { return QStringLiteral("background: %1;").arg(QColor::fromRgba(AppColors::divider).name()); });
    return line;
}

} // namespace

PrintersScreen::PrintersScreen(PrintersCubit &cubit, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _router(router)
{
    setObjectName(QStringLiteral("printers-screen"));
    // Lets the screen itself take the keyboard focus, so that keyPressEvent is reached even when
    // no child has it.
    setFocusPolicy(Qt::StrongFocus);
    setPageBackground(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("printers-app-bar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *backButton = new QToolButton;
    backButton->setObjectName(QStringLiteral("printers-back"));
    backButton->setAutoRaise(true);
    backButton->setIconSize(QSize(22, 22));
    backButton->setFixedSize(40, 40);
    // In a right-to-left page the way back points to the right, hence the forward arrow.
    backButton->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::textPrimary));
    backButton->setCursor(Qt::PointingHandCursor);
    connect(backButton, &QToolButton::clicked, this, &PrintersScreen::back);
    auto *title = new QLabel(printer_texts::printersTitle);
    title->setObjectName(QStringLiteral("printers-title"));
    AppTextStyles::apply(title, AppTextStyles::title);
    barRow->addWidget(backButton);
    barRow->addWidget(title, 1);
    outer->addWidget(bar);

    auto *bodyHolder = new QWidget;
    _bodyLayout = new QVBoxLayout(bodyHolder);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bodyHolder, 1);

    // A direct child of the screen and in no layout: it floats over the body, survives each
    // rebuild, and has to be positioned by _placeFab.
    _fab = new QPushButton(printer_texts::addPrinter, this);
    _fab->setObjectName(QStringLiteral("printers-add-fab"));
    _fab->setIcon(AppIcons::icon(QStringLiteral("add"), AppColors::onBrand));
    _fab->setCursor(Qt::PointingHandCursor);
    _fab->setMinimumHeight(48);
    AppButtonStyles::apply(_fab, AppButtonStyles::filled);
    connect(_fab, &QPushButton::clicked, this, [this] { _router.pushNamed(QStringLiteral("add-printer")); });

    connect(&_cubit, &CubitBase::changed, this, &PrintersScreen::_rebuild);
    // The icons in the body are drawn with the colours of the moment they are made, so a new theme
    // needs new widgets.
    connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, this, &PrintersScreen::_rebuild);
    // The first body always has one column, as _twoColumns starts false; the first resize corrects
    // it if the list is wide enough.
    _rebuild();
}

void PrintersScreen::back()
{
    _router.goNamed(QStringLiteral("orders"));
}

void PrintersScreen::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call leaves the event accepted, so the key does not travel on to
    // a parent widget and act a second time.
    if (event->key() == Qt::Key_Back) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Width left for cards after the 16 pixel margins on both sides. A screen of 832 gives 800, just
// enough for two columns; 831 gives 799 and stays at one; from 1120 on the result remains 1088.
int PrintersScreen::_listWidth() const
{
    return std::min(kMaxListWidth, width()) - 32;
}

void PrintersScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeFab();
    // The body is rebuilt only when the width crosses the limit, not on each step of a window
    // drag; the button, however, must follow every resize.
    const bool two = _listWidth() >= kTwoColumnWidth;
    if (two != _twoColumns) {
        _twoColumns = two;
        _rebuild();
    }
}

// Runs after each resize and each rebuild, since no layout keeps the button in its corner.
void PrintersScreen::_placeFab()
{
    if (!_fab)
        return;
    _fab->adjustSize();
    // The text's own width plus 24, but at least 150: a hint of 140 gives 164, a hint of 100 gives
    // 150.
    const QSize size(std::max(_fab->sizeHint().width() + 24, 150), 48);
    // The floating button sits at the end corner: bottom left in a right-to-left window.
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - size.width() - 16;
    // Keeps 16 pixels to the edges: in a screen 600 high the top lies at 600 - 48 - 16 = 536.
    _fab->setGeometry(QRect(QPoint(x, height() - size.height() - 16), size));
    _fab->raise();
}

// Replaces the whole body instead of updating it, so whatever lives only in the widgets, such as
// the scroll position, starts afresh.
void PrintersScreen::_rebuild()
{
    // Null on the first run, when there is nothing to take away.
    if (_body) {
        _body->hide();
        _body->setParent(nullptr);
        // Deleted later, not at once: the rebuild can run inside a click handler of a button in
        // this very body, and that button must live until its signal returns. Detaching it first
        // already takes it out of the layout, so old and new never share the space.
        _body->deleteLater();
    }
    _body = _content();
    _bodyLayout->addWidget(_body);
    _body->show();
    _placeFab();
}

// Picks one of three views, in this order: loading, load error, list. An error is therefore not
// shown while loading is set. The widget is returned without a parent; _rebuild adds it to the
// layout, which takes it over.
QWidget *PrintersScreen::_content()
{
    const PrintersState &s = _cubit.state();
    if (s.loading) {
        auto *loading = new MyLoading;
        loading->setObjectName(QStringLiteral("printers-loading"));
        return loading;
    }
    if (s.loadError) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("printers-load-error"));
        auto *column = new QVBoxLayout(box);
        column->addStretch(1);
        auto *icon = new QLabel;
        // Drawn for the screen's pixel ratio, then scaled into the fixed 48 by 48 label so that it
        // stays sharp without growing.
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("print_disabled"), QColor::fromRgba(AppColors::muted), 48, devicePixelRatioF()));
        icon->setFixedSize(48, 48);
        icon->setScaledContents(true);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        auto *text = new QLabel(*s.loadError);
        text->setObjectName(QStringLiteral("printers-load-error-text"));
        AppTextStyles::apply(text, AppTextStyles::body);
        column->addWidget(text, 0, Qt::AlignHCenter);
        auto *retry = textButton(printer_texts::retry, nullptr, QStringLiteral("printers-retry"));
        // The handler captures the cubit rather than the screen, and box as its context ends the
        // connection together with this body.
        PrintersCubit *cubit = &_cubit;
        connect(retry, &QPushButton::clicked, box, [cubit] { fireAndForget(cubit->init(), QStringLiteral("printers.retry")); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return box;
    }

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("printers-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    // The floating button reaches 48 + 16 = 64 pixels up from the bottom edge, so the bottom
    // margin of 104 leaves 40 free above it at the end of the scroll.
    auto *centre = new QHBoxLayout(holder);
    // Room at the bottom so that the floating button covers nothing.
    centre->setContentsMargins(16, 16, 16, 104);
    auto *column = new QWidget;
    column->setMaximumWidth(kMaxListWidth);
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->addWidget(_settingsCard());
    list->addSpacing(24);
    auto *heading = new QHBoxLayout;
    auto *headingTitle = new QLabel(printer_texts::listHeading);
    headingTitle->setObjectName(QStringLiteral("printers-heading"));
    AppTextStyles::apply(headingTitle, AppTextStyles::title);
    auto *count = new QLabel(QString::number(s.printers.size()) + printer_texts::printerCount);
    count->setObjectName(QStringLiteral("printers-count"));
    AppTextStyles::apply(count, AppTextStyles::description);
    heading->addWidget(headingTitle, 1);
    heading->addWidget(count);
    list->addLayout(heading);
    list->addSpacing(12);
    list->addWidget(_printersPart());
    list->addStretch(1);
    centre->addStretch(1);
    // With stretches of 1, 100 and 1 the column takes nearly all the width until it meets its
    // maximum; after that the two outer stretches share the rest and centre it.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

QWidget *PrintersScreen::_settingsCard()
{
    const PrintersState &s = _cubit.state();
    const bool none = s.printers.isEmpty();
    auto *row = new PrinterSwitchRow(printer_texts::autoPrintTitle,
                                     none ? printer_texts::autoPrintNoPrinter : printer_texts::autoPrintOn);
    row->setObjectName(QStringLiteral("printers-auto-print"));
    ToggleSwitch *toggle = row->toggle();
    toggle->setObjectName(QStringLiteral("printers-auto-print-switch"));
    // Emits no clicked signal, so setting the stored value here does not start the handler below.
    toggle->setChecked(s.autoPrint);
    toggle->setEnabled(!none);
    PrintersCubit *cubit = &_cubit;
    // The switch moves when the stored value has been written: the state redraws it.
    connect(toggle, &QAbstractButton::clicked, toggle, [toggle, cubit] {
        // The wanted value comes from the stored state, because the click has already flipped the
        // switch. With false stored, wanted is true, the next line puts the switch back to off,
        // and it turns on only when a state with true arrives. If the write fails, it already
        // shows the right value.
        const bool wanted = !cubit->state().autoPrint;
        toggle->setChecked(cubit->state().autoPrint);
        fireAndForget(cubit->toggleAutoPrint(wanted), QStringLiteral("printers.auto-print"));
    });
    auto *card = new PrinterSection(printer_texts::settingsTitle, printer_texts::settingsSubtitle, row);
    card->setObjectName(QStringLiteral("printers-settings-card"));
    return card;
}

QWidget *PrintersScreen::_printersPart()
{
    const PrintersState &s = _cubit.state();
    if (s.printers.isEmpty()) {
        auto *add = textButton(printer_texts::addFirstPrinter, "add", QStringLiteral("printers-add-first"));
        connect(add, &QPushButton::clicked, this, [this] { _router.pushNamed(QStringLiteral("add-printer")); });
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(add);
        // Takes the spare width, so the button keeps its natural size at the start of the row.
        row->addStretch(1);
        auto *empty = new PrinterSection(printer_texts::emptyTitle, printer_texts::emptySubtitle, holder);
        empty->setObjectName(QStringLiteral("printers-empty"));
        return empty;
    }
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("printers-cards"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(16);
    // Cards fill row by row: with two columns the printer at index 3 lands in row 1, column 1;
    // with one column in row 3, column 0. Top alignment keeps a short card from being stretched to
    // its neighbour's height.
    const int columns = _twoColumns ? 2 : 1;
    for (int i = 0; i < s.printers.size(); ++i)
        layout->addWidget(_printerCard(s.printers[i]), i / columns, i % columns, Qt::AlignTop);
    // Equal stretch for both columns even when the second is empty, so a single card takes half
    // the width.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    return grid;
}

// The argument refers into the cubit's state, which can change while the card is on screen; the
// handlers below therefore capture a copy of the printer.
QWidget *PrintersScreen::_printerCard(const PrinterModel &printer)
{
    auto *child = new QWidget;
    auto *column = new QVBoxLayout(child);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // On a narrow card the chips go on to a second line rather than past the card's edge.
    auto *chips = new FlowBox(8);
    chips->setObjectName(QStringLiteral("printer-chips"));
    if (printer.usePrinterSettings)
        chips->add(chip(printer_texts::chipPrinterSettings));
    // Any size other than 80 mm is labelled 58, and likewise any template other than full is
    // labelled compact.
    chips->add(chip(printer.profile.paperSize == PaperSize::mm80 ? printer_texts::chipPaper80 : printer_texts::chipPaper58));
    chips->add(chip(printer.profile.printTemplate == PrintTemplate::full ? printer_texts::chipFull : printer_texts::chipCompact));
    // In the Persian digits of the paper chip beside it.
    chips->add(chip(formatInteger(printer.profile.copies, DigitSet::persian) + printer_texts::copiesSuffix));
    column->addWidget(chips);
    column->addSpacing(18);
    column->addWidget(divider());
    column->addSpacing(10);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *test = textButton(printer_texts::testPrint, "print", QStringLiteral("printer-test-") + printer.id);
    PrintersCubit *cubit = &_cubit;
    // No message either way: a failure goes to the reporting of unhandled errors.
    connect(test, &QPushButton::clicked, test, [cubit, printer] {
        fireAndForget(cubit->testPrint(printer.connectionName, printer.profile, printer.usePrinterSettings),
                      QStringLiteral("printers.test-print"));
    });
    auto *edit = iconButton(AppIcons::icon(QStringLiteral("edit"), AppColors::icon), printer_texts::editPrinter, QStringLiteral("printer-edit-") + printer.id);
    connect(edit, &QToolButton::clicked, this, [this, printer] {
        // Opens the same route as adding does, but with the printer attached. std::any gives it
        // back only as exactly PrinterModel, so the receiver must ask for that type.
        _router.pushNamed(QStringLiteral("add-printer"), {}, std::any(printer));
    });
    auto *remove = iconButton(AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::brand)), printer_texts::deletePrinter, QStringLiteral("printer-delete-") + printer.id);
    // The coroutine can outlast the screen while the dialog is open; this pointer turns null when
    // the screen is destroyed.
    QPointer<PrintersScreen> self(this);
    connect(remove, &QToolButton::clicked, this, [self, cubit, printer] {
        fireAndForget(_confirmDelete(self, cubit, printer), QStringLiteral("printers.delete"));
    });
    actions->addWidget(test);
    actions->addStretch(1);
    actions->addWidget(edit);
    actions->addWidget(remove);
    column->addLayout(actions);
    auto *card = new PrinterSection(printer.title, printer.connectionName, child);
    card->setObjectName(QStringLiteral("printer-card-") + printer.id);
    return card;
}

// Static, with its parameters by value: they are kept in the coroutine's frame, whereas a
// reference into the click handler would dangle after the first suspension.
QCoro::Task<void> PrintersScreen::_confirmDelete(QPointer<PrintersScreen> self, PrintersCubit *cubit, PrinterModel printer)
{
    if (!self)
        co_return;
    ConfirmDialogOptions options;
    options.confirmText = printer_texts::deleteConfirm;
    const bool confirmed = co_await ConfirmDialog::show(
        self, printer_texts::deleteMessageStart + printer.title + printer_texts::deleteMessageEnd,
        printer_texts::deletePrinter, options);
    // Checked again after the wait: if the screen went away meanwhile, nothing is deleted,
    // whatever the answer was.
    if (!confirmed || !self)
        co_return;
    const bool removed = co_await cubit->removePrinter(printer.id);
    // A removal once begun does not depend on the screen; only the failure message needs it and is
    // dropped without it. Success shows no message.
    if (!removed && self)
        MySnackBar(self).show(printer_texts::deleteFailed);
}

} // namespace velmora
