#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/printing/bloc/printers_state.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

class LoggerService;
class PrinterRepository;
class PrinterService;

// The one holder of the configured printers, the system's printers and the
// automatic-printing switch. The registry keeps it for the life of the process and never
// closes it: printers belong to the computer and survive sign-out. Failures go to the
// server's log under a "printers." tag; the screens learn of them from the results.
class PrintersCubit final : public CloseAwareCubit<PrintersState> {
    Q_OBJECT
public:
    // Milliseconds since the epoch, for new printer ids.
    using Clock = std::function<qint64()>;

    PrintersCubit(PrinterRepository &repository, PrinterService &service, LoggerService &logger, Clock clock = {});

    QCoro::Task<void> init();
    QCoro::Task<void> loadInstalledPrinters();
    // False at once for an empty title or connection name.
    QCoro::Task<bool> addPrinter(QString connectionName, PrintProfile profile, QString title, bool usePrinterSettings);
    QCoro::Task<bool> updatePrinter(QString connectionName, QString id, PrintProfile profile, QString title,
                                    bool usePrinterSettings);
    QCoro::Task<bool> removePrinter(QString id);
    QCoro::Task<void> toggleAutoPrint(bool value);
    // Fails with the printing error.
    QCoro::Task<void> testPrint(QString connectionName, PrintProfile profile, bool usePrinterSettings);

    static constexpr const char *kLoadError = "خواندن تنظیمات چاپگر ناموفق بود";

private:
    [[nodiscard]] QString _nextId();
    // The printers as stored after a change that succeeded; `changed` when they cannot be read.
    [[nodiscard]] QList<PrinterModel> _stored(QList<PrinterModel> changed);
    void _report(const char *message, const char *tag, const std::exception_ptr &error);

    PrinterRepository &_repository;
    PrinterService &_service;
    LoggerService &_logger;
    Clock _clock;
    qint64 _lastId = 0;
};

} // namespace velmora
