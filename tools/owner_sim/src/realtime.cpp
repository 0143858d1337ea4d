/*
 * Plays the server side of the Pusher channels protocol over WebSockets that HttpServer has
 * already upgraded. accept() takes a socket and does the handshake; onText() then routes the
 * client's frames to subscribe() and unsubscribe(), which keep the channel and presence records
 * that publish() reads to pick its receivers. Text frames go out through sendRaw(), which logs
 * them. The methods share the connection list, and a connection leaves it in remove() when its
 * socket disconnects. Fault switches and per-channel counters change these paths so that a
 * client's recovery can be exercised.
 */
#include "realtime.h"

#include "hmac.h"
#include "router.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWebSocket>

namespace owner_sim {

// Held through a unique_ptr, so its address stays the same while the list grows or shrinks around
// it. The signal lambdas in accept() rely on that, as they capture the raw pointer.
struct PusherServer::Connection {
    QWebSocket *ws = nullptr;
    QString socketId;
    // Set once the handshake is answered. Until then incoming frames are logged but not acted on,
    // and the connection gets no pings or published events.
    bool established = false;
    bool frozen = false;                   // sends nothing more, stays open
    QStringList channels;                  // in subscription order
    // Has an entry just for presence channels; unsubscribe() takes a missing entry to mean there
    // is nobody to notify.
    std::map<QString, Json> presenceMember; // channel -> {"user_id", "user_info"}
};

PusherServer::PusherServer(Config config, FrameLog log, QObject *parent)
    : QObject(parent), _config(std::move(config)), _log(std::move(log))
{
    // Connected even when the interval is 0 or less; the timer then simply isn't started.
    connect(&_pingTimer, &QTimer::timeout, this, &PusherServer::pingAll);
    if (_config.pingIntervalMs > 0)
        _pingTimer.start(_config.pingIntervalMs);
}

PusherServer::~PusherServer()
{
    for (auto &c : _connections) {
        // Disconnecting comes first: abort() emits disconnected, which would call remove() and
        // change the list under this loop.
        c->ws->disconnect(this);
        c->ws->abort();
        c->ws->deleteLater();
    }
}

// Checks the path but not the key. A wrong key is let through the upgrade so that accept() can
// answer it with a protocol error the client can read.
HttpServer::Upgrade PusherServer::upgradeDecision(const HttpRequest &request) const
{
    if (!request.path.startsWith(QStringLiteral("/app/")))
        return HttpServer::Upgrade::NotFound;
    return _refuseUpgrade ? HttpServer::Upgrade::Stall : HttpServer::Upgrade::Accept;
}

void PusherServer::accept(QWebSocket *socket)
{
    auto owned = std::make_unique<Connection>();
    Connection *c = owned.get();
    c->ws = socket;
    // From here the server owns the socket; remove() or the destructor schedules its deletion.
    socket->setParent(this);
    _connections.push_back(std::move(owned));

    // These lambdas hold c, which is freed in remove(); remove() therefore cuts the socket's
    // connections to this object before it erases c.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, c](const QString &text) { onText(c, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, c](const QByteArray &bytes) {
        _log(LoggedFrame::Direction::In, c->socketId, QStringLiteral("<binary %1 bytes>").arg(bytes.size()));
    });
    connect(socket, &QWebSocket::disconnected, this, [this, c] { remove(c); });

    // "/app/abc?protocol=7" gives "abc": path() leaves out the query and mid() skips the five
    // characters of the prefix.
    const QString key = socket->requestUrl().path().mid(int(qstrlen("/app/")));
    if (key != _config.appKey) {
        // The error frame has to precede the close, because sendRaw() drops text for a socket that
        // is no longer connected. The entry stays in the list until disconnected arrives.
        send(c, QStringLiteral("pusher:error"),
             {{"code", 4001}, {"message", ss(QStringLiteral("App key %1 not in this cluster.").arg(key))}});
        socket->close(QWebSocketProtocol::CloseCode(4001), QStringLiteral("App key not found"));
        return;
    }
    // The socket stays open without an id, and nothing later completes its handshake.
    if (_stallHandshake)
        return;
    auto *rng = QRandomGenerator::global();
    // Two random numbers joined by a dot, such as 123456.7891011. It is set before the reply so
    // the frame log carries it, and private subscriptions are signed over it.
    c->socketId = QStringLiteral("%1.%2").arg(rng->bounded(100000, 999999999)).arg(rng->bounded(100000, 999999999));
    c->established = true;
    send(c, QStringLiteral("pusher:connection_established"),
         {{"socket_id", ss(c->socketId)}, {"activity_timeout", _config.activityTimeoutSec}});
}

