#pragma once

#include "features/orders/data/models/order_summary.h"
#include "features/orders/domain/order_printing.h"
#include "features/printing/domain/print_report.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace velmora {

class PrinterService;
class PrintersCubit;

// Prints one order for the order views and never throws: a printer that failed is named to
// the owner in a snack bar ("چاپ فاکتور روی «…» انجام نشد") on `context`, or on the active
// window once `context` has gone (the details surface closes after a confirmation whatever
// the printers do). With `printPdf`, and when no printer is configured, the receipt goes to
// the system print dialog.
QCoro::Task<PrintReport> printOrderFromView(PrinterService &service, QPointer<QWidget> context, OrderSummary order,
                                            bool printPdf = false);

// After a confirmation: starts printing the order, without waiting, when automatic printing
// is on at this moment; false when it is off and nothing was started.
bool printAfterConfirm(PrinterService &service, const PrintersCubit &printers, QPointer<QWidget> context,
                       OrderSummary order);

// What the order views are given in the registry: the printers holder's switch, and the
// order printed through the printer service with its failures shown on the active window.
class PrinterOrderPrinting final : public OrderPrinting {
public:
    PrinterOrderPrinting(PrinterService &service, PrintersCubit &printers);

    [[nodiscard]] bool autoPrint() const override;
    QCoro::Task<void> printOrder(OrderSummary order, bool printPdf) override;

private:
    PrinterService &_service;
    PrintersCubit &_printers;
};

} // namespace velmora
