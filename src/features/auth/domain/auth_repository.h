#pragma once

#include "core/network/api_result.h"
#include "features/auth/domain/auth_response.h"

#include <QCoro/QCoroTask>

namespace velmora {

// Sign-in by mobile number and one-time code. Neither call throws.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // POST v4/auth/send-otp; data true when the platform sent a code.
    virtual QCoro::Task<ApiResult<bool>> sendOtp(QString phone) = 0;
    // POST v4/auth/verify-otp.
    virtual QCoro::Task<ApiResult<AuthResponse>> verifyOtp(QString phone, QString code) = 0;
};

} // namespace velmora
