#pragma once

#include "core/async/completion.h"
#include "core/services/notification/desktop_notification_client.h"
#include "core/utils/clock.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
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
    // A notification the server has left unanswered this long, while it answered nothing
    // else either, is sent once more. Whether a server runs is asked with this time-out, and
    // no notification waits longer than this to learn what the server reads.
    int callTimeoutMs = 5000;
    // How long each call of a notification waits for its answer at all: it fails only when
    // none of its calls was answered.
    int answerTimeoutMs = 30000;
    // How long a notification waits for a server to take the name again when the one it went
    // to left without answering, or the name had no owner (a server restarting).
    int serverReturnMs = 10000;
    // What the server's silence is measured on; tests move their own.
    ElapsedSource elapsed = steadyElapsed();
};

// Desktop notifications through the freedesktop notification server on the session bus
// (org.freedesktop.Notifications): Notify with the program's name and icon and a
// "default" action, the body escaped when the server reads markup in it. Whether a server
// owns the name is asked once and then followed on the bus, and its capabilities are
// asked once a server (again when another program takes the name), so that a burst of
// alerts costs the server one call each; notifications go out side by side. A server
// works through a burst at its own pace, so a notification counts as unanswered only once
// the server has answered nothing for the call time-out; it is then sent once more, and
// whichever call is answered first delivers it. One that found no server (it left, or is
// restarting) waits for the next one to take the name. The server's id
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
    // The notifications waiting for a server to take the name.
    [[nodiscard]] int waitingForServer() const { return _waitingForServer; }

    // "&", "<" and ">" as entities: a body shown as plain text by a server that reads markup.
    [[nodiscard]] static QString escapeMarkup(const QString &text);

private Q_SLOTS:
    void _onActionInvoked(uint id, const QString &action);
    void _onNotificationClosed(uint id, uint reason);

private:
    struct Delivery;

    void _onOwnerChanged(const QString &newOwner);
    // The server that holds the name answered a call it was given then.
    void _noteAnswer(quint64 generation);
    // One call of a notification; its end is reported into the delivery.
    void _send(const std::shared_ptr<Delivery> &delivery, const QDBusMessage &notify);
    void _onNotifyEnded(const std::shared_ptr<Delivery> &delivery, quint64 generation, const QDBusMessage &reply);
    // Waits until a server holds the name (one that took it after `stale`, when given): false
    // when none did within the return time.
    static QCoro::Task<bool> _awaitServer(QPointer<FreedesktopNotificationClient> self, std::optional<quint64> stale);
    // Whether a server owns the name: known, or asked once for every caller waiting.
    static QCoro::Task<bool> _hasServer(QPointer<FreedesktopNotificationClient> self);
    // The server's capabilities, asked once for every caller waiting; none when the server
    // did not say, or has not yet said within the call time-out.
    static QCoro::Task<std::optional<QStringList>> _serverCapabilities(QPointer<FreedesktopNotificationClient> self);
    void _askCapabilities();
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
    // When the server that held the name left: notifications wait this long for the next.
    std::optional<QDeadlineTimer> _serverReturn;
    std::shared_ptr<Completion> _serverArrived = std::make_shared<Completion>();
    int _waitingForServer = 0;
    // The last answer of the name's current owner, on `_options.elapsed`.
    std::optional<qint64> _lastAnswerAt;
    // The current owner's answer about what it reads: a list, or none when it answered that
    // it does not say.
    std::optional<std::optional<QStringList>> _capabilities;
    quint64 _capabilitiesAsked = 0; // raised with every answer kept in _capabilities
    std::shared_ptr<Completion> _ownerQuery;
    std::shared_ptr<Completion> _capabilitiesQuery;
    QDeadlineTimer _capabilitiesDeadline;
};

} // namespace velmora
