/*
 * Copies the parsed bootstrap records into the entities used by the domain layer, without checking
 * or converting values.
 */
#include "features/app_bootstrap/data/app_bootstrap_mapper.h"

namespace velmora {

AppBootstrapEntity AppBootstrapMapper::fromModel(const AppBootstrapModel &model)
{
    AppBootstrapEntity entity;
    // Without a user in the model, the entity's user stays empty.
    if (model.user) {
        User user;
        user.id = model.user->id;
        user.activeStoreId = model.user->activeStoreId;
        user.role = model.user->role;
        user.permissions = model.user->permissions;
        entity.user = user;
    }
    // Filled by position, so the order must follow the fields of AppEntity. The minimum version is
    // not passed on.
    entity.app = AppEntity{model.app.latestVersion, model.app.forceUpdate, model.app.updateUrl};
    return entity;
}

} // namespace velmora
