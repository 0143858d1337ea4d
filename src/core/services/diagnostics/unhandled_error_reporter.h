#pragma once

#include "core/utils/clock.h"
#include "core/utils/error_info.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

// The one place failures nobody handled are sent to the server: only while signed in,
// and each distinct failure (tag, error type and text) at most once in 60 s.
class UnhandledErrorReporter {
public:
    struct Report {
        QString message;
        QVariantMap context;
        ErrorInfo error;
        QString tag;
    };
    // Sends one report; its failure is dropped.
    using Sink = std::function<QCoro::Task<void>(Report)>;
    // The context every report carries (platform, version, active store), added by start-up.
    using ContextProvider = std::function<QCoro::Task<QVariantMap>()>;

    static constexpr qint64 kThrottleMs = 60000;
    static constexpr int kPruneAbove = 100;

    UnhandledErrorReporter(std::function<bool()> isSignedIn, Sink sink, ContextProvider context = {},
                           Clock clock = systemClock());

    // Decides at once and starts the report without waiting. Never throws.
    void report(const QString &message, const ErrorInfo &error, const QString &tag,
                const QVariantMap &extraContext = {});

    [[nodiscard]] int rememberedKeys() const { return int(_recent.size()); }

private:
    static QCoro::Task<void> _send(Sink sink, ContextProvider context, Report report);

    std::function<bool()> _isSignedIn;
    Sink _sink;
    ContextProvider _context;
    Clock _clock;
    QHash<QString, QDateTime> _recent;
};

} // namespace velmora
