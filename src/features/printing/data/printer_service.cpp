/*
 * Prints orders one job at a time and gathers what happened into a report for each caller.
 * printOrder adds a job, starts the queue loop and waits on the job's completion; the loop fills
 * in the report before it fires that completion. Handling a job either opens the dialog or goes
 * through the configured printers in turn, turning each failure into report text so that later
 * printers and jobs still run. Test pages and the printer listing bypass the queue, and a test
 * page failure is thrown to the caller instead of reported.
 */
#include "features/printing/data/printer_service.h"

#include "core/async/fire_and_forget.h"
#include "core/async/timeout.h"
#include "core/services/logging/console_logger.h"
#include "core/services/logging/logger_service.h"
#include "core/utils/error_info.h"
#include "features/printing/data/print_queue.h"
#include "features/printing/data/receipt_builder.h"
#include "features/printing/domain/printer_interface.h"
#include "features/printing/domain/printer_repository.h"

namespace velmora {
namespace {

QString errorText(const std::exception_ptr &error)
{
    return describeException(error).text;
}

} // namespace

PrinterService::PrinterService(PrintQueue &queue, PrinterInterface &printer, ReceiptBuilder &builder,
                               PrinterRepository &repository, LoggerService *logger, ConsoleLogger *console,
                               Options options)
    : _queue(queue)
    , _printer(printer)
    , _builder(builder)
    , _repository(repository)
    , _logger(logger)
    , _console(console)
    , _options(options)
{
}

PrinterService::PrinterService(PrintQueue &queue, PrinterInterface &printer, ReceiptBuilder &builder,
                               PrinterRepository &repository, LoggerService *logger, ConsoleLogger *console)
    : PrinterService(queue, printer, builder, repository, logger, console, Options{})
{
}

void PrinterService::_reportFailure(const QString &message, const QString &error)
{
    // The console is used only when there is no logger. With neither, the failure is still in the
    // report.
    if (_logger)
        _logger->e(message, error, std::nullopt, QString::fromLatin1(kFailureTag));
    else if (_console)
        _console->e(message, error);
}

QCoro::Task<PrintReport> PrinterService::printOrder(OrderSummary order, bool printPdf)
{
    // This shared pointer keeps the job alive for reading its report after the loop has removed it
    // from the queue.
    const std::shared_ptr<PrintJob> job = _queue.add(std::move(order), printPdf);
    // If a loop is already running, this second one returns at once and the running loop picks up
    // the new job.
    fireAndForget(_processQueue(), QStringLiteral("print queue"));
    co_await Completion::wait(job->completion);
    co_return job->report;
}

QCoro::Task<void> PrinterService::_processQueue()
{
    // Testing and setting the flag happen without a suspension in between, and so do
    // finding the queue empty and clearing it: one loop at most, and no job left behind.
    if (_processing)
        co_return;
    _processing = true;
    try {
        // The job stays at the head of the queue while it prints, so the queue's size includes it
        // until it is done.
        while (const std::shared_ptr<PrintJob> job = _queue.peek()) {
            // The report must be stored before complete(), because the waiting printOrder reads it
            // as soon as it resumes.
            job->report = co_await _handle(job->order, job->printPdf);
            // Removed before completing, so a caller that resumes no longer finds its own finished
            // job in the queue.
            _queue.remove(job);
            job->complete();
        }
    } catch (...) {
        // If the flag stayed set, every later loop would return at once and the queued jobs would
        // never complete.
        _processing = false;
        throw;
    }
    _processing = false;
}

QCoro::Task<PrintReport> PrinterService::_handle(OrderSummary order, bool printPdf)
{
    PrintReport report;
    QList<PrinterModel> printers;
    std::exception_ptr failure;
    try {
        // The list is not read for a PDF request, so damaged printer data cannot stop the dialog.
        if (!printPdf)
            printers = _repository.getAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing is printed, not even through the dialog: the owner configured printers
        // that cannot be read, and the dialog would hide that.
        report.error = errorText(failure);
        _reportFailure(QStringLiteral("Reading the configured printers failed"), *report.error);
        co_return report;
    }
    // With no printers configured, an ordinary request goes to the dialog too, and viaDialog tells
    // the caller so.
    if (printPdf || printers.isEmpty()) {
        report.viaDialog = true;
        try {
            co_await _printThroughDialog(order);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            report.error = errorText(failure);
            _reportFailure(QStringLiteral("Printing the receipt through the dialog failed"), *report.error);
        }
        co_return report;
    }
    for (const PrinterModel &printer : printers) {
        PrinterOutcome outcome{printer.id, printer.title, printer.connectionName, std::nullopt};
        try {
            co_await _printOn(order, printer);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            outcome.error = errorText(failure);
            // Must be cleared for the next round. If printer A fails and B succeeds, a leftover
            // failure would mark B as failed with A's error.
            failure = nullptr;
            _reportFailure(QStringLiteral("Printing the order on \"%1\" failed").arg(printer.title), *outcome.error);
        }
        report.printers.append(outcome);
    }
    co_return report;
}

QCoro::Task<void> PrinterService::_printThroughDialog(OrderSummary order)
{
    // Unlike the direct copies, neither the build nor the dialog is held to copyTimeout.
    const QByteArray pdf = co_await _builder.build(order, PaperSize::mm80, PrintTemplate::full);
    co_await _printer.printPdf(pdf);
}

QCoro::Task<void> PrinterService::_printOn(OrderSummary order, PrinterModel printer)
{
    // Built once and reused for every copy; the time spent building does not count towards the
    // copy limit.
    const QByteArray pdf = co_await _builder.build(order, printer.profile.paperSize, printer.profile.printTemplate);
    // Each copy gets its own limit, so three copies may take up to 180 seconds at the default of
    // 60. An error ends the loop: if copy 2 of 3 fails, copy 3 is not sent and the printer counts
    // as failed, although copy 1 went out.
    for (int copy = 0; copy < printer.profile.copies; ++copy) {
        QCoro::Task<void> sent = _printer.directPrintPdf(pdf, printer.profile.paperSize, printer.connectionName,
                                                         printer.profile.rotation, printer.usePrinterSettings);
        co_await withTimeout(std::move(sent), _options.copyTimeout);
    }
}

QCoro::Task<QList<InstalledPrinter>> PrinterService::listPrinters()
{
    co_return co_await _printer.listPrinters();
}

QCoro::Task<void> PrinterService::testPrint(QString connectionName, PrintProfile profile, bool usePrinterSettings)
{
    std::exception_ptr failure;
    try {
        // Takes the whole profile, but its copies value is not used for sending: one page goes out
        // whatever the number.
        const QByteArray pdf = co_await _builder.buildTest(profile);
        QCoro::Task<void> sent =
            _printer.directPrintPdf(pdf, profile.paperSize, connectionName, profile.rotation, usePrinterSettings);
        co_await withTimeout(std::move(sent), _options.copyTimeout);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (_console)
            _console->e(QStringLiteral("Test print failed"), errorText(failure));
        // The caller gets the original exception, with its type intact, after the console has
        // noted it.
        std::rethrow_exception(failure);
    }
}

} // namespace velmora
