/*
 * Maps realtime event types to their names and back through one constant table, searched row by
 * row in both directions. The frame parser relies on the reverse lookup: a name it cannot place
 * throws, while an unusable payload only leaves the event's data empty.
 */
#include "core/services/realtime/realtime_event.h"

#include "core/utils/error_info.h"

#include <array>
#include <utility>

namespace velmora {
namespace {

struct TypeNames {
    RealtimeEventType type;
    const char *valueName;
    const char *frameName; // nullptr: no frame carries it
};

// A new enum value needs its own row and a larger count here; without a row its name comes out as
// an empty string and its frames are refused as unknown.
constexpr std::array<TypeNames, 9> kTypes{{
    {RealtimeEventType::newOrder, "newOrder", "new_order"},
    {RealtimeEventType::orderPlaced, "orderPlaced", "order.placed"},
    {RealtimeEventType::phoneOrderPlaced, "phoneOrderPlaced", "owner.phone-order.placed"},
    {RealtimeEventType::orderConfirm, "orderConfirm", "order.confirm"},
    {RealtimeEventType::orderStatusUpdated, "orderStatusUpdated", "order.status.updated"},
    {RealtimeEventType::orderChanged, "orderChanged", "owner.order.changed"},
    {RealtimeEventType::orderCourierChanged, "orderCourierChanged", "order.courier.changed"},
    {RealtimeEventType::orderFulfillmentUpdated, "orderFulfillmentUpdated", "order.courier.fulfillment.updated"},
    {RealtimeEventType::connectionRestored, "connectionRestored", nullptr},
}};

} // namespace

QString realtimeEventTypeName(RealtimeEventType type)
{
    for (const TypeNames &t : kTypes)
        if (t.type == type)
            return QString::fromLatin1(t.valueName);
    return {};
}

std::optional<RealtimeEventType> realtimeEventTypeForFrame(const QString &eventName)
{
    // Without the null check an empty event name would equal the missing frame name and return
    // connectionRestored.
    for (const TypeNames &t : kTypes)
        if (t.frameName && eventName == QLatin1String(t.frameName))
            return t.type;
    return std::nullopt;
}

bool isNewOrderEvent(RealtimeEventType type)
{
    switch (type) {
    case RealtimeEventType::newOrder:
    case RealtimeEventType::orderPlaced:
    case RealtimeEventType::phoneOrderPlaced:
    case RealtimeEventType::orderConfirm:
        return true;
    // A type added to the enum lands here unnoticed and counts as no new order until it gets a
    // case above.
    default:
        return false;
    }
}

RealtimeEvent RealtimeEvent::fromMap(const Json &frame)
{
    const Json *name = member(frame, "event");
    // Only an absent "event" falls back to "type"; one that is present but not a text throws
    // below.
    if (!name)
        name = member(frame, "type");
    if (!name || !name->is_string())
        throw AppError(QStringLiteral("Realtime event without a name"));
    const QString eventName = toQString(name->get<std::string>());
    const std::optional<RealtimeEventType> type = realtimeEventTypeForFrame(eventName);
    if (!type)
        throw AppError(QStringLiteral("Unknown event type: ") + eventName);

    RealtimeEvent event;
    event.type = *type;
    if (const Json *data = member(frame, "data")) {
        if (data->is_string()) {
            const std::optional<Json> decoded = parseJson(QByteArray::fromStdString(data->get<std::string>()));
            // A text such as "[1]" decodes to an array and is dropped, so data stays the empty
            // object it began as.
            if (decoded && decoded->is_object())
                event.data = *decoded;
        } else if (data->is_object()) {
            event.data = *data;
        }
    }
    return event;
}

} // namespace velmora
