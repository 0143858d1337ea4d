#pragma once

#include "core/async/completion.h"
#include "core/json/json.h"
#include "core/network/http_types.h"
#include "core/services/websocket/network_connectivity.h"
#include "core/utils/clock.h"
#include "core/utils/error_info.h"

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QRandomGenerator;
class QWebSocket;

namespace velmora {

class WebsocketAuthService;

// How a channel is subscribed: without a signature, signed, or signed with member data.
enum class ChannelKind { publicChannel, privateChannel, presenceChannel };

inline const QString kCatalogChannel = QStringLiteral("owner-catalog");
inline const QString kPresenceChannel = QStringLiteral("presence-users");

// Every interval of the socket client. The defaults are the product's; tests shrink them.
struct WebSocketSettings {
    std::chrono::milliseconds openTimeout{10000};
    std::chrono::milliseconds handshakeTimeout{10000};
    std::chrono::milliseconds keepAliveInterval{60000};
    // The silence check closes the socket once more whole seconds than this have passed
    // since the last frame.
    std::chrono::seconds silenceLimit{120};
    std::chrono::milliseconds closeTimeout{2000};
    // Channel authorisation: each try waits this long; after the n-th time-out the next
    // try starts n retry steps later.
    std::chrono::milliseconds authTryTimeout{10000};
    int authTries = 3;
    std::chrono::milliseconds authRetryStep{1000};
    // A channel whose authorisation failed (an HTTP error, a transport failure, every try timed
    // out) is asked again on the same connection while it is wanted: after this step, doubling
    // with each failure in a row, never more than the cap.
    std::chrono::milliseconds authFailureRetryStep{1000};
    std::chrono::milliseconds authFailureRetryCap{30000};
    // A subscription the server refused is tried again with a fresh signature while it is
    // wanted, whoever asks: after this step, doubling with each refusal in a row on the
    // connection, never more than the cap (a store whose channel stays refused is deaf).
    std::chrono::milliseconds refusedRetryStep{1000};
    std::chrono::milliseconds refusedRetryCap{30000};
    // A subscribe frame the server neither confirms nor refuses within this long is sent
    // again with a fresh signature; after this many unanswered frames for one channel on
    // one connection the socket is reconnected.
    std::chrono::milliseconds confirmationTimeout{10000};
    int unconfirmedTries = 3;
};

// The reconnection delay for the attempt number (counted from 0 since the last success).
using ReconnectDelay = std::function<std::chrono::milliseconds(qint64 attempt)>;

// 2^(n+1) s plus 0 or 1 s of jitter, never more than 60 s. `random` defaults to a
// fresh generator per call.
[[nodiscard]] std::chrono::milliseconds defaultReconnectDelay(qint64 attempt, QRandomGenerator *random = nullptr);

// Makes the (not yet opened) socket of one connection attempt.
using ChannelFactory = std::function<std::unique_ptr<QWebSocket>()>;

// Runs after every re-connection, once the wanted channels have been restored.
using ReconnectCallback = std::function<QCoro::Task<void>()>;

// Where a refused subscription is reported (the remote log): message, error text, tag.
using SubscriptionErrorReporter = std::function<void(const QString &message, const QString &error, const QString &tag)>;

// A subscribe request whose channel was no longer wanted when its attempt ended.
class SubscriptionCancelled : public AppError {
public:
    SubscriptionCancelled()
        : AppError(QStringLiteral("WebSocket subscription cancelled"))
    {
    }
};

// The program's one client of the realtime server (Pusher channels protocol over a
// WebSocket). It connects on demand, keeps the wanted channels subscribed across
// reconnections, answers the server's pings, closes a silent socket, reconnects with a
// back-off, follows the machine's connectivity and passes every other frame on through
// `events`. Failures never reach the callers of connect(); they end in a reconnection.
//
// A channel's events are taken from the moment its subscribe frame has been sent; it
// counts as subscribed once the server has confirmed it. A refusal drops it (its events
// are ignored again), is reported once per channel and connection and is retried with a
// fresh signature while the channel is wanted, backing off; the refusals are counted per
// channel and connection, whichever path asks, and the next connection counts afresh. A
// frame the server leaves unanswered is sent again after a while, with a fresh signature,
// and a channel that stays unanswered ends the connection. Each socket id gets at most one
// authorisation per channel at a time, and every one still running is aborted when its
// socket goes.
class WebSocketService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebSocketService)
public:
    struct Options {
        QString url; // the socket address, key included; parsed anew for every attempt
        WebSocketSettings settings;
        ChannelFactory channelFactory;             // default: a plain QWebSocket
        ReconnectDelay reconnectDelay;             // default: defaultReconnectDelay
        // Monotonic milliseconds for the silence check; default: the machine's monotonic
        // clock, which a change of the time of day does not move.
        ElapsedSource elapsed;
        std::shared_ptr<NetworkConnectivity> connectivity; // default: QtNetworkConnectivity
        SubscriptionErrorReporter reportSubscriptionError; // default: the console only
    };

    WebSocketService(WebsocketAuthService &authService, Options options, QObject *parent = nullptr);
    ~WebSocketService() override;

    // Wants a connection and opens one unless a socket exists, is opening or waits for the
    // network. Completes when the attempt it started or joined has ended (open, or failed
    // with a reconnection scheduled), not when the handshake is done. Never throws.
    QCoro::Task<void> connect();
    // Stops wanting a connection, forgets every wanted channel and closes the socket.
    QCoro::Task<void> disconnect();

    // Adds the callback once per owner; it is never removed and is skipped once the owner
    // is gone. Callbacks run in registration order.
    void onReconnect(QObject *owner, ReconnectCallback callback);

    // Want a channel and subscribe it once the socket has a socket id. Complete when the
    // subscribe frame has been sent, or when the attempt gave up while the channel is
    // still wanted (the next connection subscribes it). Throw SubscriptionCancelled when
    // the channel stopped being wanted meanwhile, and the authorisation's error when
    // signing failed.
    QCoro::Task<void> subscribe();                       // the catalogue channel
    QCoro::Task<void> subscribePrivate(QString channelName);
    QCoro::Task<void> subscribePresence();
    // Forgets the channel; sends the unsubscribe frame when it was subscribed on the live socket.
    void unsubscribe(const QString &channelName);

    // Observers (the shell's connection state, diagnostics, tests).
    [[nodiscard]] std::optional<QString> socketId() const { return _socketId; }
    [[nodiscard]] bool isConnected() const { return _socketId.has_value(); }
    [[nodiscard]] bool isConnectionWanted() const { return _shouldConnect; }
    [[nodiscard]] bool isReconnectPending() const;
    [[nodiscard]] qint64 reconnectAttempts() const { return _reconnectAttempts; }
    [[nodiscard]] bool isNetworkAvailable() const { return _networkAvailable; }
    [[nodiscard]] QStringList desiredChannels() const;
    [[nodiscard]] int reconnectCallbackCount() const { return int(_reconnectCallbacks.size()); }
    // Confirmed by the server on the live socket.
    [[nodiscard]] bool isSubscribed(const QString &channelName) const { return _subscribedChannels.contains(channelName); }
    // Asked for on the live socket (its subscribe frame sent) and not refused since: the
    // channels whose events count.
    [[nodiscard]] bool takesEventsOf(const QString &channelName) const { return _askedChannels.contains(channelName); }
    // Refused on the live socket and not confirmed since (asked again later).
    [[nodiscard]] bool isRefused(const QString &channelName) const { return _refusals.value(channelName) > 0; }
    // A channel waiting for its next try after a refusal or a failed authorisation is asked
    // again at once (the owner has just turned to its store); any other is left as it is.
    void askAgainNow(const QString &channelName);
    // Its authorisation failed on the live socket and is asked again later.
    [[nodiscard]] bool isAuthorisationRetryPending(const QString &channelName) const
    {
        return _authRetryTimers.contains(channelName);
    }

