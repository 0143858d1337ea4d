/*
 * Declares the ProfileRepository that works through ApiService.
 */
#pragma once

#include "features/profile/domain/profile_repository.h"

namespace velmora {

class ApiService;

class ProfileRepositoryImpl final : public ProfileRepository {
public:
    explicit ProfileRepositoryImpl(ApiService &api)
        : _api(api)
    {
    }

    QCoro::Task<ApiResult<User>> me() override;

private:
    // Borrowed, so the service must outlive this object and its running calls.
    ApiService &_api;
};

} // namespace velmora
