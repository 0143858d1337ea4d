#include "core/async/fire_and_forget.h"
#include "core/async/next_turn.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

namespace velmora {
namespace {

// The queued calls still waiting when the application object goes: coroutines resumed by one (a
// completion finished as its owner went, a reply deleted with its manager) end then, with nothing
// left for them to find but what they guard against, instead of staying suspended for good. A
// resumed coroutine may queue the next step of its chain, hence a few rounds.
void deliverQueuedCallsAtClose()
{
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void deliverQueuedCallsOnEveryClose() { qAddPostRoutine(deliverQueuedCallsAtClose); }
Q_COREAPP_STARTUP_FUNCTION(deliverQueuedCallsOnEveryClose)

TaskErrorSink &unhandledHook()
{
    static TaskErrorSink hook;
    return hook;
}

QCoro::Task<void> runDetached(QCoro::Task<void> task, QString label, TaskErrorSink onError)
{
    try {
        co_await std::move(task);
    } catch (...) {
        const ErrorInfo info = describeException(std::current_exception());
        try {
            if (onError)
                onError(label, info);
            else
                reportUnhandledAsyncError(label, info);
        } catch (...) {
            qWarning().noquote() << "failure while reporting a failed task" << label;
        }
    }
}

} // namespace

void fireAndForget(QCoro::Task<void> task, QString label, TaskErrorSink onError)
{
    // The returned task is dropped on purpose: the coroutine keeps itself alive until it ends.
    runDetached(std::move(task), std::move(label), std::move(onError));
}

void resumeOnNextTurn(std::coroutine_handle<> waiting)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    else
        waiting.resume();
}

void setUnhandledAsyncErrorHook(TaskErrorSink hook)
{
    unhandledHook() = std::move(hook);
}

void reportUnhandledAsyncError(const QString &label, const ErrorInfo &error)
{
    if (unhandledHook()) {
        unhandledHook()(label, error);
        return;
    }
    qWarning().noquote() << "unhandled async error" << label << error.text;
}

} // namespace velmora

namespace velmora {
namespace {
FrameworkErrorHook &frameworkHook()
{
    static FrameworkErrorHook hook;
    return hook;
}
} // namespace

void setFrameworkErrorHook(FrameworkErrorHook hook)
{
    frameworkHook() = std::move(hook);
}

void reportFrameworkError(const FrameworkErrorReport &report)
{
    if (frameworkHook()) {
        frameworkHook()(report);
        return;
    }
    qWarning().noquote() << "Qt error" << report.library << report.context << report.error.text;
}

} // namespace velmora
