/*
 * Builds the form for adding a printer or editing a stored one, and turns its fields into a test
 * print or a save. The constructor fills the widgets from the given model or from defaults; after
 * that the cubit's changed signal refills the system printer box while keeping the owner's choice.
 * Both buttons read the fields through _chosenPrinter and _profile and pass the values to
 * coroutines, which hold the screen by QPointer because it may close before they finish. A
 * finished save pops the page or shows the failure.
 */
#include "features/printing/view/printer_add_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/error_info.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/domain/print_report.h"
#include "features/printing/view/printer_section.h"
#include "features/printing/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/my_snack_bar.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>

namespace velmora {
namespace {

constexpr int kMaxBarWidth = 1120;
constexpr int kMaxBodyWidth = 1088;

// A labelled drop-down across the full width.
QComboBox *dropDown(QVBoxLayout *column, const QString &label, const QString &objectName)
{
    auto *title = new QLabel(label);
    AppTextStyles::apply(title, AppTextStyles::label);
    column->addWidget(title);
    column->addSpacing(6);
    auto *box = new DropDown;
    box->setObjectName(objectName);
    box->setMinimumHeight(44);
    // The box asks for room for about eight characters instead of its longest item, so a long
    // printer name does not force the form wider.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    column->addWidget(box);
    return box;
}

// Selects the item whose data is the value. The items carry their enums as int, so the value is
// cast the same way to match; a value without an item gives index -1, which leaves nothing
// selected.
template <typename T>
void select(QComboBox *box, T value)
{
    box->setCurrentIndex(box->findData(QVariant::fromValue(int(value))));
}

// A test page the printer refused is told as an order print tells it, by the printer's name.
QCoro::Task<void> runTestPrint(QPointer<QWidget> page, PrintersCubit *cubit, QString connectionName, QString title,
                               PrintProfile profile, bool usePrinterSettings)
{
    std::exception_ptr failure;
    try {
        co_await cubit->testPrint(connectionName, std::move(profile), usePrinterSettings);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A report with one failed printer reuses the wording of an order print: the set error makes
    // ok() false, so failedTitles() returns just this title and the message quotes it.
    PrintReport report;
    report.printers.append(PrinterOutcome{{}, title, connectionName, describeException(failure).text});
    // Logged before the page is checked, so the failure leaves a trace even when the screen has
    // closed in the meantime.
    qWarning().noquote() << "The test print on" << connectionName << "failed:" << *report.printers.first().error;
    if (page)
        MySnackBar(page).show(printFailureMessage(report));
}

} // namespace

PrinterAddScreen::PrinterAddScreen(PrintersCubit &cubit, AppRouter &router, std::optional<PrinterModel> editing,
                                   QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _router(router)
    , _editing(std::move(editing))
{
    setObjectName(QStringLiteral("printer-add-screen"));
    setPageBackground(this);
    const PrinterModel initial = _editing.value_or(PrinterModel{});
    // The copy count is kept outside the drop-down because a stored count may have no item there.
    // With 5 stored, findData(5) gives -1 and the box shows nothing, yet _profile still returns 5
    // until the owner picks another count.
    _storedCopies = _editing ? initial.profile.copies : 1;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("printer-form-back"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::textPrimary));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, [this] { _router.pop(); });
    auto *title = new QLabel(_editing ? printer_texts::editPrinter : printer_texts::addPrinter);
    title->setObjectName(QStringLiteral("printer-form-title"));
    AppTextStyles::apply(title, AppTextStyles::title);
    barRow->addWidget(back);
    barRow->addWidget(title, 1);
    outer->addWidget(bar);

