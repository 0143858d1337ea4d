/*
 * Writes each report to the console first and then hands it to the remote logger. e() and w()
 * start the sending and return, while reportError() awaits it; all three pass it through
 * sendAndDrop(), which swallows its exceptions.
 */
#include "core/services/logging/logger_service.h"

#include "core/async/fire_and_forget.h"
#include "core/services/logging/console_logger.h"
#include "core/services/logging/remote_logger.h"

namespace velmora {
namespace {

// Reports are best effort: a failed one is neither retried nor reported again.
QCoro::Task<void> sendAndDrop(QCoro::Task<EmptyResult> report)
{
    try {
        // QCoro tasks can only be moved, not copied, so the parameter is moved into the await.
        co_await std::move(report);
    } catch (...) {
    }
}

void ignoreFailure(const QString &, const ErrorInfo &) {}

} // namespace

LoggerService::LoggerService(ConsoleLogger &console, RemoteLogger &remote)
    : _console(console)
    , _remote(remote)
{
}

void LoggerService::e(const QString &message, const std::optional<QString> &error,
                      const std::optional<QString> &stackTrace, const std::optional<QString> &tag)
{
    _console.e(message, error, stackTrace);
    fireAndForget(sendAndDrop(_remote.send(std::nullopt, LogLevel::error, message, tag, error, stackTrace)),
                  QStringLiteral("log.error"), ignoreFailure);
}

QCoro::Task<void> LoggerService::reportError(QString message, std::optional<Json> context,
                                             std::optional<QString> error, std::optional<QString> stackTrace,
                                             std::optional<QString> tag)
{
    // Must come before the send, which moves message, error and stackTrace away.
    _console.e(message, error, stackTrace);
    co_await sendAndDrop(_remote.send(std::move(context), LogLevel::error, std::move(message), std::move(tag),
                                      std::move(error), std::move(stackTrace)));
}

void LoggerService::w(const QString &message, const std::optional<QString> &tag, const std::optional<Json> &context)
{
    _console.w(message);
    // A warning has no error or stack here, so those arguments are left to the defaults of send().
    fireAndForget(sendAndDrop(_remote.send(context, LogLevel::warning, message, tag)), QStringLiteral("log.warning"),
                  ignoreFailure);
}

} // namespace velmora
