// The socket's channel subscriptions: the channels wanted, subscribing and restoring them
// on each connection, the server's answers and the retries of refused ones.

#include "core/services/websocket/websocket_service.h"

#include "core/async/timeout.h"
#include "core/services/websocket/signal_wait.h"
#include "core/services/websocket/websocket_auth_service.h"
#include "core/services/websocket/websocket_service_support.h"

#include <QWebSocket>

#include <algorithm>

namespace velmora {
namespace {

// The channel name comes first, followed by whichever of type, status and error the data holds,
// such as "orders AuthError 403". Data that is not an object gives the name alone, so a malformed
// answer can still be logged.
QString refusalText(const QString &channel, const Json &data)
{
    QStringList parts{channel};
    if (data.is_object()) {
        if (const std::optional<QString> type = stringMember(data, "type"))
            parts.append(*type);
        if (const std::optional<qint64> status = intMember(data, "status"))
            parts.append(QString::number(*status));
        if (const std::optional<QString> error = stringMember(data, "error"))
            parts.append(*error);
    }
    return parts.join(QLatin1Char(' '));
}

// After the n-th failure in a row (n from 1): step, doubling, never more than cap.
std::chrono::milliseconds retryBackOff(std::chrono::milliseconds step, std::chrono::milliseconds cap, int failures)
{
    // The first failure gives the plain step, the fourth eight times the step. With a step of 1000
    // ms and a cap of 30000 ms the sixth would be 32000 ms and is cut to 30000. The clamp lets 0
    // failures count as the first and bounds the shift, however long the row of failures grows.
    const int doublings = std::clamp(failures - 1, 0, 20);
    return std::min<std::chrono::milliseconds>(step * (qint64(1) << doublings), cap);
}

} // namespace

// Brings forward a retry that is waiting on its timer; a channel that is unwanted, has no retry
// waiting or has no socket id is left alone. Both timers are dropped first, because
// _ensureSubscribed returns without asking while _retryTimers still holds the name.
void WebSocketService::askAgainNow(const QString &channelName)
{
    const std::optional<ChannelKind> kind = _wantedKind(channelName);
    if (!kind || !_socketId || (!_retryTimers.contains(channelName) && !_authRetryTimers.contains(channelName)))
        return;
    _stopChannelTimer(_retryTimers, channelName);
    _stopChannelTimer(_authRetryTimers, channelName);
    socket_support::runDetached(_retryAuthorisation(channelName, *kind), QStringLiteral("websocket subscription asked again"));
}

// Takes the server's answer to a subscribe frame. Any event but the success one is handled as a
// refusal, so the caller must pass in nothing except subscription answers. A frame without a
// channel is ignored.
void WebSocketService::_onSubscriptionResult(const QString &event, const Json &frame)
{
    const std::optional<QString> channel = stringMember(frame, "channel");
    if (!channel)
        return;
    if (event == QLatin1String("pusher_internal:subscription_succeeded")) {
        // A confirmation that comes after its frame was given up on still counts.
        if (_awaitingConfirmation.remove(*channel) || _askedChannels.contains(*channel)) {
            _subscribedChannels.insert(*channel);
            _stopAwaitingConfirmation(*channel);
            if (const int refused = _refusals.take(*channel); refused > 0)
                qCInfo(socket_support::lcSocket).noquote() << "subscribed" << *channel << "after" << refused << "refusals";
            if (_lateChannels.remove(*channel))
                Q_EMIT subscriptionRecovered(*channel);
        }
        return;
    }

    // The single | is deliberate: all three sets must lose the name, and || would stop at the
    // first that held it. A name found in none of them was not asked for by this service and is
    // not retried.
    const bool ours = _awaitingConfirmation.remove(*channel) | _subscribedChannels.remove(*channel)
                      | _askedChannels.remove(*channel);
    _stopAwaitingConfirmation(*channel);
    const std::optional<ChannelKind> kind = _wantedKind(*channel);
    const bool retried = ours && kind;
    // Only a refusal that will be retried raises the count. Otherwise value() reads it without
    // creating an entry, so names that are not wanted do not pile up in _refusals.
    const int refusals = retried ? ++_refusals[*channel] : _refusals.value(*channel);
    const std::chrono::milliseconds delay = retryBackOff(_settings.refusedRetryStep, _settings.refusedRetryCap, refusals);
    // A channel refused for hours is asked every half minute: its refusal is told once per
    // connection, and its recovery.
    if (!_refusalsLogged.contains(*channel)) {
        _refusalsLogged.insert(*channel);
        const QString detail = refusalText(*channel, socket_support::frameData(frame));
        if (retried)
            qCWarning(socket_support::lcSocket).noquote()
                << "subscription refused:" << detail << "- asking again on this connection while it is wanted, first in"
                << delay.count() << "ms";
        else
            qCWarning(socket_support::lcSocket).noquote() << "subscription refused:" << detail;
        if (_reportSubscriptionError)
            _reportSubscriptionError(QStringLiteral("WebSocket subscription refused"), detail,
                                     QStringLiteral("realtime.subscription-error"));
    }
    if (!retried)
        return;
    // Marks the channel as late, so that a confirmation after the retry emits
    // subscriptionRecovered, which a subscription that succeeds at the first try does not.
    _lateChannels.insert(*channel);
    _scheduleRetry(*channel, *kind, delay);
}

void WebSocketService::_scheduleRetry(const QString &name, ChannelKind kind, std::chrono::milliseconds delay)
{
    // A retry already waiting keeps its time, so a repeated refusal cannot push it further back.
    if (_retryTimers.contains(name))
        return;
    _startChannelTimer(_retryTimers, name, delay, [this, name, kind] {
        // The channel may have been unsubscribed, or wanted again as another kind, while the timer
        // ran; the retry is then dropped.
        if (_wantedKind(name) == kind)
            socket_support::runDetached(_retryRefused(name, kind), QStringLiteral("websocket subscription retry"));
    });
}

// Keeps at most one single-shot timer per name in the given map, replacing an earlier one. The
// lambda holds the map by reference, so it must be a map that lives as long as the service, as its
// own members do.
void WebSocketService::_startChannelTimer(QHash<QString, QTimer *> &timers, const QString &name,
                                          std::chrono::milliseconds delay, std::function<void()> then)
{
    _stopChannelTimer(timers, name);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, this, [&timers, timer, name, then = std::move(then)] {
        // A timeout from a timer that was replaced or stopped meanwhile no longer matches the
        // entry and must not run its callback.
        if (timers.value(name) != timer)
            return;
        // The entry goes before the callback runs: _ensureSubscribed refuses to ask while
        // _retryTimers holds the name, and the callback may start a new timer under it. The timer
        // is still emitting here, hence deleteLater instead of a direct delete.
        timers.remove(name);
        timer->deleteLater();
        then();
    });
    timers.insert(name, timer);
    timer->start(delay);
}

