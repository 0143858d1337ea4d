#include "app/bootstrap.h"

#include "app/app_window.h"
#include "app/startup.h"
#include "app/velmora_application.h"
#include "core/async/fire_and_forget.h"
#include "core/config/app_config.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "core/di/service_registry.h"
#include "host/order_banner_host.h"
#include "ui/theme/app_theme.h"

#include <QTimer>

namespace velmora {

int runApplication(int argc, char **argv)
{
    VelmoraApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Velmora Owner"));
    app.setOrganizationName(QStringLiteral("Velmora"));
    applyAppTheme(app);

    int code = 0;
    {
        // The host's order banner is there before the program starts, as on the desktop host.
        const std::unique_ptr<OrderBannerHost> banner = makeOrderBannerHost(AppConfig::current().orderBanner);
        WindowsOrderBanner::attachChannel(banner.get());
        AppWindow window;
        Startup startup(window, sl);
        QTimer::singleShot(0, &window, [&startup] { fireAndForget(startup.run(), QStringLiteral("start-up")); });
        code = app.exec();
        WindowsOrderBanner::attachChannel(nullptr);
    }
    // Services may hold Qt objects: they go before the application object.
    sl.reset();
    return code;
}

} // namespace velmora
