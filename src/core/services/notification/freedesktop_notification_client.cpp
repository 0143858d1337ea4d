#include "core/services/notification/freedesktop_notification_client.h"

#include "core/utils/error_info.h"
#include "core/utils/resource_file.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

#include <QCoro/QCoroSignal>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcNotify, "velmora.notification")

const QString kDefaultAction = QStringLiteral("default");

// No server took the name: the tray stands in where there is one.
class NoServer : public AppError {
public:
    using AppError::AppError;
};

// How a call to the notification server ended.
enum class CallEnd {
    answered,
    // The server answered with an error: it is there and said no.
    refused,
    // The name had no owner: the call reached no server.
    noOwner,
    // No answer came: the server was too busy, or it left before answering.
    unanswered,
    // This program's own connection to the bus is gone.
    disconnected,
};

CallEnd endOf(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return CallEnd::answered;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return CallEnd::noOwner;
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
        return CallEnd::noOwner;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return CallEnd::unanswered;
    case QDBusError::Disconnected:
        return CallEnd::disconnected;
    default:
        return CallEnd::refused;
    }
}

QString errorText(const QDBusMessage &reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

QCoro::Task<QDBusMessage> call(QDBusConnection connection, QDBusMessage message, int timeoutMs)
{
    QDBusPendingCallWatcher watcher(connection.asyncCall(message, timeoutMs));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw AppError(errorText(reply));
    co_return reply;
}

// Resumes once `event` has finished or after `ms`, whichever comes first; `event` itself is
// left as it is (others may wait for it too).
QCoro::Task<void> wakeOrAfter(std::shared_ptr<Completion> event, qint64 ms)
{
    if (event->isDone())
        co_return;
    auto woken = std::make_shared<Completion>();
    Completion *raw = woken.get();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, raw, [raw] { raw->finish(); });
    QObject::connect(event.get(), &Completion::finished, raw, [raw] { raw->finish(); });
    timer.start(std::chrono::milliseconds(std::max<qint64>(1, ms)));
    co_await Completion::wait(woken);
}

void logSentAgain(qint64 quietMs)
{
    qCWarning(lcNotify).noquote() << "the notification server has answered nothing for" << quietMs
                                  << "ms; sending a notification it has not answered once more";
}

void logLost(const QString &why)
{
    qCWarning(lcNotify).noquote() << "a notification reached no notification server; it goes out once a server holds the name:"
                                  << why;
}

void logCapabilitiesUnknown(const QString &why)
{
    qCWarning(lcNotify).noquote() << "the notification server's capabilities are unknown:" << why;
}

AppError clientGone()
{
    return AppError(QStringLiteral("the notification client is gone"));
}

QCoro::Task<bool> nameHasOwner(QDBusConnection connection, int timeoutMs)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString::fromLatin1(FreedesktopNotificationClient::kService);
    const QDBusMessage reply = co_await call(connection, ask, timeoutMs);
    co_return !reply.arguments().isEmpty() && reply.arguments().first().toBool();
}

QDBusMessage notificationCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(FreedesktopNotificationClient::kService),
                                          QString::fromLatin1(FreedesktopNotificationClient::kPath),
                                          QString::fromLatin1(FreedesktopNotificationClient::kInterface), method);
}

} // namespace

