#pragma once

#include "core/utils/debounce_timer.h"

// A debounce timer the test fires by hand; it remembers how often it was
// restarted.
class ManualTimer final : public velmora::DebounceTimer {
public:
  struct Record {
    int restarts = 0;
    std::chrono::milliseconds interval{0};
    std::function<void()> fire;
  };
  explicit ManualTimer(std::shared_ptr<Record> record)
      : _r(std::move(record)) {}
  void restart(std::chrono::milliseconds interval,
               std::function<void()> fire) override {
    ++_r->restarts;
    _r->interval = interval;
    _r->fire = std::move(fire);
  }
  void cancel() override { _r->fire = nullptr; }
  [[nodiscard]] bool isActive() const override { return bool(_r->fire); }

private:
  std::shared_ptr<Record> _r;
};

// Fires a running wait; false when none runs.
inline bool fire(const std::shared_ptr<ManualTimer::Record> &r) {
  if (!r->fire)
    return false;
  auto f = std::exchange(r->fire, nullptr);
  f();
  return true;
}
