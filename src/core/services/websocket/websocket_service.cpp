// The socket's connection: opening it, the handshake and keep-alive, losing it, cleaning
// up and reconnecting with growing delays, and the frames that arrive on it.

#include "core/services/websocket/websocket_service.h"

#include "core/async/fire_and_forget.h"
#include "core/async/timeout.h"
#include "core/services/websocket/signal_wait.h"
#include "core/services/websocket/websocket_auth_service.h"
#include "core/services/websocket/websocket_service_support.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace velmora {

namespace socket_support {

Q_LOGGING_CATEGORY(lcSocket, "velmora.realtime.socket")

Json frameData(const Json &frame)
{
    const Json *data = member(frame, "data");
    if (!data)
        return Json::object();
    // The payload may itself be JSON text inside a string and is then decoded a second time. Text
    // that does not parse gives a default Json instead of an empty object, so the handshake's
    // is_object() test rejects it.
    if (data->is_string()) {
        const std::optional<Json> decoded = parseJson(QByteArray::fromStdString(data->get<std::string>()));
        return decoded ? *decoded : Json();
    }
    return *data;
}

// For timers and signal handlers, which cannot await a task: an exception ends in the log under
// `label`.
void runDetached(QCoro::Task<void> task, const QString &label)
{
    fireAndForget(std::move(task), label, [](const QString &what, const ErrorInfo &error) {
        qCWarning(lcSocket).noquote() << what << "failed:" << error.text;
    });
}

} // namespace socket_support

namespace {

// Set on a socket once its open has completed; errors before that fail the open wait.
const char *const kOpenProperty = "velmoraOpen";
const char *const kLostProperty = "velmoraLost";

} // namespace

std::chrono::milliseconds defaultReconnectDelay(qint64 attempt, QRandomGenerator *random)
{
    constexpr qint64 capSeconds = 60;
    const qint64 n = std::max<qint64>(attempt, 0);
    // 2^6 is already above the cap; larger shifts would overflow.
    const qint64 base = n >= 5 ? capSeconds : std::min<qint64>(capSeconds, qint64(1) << (n + 1));
    QRandomGenerator *rng = random ? random : QRandomGenerator::global();
    const qint64 jitter = qint64(rng->bounded(2));
    // Attempt 0 gives 2 or 3 s and attempt 4 gives 32 or 33 s. From attempt 5 on the base is
    // already 60, so this outer min cuts the jitter off and the delay is exactly 60 s.
    return std::chrono::seconds(std::min(capSeconds, base + jitter));
}

WebSocketService::WebSocketService(WebsocketAuthService &authService, Options options, QObject *parent)
    : QObject(parent)
    , _authService(authService)
    , _url(std::move(options.url))
    , _channelFactory(std::move(options.channelFactory))
    , _reconnectDelay(std::move(options.reconnectDelay))
    , _authRetryStep(options.settings.authRetryStep)
    , _settings(options.settings)
    , _elapsed(std::move(options.elapsed))
    , _connectivity(std::move(options.connectivity))
    , _reportSubscriptionError(std::move(options.reportSubscriptionError))
{
    // The defaults have to be in place before the lines below: _elapsed is called for the first
    // silence mark, and _connectivity is connected to at the end.
    if (!_channelFactory)
        _channelFactory = [] { return std::make_unique<QWebSocket>(); };
    if (!_reconnectDelay)
        _reconnectDelay = [](qint64 attempt) { return defaultReconnectDelay(attempt); };
    if (!_elapsed)
        _elapsed = steadyElapsed();
    if (!_connectivity)
        _connectivity = std::make_shared<QtNetworkConnectivity>();
    // Both are one-shot. Once finished, _connectedSignal is replaced in _cleanUp() and
    // _stoppedSignal in connect(), so that the next connection or stop has something new to
    // finish.
    _connectedSignal = std::make_shared<Completion>();
    _stoppedSignal = std::make_shared<Completion>();
    _lastMessageAt = _elapsed();

    _reconnectTimer.setSingleShot(true);
    // connect() sets _shouldConnect itself, so without this test a late timer could turn a stopped
    // connection on again.
    QObject::connect(&_reconnectTimer, &QTimer::timeout, this, [this] {
        if (_shouldConnect && !_channel)
            socket_support::runDetached(connect(), QStringLiteral("websocket reconnect"));
    });
    QObject::connect(&_keepAliveTimer, &QTimer::timeout, this, &WebSocketService::_onKeepAlive);
    _handshakeTimer.setSingleShot(true);
    QObject::connect(&_handshakeTimer, &QTimer::timeout, this, &WebSocketService::_onHandshakeTimeout);
    QObject::connect(_connectivity.get(), &NetworkConnectivity::changed, this, &WebSocketService::_onConnectivity);
}

