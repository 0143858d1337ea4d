#pragma once

#include <coroutine>

namespace velmora {

// Resumes `waiting` on the next turn of the event loop. For a wait whose object went away (a reply
// deleted with its network manager): the code after it runs once the destruction under way is
// over, and finds what went away gone (its QPointer null) rather than half destroyed. Whatever
// such a turn would deliver is delivered at the latest as the application object goes (see
// fire_and_forget.cpp), so that no coroutine is left suspended past the program's end.
void resumeOnNextTurn(std::coroutine_handle<> waiting);

// `co_await nextTurn()` lets the event loop run once in between, as a zero timer would, but is
// still delivered when no turn comes any more.
struct NextTurn {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const { resumeOnNextTurn(waiting); }
    void await_resume() const noexcept {}
};
[[nodiscard]] inline NextTurn nextTurn() { return {}; }

} // namespace velmora
