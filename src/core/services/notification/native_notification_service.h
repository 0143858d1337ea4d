#pragma once

#include "core/services/notification/app_notification_service.h"
#include "core/services/notification/desktop_notification_client.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// The desktop notifications over the platform's notification client. A tap that comes
// before the root application set its handler is kept (the last one) and delivered when
// the handler is set.
class NativeNotificationService final : public AppNotificationService {
public:
    // Microseconds since the epoch; notification ids are made from it.
    using MicrosecondClock = std::function<qint64()>;

    NativeNotificationService(DesktopNotificationClient &plugin, NotificationRegistration registration,
                              MicrosecondClock clock = {});

    QCoro::Task<void> init() override;
    QCoro::Task<void> show(QString body, QString title, std::optional<QString> payload = std::nullopt) override;
    void setOnNotificationTap(TapHandler handler) override;

    // What the platform reports for a tapped notification.
    void handleTap(std::optional<QString> payload);

    // The current time in microseconds modulo 2147483647: a non-negative 32-bit id.
    [[nodiscard]] qint64 nextId() const;
    [[nodiscard]] bool hasPendingTap() const { return _hasPendingTap; }
    [[nodiscard]] const std::optional<QString> &pendingPayload() const { return _pendingPayload; }

private:
    DesktopNotificationClient &_plugin;
    NotificationRegistration _registration;
    MicrosecondClock _clock;
    TapHandler _onTap;
    bool _hasPendingTap = false;
    std::optional<QString> _pendingPayload;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The service the registry holds for AppNotificationService, over the platform's client.
[[nodiscard]] std::unique_ptr<AppNotificationService> getNotificationService(DesktopNotificationClient &plugin,
                                                                              NotificationRegistration registration);

} // namespace velmora
