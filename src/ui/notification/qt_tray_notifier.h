#pragma once

#include "core/services/notification/desktop_notification_client.h"

#include <QIcon>

#include <memory>

class QSystemTrayIcon;

namespace velmora {

// The system tray's message balloon as the notification fallback. The tray icon is made
// and shown only when a message needs it, and then kept.
class QtTrayNotifier final : public NotificationTray {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtTrayNotifier)
public:
    explicit QtTrayNotifier(QIcon icon, QObject *parent = nullptr);
    ~QtTrayNotifier() override;

    [[nodiscard]] bool isAvailable() const override;
    void showMessage(const QString &title, const QString &body) override;

private:
    QIcon _icon;
    std::unique_ptr<QSystemTrayIcon> _tray;
};

} // namespace velmora
