#pragma once

#include "core/network/api_result.h"
#include "core/session/user.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The signed-in user's own record.
class ProfileRepository {
public:
    virtual ~ProfileRepository() = default;

    // GET v4/me. Never throws; a failure carries the HTTP status when one arrived, so
    // callers can tell a 401.
    virtual QCoro::Task<ApiResult<User>> me() = 0;
};

} // namespace velmora
