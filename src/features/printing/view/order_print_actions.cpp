/*
 * Prints orders for the order views and shows a snack bar when the report says a printer or the
 * whole request failed. Both printAfterConfirm and PrinterOrderPrinting end in printOrderFromView:
 * the first starts it detached and returns at once, the second awaits it.
 */
#include "features/printing/view/order_print_actions.h"

#include "core/async/fire_and_forget.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/printer_service.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>

namespace velmora {

QCoro::Task<PrintReport> printOrderFromView(PrinterService &service, QPointer<QWidget> context, OrderSummary order,
                                            bool printPdf)
{
    // The registry keeps the service for the life of the process.
    const PrintReport report = co_await service.printOrder(std::move(order), printPdf);
    if (report.failed()) {
        QWidget *host = context ? context.data() : QApplication::activeWindow();
        if (host)
            MySnackBar(host).show(printFailureMessage(report));
    }
    co_return report;
}

namespace {

// Holds the order and the widget pointer by value, since it can run on after its caller returned.
// The report is dropped because its failures have been shown by then.
QCoro::Task<void> printDetached(PrinterService *service, QPointer<QWidget> context, OrderSummary order)
{
    co_await printOrderFromView(*service, context, std::move(order), false);
}

} // namespace

bool printAfterConfirm(PrinterService &service, const PrintersCubit &printers, QPointer<QWidget> context,
                       OrderSummary order)
{
    if (!printers.state().autoPrint)
        return false;
    fireAndForget(printDetached(&service, context, std::move(order)), QStringLiteral("orders.auto-print"));
    return true;
}

PrinterOrderPrinting::PrinterOrderPrinting(PrinterService &service, PrintersCubit &printers)
    : _service(service)
    , _printers(printers)
{
}

bool PrinterOrderPrinting::autoPrint() const
{
    return _printers.state().autoPrint;
}

QCoro::Task<void> PrinterOrderPrinting::printOrder(OrderSummary order, bool printPdf)
{
    // The window active as printing starts is the context; if it is destroyed meanwhile, the one
    // active at the end is used.
    co_await printOrderFromView(_service, QPointer<QWidget>(QApplication::activeWindow()), std::move(order), printPdf);
}

} // namespace velmora