    // Section one: the title, the system printer, its own settings.
    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    _title = new AppTextField(printer_texts::titleLabel);
    _title->setObjectName(QStringLiteral("printer-title-field"));
    _title->setText(initial.title);
    infoColumn->addWidget(_title);
    infoColumn->addSpacing(16);
    _printer = dropDown(infoColumn, printer_texts::chooseLabel, QStringLiteral("printer-connection-dropdown"));
    _printer->view()->setTextElideMode(Qt::ElideRight);
    infoColumn->addSpacing(16);
    _noPrinterNote = new QLabel(printer_texts::noSystemPrinter);
    _noPrinterNote->setObjectName(QStringLiteral("printer-none-note"));
    _noPrinterNote->setWordWrap(true);
    AppTextStyles::apply(_noPrinterNote, AppTextStyles::description);
    // The note and its spacer must be in the layout, and so have a parent, before
    // _showInstalledPrinters first runs: it calls setVisible on them, and a widget without a
    // parent would open as a window of its own.
    infoColumn->addWidget(_noPrinterNote);
    // A widget of fixed height instead of layout spacing, so that the gap can be hidden together
    // with the note.
    _noPrinterNoteSpace = new QWidget;
    _noPrinterNoteSpace->setFixedHeight(16);
    infoColumn->addWidget(_noPrinterNoteSpace);
    // The route lists the system's printers as the page opens, and that listing ends after
    // the page is built: the choices follow the holder's list instead of a copy taken here.
    _showInstalledPrinters();
    connect(&_cubit, &CubitBase::changed, this, &PrinterAddScreen::_showInstalledPrinters);
    auto *useSettings = new PrinterSwitchRow(printer_texts::usePrinterSettingsTitle, printer_texts::usePrinterSettingsSubtitle);
    useSettings->setObjectName(QStringLiteral("printer-use-settings"));
    _usePrinterSettings = useSettings->toggle();
    _usePrinterSettings->setObjectName(QStringLiteral("printer-use-settings-switch"));
    _usePrinterSettings->setChecked(initial.usePrinterSettings);
    infoColumn->addWidget(useSettings);
    auto *infoSection = new PrinterSection(printer_texts::infoTitle, printer_texts::infoSubtitle, info);
    infoSection->setObjectName(QStringLiteral("printer-info-section"));

    // Section two: the profile.
    auto *receipt = new QWidget;
    auto *receiptColumn = new QVBoxLayout(receipt);
    receiptColumn->setContentsMargins(0, 0, 0, 0);
    receiptColumn->setSpacing(0);
    _paper = dropDown(receiptColumn, printer_texts::paperLabel, QStringLiteral("printer-paper-dropdown"));
    _paper->addItem(printer_texts::paper58, int(PaperSize::mm58));
    _paper->addItem(printer_texts::paper80, int(PaperSize::mm80));
    select(_paper, initial.profile.paperSize);
    receiptColumn->addSpacing(16);
    _template = dropDown(receiptColumn, printer_texts::templateLabel, QStringLiteral("printer-template-dropdown"));
    _template->addItem(printer_texts::templateFull, int(PrintTemplate::full));
    _template->addItem(printer_texts::templateCompact, int(PrintTemplate::compact));
    select(_template, initial.profile.printTemplate);
    receiptColumn->addSpacing(16);
    _rotation = dropDown(receiptColumn, printer_texts::rotationLabel, QStringLiteral("printer-rotation-dropdown"));
    _rotation->addItem(printer_texts::portrait, int(PrintRotation::portrait));
    _rotation->addItem(printer_texts::landscape, int(PrintRotation::landscape));
    select(_rotation, initial.profile.rotation);
    receiptColumn->addSpacing(16);
    _copies = dropDown(receiptColumn, printer_texts::copiesLabel, QStringLiteral("printer-copies-dropdown"));
    _copies->addItem(printer_texts::one, 1);
    _copies->addItem(printer_texts::two, 2);
    _copies->addItem(printer_texts::three, 3);
    _copies->setCurrentIndex(_copies->findData(_storedCopies));
    // The activated signal comes only from the owner's own pick, not from setCurrentIndex, so
    // filling the form cannot overwrite the stored count.
    connect(_copies, &QComboBox::activated, this, [this] { _storedCopies = _copies->currentData().toInt(); });
    auto *receiptSection = new PrinterSection(printer_texts::receiptTitle, printer_texts::receiptSubtitle, receipt);
    receiptSection->setObjectName(QStringLiteral("printer-receipt-section"));

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 16);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("printer-form-body"));
    body->setMaximumWidth(kMaxBodyWidth);
    _sections = new QBoxLayout(QBoxLayout::TopToBottom, body);
    _sections->setContentsMargins(0, 0, 0, 0);
    _sections->setSpacing(16);
    // Equal stretch gives the sections equal shares of the width when they stand side by side, and
    // the top alignment keeps the shorter one from being pulled to the height of the taller.
    _sections->addWidget(infoSection, 1, Qt::AlignTop);
    _sections->addWidget(receiptSection, 1, Qt::AlignTop);
    centre->addStretch(1);
    // The factors 1, 100 and 1 give the body nearly all the width until it meets its maximum: of
    // 1020 pixels it takes about 1000. Beyond the maximum the stretches share the rest, which
    // centres the body. The button bar below works the same way.
    centre->addWidget(body, 100, Qt::AlignTop);
    centre->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);

    // The bottom bar.
    auto *barHolder = new QWidget;
    barHolder->setObjectName(QStringLiteral("printer-form-actions"));
    MySnackBar::keepClear(barHolder);
    auto *barCentre = new QHBoxLayout(barHolder);
    barCentre->setContentsMargins(16, 16, 16, 16);
    auto *buttons = new QWidget;
    buttons->setMaximumWidth(kMaxBarWidth);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(16);
    _testButton = new QPushButton(printer_texts::testPrint);
    _testButton->setObjectName(QStringLiteral("printer-test-button"));
    _testButton->setFixedHeight(52);
    _testButton->setCursor(Qt::PointingHandCursor);
    AppButtonStyles::apply(_testButton, AppButtonStyles::secondary);
    _saveButton = new QPushButton(printer_texts::save);
    _saveButton->setObjectName(QStringLiteral("printer-save-button"));
    _saveButton->setFixedHeight(52);
    _saveButton->setCursor(Qt::PointingHandCursor);
    AppButtonStyles::apply(_saveButton, AppButtonStyles::primary);
    buttonRow->addWidget(_testButton, 1);
    buttonRow->addWidget(_saveButton, 1);
    barCentre->addStretch(1);
    barCentre->addWidget(buttons, 100);
    barCentre->addStretch(1);
    outer->addWidget(barHolder);
    connect(_testButton, &QPushButton::clicked, this, &PrinterAddScreen::_testPrint);
    connect(_saveButton, &QPushButton::clicked, this, &PrinterAddScreen::_save);
}

