#pragma once

#include "core/async/fire_and_forget.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace velmora::test {

// The result of a task started now, for checks after the dialog or page it waits on closed.
template <typename T>
struct Outcome {
    std::optional<T> value;
    bool done = false;
};

template <typename T>
QCoro::Task<void> collectInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    fireAndForget(collectInto(std::move(task), out), QStringLiteral("test.collect"));
    return out;
}

} // namespace velmora::test
