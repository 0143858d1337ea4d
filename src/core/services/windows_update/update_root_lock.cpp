/*
 * Holds an exclusive flock on a file in the update root for as long as the descriptor stays open;
 * a failed take leaves nothing held.
 */
#include "core/services/windows_update/update_root_lock.h"

#include "core/services/windows_update/update_errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora {

void UpdateRootLock::take(const QString &root)
{
    // A flock belongs to one open of the file, so a lock still held here would make the second
    // open below fail as busy.
    release();
    const QByteArray path = QFile::encodeName(root + QStringLiteral("/download.lock"));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        throw AppError(QStringLiteral("Cannot open the update lock: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            throw UpdateRootBusy(QStringLiteral("Another process is preparing an update"));
        throw AppError(QStringLiteral("Cannot lock the update root: %1").arg(QString::fromLocal8Bit(std::strerror(why))));
    }
    _fd = fd;
}

void UpdateRootLock::release()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

} // namespace velmora
