#pragma once

#include "features/orders/data/models/order_summary.h"
#include "features/printing/data/printer_records.h"
#include "features/printing/domain/print_report.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace velmora {

class ConsoleLogger;
class LoggerService;
class PrintQueue;
class PrinterInterface;
class PrinterRepository;
class ReceiptBuilder;

// The one place through which an order is printed. Every request becomes a job of a
// first-in-first-out queue that one loop works off: either the system print dialog with
// the 80 mm customer receipt, or every configured printer with its own paper, template,
// rotation and copies. The registry keeps the service for the life of the process.
class PrinterService {
public:
    struct Options {
        // How long one copy may take before it counts as that printer's failure (the copy
        // already handed to the system is not withdrawn).
        std::chrono::milliseconds copyTimeout{std::chrono::seconds(60)};
    };

    PrinterService(PrintQueue &queue, PrinterInterface &printer, ReceiptBuilder &builder, PrinterRepository &repository,
                   LoggerService *logger, ConsoleLogger *console, Options options);
    PrinterService(PrintQueue &queue, PrinterInterface &printer, ReceiptBuilder &builder, PrinterRepository &repository,
                   LoggerService *logger = nullptr, ConsoleLogger *console = nullptr);

    // Queues the order and completes when its job has been handled, after every job
    // queued before it. Never throws: the report names each printer's outcome, and each
    // failure has gone to the log with the tag "printers.print-failed".
    QCoro::Task<PrintReport> printOrder(OrderSummary order, bool printPdf = false);

    // The test page of a profile, once, beside the queue; fails with the error of the
    // build or the bridge, or when the bridge takes longer than the copy limit.
    QCoro::Task<void> testPrint(QString connectionName, PrintProfile profile, bool usePrinterSettings);

    // The system's printers, from the bridge.
    QCoro::Task<QList<InstalledPrinter>> listPrinters();

    [[nodiscard]] bool isProcessing() const { return _processing; }

    static constexpr const char *kFailureTag = "printers.print-failed";

private:
    QCoro::Task<void> _processQueue();
    QCoro::Task<PrintReport> _handle(OrderSummary order, bool printPdf);
    QCoro::Task<void> _printThroughDialog(OrderSummary order);
    QCoro::Task<void> _printOn(OrderSummary order, PrinterModel printer);
    void _reportFailure(const QString &message, const QString &error);

    PrintQueue &_queue;
    PrinterInterface &_printer;
    ReceiptBuilder &_builder;
    PrinterRepository &_repository;
    LoggerService *_logger;
    ConsoleLogger *_console;
    Options _options;
    bool _processing = false;
};

} // namespace velmora