WebSocketService::~WebSocketService()
{
    _reconnectTimer.stop();
    _keepAliveTimer.stop();
    _handshakeTimer.stop();
    if (_connectivity)
        QObject::disconnect(_connectivity.get(), nullptr, this, nullptr);
    if (_channel) {
        // Cut before the abort, which can emit `disconnected` and would then run the handlers of
        // _wire() on a service that is being destroyed.
        QObject::disconnect(_channel, nullptr, this, nullptr);
        _channel->abort();
    }
    // What still waits for this service (a subscription for the connection, a connection for its
    // socket) ends as on a stop, once the service is gone: left waiting, it never would.
    for (const std::shared_ptr<Completion> &waited : {_stoppedSignal, _openWait, _connectFuture})
        if (waited && !waited->isDone())
            waited->finish();
}

// --- connection -----------------------------------------------------------------------

QCoro::Task<void> WebSocketService::connect()
{
    // Recorded even when nothing is opened below: _onConnectivity() reads it to decide whether to
    // connect when the network returns.
    _shouldConnect = true;
    if (_stoppedSignal->isDone())
        _stoppedSignal = std::make_shared<Completion>();
    if (!_networkAvailable || _channel)
        co_return;

    QPointer<WebSocketService> self(this);
    if (_isConnecting) {
        // The local shared pointer keeps the completion alive, because the attempt resets
        // _connectFuture before finishing it.
        if (std::shared_ptr<Completion> running = _connectFuture)
            co_await Completion::wait(running);
        if (!self)
            co_return;
        // The joined attempt may have ended with neither a socket nor a timer. Example:
        // disconnect() and then connect() while a socket is opening. The old attempt fails with
        // "connection replaced", _handleFailure() ignores it because its socket is no longer
        // current, and this call has to start a new attempt.
        if (!_channel && _shouldConnect && _networkAvailable && !_reconnectTimer.isActive())
            co_await connect();
        co_return;
    }

    _cancelReconnect();
    // Set before the attempt starts, since a QCoro task runs up to its first suspension straight
    // away and the attempt clears the flag when it ends.
    _isConnecting = true;
    auto attempt = std::make_shared<Completion>();
    _connectFuture = attempt;
    socket_support::runDetached(_connectionAttempt(attempt), QStringLiteral("websocket connection attempt"));
    co_await Completion::wait(attempt);
}

