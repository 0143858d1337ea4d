#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

namespace velmora {

// A one-shot result many coroutines can wait for: how single-flight work (sign-out
// clean-up, a running load) lets late callers join the run already under way.
class Completion final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] bool isDone() const { return _done; }

    void finish(std::exception_ptr error = nullptr)
    {
        if (_done)
            return;
        _done = true;
        _error = std::move(error);
        Q_EMIT finished();
    }

    // Resumes when finish() ran; rethrows its failure. Keeps the completion alive.
    static QCoro::Task<void> wait(std::shared_ptr<Completion> completion);

Q_SIGNALS:
    void finished();

private:
    bool _done = false;
    std::exception_ptr _error;
};

} // namespace velmora
