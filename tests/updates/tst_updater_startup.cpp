// Start-up's updater tasks after the first frame, with the real Linux channel: the waiting
// runner hears "ready", and a program not installed by the updater ends unconfigured, so the
// shell and the splash take the installer road.

#include "app/app_window.h"
#include "app/startup.h"
#include "core/config/app_config.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "host/linux_updater_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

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
};

QTEST_MAIN(TestUpdaterStartup)
#include "tst_updater_startup.moc"
