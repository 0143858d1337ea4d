#pragma once

// Shared pieces of the orders tests: the owner API client signed in to an in-process
// simulator, a repository wrapper that can hold an answer until the test releases it or
// replace it, a refresh timer the test fires itself, and a preference store in a
// temporary folder.

#include "support/json_compare.h"
#include "support/operation_gates.h"
#include "support/sim_fixture.h"

#include "core/async/completion.h"
#include "core/data/seen_queue_storage.h"
#include "core/platform/preference_store.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/bloc/refresh_timer.h"
#include "features/orders/data/order_repository_impl.h"

#include <QSet>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>

namespace orders_test {

using namespace velmora;

// The seed owner's stores: 101 delivers itself and takes phone orders; the platform
// delivers the orders of 102.
inline constexpr qint64 kOwnStore = 101;
inline constexpr qint64 kPlatformStore = 102;

struct OrdersSim : SimFixture {
    explicit OrdersSim(velmora::HttpTimeouts timeouts = clientLimits())
        : SimFixture(timeouts)
    {
        signIn();
    }

    // Paths below the owner API's "v4/".
    [[nodiscard]] QList<owner_sim::LoggedRequest> requests(const QByteArray &method, const QString &apiPath) const
    {
        return SimFixture::requests(method, QStringLiteral("/api/owner/v4/") + apiPath);
    }
    [[nodiscard]] int count(const QByteArray &method, const QString &apiPath) const
    {
        return int(requests(method, apiPath).size());
    }
    void answerNext(const QByteArray &method, const QString &apiPath, int status, const QByteArray &body, int delayMs = 0)
    {
        SimFixture::answerNext(method, QStringLiteral("/api/owner/v4/") + apiPath, status, body, delayMs);
    }
    void answerNext(const QByteArray &method, const QString &apiPath, const Json &body)
    {
        answerNext(method, apiPath, 200, QByteArray::fromStdString(body.dump()));
    }
    // The order as the platform holds it now.
    [[nodiscard]] Json order(const char *source, qint64 id) const
    {
        const Json state = sim.state();
        for (const Json &o : state["orders"])
            if (o.value("id", qint64(0)) == id && o.value("source", std::string("online")) == source)
                return o;
        return {};
    }
    // Makes the store the server's active one, as a store switch does.
    void activate(qint64 storeId)
    {
        if (!sim.updateOwner(Json{{"active_store_id", storeId}}))
            qFatal("no seed owner");
    }
};

// A preference store in its own temporary folder; reopen() is a restart.
struct TempPreferences {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;

    TempPreferences() { reopen(); }
    void reopen()
    {
        store.reset();
        store = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    }
};

// A refresh timer the test fires by hand; it records every start.
struct ManualTimerRecord {
    QList<std::chrono::milliseconds> starts;
    std::function<void()> onFire;
    bool active = false;
};

class ManualRefreshTimer final : public RefreshTimer {
public:
    explicit ManualRefreshTimer(std::shared_ptr<ManualTimerRecord> record)
        : _record(std::move(record))
    {
    }
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override
    {
        _record->starts << delay;
        _record->onFire = std::move(onFire);
        _record->active = true;
    }
    void cancel() override
    {
        _record->active = false;
        _record->onFire = nullptr;
    }
    [[nodiscard]] bool isActive() const override { return _record->active; }

private:
    std::shared_ptr<ManualTimerRecord> _record;
};

// Expires the timer if it runs; false when it was not running.
inline bool fire(ManualTimerRecord &timer)
{
    if (!timer.active)
        return false;
    timer.active = false;
    auto f = std::exchange(timer.onFire, nullptr);
    f();
    return true;
}

// The real repository with two test handles: an operation can be held after its answer
// arrived until the test releases it, and its next result can be replaced.
class GatedOrderRepository final : public OrderRepository {
public:
    enum class Op { pending, accepted, history, status, seen };

    explicit GatedOrderRepository(OrderRepository &real)
        : _real(real)
    {
    }

    void hold(Op op) { _gates.hold(op); }
    void release(Op op) { _gates.release(op); }
    [[nodiscard]] bool isWaiting(Op op) const { return _gates.isWaiting(op); }
    [[nodiscard]] int calls(Op op) const { return _gates.calls(op); }

    QCoro::Task<ApiResult<QList<OrderSummary>>> getOrdersTodayPending() override
    {
        return _gates.pass(Op::pending, _real.getOrdersTodayPending());
    }
    QCoro::Task<ApiResult<QList<OrderSummary>>> getOrdersTodayAccepted() override
    {
        return _gates.pass(Op::accepted, _real.getOrdersTodayAccepted());
    }
    QCoro::Task<ApiResult<PaginatedResponse<OrderSummary>>> getOrders(int page, std::optional<QDateTime> from,
                                                                      std::optional<QString> status,
                                                                      std::optional<QDateTime> to, QString type) override
    {
        return _gates.pass(Op::history, _real.getOrders(page, from, status, to, type));
    }
    QCoro::Task<ApiResult<bool>> updateStatus(OrderAction action, std::optional<int> minutes, QString id,
                                              std::optional<RejectReason> reason, QString source) override
    {
        return _gates.pass(Op::status, _real.updateStatus(action, minutes, id, reason, source));
    }
    QCoro::Task<ApiResult<bool>> markSeen(QString id, QString source) override
    {
        return _gates.pass(Op::seen, _real.markSeen(id, source));
    }

private:
    OrderRepository &_real;
    test_support::OperationGates<Op> _gates;
};

} // namespace orders_test
