#pragma once

// Small helpers every benchmark needs: waiting on the event loop, detaching a task whose
// failure the waits report, percentiles and the resident memory of a process.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::bench {

// Spins the event loop until the condition holds or ms pass.
inline bool waitUntil(const std::function<bool()> &condition, int ms, int sliceMs = 2)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// Runs the event loop as the program does (exec, not a busy processEvents loop) until the
// condition holds or ms pass; it is checked every pollMs (a millisecond). For timings where a busy loop
// would hide the cost of going back to sleep.
inline bool waitUntilIdle(const std::function<bool()> &condition, int ms, int pollMs = 1)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer t;
    t.start();
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            met = true;
            loop.quit();
        } else if (t.elapsed() > ms) {
            loop.quit();
        }
    });
    poll.start(pollMs);
    loop.exec();
    return met;
}

inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Failures show up as a missing result, which the waits report.
inline void runDetached(QCoro::Task<void> task)
{
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
    }(std::move(task));
}

// The value at fraction p of the sorted values, nearest rank (0.5 = the median).
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// A line of /proc/<pid>/status in KiB (this process by default), such as "VmRSS".
inline std::optional<qint64> statusKiB(const QByteArray &field, qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = field + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return std::nullopt;
}

// Resident set of a process in KiB (this process by default), from /proc.
inline std::optional<qint64> residentKiB(qint64 pid = 0) { return statusKiB("VmRSS", pid); }

// The most this process has held resident since the last resetPeak, in KiB; -1 when unknown.
inline qint64 peakKiB() { return statusKiB("VmHWM").value_or(-1); }
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The longest the event loop went without turning while this lives: the longest gap between
// two ticks of a 1 ms timer, the time since the last tick included.
class LoopGaps {
public:
    LoopGaps()
    {
        _clock.start();
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _tick.start(1);
    }
    [[nodiscard]] double longestMs() const { return double(std::max(_longest, _clock.nsecsElapsed() - _last)) / 1e6; }

private:
    QElapsedTimer _clock;
    QTimer _tick;
    qint64 _last = 0;
    qint64 _longest = 0;
};

} // namespace velmora::bench
