#include "core/services/windows_update/version_service.h"

#include "core/version.h"

namespace velmora {

VersionService::VersionService()
    : VersionService(QString::fromLatin1(kAppVersion), QString::fromLatin1(kBuildNumber))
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
