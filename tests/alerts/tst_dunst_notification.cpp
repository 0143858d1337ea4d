// A real notification server: dunst on a virtual display and a private session bus. The
// program's new-order notification pops up (screens/dunst_popup.png), and invoking its
// action ("dunstctl action 0", what a click does) opens today's pending orders.

#include "support/whole_app.h"
#include "core/services/notification/app_notification_service.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include "alerts_test_support.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>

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

        test_support::WholeApp a({.socket = true});
        MyAppOptions appOptions;
        appOptions.pendingOrdersDelay = 10ms;
        a.start({1100, 720}, appOptions);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), 10000);
        a.router().go(QStringLiteral("/settings"));
        QCOMPARE(a.router().location(), QStringLiteral("/settings"));

        AppNotificationService &notifications = a.registry.get<AppNotificationService>();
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
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), 5000);
        QTRY_VERIFY(std::any_of(bus.begin(), bus.end(), [](const QList<QVariant> &args) {
            return args.at(0).value<RealtimeUIEvent>().type == RealtimeUIEventType::openPendingOrders;
        }));
    }
};

QTEST_MAIN(TstDunstNotification)
#include "tst_dunst_notification.moc"
