#include "core/utils/error_info.h"

#include <QStringList>

#include <execinfo.h>

#include <cstdlib>

namespace velmora {

ErrorInfo describeException(const std::exception_ptr &error)
{
    ErrorInfo info;
    info.stack = currentStackTrace(2);
    if (!error) {
        info.text = QStringLiteral("Unknown error");
        return info;
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        info.text = e.text();
    } catch (const std::exception &e) {
        info.text = QString::fromUtf8(e.what());
    } catch (...) {
        info.text = QStringLiteral("Unknown error");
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
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace velmora
