/*
 * Turns a caught exception into text, type name and stack by rethrowing it and catching it by
 * type; the stack is that of the describeException call, not of the throw.
 */
#include "core/utils/error_info.h"

#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <typeinfo>

#include <cstdlib>

namespace velmora {

namespace {
QString demangle(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString result = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(type.name());
    // The demangler allocates with malloc, hence free; a null pointer after a failure is harmless
    // here.
    std::free(name);
    return result;
}
} // namespace

ErrorInfo describeException(const std::exception_ptr &error)
{
    ErrorInfo info;
    // Taken before the null check, so even an empty error carries a stack.
    info.stack = currentStackTrace(2);
    if (!error) {
        info.text = QStringLiteral("Unknown error");
        return info;
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        // AppError must be caught before its base std::exception, or its own QString would go
        // unused.
        info.text = e.text();
        info.typeName = demangle(typeid(e));
    } catch (const std::exception &e) {
        info.text = QString::fromUtf8(e.what());
        info.typeName = demangle(typeid(e));
    } catch (...) {
        info.text = QStringLiteral("Unknown error");
        info.typeName = QStringLiteral("unknown");
    }
    return info;
}

QString currentStackTrace(int skipFrames)
{
    void *frames[48];
    const int count = ::backtrace(frames, 48);
    char **symbols = ::backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = skipFrames; i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - skipFrames).arg(QString::fromLocal8Bit(symbols[i]));
    // One block holds the array and its strings, so only the array is freed.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace velmora
