#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace velmora {

// The system print dialog comes from the "print-dialog" module (see ProgramModule): Qt's
// print support is needed only when the owner chooses a printer by hand.
struct PrintDialogAnswer {
    QString printerName;
    int copies = 1;
    bool toFile = false;
    QString outputFile;
};

// A dialog for `documentName` over `parent`, not yet shown; it owns the printer it edits.
using CreatePrintDialog = QDialog *(const QString &documentName, QWidget *parent);
// What the dialog's printer was set to.
using ReadPrintDialog = void(QDialog *dialog, PrintDialogAnswer *answer);

inline constexpr const char kPrintDialogModule[] = "print-dialog";
inline constexpr const char kCreatePrintDialog[] = "velmora_create_print_dialog";
inline constexpr const char kReadPrintDialog[] = "velmora_read_print_dialog";

} // namespace velmora
