#include "core/services/realtime/realtime_core.h"

#include "core/async/fire_and_forget.h"
#include "core/services/websocket/websocket_service.h"

#include <QLoggingCategory>
#include <QPointer>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcRealtime, "velmora.realtime.core")

const QString kOrdersChannelPrefix = QStringLiteral("private-orders.");

// A whole number read from a value's text form: a text as it is, anything else as its
// JSON text (so 12 reads as 12, while 12.5, true or null read as nothing).
std::optional<qint64> wholeFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> wholeFromTextForm(const Json &value)
{
    return wholeFromText(jsonText(value));
}

} // namespace

RealtimeCore::RealtimeCore(WebSocketService &socket, SynchronizeCategories synchronizeCategories, QObject *parent)
    : RealtimeEventSource(parent)
    , _socket(socket)
    , _synchronizeCategories(std::move(synchronizeCategories))
{
}

QCoro::Task<void> RealtimeCore::init()
{
    if (!_initialized) {
        _initialized = true;
        connect(&_socket, &WebSocketService::events, this, &RealtimeCore::_onFrame);
        _socket.onReconnect(this, [this] { return _onReconnect(); });
        // A re-connection is told by _onReconnect; the first one only here.
        connect(&_socket, &WebSocketService::connectionReady, this, [this](bool reconnection) {
            if (!reconnection)
                Q_EMIT firstConnection();
        });
        connect(&_socket, &WebSocketService::connectionLost, this, &RealtimeEventSource::connectionLost);
        connect(&_socket, &WebSocketService::subscriptionRecovered, this, [this](const QString &channel) {
            if (!channel.startsWith(kOrdersChannelPrefix))
                return;
            if (const std::optional<qint64> store = wholeFromText(channel.mid(kOrdersChannelPrefix.size())); store && *store > 0)
                Q_EMIT storeChannelRecovered(*store);
        });
    }
    QPointer<RealtimeCore> self(this);
    co_await _socket.connect();
    if (!self)
        co_return;
    if (_initialized) {
        try {
            co_await _socket.subscribe();
        } catch (...) {
            qCWarning(lcRealtime).noquote() << "subscribing the catalogue channel failed:"
                                            << describeException(std::current_exception()).text;
        }
        if (!self)
            co_return;
    }
    if (_synchronizeCategories)
        co_await _synchronizeCategories(std::nullopt);
}

bool RealtimeCore::hearsStore(qint64 storeId) const
{
    return _socket.isConnected() && _socket.isSubscribed(kOrdersChannelPrefix + QString::number(storeId));
}

void RealtimeCore::_onFrame(const Json &frame)
{
    try {
        const std::optional<QString> event = stringMember(frame, "event");
        if (!event)
            return;
        if (*event == QLatin1String("owner.categories.changed")) {
            _onCategoriesChanged(frame);
            return;
        }
        if (realtimeEventTypeForFrame(*event))
            _onOrderFrame(frame);
    } catch (...) {
        // A malformed frame is dropped without a word.
    }
}

void RealtimeCore::_onCategoriesChanged(const Json &frame)
{
    if (stringMember(frame, "channel") != kCatalogChannel || !_socket.takesEventsOf(kCatalogChannel))
        return;
    const Json *raw = member(frame, "data");
    if (!raw)
        return;
    Json data = *raw;
    if (data.is_string()) {
        const std::optional<Json> decoded = parseJson(QByteArray::fromStdString(data.get<std::string>()));
        if (!decoded)
            return;
        data = *decoded;
    }
    const Json *version = member(data, "categories_version");
    if (!version)
        return;
    const std::optional<qint64> parsed = wholeFromTextForm(*version);
    if (!parsed || *parsed <= 0 || !_synchronizeCategories)
        return;
    fireAndForget(_synchronizeCategories(*parsed), QStringLiteral("category synchronisation"),
                  [](const QString &, const ErrorInfo &error) {
                      qCWarning(lcRealtime).noquote() << "category synchronisation failed:" << error.text;
                  });
}

void RealtimeCore::_onOrderFrame(const Json &frame)
{
    RealtimeEvent event = RealtimeEvent::fromMap(frame);
    if (event.data.empty())
        return;

    // Only a store channel this connection asked for (and the server did not refuse) speaks
    // for a store: an event on any other channel (another owner's store, the catalogue, none)
    // would alert for an order the owner does not have. The server's confirmation is not
    // waited for: a server that joins the channel without confirming it still delivers.
    const Json *channel = member(frame, "channel");
    if (!channel || !channel->is_string())
        return;
    const QString name = toQString(channel->get<std::string>());
    if (!name.startsWith(kOrdersChannelPrefix) || !_socket.takesEventsOf(name))
        return;
    const std::optional<qint64> channelStoreId = wholeFromText(name.mid(kOrdersChannelPrefix.size()));
    if (!channelStoreId)
        return;

    std::optional<qint64> storeId;
    const Json *given = member(event.data, "store_id");
    if (given && !given->is_null())
        storeId = wholeFromTextForm(*given);
    else
        storeId = channelStoreId;

    if (!storeId || *storeId <= 0 || *storeId != *channelStoreId)
        return;
    event.data["store_id"] = *storeId;
    Q_EMIT orderStream(event);
}

QCoro::Task<void> RealtimeCore::_onReconnect()
{
    if (!_initialized)
        co_return;
    RealtimeEvent restored;
    restored.type = RealtimeEventType::connectionRestored;
    restored.data = Json::object();
    restored.data["reason"] = "reconnected";
    Q_EMIT orderStream(restored);
    if (_synchronizeCategories)
        co_await _synchronizeCategories(std::nullopt);
}

} // namespace velmora
