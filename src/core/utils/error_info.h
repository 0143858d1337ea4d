#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace velmora {

// An error as this program renders it: its text and, where one was captured, a stack.
struct ErrorInfo {
    QString text;
    QString stack;
    QString typeName; // the run-time type of the error, demangled
};

// The exception type the program throws itself; the text is what users and logs see.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &text)
        : std::runtime_error(text.toStdString())
        , _text(text)
    {
    }
    [[nodiscard]] const QString &text() const { return _text; }

private:
    QString _text;
};

// Renders any caught exception; unknown types become a generic text.
[[nodiscard]] ErrorInfo describeException(const std::exception_ptr &error);

// The current call stack (glibc backtrace), for reports made at a catch site.
[[nodiscard]] QString currentStackTrace(int skipFrames = 1);

} // namespace velmora
