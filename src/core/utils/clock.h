#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace velmora {

// Time-based rules read the time through this, so tests can move it.
using Clock = std::function<QDateTime()>;

[[nodiscard]] inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

// Monotonic milliseconds, for rules that measure a span rather than read the time of day;
// tests move their own.
using ElapsedSource = std::function<qint64()>;

[[nodiscard]] inline ElapsedSource steadyElapsed()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace velmora
