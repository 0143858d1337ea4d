#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// How one configured printer fared with one order.
struct PrinterOutcome {
    QString printerId;
    QString title;
    QString connectionName;
    std::optional<QString> error; // none: every copy was accepted

    [[nodiscard]] bool ok() const { return !error.has_value(); }
    bool operator==(const PrinterOutcome &) const = default;
};

// What became of one print request. Printing never throws to the order views; they read
// this instead and tell the owner which printers did not print.
struct PrintReport {
    bool viaDialog = false;
    QList<PrinterOutcome> printers;
    // The request failed as a whole: the stored printers could not be read, or the
    // receipt for the dialog could not be built or printed.
    std::optional<QString> error;

    [[nodiscard]] bool failed() const
    {
        if (error)
            return true;
        for (const PrinterOutcome &p : printers)
            if (!p.ok())
                return true;
        return false;
    }
    [[nodiscard]] QStringList failedTitles() const
    {
        QStringList out;
        for (const PrinterOutcome &p : printers)
            if (!p.ok())
                out.append(p.title);
        return out;
    }
};

// The owner's message for a failed request: the failed printers' titles, or the
// plain failure when the request failed before any printer.
[[nodiscard]] QString printFailureMessage(const PrintReport &report);

} // namespace velmora
