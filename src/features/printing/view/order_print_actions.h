#pragma once

#include "features/orders/data/models/order_summary.h"
#include "features/printing/domain/print_report.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace velmora {

// The order views' way to the printers, over the registry's printer service and printers
// holder. Nothing here throws: a printer that failed is named to the owner in a snack bar
// on `context` ("چاپ فاکتور روی «…» انجام نشد"), or on the active window once `context`
// has gone (the details surface closes after a confirmation whatever the printers do).

// Whether confirming an order prints it by itself; false while printing is not set up.
[[nodiscard]] bool orderAutoPrint();

// The print, confirm-and-print and PDF buttons: the order on every configured printer,
// or through the system print dialog with `printPdf` (and when no printer is configured).
QCoro::Task<PrintReport> printOrderFromView(QPointer<QWidget> context, OrderSummary order, bool printPdf = false);

// After a confirmation: prints the order without waiting when automatic printing is on
// at this moment; false when it is off and nothing was started.
bool printAfterConfirm(QPointer<QWidget> context, OrderSummary order);

} // namespace velmora
