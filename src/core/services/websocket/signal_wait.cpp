/*
 * Funnels several completions and an optional timer into one shared completion, which the
 * coroutine awaits. Whichever source comes first finishes it, and the recorded index tells which
 * one that was; sleepUnless() is the case of a single completion with a limit.
 */
#include "core/services/websocket/signal_wait.h"

#include <QTimer>

namespace velmora {

QCoro::Task<int> waitFirst(std::vector<std::shared_ptr<Completion>> completions,
                           std::optional<std::chrono::milliseconds> limit)
{
    // When several are done already, the lowest index wins.
    for (int i = 0; i < int(completions.size()); ++i)
        if (completions[size_t(i)]->isDone())
            co_return i;

    auto any = std::make_shared<Completion>();
    // Stays -1 unless a completion's slot writes its index, so a timeout is told by the untouched
    // value.
    auto winner = std::make_shared<int>(-1);
    Completion *raw = any.get();
    for (int i = 0; i < int(completions.size()); ++i)
        QObject::connect(completions[size_t(i)].get(), &Completion::finished, raw, [raw, winner, i] {
            // A later completion must not overwrite the winner before the coroutine resumes.
            if (raw->isDone())
                return;
            *winner = i;
            raw->finish();
        });
    QTimer timer;
    if (limit) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, raw, [raw] { raw->finish(); });
        timer.start(*limit);
    }
    co_await Completion::wait(any);
    const int first = *winner;
    co_return first;
}

QCoro::Task<bool> sleepUnless(std::chrono::milliseconds duration, std::shared_ptr<Completion> cut)
{
    // g++ 12 cannot take a braced list inside a co_await expression.
    std::vector<std::shared_ptr<Completion>> completions;
    completions.push_back(std::move(cut));
    const int first = co_await waitFirst(std::move(completions), duration);
    // `cut` is the only entry, so 0 means it came first and -1 that the time ran out.
    co_return first == 0;
}

} // namespace velmora
