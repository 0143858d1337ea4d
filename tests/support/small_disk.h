#pragma once

// The small file system that small-disk-run.sh mounts for a test: filled until
// the kernel refuses more data for want of space (a full disk, which refuses
// root too), then freed.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/statvfs.h>
#include <unistd.h>

// A test that needs the small disk skips without one, but under CI, which runs
// as root, that is a failure.
#define VELMORA_REQUIRE_SMALL_DISK()                                                                                   \
    do {                                                                                                               \
        if (qEnvironmentVariable("VELMORA_TEST_SMALL_DISK").isEmpty()) {                                               \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL("no small disk: run the test through small-disk-run.sh as root");                                \
            QSKIP("no small disk (small-disk-run.sh needs a private mount "                                            \
                  "namespace: root or CAP_SYS_ADMIN)");                                                                \
        }                                                                                                              \
    } while (false)

namespace velmora::test {

class SmallDisk {
public:
    SmallDisk()
        : _root(qEnvironmentVariable("VELMORA_TEST_SMALL_DISK"))
        , _dir(std::make_unique<QTemporaryDir>(_root + QStringLiteral("/test-XXXXXX")))
    {
    }
    ~SmallDisk() { free(); }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    [[nodiscard]] bool isValid() const { return !_root.isEmpty() && _dir->isValid(); }
    // A path in a folder of this test's own on the small disk.
    [[nodiscard]] QString filePath(const QString &name) const { return _dir->filePath(name); }

    // Writes a filler until no byte more fits; true once the file system has no
    // block left.
    [[nodiscard]] bool fill()
    {
        const QByteArray path = (_root + QStringLiteral("/filler")).toLocal8Bit();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char block[65536] = {};
        for (qsizetype size : {qsizetype(sizeof block), qsizetype(1)})
            while (::write(fd, block, size_t(size)) > 0) {}
        const bool full = errno == ENOSPC;
        ::close(fd);
        struct statvfs fs {};
        return full && ::statvfs(path.constData(), &fs) == 0 && fs.f_bavail == 0;
    }
    void free() { QFile::remove(_root + QStringLiteral("/filler")); }

private:
    QString _root;
    std::unique_ptr<QTemporaryDir> _dir;
};

} // namespace velmora::test
