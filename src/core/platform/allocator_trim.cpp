/*
 * Decides when free heap memory goes back to the system. The interval timer and the one-shot retry
 * both end in beat(). It compares the time now with the last input noted by eventFilter(), then
 * trims or sets the retry.
 */
#include "core/platform/allocator_trim.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

AllocatorTrim::AllocatorTrim(std::chrono::milliseconds interval, QObject *parent)
    : AllocatorTrim(interval, Options{}, parent)
{
}

AllocatorTrim::AllocatorTrim(std::chrono::milliseconds interval, Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{
    _timer.setInterval(interval);
    _timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&_timer, &QTimer::timeout, this, &AllocatorTrim::beat);
    _timer.start();
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, &AllocatorTrim::beat);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void AllocatorTrim::beat()
{
    const qint64 now = _options.elapsed();
    // Kept across retries, so postponing a trim does not push its longestWait limit back.
    if (!_dueSinceMs)
        _dueSinceMs = now;
    const qint64 quiet = _options.quiet.count();
    const qint64 rested = _lastInputMs ? now - *_lastInputMs : quiet;
    if (rested >= quiet || now - *_dueSinceMs >= _options.longestWait.count()) {
        _dueSinceMs.reset();
        // An interval beat can trim while a retry is pending; left running, that retry would make
        // a new trim due.
        _retry.stop();
        _options.trim();
        return;
    }
    // With quiet at 1000 and input 300 ms ago, the retry comes in 700 ms.
    _retry.start(int(std::clamp<qint64>(quiet - rested, 1, quiet)));
}

bool AllocatorTrim::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        _lastInputMs = _options.elapsed();
        break;
    default:
        break;
    }
    // The base filter returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

bool AllocatorTrim::trimNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

} // namespace velmora
