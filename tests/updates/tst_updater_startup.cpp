// Start-up's updater tasks after the first frame, with the real Linux channel: the waiting
// runner hears "ready", and a program not installed by the updater ends unconfigured, so the
// shell and the splash take the installer road. A forced update whose build the host could
// not install in place goes through the installer instead of the same dialog again.

#include "support/app_fixture.h"
#include "support/event_waits.h"
#include "app/app_window.h"
#include "app/dependencies.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "core/config/app_config.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "core/session/auth_session.h"
#include "core/theme/theme_bloc.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/updates/view/texts.h"
#include "features/updates/view/update_dialog.h"
#include "features/updates/view/windows_update_ready_dialog.h"
#include "host/linux_updater_channel.h"
#include "ui/theme/app_theme.h"

#include <owner_sim/simulator.h>

#include <QDir>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// Settings whose bootstrap forces build 47, with updates from the simulator's update host,
// signed with its key or with no update key at all.
void forceBuild47(owner_sim::Simulator &sim, const QTemporaryDir &dir, bool withUpdateKey)
{
    sim.setAppInfo({{"latest_version", 47}, {"force_update", true}});
    test_support::useSimulatorConfig(sim, dir);
    AppConfig config = AppConfig::current();
    config.manifestUrl = sim.updateManifestUrl().toString();
    config.updatePublicKey = withUpdateKey ? sim.updatePublicKey() : QString();
    config.updateCaFile = sim.updateCaFile();
    AppConfig::setCurrent(config);
}

