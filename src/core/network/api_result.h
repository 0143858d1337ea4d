#pragma once

#include "core/network/http_types.h"

#include <QDebug>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace velmora {

namespace texts {
inline const QString kParseFailure = QStringLiteral("خطا در پردازش پاسخ سرور");
inline const QString kServerError = QStringLiteral("خطای سرور");
inline const QString kServerErrorWithStatus = QStringLiteral("خطای سرور با وضعیت ");
inline const QString kTimeout = QStringLiteral("اتصال به سرور برقرار نشد (Timeout)");
inline const QString kBadCertificate = QStringLiteral("مشکل گواهی SSL");
inline const QString kCancelled = QStringLiteral("درخواست لغو شد");
inline const QString kConnectionError = QStringLiteral("عدم دسترسی به اینترنت یا سرور");
inline const QString kUnknownNetworkError = QStringLiteral("خطای نامشخص شبکه");
} // namespace texts

// The server's own message in an error body: the first entry of "errors", else
// "message", "error", "detail" or "msg"; a text body only when it is a short plain text
// (an HTML page or a long text gives none, and is logged). Never throws.
[[nodiscard]] std::optional<QString> extractServerMessage(const Json &body);

// The success rules shared by every result: HTTP 200 or 201, and a "status" that is not the number 0.
[[nodiscard]] bool passesStatusTest(int statusCode);
[[nodiscard]] bool passesEnvelopeTest(const Json &body);

// A failure's own message when it has one, else the caller's text for that failure.
[[nodiscard]] inline QString messageOr(const std::optional<QString> &message, const QString &fallback)
{
    return message && !message->isEmpty() ? *message : fallback;
}

// The message of a failed request by its kind.
[[nodiscard]] QString transportFailureMessage(const TransportFailure &failure);

// The payload of a result that carries none.
using NoData = std::monostate;

// The result of every repository call. Repositories never throw to state holders.
template <typename T>
struct ApiResult {
    std::optional<T> data;
    std::optional<QString> message;
    bool isSuccess = false;
    std::optional<int> statusCode;
    bool isLoading = false;

    bool operator==(const ApiResult &) const = default;

    [[nodiscard]] static ApiResult success(T value, std::optional<QString> message = std::nullopt)
    {
        return ApiResult{std::move(value), std::move(message), true, std::nullopt, false};
    }
    [[nodiscard]] static ApiResult failure(QString message, std::optional<int> statusCode = std::nullopt)
    {
        return ApiResult{std::nullopt, std::move(message), false, statusCode, false};
    }
    // Refused because the same operation already runs.
    [[nodiscard]] static ApiResult loading()
    {
        return ApiResult{std::nullopt, std::nullopt, false, std::nullopt, true};
    }

    // parse receives the whole decoded body (the envelope, not its "data"); a parser
    // taking the HttpResponse gets the raw answer (bytes bodies).
    template <typename Parse>
    [[nodiscard]] static ApiResult fromResponse(const HttpResponse &response, Parse &&parse)
    {
        const int code = response.statusCode;
        if (passesStatusTest(code) && passesEnvelopeTest(response.body)) {
            try {
                if constexpr (std::is_invocable_v<Parse, const Json &>)
                    return ApiResult{std::optional<T>(parse(response.body)), std::nullopt, true, code, false};
                else
                    return ApiResult{std::optional<T>(parse(response)), std::nullopt, true, code, false};
            } catch (const std::exception &e) {
                qWarning().noquote() << "response parse failed:" << e.what();
            } catch (...) {
                qWarning().noquote() << "response parse failed";
            }
            return failure(texts::kParseFailure, code);
        }
        return failure(extractServerMessage(response.body).value_or(texts::kServerError), code);
    }

    // Named after what it does: the result of a request that failed in transport or
    // was answered outside 200..299.
    [[nodiscard]] static ApiResult failureFromTransport(const TransportFailure &failure)
    {
        std::optional<int> code;
        if (failure.response)
            code = failure.response->statusCode;
        return ApiResult{std::nullopt, transportFailureMessage(failure), false, code, false};
    }

    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("ApiResult(isSuccess: %1, isLoading: %2, status: %3, data: %4, error: %5)")
            .arg(isSuccess ? QStringLiteral("true") : QStringLiteral("false"),
                 isLoading ? QStringLiteral("true") : QStringLiteral("false"),
                 statusCode ? QString::number(*statusCode) : QStringLiteral("null"),
                 data ? QStringLiteral("<data>") : QStringLiteral("null"), message.value_or(QStringLiteral("null")));
    }
};

using EmptyResult = ApiResult<NoData>;

// Runs a request and turns whatever happens into a result: the usual body of a
// repository method. `otherFailure` is the operation's own text for non-transport errors.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> toApiResult(QCoro::Task<HttpResponse> request, Parse parse, QString otherFailure = {})
{
    try {
        const HttpResponse response = co_await std::move(request);
        co_return ApiResult<T>::fromResponse(response, parse);
    } catch (const TransportFailure &failure) {
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        co_return ApiResult<T>::failure(otherFailure.isEmpty()
                                            ? QStringLiteral("خطای غیرمنتظره: ") + QString::fromUtf8(e.what())
                                            : otherFailure);
    }
}

} // namespace velmora