void WebSocketService::_stopChannelTimer(QHash<QString, QTimer *> &timers, const QString &name)
{
    if (QTimer *timer = timers.take(name)) {
        timer->stop();
        timer->deleteLater();
    }
}

void WebSocketService::_stopChannelTimers(QHash<QString, QTimer *> &timers)
{
    for (QTimer *timer : std::as_const(timers)) {
        timer->stop();
        timer->deleteLater();
    }
    timers.clear();
}

void WebSocketService::_awaitConfirmation(const QString &name, ChannelKind kind)
{
    _startChannelTimer(_confirmationTimers, name, _settings.confirmationTimeout,
                       [this, name, kind] { _onUnconfirmed(name, kind); });
}

void WebSocketService::_stopAwaitingConfirmation(const QString &name)
{
    _stopChannelTimer(_confirmationTimers, name);
}

void WebSocketService::_onUnconfirmed(const QString &name, ChannelKind kind)
{
    // An answer removes the name from _awaitingConfirmation, and a change of kind makes this wait
    // pointless; neither may count as a missing answer.
    if (!_awaitingConfirmation.contains(name) || _wantedKind(name) != kind)
        return;
    // The server may have joined the channel all the same (its events are taken meanwhile),
    // or lost the frame: asking again, with a fresh signature, tells which. A server that
    // answers none of them is not one this connection can rely on.
    const int unanswered = ++_unconfirmed[name];
    const QString detail = QStringLiteral("%1: no answer within %2 ms (%3 of %4)")
                               .arg(name)
                               .arg(qint64(_settings.confirmationTimeout.count()))
                               .arg(unanswered)
                               .arg(_settings.unconfirmedTries);
    qCWarning(socket_support::lcSocket).noquote() << "subscription not confirmed:" << detail;
    if (_reportSubscriptionError)
        _reportSubscriptionError(QStringLiteral("WebSocket subscription not confirmed"), detail,
                                 QStringLiteral("realtime.subscription-unconfirmed"));
    _lateChannels.insert(name);
    // With unconfirmedTries at 3, the first and second silence ask again and the third gives up on
    // the socket. On giving up, the name stays in _awaitingConfirmation, so nothing asks again on
    // this socket.
    if (unanswered >= _settings.unconfirmedTries) {
        _failLater(_channel.data(), QStringLiteral("the subscription of %1 was never confirmed").arg(name));
        return;
    }
    // Without this removal _ensureSubscribed would take the channel as still awaiting its answer
    // and return at once. The name stays in _askedChannels, which is how a late confirmation of
    // the earlier frame is still accepted.
    _awaitingConfirmation.remove(name);
    socket_support::runDetached(_ensureSubscribed(name, kind), QStringLiteral("websocket subscription asked again"));
}