QCoro::Task<void> WebSocketService::_connectionAttempt(std::shared_ptr<Completion> done)
{
    // `done` is finished on each way out below, also when the service is gone, because connect()
    // waits for it without a time-out of its own.
    QPointer<WebSocketService> self(this);
    std::optional<const QWebSocket *> opened;
    bool failed = false;
    QString why;
    try {
        co_await _cleanUp();
        if (!self) {
            done->finish();
            co_return;
        }
        if (_shouldConnect) {
            // Read after _cleanUp(), which raises the number itself. A different value after the
            // open wait therefore means that another clean-up ran in between.
            const qint64 generation = _connectionGeneration;
            opened = nullptr; // a factory failure fails with no channel
            // Ownership passes from the factory's unique_ptr to the QObject parent; from here on
            // `guard` tells whether the socket still exists after a wait.
            QWebSocket *raw = _channelFactory().release();
            raw->setParent(this);
            QPointer<QWebSocket> guard(raw);
            _channel = raw;
            opened = raw;
            auto openWait = std::make_shared<Completion>();
            _openWait = openWait;
            _wire(raw, openWait);
            raw->open(QUrl(_url));
            co_await withTimeout(Completion::wait(openWait), _settings.openTimeout);
            if (!self) {
                done->finish();
                co_return;
            }
            if (_openWait == openWait)
                _openWait.reset();
            // The socket opened, but a stop or another clean-up has overtaken it. It is closed
            // without touching the timers, which may belong to a newer connection.
            if (!_shouldConnect || generation != _connectionGeneration || _channel != raw) {
                if (guard)
                    guard->close();
            } else {
                // Silence is counted from the opening. Otherwise the time since the previous
                // connection's last frame would count, and the first keep-alive check could drop a
                // healthy socket.
                _lastMessageAt = _elapsed();
                _keepAliveTimer.start(_settings.keepAliveInterval);
                // An open socket is not usable yet: the socket id comes with the handshake frame.
                // Noting the socket ties the timer to it, so an expiry cannot hit a successor.
                _handshakeFor = raw;
                _handshakeTimer.start(_settings.handshakeTimeout);
            }
        }
    } catch (...) {
        failed = true;
        why = describeException(std::current_exception()).text;
    }
    if (!self) {
        done->finish();
        co_return;
    }
    if (failed) {
        qCInfo(socket_support::lcSocket).noquote() << "opening the socket failed:" << why;
        // A failure with a socket counts only while that socket is current. When the clean-up or
        // the factory threw there is none, and an empty optional makes _handleFailure() go on
        // without that comparison.
        const std::optional<const QWebSocket *> channel =
            opened && *opened ? opened : std::optional<const QWebSocket *>();
        try {
            co_await _handleFailure(channel);
        } catch (...) {
            qCWarning(socket_support::lcSocket).noquote() << "failure handling failed:" << describeException(std::current_exception()).text;
        }
        if (!self) {
            done->finish();
            co_return;
        }
    }
    if (_connectFuture == done)
        _connectFuture.reset();
    // Cleared before `done` is finished: a caller resumed in connect() may start a new attempt and
    // must not find the old one still marked as running.
    _isConnecting = false;
    done->finish();
}

void WebSocketService::_wire(QWebSocket *channel, std::shared_ptr<Completion> opened)
{
    QObject::connect(channel, &QWebSocket::connected, this, [channel, opened] {
        channel->setProperty(kOpenProperty, true);
        opened->finish();
    });
    // Before the open has completed, a loss fails the open wait and _connectionAttempt() deals
    // with it; afterwards it goes through _failLater().
    auto lost = [this, channel, opened](const QString &why) {
        if (!channel->property(kOpenProperty).toBool()) {
            opened->finish(std::make_exception_ptr(AppError(why)));
            return;
        }
        // One loss brings the socket's error and then its disconnection: one failure.
        if (channel->property(kLostProperty).toBool())
            return;
        channel->setProperty(kLostProperty, true);
        _failLater(channel, why);
    };
    // Qt 6.4 still names this signal "error".
    QObject::connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [channel, lost](QAbstractSocket::SocketError) { lost(channel->errorString()); });
    QObject::connect(channel, &QWebSocket::disconnected, this, [channel, lost] {
        // A socket whose TCP connection failed (refused, unreachable) reports the default
        // close code 1000 as if the server had closed it; its error says what happened.
        if (!channel->property(kOpenProperty).toBool() && channel->error() != QAbstractSocket::UnknownSocketError)
            lost(channel->errorString());
        else
            lost(QStringLiteral("socket closed (code %1)").arg(int(channel->closeCode())));
    });
    QObject::connect(channel, &QWebSocket::textMessageReceived, this, [this, channel](const QString &text) {
        if (_channel != channel)
            return;
        _lastMessageAt = _elapsed();
        socket_support::runDetached(_handleMessage(channel, text), QStringLiteral("websocket frame"));
    });
    QObject::connect(channel, &QWebSocket::binaryMessageReceived, this, [this, channel](const QByteArray &bytes) {
        if (_channel != channel)
            return;
        // A binary frame is dropped, but it still proves that the connection is alive and so
        // resets the silence count.
        _lastMessageAt = _elapsed();
        qCWarning(socket_support::lcSocket) << "binary frame dropped," << bytes.size() << "bytes";
    });
}