void PusherServer::onText(Connection *c, const QString &text)
{
    _log(LoggedFrame::Direction::In, c->socketId, text);
    const std::string utf8 = text.toStdString();
    // With exceptions turned off, bad JSON yields a discarded value instead of throwing out of a
    // Qt slot.
    Json frame = Json::parse(utf8, nullptr, false);
    if (frame.is_discarded() || !frame.is_object() || !frame.contains("event") || !frame["event"].is_string()) {
        send(c, QStringLiteral("pusher:error"), {{"code", nullptr}, {"message", "Invalid frame"}});
        return;
    }
    if (!c->established)
        return;
    const std::string event = frame["event"].get<std::string>();
    Json data = frame.contains("data") ? frame["data"] : Json::object();
    // Clients may send data as an object or as JSON text inside a string; both end up as the same
    // value here. A string that isn't JSON is kept, and the handlers below check for an object
    // themselves.
    if (data.is_string()) {
        Json decoded = Json::parse(data.get<std::string>(), nullptr, false);
        if (!decoded.is_discarded())
            data = decoded;
    }
    if (event == "pusher:ping") {
        if (!_noPongs)
            send(c, QStringLiteral("pusher:pong"), Json::object());
    } else if (event == "pusher:pong") {
        // nothing: the client is alive
    } else if (event == "pusher:subscribe") {
        subscribe(c, data);
    } else if (event == "pusher:unsubscribe") {
        if (data.is_object() && data.contains("channel") && data["channel"].is_string())
            unsubscribe(c, qs(data["channel"].get<std::string>()), true);
    } else if (event.rfind("client-", 0) == 0) {
        send(c, QStringLiteral("pusher:error"), {{"code", nullptr}, {"message", "Client events are not enabled"}});
    }
}

// The order of the checks matters: an ignored channel gets silence even if it is also set to be
// refused, and both come before the signature. A refusal leaves the connection open, so the client
// may try again.
void PusherServer::subscribe(Connection *c, const Json &data)
{
    if (!data.is_object() || !data.contains("channel") || !data["channel"].is_string()) {
        send(c, QStringLiteral("pusher:error"), {{"code", nullptr}, {"message", "Subscription without a channel"}});
        return;
    }
    const QString channel = qs(data["channel"].get<std::string>());
    const bool isPrivate = channel.startsWith(QStringLiteral("private-"));
    const bool isPresence = channel.startsWith(QStringLiteral("presence-"));
    auto refuse = [&](const QString &why) {
        send(c, QStringLiteral("pusher:subscription_error"),
             {{"type", "AuthError"}, {"error", ss(why)}, {"status", 401}}, channel);
    };
    // A positive count is used up one subscribe at a time, a negative one lasts until it is
    // changed, and 0 is spent. With 2, the first two attempts go unanswered and the third
    // proceeds.
    if (auto it = _ignored.find(channel); it != _ignored.end() && it.value() != 0) {
        if (it.value() > 0)
            --it.value();
        return;
    }
    if (auto it = _refusals.find(channel); it != _refusals.end() && it.value() != 0) {
        if (it.value() > 0)
            --it.value();
        refuse(QStringLiteral("Subscription refused by the simulator"));
        return;
    }
    QString channelData;
    if (isPrivate || isPresence) {
        // A missing auth becomes an empty text and goes through the same comparison below.
        const QString auth = data.contains("auth") && data["auth"].is_string() ? qs(data["auth"].get<std::string>()) : QString();
        if (isPresence) {
            if (!data.contains("channel_data") || !data["channel_data"].is_string()) {
                refuse(QStringLiteral("Presence subscription without channel_data"));
                return;
            }
            // Kept as the exact text sent, since the signature covers it; parsing and writing it
            // again could change spacing or key order and break the match.
            channelData = qs(data["channel_data"].get<std::string>());
        }
        const QString expected = pusherAuth(_config.appKey, _config.appSecret, c->socketId, channel, channelData);
        if (auth != expected) {
            refuse(QStringLiteral("Invalid signature: Expected HMAC SHA256 hex digest of %1:%2%3")
                       .arg(c->socketId, channel, channelData.isEmpty() ? QString() : QStringLiteral(":") + channelData));
            return;
        }
    }
    if (c->channels.contains(channel)) {
        // A repeated subscribe is confirmed again, as the service does.
    } else {
        // Added before channel_data is parsed, so the presence check below has to take it out
        // again when it refuses.
        c->channels.append(channel);
    }
    if (!isPresence) {
        if (!_noConfirmations)
            send(c, QStringLiteral("pusher_internal:subscription_succeeded"), Json::object(), channel);
        return;
    }
    Json member = Json::parse(channelData.toStdString(), nullptr, false);
    if (member.is_discarded() || !member.is_object() || !member.contains("user_id")) {
        c->channels.removeAll(channel);
        refuse(QStringLiteral("channel_data must be a JSON object with user_id"));
        return;
    }
    // User ids are stored as text: 7 and "7" both become "7", so later comparisons treat them as
    // one user.
    Json normalised = {{"user_id", member["user_id"].is_string() ? member["user_id"].get<std::string>()
                                                                  : member["user_id"].dump()},
                       {"user_info", member.contains("user_info") ? member["user_info"] : Json::object()}};
    const std::string userId = normalised["user_id"].get<std::string>();
    // Looks at the other connections. When user 7 is already present through a second socket, the
    // members are not told of another arrival.
    const bool wasThere = userInChannel(channel, userId, c);
    c->presenceMember[channel] = normalised;
    // Sent after the member is recorded, so the list the subscriber receives includes itself.
    if (!_noConfirmations)
        send(c, QStringLiteral("pusher_internal:subscription_succeeded"), presenceData(channel), channel);
    if (!wasThere) {
        for (auto &other : _connections)
            if (other.get() != c && other->channels.contains(channel))
                send(other.get(), QStringLiteral("pusher_internal:member_added"), normalised, channel);
    }
}

