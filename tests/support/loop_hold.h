#pragma once

// How long the window's event loop is held, told apart from a busy machine: the longest gap
// between two ticks of a 2 ms timer on the loop, less the time the loop's thread waited,
// runnable, for a CPU that other work of the machine held (the kernel's run-queue figure,
// /proc/thread-self/schedstat). What is left is the loop's own work and its waits on other
// threads (a lock, a semaphore), which is what holds a window, on any machine; where the
// kernel keeps no such figure the gap counts whole.
//
// Each tick may also ask a widget to be painted again, as a window that animates or scrolls
// is: what the painting waits for then holds the loop too.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace test_support {

class LoopHoldProbe {
public:
    explicit LoopHoldProbe(QWidget *repaint = nullptr)
        : _repaint(repaint)
        , _schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        _clock.start();
        _lastWaitNs = waitedNs();
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, [this] { sample(); });
        _tick.start(2);
    }
    ~LoopHoldProbe()
    {
        if (_schedstat >= 0)
            ::close(_schedstat);
    }
    LoopHoldProbe(const LoopHoldProbe &) = delete;
    LoopHoldProbe &operator=(const LoopHoldProbe &) = delete;

    // The longest hold so far in milliseconds, the one under way included.
    [[nodiscard]] double longestMs() const
    {
        const qint64 current = std::max<qint64>(0, (_clock.nsecsElapsed() - _lastNs) - (waitedNs() - _lastWaitNs));
        return double(std::max(_longestNs, current)) / 1e6;
    }

private:
    // Nanoseconds this thread has waited for a CPU so far; 0 where the kernel does not say.
    [[nodiscard]] qint64 waitedNs() const
    {
        if (_schedstat < 0)
            return 0;
        char text[96] = {};
        const ssize_t n = ::pread(_schedstat, text, sizeof text - 1, 0);
        if (n <= 0)
            return 0;
        char *end = nullptr;
        std::strtoll(text, &end, 10); // the time on a CPU, then the time waiting for one
        return std::strtoll(end, nullptr, 10);
    }

    void sample()
    {
        const qint64 now = _clock.nsecsElapsed();
        const qint64 waited = waitedNs();
        _longestNs = std::max(_longestNs, (now - _lastNs) - (waited - _lastWaitNs));
        _lastNs = now;
        _lastWaitNs = waited;
        if (_repaint)
            _repaint->update();
    }

    QPointer<QWidget> _repaint;
    const int _schedstat;
    QElapsedTimer _clock;
    QTimer _tick;
    qint64 _lastNs = 0;
    qint64 _lastWaitNs = 0;
    qint64 _longestNs = 0;
};

} // namespace test_support
