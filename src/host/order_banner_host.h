#pragma once

#include "core/services/order_banner/order_banner_channel.h"
#include "core/utils/debounce_timer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace velmora {

class OrderBannerWindow;

struct OrderBannerHostOptions {
    // A banner left unclicked this long sends "warning", once.
    std::chrono::milliseconds warningAfter{20000};
    // Makes the wait for the warning; none = a QTimer (tests fire their own).
    std::function<std::unique_ptr<DebounceTimer>()> warningTimer;
    // The screen whose corner holds the banner; by default the primary screen.
    std::function<QScreen *()> screen;
    // Distance from the screen's work-area edges.
    int margin = 16;
};

// The host's end of the order-banner channel, in this process: one banner window, made
// once and kept hidden between orders, in the bottom corner at the start of a
// right-to-left screen. "show" replaces the banner shown; it stays until clicked, closed,
// dismissed or replaced. The host's calls to the program run side by side, so a click is
// delivered while the program is still answering an earlier "warning".
class OrderBannerHost final : public OrderBannerChannel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderBannerHost)
public:
    explicit OrderBannerHost(OrderBannerHostOptions options = {}, QObject *parent = nullptr);
    ~OrderBannerHost() override;

    QCoro::Task<void> invokeMethod(QString method, TextMap arguments) override;
    void setMethodCallHandler(CallHandler handler) override;

    // Made on first use: the host is there before the program, so its window is no part of
    // the program's start.
    [[nodiscard]] OrderBannerWindow &window() const;
    [[nodiscard]] std::optional<QString> shownOrderId() const { return _orderId; }

Q_SIGNALS:
    // The banner is on screen with this order.
    void bannerShown(const QString &orderId);

private:
    void _show(const TextMap &arguments);
    void _hide();
    void _onClicked();
    void _onCloseRequested();
    void _onWaited();
    void _send(const QString &method, const QString &orderId);

    OrderBannerHostOptions _options;
    mutable std::unique_ptr<OrderBannerWindow> _window;
    CallHandler _handler;
    std::optional<QString> _orderId;
    std::unique_ptr<DebounceTimer> _warningTimer;
};

// The host the `order_banner` setting names: "window" (the default) or "none", a host
// without a handler for the channel, so that every new order falls back to a desktop
// notification. An unknown value is taken as "window".
[[nodiscard]] std::unique_ptr<OrderBannerHost> makeOrderBannerHost(const QString &setting,
                                                                   OrderBannerHostOptions options = {});

} // namespace velmora
