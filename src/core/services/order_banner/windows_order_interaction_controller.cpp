/*
 * Translates banner interactions into calls on the audio and window services. Clicks and
 * dismissals share one helper that stops the warning sound and logs a failure, so the steps after
 * it still run.
 */
#include "core/services/order_banner/windows_order_interaction_controller.h"

#include "core/services/audio/order_audio_service.h"
#include "core/services/window/window_activation_service.h"
#include "core/utils/error_info.h"

#include <QLoggingCategory>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcBanner, "velmora.order-banner")

QCoro::Task<void> stopWarningLogged(OrderAudioService &audio)
{
    try {
        co_await audio.stopWarning();
    } catch (...) {
        qCWarning(lcBanner).noquote() << "stopping the warning sound failed:"
                                      << describeException(std::current_exception()).text;
    }
}

} // namespace

WindowsOrderInteractionController::WindowsOrderInteractionController(OrderAudioService &audio,
                                                                     WindowActivationService &windowActivation)
    : _audio(audio)
    , _windowActivation(windowActivation)
{
}

QCoro::Task<void> WindowsOrderInteractionController::handleClick(Json eventData, OpenOrder openOrder)
{
    // Both services outlive this controller's callers; no member is read after a wait.
    OrderAudioService &audio = _audio;
    WindowActivationService &activation = _windowActivation;
    // The steps run one after another: the sound stops first, then the window is activated, and
    // only then is the order opened.
    co_await stopWarningLogged(audio);
    co_await activation.activate();
    // With an empty openOrder the click ends after the activation and the event data is dropped.
    if (openOrder)
        co_await openOrder(std::move(eventData));
}

QCoro::Task<void> WindowsOrderInteractionController::handleWarning(QString orderId)
{
    try {
        // Awaited here so that a failure during the playing is caught below and logged with the
        // order's id; the caller sees a normal end.
        co_await _audio.playWarningRepeated();
    } catch (...) {
        qCWarning(lcBanner).noquote() << "the warning sound for" << orderId
                                      << "failed:" << describeException(std::current_exception()).text;
    }
}

QCoro::Task<void> WindowsOrderInteractionController::handleDismiss(QString orderId)
{
    // Stopping takes no order id, so a dismissal silences the warning whichever order it was
    // started for.
    Q_UNUSED(orderId)
    co_await stopWarningLogged(_audio);
}

} // namespace velmora
