#include "features/printing/view/order_print_actions.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/printer_service.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>

namespace velmora {

bool orderAutoPrint()
{
    return sl.isRegistered<PrintersCubit>() && sl.get<PrintersCubit>().state().autoPrint;
}

QCoro::Task<PrintReport> printOrderFromView(QPointer<QWidget> context, OrderSummary order, bool printPdf)
{
    if (!sl.isRegistered<PrinterService>()) {
        PrintReport none;
        none.error = QStringLiteral("printing is not set up");
        co_return none;
    }
    const PrintReport report = co_await sl.get<PrinterService>().printOrder(std::move(order), printPdf);
    if (report.failed()) {
        QWidget *host = context ? context.data() : QApplication::activeWindow();
        if (host)
            MySnackBar(host).show(printFailureMessage(report));
    }
    co_return report;
}

namespace {

QCoro::Task<void> printDetached(QPointer<QWidget> context, OrderSummary order)
{
    co_await printOrderFromView(context, std::move(order), false);
}

} // namespace

bool printAfterConfirm(QPointer<QWidget> context, OrderSummary order)
{
    if (!orderAutoPrint())
        return false;
    fireAndForget(printDetached(context, std::move(order)), QStringLiteral("orders.auto-print"));
    return true;
}

} // namespace velmora