// Does nothing for a channel the connection isn't in. For a presence channel the others hear of
// the departure when the user's last connection there leaves.
void PusherServer::unsubscribe(Connection *c, const QString &channel, bool notify)
{
    if (!c->channels.removeAll(channel))
        return;
    auto it = c->presenceMember.find(channel);
    if (it == c->presenceMember.end())
        return;
    // Copied because the erase below destroys the stored value.
    const Json member = it->second;
    c->presenceMember.erase(it);
    const std::string userId = member["user_id"].get<std::string>();
    // This connection's entry is already gone, so no exclusion is needed: a match means the user
    // is still there through another socket.
    if (!notify || userInChannel(channel, userId, nullptr))
        return;
    for (auto &other : _connections)
        if (other.get() != c && other->channels.contains(channel))
            send(other.get(), QStringLiteral("pusher_internal:member_removed"), {{"user_id", userId}}, channel);
}

// Pass nullptr to exclude nobody. Reading user_id without a check relies on subscribe(), which
// stores entries with that key present.
bool PusherServer::userInChannel(const QString &channel, const std::string &userId, const Connection *except) const
{
    for (const auto &other : _connections) {
        if (other.get() == except)
            continue;
        auto it = other->presenceMember.find(channel);
        if (it != other->presenceMember.end() && it->second["user_id"] == userId)
            return true;
    }
    return false;
}

// Counts users, not sockets: user 7 on two connections plus user 9 gives ids 7 and 9 and a count
// of 2. For a repeated user the info of the earliest connection in the list is kept.
Json PusherServer::presenceData(const QString &channel) const
{
    Json ids = Json::array();
    Json hash = Json::object();
    for (const auto &other : _connections) {
        auto it = other->presenceMember.find(channel);
        if (it == other->presenceMember.end())
            continue;
        const std::string id = it->second["user_id"].get<std::string>();
        if (!hash.contains(id)) {
            ids.push_back(id);
            hash[id] = it->second["user_info"];
        }
    }
    return {{"presence", {{"ids", ids}, {"hash", hash}, {"count", ids.size()}}}};
}

void PusherServer::send(Connection *c, const QString &event, const Json &data, const QString &channel)
{
    Json frame = {{"event", ss(event)}};
    if (!channel.isEmpty())
        frame["channel"] = ss(channel);
    const bool object = _dataAsObject || event == QLatin1String("pusher:ping") || event == QLatin1String("pusher:pong");
    // The protocol carries data as JSON text within the frame, so an empty object goes out as the
    // string "{}". Pings and pongs keep a plain object, as does everything while _dataAsObject is
    // on.
    frame["data"] = object ? data : Json(data.dump());
    sendRaw(c, QString::fromUtf8(toBytes(frame)));
}

void PusherServer::sendRaw(Connection *c, const QString &text)
{
    // Returns before logging, so the log holds no outgoing text that was withheld from a closed or
    // frozen connection.
    if (c->ws->state() != QAbstractSocket::ConnectedState || c->frozen)
        return;
    _log(LoggedFrame::Direction::Out, c->socketId, text);
    c->ws->sendTextMessage(text);
}

void PusherServer::publish(const QString &channel, const QString &event, const Json &data)
{
    for (auto &c : _connections)
        if (c->established && c->channels.contains(channel))
            send(c.get(), event, data, channel);
}

void PusherServer::remove(Connection *c)
{
    // unsubscribe() edits c->channels, so the loop needs its own copy. It runs while c is still in
    // the list and alive, which the departure notices depend on.
    const QStringList channels = c->channels;
    for (const QString &channel : channels)
        unsubscribe(c, channel, true);
    for (auto it = _connections.begin(); it != _connections.end(); ++it) {
        if (it->get() == c) {
            c->ws->disconnect(this);
            // Deletion is deferred because this usually runs inside the socket's own disconnected
            // signal.
            c->ws->deleteLater();
            _connections.erase(it);
            return;
        }
    }
}

