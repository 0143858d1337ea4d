#pragma once

#include "core/json/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

class OrderAudioService;
class WindowActivationService;

// What the owner's interactions with the order banner mean: a click silences the warning,
// brings the main window to the front and opens the order; a wait starts the warning; a
// dismissal silences it. One per process.
class WindowsOrderInteractionController final {
public:
    using OpenOrder = std::function<QCoro::Task<void>(Json eventData)>;

    WindowsOrderInteractionController(OrderAudioService &audio, WindowActivationService &windowActivation);

    // Sound and window failures are logged and never keep the order from opening; a
    // failure of openOrder itself goes to the caller.
    QCoro::Task<void> handleClick(Json eventData, OpenOrder openOrder);
    // Resolves when the repetition ends. Never throws.
    QCoro::Task<void> handleWarning(QString orderId);
    QCoro::Task<void> handleDismiss(QString orderId);

private:
    OrderAudioService &_audio;
    WindowActivationService &_windowActivation;
};

} // namespace velmora
