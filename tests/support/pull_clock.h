#pragma once

// The wheel's pull to refresh on a page, played on a clock the test moves: the notches of one
// pull are one pull however slowly a busy machine delivers them, and a new pull starts only
// when the test lets the wheel rest (or turns it downward).

#include "ui/widgets/pull_to_refresh.h"

#include <QApplication>
#include <QPointF>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace test_support {

class PullClock {
public:
    // Takes over the pulls under `page`; a page that builds new ones later is taken again with
    // `adopt`.
    explicit PullClock(QObject *page) { adopt(page); }

    // The number of pulls under `page` now on this clock.
    int adopt(QObject *page)
    {
        const QList<velmora::PullToRefresh *> pulls = page->findChildren<velmora::PullToRefresh *>();
        for (velmora::PullToRefresh *pull : pulls) {
            _restMs = std::max<qint64>(_restMs, pull->options().rest.count());
            pull->setElapsedSource([ms = _ms] { return *ms; });
        }
        return int(pulls.size());
    }

    // The wheel rests for as long as a pull's rest.
    void rest() { *_ms += _restMs; }

private:
    std::shared_ptr<qint64> _ms = std::make_shared<qint64>(0);
    qint64 _restMs = 0;
};

// Turns the wheel by `notches` notches over the viewport (upward, towards the top, when
// positive), one event after the other with nothing between them.
inline void turnWheel(QWidget *viewport, int notches, QPointF at = QPointF(-1, -1))
{
    if (at.x() < 0)
        at = QPointF(viewport->width() / 2.0, 40);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

} // namespace test_support
