// Qt's print dialog, kept out of the program's start (see ProgramModule).
#include "features/printing/view/print_dialog_module.h"

#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace velmora {
namespace {

// Owns the dialog's printer as a child, so the printer outlives the dialog's own destructor,
// which still reads it.
class PrinterKeeper final : public QObject {
public:
    explicit PrinterKeeper(QObject *parent)
        : QObject(parent)
    {
    }
    QPrinter printer{QPrinter::HighResolution};
};

} // namespace
} // namespace velmora

extern "C" Q_DECL_EXPORT QDialog *velmora_create_print_dialog(const QString &documentName, QWidget *parent)
{
    // The keeper starts without a parent and is handed to the dialog once the dialog exists.
    auto keeper = std::make_unique<velmora::PrinterKeeper>(nullptr);
    keeper->printer.setDocName(documentName);
    auto *dialog = new QPrintDialog(&keeper->printer, parent);
    keeper.release()->setParent(dialog);
    return dialog;
}

extern "C" Q_DECL_EXPORT void velmora_read_print_dialog(QDialog *dialog, velmora::PrintDialogAnswer *answer)
{
    auto *print = qobject_cast<QPrintDialog *>(dialog);
    if (!print || !print->printer())
        return;
    const QPrinter *printer = print->printer();
    answer->printerName = printer->printerName();
    answer->copies = printer->copyCount();
    answer->outputFile = printer->outputFileName();
    answer->toFile = printer->outputFormat() == QPrinter::PdfFormat || !answer->outputFile.isEmpty();
}
