#pragma once

// A stand-in's call that never answers (a print server, a secret service, a window system or a
// sound that hangs) waits here until the stand-in goes: then every call still waiting ends with a
// failure, as a call to a server that went away does, on the next turn of the event loop (at the
// latest as the application object goes). Left waiting, its coroutine would outlive the test, and
// every coroutine that awaits it with it.

#include "core/async/completion.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace velmora::test {

class HeldCalls {
public:
    HeldCalls() = default;
    HeldCalls(const HeldCalls &) = delete;
    HeldCalls &operator=(const HeldCalls &) = delete;
    ~HeldCalls()
    {
        if (!_gate->isDone())
            _gate->finish(std::make_exception_ptr(std::runtime_error("the stand-in went away")));
    }

    // Resumes only once the holder went, by throwing.
    [[nodiscard]] QCoro::Task<void> wait() const { return Completion::wait(_gate); }

private:
    std::shared_ptr<Completion> _gate = std::make_shared<Completion>();
};

} // namespace velmora::test
