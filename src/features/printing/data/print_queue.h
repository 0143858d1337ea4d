#pragma once

#include "core/async/completion.h"
#include "features/orders/data/models/order_summary.h"
#include "features/printing/domain/print_report.h"

#include <QList>

#include <memory>

namespace velmora {

// One print request. Its completion fires once, when the job has been handled,
// whatever the outcome; the report says what the outcome was.
struct PrintJob {
    OrderSummary order;
    bool printPdf = false;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
    PrintReport report;

    void complete() { completion->finish(); }
};

// The pending jobs in arrival order.
class PrintQueue {
public:
    std::shared_ptr<PrintJob> add(OrderSummary order, bool printPdf);
    [[nodiscard]] std::shared_ptr<PrintJob> peek() const;
    void remove(const std::shared_ptr<PrintJob> &job);
    [[nodiscard]] bool hasJobs() const { return !_jobs.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return _jobs.size(); }

private:
    QList<std::shared_ptr<PrintJob>> _jobs;
};

} // namespace velmora
