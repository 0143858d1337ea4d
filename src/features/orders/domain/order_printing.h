#pragma once

#include "features/orders/data/models/order_summary.h"

#include <QCoro/QCoroTask>

namespace velmora {

// What the order views need of the printers: whether confirming prints by itself, and
// printing one order (on the configured printers, or as a PDF through the system print
// dialog). The printing subsystem registers one in the service registry; while none is
// registered the views offer no print buttons and nothing prints on confirm.
class OrderPrinting {
public:
    virtual ~OrderPrinting() = default;
    [[nodiscard]] virtual bool autoPrint() const = 0;
    // Never throws: printer failures are the printing subsystem's to log.
    virtual QCoro::Task<void> printOrder(OrderSummary order, bool printPdf) = 0;
};

} // namespace velmora
