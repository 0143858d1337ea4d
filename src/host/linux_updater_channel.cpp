/*
 * Answers the updater's method calls on Linux: who this program is, that it has started, and that
 * it should hand over to another build. The answers rest on the folder layout, where each build
 * runs from root/versions/build. _configuration checks that layout and returns an invalid QVariant
 * when it does not hold, and _activate relies on the same check before it starts the runner.
 * Failures are thrown as AppError to whoever awaits invokeMethod.
 */
#include "host/linux_updater_channel.h"

#include "core/services/windows_update/version_service.h"
#include "core/utils/error_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <QCoro/QCoroLocalSocket>

namespace velmora {

LinuxUpdaterChannel::LinuxUpdaterChannel(Settings settings, QObject *parent)
    : UpdaterChannel(parent)
    , _settings(std::move(settings))
{
    // Fields left empty are filled from the running process; values given by the caller stay as
    // they are.
    if (_settings.programFolder.isEmpty())
        _settings.programFolder = QCoreApplication::applicationDirPath();
    if (_settings.readySocket.isEmpty())
        _settings.readySocket = qEnvironmentVariable(kReadySocketVariable);
    if (_settings.processId == 0)
        _settings.processId = QCoreApplication::applicationPid();
    if (!_settings.quit)
        _settings.quit = [] { QCoreApplication::quit(); };
}

QCoro::Task<QVariant> LinuxUpdaterChannel::invokeMethod(QString method, QVariant argument)
{
    if (method == QLatin1String("configuration")) {
        QVariant answer = _configuration();
        co_return answer;
    }
    if (method == QLatin1String("ready")) {
        co_await _ready();
        co_return QVariant();
    }
    if (method == QLatin1String("activate")) {
        // toInt gives 0 for an unusable argument, so only the flag tells a bad value from a
        // number.
        bool ok = false;
        const int build = argument.toInt(&ok);
        if (!ok)
            throw AppError(QStringLiteral("activate needs a build number"));
        _activate(build);
        co_return QVariant();
    }
    throw AppError(QStringLiteral("Unknown updater method %1").arg(method));
}

QVariant LinuxUpdaterChannel::_configuration() const
{
    if (_settings.updateRoot.isEmpty())
        return QVariant();
    // The canonical path resolves symbolic links, so both sides compare as real folders; it is
    // empty when the path does not exist.
    const QString versions = QFileInfo(_settings.updateRoot + QStringLiteral("/versions")).canonicalFilePath();
    const QFileInfo program(_settings.programFolder);
    const QString folder = program.canonicalFilePath();
    // Only a build the updater installed runs from its own version folder.
    if (versions.isEmpty() || folder.isEmpty() || QFileInfo(folder).path() != versions)
        return QVariant();
    // The build is read as the running build number is, so that the two always agree.
    const ProgramFolderIni ini = readProgramFolderIni(folder);
    // Compared as text: a folder named 42 needs build 42 in its ini, and neither 41 there nor a
    // folder named 042 passes.
    if (!ini.build || QString::number(*ini.build) != QFileInfo(folder).fileName())
        return QVariant();
    // _activate reads root and build back by these keys.
    return QVariantMap{{QStringLiteral("channel"), ini.channel},
                       {QStringLiteral("build"), *ini.build},
                       {QStringLiteral("root"), QDir::cleanPath(_settings.updateRoot)}};
}

QCoro::Task<void> LinuxUpdaterChannel::_ready()
{
    // Started by hand or by the desktop: nobody waits.
    if (_settings.readySocket.isEmpty())
        co_return;
    QLocalSocket socket;
    socket.connectToServer(_settings.readySocket);
    // Awaited, so the event loop keeps running during the wait of up to five seconds.
    const bool connected = co_await qCoro(socket).waitForConnected(std::chrono::milliseconds(5000));
    if (!connected)
        throw AppError(QStringLiteral("The updater is not listening: %1").arg(socket.errorString()));
    socket.write("ready\n");
    co_await qCoro(socket).waitForBytesWritten(std::chrono::milliseconds(5000));
    socket.disconnectFromServer();
}

// Starts the runner first and asks for the quit only if that worked, so a failed start leaves the
// program running. The quit is queued for the event loop, which lets this call return first.
void LinuxUpdaterChannel::_activate(int build)
{
    const QVariant configuration = _configuration();
    if (!configuration.isValid())
        throw AppError(QStringLiteral("This program was not installed by the updater"));
    const QVariantMap map = configuration.toMap();
    // Taken from the running version's own folder, not from the one being activated.
    const QString runner = QFileInfo(_settings.programFolder).canonicalFilePath() + QStringLiteral("/velmora-updater");
    // Going from build 42 to 43 passes --build 43 and --previous 42.
    const QStringList arguments{QStringLiteral("--root"), map.value(QStringLiteral("root")).toString(),
                                QStringLiteral("--build"), QString::number(build),
                                QStringLiteral("--previous"), QString::number(map.value(QStringLiteral("build")).toInt()),
                                QStringLiteral("--wait-pid"), QString::number(_settings.processId)};
    if (!QProcess::startDetached(runner, arguments, map.value(QStringLiteral("root")).toString()))
        throw AppError(QStringLiteral("Cannot start %1").arg(runner));
    // The runner waits for this process to end before it switches versions.
    QTimer::singleShot(0, qApp, _settings.quit);
}

} // namespace velmora
