#pragma once

#include "core/network/api_result.h"
#include "features/app_bootstrap/domain/app_bootstrap_entity.h"

#include <QCoro/QCoroTask>

namespace velmora {

class AppBootstrapRepository {
public:
    virtual ~AppBootstrapRepository() = default;

    // GET v4/bootstrap; brings the category cache in step before it succeeds. Never throws.
    virtual QCoro::Task<ApiResult<AppBootstrapEntity>> getBootstrap(QString platform) = 0;
};

} // namespace velmora
