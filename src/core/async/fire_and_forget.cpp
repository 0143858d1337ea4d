#include "core/async/fire_and_forget.h"

#include <QDebug>

namespace velmora {
namespace {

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
