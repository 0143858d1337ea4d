/*
 * Declares the repository over an ApiService that it only borrows: the service must outlive it and
 * the requests it has running.
 */
#pragma once

#include "features/auth/domain/auth_repository.h"

namespace velmora {

class ApiService;

class AuthRepositoryImpl final : public AuthRepository {
public:
    explicit AuthRepositoryImpl(ApiService &api)
        : _api(api)
    {
    }

    QCoro::Task<ApiResult<bool>> sendOtp(QString phone) override;
    QCoro::Task<ApiResult<AuthResponse>> verifyOtp(QString phone, QString code) override;

private:
    ApiService &_api;
};

} // namespace velmora
