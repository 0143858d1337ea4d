#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace velmora {

// Where a file dialog starts: the user's own folder of that kind (Documents, Pictures) when
// it exists, else the home folder. Never the working directory, which for a build the
// updater started is its own version folder.
[[nodiscard]] inline QString userFolder(QStandardPaths::StandardLocation kind)
{
    // The location is named even when nobody made the folder, and a dialog given a missing
    // folder falls back to the working directory.
    const QString folder = QStandardPaths::writableLocation(kind);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QDir::cleanPath(folder);
    return QDir::homePath();
}

} // namespace velmora
