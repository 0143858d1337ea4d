/*
 * Keeps one process-wide record of the current banner and carries calls both ways over the
 * attached channel. show() stores the order's event data and asks the host to display it; the
 * host's calls come back through handleHostCall(), which updates the record and then awaits the
 * matching callback. Channel and callbacks may be set in either order, since both paths install
 * the call handler.
 */
#include "core/services/order_banner/windows_order_banner.h"

#include "core/utils/error_info.h"

#include <QPointer>

#include <map>

namespace velmora {
namespace {

struct BannerState {
    // Turns null by itself when the channel object is destroyed, after which show() fails as if
    // none were attached.
    QPointer<OrderBannerChannel> channel;
    std::optional<QString> currentOrderId;
    std::map<QString, Json> eventsByOrderId;
    WindowsOrderBanner::ClickHandler onClick;
    WindowsOrderBanner::OrderHandler onWarning;
    WindowsOrderBanner::OrderHandler onDismiss;
    // Stays true when the channel changes; attachChannel() reads it to install the handler on the
    // next channel.
    bool handlerRegistered = false;
};

BannerState &state()
{
    static BannerState s;
    return s;
}

AppError noHandler()
{
    return AppError(QStringLiteral("the host has no handler for the channel ") + WindowsOrderBanner::channelName);
}

QCoro::Task<void> answerHostCall(QString method, QVariant arguments)
{
    return WindowsOrderBanner::handleHostCall(std::move(method), std::move(arguments));
}

} // namespace

void WindowsOrderBanner::attachChannel(OrderBannerChannel *channel)
{
    BannerState &s = state();
    // Attaching the same channel again keeps the current banner and its event data.
    if (s.channel == channel)
        return;
    s.channel = channel;
    s.currentOrderId.reset();
    s.eventsByOrderId.clear();
    if (s.handlerRegistered && channel)
        channel->setMethodCallHandler(answerHostCall);
}

bool WindowsOrderBanner::isAttached() { return state().channel != nullptr; }

void WindowsOrderBanner::_ensureHandler()
{
    BannerState &s = state();
    if (s.handlerRegistered)
        return;
    // Set even while no channel is attached: the flag then records that attachChannel() has a
    // handler to install.
    s.handlerRegistered = true;
    if (s.channel)
        s.channel->setMethodCallHandler(answerHostCall);
}

void WindowsOrderBanner::setOnClick(ClickHandler handler)
{
    state().onClick = std::move(handler);
    _ensureHandler();
}

void WindowsOrderBanner::setOnWarning(OrderHandler handler)
{
    state().onWarning = std::move(handler);
    _ensureHandler();
}

void WindowsOrderBanner::setOnDismiss(OrderHandler handler)
{
    state().onDismiss = std::move(handler);
    _ensureHandler();
}

std::optional<QString> WindowsOrderBanner::currentOrderId()
{
    return state().currentOrderId;
}

bool WindowsOrderBanner::hasEventData(const QString &orderId)
{
    return state().eventsByOrderId.count(orderId) != 0;
}

QCoro::Task<void> WindowsOrderBanner::show(OrderBannerRequest request)
{
    BannerState &s = state();
    // Showing B while A is current drops A's data here, so a late click on A finds nothing to
    // open. Showing A again just overwrites its entry below.
    if (s.currentOrderId && *s.currentOrderId != request.orderId)
        s.eventsByOrderId.erase(*s.currentOrderId);
    // Recorded before the host is called, because a click or dismissal may come in while the call
    // is still awaited.
    s.currentOrderId = request.orderId;
    s.eventsByOrderId[request.orderId] = request.eventData;
    const OrderBannerChannel::TextMap arguments{{QStringLiteral("orderId"), request.orderId},
                                                {QStringLiteral("title"), request.title},
                                                {QStringLiteral("storeName"), request.storeName},
                                                {QStringLiteral("body"), request.body}};
    try {
        if (!s.channel)
            throw noHandler();
        const QString method = QStringLiteral("show");
        co_await s.channel->invokeMethod(method, arguments);
    } catch (...) {
        BannerState &after = state();
        after.eventsByOrderId.erase(request.orderId);
        // Another show() may have run during the wait. If A fails after B became current, only A's
        // data goes and B stays current.
        if (after.currentOrderId == request.orderId)
            after.currentOrderId.reset();
        throw;
    }
}

QCoro::Task<void> WindowsOrderBanner::dismiss()
{
    BannerState &s = state();
    // Tested before the channel, so dismissing with nothing shown succeeds even without a host.
    // The record is left as it is here; the host's "dismissed" call clears it.
    if (!s.currentOrderId)
        co_return;
    if (!s.channel)
        throw noHandler();
    const QString method = QStringLiteral("dismiss");
    const OrderBannerChannel::TextMap none;
    co_await s.channel->invokeMethod(method, none);
}

QCoro::Task<void> WindowsOrderBanner::handleHostCall(QString method, QVariant arguments)
{
    const bool known = method == QLatin1String("clicked") || method == QLatin1String("warning")
                       || method == QLatin1String("dismissed");
    // An unknown method ends normally, which the host receives as an empty answer, not as an
    // error.
    if (!known)
        co_return;
    if (arguments.typeId() != QMetaType::QVariantMap && arguments.typeId() != QMetaType::QVariantHash)
        throw AppError(QStringLiteral("the order banner's %1 call came without an argument map").arg(method));
    const QString orderId = arguments.toMap().value(QStringLiteral("orderId")).toString();
    BannerState &s = state();

    if (method == QLatin1String("clicked")) {
        std::optional<Json> data;
        // The data is taken out before the callback runs, so a second click on the same order does
        // not open it again. It is used up even when no click callback is set.
        if (auto it = s.eventsByOrderId.find(orderId); it != s.eventsByOrderId.end()) {
            data = std::move(it->second);
            s.eventsByOrderId.erase(it);
        }
        if (s.currentOrderId == orderId)
            s.currentOrderId.reset();
        if (data && s.onClick) {
            // The copy keeps the callable and its captures alive through the wait, even if
            // setOnClick() replaces the stored one meanwhile.
            const ClickHandler onClick = s.onClick;
            co_await onClick(std::move(*data));
        }
        co_return;
    }
    if (method == QLatin1String("warning")) {
        // A warning for a replaced order is ignored. A valid one leaves the record untouched, so
        // the banner can still be clicked or dismissed afterwards.
        if (s.currentOrderId != orderId || !s.onWarning)
            co_return;
        const OrderHandler onWarning = s.onWarning;
        co_await onWarning(orderId);
        co_return;
    }
    s.eventsByOrderId.erase(orderId);
    if (s.currentOrderId == orderId)
        s.currentOrderId.reset();
    // Unlike a warning, a dismissal reaches its callback even when its order is not the current
    // one.
    if (s.onDismiss) {
        const OrderHandler onDismiss = s.onDismiss;
        co_await onDismiss(orderId);
    }
}

} // namespace velmora