// The host channel of build 42 as the updater installed it in `root`.
[[nodiscard]] std::function<std::unique_ptr<UpdaterChannel>()> installedIn(const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/versions/42"));
    QFile ini(root + QStringLiteral("/versions/42/owner-update.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("Channel=standard\nBuild=42\n");
    return [root] {
        LinuxUpdaterChannel::Settings host;
        host.updateRoot = root;
        host.programFolder = root + QStringLiteral("/versions/42");
        return std::unique_ptr<UpdaterChannel>(std::make_unique<LinuxUpdaterChannel>(host));
    };
}

// The window with the root application over it, as start-up shows them; no store holder: the
// forced update stops the program before any store.
[[nodiscard]] bool showProgram(AppWindow &window, ServiceRegistry &registry)
{
    window.resize(1100, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    MyApp::Holders holders;
    holders.theme = std::make_unique<ThemeBloc>();
    holders.auth = registry.create<AuthBloc>();
    holders.profile = registry.create<ProfileCubit>();
    window.setRoot(new MyApp(std::move(holders), registry));
    return true;
}

} // namespace

class TestUpdaterStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstFrameTellsTheRunnerAndInitializes()
    {
        QTemporaryDir dir;
        QLocalServer runner;
        QVERIFY(runner.listen(QStringLiteral("velmora-test-runner-%1").arg(QCoreApplication::applicationPid())));
        QByteArray heard;
        connect(&runner, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *socket = runner.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, this, [&heard, socket] { heard += socket->readAll(); });
        });
        qputenv(LinuxUpdaterChannel::kReadySocketVariable, runner.fullServerName().toUtf8());
        qputenv("LOCALAPPDATA", dir.path().toUtf8());

        AppConfig config;
        config.dataDir = dir.filePath(QStringLiteral("data"));
        config.secureStore = QStringLiteral("memory");
        config.apiHost = QStringLiteral("http://127.0.0.1:9");
        config.updateRoot = dir.filePath(QStringLiteral("root")); // this test program is not in it
        AppConfig::setCurrent(config);

        ServiceRegistry registry;
        AppWindow window;
        Startup startup(window, registry);
        QCoro::waitFor(startup.run());
        WindowsBackgroundUpdater &updater = registry.get<WindowsBackgroundUpdater>();
        QTRY_COMPARE(heard, QByteArray("ready\n"));
        QTRY_VERIFY(!updater.configured());
        QVERIFY(updater.root().isEmpty());
        qunsetenv(LinuxUpdaterChannel::kReadySocketVariable);
    }

    // A build without the update key cannot trust any installer or manifest: the forced dialog
    // says so before and after the tap, instead of "try again", and nothing is downloaded,
    // whether the program runs from an update root (the in-place road) or not.
    void aForcedUpdateWithoutAnUpdateKeySaysWhy_data()
    {
        QTest::addColumn<bool>("fromUpdateRoot");
        QTest::newRow("the installer road") << false;
        QTest::newRow("from an update root") << true;
    }

    void aForcedUpdateWithoutAnUpdateKeySaysWhy()
    {
        QFETCH(bool, fromUpdateRoot);
        applyAppTheme(*qApp);
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        QTemporaryDir dir;
        forceBuild47(sim, dir, false);
        DependencyOptions options = test_support::preferencesIn(dir);
        if (fromUpdateRoot)
            options.updaterChannel = installedIn(dir.filePath(QStringLiteral("root")));
        ServiceRegistry registry;
        QCoro::waitFor(initDependencies(registry, options));
        {
            AppWindow window;
            QVERIFY(showProgram(window, registry));

            QTRY_VERIFY_WITH_TIMEOUT(window.findChild<UpdateDialog *>(QStringLiteral("forced-update-dialog")), test_support::kEventWaitMs);
            if (fromUpdateRoot)
                QVERIFY(registry.get<WindowsBackgroundUpdater>().configured());
            auto *dialog = window.findChild<UpdateDialog *>(QStringLiteral("forced-update-dialog"));
            auto *message = dialog->findChild<QLabel *>(QStringLiteral("update-dialog-message"));
            QVERIFY(message && message->isVisible());
            QCOMPARE(message->text(), update_texts::noUpdateKey);
            auto *update = dialog->findChild<QPushButton *>(QStringLiteral("update-dialog-update"));
            QVERIFY(update);
            QTest::qWait(300);
            QTest::mouseClick(update, Qt::LeftButton);
            QTRY_VERIFY(update->isEnabled());
            QCOMPARE(message->text(), update_texts::noUpdateKey);
            QVERIFY(!dialog->findChild<QProgressBar *>(QStringLiteral("update-dialog-progress"))->isVisible());
            QVERIFY(!window.findChild<WindowsUpdateReadyDialog *>());
            QDir().mkpath(QStringLiteral(VELMORA_SCREENS_DIR));
            window.grab().save(QStringLiteral(VELMORA_SCREENS_DIR "/updates_forced_no_key%1.png")
                                   .arg(fromUpdateRoot ? QStringLiteral("_in_place") : QString()));
        }
        for (const owner_sim::LoggedRequest &request : sim.requestLog())
            QVERIFY2(!request.path.endsWith(QLatin1String(".zip")), qPrintable(request.path));
        registry.reset();
    }

    // The in-place dialog itself, if it is ever shown without a key, says why and offers no
    // retry that cannot succeed.
    void theReadyDialogWithoutAKeyOffersNoRetry()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("root"));
        std::unique_ptr<UpdaterChannel> channel = installedIn(root)();
        WindowsBackgroundUpdater::Settings settings;
        settings.manifestUrl = QUrl(QStringLiteral("https://127.0.0.1:9/owner-update.json"));
        WindowsBackgroundUpdater updater(*channel, settings);
        QCoro::waitFor(updater.initialize(42));
        QVERIFY(updater.configured());
        QCOMPARE(updater.stage(), WindowsBackgroundUpdateStage::error);
        WindowsUpdateReadyDialog dialog(updater, 47);
        dialog.QWidget::show();
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("windows-update-ready-text"))->text(), update_texts::noUpdateKey);
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("windows-update-ready-retry"))->isVisible());
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("windows-update-ready-restart"))->isVisible());
        QVERIFY(!dialog.findChild<QProgressBar *>(QStringLiteral("windows-update-ready-progress"))->isVisible());
    }

    void aForcedUpdateTheHostCouldNotInstallTakesTheInstallerRoad_data()
    {
        QTest::addColumn<bool>("recordedFailed");
        QTest::newRow("the switch to it was refused") << true;
        QTest::newRow("nothing failed") << false;
    }

    void aForcedUpdateTheHostCouldNotInstallTakesTheInstallerRoad()
    {
        QFETCH(bool, recordedFailed);
        applyAppTheme(*qApp);
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        QTemporaryDir dir;
        forceBuild47(sim, dir, true);
        // This build as the updater installed it, and what its runner recorded last time.
        const QString root = dir.filePath(QStringLiteral("root"));
        DependencyOptions options = test_support::preferencesIn(dir);
        options.updaterChannel = installedIn(root);
        if (recordedFailed) {
            QFile failed(root + QStringLiteral("/failed-build.txt"));
            QVERIFY(failed.open(QIODevice::WriteOnly));
            failed.write("47\n");
        }

        ServiceRegistry registry;
        QCoro::waitFor(initDependencies(registry, options));
        {
            AppWindow window;
            QVERIFY(showProgram(window, registry));

            QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QWidget *>(QStringLiteral("forced-update-dialog")), test_support::kEventWaitMs);
            QWidget *dialog = window.findChild<QWidget *>(QStringLiteral("forced-update-dialog"));
            QCOMPARE(qobject_cast<UpdateDialog *>(dialog) != nullptr, recordedFailed);
            QCOMPARE(qobject_cast<WindowsUpdateReadyDialog *>(dialog) != nullptr, !recordedFailed);
            if (recordedFailed) {
                auto *message = dialog->findChild<QLabel *>(QStringLiteral("update-dialog-message"));
                QVERIFY(message && message->isVisible());
                QCOMPARE(message->text(), update_texts::notInstalledForced);
                QDir().mkpath(QStringLiteral(VELMORA_SCREENS_DIR));
                QTest::qWait(300);
                window.grab().save(QStringLiteral(VELMORA_SCREENS_DIR "/updates_forced_not_installed.png"));
            }
            QCOMPARE(registry.get<WindowsBackgroundUpdater>().failedUpdateBuild(), recordedFailed ? 47 : 0);
        }
        registry.reset();
    }
};

QTEST_MAIN(TestUpdaterStartup)
#include "tst_updater_startup.moc"
