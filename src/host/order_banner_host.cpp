/*
 * Turns "show" and "dismiss" calls from the program into one banner window, and sends "clicked",
 * "dismissed" and "warning" back through the registered handler. The order id ties both directions
 * together: it is set once the window is visible and cleared by _hide before an answer goes out,
 * so one shown banner yields at most one "clicked" or "dismissed". A "warning" leaves the banner
 * and its order in place.
 */
#include "host/order_banner_host.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/error_info.h"
#include "host/order_banner_window.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcHost, "velmora.host.order-banner")

} // namespace

OrderBannerHost::OrderBannerHost(OrderBannerHostOptions options, QObject *parent)
    : OrderBannerChannel(parent)
    , _options(std::move(options))
{
    if (!_options.screen)
        _options.screen = [] { return QGuiApplication::primaryScreen(); };
    _warningTimer = _options.warningTimer ? _options.warningTimer() : nullptr;
    if (!_warningTimer)
        _warningTimer = std::make_unique<QtDebounceTimer>();
}

OrderBannerHost::~OrderBannerHost() = default;

OrderBannerWindow &OrderBannerHost::window() const
{
    // The signals are connected only where the window is made, so one click runs its slot once
    // however often this is called.
    if (!_window) {
        _window = std::make_unique<OrderBannerWindow>();
        auto *self = const_cast<OrderBannerHost *>(this);
        connect(_window.get(), &OrderBannerWindow::clicked, self, &OrderBannerHost::_onClicked);
        connect(_window.get(), &OrderBannerWindow::closeRequested, self, &OrderBannerHost::_onCloseRequested);
    }
    return *_window;
}

void OrderBannerHost::setMethodCallHandler(CallHandler handler)
{
    _handler = std::move(handler);
}

QCoro::Task<void> OrderBannerHost::invokeMethod(QString method, TextMap arguments)
{
    if (method == QLatin1String("show")) {
        _show(arguments);
        co_return;
    }
    if (method == QLatin1String("dismiss")) {
        // The id is copied because _hide clears the member before the id is sent. With no banner
        // up, the call does nothing.
        if (const std::optional<QString> orderId = _orderId) {
            _hide();
            _send(QStringLiteral("dismissed"), *orderId);
        }
        co_return;
    }
    throw AppError(QStringLiteral("the order banner has no method ") + method);
}

void OrderBannerHost::_show(const TextMap &arguments)
{
    // Checked before anything changes, so without a screen an earlier banner keeps its order and
    // its timer.
    QScreen *screen = _options.screen();
    if (!screen)
        throw AppError(QStringLiteral("the order banner has no screen to show on"));
    const QString orderId = arguments.value(QStringLiteral("orderId"));
    OrderBannerWindow &banner = window();
    banner.setTexts(arguments.value(QStringLiteral("title")), arguments.value(QStringLiteral("storeName")),
                      arguments.value(QStringLiteral("body")));
    banner.adjustSize();
    const QRect area = screen->availableGeometry();
    const QSize size = banner.size();
    banner.setScreen(screen);
    // QRect::bottom() is the last row inside the area, hence the + 1: with bottom 1039, margin 16
    // and height 100, y is 924 and 16 rows stay free below.
    banner.move(area.left() + _options.margin, area.bottom() + 1 - _options.margin - size.height());
    banner.show();
    banner.raise();
    if (!banner.isVisible()) {
        _hide();
        throw AppError(QStringLiteral("the order banner window did not become visible"));
    }
    // A replaced banner is not dismissed: the program dropped its order already.
    _orderId = orderId;
    _warningTimer->restart(_options.warningAfter, [this] { _onWaited(); });
    Q_EMIT bannerShown(orderId);
}

void OrderBannerHost::_hide()
{
    _warningTimer->cancel();
    _orderId.reset();
    // Tests the member rather than calling window(), which would build a window just to hide it.
    if (_window)
        _window->hide();
}

void OrderBannerHost::_onClicked()
{
    const std::optional<QString> orderId = _orderId;
    if (!orderId)
        return;
    // Hidden before the send: a handler that shows the next order at once would otherwise have its
    // new banner hidden.
    _hide();
    _send(QStringLiteral("clicked"), *orderId);
}

void OrderBannerHost::_onCloseRequested()
{
    const std::optional<QString> orderId = _orderId;
    if (!orderId)
        return;
    _hide();
    _send(QStringLiteral("dismissed"), *orderId);
}

void OrderBannerHost::_onWaited()
{
    if (_orderId)
        _send(QStringLiteral("warning"), *_orderId);
}

void OrderBannerHost::_send(const QString &method, const QString &orderId)
{
    if (!_handler)
        return;
    const QString label = QStringLiteral("order banner ") + method;
    auto report = [](const QString &what, const ErrorInfo &error) {
        qCWarning(lcHost).noquote() << what << "was answered with an error:" << error.text;
    };
    // Catches what the handler throws before it hands back a task; fireAndForget gets the same
    // report for the task itself.
    try {
        // Not awaited: the program answers a "warning" only when the sound has ended, and
        // the owner's clicks must reach it meanwhile.
        fireAndForget(_handler(method, QVariantMap{{QStringLiteral("orderId"), orderId}}), label, report);
    } catch (...) {
        report(label, describeException(std::current_exception()));
    }
}

std::unique_ptr<OrderBannerHost> makeOrderBannerHost(const QString &setting, OrderBannerHostOptions options)
{
    if (setting.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return nullptr;
    // An empty setting picks the window silently; "popup" would log the warning and get the window
    // too.
    if (!setting.trimmed().isEmpty() && setting.trimmed().compare(QLatin1String("window"), Qt::CaseInsensitive) != 0)
        qCWarning(lcHost).noquote() << "unknown order_banner setting" << setting << "- using the banner window";
    return std::make_unique<OrderBannerHost>(std::move(options));
}

} // namespace velmora
