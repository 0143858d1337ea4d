#include "core/services/realtime/realtime_ui_events.h"

#include "core/utils/error_info.h"

#include <QDebug>

#include <exception>

namespace velmora {
namespace {

void reportListenerFailure()
{
    qWarning().noquote() << "UI event listener failed:" << describeException(std::current_exception()).text;
}

} // namespace

RealtimeUIEvents *RealtimeUIEvents::stream()
{
    // Never destroyed: listeners may disconnect during static destruction.
    static RealtimeUIEvents *const instance = new RealtimeUIEvents;
    return instance;
}

QMetaObject::Connection RealtimeUIEvents::listen(QObject *context, Listener listener)
{
    return connect(stream(), &RealtimeUIEvents::eventEmitted, context,
                   [listener = std::move(listener)](const RealtimeUIEvent &event) {
                       // Caught here, inside the one listener: an exception leaving a slot
                       // would end the emission and the listeners after it would miss it.
                       try {
                           listener(event);
                       } catch (...) {
                           reportListenerFailure();
                       }
                   });
}

void RealtimeUIEvents::emit(const RealtimeUIEvent &event)
{
    try {
        Q_EMIT stream()->eventEmitted(event);
    } catch (...) {
        reportListenerFailure();
    }
}

} // namespace velmora
