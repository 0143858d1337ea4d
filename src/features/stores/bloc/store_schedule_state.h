/*
 * A value snapshot of the schedule page: its phase, the schedule shown, an error text and whether
 * edits are waiting to be saved. The next snapshot is derived from the current one through
 * copyWith, and the defaulted equality tells whether two of them differ.
 */
#pragma once

#include "features/stores/domain/store_schedule.h"

#include <optional>

namespace velmora {

enum class StoreScheduleStatus { initial, loading, ready, saving, failure };

struct StoreScheduleState {
    StoreScheduleStatus status = StoreScheduleStatus::initial;
    StoreScheduleRef schedule; // compared by identity
    std::optional<QString> error;
    bool hasUnsavedChanges = false;

    // An argument left out keeps the old value; clearError empties the error.
    [[nodiscard]] StoreScheduleState copyWith(std::optional<StoreScheduleStatus> status = std::nullopt,
                                              StoreScheduleRef schedule = nullptr,
                                              std::optional<QString> error = std::nullopt,
                                              std::optional<bool> hasUnsavedChanges = std::nullopt,
                                              bool clearError = false) const
    {
        StoreScheduleState next = *this;
        if (status)
            next.status = *status;
        // Null means "keep" here, so copyWith cannot take away a schedule that is already set.
        if (schedule)
            next.schedule = std::move(schedule);
        if (error)
            next.error = std::move(error);
        // Runs after the error argument is applied, so clearError wins when both are given.
        if (clearError)
            next.error.reset();
        if (hasUnsavedChanges)
            next.hasUnsavedChanges = *hasUnsavedChanges;
        return next;
    }

    friend bool operator==(const StoreScheduleState &, const StoreScheduleState &) = default;
};

} // namespace velmora
