/*
 * Lists the system's printers and sends PDF documents to them, directly or after the user's choice
 * in a dialog. Blocking calls run on a worker thread and are awaited, so the calling thread stays
 * free. The object may be destroyed during such a wait; the coroutines therefore copy the shared
 * pointers they need beforehand and work on those instead of on members. Failures travel as
 * exceptions: the direct, dialog and listing paths log them and throw them on, while printRaw()
 * leaves them to its caller.
 */
#include "features/printing/data/pdf_printer.h"

#include "core/services/logging/console_logger.h"
#include "core/utils/error_info.h"
#include "features/printing/data/cups_client.h"

#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>

namespace velmora {

// The console pointer sits in a shared box, so that clearing it once in the destructor reaches
// every coroutine that still holds the box.
PdfPrinter::PdfPrinter(Options options)
    : _options(std::move(options))
    , _console(std::make_shared<ConsoleLogger *>(_options.console))
{
}

PdfPrinter::~PdfPrinter()
{
    *_console = nullptr;
}

void PdfPrinter::_logError(const std::shared_ptr<ConsoleLogger *> &console, const QString &message, const QString &error)
{
    if (*console)
        (*console)->e(message, error);
}

// Converts points to millimetres at 25.4 / 72 and rounds up, so the page is not cut. A page of
// 1000 points is 352.8 mm, which gives Custom.80x353mm on 80 mm paper, or Custom.353x80mm for
// landscape. An unknown height of 0 falls back to 297 mm. The small amount subtracted keeps
// floating-point noise from lifting an exact height, such as 1440 points or 508 mm, to the next
// millimetre.
QByteArray PdfPrinter::mediaFor(PaperSize paperSize, PrintRotation rotation, double pageHeightPoints)
{
    const int width = paperSize == PaperSize::mm80 ? 80 : 58;
    // A receipt taller than a sheet of A4 would be cut at both ends on a 297 mm page.
    const int height = std::max(297, int(std::ceil(pageHeightPoints * 25.4 / 72.0 - 1e-6)));
    const int w = rotation == PrintRotation::landscape ? height : width;
    const int h = rotation == PrintRotation::landscape ? width : height;
    return "Custom." + QByteArray::number(w) + "x" + QByteArray::number(h) + "mm";
}

QCoro::Task<QList<InstalledPrinter>> PdfPrinter::_list(std::shared_ptr<bool> told, std::shared_ptr<ConsoleLogger *> console)
{
    const cups::PrinterList list = co_await QtConcurrent::run([] { return cups::listPrinters(); });
    if (list.noServer) {
        // A computer without a running print server has no printers; said once until a
        // server answers again, not at every visit of the printers pages.
        if (!*told && *console)
            (*console)->i(QStringLiteral("No print server is running; no printers to list (") + list.error + QLatin1Char(')'));
        *told = true;
        // The missing server is an empty list here and not an exception; directPrintPdf() turns
        // that into its own failure.
        co_return {};
    }
    // Other errors are thrown before the flag is reset, so only a real answer from a server allows
    // the notice to be logged again.
    if (!list.error.isEmpty())
        throw AppError(list.error);
    *told = false;
    QList<InstalledPrinter> out;
    for (const QString &name : list.names)
        out.append(InstalledPrinter{name});
    co_return out;
}

QCoro::Task<QList<InstalledPrinter>> PdfPrinter::listPrinters()
{
    std::exception_ptr failure;
    const std::shared_ptr<ConsoleLogger *> console = _console;
    try {
        // Awaited inside the try block; returning the task without waiting would let its exception
        // pass the logging below.
        co_return co_await _list(_noServerTold, console);
    } catch (...) {
        failure = std::current_exception();
    }
    _logError(console, QStringLiteral("Listing printers failed"), describeException(failure).text);
    std::rethrow_exception(failure);
}

QCoro::Task<int> PdfPrinter::_send(QByteArray pdf, QString printer, QString title,
                                   QList<QPair<QByteArray, QByteArray>> options)
{
    // The values are copied into the worker's call, so it does not depend on the caller's data
    // staying alive.
    const cups::JobResult result = co_await QtConcurrent::run(
        [](QString p, QString t, QByteArray bytes, cups::Options o) { return cups::printPdf(p, t, bytes, o); },
        printer, title, pdf, options);
    // An id of 0 or less means refused, even when no error text came with it.
    if (result.jobId <= 0)
        throw AppError(result.error.isEmpty() ? QStringLiteral("the printer did not accept the job") : result.error);
    co_return result.jobId;
}

QCoro::Task<void> PdfPrinter::directPrintPdf(QByteArray pdf, PaperSize paperSize, QString connectionName,
                                             PrintRotation rotation, bool usePrinterSettings)
{
    // Nothing of `this` is touched after the first wait: a caller's time limit may have given up
    // on this print, and the bridge may be gone by the time the print server answers.
    const std::shared_ptr<ConsoleLogger *> console = _console;
    const QString jobTitle = _options.jobTitle;
    // Shared for the same reason as the console: the job id is written after the waits.
    const std::shared_ptr<int> lastJobId = _lastJobId;
    try {
        const QList<InstalledPrinter> printers = co_await _list(_noServerTold, console);
        if (printers.isEmpty())
            throw AppError(QStringLiteral("No printers found"));
        // Another printer than the one configured would put a kitchen ticket on the
        // counter's paper: a name the system lacks is that printer's failure.
        const bool known = std::any_of(printers.begin(), printers.end(),
                                       [&connectionName](const InstalledPrinter &p) { return p.name == connectionName; });
        if (!known)
            throw AppError(QStringLiteral("Printer not found: ") + connectionName);
        // With the printer's own settings the list stays empty, so the job names no paper size and
        // the queue's defaults apply.
        QList<QPair<QByteArray, QByteArray>> options;
        if (!usePrinterSettings)
            options.append({"media", mediaFor(paperSize, rotation, cups::firstPageHeightPoints(pdf))});
        *lastJobId = co_await _send(pdf, connectionName, jobTitle, options);
    } catch (const std::exception &) {
        _logError(console, QStringLiteral("Direct print failed"), describeException(std::current_exception()).text);
        throw;
    }
}

QCoro::Task<int> PdfPrinter::printRaw(QByteArray pdf, QString printerName, QString jobTitle, int copies)
{
    QList<QPair<QByteArray, QByteArray>> options;
    // A count of 1 or less sends no option, which leaves the number of copies to the queue.
    if (copies > 1)
        options.append({"copies", QByteArray::number(copies)});
    const int id = co_await _send(pdf, printerName, jobTitle, options);
    co_return id;
}

QCoro::Task<void> PdfPrinter::printPdf(QByteArray pdf, QString documentName)
{
    const std::shared_ptr<ConsoleLogger *> console = _console;
    try {
        if (!_options.dialog)
            throw AppError(QStringLiteral("no print dialog available"));
        const std::optional<PrintDialogChoice> choice = co_await _options.dialog(documentName);
        if (!choice)
            co_return; // cancelled: nothing to do, and nothing failed
        // A chosen file takes precedence: the printer name and the number of copies are then
        // ignored.
        if (!choice->outputFile.isEmpty()) {
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed or short write leaves an existing file untouched.
            QSaveFile file(choice->outputFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
                throw AppError(QStringLiteral("writing the PDF file failed: ") + file.errorString());
            co_return;
        }
        QList<QPair<QByteArray, QByteArray>> options;
        if (choice->copies > 1)
            options.append({"copies", QByteArray::number(choice->copies)});
        co_await _send(pdf, choice->printerName, documentName, options);
    } catch (const std::exception &) {
        _logError(console, QStringLiteral("Printing through the dialog failed"), describeException(std::current_exception()).text);
        throw;
    }
}

} // namespace velmora
