/*
 * Connects the order banner and the desktop notifications to the root widget, and supplies the
 * notification client and its registration data. Banner callbacks are set at once, whereas the tap
 * handler and the campaign monitor wait until the window has been shown. The callbacks hold the
 * root through a QPointer, since they can outlast it, but hold the registry's services by plain
 * address, so those must stay alive as long as the callbacks can run.
 */
#include "app/order_alerts.h"

#include "app/my_app.h"
#include "core/config/app_config.h"
#include "core/di/service_registry.h"
#include "core/services/notification/app_notification_service.h"
#include "core/services/notification/freedesktop_notification_client.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/order_banner/windows_order_interaction_controller.h"
#include "ui/notification/qt_tray_notifier.h"

#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>

namespace velmora {
namespace {

const QString kIcon = QStringLiteral(":/assets/icons/logo.svg");
// The label of a notification's default action: what a click on it does.
const QString kOpenAction = QStringLiteral("مشاهده");

// A task that is already complete, for callbacks that must return one when the root is gone.
QCoro::Task<void> nothing()
{
    co_return;
}

// Runs a task once, right after the watched widget was first shown and painted: the paint
// requested by the show is a posted event, delivered before the zero timer fires.
class AfterFirstFrame final : public QObject {
public:
    AfterFirstFrame(QWidget *watched, std::function<void()> task)
        : QObject(watched)
        , _task(std::move(task))
    {
        // The watched widget is also the parent, so if it is destroyed before showing, this object
        // goes with it and the task does not run.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Whichever of the two events comes first schedules the task; the flag and the removed
        // filter keep later ones from scheduling it again.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Paint) && _task && !_scheduled) {
            _scheduled = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                // Moved to a local first, so the member is already empty while the task runs.
                auto task = std::move(_task);
                _task = nullptr;
                task();
                deleteLater();
            });
        }
        // False lets the event carry on to the widget, which still has to show and paint itself.
        return false;
    }

private:
    std::function<void()> _task;
    bool _scheduled = false;
};

} // namespace

std::unique_ptr<DesktopNotificationClient> makeDesktopNotificationClient()
{
    FreedesktopNotificationOptions options;
    options.tray = std::make_shared<QtTrayNotifier>(QIcon(kIcon));
    options.defaultActionLabel = kOpenAction;
    return std::make_unique<FreedesktopNotificationClient>(std::move(options));
}

NotificationRegistration notificationRegistration(const AppConfig &config)
{
    return NotificationRegistration{config.notificationAppName, config.notificationAppId,
                                    config.notificationActivatorGuid, kIcon};
}

void wireOrderAlerts(MyApp &app, ServiceRegistry &registry)
{
    QPointer<MyApp> self(&app);
    if (registry.isRegistered<WindowsOrderInteractionController>()) {
        WindowsOrderInteractionController *controller = &registry.get<WindowsOrderInteractionController>();
        // The controller decides when to call the inner function; true makes the root skip its
        // offer to view the order and open the pending orders directly.
        WindowsOrderBanner::setOnClick([controller, self](Json data) {
            return controller->handleClick(std::move(data), [self](Json order) {
                return self ? self->handleNewOrderUI(std::move(order), true) : nothing();
            });
        });
        WindowsOrderBanner::setOnWarning([controller](QString orderId) { return controller->handleWarning(orderId); });
        WindowsOrderBanner::setOnDismiss([controller](QString orderId) { return controller->handleDismiss(orderId); });
    }
    if (registry.isRegistered<AppNotificationService>()) {
        AppNotificationService *notifications = &registry.get<AppNotificationService>();
        // No owner is needed here: the object is a child of the app and deletes itself after
        // running. The tap handler is set before the monitor starts.
        new AfterFirstFrame(&app, [notifications, self] {
            notifications->setOnNotificationTap([self](std::optional<QString> payload) {
                if (self)
                    self->openNotification(std::move(payload));
            });
            if (self)
                self->startCampaignMonitor();
        });
    }
}

} // namespace velmora
