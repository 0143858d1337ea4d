#pragma once

#include <memory>

namespace velmora {

// A mark of an object's life that a coroutine can keep past it. A coroutine of an object that is
// no QObject (a repository, a service) may resume after the object went, when a request it awaited
// ended with its network manager: it watches the object's lifetime before the wait and, expired,
// touches nothing of the object after it. (A QObject's own QPointer does the same.)
class Lifetime {
public:
    Lifetime() = default;
    // A copy belongs to another object, with a life of its own.
    Lifetime(const Lifetime &) {}
    Lifetime &operator=(const Lifetime &) { return *this; }

    [[nodiscard]] std::weak_ptr<const void> watch() const { return _alive; }

private:
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

} // namespace velmora