Q_SIGNALS:
    // Every decoded incoming frame but pings and dropped frames, in arrival order.
    void events(const velmora::Json &frame);
    // A connection's handshake is done and its wanted channels are restored (after the
    // reconnect callbacks of a re-connection). `reconnection` is false for the first
    // connection since the socket was last stopped.
    void connectionReady(bool reconnection);
    // The socket of a connection that had completed its handshake is gone.
    void connectionLost();
    // The server confirmed the channel on the live connection only after an earlier try on
    // it failed there (its authorisation, a refusal, a frame left unanswered): whatever the
    // channel carried before reached nobody.
    void subscriptionRecovered(const QString &channel);

private:
    struct PendingSubscription {
        std::shared_ptr<Completion> done;
        // Set once the attempt has noted a socket. Until then it waits for whichever
        // handshake comes next, so it outlives the clean-ups on the way.
        bool bound = false;
    };
    struct ReconnectEntry {
        QPointer<QObject> owner;
        ReconnectCallback callback;
    };

    QCoro::Task<void> _connectionAttempt(std::shared_ptr<Completion> done);
    void _wire(QWebSocket *channel, std::shared_ptr<Completion> opened);
    QCoro::Task<void> _cleanUp();
    // `channel` is the socket that failed (compared by identity only), or none.
    QCoro::Task<void> _handleFailure(std::optional<const QWebSocket *> channel);
    void _failLater(std::optional<const QWebSocket *> channel, const QString &why);
    void _scheduleReconnect();
    void _cancelReconnect();
    void _onKeepAlive();
    void _onHandshakeTimeout();
    void _onConnectivity(const QList<ConnectionKind> &kinds);
    QCoro::Task<void> _handleMessage(const QWebSocket *from, QString text);
    QCoro::Task<void> _onConnectionEstablished(QString socketId);
    void _onSubscriptionResult(const QString &event, const Json &frame);
    void _send(const Json &frame);

    QCoro::Task<void> _subscribeWanted(QString name, ChannelKind kind);
    QCoro::Task<void> _ensureSubscribed(QString name, ChannelKind kind);
    QCoro::Task<void> _runAttempt(QString name, ChannelKind kind, std::shared_ptr<Completion> done);
    QCoro::Task<void> _subscriptionAttempt(QString name, ChannelKind kind, std::shared_ptr<Completion> attempt);
    QCoro::Task<void> _restoreChannels();
    QCoro::Task<void> _retryRefused(QString name, ChannelKind kind);
    void _scheduleRetry(const QString &name, ChannelKind kind, std::chrono::milliseconds delay);
    void _awaitConfirmation(const QString &name, ChannelKind kind);
    void _stopAwaitingConfirmation(const QString &name);
    void _onUnconfirmed(const QString &name, ChannelKind kind);
    void _authorisationFailed(const QString &name, ChannelKind kind, const QString &why);
    // One single-shot timer per channel in `timers`: `then` runs unless it is stopped first.
    void _startChannelTimer(QHash<QString, QTimer *> &timers, const QString &name, std::chrono::milliseconds delay,
                            std::function<void()> then);
    static void _stopChannelTimer(QHash<QString, QTimer *> &timers, const QString &name);
    static void _stopChannelTimers(QHash<QString, QTimer *> &timers);
    QCoro::Task<void> _retryAuthorisation(QString name, ChannelKind kind);
    [[nodiscard]] bool _isRunningAttempt(const QString &name, const std::shared_ptr<Completion> &attempt) const;
    [[nodiscard]] std::optional<ChannelKind> _wantedKind(const QString &name) const;
    void _want(const QString &name, ChannelKind kind);
    [[nodiscard]] bool _stillCurrent(const QWebSocket *channel, const QString &socketId, const QString &name,
                                     ChannelKind kind, const std::shared_ptr<Completion> &attempt) const;

    WebsocketAuthService &_authService;
    QString _url;
    ChannelFactory _channelFactory;
    ReconnectDelay _reconnectDelay;
    std::chrono::milliseconds _authRetryStep;
    WebSocketSettings _settings;
    ElapsedSource _elapsed;
    std::shared_ptr<NetworkConnectivity> _connectivity;
    SubscriptionErrorReporter _reportSubscriptionError;

    std::vector<ReconnectEntry> _reconnectCallbacks;
    std::vector<std::pair<QString, ChannelKind>> _desiredChannels; // in the order first wanted
    QSet<QString> _subscribedChannels;                              // confirmed on the live socket
    QSet<QString> _awaitingConfirmation;                            // frame sent, no answer yet
    QSet<QString> _askedChannels;                                   // frame sent, not refused since
    QHash<QString, QTimer *> _confirmationTimers;                   // the answer to the last frame is due
    QHash<QString, int> _unconfirmed;                               // frames left unanswered, this connection
    QHash<QString, PendingSubscription> _pendingSubscriptions;      // the one attempt per channel
    QMultiHash<QString, QPointer<CancelToken>> _authRequests;       // every request under way
    QHash<QString, QTimer *> _retryTimers;                          // refused, tried again later
    QHash<QString, int> _refusals;                                  // refused in a row, this connection
    QSet<QString> _refusalsLogged;                                  // refusal told, this connection
    QHash<QString, QTimer *> _authRetryTimers;                      // authorisation failed, asked again later
    QHash<QString, int> _authFailures;                              // failed in a row, this connection
    QSet<QString> _lateChannels;                                    // a try failed, this connection
    QPointer<QWebSocket> _channel;
    std::optional<QString> _socketId;
    std::shared_ptr<Completion> _connectedSignal;
    std::shared_ptr<Completion> _stoppedSignal;
    std::shared_ptr<Completion> _connectFuture;
    std::shared_ptr<Completion> _openWait;
    QTimer _reconnectTimer;
    QTimer _keepAliveTimer;
    QTimer _handshakeTimer;
    const QWebSocket *_handshakeFor = nullptr;
    qint64 _lastMessageAt = 0; // monotonic ms (_elapsed): a step of the time of day moves it not
    qint64 _reconnectAttempts = 0;
    qint64 _connectionGeneration = 0;
    bool _isConnecting = false;
    bool _handlingFailure = false;
    bool _shouldConnect = false;
    bool _networkAvailable = true;
    bool _hasConnectedOnce = false;
    std::optional<QList<ConnectionKind>> _lastConnectivity;
};

} // namespace velmora
