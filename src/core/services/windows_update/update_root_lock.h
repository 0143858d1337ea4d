#pragma once

#include <QString>

namespace velmora {

// The exclusive lock on the update root's "download.lock", shared with every other process
// that prepares or switches versions in that root (a second instance, the updater runner).
// flock, not QLockFile: the lock goes with the process when it dies, so no stale lock file
// blocks the next start. The file is created on first use and never deleted.
class UpdateRootLock final {
public:
    UpdateRootLock() = default;
    ~UpdateRootLock() { release(); }
    UpdateRootLock(const UpdateRootLock &) = delete;
    UpdateRootLock &operator=(const UpdateRootLock &) = delete;

    // Takes the lock without waiting; throws UpdateStateError when another holder has it and
    // AppError when the file cannot be opened.
    void take(const QString &root);
    void release();
    [[nodiscard]] bool held() const { return _fd >= 0; }

private:
    int _fd = -1;
};

} // namespace velmora
