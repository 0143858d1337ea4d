#include "app/bootstrap.h"

#include "app/app_window.h"
#include "app/startup.h"
#include "app/velmora_application.h"
#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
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
        AppWindow window;
        Startup startup(window, sl);
        QTimer::singleShot(0, &window, [&startup] { fireAndForget(startup.run(), QStringLiteral("start-up")); });
        code = app.exec();
    }
    // Services may hold Qt objects: they go before the application object.
    sl.reset();
    return code;
}

} // namespace velmora
