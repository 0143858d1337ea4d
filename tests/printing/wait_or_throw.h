#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace printing_test {

// QCoro::waitFor never returns from a task that fails (the failure dies in its helper
// coroutine and the nested loop runs on): this one rethrows it to the test.
namespace detail {
template <typename T>
QCoro::Task<std::optional<T>> caught(QCoro::Task<T> task, std::exception_ptr *error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> caughtVoid(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

template <typename T>
T waitOrThrow(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> value = QCoro::waitFor(detail::caught(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void waitOrThrow(QCoro::Task<void> task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::caughtVoid(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}

} // namespace printing_test
