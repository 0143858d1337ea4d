#pragma once

#include <QDateTime>

#include <functional>

namespace velmora {

// Time-based rules read the time through this, so tests can move it.
using Clock = std::function<QDateTime()>;

[[nodiscard]] inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

} // namespace velmora