QCoro::Task<void> WebSocketService::_retryRefused(QString name, ChannelKind kind)
{
    co_await _ensureSubscribed(name, kind);
}

// Counts the failure and puts the next try on a timer. _startChannelTimer replaces a waiting one,
// so the delay always runs from the latest failure. The count goes back to zero once a subscribe
// frame is sent or the channel is unsubscribed.
void WebSocketService::_authorisationFailed(const QString &name, ChannelKind kind, const QString &why)
{
    // The platform may answer again in a moment (a restart, a passing 5xx, a lost request):
    // a channel left unsigned for the rest of a healthy connection would stay deaf for hours.
    const int failures = ++_authFailures[name];
    _lateChannels.insert(name);
    const std::chrono::milliseconds delay =
        retryBackOff(_settings.authFailureRetryStep, _settings.authFailureRetryCap, failures);
    if (failures == 1)
        qCWarning(socket_support::lcSocket).noquote() << "authorising" << name << "failed:" << why
                                                      << "- asking again on this connection while it is wanted, first in"
                                                      << delay.count() << "ms";
    _startChannelTimer(_authRetryTimers, name, delay, [this, name, kind] {
        if (_wantedKind(name) == kind && _socketId)
            socket_support::runDetached(_retryAuthorisation(name, kind), QStringLiteral("websocket authorisation retry"));
    });
}

QCoro::Task<void> WebSocketService::_retryAuthorisation(QString name, ChannelKind kind)
{
    // A failure here has scheduled the next try and was logged with the first one.
    try {
        co_await _ensureSubscribed(name, kind);
    } catch (...) {
    }
}

// --- subscriptions --------------------------------------------------------------------

QCoro::Task<void> WebSocketService::subscribe()
{
    // A public channel needs no signature, so its attempt skips the authorisation loop and goes
    // straight to the frame.
    co_await _subscribeWanted(kCatalogChannel, ChannelKind::publicChannel);
}

QCoro::Task<void> WebSocketService::subscribePrivate(QString channelName)
{
    co_await _subscribeWanted(std::move(channelName), ChannelKind::privateChannel);
}

QCoro::Task<void> WebSocketService::subscribePresence()
{
    co_await _subscribeWanted(kPresenceChannel, ChannelKind::presenceChannel);
}

