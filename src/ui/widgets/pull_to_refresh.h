#pragma once

#include "core/utils/clock.h"

#include <QObject>

#include <chrono>
#include <optional>

class QAbstractScrollArea;

namespace velmora {

// The desktop's pull to refresh on a scrolled page: the wheel turned on upward past the top of
// the content. One pull makes one reload however long the wheel keeps turning; the next pull
// starts when the wheel rested for `rest`, turned downward, or a touchpad began a new scroll.
// The wheel turns that pull are kept from the page's parents.
class PullToRefresh final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The wheel angle (in eighths of a degree, 120 a notch) past the top that reloads.
        int distance = 240;
        std::chrono::milliseconds rest{400};
    };

    explicit PullToRefresh(QAbstractScrollArea *area);
    PullToRefresh(QAbstractScrollArea *area, Options options, ElapsedSource elapsed = steadyElapsed());

    [[nodiscard]] const Options &options() const { return _options; }
    // The clock the wheel's rest is measured on. A page makes its pulls itself; a test of the
    // page moves the clock of each.
    void setElapsedSource(ElapsedSource elapsed);

Q_SIGNALS:
    void triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *_area;
    Options _options;
    ElapsedSource _elapsed;
    std::optional<qint64> _lastWheelMs;
    int _pulled = 0;
    bool _spent = false;
};

} // namespace velmora
