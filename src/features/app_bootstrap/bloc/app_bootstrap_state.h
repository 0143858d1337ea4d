#pragma once

#include "features/app_bootstrap/domain/app_bootstrap_entity.h"

#include <QString>

#include <optional>

namespace velmora {

struct AppBootstrapState {
    bool isLoading = false;
    std::optional<AppBootstrapEntity> data;
    std::optional<QString> error;

    // An omitted `data` keeps the old one; `error` is replaced by what is given (none when
    // omitted), and `clearError` forces none.
    [[nodiscard]] AppBootstrapState copyWith(bool loading, std::optional<AppBootstrapEntity> newData = std::nullopt,
                                             std::optional<QString> newError = std::nullopt,
                                             bool clearError = false) const
    {
        AppBootstrapState next;
        next.isLoading = loading;
        next.data = newData ? std::move(newData) : data;
        next.error = clearError ? std::nullopt : std::move(newError);
        return next;
    }

    bool operator==(const AppBootstrapState &) const = default;
};

} // namespace velmora