QCoro::Task<void> WebSocketService::_subscribeWanted(QString name, ChannelKind kind)
{
    // The wish is recorded before anything can fail and stays when the attempt throws; the retry
    // timers and _restoreChannels work only for wanted channels. A normal return means the work of
    // this call is done, not that the server has confirmed the channel.
    _want(name, kind);
    QPointer<WebSocketService> self(this);
    co_await _ensureSubscribed(name, kind);
    if (!self)
        co_return;
    // An unsubscribe or a change of kind during the wait ends the attempt quietly, so the caller
    // is told here by an exception.
    if (_wantedKind(name) != kind)
        throw SubscriptionCancelled();
}

// Allows one running attempt per channel: later callers wait on the same Completion and share its
// outcome. It returns at once when the channel is subscribed, awaiting its answer or waiting for a
// refusal retry.
QCoro::Task<void> WebSocketService::_ensureSubscribed(QString name, ChannelKind kind)
{
    if (_subscribedChannels.contains(name) || _awaitingConfirmation.contains(name))
        co_return;
    // The tries of a refused channel are the connection's, whoever asks: the retry already
    // scheduled asks in its time (askAgainNow brings it forward).
    if (_retryTimers.contains(name))
        co_return;
    if (auto it = _pendingSubscriptions.find(name); it != _pendingSubscriptions.end()) {
        // The shared pointer is copied because the entry, and with it the iterator, may be gone by
        // the time the wait ends.
        std::shared_ptr<Completion> running = it->done;
        co_await Completion::wait(running);
        co_return;
    }
    auto done = std::make_shared<Completion>();
    // The entry must exist before the attempt starts, since the attempt compares its Completion
    // with this entry and ends if they differ.
    _pendingSubscriptions.insert(name, PendingSubscription{done});
    socket_support::runDetached(_runAttempt(name, kind, done), QStringLiteral("websocket subscription"));
    co_await Completion::wait(done);
}

QCoro::Task<void> WebSocketService::_runAttempt(QString name, ChannelKind kind, std::shared_ptr<Completion> done)
{
    QPointer<WebSocketService> self(this);
    std::exception_ptr error;
    try {
        co_await _subscriptionAttempt(name, kind, done);
    } catch (...) {
        error = std::current_exception();
    }
    if (self) {
        // After an unsubscribe and a new subscribe, the name may belong to a newer attempt; only
        // this attempt's own entry may be erased.
        auto it = _pendingSubscriptions.find(name);
        if (it != _pendingSubscriptions.end() && it->done == done)
            _pendingSubscriptions.erase(it);
    }
    // Reached on success, on failure and when the service is gone, since waiters would otherwise
    // hang. The entry is erased first, so a waiter that asks again starts a new attempt instead of
    // joining this finished one.
    done->finish(error);
}