// Ends the present connection and forgets what belonged to it. Everything up to the closing wait
// runs without suspending, so code that runs during that wait already finds no socket, no socket
// id and a new generation. Wanted channels are kept; disconnect() clears those itself.
QCoro::Task<void> WebSocketService::_cleanUp()
{
    ++_connectionGeneration;
    const bool wasConnected = _socketId.has_value();
    _socketId.reset();
    _subscribedChannels.clear();
    _awaitingConfirmation.clear();
    _askedChannels.clear();
    _stopChannelTimers(_confirmationTimers);
    _unconfirmed.clear();
    // An attempt still waiting for a handshake serves the next socket and stays the one the
    // restoration joins; the others belonged to this socket and end with it.
    for (auto it = _pendingSubscriptions.begin(); it != _pendingSubscriptions.end();)
        it = it->bound ? _pendingSubscriptions.erase(it) : std::next(it);
    _refusals.clear();
    _refusalsLogged.clear();
    _stopChannelTimers(_retryTimers);
    _stopChannelTimers(_authRetryTimers);
    _authFailures.clear();
    _lateChannels.clear();
    // Emitted after the socket id and channel sets are cleared, so a listener calling
    // isConnected() or isSubscribed() gets false.
    if (wasConnected)
        Q_EMIT connectionLost();
    // Signatures asked for this socket are worthless now: abort their requests.
    const auto requests = std::exchange(_authRequests, {});
    for (const QPointer<CancelToken> &token : requests)
        if (token)
            token->cancel();
    _keepAliveTimer.stop();
    _handshakeTimer.stop();
    _handshakeFor = nullptr;
    // An unfinished signal is kept: whoever waits on it is waiting for the next handshake,
    // whichever socket brings it.
    if (_connectedSignal->isDone())
        _connectedSignal = std::make_shared<Completion>();

    QPointer<QWebSocket> old = _channel;
    _channel = nullptr;
    if (std::shared_ptr<Completion> openWait = std::exchange(_openWait, nullptr)) {
        // Ends the attempt still waiting for this socket to open; later, so that it does
        // not run inside this clean-up.
        QTimer::singleShot(0, openWait.get(), [openWait] {
            openWait->finish(std::make_exception_ptr(AppError(QStringLiteral("connection replaced"))));
        });
    }
    if (!old)
        co_return;
    // Cut before closing, so that this deliberate close is not reported as a loss and answered
    // with a reconnection.
    QObject::disconnect(old, nullptr, this, nullptr);
    if (old->state() != QAbstractSocket::UnconnectedState) {
        auto closed = std::make_shared<Completion>();
        Completion *raw = closed.get();
        // The completion is also the context object, so the connection ends with it and the raw
        // pointer cannot dangle. Capturing the shared pointer instead would keep the completion
        // alive as long as the connection.
        QObject::connect(old, &QWebSocket::disconnected, raw, [raw] { raw->finish(); });
        old->close();
        std::vector<std::shared_ptr<Completion>> completions{closed};
        // The service may be destroyed during this wait. The code after it uses locals and no
        // members, and has to stay that way unless a check of the service is added.
        const int first = co_await waitFirst(std::move(completions), _settings.closeTimeout);
        if (first < 0) {
            qCWarning(socket_support::lcSocket) << "closing the old socket took too long; aborting it";
            if (old)
                old->abort();
        }
    }
    // Deferred, because the wait may have been resumed from inside this socket's own
    // `disconnected` signal.
    if (old)
        old->deleteLater();
}

QCoro::Task<void> WebSocketService::_handleFailure(std::optional<const QWebSocket *> channel)
{
    if (!_shouldConnect)
        co_return;
    // Late news of a socket that has been replaced or cleaned up is ignored; otherwise it would
    // tear down its successor.
    if (channel && *channel != _channel.data())
        co_return;
    // The clean-up below can wait for the old socket to close; a second failure reported meanwhile
    // is covered by the one being handled.
    if (_handlingFailure)
        co_return;
    _handlingFailure = true;
    QPointer<WebSocketService> self(this);
    std::exception_ptr error;
    try {
        co_await _cleanUp();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!error)
        _scheduleReconnect();
    _handlingFailure = false;
    if (error)
        std::rethrow_exception(error);
}

