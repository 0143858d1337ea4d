#pragma once

#include "core/enums/state_status.h"
#include "features/dashboard/domain/entities.h"

#include <QString>

#include <optional>

namespace velmora {

struct DashboardState {
    StateStatus status = StateStatus::initial;
    std::optional<DashboardEntity> data;  // absent until the first success, kept afterwards
    std::optional<QString> error;         // absent unless the last load failed

    bool operator==(const DashboardState &) const = default;

    // `data` keeps the old value when not given; `error` is exactly what is given.
    [[nodiscard]] DashboardState copyWith(StateStatus next, std::optional<DashboardEntity> newData = std::nullopt,
                                          std::optional<QString> newError = std::nullopt, bool clearError = false) const
    {
        DashboardState s;
        s.status = next;
        s.data = newData ? std::move(newData) : data;
        s.error = clearError ? std::nullopt : std::move(newError);
        return s;
    }
};

} // namespace velmora
