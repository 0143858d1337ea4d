#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace velmora {

// A restartable one-shot. Holders take one in their constructor, so tests can
// fire it at will instead of waiting the real interval.
class DebounceTimer {
public:
  virtual ~DebounceTimer() = default;
  // Cancels a running wait and starts a new one; `fire` runs once when it
  // elapses.
  virtual void restart(std::chrono::milliseconds interval,
                       std::function<void()> fire) = 0;
  virtual void cancel() = 0;
  [[nodiscard]] virtual bool isActive() const = 0;
};

class QtDebounceTimer final : public DebounceTimer {
public:
  QtDebounceTimer() {
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      if (auto fire = std::exchange(_fire, nullptr))
        fire();
    });
  }

  void restart(std::chrono::milliseconds interval,
               std::function<void()> fire) override {
    _fire = std::move(fire);
    _timer.start(interval);
  }
  void cancel() override {
    _timer.stop();
    _fire = nullptr;
  }
  [[nodiscard]] bool isActive() const override { return _timer.isActive(); }

private:
  QTimer _timer;
  std::function<void()> _fire;
};

} // namespace velmora
