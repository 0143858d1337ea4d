/*
 * Brings the main window forward in three awaited steps, each run through a wrapper that turns an
 * exception into a report. The steps are plain functions held in a struct, so the control behind
 * them is looked up again whenever one runs. activate() finishes each step before it starts the
 * next.
 */
#include "core/services/window/window_activation_service.h"

#include "core/services/window/window_control.h"

#include <QLoggingCategory>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcWindow, "velmora.window")

void logStepFailure(const QString &step, const ErrorInfo &error)
{
    qCCritical(lcWindow).noquote() << QStringLiteral("Window %1 failed").arg(step) << error.text;
}

// The arguments are taken by value: a coroutine keeps them in its own frame across the wait, where
// references could outlive what they point to.
QCoro::Task<void> runStep(std::function<QCoro::Task<void>()> step, QString name,
                          std::function<void(const QString &, const ErrorInfo &)> report)
{
    try {
        if (!step)
            throw AppError(QStringLiteral("no window step"));
        co_await step();
    } catch (...) {
        const ErrorInfo error = describeException(std::current_exception());
        // A report that throws is swallowed, otherwise it would end activate() and skip the steps
        // that remain.
        try {
            report(name, error);
        } catch (...) {
        }
    }
}

WindowControl &requireControl(const std::function<WindowControl *()> &control)
{
    WindowControl *c = control ? control() : nullptr;
    if (!c)
        throw AppError(QStringLiteral("there is no main window control"));
    return *c;
}

} // namespace

WindowActivationService::WindowActivationService(WindowActivationSteps steps)
    : _steps(std::move(steps))
{
    // Filled in once here, so runStep() can call the report without testing it for empty.
    if (!_steps.reportError)
        _steps.reportError = logStepFailure;
}

WindowActivationSteps WindowActivationService::windowControlSteps(std::function<WindowControl *()> control)
{
    WindowActivationSteps steps;
    // With no control this throws before any task exists; runStep() calls the step inside its try,
    // so that is reported like a failure during the wait.
    steps.show = [control] { return requireControl(control).show(); };
    steps.restore = [control] { return requireControl(control).restore(); };
    steps.focus = [control] { return requireControl(control).focus(); };
    return steps;
}

QCoro::Task<void> WindowActivationService::activate()
{
    // Copies: the steps must not depend on this object surviving the waits.
    const WindowActivationSteps steps = _steps;
    const QString show = QStringLiteral("show");
    const QString restore = QStringLiteral("restore");
    const QString focus = QStringLiteral("focus");
    co_await runStep(steps.show, show, steps.reportError);
    co_await runStep(steps.restore, restore, steps.reportError);
    co_await runStep(steps.focus, focus, steps.reportError);
}

} // namespace velmora
