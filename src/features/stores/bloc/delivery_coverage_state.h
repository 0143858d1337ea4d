/*
 * Carries one snapshot of the coverage page, which the cubit replaces through copyWith instead of
 * changing it. Copies share the coverage through its pointer, so copying a state does not copy the
 * zones. The dirty flag is only stored here; whoever makes the copy has to work it out.
 */
#pragma once

#include "features/stores/domain/delivery_coverage.h"

#include <optional>

namespace velmora {

struct DeliveryCoverageState {
    bool loading = false;
    bool saving = false;
    bool isDirty = false;
    DeliveryCoverageRef coverage; // compared by identity
    std::optional<QString> error;

    // An argument left out keeps the old value; clearError empties the error.
    [[nodiscard]] DeliveryCoverageState copyWith(std::optional<bool> loading = std::nullopt,
                                                 std::optional<bool> saving = std::nullopt,
                                                 std::optional<bool> isDirty = std::nullopt,
                                                 DeliveryCoverageRef coverage = nullptr,
                                                 std::optional<QString> error = std::nullopt,
                                                 bool clearError = false) const
    {
        DeliveryCoverageState next = *this;
        if (loading)
            next.loading = *loading;
        if (saving)
            next.saving = *saving;
        if (isDirty)
            next.isDirty = *isDirty;
        // Null means keep, so a copy can replace a held coverage but cannot remove it.
        if (coverage)
            next.coverage = std::move(coverage);
        if (error)
            next.error = std::move(error);
        // Comes last, so clearError wins over an error given in the same call.
        if (clearError)
            next.error.reset();
        return next;
    }

    friend bool operator==(const DeliveryCoverageState &, const DeliveryCoverageState &) = default;
};

} // namespace velmora
