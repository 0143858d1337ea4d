#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

// The running version and build number, as the build stamped them.
class VersionService {
public:
    VersionService();
    // For tests: any version and build text.
    VersionService(QString version, QString buildNumber);

    QCoro::Task<QString> getVersion() const;
    // The build number as an integer; 0 when the build text is not a number.
    QCoro::Task<int> getBuildNumber() const;

private:
    QString _version;
    QString _buildNumber;
};

} // namespace velmora
