/*
 * Sends the two sign-in requests and turns their outcomes into ApiResult values. Each call builds
 * a JSON body, awaits the post and hands the response to readAnswer, which tells success from
 * refusal. An exception from the post, the shape check or the parse is caught in the same
 * coroutine and becomes a failure.
 */
#include "features/auth/data/auth_repository_impl.h"

#include "core/network/api_service.h"
#include "core/utils/error_info.h"
#include "features/auth/data/texts.h"

namespace velmora {
namespace {

// The number 1 (1.0 too); the text "1" is a refusal.
bool statusIsOne(const Json &body)
{
    const Json *status = member(body, "status");
    return status && status->is_number() && status->get<double>() == 1.0;
}

// Both steps read their answer the same way; only the success payload and the
// refusal text differ.
template <typename T, typename Parse>
ApiResult<T> readAnswer(const HttpResponse &response, const QString &refused, Parse parse)
{
    const Json &body = response.body;
    // The shape is checked before the HTTP code, so a 500 whose body is a list ends in the
    // caller's catch, not in connectionFailed.
    if (!body.is_object())
        throw AppError(QStringLiteral("the answer is not a JSON object"));
    const std::optional<QString> message = stringMember(body, "message");
    if (response.statusCode == 200) {
        if (statusIsOne(body)) {
            ApiResult<T> result = ApiResult<T>::success(parse(body), message);
            result.statusCode = response.statusCode;
            return result;
        }
        // A 200 with status 0 and no message gives the step's own refusal text and still carries
        // 200.
        return ApiResult<T>::failure(message.value_or(refused), response.statusCode);
    }
    // A 201 lands here too, even with status 1 in its body; a message in the body still wins over
    // the general text.
    return ApiResult<T>::failure(message.value_or(auth_texts::connectionFailed), response.statusCode);
}

} // namespace

QCoro::Task<ApiResult<bool>> AuthRepositoryImpl::sendOtp(QString phone)
{
    try {
        Json body = {{"phone", phone.toStdString()}};
        const HttpResponse response = co_await _api.post(QStringLiteral("v4/auth/send-otp"), std::move(body));
        // There is no payload to read: reaching the parse step already means the code was sent.
        co_return readAnswer<bool>(response, auth_texts::sendFailed, [](const Json &) { return true; });
    } catch (const TransportFailure &failure) {
        co_return ApiResult<bool>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        co_return ApiResult<bool>::failure(auth_texts::sendUnexpectedPrefix + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<ApiResult<AuthResponse>> AuthRepositoryImpl::verifyOtp(QString phone, QString code)
{
    try {
        Json body = {{"phone", phone.toStdString()}, {"code", code.toStdString()}};
        const HttpResponse response = co_await _api.post(QStringLiteral("v4/auth/verify-otp"), std::move(body));
        co_return readAnswer<AuthResponse>(response, auth_texts::verifyFailed,
                                           [](const Json &b) { return AuthResponse::fromJson(b); });
    } catch (const TransportFailure &failure) {
        co_return ApiResult<AuthResponse>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        co_return ApiResult<AuthResponse>::failure(auth_texts::verifyUnexpectedPrefix + QString::fromUtf8(e.what()));
    }
}

} // namespace velmora
