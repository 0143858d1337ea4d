#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace velmora {

// The one-shot timer of the coalesced refresh, behind an interface so that tests can
// fire it themselves instead of waiting.
class RefreshTimer {
public:
    virtual ~RefreshTimer() = default;

    // Starts (or restarts) the timer; onFire runs once when it expires.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onFire) = 0;
    virtual void cancel() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

class QtRefreshTimer final : public RefreshTimer {
public:
    QtRefreshTimer();

    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override;
    void cancel() override;
    [[nodiscard]] bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _onFire;
};

} // namespace velmora
