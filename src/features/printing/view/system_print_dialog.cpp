#include "features/printing/view/system_print_dialog.h"

#include "core/async/completion.h"
#include "core/platform/program_module.h"
#include "core/platform/user_folders.h"
#include "features/printing/view/print_dialog_module.h"
#include "ui/widgets/system_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace velmora {

namespace {

// Printing to a file proposes the document's name in the user's Documents (else the home
// folder), as the program's other file dialogs do; Qt's dialog would propose the working
// directory, for a build the updater started its own version folder.
void proposeOutputFile(QDialog *dialog, const QString &documentName)
{
    // The file name field of Qt's print dialog (its form's object name).
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!field)
        return;
    QString base = QFileInfo(documentName).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("print");
    field->setText(QDir(userFolder(QStandardPaths::DocumentsLocation)).filePath(base + QStringLiteral(".pdf")));
}

} // namespace

QCoro::Task<std::optional<PrintDialogChoice>> showSystemPrintDialog(QString documentName)
{
    // Throws when the module cannot be loaded: the print fails with that reason.
    auto *create = ProgramModule::function<CreatePrintDialog>(kPrintDialogModule, kCreatePrintDialog);
    auto *read = ProgramModule::function<ReadPrintDialog>(kPrintDialogModule, kReadPrintDialog);
    QPointer<QDialog> dialog = create(documentName, QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("system-print-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(documentName);
    proposeOutputFile(dialog, documentName);
    fitSystemDialog(dialog);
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
    PrintDialogAnswer answer;
    read(dialog, &answer);
    PrintDialogChoice choice;
    choice.printerName = answer.printerName;
    choice.copies = std::max(1, answer.copies);
    if (answer.toFile)
        choice.outputFile = answer.outputFile;
    co_return choice;
}

} // namespace velmora