// Waits for a connection, fetches a signature unless the channel is public, then sends the
// subscribe frame and starts the wait for its answer. The service, socket or wish can change at
// any suspension, so the state is checked again before it is acted on. An attempt that has been
// overtaken returns without an error.
QCoro::Task<void> WebSocketService::_subscriptionAttempt(QString name, ChannelKind kind,
                                                         std::shared_ptr<Completion> attempt)
{
    QPointer<WebSocketService> self(this);
    std::vector<std::shared_ptr<Completion>> waits{_connectedSignal, _stoppedSignal};
    // The result is an index into the vector: 0 is the connected signal, so the order of the two
    // signals matters. Anything else means the service is stopping.
    const int first = co_await waitFirst(std::move(waits));
    // An attempt that was unsubscribed or replaced meanwhile leaves the channel to the one
    // that took its place.
    if (!self || first != 0 || !_isRunningAttempt(name, attempt))
        co_return;
    if (_wantedKind(name) != kind || _subscribedChannels.contains(name) || _awaitingConfirmation.contains(name)
        || !_channel || !_socketId)
        co_return;
    // This pointer is only compared later, not dereferenced, because the socket may be gone by
    // then. The socket id is kept as well, as a new socket could get the same address.
    const QWebSocket *channel = _channel.data();
    const QString socketId = *_socketId;
    _pendingSubscriptions[name].bound = true; // ends with this socket from now on

    std::optional<Json> answer;
    if (kind != ChannelKind::publicChannel) {
        int timeouts = 0;
        // Only timeouts are tried again inside this loop; any other error leaves it. With
        // authTries at 3, the pauses are one and two times _authRetryStep, and the third timeout
        // throws.
        for (;;) {
            QPointer<CancelToken> token(new CancelToken);
            token->setParent(this);
            // Registered so that unsubscribe can cancel the request while it runs. Each try has
            // its own token, because a timed-out one is cancelled.
            _authRequests.insert(name, token);
            bool timedOut = false;
            bool abandoned = false;
            std::exception_ptr error;
            std::optional<ChannelAuthorization> authorization;
            try {
                authorization = co_await withTimeout(_authService.authenticateChannel(name, socketId, token),
                                                     _settings.authTryTimeout);
            } catch (const TimeoutError &) {
                timedOut = true;
            } catch (const TransportFailure &failure) {
                // A cancellation is a quiet end only when this try's own token was cancelled; any
                // other is passed on as a failure.
                if (failure.kind == TransportFailureKind::cancel && token && token->isCancelled())
                    abandoned = true;
                else
                    error = std::current_exception();
            } catch (...) {
                error = std::current_exception();
            }
            if (!self)
                co_return;
            if (token) {
                if (timedOut)
                    token->cancel(); // abort the request that did not answer in time
                token->deleteLater();
            }
            _authRequests.remove(name, token);
            if (error) {
                // A retry is scheduled only while this attempt still speaks for the channel, but
                // the error reaches the waiters either way.
                if (_stillCurrent(channel, socketId, name, kind, attempt))
                    _authorisationFailed(name, kind, describeException(error).text);
                std::rethrow_exception(error);
            }
            if (abandoned)
                co_return;
            if (authorization) {
                // The signature belongs to the socket it was asked for; a socket that
                // changed meanwhile gets a fresh one from its own restoration.
                if (!_stillCurrent(channel, authorization->socketId, name, kind, attempt))
                    co_return;
                answer = authorization->body;
                break;
            }
            ++timeouts;
            if (timeouts >= _settings.authTries) {
                if (_stillCurrent(channel, socketId, name, kind, attempt))
                    _authorisationFailed(name, kind, QStringLiteral("%1 tries timed out").arg(timeouts));
                throw TimeoutError();
            }
            co_await sleepUnless(_authRetryStep * timeouts, _stoppedSignal);
            if (!self)
                co_return;
            if (!_stillCurrent(channel, socketId, name, kind, attempt))
                co_return;
        }
    }

    // Nothing suspends from here to the end, so the frame and the bookkeeping after it match the
    // state checked here.
    if (!_stillCurrent(channel, socketId, name, kind, attempt) || _subscribedChannels.contains(name)
        || _awaitingConfirmation.contains(name))
        co_return;
    Json data = Json::object();
    data["channel"] = toStd(name);
    if (answer) {
        const Json *auth = member(*answer, "auth");
        data["auth"] = auth ? *auth : Json();
        if (kind == ChannelKind::presenceChannel) {
            // A presence signature in the Pusher protocol covers channel_data, so it is passed on
            // exactly as the platform returned it.
            const Json *channelData = member(*answer, "channel_data");
            data["channel_data"] = channelData ? *channelData : Json();
        }
    }
    Json frame = Json::object();
    frame["event"] = "pusher:subscribe";
    frame["data"] = std::move(data);
    _send(frame);
    _stopChannelTimer(_authRetryTimers, name);
    if (const int failed = _authFailures.take(name); failed > 0)
        qCInfo(socket_support::lcSocket).noquote() << "authorised" << name << "after" << failed << "failed tries";
    // Two sets, because they end at different times: the wait ends with an answer or a timeout,
    // while the asked mark outlives the timeout for a late answer.
    _awaitingConfirmation.insert(name);
    _askedChannels.insert(name);
    _awaitConfirmation(name, kind);
}

