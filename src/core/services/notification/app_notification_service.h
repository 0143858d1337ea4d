#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace velmora {

// Desktop notifications: the fallback alert for a new order the banner could not show,
// and how campaign notices are announced. A tap hands the notification's payload to the
// one tap handler.
class AppNotificationService {
public:
    using TapHandler = std::function<void(std::optional<QString> payload)>;

    virtual ~AppNotificationService() = default;

    // Registers the program with the platform's notifications; once, at start-up.
    virtual QCoro::Task<void> init() = 0;
    // One notification; the payload is "orders" when none is given. Throws the platform's error.
    virtual QCoro::Task<void> show(QString body, QString title, std::optional<QString> payload = std::nullopt) = 0;
    // Sets the tap handler and delivers a tap that arrived before it.
    virtual void setOnNotificationTap(TapHandler handler) = 0;
};

} // namespace velmora
