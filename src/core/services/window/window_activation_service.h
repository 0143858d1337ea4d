#pragma once

#include "core/utils/error_info.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

class WindowControl;

// The three steps that bring the main window to the front, and where a failing one is told.
struct WindowActivationSteps {
    std::function<QCoro::Task<void>()> show;
    std::function<QCoro::Task<void>()> restore;
    std::function<QCoro::Task<void>()> focus;
    // By default "Window <step> failed" with the error, on the console at error level.
    std::function<void(const QString &step, const ErrorInfo &error)> reportError;
};

// Brings the program's main window to the front when the owner clicks an order banner:
// shown if hidden, restored if minimised, then focused. One per process.
class WindowActivationService final {
public:
    explicit WindowActivationService(WindowActivationSteps steps);

    // The steps of the main window's control, looked up when a step runs (start-up makes the
    // control; without one every step fails and is reported).
    [[nodiscard]] static WindowActivationSteps windowControlSteps(std::function<WindowControl *()> control);

    // Runs show, restore and focus in this order; a failing step is reported and the next
    // one still runs. Never throws.
    QCoro::Task<void> activate();

private:
    WindowActivationSteps _steps;
};

} // namespace velmora
