#pragma once

// Test handles for a repository wrapped around the real one: an operation can be held after
// its answer arrived until the test releases it (to order overlapping operations exactly),
// and every call is counted.

#include "core/async/completion.h"

#include <QHash>
#include <QSet>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>

namespace test_support {

template <typename Op>
class OperationGates {
public:
    void hold(Op op) { _gates[op] = std::make_shared<velmora::Completion>(); }
    void release(Op op)
    {
        if (auto it = _gates.find(op); it != _gates.end()) {
            auto gate = it->second;
            _gates.erase(it);
            gate->finish();
        }
    }
    // True while a held operation has its answer and waits for release().
    [[nodiscard]] bool isWaiting(Op op) const { return _waiting.contains(int(op)); }
    [[nodiscard]] int calls(Op op) const { return _calls.value(int(op)); }

    // Counts the call and notes whether it is held; a hold set later does not catch it.
    [[nodiscard]] std::shared_ptr<velmora::Completion> enter(Op op)
    {
        _calls[int(op)]++;
        auto it = _gates.find(op);
        return it == _gates.end() ? nullptr : it->second;
    }
    QCoro::Task<void> leave(Op op, std::shared_ptr<velmora::Completion> gate)
    {
        if (!gate)
            co_return;
        _waiting.insert(int(op));
        co_await velmora::Completion::wait(gate);
        _waiting.remove(int(op));
    }
    // The request's result, held while the operation is.
    template <typename R>
    QCoro::Task<R> pass(Op op, QCoro::Task<R> request)
    {
        auto gate = enter(op);
        R result = co_await std::move(request);
        co_await leave(op, gate);
        co_return result;
    }

private:
    std::map<Op, std::shared_ptr<velmora::Completion>> _gates;
    QSet<int> _waiting;
    QHash<int, int> _calls;
};

} // namespace test_support
