#pragma once

#include "core/async/completion.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// Resumes when the first of the completions has finished (its failure, if any, is not
// rethrown) or when the limit has passed. Gives the index of the completion that came
// first, or -1 when the limit did.
QCoro::Task<int> waitFirst(std::vector<std::shared_ptr<Completion>> completions,
                           std::optional<std::chrono::milliseconds> limit = std::nullopt);

// Waits for the time given, or less when `cut` finishes first. True when `cut` came first.
QCoro::Task<bool> sleepUnless(std::chrono::milliseconds duration, std::shared_ptr<Completion> cut);

} // namespace velmora
