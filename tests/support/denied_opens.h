#pragma once

// A file that nobody can open for as long as this lives, root included: the kernel asks a
// fanotify listener of its own before each open of the file, and it answers no (as a
// security product or a failing network share does). The folder stays as it was: files
// beside it can be made, and the file itself renamed over or removed. Needs
// CAP_SYS_ADMIN (root, as under CI).

#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <thread>
#include <unistd.h>

// A test that needs files it can close to root skips without them, but under CI, which
// runs as root, that is a failure.
#define VELMORA_REQUIRE_DENIED_OPENS(denied)                                                                           \
    do {                                                                                                               \
        if (!(denied).isValid()) {                                                                                     \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL("no fanotify listener: run the test as root");                                                   \
            QSKIP("no fanotify listener (it needs root or CAP_SYS_ADMIN)");                                            \
        }                                                                                                              \
    } while (false)

namespace velmora::test {

class DeniedOpens {
public:
    explicit DeniedOpens(const QString &path)
        : _listener(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC))
        , _stop(::eventfd(0, EFD_CLOEXEC))
    {
        if (_listener < 0 || _stop < 0
            || ::fanotify_mark(_listener, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, QFile::encodeName(path).constData())
                   != 0)
            return;
        _thread = std::thread([this] { _answer(); });
    }
    ~DeniedOpens()
    {
        if (_thread.joinable()) {
            const uint64_t one = 1;
            (void)!::write(_stop, &one, sizeof one);
            _thread.join();
        }
        // Closing the listener lets every open it was asked about go ahead.
        for (const int fd : {_listener, _stop})
            if (fd >= 0)
                ::close(fd);
    }
    DeniedOpens(const DeniedOpens &) = delete;
    DeniedOpens &operator=(const DeniedOpens &) = delete;

    [[nodiscard]] bool isValid() const { return _thread.joinable(); }
    // The opens refused so far.
    [[nodiscard]] int denied() const { return _denied.load(); }

private:
    void _answer()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{_listener, POLLIN, 0}, {_stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            ssize_t size = ::read(_listener, buffer, sizeof buffer);
            if (size <= 0)
                continue;
            for (auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer); FAN_EVENT_OK(event, size);
                 event = FAN_EVENT_NEXT(event, size)) {
                if (event->mask & FAN_OPEN_PERM) {
                    // Counted before the answer lets the open return, so that the test sees it.
                    ++_denied;
                    const fanotify_response answer{event->fd, FAN_DENY};
                    (void)!::write(_listener, &answer, sizeof answer);
                }
                if (event->fd >= 0)
                    ::close(event->fd);
            }
        }
    }

    int _listener;
    int _stop;
    std::atomic<int> _denied{0};
    std::thread _thread;
};

} // namespace velmora::test
