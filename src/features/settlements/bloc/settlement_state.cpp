/*
 * Derives the next state from the current one: copyWith copies the whole state, then lays the
 * given changes over it through two keepOr overloads, one for fields that may be empty and one for
 * fields that hold a value.
 */
#include "features/settlements/bloc/settlement_state.h"

namespace velmora {

namespace {

template <typename T>
void keepOr(std::optional<T> &field, std::optional<T> value, bool clear)
{
    // The clear flag is tested first, so an error given together with clearError leaves the field
    // empty.
    if (clear)
        field.reset();
    else if (value)
        field = std::move(value);
}

template <typename T>
void keepOr(T &field, std::optional<T> value)
{
    if (value)
        field = std::move(*value);
}

} // namespace

SettlementState SettlementState::copyWith(Changes c) const
{
    SettlementState next = *this;
    keepOr(next.stateStatus, c.stateStatus);
    keepOr(next.error, std::move(c.error), c.clearError);
    keepOr(next.from, std::move(c.from), c.clearFrom);
    keepOr(next.to, std::move(c.to), c.clearTo);
    // With a fixed false, summary can be replaced here but not emptied.
    keepOr(next.summary, std::move(c.summary), false);
    keepOr(next.historyStatus, c.historyStatus);
    keepOr(next.settlements, std::move(c.settlements));
    keepOr(next.historyError, std::move(c.historyError), c.clearHistoryError);
    keepOr(next.historyPage, c.historyPage);
    keepOr(next.historyHasMore, c.historyHasMore);
    keepOr(next.detailStatus, c.detailStatus);
    keepOr(next.selectedSettlement, std::move(c.selectedSettlement), false);
    keepOr(next.detailError, std::move(c.detailError), c.clearDetailError);
    return next;
}

} // namespace velmora
