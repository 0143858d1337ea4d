/*
 * Requests the bootstrap data, brings the category cache to the version the server names and
 * returns the mapped entity. Success takes both HTTP 200 and a "status" of 1 in the body; other
 * answers and the exceptions caught here become failure results with a text to show.
 */
#include "features/app_bootstrap/data/app_bootstrap_repository_impl.h"

#include "core/network/api_service.h"
#include "core/services/cache/category_cache_service.h"
#include "core/utils/error_info.h"
#include "features/app_bootstrap/data/app_bootstrap_mapper.h"
#include "features/app_bootstrap/data/texts.h"

namespace velmora {
namespace {

using BootstrapResult = ApiResult<AppBootstrapEntity>;

// "message" in whatever form the server sent it.
std::optional<QString> messageOf(const Json &body)
{
    const Json *message = member(body, "message");
    if (!message || message->is_null())
        return std::nullopt;
    return jsonText(*message);
}

} // namespace

QCoro::Task<ApiResult<AppBootstrapEntity>> AppBootstrapRepositoryImpl::getBootstrap(QString platform)
{
    try {
        QueryParams query{{QStringLiteral("platform"), platform}};
        if (platform == QLatin1String("windows"))
            query.emplace_back(QStringLiteral("channel"), QStringLiteral("standard"));
        const HttpResponse response = co_await _api.get(QStringLiteral("v4/bootstrap"), std::move(query));
        const int code = response.statusCode;
        // A body that is not an object is replaced by an empty one, so the lookups below find
        // nothing and the call ends with the general server error.
        const Json body = response.body.is_object() ? response.body : Json::object();

        if (code == 200) {
            // A missing or null status stays 0 and so counts as a failure.
            qint64 status = 0;
            if (const Json *value = member(body, "status"); value && !value->is_null()) {
                if (!value->is_number_integer())
                    throw AppError(QStringLiteral("bootstrap: \"status\" must be an integer"));
                status = value->get<qint64>();
            }
            if (status == 1) {
                const Json *data = member(body, "data");
                if (!data || data->is_null())
                    co_return BootstrapResult::failure(bootstrap_texts::invalidData);
                const AppBootstrapModel model = AppBootstrapModel::fromJson(*data);
                // Awaited before the result is built, so a caller that sees success can rely on
                // this step being over. If the server names no usable categories version, 1 is
                // used.
                co_await _categoryCache.synchronize(model.cache.categoriesVersion.value_or(1));
                BootstrapResult result = BootstrapResult::success(AppBootstrapMapper::fromModel(model));
                result.statusCode = code;
                co_return result;
            }
        }
        // Also reached with HTTP 200 when the status is not 1: status 0 with the message "x" gives
        // a failure with the text "x" and the code 200.
        co_return BootstrapResult::failure(messageOf(body).value_or(bootstrap_texts::serverError), code);
    } catch (const TransportFailure &failure) {
        // The code stays empty when no response arrived. The text comes from the first source that
        // has one: the server's message, the failure's own detail, then the general network error.
        std::optional<int> code;
        std::optional<QString> message;
        if (failure.response) {
            code = failure.response->statusCode;
            if (failure.response->body.is_object())
                message = messageOf(failure.response->body);
        }
        if (!message && !failure.detail.isEmpty())
            message = failure.detail;
        co_return BootstrapResult::failure(message.value_or(bootstrap_texts::networkError), code);
    } catch (const std::exception &e) {
        co_return BootstrapResult::failure(QString::fromUtf8(e.what()));
    }
}

} // namespace velmora
