/*
 * Keeps the pending print jobs in arrival order as shared pointers, so a caller can still wait on
 * a job and read its report after remove has dropped it.
 */
#include "features/printing/data/print_queue.h"

namespace velmora {

std::shared_ptr<PrintJob> PrintQueue::add(OrderSummary order, bool printPdf)
{
    auto job = std::make_shared<PrintJob>();
    job->order = std::move(order);
    job->printPdf = printPdf;
    _jobs.append(job);
    return job;
}

std::shared_ptr<PrintJob> PrintQueue::peek() const
{
    return _jobs.isEmpty() ? nullptr : _jobs.first();
}

void PrintQueue::remove(const std::shared_ptr<PrintJob> &job)
{
    _jobs.removeOne(job);
}

} // namespace velmora
