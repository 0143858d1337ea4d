#pragma once

namespace test_support {

// How long a test waits for something that must come (an answer, a page, a list laid out): long
// enough that only a hang reaches it, also under the sanitizers on a busy two-core machine, so
// that the end of the wait is never a verdict on the machine's speed. (A check that something
// does not happen is no such wait.)
inline constexpr int kEventWaitMs = 60'000;

} // namespace test_support
