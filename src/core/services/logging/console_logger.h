#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The process-wide levelled console logger: a header line with the level and time, the
// message, then the error and the stack indented below it. Nothing reads these lines
// back. Silent in release builds. Texts are redacted, since the console of a support
// session is often copied into tickets.
class ConsoleLogger {
public:
    enum class Level { debug, info, warning, error };

    // The logging category of every line: the Qt message hook tells the program's own
    // lines (whose errors are reported already) from the toolkit's.
    static constexpr const char kCategory[] = "velmora.log";

    ConsoleLogger();
    explicit ConsoleLogger(bool enabled);
    virtual ~ConsoleLogger() = default;

    void d(const QString &message);
    void i(const QString &message);
    void w(const QString &message, const std::optional<QString> &error = std::nullopt);
    void e(const QString &message, const std::optional<QString> &error = std::nullopt,
           const std::optional<QString> &stackTrace = std::nullopt);

    [[nodiscard]] bool isEnabled() const { return _enabled; }

    // The lines of one entry as written (without the trailing newline).
    [[nodiscard]] static QString format(Level level, const QString &message, const std::optional<QString> &error,
                                        const std::optional<QString> &stackTrace);

protected:
    virtual void write(Level level, const QString &text);

private:
    void _log(Level level, const QString &message, const std::optional<QString> &error,
              const std::optional<QString> &stackTrace);

    bool _enabled;
};

} // namespace velmora
