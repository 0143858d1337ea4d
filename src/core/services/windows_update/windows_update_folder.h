#pragma once

#include "core/services/windows_update/windows_update_manifest.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

// Unpacks the verified archive into an existing, empty folder, taking exactly the
// manifest's files, then verifies the folder. Throws the first problem: an
// UpdateFormatError for a broken rule, the file system's or ZIP reader's error otherwise.
// What was written before a failure stays; the caller deletes the whole folder.
void extractWindowsUpdateArchive(const QString &archivePath, const QString &targetFolder,
                                 const WindowsUpdateManifest &manifest);

// Throws unless the folder holds exactly the manifest's files (no other entry, no link,
// nothing but regular files and their folders), each of the listed size and digest, and
// its "owner-update.ini" names the manifest's channel and build.
void verifyWindowsUpdateDirectory(const QString &folder, const WindowsUpdateManifest &manifest);

// The two above in a fresh background worker that gets copies of its arguments, so the
// window never waits for disk or hashing.
QCoro::Task<void> _extractInBackground(QString archivePath, QString targetFolder, WindowsUpdateManifest manifest);
QCoro::Task<void> _verifyInBackground(QString folder, WindowsUpdateManifest manifest);

// Deletes a file or folder with its content. A link is removed itself and never
// followed; nothing outside `root` is touched (a path that is not strictly inside it is
// refused with an AppError). Missing paths are fine.
void removeUpdatePath(const QString &path, const QString &root);

} // namespace velmora

namespace velmora {

// The SHA-256 of a file, computed in a background worker.
QCoro::Task<QString> sha256InBackground(QString path);

} // namespace velmora
