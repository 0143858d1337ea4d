#pragma once

namespace test_support {

// How long a test waits for something that must come (an answer, a page, a list laid out): long
// enough that only a hang reaches it, also under the sanitizers on a busy two-core machine, so
// that the end of the wait is never a verdict on the machine's speed. (A check that something
// does not happen is no such wait.)
inline constexpr int kEventWaitMs = 60'000;

} // namespace test_support

// Every test source of the tree starts with this header (tests/CMakeLists.txt), so that Qt Test's
// QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE, whose own bound is 5 s, wait as long as
// kEventWaitMs too: what they wait for is something that must come. They fail at once with the
// check's own message when the wait ends, rather than waiting twice as long again to say that
// the bound was too short, which would take the hang guard's place.
#if __has_include(<QTest>)
#include <QTest>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define VELMORA_TRY_UNTIL(expr) (void)QTest::qWaitFor([&]() -> bool { return bool(expr); }, ::test_support::kEventWaitMs)
#define QTRY_VERIFY(expr)                                                                                              \
    do {                                                                                                               \
        VELMORA_TRY_UNTIL(expr);                                                                                       \
        QVERIFY(expr);                                                                                                 \
    } while (false)
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    do {                                                                                                               \
        VELMORA_TRY_UNTIL(expr);                                                                                       \
        QVERIFY2(expr, messageExpression);                                                                             \
    } while (false)
#define QTRY_COMPARE(expr, expected)                                                                                   \
    do {                                                                                                               \
        VELMORA_TRY_UNTIL((expr) == (expected));                                                                       \
        QCOMPARE(expr, expected);                                                                                      \
    } while (false)
#endif
