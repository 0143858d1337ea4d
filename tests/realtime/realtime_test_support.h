#pragma once

// The realtime client against an in-process simulator on 127.0.0.1: a signed-in token, the real
// HTTP client for channel authorisation, a connectivity source and a clock the test moves, and
// intervals shrunk to milliseconds.

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/services/websocket/network_connectivity.h"
#include "core/services/websocket/websocket_auth_service.h"
#include "core/services/websocket/websocket_service.h"
#include "core/session/token_storage.h"
#include "core/utils/error_info.h"

#include "owner_sim/simulator.h"
#include "support/event_waits.h"

#include <QLoggingCategory>
#include <QHash>
#include <QNetworkAccessManager>
#include <QPair>
#include <QTest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace rt_test {

using namespace velmora;
using namespace std::chrono_literals;

// The machine's network as the test says it is.
class ManualConnectivity final : public NetworkConnectivity {
public:
    [[nodiscard]] QList<ConnectionKind> current() const override { return _kinds; }
    void set(QList<ConnectionKind> kinds)
    {
        _kinds = std::move(kinds);
        Q_EMIT changed(_kinds);
    }

private:
    QList<ConnectionKind> _kinds{ConnectionKind::ethernet};
};

// Stands still unless moved, so that only the test decides how long the socket was silent:
// the monotonic milliseconds the socket measures silence on, and the time of day, which the
// test may also set by hand as the machine's clock can be (a step moves only the time of day).
struct ManualClock {
    QDateTime base = QDateTime::currentDateTime();
    qint64 offsetMs = 0;
    qint64 wallStepMs = 0;
    int elapsedReads = 0; // how often the monotonic time was read
    ElapsedSource elapsed()
    {
        return [this] {
            ++elapsedReads;
            return offsetMs;
        };
    }
    [[nodiscard]] QDateTime now() const { return base.addMSecs(offsetMs + wallStepMs); }
    void advance(std::chrono::milliseconds by) { offsetMs += by.count(); }
    void stepWall(std::chrono::milliseconds by) { wallStepMs += by.count(); }
};

// One channel authorisation as the client made it: its socket id, whether its cancel token
// fired, and, when an answer came back, the socket the client held at that moment.
struct AuthCall {
    QString channel;
    QString socketId;
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    bool answered = false;
    std::optional<QString> socketAtAnswer;
};

// The real authorisation client, noting each request's cancel token (to see abandoned ones aborted).
class RecordingGlobalApi final : public GlobalApiService {
public:
    using GlobalApiService::GlobalApiService;
    QCoro::Task<HttpResponse> post(Json data, QPointer<CancelToken> cancelToken = nullptr) override
    {
        bodies.append(data);
        auto call = std::make_shared<AuthCall>();
        call->channel = stringMember(data, "channel_name").value_or(QString());
        call->socketId = stringMember(data, "socket_id").value_or(QString());
        if (cancelToken)
            QObject::connect(cancelToken.data(), &CancelToken::cancelled, [flag = call->cancelled] { *flag = true; });
        aborted.append(call->cancelled);
        calls.append(call);
        HttpResponse response = co_await GlobalApiService::post(std::move(data), cancelToken);
        call->answered = true;
        if (currentSocket)
            call->socketAtAnswer = currentSocket();
        co_return response;
    }
    QList<Json> bodies;
    QList<std::shared_ptr<bool>> aborted; // per request: its cancel token fired
    QList<std::shared_ptr<AuthCall>> calls;
    std::function<std::optional<QString>()> currentSocket; // the client's socket id now
};

// Counts the log lines holding a text while it lives; every line still goes where it went.
class LogCounter {
public:
    explicit LogCounter(QString text)
        : _text(std::move(text))
    {
        s_current = this;
        _previous = qInstallMessageHandler(&LogCounter::handle);
    }
    ~LogCounter()
    {
        qInstallMessageHandler(_previous);
        s_current = nullptr;
    }
    Q_DISABLE_COPY_MOVE(LogCounter)
    [[nodiscard]] int count() const { return _count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!s_current)
            return;
        if (message.contains(s_current->_text))
            ++s_current->_count;
        if (s_current->_previous)
            s_current->_previous(type, context, message);
    }
    inline static LogCounter *s_current = nullptr;
    QString _text;
    int _count = 0;
    QtMessageHandler _previous = nullptr;
};

