#include "features/printing/view/system_print_dialog.h"

#include "core/async/completion.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>


#include <memory>

namespace velmora {

QCoro::Task<std::optional<PrintDialogChoice>> showSystemPrintDialog(QString documentName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("system-print-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(documentName);
    // A dialog that goes away with its window counts as cancelled: the print queue waits
    // for this answer and must not wait forever.
    auto done = std::make_shared<Completion>();
    auto result = std::make_shared<int>(QDialog::Rejected);
    QObject::connect(dialog, &QDialog::finished, done.get(), [done, result](int r) {
        *result = r;
        done->finish();
    });
    QObject::connect(dialog, &QObject::destroyed, done.get(), [done] { done->finish(); });
    dialog->open();
    co_await Completion::wait(done);
    if (!dialog)
        co_return std::nullopt;
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    PrintDialogChoice choice;
    choice.printerName = printer->printerName();
    choice.copies = std::max(1, printer->copyCount());
    if (printer->outputFormat() == QPrinter::PdfFormat || !printer->outputFileName().isEmpty())
        choice.outputFile = printer->outputFileName();
    co_return choice;
}

} // namespace velmora