void WebSocketService::_failLater(std::optional<const QWebSocket *> channel, const QString &why)
{
    qCInfo(socket_support::lcSocket).noquote() << "connection lost:" << why;
    // Handled once the socket's signal has returned: closing a QWebSocket from inside the
    // error signal of its lost TCP connection makes Qt warn "QSocketNotifier: Invalid socket
    // specified". A newer socket in the meantime makes the failure stale, as it should.
    QTimer::singleShot(0, this, [this, channel] {
        socket_support::runDetached(_handleFailure(channel), QStringLiteral("websocket failure handling"));
    });
}

void WebSocketService::_scheduleReconnect()
{
    // A running timer is left alone, so several failures in a row neither postpone the next try
    // nor use up attempt numbers.
    if (!_shouldConnect || !_networkAvailable || _channel || _reconnectTimer.isActive())
        return;
    // The count goes back to 0 on a handshake, a network return or a stop, but not when a socket
    // merely opens. A server that accepts connections without completing the handshake thus still
    // meets growing delays.
    const qint64 attempt = _reconnectAttempts++;
    const std::chrono::milliseconds delay = _reconnectDelay(attempt);
    qCInfo(socket_support::lcSocket) << "reconnecting in" << delay.count() << "ms, attempt" << attempt + 1;
    _reconnectTimer.start(delay);
}

void WebSocketService::_cancelReconnect()
{
    _reconnectTimer.stop();
}

bool WebSocketService::isReconnectPending() const
{
    return _reconnectTimer.isActive();
}

void WebSocketService::_onKeepAlive()
{
    if (!_shouldConnect) {
        _keepAliveTimer.stop();
        return;
    }
    // Whole seconds, rounded down: with a limit of 120, a silence of 120999 ms counts as 120 and
    // passes, while 121000 ms counts as 121 and fails. As the check runs once per keep-alive
    // interval, the loss may be noticed up to one interval later.
    const qint64 silentSeconds = (_elapsed() - _lastMessageAt) / 1000;
    if (silentSeconds > qint64(_settings.silenceLimit.count()))
        _failLater(_channel.data(), QStringLiteral("no frame for %1 s").arg(silentSeconds));
}

void WebSocketService::_onHandshakeTimeout()
{
    if (_handshakeFor && _channel.data() == _handshakeFor && !_socketId)
        _failLater(_handshakeFor, QStringLiteral("no handshake"));
}

void WebSocketService::_onConnectivity(const QList<ConnectionKind> &kinds)
{
    if (_lastConnectivity && *_lastConnectivity == kinds)
        return;
    _lastConnectivity = kinds;
    // Kept up to date even while no connection is wanted, because connect() relies on it.
    _networkAvailable = NetworkConnectivity::isAvailable(kinds);
    qCInfo(socket_support::lcSocket) << "network" << (_networkAvailable ? "available" : "lost");
    if (!_shouldConnect)
        return;
    if (!_networkAvailable) {
        // _handleFailure() cleans up, but _scheduleReconnect() does nothing without a network, so
        // the next attempt comes from the branch below once the network is back.
        const std::optional<const QWebSocket *> channel =
            _channel ? std::optional<const QWebSocket *>(_channel.data()) : std::nullopt;
        socket_support::runDetached(_handleFailure(channel), QStringLiteral("websocket network loss"));
        return;
    }
    if (!_channel && !_isConnecting) {
        // The remaining back-off is dropped: delays earned while the network was away say nothing
        // about the server.
        _cancelReconnect();
        _reconnectAttempts = 0;
        socket_support::runDetached(connect(), QStringLiteral("websocket connect on network return"));
    }
}

QCoro::Task<void> WebSocketService::disconnect()
{
    // Cleared first, so that an attempt or a failure handling resumed from here on sees the stop
    // and does not reconnect.
    _shouldConnect = false;
    _cancelReconnect();
    _reconnectAttempts = 0;
    // Makes the next handshake count as a first connection, for which the reconnect callbacks are
    // not run.
    _hasConnectedOnce = false;
    _desiredChannels.clear();
    if (!_stoppedSignal->isDone())
        _stoppedSignal->finish();
    _pendingSubscriptions.clear(); // every attempt gives up on the stop
    co_await _cleanUp();
}

