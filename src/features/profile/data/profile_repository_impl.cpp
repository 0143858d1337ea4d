/*
 * Maps the request for the user's record onto ApiResult: success takes HTTP 200, a numeric status
 * of 1 and a non-null owner, while other answers and caught exceptions become failures.
 */
#include "features/profile/data/profile_repository_impl.h"

#include "core/network/api_service.h"
#include "features/profile/data/texts.h"

namespace velmora {
namespace {

// The number 1 (1.0 too); the text "1" is no success.
bool statusIsOne(const Json &body)
{
    const Json *status = member(body, "status");
    return status && status->is_number() && status->get<double>() == 1.0;
}

} // namespace

QCoro::Task<ApiResult<User>> ProfileRepositoryImpl::me()
{
    try {
        const HttpResponse response = co_await _api.get(QStringLiteral("v4/me"));
        const Json &body = response.body;
        const int code = response.statusCode;
        const std::optional<QString> message = stringMember(body, "message");
        if (code == 200) {
            const Json *owner = member(body, "owner");
            if (statusIsOne(body) && owner && !owner->is_null()) {
                // Parsed inside the try, so a std::exception thrown for a malformed owner also
                // ends as a failure.
                ApiResult<User> result = ApiResult<User>::success(User::fromJson(*owner), message);
                result.statusCode = code;
                co_return result;
            }
            // This failure carries code 200, so the code alone does not tell success.
            co_return ApiResult<User>::failure(message.value_or(profile_texts::meFailed), code);
        }
        co_return ApiResult<User>::failure(message.value_or(profile_texts::connectionFailed), code);
    } catch (const TransportFailure &failure) {
        // Handlers are tried in order; the specific one stays ahead of the general one.
        co_return ApiResult<User>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        co_return ApiResult<User>::failure(profile_texts::unexpectedPrefix + QString::fromUtf8(e.what()));
    }
}

} // namespace velmora
