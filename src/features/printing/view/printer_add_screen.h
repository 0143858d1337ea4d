#pragma once

#include "features/printing/data/printer_records.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class AppRouter;
class AppTextField;
class ToggleSwitch;
class PrintersCubit;

// The form that adds a printer of this computer, or edits a configured one: a title, the
// system printer, whether the printer's own settings apply, and the print profile.
class PrinterAddScreen final : public QWidget {
    Q_OBJECT
public:
    PrinterAddScreen(PrintersCubit &cubit, AppRouter &router, std::optional<PrinterModel> editing = std::nullopt,
                     QWidget *parent = nullptr);

    static constexpr int kSideBySideWidth = 800;

    [[nodiscard]] bool isSaving() const { return _saving; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _showInstalledPrinters();
    void _testPrint();
    void _save();
    void _setSaving(bool saving);
    [[nodiscard]] std::optional<QString> _chosenPrinter() const;
    [[nodiscard]] PrintProfile _profile() const;
    static QCoro::Task<void> _finishSave(QPointer<PrinterAddScreen> self, PrintersCubit *cubit,
                                         std::optional<QString> id, QString connectionName, PrintProfile profile,
                                         QString title, bool usePrinterSettings);

    PrintersCubit &_cubit;
    AppRouter &_router;
    std::optional<PrinterModel> _editing;
    AppTextField *_title = nullptr;
    QComboBox *_printer = nullptr;
    QLabel *_noPrinterNote = nullptr;
    QWidget *_noPrinterNoteSpace = nullptr;
    QStringList _shownPrinters;
    bool _shownListFailed = false;
    QComboBox *_paper = nullptr;
    QComboBox *_template = nullptr;
    QComboBox *_rotation = nullptr;
    QComboBox *_copies = nullptr;
    ToggleSwitch *_usePrinterSettings = nullptr;
    QPushButton *_testButton = nullptr;
    QPushButton *_saveButton = nullptr;
    QBoxLayout *_sections = nullptr;
    int _storedCopies = 1; // kept when a stored profile has copies the form does not offer
    bool _saving = false;
};

} // namespace velmora
