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

#include <fontconfig/fontconfig.h>

#include <thread>

namespace velmora {

int runApplication(int argc, char **argv)
{
    // Loading the system's font configuration (its XML files and the caches of every installed
    // font) is the largest single piece of work before the first frame and needs nothing of
    // Qt: it runs while the display connection is made. fontconfig makes its configuration
    // once, atomically, so a toolkit call that comes first only repeats the work.
    std::thread fontConfiguration([] { FcInit(); });
    VelmoraApplication app(argc, argv);
    fontConfiguration.join();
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