// Every frame the socket passes on.
class FrameRecorder {
public:
    explicit FrameRecorder(WebSocketService &socket)
    {
        _connection = QObject::connect(&socket, &WebSocketService::events, [this](const Json &f) { frames.append(f); });
    }
    ~FrameRecorder() { QObject::disconnect(_connection); }
    [[nodiscard]] QStringList names() const
    {
        QStringList out;
        for (const Json &f : frames)
            out.append(stringMember(f, "event").value_or(QString()));
        return out;
    }
    void clear() { frames.clear(); }
    QList<Json> frames;

private:
    QMetaObject::Connection _connection;
};

// The text as a JSON string value, quotes and escapes included: how a frame carries "data" as
// a JSON text. (moc misreads raw string literals that hold escaped quotes, so tests build them here.)
inline QString asJsonText(const QString &text)
{
    return QString::fromStdString(Json(text.toStdString()).dump());
}

// Short steps and checks, and time-outs that only a hang reaches: the simulator on 127.0.0.1
// answers every open, handshake, signature and close, however busy the machine, unless a
// test makes it stall (then the test shrinks the time-out it waits for).
inline WebSocketSettings fastSettings()
{
    WebSocketSettings s;
    s.openTimeout = 30s;
    s.handshakeTimeout = 30s;
    s.keepAliveInterval = 20ms;
    s.silenceLimit = 120s; // read through the manual clock
    s.closeTimeout = 10s;
    s.authTryTimeout = 30s;
    s.authTries = 3;
    s.authRetryStep = 60ms;
    s.authFailureRetryStep = 20ms;
    s.authFailureRetryCap = 200ms;
    s.refusedRetryStep = 20ms;
    s.refusedRetryCap = 200ms;
    s.confirmationTimeout = 30s;
    s.unconfirmedTries = 3;
    return s;
}

inline owner_sim::Options quietSimulator()
{
    owner_sim::Options o;
    o.pingIntervalMs = 0; // silence is the clock's business here
    return o;
}

struct Outcome {
    bool done = false;
    std::optional<QString> error;
};

inline QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<Outcome> out)
{
    try {
        co_await std::move(task);
    } catch (...) {
        out->error = describeException(std::current_exception()).text;
    }
    out->done = true;
}

// Starts the task and gives its outcome as it comes; QCoro's waitFor would hang on a throw.
inline std::shared_ptr<Outcome> start(QCoro::Task<void> task)
{
    auto out = std::make_shared<Outcome>();
    track(std::move(task), out);
    return out;
}

