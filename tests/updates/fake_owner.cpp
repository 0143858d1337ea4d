// A stand-in for a version's velmora-owner in the updater runner's tests: appends
// "<build> <mode>" to $FAKE_OWNER_LOG, then says "ready" through the real Linux updater
// channel ("ready"), exits at once without it ("quit"), or stays silent ("silent").

#include "host/linux_updater_channel.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <QCoro/QCoroTask>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString build = args.value(1);
    const QString mode = args.value(2);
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
    velmora::LinuxUpdaterChannel channel({});
    QCoro::waitFor(channel.invokeMethod(QStringLiteral("ready"), QVariant()));
    return 0;
}
