#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <vector>

namespace velmora {

// Waits for tasks that already run side by side (tasks start when made). Every one is
// awaited to its end; the first failure, if any, is rethrown after the last has ended.
inline QCoro::Task<void> whenAllSettled(std::vector<QCoro::Task<void>> tasks)
{
    std::exception_ptr first;
    for (auto &task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace velmora