void PusherServer::pingAll()
{
    // The timer keeps running, so clearing the fault brings pings back at the next tick.
    if (_noPings)
        return;
    for (auto &c : _connections)
        if (c->established)
            send(c.get(), QStringLiteral("pusher:ping"), Json::object());
}

void PusherServer::closeAll(int code, const QString &reason)
{
    // A socket that closes during the loop leaves the list through remove(), so the loop walks a
    // copy; a QPointer turns null if its socket is deleted meanwhile.
    std::vector<QPointer<QWebSocket>> sockets;
    for (auto &c : _connections)
        sockets.emplace_back(c->ws);
    for (const auto &ws : sockets)
        if (ws)
            ws->close(QWebSocketProtocol::CloseCode(code), reason);
}

void PusherServer::dropAll()
{
    // abort() emits disconnected synchronously, which edits _connections: work on a copy.
    std::vector<QPointer<QWebSocket>> sockets;
    for (auto &c : _connections)
        sockets.emplace_back(c->ws);
    for (const auto &ws : sockets)
        if (ws)
            ws->abort();
}

// The switches are read when the matching event happens, so they affect later handshakes, pings or
// confirmations.
void PusherServer::setFault(SocketFault fault, bool on)
{
    switch (fault) {
    case SocketFault::StallHandshake: _stallHandshake = on; break;
    case SocketFault::RefuseUpgrade: _refuseUpgrade = on; break;
    case SocketFault::NoPings: _noPings = on; break;
    case SocketFault::NoPongs: _noPongs = on; break;
    case SocketFault::NoConfirmations: _noConfirmations = on; break;
    case SocketFault::Freeze:
        // Marks the connections present now; one accepted later starts unfrozen.
        for (auto &c : _connections)
            c->frozen = on;
        break;
    }
}

void PusherServer::sendMalformed(const QString &kind)
{
    for (auto &c : _connections) {
        // The binary case bypasses sendRaw(), so its state check and its log entry are repeated
        // here.
        if (c->ws->state() != QAbstractSocket::ConnectedState || c->frozen)
            continue;
        if (kind == QLatin1String("binary")) {
            _log(LoggedFrame::Direction::Out, c->socketId, QStringLiteral("<binary 4 bytes>"));
            // The length is explicit because the data starts with a zero byte, which would
            // otherwise end it as a C string.
            c->ws->sendBinaryMessage(QByteArray("\x00\x01\x02\x03", 4));
        } else if (kind == QLatin1String("array")) {
            sendRaw(c.get(), QStringLiteral("[1,2,3]"));
        } else if (kind == QLatin1String("no-event")) {
            sendRaw(c.get(), QStringLiteral(R"({"data":{}})"));
        } else {
            sendRaw(c.get(), QStringLiteral("this is not json {"));
        }
    }
}

// Also reaches connections whose handshake is not complete, unlike publish().
void PusherServer::sendRawToAll(const QString &text)
{
    for (auto &c : _connections)
        sendRaw(c.get(), text);
}

// 0 lifts the refusal, a positive number refuses that many subscribes, and a negative one refuses
// until changed. A new call replaces the remaining count.
void PusherServer::refuseSubscriptions(const QString &channel, int times)
{
    if (times == 0)
        _refusals.remove(channel);
    else
        _refusals.insert(channel, times);
}

// Counts work as for refusals, but the client gets no answer at all and has to notice by its own
// timeout.
void PusherServer::ignoreSubscriptions(const QString &channel, int times)
{
    if (times == 0)
        _ignored.remove(channel);
    else
        _ignored.insert(channel, times);
}

// Includes connections that are stalled or still closing.
int PusherServer::count() const { return int(_connections.size()); }

// An empty id gathers the channels of all connections; a channel shared by several is listed once,
// in the order first met.
QStringList PusherServer::channels(const QString &socketId) const
{
    QStringList out;
    for (const auto &c : _connections)
        if (socketId.isEmpty() || c->socketId == socketId)
            for (const QString &ch : c->channels)
                if (!out.contains(ch))
                    out.append(ch);
    return out;
}

// A snapshot copied into JSON, so it stays valid after connections go away.
Json PusherServer::describe() const
{
    Json list = Json::array();
    for (const auto &c : _connections) {
        Json channels = Json::array();
        for (const QString &ch : c->channels)
            channels.push_back(ss(ch));
        list.push_back({{"socket_id", ss(c->socketId)},
                        {"established", c->established},
                        {"path", ss(c->ws->requestUrl().toString())},
                        {"channels", channels}});
    }
    return list;
}

} // namespace owner_sim
