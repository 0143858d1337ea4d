#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// What "owner-update.ini" in a program folder names: its "Channel=" line and its "Build="
// line (none when the folder has no such file or the line is not a whole number above 0).
struct ProgramFolderIni {
    QString channel;
    std::optional<int> build;
};
[[nodiscard]] ProgramFolderIni readProgramFolderIni(const QString &folder);

// The build number this program runs as, as text. A program folder published whole carries
// the program of another build number: it runs as the build its own "owner-update.ini" names,
// so that the updater, the platform and the release notes all see the build it was published
// as and the next build is offered. Where no such file stands beside the program (the build
// tree, the tests) it is the number the build stamped. Read once.
[[nodiscard]] const QString &runningBuildText();

// The running version and build number.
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
