#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>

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
    PullToRefresh(QAbstractScrollArea *area, Options options);

Q_SIGNALS:
    void triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *_area;
    Options _options;
    QElapsedTimer _sinceWheel;
    int _pulled = 0;
    bool _spent = false;
};

} // namespace velmora
