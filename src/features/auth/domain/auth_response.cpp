#include "features/auth/domain/auth_response.h"

#include "core/session/user.h"
#include "core/utils/error_info.h"

namespace velmora {

AuthResponse AuthResponse::fromJson(const Json &body)
{
    const std::optional<QString> token = stringMember(body, "token");
    if (!token)
        throw AppError(QStringLiteral("\"token\" must be a text"));
    const Json *owner = member(body, "owner");
    if (!owner || !owner->is_object())
        throw AppError(QStringLiteral("\"owner\" must be an object"));
    // Read only to refuse a bad record: the signed-in user comes from the bootstrap data.
    (void)User::fromJson(*owner);
    return AuthResponse{*token};
}

} // namespace velmora
