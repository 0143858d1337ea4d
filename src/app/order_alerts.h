#pragma once

#include "core/services/notification/desktop_notification_client.h"

#include <memory>

namespace velmora {

class MyApp;
class ServiceRegistry;
struct AppConfig;

// The platform's desktop-notification client: the freedesktop server on the session bus,
// with the system tray as its fallback.
[[nodiscard]] std::unique_ptr<DesktopNotificationClient> makeDesktopNotificationClient();
// The registration values of the settings, with the program's icon.
[[nodiscard]] NotificationRegistration notificationRegistration(const AppConfig &config);

// The root application's part of the order alerts: the banner's click, warning and
// dismissal go to the interaction controller at once; the notification tap handler is set
// after the root's first frame, so a tap during start-up waits for it.
void wireOrderAlerts(MyApp &app, ServiceRegistry &registry);

} // namespace velmora
