#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class ApiService;

enum class LogLevel { error, warning };

[[nodiscard]] QString logLevelName(LogLevel level);

// Turns one report into the body of POST v4/log: credentials and mobile numbers removed
// from every text, long texts cut, and then sends it through the owner API client.
class RemoteLogger {
public:
    explicit RemoteLogger(ApiService &api);
    virtual ~RemoteLogger() = default;

    // `context` is a JSON object. Never throws: every failure becomes a failed result.
    virtual QCoro::Task<EmptyResult> send(std::optional<Json> context, LogLevel level, QString message,
                                          std::optional<QString> tag, std::optional<QString> error = std::nullopt,
                                          std::optional<QString> stackTrace = std::nullopt);

    // The body as it goes on the wire; members without a value are left out at the top only.
    [[nodiscard]] static Json buildBody(const std::optional<Json> &context, LogLevel level, const QString &message,
                                        const std::optional<QString> &tag, const std::optional<QString> &error,
                                        const std::optional<QString> &stackTrace);

    // Every text in a context value cleaned and cut at the context limit, through nested
    // lists and maps; numbers, booleans and nulls as they are.
    [[nodiscard]] static Json sanitizeValue(const Json &value);

private:
    ApiService &_api;
};

// Report contexts often come from Qt code as variants: maps, lists, texts and numbers
// become their JSON equivalents; anything else its text form.
[[nodiscard]] Json jsonFromVariant(const QVariant &value);

} // namespace velmora
