#pragma once

#include "features/app_bootstrap/data/app_bootstrap_model.h"
#include "features/app_bootstrap/domain/app_bootstrap_entity.h"

namespace velmora {

// The user keeps id, active store, role and permissions (name, phone and the store flag
// are dropped); the cache versions stay inside the repository.
struct AppBootstrapMapper {
    [[nodiscard]] static AppBootstrapEntity fromModel(const AppBootstrapModel &model);
};

} // namespace velmora
