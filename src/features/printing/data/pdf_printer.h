#pragma once

#include "features/printing/domain/printer_interface.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ConsoleLogger;

// What the owner chose in the system print dialog.
struct PrintDialogChoice {
    QString printerName;
    int copies = 1;
    QString outputFile; // set when printing to a file instead of a printer
};

// Shows the system print dialog for a document; none when the user cancelled. The
// dialog is a widget, so the composition root hands it in from the view layer.
using PrintDialogRunner = std::function<QCoro::Task<std::optional<PrintDialogChoice>>(QString documentName)>;

// The printer bridge over CUPS. Direct prints send the bytes unchanged with libcups on a
// worker thread (libcups blocks), so a hung print server never freezes the window and a
// caller's time limit can end the wait.
class PdfPrinter final : public PrinterInterface {
public:
    struct Options {
        PrintDialogRunner dialog;
        ConsoleLogger *console = nullptr;
        // The job title a direct print carries.
        QString jobTitle = QStringLiteral("receipt.pdf");
    };

    explicit PdfPrinter(Options options);
    ~PdfPrinter() override;
    PdfPrinter(const PdfPrinter &) = delete;
    PdfPrinter &operator=(const PdfPrinter &) = delete;

    QCoro::Task<void> printPdf(QByteArray pdf, QString documentName = QStringLiteral("receipt.pdf")) override;
    QCoro::Task<void> directPrintPdf(QByteArray pdf, PaperSize paperSize, QString connectionName, PrintRotation rotation,
                                     bool usePrinterSettings) override;
    QCoro::Task<QList<InstalledPrinter>> listPrinters() override;

    // The raw-PDF entry for other callers: the bytes as one job of the given copies on the
    // named system printer, with the given job title; no paper format is imposed. Gives
    // the job id.
    QCoro::Task<int> printRaw(QByteArray pdf, QString printerName, QString jobTitle, int copies = 1);

    // The media option of a direct print: the paper's width by max(297 mm, the page's
    // height) in millimetres, the two exchanged for landscape.
    [[nodiscard]] static QByteArray mediaFor(PaperSize paperSize, PrintRotation rotation, double pageHeightPoints);

    // The id of the last job a direct print sent, for tests that look for its output.
    [[nodiscard]] int lastJobId() const { return *_lastJobId; }

private:
    // The system's queues, asked anew each time: a printer installed or removed while the
    // program runs is seen at once.
    // Static, and given what they need: the bridge may be gone before they end.
    static QCoro::Task<QList<InstalledPrinter>> _list(std::shared_ptr<bool> noServerTold, std::shared_ptr<ConsoleLogger *> console);
    static QCoro::Task<int> _send(QByteArray pdf, QString printer, QString title,
                                  QList<QPair<QByteArray, QByteArray>> options);
    static void _logError(const std::shared_ptr<ConsoleLogger *> &console, const QString &message, const QString &error);

    Options _options;
    // The console, as long as the bridge is there: work that ends after it (a listing the
    // print server answers late, after sign-out) writes nothing to a log that went with it.
    std::shared_ptr<ConsoleLogger *> _console;
    std::shared_ptr<int> _lastJobId = std::make_shared<int>(0);
    // The log has said that no print server runs (shared with listings still under way).
    std::shared_ptr<bool> _noServerTold = std::make_shared<bool>(false);
};

} // namespace velmora
