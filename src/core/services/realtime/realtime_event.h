#pragma once

#include "core/json/json.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace velmora {

// The realtime events the alert logic reacts to. The value names are part of the
// de-duplication key of the event handler; keep their spelling.
enum class RealtimeEventType {
    newOrder,                // "new_order"
    orderPlaced,             // "order.placed"
    phoneOrderPlaced,        // "owner.phone-order.placed"
    orderConfirm,            // "order.confirm"
    orderStatusUpdated,      // "order.status.updated"
    orderChanged,            // "owner.order.changed"
    orderCourierChanged,     // "order.courier.changed"
    orderFulfillmentUpdated, // "order.courier.fulfillment.updated"
    connectionRestored,      // made by the core after a reconnection
};

// The value's own name ("orderPlaced").
[[nodiscard]] QString realtimeEventTypeName(RealtimeEventType type);
// The type a frame's "event" names; none for any other name (and for connectionRestored,
// which no frame carries).
[[nodiscard]] std::optional<RealtimeEventType> realtimeEventTypeForFrame(const QString &eventName);
// New orders as opposed to changes of existing orders (and the reconnection).
[[nodiscard]] bool isNewOrderEvent(RealtimeEventType type);

// One event of a store channel. `data` is always a JSON object (empty when the frame
// carried nothing usable); for order events it holds the server's order payload with
// "store_id" as the checked integer store id.
struct RealtimeEvent {
    RealtimeEventType type = RealtimeEventType::newOrder;
    Json data = Json::object();

    // From a decoded frame: the name is "event" (or "type" without one); "data" as an
    // object or as a JSON text holding one. Throws AppError when the name is not a text,
    // and "Unknown event type: <name>" for a name outside the table.
    [[nodiscard]] static RealtimeEvent fromMap(const Json &frame);

    bool operator==(const RealtimeEvent &) const = default;
};

// Where the alert logic gets its events: `orderStream` carries every order event and
// connectionRestored, to every listener connected at that moment, in emission order.
class RealtimeEventSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the store's order events reach this program now: its channel confirmed on the
    // live connection. A source that cannot tell hears every store.
    [[nodiscard]] virtual bool hearsStore(qint64 storeId) const
    {
        Q_UNUSED(storeId);
        return true;
    }

Q_SIGNALS:
    void orderStream(const velmora::RealtimeEvent &event);
    // The first connection since the realtime start is up, its store channels subscribed
    // (each later one comes as connectionRestored on the order stream).
    void firstConnection();
    // The live connection is gone: its events stop until the next one.
    void connectionLost();
    // A store's order channel was joined on the live connection only after a failed try
    // there (its authorisation, a refusal, an unanswered subscribe): its events until then
    // reached nobody.
    void storeChannelRecovered(qint64 storeId);
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::RealtimeEvent)
