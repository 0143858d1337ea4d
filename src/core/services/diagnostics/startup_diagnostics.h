#pragma once

#include "core/utils/error_info.h"

#include <QString>

#include <optional>

namespace velmora {

// A small local text file of failures (failed start-up, failed window set-up, unhandled
// errors), usable before the registry, the network or a session exist. Nothing reads it
// back; it is there for support. Every text is redacted before it reaches the disk.
class StartupDiagnostics final {
public:
    StartupDiagnostics() = delete;

    static constexpr qint64 kRotationThreshold = 1048576;

    // Appends one entry. A call without an error writes nothing. Never throws: when the
    // file cannot be written the entry is lost and the next call tries again.
    static void record(const QString &message, const std::optional<QString> &error = std::nullopt,
                       const std::optional<QString> &stack = std::nullopt) noexcept;
    // The same for a rendered error; an empty stack counts as none.
    static void record(const QString &message, const ErrorInfo &error) noexcept;

    // LOCALAPPDATA + Velmora/Owner/Logs/startup.log, or none when the variable is unset or
    // empty (then the log is off).
    [[nodiscard]] static std::optional<QString> logFilePath();
};

} // namespace velmora
