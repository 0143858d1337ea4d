/*
 * Settles which build number the program reports: a valid one from the ini file beside the program
 * wins over the compiled one. The default constructor copies that text, so a service made before
 * the application object exists keeps the compiled number.
 */
#include "core/services/windows_update/version_service.h"

#include "core/version.h"

#include <QCoreApplication>
#include <QFile>

namespace velmora {

ProgramFolderIni readProgramFolderIni(const QString &folder)
{
    ProgramFolderIni ini;
    QFile file(folder + QStringLiteral("/owner-update.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    bool buildRead = false;
    const QStringList lines = QString::fromUtf8(file.read(64 * 1024)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Channel="))) {
            ini.channel = line.mid(8);
        } else if (!buildRead && line.startsWith(QLatin1String("Build="))) {
            // Set before the number is parsed, so only the first Build line counts: "Build=x"
            // followed by "Build=7" leaves the build empty. For Channel the last line wins.
            buildRead = true;
            bool ok = false;
            const int build = line.mid(6).toInt(&ok);
            if (ok && build > 0)
                ini.build = build;
        }
    }
    return ini;
}

const QString &runningBuildText()
{
    static const QString compiled = QString::fromLatin1(kBuildNumber);
    // The program's folder is known once the application exists.
    if (!QCoreApplication::instance())
        return compiled;
    // Initialised on the first call after the application exists; the early return above leaves it
    // untouched, so a later call can still pick up the folder's build.
    static const QString text = [] {
        const std::optional<int> build = readProgramFolderIni(QCoreApplication::applicationDirPath()).build;
        return build ? QString::number(*build) : compiled;
    }();
    return text;
}

VersionService::VersionService()
    : VersionService(QString::fromLatin1(kAppVersion), runningBuildText())
{
}

VersionService::VersionService(QString version, QString buildNumber)
    : _version(std::move(version))
    , _buildNumber(std::move(buildNumber))
{
}

QCoro::Task<QString> VersionService::getVersion() const
{
    QString copy = _version;
    co_return copy;
}

QCoro::Task<int> VersionService::getBuildNumber() const
{
    bool ok = false;
    const int number = _buildNumber.trimmed().toInt(&ok);
    co_return ok ? number : 0;
}

} // namespace velmora
