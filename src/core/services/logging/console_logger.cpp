/*
 * Turns a level, a message and optional error and stack texts into one indented, redacted block
 * and writes it through a Qt logging category. The public calls differ in the level and the
 * optional texts they pass to _log(), which stops when the logger is disabled, formats, and hands
 * the text to write(). write() is virtual, so a subclass can send the finished block elsewhere.
 */
#include "core/services/logging/console_logger.h"

#include "core/services/logging/redaction.h"

#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QStringList>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcConsole, ConsoleLogger::kCategory)

constexpr bool kEnabledByDefault =
#ifdef QT_NO_DEBUG
    false;
#else
    // Only the default constructor uses this value; ConsoleLogger(true) also writes in a build
    // with QT_NO_DEBUG.
    true;
#endif

QString levelName(ConsoleLogger::Level level)
{
    switch (level) {
    case ConsoleLogger::Level::debug:
        return QStringLiteral("DEBUG");
    case ConsoleLogger::Level::info:
        return QStringLiteral("INFO");
    case ConsoleLogger::Level::warning:
        return QStringLiteral("WARNING");
    case ConsoleLogger::Level::error:
        return QStringLiteral("ERROR");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

void appendIndented(QStringList &lines, const QString &title, const QString &text)
{
    lines << QStringLiteral("  %1:").arg(title);
    // Redaction comes before the split, because a match may span a line break: Bearer at the end
    // of one line and its token on the next.
    const QStringList parts = redactSensitive(text).split(QLatin1Char('\n'));
    for (const QString &part : parts)
        lines << QStringLiteral("    ") + part;
}

} // namespace

ConsoleLogger::ConsoleLogger()
    : ConsoleLogger(kEnabledByDefault)
{
}

ConsoleLogger::ConsoleLogger(bool enabled)
    : _enabled(enabled)
{
}

void ConsoleLogger::d(const QString &message) { _log(Level::debug, message, std::nullopt, std::nullopt); }
void ConsoleLogger::i(const QString &message) { _log(Level::info, message, std::nullopt, std::nullopt); }
void ConsoleLogger::w(const QString &message, const std::optional<QString> &error)
{
    _log(Level::warning, message, error, std::nullopt);
}
void ConsoleLogger::e(const QString &message, const std::optional<QString> &error,
                      const std::optional<QString> &stackTrace)
{
    _log(Level::error, message, error, stackTrace);
}

QString ConsoleLogger::format(Level level, const QString &message, const std::optional<QString> &error,
                              const std::optional<QString> &stackTrace)
{
    QStringList lines;
    // A warning with message m and error x gives four lines: [WARNING] 14:05:09.120, then m
    // indented by two spaces, "error:" by two, and x by four.
    lines << QStringLiteral("[%1] %2").arg(levelName(level),
                                           QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    for (const QString &part : redactSensitive(message).split(QLatin1Char('\n')))
        lines << QStringLiteral("  ") + part;
    // An empty text counts as none, so no bare title line appears.
    if (error && !error->isEmpty())
        appendIndented(lines, QStringLiteral("error"), *error);
    if (stackTrace && !stackTrace->isEmpty())
        appendIndented(lines, QStringLiteral("stack"), *stackTrace);
    return lines.join(QLatin1Char('\n'));
}

void ConsoleLogger::write(Level level, const QString &text)
{
    switch (level) {
    case Level::debug:
        // noquote() keeps QDebug from quoting the text and escaping its line breaks.
        qCDebug(lcConsole).noquote() << text;
        break;
    case Level::info:
        qCInfo(lcConsole).noquote() << text;
        break;
    case Level::warning:
        qCWarning(lcConsole).noquote() << text;
        break;
    case Level::error:
        qCCritical(lcConsole).noquote() << text;
        break;
    }
}

void ConsoleLogger::_log(Level level, const QString &message, const std::optional<QString> &error,
                         const std::optional<QString> &stackTrace)
{
    // Tested first, so a disabled logger spends nothing on redaction and formatting.
    if (!_enabled)
        return;
    try {
        write(level, format(level, message, error, stackTrace));
    } catch (...) {
        // A console line is never worth a failure of its caller.
    }
}

} // namespace velmora
