#pragma once

// Stand-ins for the parts around the order alerts that no package provides: the order
// sounds, the desktop notifications and the realtime order stream, each recording what
// it was asked to do.

#include "core/async/completion.h"
#include "core/async/fire_and_forget.h"
#include "core/services/audio/order_audio_service.h"
#include "core/services/notification/app_notification_service.h"
#include "core/services/order_banner/order_banner_channel.h"
#include "core/services/realtime/realtime_event.h"
#include "core/utils/clock.h"
#include "core/utils/error_info.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// For the checks on real services (a sound server, a notification daemon): without the
// service the test is skipped on a developer's machine and fails in CI, where
// scripts/setup installs every package.
#define VELMORA_REQUIRE_SERVICE(available, what)                                                         \
    do {                                                                                                 \
        if (!(available)) {                                                                              \
            if (qEnvironmentVariableIsSet("CI"))                                                         \
                QFAIL(what " is not available (scripts/setup installs it)");                             \
            QSKIP(what " is not available here; scripts/setup installs it");                             \
        }                                                                                                \
    } while (false)

namespace alerts_test {

using namespace velmora;

// A clock that stands still unless moved: time passing moves the time of day and the
// monotonic milliseconds alike; a step of the machine's clock moves the time of day only.
struct ManualClock {
    QDateTime base = QDateTime::currentDateTime();
    qint64 offsetMs = 0;
    qint64 wallStepMs = 0;
    Clock clock()
    {
        return [this] { return now(); };
    }
    ElapsedSource elapsed()
    {
        return [this] { return offsetMs; };
    }
    [[nodiscard]] QDateTime now() const { return base.addMSecs(offsetMs + wallStepMs); }
};

class FakeSource final : public RealtimeEventSource {
public:
    void send(RealtimeEventType type, Json data)
    {
        RealtimeEvent event;
        event.type = type;
        event.data = std::move(data);
        Q_EMIT orderStream(event);
    }
    void firstUp() { Q_EMIT firstConnection(); }
    void lost() { Q_EMIT connectionLost(); }
    void recovered(qint64 store) { Q_EMIT storeChannelRecovered(store); }
    [[nodiscard]] bool hearsStore(qint64 storeId) const override { return !unheard.contains(storeId); }
    QSet<qint64> unheard; // stores whose channel is refused, unconfirmed or unsigned
};

inline QCoro::Task<void> waitFor(std::shared_ptr<Completion> gate)
{
    co_await Completion::wait(gate);
}

inline QCoro::Task<void> finishInto(QCoro::Task<void> task, std::shared_ptr<Completion> end)
{
    try {
        co_await std::move(task);
        end->finish();
    } catch (...) {
        end->finish(std::current_exception());
    }
}

// Starts watching a running task: the completion finishes with its end (and its failure).
inline std::shared_ptr<Completion> startTask(QCoro::Task<void> task)
{
    auto end = std::make_shared<Completion>();
    finishInto(std::move(task), end);
    return end;
}

// The end of a task: whether it ended and, when it threw, the error's text.
struct Outcome {
    bool done = false;
    std::optional<QString> error;
};

inline QCoro::Task<void> trackInto(QCoro::Task<void> task, std::shared_ptr<Outcome> out)
{
    try {
        co_await std::move(task);
    } catch (...) {
        out->error = describeException(std::current_exception()).text;
    }
    out->done = true;
}

// Starts watching a running task (QCoro::waitFor would hang on a throw).
inline std::shared_ptr<Outcome> track(QCoro::Task<void> task)
{
    auto out = std::make_shared<Outcome>();
    trackInto(std::move(task), out);
    return out;
}

// Runs the task to its end: the error's text, or none. "did not end" after the limit.
inline std::optional<QString> errorOf(QCoro::Task<void> task, int ms = 5000)
{
    const std::shared_ptr<Outcome> out = track(std::move(task));
    if (!QTest::qWaitFor([out] { return out->done; }, ms))
        return QStringLiteral("did not end");
    return out->error;
}

inline QCoro::Task<void> failWith(QString text)
{
    throw AppError(text);
    co_return;
}

inline QCoro::Task<void> done()
{
    co_return;
}

// The order sounds: each call is written to the shared log; a play can be held at a gate
// (a sound that is still starting) or made to fail.
class FakeAudio final : public OrderAudioService {
public:
    explicit FakeAudio(QStringList &log)
        : _log(log)
    {
    }
    QCoro::Task<void> playNewOrder() override
    {
        _log << QStringLiteral("sound");
        if (failPlay)
            return failWith(QStringLiteral("no audio device"));
        if (gate)
            return waitFor(gate);
        return done();
    }
    QCoro::Task<void> playWarningRepeated() override
    {
        _log << QStringLiteral("warning");
        if (warningGate)
            return waitFor(warningGate);
        return done();
    }
    QCoro::Task<void> stopWarning() override
    {
        _log << QStringLiteral("stop-warning");
        if (failStop)
            return failWith(QStringLiteral("player gone"));
        return done();
    }

    bool failPlay = false;
    bool failStop = false;
    std::shared_ptr<Completion> gate;        // playNewOrder waits for it when set
    std::shared_ptr<Completion> warningGate; // playWarningRepeated waits for it when set

private:
    QStringList &_log;
};

struct ShownNotification {
    QString body;
    QString title;
    std::optional<QString> payload;
};

class FakeNotifications final : public AppNotificationService {
public:
    explicit FakeNotifications(QStringList &log)
        : _log(log)
    {
    }
    QCoro::Task<void> init() override { return done(); }
    QCoro::Task<void> show(QString body, QString title, std::optional<QString> payload) override
    {
        _log << QStringLiteral("notify:") + body;
        shown.append({body, title, payload});
        if (fail)
            return failWith(QStringLiteral("no notification server"));
        return done();
    }
    void setOnNotificationTap(TapHandler handler) override { tap = std::move(handler); }

    QList<ShownNotification> shown;
    TapHandler tap;
    bool fail = false;

private:
    QStringList &_log;
};

// The host's end of the channel: writes "host:<method> <orderId>" to the log and can be
// made to refuse a show.
class FakeHost final : public OrderBannerChannel {
public:
    explicit FakeHost(QStringList &log)
        : _log(log)
    {
    }
    QCoro::Task<void> invokeMethod(QString method, TextMap arguments) override
    {
        _log << (QStringLiteral("host:") + method + QLatin1Char(' ') + arguments.value(QStringLiteral("orderId"))).trimmed();
        calls.append({method, arguments});
        if (method == QLatin1String("show") && failShow)
            return failWith(QStringLiteral("the banner window did not become visible"));
        return done();
    }
    void setMethodCallHandler(CallHandler h) override { handler = std::move(h); }

    // One call of the host, as the host makes it; the outcome is the program's answer.
    std::shared_ptr<Completion> call(const QString &method, const QVariant &arguments)
    {
        if (!handler) {
            auto answer = std::make_shared<Completion>();
            answer->finish(std::make_exception_ptr(AppError(QStringLiteral("no handler"))));
            return answer;
        }
        return startTask(handler(method, arguments));
    }

    QList<QPair<QString, TextMap>> calls;
    CallHandler handler;
    bool failShow = false;

private:
    QStringList &_log;
};

} // namespace alerts_test