// Brings the printer box and the note under it in line with the cubit's state. It runs once from
// the constructor and again on every change the cubit signals, so it must cope with changes that
// have nothing to do with the printer list.
void PrinterAddScreen::_showInstalledPrinters()
{
    // Each system printer once, in the order of its first appearance.
    QStringList names;
    for (const InstalledPrinter &p : _cubit.state().installedPrinters)
        if (!names.contains(p.name))
            names.append(p.name);
    const bool failed = _cubit.state().installedListFailed;
    // Handled before the early return below, because a listing can fail while the names stay the
    // same, for example empty both times, and the note's text must still change.
    if (failed != _shownListFailed) {
        _shownListFailed = failed;
        // "No printer found" would send the owner to check cables while the listing itself failed.
        _noPrinterNote->setText(failed ? printer_texts::listingFailed : printer_texts::noSystemPrinter);
    }
    // _shownPrinters mirrors the names in the box. When they are equal the box is left alone, so
    // an unrelated change of state does not rebuild it under the owner's hand.
    if (names == _shownPrinters)
        return;
    _shownPrinters = names;
    // The owner's choice stays while its printer is listed. Until there is one, an edited
    // printer's own system printer is chosen once a listing holds it; one that is no longer
    // installed leaves none chosen.
    std::optional<QString> chosen = _chosenPrinter();
    if (!chosen && _editing)
        chosen = _editing->connectionName;
    // Clearing and refilling would send index changes the owner did not make, so the box's signals
    // are held back. The choice has to be read before this point, as clear() drops it.
    const QSignalBlocker blocker(_printer);
    _printer->clear();
    for (const QString &name : names)
        _printer->addItem(name, name);
    // The index is set even when nothing is chosen, since a combo box can select its first item by
    // itself while being filled. A chosen name that is no longer listed makes findData return -1,
    // so no other printer silently takes its place.
    _printer->setCurrentIndex(chosen ? _printer->findData(*chosen) : -1);
    const bool none = names.isEmpty();
    _noPrinterNote->setVisible(none);
    _noPrinterNoteSpace->setVisible(none);
}

void PrinterAddScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The 32 is the two side margins of 16 around the body, so the threshold is compared with the
    // width left for the sections. A resize event also arrives before the first showing, which
    // sets the initial arrangement.
    const bool sideBySide = width() - 32 >= kSideBySideWidth;
    // LeftToRight is mirrored by the layout direction: the first section stands at the start.
    _sections->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _sections->setSpacing(sideBySide ? 20 : 16);
}

// Returns nothing when the box has no current item, which both buttons treat as a reason to stop
// and the refill treats as leave to fall back on the edited printer.
std::optional<QString> PrinterAddScreen::_chosenPrinter() const
{
    if (_printer->currentIndex() < 0)
        return std::nullopt;
    return _printer->currentData().toString();
}

PrintProfile PrinterAddScreen::_profile() const
{
    PrintProfile p;
    // The item data are the enum values stored as int by the constructor, so casting back is sound
    // only while each box is filled from its own enum.
    p.paperSize = PaperSize(_paper->currentData().toInt());
    p.printTemplate = PrintTemplate(_template->currentData().toInt());
    p.rotation = PrintRotation(_rotation->currentData().toInt());
    // Taken from the stored count and not from the box, which may have no current item.
    p.copies = _storedCopies;
    return p;
}

// Prints with what the form shows now, saved or not. The title may be empty here, unlike in _save:
// the system printer's name then stands in for it in a failure message. The values are read at the
// click, so later edits do not reach a running test.
void PrinterAddScreen::_testPrint()
{
    const std::optional<QString> chosen = _chosenPrinter();
    if (!chosen) {
        MySnackBar(this).show(printer_texts::choosePrinterFirst);
        return;
    }
    const QString title = _title->text().trimmed();
    fireAndForget(runTestPrint(QPointer<QWidget>(this), &_cubit, *chosen, title.isEmpty() ? _printer->currentText() : title,
                               _profile(), _usePrinterSettings->isChecked()),
                  QStringLiteral("printers.test-print"));
}

// Both buttons are disabled while a save runs, so a second click cannot start another save or a
// test print beside it.
void PrinterAddScreen::_setSaving(bool saving)
{
    _saving = saving;
    _saveButton->setText(saving ? printer_texts::saving : printer_texts::save);
    _saveButton->setEnabled(!saving);
    _testButton->setEnabled(!saving);
}

void PrinterAddScreen::_save()
{
    const std::optional<QString> chosen = _chosenPrinter();
    // Trimmed first, so a title made only of spaces counts as empty and is refused.
    const QString title = _title->text().trimmed();
    if (!chosen || title.isEmpty()) {
        MySnackBar(this).show(printer_texts::invalidValues);
        return;
    }
    // Must come before the coroutine starts: a QCoro task runs at once up to its first suspension,
    // so a save that finishes without waiting calls _setSaving(false) before fireAndForget
    // returns. In the reverse order the buttons would stay disabled.
    _setSaving(true);
    // The id decides the kind of save: present, _finishSave updates that printer; absent, it adds
    // a new one.
    std::optional<QString> id;
    if (_editing)
        id = _editing->id;
    fireAndForget(_finishSave(QPointer<PrinterAddScreen>(this), &_cubit, id, *chosen, _profile(), title,
                              _usePrinterSettings->isChecked()),
                  QStringLiteral("printers.save"));
}

// Reaches the screen only through self and has the form's values as its own parameters, so the
// save can run on after the screen is gone.
QCoro::Task<void> PrinterAddScreen::_finishSave(QPointer<PrinterAddScreen> self, PrintersCubit *cubit,
                                               std::optional<QString> id, QString connectionName, PrintProfile profile,
                                               QString title, bool usePrinterSettings)
{
    bool saved = false;
    if (id)
        saved = co_await cubit->updatePrinter(connectionName, *id, profile, title, usePrinterSettings);
    else
        saved = co_await cubit->addPrinter(connectionName, profile, title, usePrinterSettings);
    // The save itself is complete by now; without the screen there are no buttons to restore and
    // no page of this form to pop.
    if (!self)
        co_return;
    // The buttons are restored first, while the screen is known to exist, because popping the page
    // may remove it. After a failure the form stays open with its entries, ready for another try.
    self->_setSaving(false);
    if (saved)
        self->_router.pop();
    else
        MySnackBar(self).show(printer_texts::saveFailed);
}

} // namespace velmora
