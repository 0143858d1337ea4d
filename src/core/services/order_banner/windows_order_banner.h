#pragma once

#include "core/json/json.h"
#include "core/services/order_banner/order_banner_channel.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace velmora {

// One order for the banner: its order key as the id, the texts, and the order's event data
// for the click.
struct OrderBannerRequest {
    QString orderId;
    QString title;
    QString storeName;
    QString body;
    Json eventData = Json::object();
};

// The program's side of the host's order banner: asks the host to show or dismiss it and
// takes the owner's interactions ("clicked", "warning", "dismissed"). One banner per
// process, so everything is static; the program keeps the event data of the current
// banner only, so a click on a replaced banner does nothing.
class WindowsOrderBanner final {
public:
    using ClickHandler = std::function<QCoro::Task<void>(Json eventData)>;
    using OrderHandler = std::function<QCoro::Task<void>(QString orderId)>;

    static inline const QString channelName = QStringLiteral("owner/windows_order_banner");

    WindowsOrderBanner() = delete;

    // The host's end of the channel; none = the host has no handler for it, so every show
    // fails and new orders fall back to desktop notifications. A new host shows nothing yet:
    // the current banner is forgotten.
    static void attachChannel(OrderBannerChannel *channel);
    // Whether a host's banner is attached: none is when the owner chose no banner
    // (order_banner = none).
    [[nodiscard]] static bool isAttached();

    // Shows the order, replacing the banner shown. Throws the channel's error (after
    // forgetting the order again).
    static QCoro::Task<void> show(OrderBannerRequest request);
    // Closes the current banner; sends nothing while none is current. The order is
    // forgotten when the host answers "dismissed".
    static QCoro::Task<void> dismiss();

    // Set once by the root application; each also installs the call handler (once per host).
    static void setOnClick(ClickHandler handler);
    static void setOnWarning(OrderHandler handler);
    static void setOnDismiss(OrderHandler handler);

    [[nodiscard]] static std::optional<QString> currentOrderId();
    [[nodiscard]] static bool hasEventData(const QString &orderId);

    // The handler of the host's calls: waits for the callback before it answers.
    static QCoro::Task<void> handleHostCall(QString method, QVariant arguments);

private:
    static void _ensureHandler();
};

} // namespace velmora