// Waits for what must come; only a hang reaches the bound.
inline bool waitUntil(const std::function<bool()> &condition, int ms = test_support::kEventWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// Runs the task to its end; true when it ended without an error.
inline bool succeeds(QCoro::Task<void> task, int ms = 5000)
{
    auto out = start(std::move(task));
    return waitUntil([out] { return out->done; }, ms) && !out->error;
}

struct Realtime {
    owner_sim::Simulator sim;
    quint16 port = 0;
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    std::unique_ptr<RecordingGlobalApi> global;
    std::unique_ptr<WebsocketAuthService> auth;
    std::shared_ptr<ManualConnectivity> connectivity = std::make_shared<ManualConnectivity>();
    ManualClock clock;
    QList<qint64> delayAttempts; // every attempt number the back-off was asked for
    std::function<std::chrono::milliseconds(qint64)> delay = [](qint64) { return 20ms; };
    QStringList reports; // "tag message: error" of each refused subscription
    WebSocketService::Options socketOptions;
    std::unique_ptr<WebSocketService> socket;

    explicit Realtime(owner_sim::Options options = quietSimulator(), WebSocketSettings settings = fastSettings())
        : sim(options)
    {
        port = sim.start(0);
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
        global = std::make_unique<RecordingGlobalApi>(network, sim.baseUrl(), tokens);
        auth = std::make_unique<WebsocketAuthService>(*global);
        WebSocketService::Options &o = socketOptions;
        o.url = sim.socketUrl().toString() + sim.appKey();
        o.settings = settings;
        o.elapsed = clock.elapsed();
        o.connectivity = connectivity;
        o.reconnectDelay = [this](qint64 attempt) {
            delayAttempts.append(attempt);
            return delay(attempt);
        };
        o.reportSubscriptionError = [this](const QString &message, const QString &error, const QString &tag) {
            reports.append(tag + QLatin1Char(' ') + message + QStringLiteral(": ") + error);
        };
        socket = std::make_unique<WebSocketService>(*auth, o);
        global->currentSocket = [this] { return socket ? socket->socketId() : std::nullopt; };
    }

    // The client made anew for another address, before it connects.
    void useAddress(const QString &url)
    {
        socket.reset();
        socketOptions.url = url;
        socket = std::make_unique<WebSocketService>(*auth, socketOptions);
    }

    // Frames the client sent (as the server logged them) with this event.
    [[nodiscard]] QList<Json> sent(const QString &event) const
    {
        QList<Json> out;
        for (const owner_sim::LoggedFrame &f : sim.frameLog()) {
            if (f.direction != owner_sim::LoggedFrame::Direction::In)
                continue;
            const std::optional<Json> j = parseJson(f.text.toUtf8());
            if (j && j->is_object() && stringMember(*j, "event") == event)
                out.append(*j);
        }
        return out;
    }
    // Frames the server sent with this event.
    [[nodiscard]] QList<Json> received(const QString &event) const
    {
        QList<Json> out;
        for (const owner_sim::LoggedFrame &f : sim.frameLog()) {
            if (f.direction != owner_sim::LoggedFrame::Direction::Out)
                continue;
            const std::optional<Json> j = parseJson(f.text.toUtf8());
            if (j && j->is_object() && stringMember(*j, "event") == event)
                out.append(*j);
        }
        return out;
    }
    // Subscribe frames the client sent for the channel.
    [[nodiscard]] QList<Json> subscribeFrames(const QString &channel) const
    {
        QList<Json> out;
        for (const Json &f : sent(QStringLiteral("pusher:subscribe")))
            if (stringMember(f["data"], "channel") == channel)
                out.append(f);
        return out;
    }
    // Authorisation requests for the channel that reached the server.
    [[nodiscard]] int authRequests(const QString &channel) const
    {
        int n = 0;
        for (const owner_sim::LoggedRequest &r : sim.requestLog())
            if (r.path == QLatin1String("/broadcasting/auth") && r.body.contains(channel.toUtf8()))
                ++n;
        return n;
    }
    // Subscribe frames the client sent for the channel on one socket.
    [[nodiscard]] QList<owner_sim::LoggedFrame> subscribeFrames(const QString &channel, const QString &socketId) const
    {
        QList<owner_sim::LoggedFrame> out;
        for (const owner_sim::LoggedFrame &f : sim.frameLog()) {
            if (f.direction != owner_sim::LoggedFrame::Direction::In || f.socketId != socketId)
                continue;
            const std::optional<Json> j = parseJson(f.text.toUtf8());
            if (j && j->is_object() && stringMember(*j, "event") == QLatin1String("pusher:subscribe")
                && stringMember((*j)["data"], "channel") == channel)
                out.append(f);
        }
        return out;
    }
    // Authorisation requests for the channel with that socket id that reached the server.
    [[nodiscard]] int authRequests(const QString &channel, const QString &socketId) const
    {
        int n = 0;
        for (const owner_sim::LoggedRequest &r : sim.requestLog()) {
            if (r.path != QLatin1String("/broadcasting/auth"))
                continue;
            const std::optional<Json> body = parseJson(r.body);
            if (body && stringMember(*body, "channel_name") == channel && stringMember(*body, "socket_id") == socketId)
                ++n;
        }
        return n;
    }
    // Every (socket id, channel) pair the server was asked to sign, with how often.
    [[nodiscard]] QHash<QPair<QString, QString>, int> authCounts() const
    {
        QHash<QPair<QString, QString>, int> counts;
        for (const owner_sim::LoggedRequest &r : sim.requestLog()) {
            if (r.path != QLatin1String("/broadcasting/auth"))
                continue;
            const std::optional<Json> body = parseJson(r.body);
            if (body)
                ++counts[{stringMember(*body, "socket_id").value_or(QString()),
                          stringMember(*body, "channel_name").value_or(QString())}];
        }
        return counts;
    }
    // Refused-subscription reports that name the channel.
    [[nodiscard]] int reportsFor(const QString &channel) const
    {
        int n = 0;
        for (const QString &r : reports)
            n += r.contains(channel) ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool serverHas(const QString &channel) const { return sim.channelsOf().contains(channel); }

    // Connected, and the attempt that connected has finished its own steps.
    bool connect()
    {
        auto attempt = start(socket->connect());
        return waitUntil([this, attempt] { return attempt->done && socket->isConnected(); });
    }
};

} // namespace rt_test
