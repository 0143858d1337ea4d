#include "core/platform/allocator_trim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

AllocatorTrim::AllocatorTrim(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
{
    _timer.setInterval(interval);
    _timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&_timer, &QTimer::timeout, this, [] { trimNow(); });
    _timer.start();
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
