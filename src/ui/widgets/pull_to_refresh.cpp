#include "ui/widgets/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora {

PullToRefresh::PullToRefresh(QAbstractScrollArea *area)
    : PullToRefresh(area, Options{})
{
}

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, Options options, ElapsedSource elapsed)
    : QObject(area)
    , _area(area)
    , _options(options)
    , _elapsed(std::move(elapsed))
{
    area->viewport()->installEventFilter(this);
}

void PullToRefresh::setElapsedSource(ElapsedSource elapsed)
{
    _elapsed = std::move(elapsed);
    // A time read on the old clock means nothing on the new one: the next turn starts a pull.
    _lastWheelMs.reset();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the viewport's last events come while the area is being destroyed, when
    // it is no longer a scroll area to ask for its viewport.
    if (event->type() != QEvent::Wheel || watched != _area->viewport())
        return QObject::eventFilter(watched, event);
    const auto *wheel = static_cast<QWheelEvent *>(event);
    const qint64 now = _elapsed();
    const bool resting = !_lastWheelMs || now - *_lastWheelMs >= _options.rest.count();
    _lastWheelMs = now;
    const int dy = wheel->angleDelta().y();
    if (dy <= 0 || _area->verticalScrollBar()->value() > _area->verticalScrollBar()->minimum()) {
        _pulled = 0;
        if (dy < 0)
            _spent = false;
        return QObject::eventFilter(watched, event);
    }
    if (resting || wheel->phase() == Qt::ScrollBegin) {
        _pulled = 0;
        _spent = false;
    }
    if (_spent)
        return true;
    _pulled += dy;
    if (_pulled >= _options.distance) {
        _pulled = 0;
        _spent = true;
        Q_EMIT triggered();
        // A reload that rebuilds the page runs inside the signal: the rest counts from its end,
        // so the wheel still turning meanwhile is the same pull, not a new one.
        _lastWheelMs = _elapsed();
    }
    return true;
}

} // namespace velmora