QCoro::Task<void> WebSocketService::_restoreChannels()
{
    QPointer<WebSocketService> self(this);
    const qint64 generation = _connectionGeneration;
    // Iterates over a copy, since _desiredChannels can change while an attempt is awaited. That is
    // also why each entry's kind is compared with the current one before asking.
    const auto wanted = _desiredChannels;
    for (const auto &[name, kind] : wanted) {
        if (_wantedKind(name) != kind)
            continue;
        try {
            co_await _ensureSubscribed(name, kind);
        } catch (...) {
            // One channel's failure is logged and the rest are still restored.
            qCWarning(socket_support::lcSocket).noquote() << "restoring" << name << "failed:"
                                          << describeException(std::current_exception()).text;
        }
        // A changed generation means another connection has taken over, and this run must not go
        // on asking for it.
        if (!self || generation != _connectionGeneration)
            co_return;
    }
}

void WebSocketService::unsubscribe(const QString &channelName)
{
    _desiredChannels.erase(std::remove_if(_desiredChannels.begin(), _desiredChannels.end(),
                                          [&](const auto &entry) { return entry.first == channelName; }),
                           _desiredChannels.end());
    // Dropping the entry makes a running attempt fail its next _isRunningAttempt check, so it ends
    // before sending a frame.
    _pendingSubscriptions.remove(channelName);
    // The tokens are copied and their entries removed before any is cancelled, because an attempt
    // that ends also removes its token from this map.
    const QList<QPointer<CancelToken>> tokens = _authRequests.values(channelName);
    _authRequests.remove(channelName);
    for (const QPointer<CancelToken> &token : tokens)
        if (token)
            token->cancel();
    _stopChannelTimer(_retryTimers, channelName);
    _stopChannelTimer(_authRetryTimers, channelName);
    _authFailures.remove(channelName);
    _lateChannels.remove(channelName);
    _stopAwaitingConfirmation(channelName);
    _unconfirmed.remove(channelName);
    _refusals.remove(channelName);
    // As in the refusal path, | clears all three sets. A channel asked for but not confirmed
    // counts too: the server may have joined it, so it must be told to leave.
    const bool wasSubscribed = _subscribedChannels.remove(channelName) | _awaitingConfirmation.remove(channelName)
                               | _askedChannels.remove(channelName);
    if (!wasSubscribed || !_socketId || !_channel)
        return;
    Json data = Json::object();
    data["channel"] = toStd(channelName);
    Json frame = Json::object();
    frame["event"] = "pusher:unsubscribe";
    frame["data"] = std::move(data);
    _send(frame);
}

std::optional<ChannelKind> WebSocketService::_wantedKind(const QString &name) const
{
    for (const auto &[wanted, kind] : _desiredChannels)
        if (wanted == name)
            return kind;
    return std::nullopt;
}

void WebSocketService::_want(const QString &name, ChannelKind kind)
{
    // Keeps one entry per name. Changing the kind in place makes attempts and timers of the old
    // kind fail their _wantedKind comparison.
    for (auto &entry : _desiredChannels)
        if (entry.first == name) {
            entry.second = kind;
            return;
        }
    _desiredChannels.emplace_back(name, kind);
}

bool WebSocketService::_stillCurrent(const QWebSocket *channel, const QString &socketId, const QString &name,
                                     ChannelKind kind, const std::shared_ptr<Completion> &attempt) const
{
    return _channel && _channel.data() == channel && _socketId == socketId && _wantedKind(name) == kind
           && _isRunningAttempt(name, attempt);
}

// The Completion's address identifies an attempt, which tells a replaced attempt from its
// successor under the same name.
bool WebSocketService::_isRunningAttempt(const QString &name, const std::shared_ptr<Completion> &attempt) const
{
    const auto it = _pendingSubscriptions.constFind(name);
    return it != _pendingSubscriptions.constEnd() && it->done == attempt;
}

// Lists the wanted channels in the order they were first asked for, whether or not the server has
// confirmed them.
QStringList WebSocketService::desiredChannels() const
{
    QStringList names;
    for (const auto &entry : _desiredChannels)
        names.append(entry.first);
    return names;
}

} // namespace velmora
