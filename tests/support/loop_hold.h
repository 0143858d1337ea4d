#pragma once

// How long the window's event loop is held, told apart from a busy machine: the longest gap
// between two ticks of a 2 ms timer on the loop, less the time the loop's thread waited,
// runnable, for a CPU that other work of the machine held (the kernel's run-queue figure,
// /proc/thread-self/schedstat). What is left is the loop's own work and its waits on other
// threads (a lock, a semaphore), which is what holds a window, on any machine; where the
// kernel keeps no such figure the gap counts whole.
//
// Qt's painting splits large conversions and scalings over thread pools and waits for them; on a
// busy machine those threads wait for a CPU too, and the loop waits with them. So of the time the
// loop's thread slept within a gap, as much as a pool thread of the process waited for a CPU in
// it is not counted either: never more than the loop slept, so the loop's own work always counts,
// and a pool thread that works (a picture decoding where painting waits for it) counts in full.
//
// Each tick may also ask a widget to be painted again, as a window that animates or scrolls
// is: what the painting waits for then holds the loop too.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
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
        , _ownTask(QString::number(::gettid()))
    {
        _clock.start();
        _last = read(_schedstat);
        findPoolThreads();
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, [this] { sample(); });
        _tick.start(2);
    }
    ~LoopHoldProbe()
    {
        if (_schedstat >= 0)
            ::close(_schedstat);
        for (const PoolThread &t : std::as_const(_pool))
            ::close(t.fd);
    }
    LoopHoldProbe(const LoopHoldProbe &) = delete;
    LoopHoldProbe &operator=(const LoopHoldProbe &) = delete;

    // The longest hold so far in milliseconds, the one under way included.
    [[nodiscard]] double longestMs() const
    {
        const Sched now = read(_schedstat);
        const qint64 current = std::max<qint64>(0, (_clock.nsecsElapsed() - _lastNs) - (now.waitNs - _last.waitNs));
        return double(std::max(_longestNs, current)) / 1e6;
    }

private:
    struct Sched {
        qint64 cpuNs = 0;  // time on a CPU so far
        qint64 waitNs = 0; // time waiting, runnable, for one
    };
    struct PoolThread {
        int fd = -1;
        qint64 waitNs = 0;
    };

    // What the kernel says of a thread; nothing where it does not.
    [[nodiscard]] static Sched read(int fd)
    {
        Sched s;
        if (fd < 0)
            return s;
        char text[96] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n <= 0)
            return s;
        char *end = nullptr;
        s.cpuNs = std::strtoll(text, &end, 10);
        s.waitNs = std::strtoll(end, nullptr, 10);
        return s;
    }

    // The pool threads of the process (Qt's and the program's own), looked for now and then as
    // pools start threads and let them go.
    void findPoolThreads()
    {
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            if (task == _ownTask || _pool.contains(task))
                continue;
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Thread (pooled)"))
                continue;
            const QByteArray path = QStringLiteral("/proc/self/task/%1/schedstat").arg(task).toLocal8Bit();
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                _pool.insert(task, {fd, read(fd).waitNs});
        }
    }

    // The longest a pool thread waited for a CPU since the last tick.
    [[nodiscard]] qint64 poolWaitNs()
    {
        qint64 longest = 0;
        for (auto it = _pool.begin(); it != _pool.end();) {
            char probe = 0;
            if (::pread(it->fd, &probe, 1, 0) != 1) { // the thread has ended
                ::close(it->fd);
                it = _pool.erase(it);
                continue;
            }
            const qint64 waited = read(it->fd).waitNs;
            longest = std::max(longest, waited - it->waitNs);
            it->waitNs = waited;
            ++it;
        }
        return longest;
    }

    void sample()
    {
        const qint64 now = _clock.nsecsElapsed();
        const Sched own = read(_schedstat);
        const qint64 gap = now - _lastNs;
        const qint64 waited = own.waitNs - _last.waitNs;
        const qint64 slept = std::max<qint64>(0, gap - waited - (own.cpuNs - _last.cpuNs));
        const qint64 held = gap - waited - std::min(slept, poolWaitNs());
        _longestNs = std::max(_longestNs, held);
        _lastNs = now;
        _last = own;
        if (++_ticks % 25 == 0)
            findPoolThreads();
        if (_repaint)
            _repaint->update();
    }

    QPointer<QWidget> _repaint;
    const int _schedstat;
    const QString _ownTask;
    QHash<QString, PoolThread> _pool;
    QElapsedTimer _clock;
    QTimer _tick;
    qint64 _lastNs = 0;
    Sched _last;
    qint64 _longestNs = 0;
    int _ticks = 0;
};

} // namespace test_support
