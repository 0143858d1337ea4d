#pragma once

#include "features/printing/data/printer_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

// The one way a finished PDF reaches paper. It never builds content: the bytes it is
// given go to the printer unchanged.
class PrinterInterface {
public:
    virtual ~PrinterInterface() = default;

    // The system print dialog for the bytes; completes when the dialog has been dealt
    // with, printed or cancelled. Fails when the chosen printer or file refused them.
    virtual QCoro::Task<void> printPdf(QByteArray pdf, QString documentName = QStringLiteral("receipt.pdf")) = 0;

    // Straight to the system printer of that name, without a dialog, on paper of the
    // given width. Completes when the system has accepted the job; fails when no printer
    // of that name exists or the job was refused.
    virtual QCoro::Task<void> directPrintPdf(QByteArray pdf, PaperSize paperSize, QString connectionName,
                                             PrintRotation rotation, bool usePrinterSettings) = 0;

    // The system's printers, in the system's order.
    virtual QCoro::Task<QList<InstalledPrinter>> listPrinters() = 0;
};

} // namespace velmora
