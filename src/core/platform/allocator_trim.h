#pragma once

#include "core/utils/clock.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

// Hands the C allocator's free memory back to the system now and then. Over a day of orders
// the program builds and closes panels, receipts and pages by the thousand; what they free stays
// in glibc's arenas between the pieces still in use, so the resident memory grows while the
// memory in use does not. A trim returns those free pages; it holds the allocator (and so the
// window) for up to a few tens of milliseconds, so a due trim waits for a moment without the
// owner's hand on the mouse or keys (at most `longestWait`), not to land on a tap.
class AllocatorTrim final : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds quiet{1000};
        std::chrono::milliseconds longestWait{std::chrono::minutes(1)};
        ElapsedSource elapsed = steadyElapsed();
        std::function<void()> trim = [] { trimNow(); };
    };

    explicit AllocatorTrim(std::chrono::milliseconds interval, QObject *parent = nullptr);
    AllocatorTrim(std::chrono::milliseconds interval, Options options, QObject *parent = nullptr);

    // Returns the allocator's free pages to the system at once; false where the C library has
    // no such call.
    static bool trimNow();

    // The beat: the trim is due; it runs now when the owner's hand has rested for `quiet`,
    // else once it has (checked again when the rest would be over).
    void beat();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Options _options;
    QTimer _timer;
    QTimer _retry;
    std::optional<qint64> _lastInputMs;
    std::optional<qint64> _dueSinceMs;
};

} // namespace velmora
