/*
 * Filters unhandled failures and sends the remaining ones in the background. report() checks the
 * sign-in state and when the same failure was last accepted, then starts _send(), which merges the
 * context and awaits the sink.
 */
#include "core/services/diagnostics/unhandled_error_reporter.h"

#include "core/async/fire_and_forget.h"

namespace velmora {

UnhandledErrorReporter::UnhandledErrorReporter(std::function<bool()> isSignedIn, Sink sink, ContextProvider context,
                                               Clock clock)
    : _isSignedIn(std::move(isSignedIn))
    , _sink(std::move(sink))
    , _context(std::move(context))
    , _clock(std::move(clock))
{
}

void UnhandledErrorReporter::report(const QString &message, const ErrorInfo &error, const QString &tag,
                                    const QVariantMap &extraContext)
{
    try {
        if (!_sink || !_isSignedIn || !_isSignedIn())
            return;
        const QDateTime now = _clock();
        // The message is left out, so two messages with the same tag, type and text share one
        // slot.
        const QString key = tag + QLatin1Char('|') + error.typeName + QLatin1Char('|') + error.text;
        // A repeat after 59999 ms is dropped, one after 60000 ms passes. Dropped repeats leave the
        // stored time alone, so a steady failure still gets through about once a minute.
        if (auto it = _recent.constFind(key); it != _recent.constEnd() && it->msecsTo(now) < kThrottleMs)
            return;
        _recent.insert(key, now);
        // Entries this old no longer hold anything back. The table can stay above the limit while
        // its entries are younger.
        if (_recent.size() > kPruneAbove) {
            for (auto it = _recent.begin(); it != _recent.end();) {
                if (it->msecsTo(now) >= kThrottleMs)
                    it = _recent.erase(it);
                else
                    ++it;
            }
        }
        // Sink and context are copied into the static coroutine, which needs nothing of the
        // reporter once started.
        fireAndForget(_send(_sink, _context, Report{message, extraContext, error, tag}), tag,
                      [](const QString &, const ErrorInfo &) { /* a failed report is dropped */ });
    } catch (...) {
    }
}

QCoro::Task<void> UnhandledErrorReporter::_send(Sink sink, ContextProvider context, Report report)
{
    QVariantMap full{{QStringLiteral("platform"), QStringLiteral("windows")}};
    // Later inserts replace equal keys: the provider's values win over the report's own, and those
    // over the fixed platform.
    for (auto it = report.context.cbegin(); it != report.context.cend(); ++it)
        full.insert(it.key(), it.value());
    if (context) {
        const QVariantMap more = co_await context();
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            full.insert(it.key(), it.value());
    }
    report.context = full;
    co_await sink(std::move(report));
}

} // namespace velmora
