/*
 * Copies a bundled resource to a path under the cache folder that mirrors its resource path, and
 * returns that path. A copy with the same bytes is reused; otherwise a new one is written under a
 * temporary name and moved into place.
 */
#include "core/utils/resource_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

QString resourceAsFile(const QString &resource)
{
    if (resource.isEmpty() || !resource.startsWith(QLatin1Char(':')))
        return resource;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty())
        return {};
    // ":/assets/sounds/alert.mp3" -> <cache>/resources/assets/sounds/alert.mp3
    const QString target = dir + QStringLiteral("/resources") + resource.mid(1);
    QFile in(resource);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    QFile existing(target);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return target;
    // Closed before the replacement below, since Windows does not let an open file be removed.
    existing.close();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return {};
    // Written beside and renamed, so a reader never sees half a file.
    const QString partial = target + QStringLiteral(".part");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        out.remove();
        return {};
    }
    out.close();
    // QFile::rename does not overwrite, so the old copy has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return {};
    }
    return target;
}

} // namespace velmora
