#pragma once

#include "core/json/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class ConsoleLogger;
class RemoteLogger;

// What the program calls to report: a console line and a report to the server's log.
// No session check and no throttling here; the unhandled-failure path of start-up does both.
class LoggerService {
public:
    LoggerService(ConsoleLogger &console, RemoteLogger &remote);
    virtual ~LoggerService() = default;

    // Error line and report without context; returns at once, the result is dropped.
    void e(const QString &message, const std::optional<QString> &error = std::nullopt,
           const std::optional<QString> &stackTrace = std::nullopt, const std::optional<QString> &tag = std::nullopt);

    // Error line, then the report; completes when the request has ended, whatever its outcome.
    // `context` is a JSON object. Never throws.
    QCoro::Task<void> reportError(QString message, std::optional<Json> context = std::nullopt,
                                  std::optional<QString> error = std::nullopt,
                                  std::optional<QString> stackTrace = std::nullopt,
                                  std::optional<QString> tag = std::nullopt);

    // Warning line and report with a context; returns at once.
    void w(const QString &message, const std::optional<QString> &tag = std::nullopt,
           const std::optional<Json> &context = std::nullopt);

private:
    ConsoleLogger &_console;
    RemoteLogger &_remote;
};

} // namespace velmora
