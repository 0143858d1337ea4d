/*
 * Declares the bootstrap repository that works over the API service and the category cache.
 */
#pragma once

#include "features/app_bootstrap/domain/app_bootstrap_repository.h"

namespace velmora {

class ApiService;
class CategoryCacheService;

class AppBootstrapRepositoryImpl final : public AppBootstrapRepository {
public:
    AppBootstrapRepositoryImpl(ApiService &api, CategoryCacheService &categoryCache)
        : _api(api)
        , _categoryCache(categoryCache)
    {
    }

    QCoro::Task<ApiResult<AppBootstrapEntity>> getBootstrap(QString platform) override;

private:
    // Both services are borrowed, so they must outlive the repository and any request still
    // running.
    ApiService &_api;
    CategoryCacheService &_categoryCache;
};

} // namespace velmora
