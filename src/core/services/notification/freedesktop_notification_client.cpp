#include "core/services/notification/freedesktop_notification_client.h"

#include "core/utils/error_info.h"
#include "core/utils/resource_file.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

#include <QCoro/QCoroSignal>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcNotify, "velmora.notification")

const QString kDefaultAction = QStringLiteral("default");

// A call the bus gave up waiting for: the other side may never have seen it.
class NoAnswer : public AppError {
public:
    using AppError::AppError;
};

QCoro::Task<QDBusMessage> call(QDBusConnection connection, QDBusMessage message, int timeoutMs)
{
    QDBusPendingCallWatcher watcher(connection.asyncCall(message, timeoutMs));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString text = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        const QDBusError::ErrorType type = QDBusError(reply).type();
        if (type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut)
            throw NoAnswer(text);
        throw AppError(text);
    }
    co_return reply;
}

void logSentAgain(const QString &why)
{
    qCWarning(lcNotify).noquote() << "the notification server did not answer a notification; sending it again:" << why;
}

void logCapabilitiesUnknown(const QString &why)
{
    qCWarning(lcNotify).noquote() << "the notification server's capabilities are unknown:" << why;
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
        throw AppError(QStringLiteral("the notification client is gone"));
    if (server) {
        co_await _showOnServer(self, std::move(title), std::move(body), std::move(payload));
        co_return;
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
    _serverOwned = !newOwner.isEmpty();
    // Another server may read other things; the ids of the previous one mean nothing now.
    _capabilities.reset();
    _payloads.clear();
}

QCoro::Task<bool> FreedesktopNotificationClient::_hasServer(QPointer<FreedesktopNotificationClient> self)
{
    if (self->_serverOwned)
        co_return *self->_serverOwned;
    if (std::shared_ptr<Completion> running = self->_ownerQuery) {
        co_await Completion::wait(running);
        if (!self)
            throw AppError(QStringLiteral("the notification client is gone"));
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
        throw AppError(QStringLiteral("the notification client is gone"));
    co_return self->_serverOwned.value_or(owned);
}

QCoro::Task<std::optional<QStringList>>
FreedesktopNotificationClient::_serverCapabilities(QPointer<FreedesktopNotificationClient> self)
{
    if (self->_capabilities)
        co_return self->_capabilities;
    if (std::shared_ptr<Completion> running = self->_capabilitiesQuery) {
        co_await Completion::wait(running);
        if (!self)
            co_return std::nullopt;
        co_return self->_capabilities;
    }
    auto query = std::make_shared<Completion>();
    self->_capabilitiesQuery = query;
    const quint64 generation = self->_ownerGeneration;
    std::optional<QStringList> capabilities;
    try {
        const QDBusMessage ask = notificationCall(QStringLiteral("GetCapabilities"));
        const QDBusMessage reply = co_await call(self->_options.connection, ask, self->_options.callTimeoutMs);
        capabilities = reply.arguments().isEmpty() ? QStringList() : reply.arguments().first().toStringList();
    } catch (...) {
        logCapabilitiesUnknown(describeException(std::current_exception()).text);
    }
    if (self) {
        if (self->_capabilitiesQuery == query)
            self->_capabilitiesQuery.reset();
        if (self->_ownerGeneration == generation && capabilities) {
            self->_capabilities = capabilities;
            ++self->_capabilitiesAsked;
        }
    }
    query->finish();
    co_return capabilities;
}

QCoro::Task<void> FreedesktopNotificationClient::_showOnServer(QPointer<FreedesktopNotificationClient> self, QString title,
                                                               QString body, QString payload)
{
    const QDBusConnection connection = self->_options.connection;
    const int timeout = self->_options.callTimeoutMs;
    // A notification that got no answer may never have reached the server (it was busy, or
    // its owner went): it goes once more, as the server that holds the name then reads it.
    // Seen twice is better than not seen.
    QDBusMessage reply;
    for (int sent = 1;; ++sent) {
        const std::optional<QStringList> capabilities = co_await _serverCapabilities(self);
        if (!self)
            throw AppError(QStringLiteral("the notification client is gone"));
        // A server that did not say is taken to read markup, as the common ones do: an escaped
        // character shown as its entity is better than a body that does not show at all.
        const bool markup = !capabilities || capabilities->contains(QStringLiteral("body-markup"));
        const quint64 asked = self->_capabilitiesAsked;
        QDBusMessage notify = notificationCall(QStringLiteral("Notify"));
        notify << self->_registration.appName << uint(0) << self->_registration.iconPath << title
               << (markup ? escapeMarkup(body) : body) << QStringList{kDefaultAction, self->_options.defaultActionLabel}
               << notifyHints(self->_registration) << int(-1);
        std::optional<QString> unanswered;
        try {
            reply = co_await call(connection, notify, timeout);
        } catch (const NoAnswer &e) {
            if (sent >= 2)
                throw;
            unanswered = e.text();
        }
        if (!self)
            co_return;
        if (!unanswered)
            break;
        logSentAgain(*unanswered);
        // The one that did not answer may have gone; whoever holds the name now is asked
        // (once, however many notifications it left unanswered).
        if (self->_capabilitiesAsked == asked)
            self->_capabilities.reset();
    }
    if (reply.arguments().isEmpty())
        throw AppError(QStringLiteral("the notification server gave no id"));
    self->_payloads.insert(reply.arguments().first().toUInt(), payload);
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
