#include "core/services/realtime/realtime_ui_events.h"

#include <QDebug>

#include <exception>

namespace velmora {

RealtimeUIEvents *RealtimeUIEvents::stream()
{
    // Never destroyed: listeners may disconnect during static destruction.
    static RealtimeUIEvents *const instance = new RealtimeUIEvents;
    return instance;
}

void RealtimeUIEvents::emit(const RealtimeUIEvent &event)
{
    try {
        Q_EMIT stream()->eventEmitted(event);
    } catch (const std::exception &e) {
        qWarning().noquote() << "UI event listener failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "UI event listener failed";
    }
}

} // namespace velmora
