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
#include "support/event_waits.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace alerts_test;
using namespace std::chrono_literals;
using test_support::kEventWaitMs;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

// What dunstctl prints, once it has ended (a busy machine may take a while to start it).
QString dunstctl(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("dunstctl"), arguments);
    if (!p.waitForFinished(kEventWaitMs) || p.exitStatus() != QProcess::NormalExit)
        qWarning() << "dunstctl" << arguments << "did not end:" << p.errorString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The task's error, or none; it must end (the bound is a hang guard only).
std::optional<QString> ended(QCoro::Task<void> task)
{
    return errorOf(std::move(task), kEventWaitMs);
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
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), kEventWaitMs);
        a.router().go(QStringLiteral("/settings"));
        QCOMPARE(a.router().location(), QStringLiteral("/settings"));

        AppNotificationService &notifications = a.registry.get<AppNotificationService>();
        QVERIFY(!ended(notifications.init()));
        QVERIFY(!ended(notifications.show(QStringLiteral("یک سفارش جدید ثبت شد"), QStringLiteral("ولمورا"))));
        QTRY_COMPARE_WITH_TIMEOUT(dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}), QStringLiteral("1"), kEventWaitMs);
        QTest::qWait(300); // drawn

        QDir().mkpath(kScreens);
        QProcess shot;
        shot.start(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"),
                                              QStringLiteral("-crop"), QStringLiteral("460x180+820+0"),
                                              kScreens + QStringLiteral("/dunst_popup.png")});
        QVERIFY(shot.waitForFinished(kEventWaitMs));
        QCOMPARE(shot.exitCode(), 0);

        QSignalSpy bus(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted);
        dunstctl({QStringLiteral("action"), QStringLiteral("0")});
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), kEventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(bus.begin(), bus.end(), [](const QList<QVariant> &args) {
            return args.at(0).value<RealtimeUIEvent>().type == RealtimeUIEventType::openPendingOrders;
        }), kEventWaitMs);
    }

    // A burst: 50 new-order notifications at once, as 50 alerts in a second make them, to a
    // server that answers each more slowly than the one before (dunst draws its whole stack
    // anew for every one). Every one of them reaches dunst; each body is the order's own
    // here, so that none stacks on another and each can be told apart in dunst's history.
    void burstOfFiftyReachesTheServer()
    {
        const QString display = qEnvironmentVariable("VELMORA_TEST_DUNST_DISPLAY");
        VELMORA_REQUIRE_SERVICE(!display.isEmpty(), "dunst on a virtual display");
        const auto count = [](const char *what) { return dunstctl({QStringLiteral("count"), QString::fromLatin1(what)}).toInt(); };
        // Every notification dunst holds: shown, waiting for room, or closed into its history
        // (which has room for all of them, tests/support/dunstrc).
        const auto held = [&count] { return count("displayed") + count("waiting") + count("history"); };
        const int before = held();

        test_support::WholeApp a({.signedIn = false});
        AppNotificationService &notifications = a.registry.get<AppNotificationService>();
        QVERIFY(!ended(notifications.init()));
        constexpr int kBurst = 50;
        QList<std::shared_ptr<Outcome>> shows;
        for (int i = 1; i <= kBurst; ++i)
            shows.append(track(notifications.show(QStringLiteral("سفارش %1").arg(i), QStringLiteral("ولمورا"))));
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(shows.begin(), shows.end(), [](const auto &s) { return s->done; }), kEventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(held() >= before + kBurst, kEventWaitMs);

        // Into the history, where each one's body can be read.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            dunstctl({QStringLiteral("close-all")});
            return count("displayed") + count("waiting") == 0;
        }(), kEventWaitMs);
        const QJsonDocument history = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}).toUtf8());
        QSet<QString> bodies;
        for (const QJsonValue &entry : history.object().value(QStringLiteral("data")).toArray().at(0).toArray())
            bodies.insert(entry.toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("data")).toString());
        QStringList missing;
        for (int i = 1; i <= kBurst; ++i)
            if (!bodies.contains(QStringLiteral("سفارش %1").arg(i)))
                missing << QString::number(i);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("never reached dunst: ") + missing.join(u' ')));
        for (const auto &show : std::as_const(shows))
            QVERIFY2(!show->error, qPrintable(show->error.value_or(QString())));
    }
};

QTEST_MAIN(TstDunstNotification)
#include "tst_dunst_notification.moc"
