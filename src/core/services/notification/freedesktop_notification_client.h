#pragma once

#include "core/async/completion.h"
#include "core/services/notification/desktop_notification_client.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace velmora {

struct FreedesktopNotificationOptions {
    QDBusConnection connection = QDBusConnection::sessionBus();
    // Where no server owns the notification name; none = no fallback.
    std::shared_ptr<NotificationTray> tray;
    // The label of the notification's default action (what a click on it does).
    QString defaultActionLabel;
    // Calls to the bus give up after this long; a notification that got no answer in that
    // time is sent once more.
    int callTimeoutMs = 5000;
};

// Desktop notifications through the freedesktop notification server on the session bus
// (org.freedesktop.Notifications): Notify with the program's name and icon and a
// "default" action, the body escaped when the server reads markup in it. Whether a server
// owns the name is asked once and then followed on the bus, and its capabilities are
// asked once a server (again when another program takes the name), so that a burst of
// alerts costs the server one call each; notifications go out side by side, and one that
// got no answer is sent once more. The server's id
// of each notification maps to its payload until the server reports it closed; the
// default action of a known id is a tap. Signals are taken only from the owner of the
// notification name. Where no server owns the name, the tray's message balloon stands in;
// where neither exists, show fails (initialising never needs either: nothing registers
// with a freedesktop server beforehand).
class FreedesktopNotificationClient final : public QObject, public DesktopNotificationClient {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FreedesktopNotificationClient)
public:
    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    static constexpr const char *kInterface = "org.freedesktop.Notifications";

    explicit FreedesktopNotificationClient(FreedesktopNotificationOptions options, QObject *parent = nullptr);
    ~FreedesktopNotificationClient() override;

    QCoro::Task<void> initialize(NotificationRegistration registration, TapCallback onTap) override;
    QCoro::Task<void> show(qint64 id, QString title, QString body, QString payload) override;

    // The notifications the server still shows, by the server's id.
    [[nodiscard]] int openNotifications() const { return int(_payloads.size()); }

    // "&", "<" and ">" as entities: a body shown as plain text by a server that reads markup.
    [[nodiscard]] static QString escapeMarkup(const QString &text);

private Q_SLOTS:
    void _onActionInvoked(uint id, const QString &action);
    void _onNotificationClosed(uint id, uint reason);

private:
    void _onOwnerChanged(const QString &newOwner);
    // Whether a server owns the name: known, or asked once for every caller waiting.
    static QCoro::Task<bool> _hasServer(QPointer<FreedesktopNotificationClient> self);
    // The server's capabilities, asked once for every caller waiting; none when the server
    // did not say.
    static QCoro::Task<std::optional<QStringList>> _serverCapabilities(QPointer<FreedesktopNotificationClient> self);
    static QCoro::Task<void> _showOnServer(QPointer<FreedesktopNotificationClient> self, QString title, QString body,
                                           QString payload);
    void _showOnTray(const QString &title, const QString &body, const QString &payload);

    FreedesktopNotificationOptions _options;
    NotificationRegistration _registration;
    TapCallback _onTap;
    bool _listening = false;
    QHash<uint, QString> _payloads;
    std::optional<QString> _trayPayload;
    QDBusServiceWatcher *_owners = nullptr;
    // Raised whenever the name changes hands: an answer asked of the previous owner is stale.
    quint64 _ownerGeneration = 0;
    std::optional<bool> _serverOwned;
    std::optional<QStringList> _capabilities;
    quint64 _capabilitiesAsked = 0; // raised with every answer kept in _capabilities
    std::shared_ptr<Completion> _ownerQuery;
    std::shared_ptr<Completion> _capabilitiesQuery;
};

} // namespace velmora
