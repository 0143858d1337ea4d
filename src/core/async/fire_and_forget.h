#pragma once

#include "core/utils/error_info.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

// Receives the failure of a detached task: its label and the rendered error.
using TaskErrorSink = std::function<void(const QString &label, const ErrorInfo &error)>;

// Runs a task nobody awaits. QCoro drops exceptions of such tasks without a trace, so
// every detached task goes through here: a failure goes to the sink, or to the
// process-wide unhandled-error hook when no sink is given. Never throws.
void fireAndForget(QCoro::Task<void> task, QString label, TaskErrorSink onError = {});

// The process-wide hook for failures nobody handled (installed once by start-up).
void setUnhandledAsyncErrorHook(TaskErrorSink hook);
void reportUnhandledAsyncError(const QString &label, const ErrorInfo &error);

} // namespace velmora

namespace velmora {

// The toolkit's error report (what a widget or event handler threw, or a failure handed
// over explicitly): the rendered error, the library it came from and what was going on.
struct FrameworkErrorReport {
    ErrorInfo error;
    QString library;
    QString context;
};
using FrameworkErrorHook = std::function<void(const FrameworkErrorReport &)>;

void setFrameworkErrorHook(FrameworkErrorHook hook);
// Hands a report to the installed hook, or to the console when none is installed.
void reportFrameworkError(const FrameworkErrorReport &report);

} // namespace velmora
