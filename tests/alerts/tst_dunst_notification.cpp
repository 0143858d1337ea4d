// A real notification server: dunst on a virtual display and a private session bus. The
// program's new-order notification pops up (screens/dunst_popup.png), and invoking its
// action ("dunstctl action 0", what a click does) opens today's pending orders.

#include "support/app_fixture.h"
#include "app/app_window.h"
#include "app/dependencies.h"
#include "app/my_app.h"
#include "core/config/app_config.h"
#include "core/di/service_registry.h"
#include "core/services/notification/app_notification_service.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/services/websocket/websocket_manager.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/theme/theme_bloc.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include "alerts_test_support.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace alerts_test;
using namespace std::chrono_literals;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

QString dunstctl(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("dunstctl"), arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TstDunstNotification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void tapOpensThePendingOrders()
    {
        const QString display = qEnvironmentVariable("VELMORA_TEST_DUNST_DISPLAY");
        VELMORA_REQUIRE_SERVICE(!display.isEmpty(), "dunst on a virtual display");

        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        QTemporaryDir dir;
        test_support::useSimulatorConfig(sim, dir);

        ServiceRegistry registry;
        DependencyOptions options = test_support::preferencesIn(dir);
        QVERIFY(!errorOf(initDependencies(registry, options)));
        QVERIFY(!errorOf(registry.get<SecureStore>().write(QString::fromLatin1(TokenStorage::kTokenKey), sim.signIn())));
        TokenStorage *tokens = &registry.get<TokenStorage>();
        registry.get<AuthSession>().onSignedOut = [tokens] { return tokens->deleteToken(); };
        registry.get<AuthSession>().setHasToken(true);
        fireAndForget(registry.get<WebSocketManager>().init(), QStringLiteral("test socket"));

        auto window = std::make_unique<AppWindow>();
        window->resize(1100, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MyApp::Holders holders;
        holders.theme = std::make_unique<ThemeBloc>();
        holders.auth = registry.create<AuthBloc>();
        holders.profile = registry.create<ProfileCubit>();
        holders.activeStore = &registry.get<ActiveStoreCubit>();
        MyAppOptions appOptions;
        appOptions.pendingOrdersDelay = 10ms;
        QPointer<MyApp> app = new MyApp(std::move(holders), registry, appOptions);
        window->setRoot(app);
        QTRY_COMPARE_WITH_TIMEOUT(app->router().location(), QStringLiteral("/orders"), 10000);
        app->router().go(QStringLiteral("/settings"));
        QCOMPARE(app->router().location(), QStringLiteral("/settings"));

        AppNotificationService &notifications = registry.get<AppNotificationService>();
        QVERIFY(!errorOf(notifications.init()));
        QVERIFY(!errorOf(notifications.show(QStringLiteral("یک سفارش جدید ثبت شد"), QStringLiteral("ولمورا"))));
        QTRY_COMPARE_WITH_TIMEOUT(dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}), QStringLiteral("1"), 5000);
        QTest::qWait(300); // drawn

        QDir().mkpath(kScreens);
        QProcess shot;
        shot.start(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"),
                                              QStringLiteral("-crop"), QStringLiteral("460x180+820+0"),
                                              kScreens + QStringLiteral("/dunst_popup.png")});
        QVERIFY(shot.waitForFinished(10000));
        QCOMPARE(shot.exitCode(), 0);

        QSignalSpy bus(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted);
        dunstctl({QStringLiteral("action"), QStringLiteral("0")});
        QTRY_COMPARE_WITH_TIMEOUT(app->router().location(), QStringLiteral("/orders"), 5000);
        QTRY_VERIFY(std::any_of(bus.begin(), bus.end(), [](const QList<QVariant> &args) {
            return args.at(0).value<RealtimeUIEvent>().type == RealtimeUIEventType::openPendingOrders;
        }));

        window.reset();
        registry.reset();
    }
};

QTEST_MAIN(TstDunstNotification)
#include "tst_dunst_notification.moc"