FreedesktopNotificationClient::FreedesktopNotificationClient(FreedesktopNotificationOptions options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{
    if (_options.connection.isConnected()) {
        // Set up before the first question about the name, so that no change of hands falls
        // between the answer and the watch.
        _owners = new QDBusServiceWatcher(QString::fromLatin1(kService), _options.connection,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(_owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &newOwner) { _onOwnerChanged(newOwner); });
    }
    if (_options.tray)
        connect(_options.tray.get(), &NotificationTray::messageClicked, this, [this] {
            if (_trayPayload && _onTap)
                _onTap(_trayPayload);
        });
}

FreedesktopNotificationClient::~FreedesktopNotificationClient()
{
    if (_listening) {
        const QString service = QString::fromLatin1(kService);
        const QString path = QString::fromLatin1(kPath);
        const QString iface = QString::fromLatin1(kInterface);
        _options.connection.disconnect(service, path, iface, QStringLiteral("ActionInvoked"), this,
                                       SLOT(_onActionInvoked(uint, QString)));
        _options.connection.disconnect(service, path, iface, QStringLiteral("NotificationClosed"), this,
                                       SLOT(_onNotificationClosed(uint, uint)));
    }
}

QString FreedesktopNotificationClient::escapeMarkup(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QCoro::Task<void> FreedesktopNotificationClient::initialize(NotificationRegistration registration, TapCallback onTap)
{
    registration.iconPath = resourceAsFile(registration.iconPath);
    _registration = std::move(registration);
    _onTap = std::move(onTap);
    if (!_options.connection.isConnected()) {
        // Nothing to listen to; a server cannot appear without a bus, so every show goes to
        // the tray, or fails and says why.
        if (!_options.tray || !_options.tray->isAvailable())
            qCWarning(lcNotify).noquote() << "desktop notifications unavailable: no session bus ("
                                          << _options.connection.lastError().message() << ") and no system tray";
        co_return;
    }
    if (!_listening) {
        // The well-known name as the sender: the bus delivers these signals only from the
        // name's current owner, so no other program on the bus can fake a tap.
        const QString service = QString::fromLatin1(kService);
        const QString path = QString::fromLatin1(kPath);
        const QString iface = QString::fromLatin1(kInterface);
        const bool actions = _options.connection.connect(service, path, iface, QStringLiteral("ActionInvoked"), this,
                                                         SLOT(_onActionInvoked(uint, QString)));
        const bool closed = _options.connection.connect(service, path, iface, QStringLiteral("NotificationClosed"), this,
                                                        SLOT(_onNotificationClosed(uint, uint)));
        if (!actions || !closed)
            throw AppError(QStringLiteral("the notification signals could not be connected: ")
                           + _options.connection.lastError().message());
        _listening = true;
    }
    co_return;
}

QCoro::Task<void> FreedesktopNotificationClient::show(qint64 id, QString title, QString body, QString payload)
{
    // The server numbers its notifications itself; the program's id is not sent.
    Q_UNUSED(id)
    QPointer<FreedesktopNotificationClient> self(this);
    bool server = false;
    if (_options.connection.isConnected())
        server = co_await _hasServer(self);
    if (!self)
        throw clientGone();
    // A server that just left is likely restarting: the notification waits for the next one.
    if (!server && self->_serverReturn && !self->_serverReturn->hasExpired())
        server = co_await _awaitServer(self, std::nullopt);
    if (!self)
        throw clientGone();
    if (server) {
        try {
            co_await _showOnServer(self, title, body, payload);
            co_return;
        } catch (const NoServer &) {
            // None came back: as where none runs.
            if (!self)
                throw clientGone();
        }
    }
    if (!self->_options.tray || !self->_options.tray->isAvailable()) {
        if (!self->_options.connection.isConnected())
            throw AppError(QStringLiteral("no session bus for desktop notifications (%1) and no system tray")
                               .arg(self->_options.connection.lastError().message()));
        throw AppError(QStringLiteral("no notification server owns %1 and there is no system tray")
                           .arg(QString::fromLatin1(kService)));
    }
    self->_showOnTray(title, body, payload);
}

namespace {

// The server finds the program's name and icon by its desktop entry, installed under the
// application id (the program folder's share/applications).
QVariantMap notifyHints(const NotificationRegistration &registration)
{
    QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
    if (!registration.appId.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), registration.appId);
    return hints;
}

} // namespace

void FreedesktopNotificationClient::_onOwnerChanged(const QString &newOwner)
{
    ++_ownerGeneration;
    const bool hadServer = _serverOwned.value_or(false);
    _serverOwned = !newOwner.isEmpty();
    // Another server may read other things; the ids of the previous one mean nothing now, nor
    // does its pace.
    _capabilities.reset();
    _capabilitiesQuery.reset();
    _payloads.clear();
    _lastAnswerAt.reset();
    if (newOwner.isEmpty()) {
        if (hadServer)
            _serverReturn = QDeadlineTimer(_options.serverReturnMs);
        return;
    }
    _serverReturn.reset();
    std::exchange(_serverArrived, std::make_shared<Completion>())->finish();
}

QCoro::Task<bool> FreedesktopNotificationClient::_hasServer(QPointer<FreedesktopNotificationClient> self)
{
    if (self->_serverOwned)
        co_return *self->_serverOwned;
    if (std::shared_ptr<Completion> running = self->_ownerQuery) {
        co_await Completion::wait(running);
        if (!self)
            throw clientGone();
        if (!self->_serverOwned)
            throw AppError(QStringLiteral("the session bus did not say whether a notification server runs"));
        co_return *self->_serverOwned;
    }
    auto query = std::make_shared<Completion>();
    self->_ownerQuery = query;
    const quint64 generation = self->_ownerGeneration;
    std::exception_ptr failure;
    bool owned = false;
    try {
        owned = co_await nameHasOwner(self->_options.connection, self->_options.callTimeoutMs);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (self->_ownerQuery == query)
            self->_ownerQuery.reset();
        // A change of hands seen meanwhile is newer than this answer.
        if (!failure && self->_ownerGeneration == generation)
            self->_serverOwned = owned;
    }
    query->finish();
    if (failure)
        std::rethrow_exception(failure);
    if (!self)
        throw clientGone();
    co_return self->_serverOwned.value_or(owned);
}

QCoro::Task<std::optional<QStringList>>
FreedesktopNotificationClient::_serverCapabilities(QPointer<FreedesktopNotificationClient> self)
{
    // Each answer is a copy: QCoro's co_return moves from a member it is given, which would
    // empty the kept list for the next notification.
    if (self->_capabilities) {
        std::optional<QStringList> known = *self->_capabilities;
        co_return known;
    }
    if (!self->_capabilitiesQuery)
        self->_askCapabilities();
    // A server slow to say holds no notification up longer than the call time-out (they go
    // as to a server that did not say); its late answer serves the ones after.
    const std::shared_ptr<Completion> query = self->_capabilitiesQuery;
    if (!self->_capabilitiesDeadline.hasExpired())
        co_await wakeOrAfter(query, self->_capabilitiesDeadline.remainingTime());
    std::optional<QStringList> known;
    if (self && self->_capabilities)
        known = *self->_capabilities;
    co_return known;
}

void FreedesktopNotificationClient::_askCapabilities()
{
    auto query = std::make_shared<Completion>();
    _capabilitiesQuery = query;
    _capabilitiesDeadline = QDeadlineTimer(_options.callTimeoutMs);
    const QDBusMessage ask = notificationCall(QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(_options.connection.asyncCall(ask, _options.answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, query, generation = _ownerGeneration](QDBusPendingCallWatcher *ended) {
                ended->deleteLater();
                const QDBusMessage reply = ended->reply();
                const CallEnd end = endOf(reply);
                if (end != CallEnd::answered)
                    logCapabilitiesUnknown(errorText(reply));
                if (_capabilitiesQuery == query)
                    _capabilitiesQuery.reset();
                // A server that answered, even that it does not say, is not asked again; one
                // that did not answer, or a name without an owner, is asked at the next
                // notification.
                if (end == CallEnd::answered || end == CallEnd::refused) {
                    _noteAnswer(generation);
                    if (generation == _ownerGeneration) {
                        if (end == CallEnd::answered)
                            _capabilities = reply.arguments().isEmpty() ? QStringList()
                                                                        : reply.arguments().first().toStringList();
                        else
                            _capabilities = std::optional<QStringList>();
                        ++_capabilitiesAsked;
                    }
                }
                query->finish();
            });
}

// One notification on its way: its calls report here how they ended.
struct FreedesktopNotificationClient::Delivery {
    QString payload;
    // Calls that went to a server, which may have shown them.
    int reached = 0;
    // Calls still waiting for their answer.
    int open = 0;
    bool answered = false;
    // A call came back unanswered because its server left, or found the name without an
    // owner (then `staleOwner` is the owner generation it went to).
    bool lost = false;
    std::optional<quint64> staleOwner;
    std::optional<QString> failure;
    // The latest call: when it went, and to which owner of the name.
    qint64 sentAt = 0;
    quint64 sentGeneration = 0;
    std::shared_ptr<Completion> wake = std::make_shared<Completion>();
};

void FreedesktopNotificationClient::_noteAnswer(quint64 generation)
{
    if (generation == _ownerGeneration)
        _lastAnswerAt = _options.elapsed();
}

void FreedesktopNotificationClient::_send(const std::shared_ptr<Delivery> &delivery, const QDBusMessage &notify)
{
    ++delivery->reached;
    ++delivery->open;
    delivery->sentAt = _options.elapsed();
    delivery->sentGeneration = _ownerGeneration;
    // The call waits long for its answer, so that a late one still counts; when it is sent
    // again is the delivery's rule, not the bus's.
    auto *watcher = new QDBusPendingCallWatcher(_options.connection.asyncCall(notify, _options.answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, delivery, generation = _ownerGeneration](QDBusPendingCallWatcher *ended) {
                ended->deleteLater();
                _onNotifyEnded(delivery, generation, ended->reply());
            });
}

void FreedesktopNotificationClient::_onNotifyEnded(const std::shared_ptr<Delivery> &delivery, quint64 generation,
                                                   const QDBusMessage &reply)
{
    --delivery->open;
    switch (endOf(reply)) {
    case CallEnd::answered:
        _noteAnswer(generation);
        delivery->answered = true;
        // Its id names it only while the server that gave it holds the name; a second answer
        // (both calls shown) maps its own id too, so that a tap on either opens it.
        if (generation == _ownerGeneration && !reply.arguments().isEmpty())
            _payloads.insert(reply.arguments().first().toUInt(), delivery->payload);
        break;
    case CallEnd::refused:
        _noteAnswer(generation);
        delivery->failure = errorText(reply);
        break;
    case CallEnd::noOwner:
        --delivery->reached;
        delivery->lost = true;
        delivery->staleOwner = generation;
        delivery->failure = errorText(reply);
        break;
    case CallEnd::unanswered:
        delivery->lost = true;
        delivery->failure = errorText(reply);
        break;
    case CallEnd::disconnected:
        delivery->failure = errorText(reply);
        break;
    }
    delivery->wake->finish();
}

QCoro::Task<bool> FreedesktopNotificationClient::_awaitServer(QPointer<FreedesktopNotificationClient> self,
                                                              std::optional<quint64> stale)
{
    const auto there = [&self, stale] {
        return self->_serverOwned.value_or(false) && (!stale || self->_ownerGeneration != *stale);
    };
    if (there())
        co_return true;
    // The time a server that left has to come back, counted from its leaving; else from now.
    const QDeadlineTimer deadline = !self->_serverOwned.value_or(false) && self->_serverReturn
                                        ? *self->_serverReturn
                                        : QDeadlineTimer(self->_options.serverReturnMs);
    ++self->_waitingForServer;
    while (!there() && !deadline.hasExpired()) {
        co_await wakeOrAfter(self->_serverArrived, deadline.remainingTime());
        if (!self)
            co_return false;
    }
    --self->_waitingForServer;
    co_return there();
}

QCoro::Task<void> FreedesktopNotificationClient::_showOnServer(QPointer<FreedesktopNotificationClient> self, QString title,
                                                               QString body, QString payload)
{
    // A server works through a burst at its own pace, so a call's own age says nothing: a
    // notification counts as unanswered once the server has answered nothing for the call
    // time-out since it went. It then goes once more (seen twice is better than not seen),
    // and whichever call is answered first delivers it; only when none is answered does it
    // fail. A call that reached no server (it left, or the name had no owner) goes again
    // once a server holds the name; one that never reached a server does not count.
    auto delivery = std::make_shared<Delivery>();
    delivery->payload = payload;
    const qint64 quietLimit = self->_options.callTimeoutMs;
    bool send = true;
    bool askAgain = false;
    quint64 asked = 0;
    for (;;) {
        if (send) {
            send = false;
            // The one that left may have a successor that reads other things: it is asked
            // (once, however many notifications were left unanswered).
            if (std::exchange(askAgain, false) && self->_capabilitiesAsked == asked)
                self->_capabilities.reset();
            const std::optional<QStringList> capabilities = co_await _serverCapabilities(self);
            if (!self)
                throw clientGone();
            if (delivery->answered)
                co_return;
            // A server that did not say is taken to read markup, as the common ones do: an
            // escaped character shown as its entity is better than a body that does not show.
            const bool markup = !capabilities || capabilities->contains(QStringLiteral("body-markup"));
            asked = self->_capabilitiesAsked;
            QDBusMessage notify = notificationCall(QStringLiteral("Notify"));
            notify << self->_registration.appName << uint(0) << self->_registration.iconPath << title
                   << (markup ? escapeMarkup(body) : body) << QStringList{kDefaultAction, self->_options.defaultActionLabel}
                   << notifyHints(self->_registration) << int(-1);
            self->_send(delivery, notify);
        }
        if (delivery->answered)
            co_return;
        if (std::exchange(delivery->lost, false) && delivery->reached < 2) {
            logLost(delivery->failure.value_or(QString()));
            const bool there = co_await _awaitServer(self, std::exchange(delivery->staleOwner, std::nullopt));
            if (!self)
                throw clientGone();
            if (delivery->answered)
                co_return;
            if (there) {
                send = true;
                askAgain = true;
                continue;
            }
            if (delivery->open == 0)
                throw NoServer(QStringLiteral("no notification server took %1 again").arg(QString::fromLatin1(kService)));
        }
        if (delivery->open == 0)
            throw AppError(delivery->failure.value_or(QStringLiteral("the notification server did not answer")));
        qint64 quietSince = delivery->sentAt;
        if (delivery->sentGeneration == self->_ownerGeneration && self->_lastAnswerAt)
            quietSince = std::max(quietSince, *self->_lastAnswerAt);
        const qint64 quiet = self->_options.elapsed() - quietSince;
        if (delivery->reached < 2 && quiet >= quietLimit) {
            logSentAgain(quiet);
            send = true;
            continue;
        }
        delivery->wake = std::make_shared<Completion>();
        co_await wakeOrAfter(delivery->wake, delivery->reached < 2 ? quietLimit - quiet : quietLimit);
        if (!self)
            throw clientGone();
    }
}

void FreedesktopNotificationClient::_showOnTray(const QString &title, const QString &body, const QString &payload)
{
    // The balloon shows one message at a time: a click is for the last one.
    _trayPayload = payload;
    _options.tray->showMessage(title, body);
}

void FreedesktopNotificationClient::_onActionInvoked(uint id, const QString &action)
{
    if (action != kDefaultAction)
        return;
    const auto it = _payloads.constFind(id);
    if (it == _payloads.constEnd())
        return; // another program's notification
    const QString payload = *it;
    if (_onTap)
        _onTap(payload);
}

void FreedesktopNotificationClient::_onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason)
    _payloads.remove(id);
}

} // namespace velmora
