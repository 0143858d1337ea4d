#pragma once

#include "features/printing/data/printer_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

struct PrintersState {
    QList<PrinterModel> printers;            // configured, in stored order
    QList<InstalledPrinter> installedPrinters; // the system's, as last listed
    // The last listing failed (the print server's error, the printing module not loadable):
    // the list above is an earlier one, and an empty one does not mean there is no printer.
    bool installedListFailed = false;
    bool autoPrint = false;
    bool loading = false;
    std::optional<QString> loadError;        // the Persian text of the last failed load

    bool operator==(const PrintersState &) const = default;

    [[nodiscard]] PrintersState copyWith(std::optional<QList<PrinterModel>> printers = std::nullopt,
                                         std::optional<QList<InstalledPrinter>> installedPrinters = std::nullopt,
                                         std::optional<bool> autoPrint = std::nullopt,
                                         std::optional<bool> loading = std::nullopt,
                                         std::optional<QString> loadError = std::nullopt,
                                         bool clearLoadError = false) const
    {
        PrintersState s = *this;
        if (printers)
            s.printers = std::move(*printers);
        if (installedPrinters)
            s.installedPrinters = std::move(*installedPrinters);
        if (autoPrint)
            s.autoPrint = *autoPrint;
        if (loading)
            s.loading = *loading;
        if (loadError)
            s.loadError = std::move(loadError);
        if (clearLoadError)
            s.loadError.reset();
        return s;
    }
};

} // namespace velmora