void WebSocketService::onReconnect(QObject *owner, ReconnectCallback callback)
{
    const bool known = std::any_of(_reconnectCallbacks.begin(), _reconnectCallbacks.end(),
                                   [owner](const ReconnectEntry &e) { return e.owner == owner; });
    if (!known)
        _reconnectCallbacks.push_back({owner, std::move(callback)});
}

// --- frames ---------------------------------------------------------------------------

QCoro::Task<void> WebSocketService::_handleMessage(const QWebSocket *from, QString text)
{
    const std::optional<Json> parsed = parseJson(text.toUtf8());
    if (!parsed || !parsed->is_object()) {
        qCWarning(socket_support::lcSocket) << "frame dropped: not a JSON object";
        co_return;
    }
    const Json frame = *parsed;
    const QString event = stringMember(frame, "event").value_or(QString());

    if (event == QLatin1String("pusher:ping")) {
        Json pong = Json::object();
        pong["event"] = "pusher:pong";
        _send(pong);
        co_return;
    }
    if (event == QLatin1String("pusher:connection_established")) {
        if (from != _channel.data())
            co_return;
        const Json data = socket_support::frameData(frame);
        const std::optional<QString> socketId = data.is_object() ? stringMember(data, "socket_id") : std::nullopt;
        if (!socketId || socketId->isEmpty()) {
            qCWarning(socket_support::lcSocket) << "handshake frame without a socket id dropped";
            co_return;
        }
        QPointer<WebSocketService> self(this);
        // The handshake frame reaches `events` only after the channels are restored and the
        // callbacks have run. Frames arriving meanwhile have coroutines of their own and do not
        // wait for it.
        co_await _onConnectionEstablished(*socketId);
        if (!self)
            co_return;
    } else if (event == QLatin1String("pusher_internal:subscription_succeeded")
               || event == QLatin1String("pusher:subscription_error")) {
        // The subscription state is updated before the frame is emitted, so listeners of `events`
        // already see the new state.
        if (from == _channel.data())
            _onSubscriptionResult(event, frame);
    }
    Q_EMIT events(frame);
}

QCoro::Task<void> WebSocketService::_onConnectionEstablished(QString socketId)
{
    // Set before _connectedSignal is finished, as the code it wakes needs the id.
    _socketId = socketId;
    _handshakeTimer.stop();
    _handshakeFor = nullptr;
    _reconnectAttempts = 0;
    const bool reconnection = _hasConnectedOnce;
    _hasConnectedOnce = true;
    if (!_connectedSignal->isDone())
        _connectedSignal->finish();

    QPointer<WebSocketService> self(this);
    // If the connection is lost during the restoration or a callback, the clean-up raises the
    // generation and connectionReady is not emitted for a dead socket.
    const qint64 generation = _connectionGeneration;
    co_await _restoreChannels();
    if (!self)
        co_return;
    if (reconnection) {
        // A copy, because onReconnect() may add an entry while a callback is awaited, which could
        // reallocate the vector under the loop.
        const std::vector<ReconnectEntry> callbacks = _reconnectCallbacks;
        for (const ReconnectEntry &entry : callbacks) {
            if (!entry.owner)
                continue;
            try {
                co_await entry.callback();
            } catch (...) {
                qCWarning(socket_support::lcSocket).noquote() << "reconnect callback failed:"
                                              << describeException(std::current_exception()).text;
            }
            if (!self)
                co_return;
        }
    }
    if (generation == _connectionGeneration)
        Q_EMIT connectionReady(reconnection);
}

void WebSocketService::_send(const Json &frame)
{
    // Without a completed handshake or a socket the frame is dropped and not queued; channels are
    // subscribed anew by _restoreChannels() after the next handshake.
    if (!_socketId || !_channel)
        return;
    const QString text = QString::fromUtf8(dumpJson(frame));
    if (_channel->sendTextMessage(text) <= 0)
        qCWarning(socket_support::lcSocket) << "sending a frame failed:" << _channel->errorString();
}

} // namespace velmora
