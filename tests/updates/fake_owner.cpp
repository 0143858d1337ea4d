// A stand-in for a version's velmora-owner in the updater runner's tests: appends
// "<build> <mode>" to $FAKE_OWNER_LOG, then says "ready" through the real Linux updater
// channel ("ready"), exits at once without it ("quit"), or stays silent ("silent").
// "ready-held" says "ready" and ends while the runner (its pid in the file that
// $FAKE_OWNER_RUNNER_PID_FILE names) is held stopped, and lets it go on half a second later:
// the runner then finds the build ended and its word unread at the same moment, as a busy
// machine may let it find them. "held" stays silent until the file that $FAKE_OWNER_RELEASE
// names exists, then ends. "build" prints the build number the program runs as, read
// from its own folder, and ends.

#include "core/services/windows_update/version_service.h"
#include "host/linux_updater_channel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <QCoro/QCoroTask>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString build = args.value(1);
    const QString mode = args.value(2);
    if (build == QLatin1String("build")) {
        std::printf("%s\n", qPrintable(velmora::runningBuildText()));
        return 0;
    }
    QFile log(qEnvironmentVariable("FAKE_OWNER_LOG"));
    if (log.open(QIODevice::Append)) {
        log.write((build + QLatin1Char(' ') + mode + QLatin1Char('\n')).toUtf8());
        log.close();
    }
    if (mode == QLatin1String("quit"))
        return 3;
    if (mode == QLatin1String("silent")) {
        QThread::sleep(20);
        return 0;
    }
    if (mode == QLatin1String("held")) {
        const QString release = qEnvironmentVariable("FAKE_OWNER_RELEASE");
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(release) && clock.elapsed() < 300000)
            QThread::msleep(20);
        return 0;
    }
    qint64 runner = 0;
    if (mode == QLatin1String("ready-held")) {
        QFile pidFile(qEnvironmentVariable("FAKE_OWNER_RUNNER_PID_FILE"));
        QElapsedTimer clock;
        clock.start();
        while (runner <= 0 && clock.elapsed() < 20000) {
            if (pidFile.open(QIODevice::ReadOnly)) {
                runner = pidFile.readAll().trimmed().toLongLong();
                pidFile.close();
            }
            if (runner <= 0)
                QThread::msleep(20);
        }
        if (runner <= 0 || ::kill(pid_t(runner), SIGSTOP) != 0)
            return 4;
        // Stopped for certain before the word is written.
        const auto stopped = [runner] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(runner));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            return close > 0 && (line.mid(close + 2, 1) == "T" || line.mid(close + 2, 1) == "t");
        };
        clock.restart();
        while (!stopped() && clock.elapsed() < 10000)
            QThread::msleep(10);
    }
    velmora::LinuxUpdaterChannel channel({});
    QCoro::waitFor(channel.invokeMethod(QStringLiteral("ready"), QVariant()));
    if (runner > 0)
        QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.5; kill -CONT %1").arg(runner)});
    return 0;
}
