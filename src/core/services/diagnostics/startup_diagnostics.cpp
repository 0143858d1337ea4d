#include "core/services/diagnostics/startup_diagnostics.h"

#include "core/services/logging/redaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace velmora {

namespace {

// The source tag every entry carries.
constexpr auto kSourceTag = "[app]";

QString timestamp()
{
    // Qt's clock stops at milliseconds, so the optional microsecond digits never appear.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QByteArray buildEntry(const QString &message, const QString &error, const std::optional<QString> &stack)
{
    QString entry = timestamp() + QLatin1Char(' ') + QLatin1String(kSourceTag) + QLatin1Char(' ')
        + redactSensitive(message) + QLatin1Char('\n') + redactSensitive(error);
    if (stack && !stack->isEmpty())
        entry += QLatin1Char('\n') + redactSensitive(*stack);
    entry += QLatin1Char('\n');
    return entry.toUtf8();
}

// Moves a log above the threshold aside; false when that failed (the entry is then dropped
// rather than growing a file that can no longer be rotated).
bool rotateIfLarge(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= StartupDiagnostics::kRotationThreshold)
        return true;
    const QString old = path + QStringLiteral(".old");
    if (QFileInfo::exists(old) && !QFile::remove(old))
        return false;
    return QFile::rename(path, old);
}

bool append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
    return true;
}

} // namespace

std::optional<QString> StartupDiagnostics::logFilePath()
{
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        return std::nullopt;
    const QString path = QDir(base).filePath(QStringLiteral("Velmora/Owner/Logs/startup.log"));
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

void StartupDiagnostics::record(const QString &message, const std::optional<QString> &error,
                                const std::optional<QString> &stack) noexcept
{
    if (!error)
        return;
    try {
        const std::optional<QString> path = logFilePath();
        if (!path)
            return;
        if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
            return;
        if (!rotateIfLarge(*path))
            return;
        append(*path, buildEntry(message, *error, stack));
    } catch (...) {
        // The log is the last resort; losing one entry must never take the caller down.
    }
}

void StartupDiagnostics::record(const QString &message, const ErrorInfo &error) noexcept
{
    record(message, error.text, error.stack.isEmpty() ? std::nullopt : std::optional<QString>(error.stack));
}

} // namespace velmora
