#pragma once

#include "features/printing/data/printer_records.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

// The configured printers and the automatic-printing switch of this computer. Talks to
// no server: operations give plain values and fail with exceptions.
class PrinterRepository {
public:
    virtual ~PrinterRepository() = default;

    // In stored order; throws when the stored list cannot be read (no partial list).
    [[nodiscard]] virtual QList<PrinterModel> getAll() = 0;
    virtual QCoro::Task<void> add(PrinterModel printer) = 0;
    // Fails when no printer has that id.
    virtual QCoro::Task<void> update(PrinterModel printer) = 0;
    // An unknown id changes and writes nothing.
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual QCoro::Task<void> toggleAutoPrint(bool value) = 0;
    [[nodiscard]] virtual bool getAutoPrint() = 0;
};

} // namespace velmora
