#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace velmora {

// What the program registers itself with: the platform's notification settings.
struct NotificationRegistration {
    QString appName;
    QString appId;
    QString activatorGuid;
    // A file the notification server can read, or an icon name.
    QString iconPath;
};

// The platform's desktop-notification client: shows one notification with a payload and
// reports the payload of a tapped one.
class DesktopNotificationClient {
public:
    using TapCallback = std::function<void(std::optional<QString> payload)>;

    virtual ~DesktopNotificationClient() = default;

    virtual QCoro::Task<void> initialize(NotificationRegistration registration, TapCallback onTap) = 0;
    virtual QCoro::Task<void> show(qint64 id, QString title, QString body, QString payload) = 0;
};

// A system tray that can show a message balloon: the fallback where no notification
// server runs. Made by the widget layer.
class NotificationTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    virtual void showMessage(const QString &title, const QString &body) = 0;

Q_SIGNALS:
    void messageClicked();
};

} // namespace velmora
