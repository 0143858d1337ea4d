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
    , _window(std::make_unique<OrderBannerWindow>())
{
    if (!_options.screen)
        _options.screen = [] { return QGuiApplication::primaryScreen(); };
    _warningTimer.setSingleShot(true);
    _warningTimer.setInterval(_options.warningAfter);
    connect(&_warningTimer, &QTimer::timeout, this, &OrderBannerHost::_onWaited);
    connect(_window.get(), &OrderBannerWindow::clicked, this, &OrderBannerHost::_onClicked);
    connect(_window.get(), &OrderBannerWindow::closeRequested, this, &OrderBannerHost::_onCloseRequested);
}

OrderBannerHost::~OrderBannerHost() = default;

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
    QScreen *screen = _options.screen();
    if (!screen)
        throw AppError(QStringLiteral("the order banner has no screen to show on"));
    const QString orderId = arguments.value(QStringLiteral("orderId"));
    _window->setTexts(arguments.value(QStringLiteral("title")), arguments.value(QStringLiteral("storeName")),
                      arguments.value(QStringLiteral("body")));
    _window->adjustSize();
    const QRect area = screen->availableGeometry();
    const QSize size = _window->size();
    _window->setScreen(screen);
    _window->move(area.left() + _options.margin, area.bottom() + 1 - _options.margin - size.height());
    _window->show();
    _window->raise();
    if (!_window->isVisible()) {
        _hide();
        throw AppError(QStringLiteral("the order banner window did not become visible"));
    }
    // A replaced banner is not dismissed: the program dropped its order already.
    _orderId = orderId;
    _warningTimer.start();
    Q_EMIT bannerShown(orderId);
}

void OrderBannerHost::_hide()
{
    _warningTimer.stop();
    _orderId.reset();
    _window->hide();
}

void OrderBannerHost::_onClicked()
{
    const std::optional<QString> orderId = _orderId;
    if (!orderId)
        return;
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
    if (!setting.trimmed().isEmpty() && setting.trimmed().compare(QLatin1String("window"), Qt::CaseInsensitive) != 0)
        qCWarning(lcHost).noquote() << "unknown order_banner setting" << setting << "- using the banner window";
    return std::make_unique<OrderBannerHost>(std::move(options));
}

} // namespace velmora
