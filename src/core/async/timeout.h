/*
 * Races a task against a single-shot timer over one shared Completion, which either side can
 * finish. withTimeout detaches a wrapper that runs the task and records its outcome, then waits on
 * the Completion. The wrapper shares ownership of the Completion and the value slot, so it can
 * still reach both after the waiter has given up and gone.
 */
#pragma once

#include "core/async/completion.h"
#include "core/async/fire_and_forget.h"

#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velmora {

struct TimeoutError : std::runtime_error {
    TimeoutError()
        : std::runtime_error("timed out")
    {
    }
};

namespace detail {

template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out, std::shared_ptr<Completion> done)
{
    try {
        T value = co_await std::move(task);
        // The slot is filled before finish(), as the waiter reads it once woken; after a timeout
        // nobody reads it.
        if (!done->isDone())
            *out = std::move(value);
        done->finish();
    } catch (...) {
        done->finish(std::current_exception());
    }
}

inline QCoro::Task<void> runVoidInto(QCoro::Task<void> task, std::shared_ptr<Completion> done)
{
    try {
        co_await std::move(task);
        done->finish();
    } catch (...) {
        done->finish(std::current_exception());
    }
}

inline QCoro::Task<void> waitAtMost(std::shared_ptr<Completion> done, std::chrono::milliseconds limit)
{
    // A task that has already ended needs no timer, but the wait still runs so that its failure
    // reaches the caller.
    if (done->isDone()) {
        co_await Completion::wait(done);
        co_return;
    }
    // Lives in the coroutine frame, so it is destroyed with it and cannot fire once the wait is
    // over.
    QTimer timer;
    timer.setSingleShot(true);
    Completion *raw = done.get();
    QObject::connect(&timer, &QTimer::timeout, raw, [raw] { raw->finish(std::make_exception_ptr(TimeoutError())); });
    timer.start(limit);
    co_await Completion::wait(done);
}

} // namespace detail

// The task's value, or TimeoutError when it has not finished within the limit (the task
// itself runs on and its late value is dropped). The task's own failure is rethrown.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto done = std::make_shared<Completion>();
    auto out = std::make_shared<std::optional<T>>();
    fireAndForget(detail::runInto(std::move(task), out, done), QStringLiteral("timed task"));
    co_await detail::waitAtMost(done, limit);
    T value = std::move(**out);
    co_return value;
}

inline QCoro::Task<void> withTimeout(QCoro::Task<void> task, std::chrono::milliseconds limit)
{
    auto done = std::make_shared<Completion>();
    fireAndForget(detail::runVoidInto(std::move(task), done), QStringLiteral("timed task"));
    co_await detail::waitAtMost(done, limit);
}

} // namespace velmora
