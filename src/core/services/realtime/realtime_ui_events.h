#pragma once

#include "core/json/json.h"

#include <QMetaType>
#include <QObject>

#include <functional>
#include <optional>

namespace velmora {

// newOrder stays first: the root application picks it by position.
enum class RealtimeUIEventType {
    newOrder,
    refreshOrders,
    openPendingOrders,
    refreshCategories,
};

// What a background service tells the screens. `data`, when present, is a JSON object.
struct RealtimeUIEvent {
    RealtimeUIEventType type = RealtimeUIEventType::newOrder;
    std::optional<Json> data;

    bool operator==(const RealtimeUIEvent &) const = default;
};

// The application-wide bus from background services (realtime handler, category cache) to
// the screens. Nothing is buffered: an event reaches exactly the listeners connected when
// it is emitted, in emission order. Lives on the UI thread from its first use on.
//
// Listen through listen(): each listener it connects is shielded from the others, so one
// that throws is reported and the event still reaches every listener after it. A slot
// connected straight to eventEmitted has no such shield and must not throw.
class RealtimeUIEvents final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeUIEvents)
public:
    using Listener = std::function<void(const RealtimeUIEvent &)>;

    // The object whose eventEmitted carries every event (signal spies in tests).
    [[nodiscard]] static RealtimeUIEvents *stream();

    // Connects the listener until `context` is destroyed or the connection is cut.
    static QMetaObject::Connection listen(QObject *context, Listener listener);

    // Hands the event to every current listener and returns; never throws into the sender.
    static void emit(const RealtimeUIEvent &event);

Q_SIGNALS:
    void eventEmitted(const velmora::RealtimeUIEvent &event);

private:
    RealtimeUIEvents() = default;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::RealtimeUIEvent)
