#pragma once

// Shared pieces of the stores tests: the owner API client against an in-process simulator,
// a repository wrapper that can hold an answer back or replace it, probes for the
// realtime and cache follow-ups, and a log of every state the holder published.

#include "support/operation_gates.h"
#include "support/event_waits.h"

#include "core/async/completion.h"
#include "core/async/next_turn.h"
#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/utils/error_info.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"

#include <owner_sim/simulator.h>

#include <QNetworkAccessManager>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <map>
#include <memory>

namespace stores_test {

using namespace velmora;
using namespace std::chrono_literals;

// The seed's first owner has these two stores, 101 first.
inline constexpr qint64 kFirstStore = 101;
inline constexpr qint64 kSecondStore = 102;

struct SimFixture {
    owner_sim::Simulator sim;
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    AuthSession session;
    std::unique_ptr<ApiService> api;

    SimFixture()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        api = std::make_unique<ApiService>(network, sim.apiBaseUrl(), tokens, session);
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
        session.setHasToken(true);
    }

    [[nodiscard]] QList<owner_sim::LoggedRequest> requests(const QByteArray &method, const QString &path) const
    {
        QList<owner_sim::LoggedRequest> out;
        for (const auto &r : sim.requestLog())
            if (r.method == method && r.path == path)
                out.append(r);
        return out;
    }

    // The live record of one store as the platform holds it.
    [[nodiscard]] Json store(qint64 id) const
    {
        const Json state = sim.state();
        for (const Json &s : state["stores"])
            if (s.value("id", qint64(0)) == id)
                return s;
        return {};
    }

    void answerNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int delayMs = 0)
    {
        owner_sim::ScriptedAnswer a;
        a.status = status;
        a.body = body;
        a.delayMs = delayMs;
        sim.pushAnswer(method, QStringLiteral("/api/owner/v4/") + path, a);
    }
};

// The real repository with two test handles: an operation can be held after its answer
// arrived until the test releases it (to order overlapping operations exactly), and its
// next result can be replaced (for results no server sends, such as a failure without
// a message).
class ScriptedStoresRepository final : public StoresRepository {
public:
    enum class Op { list, switchStore, open, close, update };

    explicit ScriptedStoresRepository(StoresRepository &real)
        : _real(real)
    {
    }

    void hold(Op op) { _gates.hold(op); }
    void release(Op op) { _gates.release(op); }
    // True while a held operation has its answer and waits for release().
    [[nodiscard]] bool isWaiting(Op op) const { return _gates.isWaiting(op); }
    [[nodiscard]] int calls(Op op) const { return _gates.calls(op); }

    std::optional<ApiResult<qint64>> nextSwitch;
    std::optional<ApiResult<std::optional<QDateTime>>> nextClose;
    std::optional<EmptyResult> nextOpen;
    std::optional<EmptyResult> nextUpdate;
    std::optional<Store> lastUpdate;

    QCoro::Task<ApiResult<QList<Store>>> getStores() override
    {
        auto gate = _gates.enter(Op::list);
        ApiResult<QList<Store>> r = co_await _real.getStores();
        co_await _gates.leave(Op::list, gate);
        co_return r;
    }
    QCoro::Task<ApiResult<qint64>> switchStore(qint64 storeId) override
    {
        auto gate = _gates.enter(Op::switchStore);
        ApiResult<qint64> r;
        if (nextSwitch)
            r = *std::exchange(nextSwitch, std::nullopt);
        else
            r = co_await _real.switchStore(storeId);
        co_await _gates.leave(Op::switchStore, gate);
        co_return r;
    }
    QCoro::Task<EmptyResult> openStore(qint64 storeId) override
    {
        auto gate = _gates.enter(Op::open);
        EmptyResult r;
        if (nextOpen)
            r = *std::exchange(nextOpen, std::nullopt);
        else
            r = co_await _real.openStore(storeId);
        co_await _gates.leave(Op::open, gate);
        co_return r;
    }
    QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreToday(qint64 storeId) override
    {
        return _close(_real.closeStoreToday(storeId));
    }
    QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreUntil(qint64 storeId, QDateTime until) override
    {
        return _close(_real.closeStoreUntil(storeId, until));
    }
    QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreForever(qint64 storeId) override
    {
        return _close(_real.closeStoreForever(storeId));
    }
    QCoro::Task<EmptyResult> update(Store store) override
    {
        lastUpdate = store;
        auto gate = _gates.enter(Op::update);
        EmptyResult r;
        if (nextUpdate)
            r = *std::exchange(nextUpdate, std::nullopt);
        else
            r = co_await _real.update(store);
        co_await _gates.leave(Op::update, gate);
        co_return r;
    }

private:
    QCoro::Task<ApiResult<std::optional<QDateTime>>> _close(QCoro::Task<ApiResult<std::optional<QDateTime>>> request)
    {
        auto gate = _gates.enter(Op::close);
        ApiResult<std::optional<QDateTime>> r = co_await std::move(request);
        if (nextClose)
            r = *std::exchange(nextClose, std::nullopt);
        co_await _gates.leave(Op::close, gate);
        co_return r;
    }

    StoresRepository &_real;
    test_support::OperationGates<Op> _gates;
};

// Records every follow-up call ("all:101,102", "store:102", "channel:102", "presence",
// "caches"), fails the named ones ("all", "store", "channel", "presence", "caches") and
// holds those with a gate until it is finished (a socket that is away). Detached follow-ups
// may still be running when a test ends, so the record is shared.
struct FollowUpsProbe {
    struct Record {
        QStringList calls;
        QSet<QString> failing;
        std::map<QString, std::shared_ptr<Completion>> gates;
    };
    std::shared_ptr<Record> record = std::make_shared<Record>();
    QStringList &calls = record->calls;
    QSet<QString> &failing = record->failing;

    // The steps of that kind wait until the returned gate is finished.
    std::shared_ptr<Completion> hold(const QString &kind)
    {
        auto gate = std::make_shared<Completion>();
        record->gates[kind] = gate;
        return gate;
    }

    static QCoro::Task<void> step(std::shared_ptr<Record> record, QString kind, QString call)
    {
        record->calls << call;
        if (const auto gate = record->gates.find(kind); gate != record->gates.end()) {
            std::shared_ptr<Completion> held = gate->second;
            co_await Completion::wait(held);
        }
        // A real follow-up goes to the socket: let the event loop run in between (a turn that
        // still comes at the end of the test, where a timer would never fire).
        co_await nextTurn();
        if (record->failing.contains(kind))
            throw AppError(kind + QStringLiteral(" failed"));
    }

    ActiveStoreFollowUps make()
    {
        ActiveStoreFollowUps f;
        std::shared_ptr<Record> r = record;
        f.subscribeToAllStores = [r](QStringList ids) {
            return step(r, QStringLiteral("all"), QStringLiteral("all:") + ids.join(u','));
        };
        f.subscribeToStore = [r](QString id) { return step(r, QStringLiteral("store"), QStringLiteral("store:") + id); };
        f.switchStoreChannel = [r](QString id) {
            return step(r, QStringLiteral("channel"), QStringLiteral("channel:") + id);
        };
        f.rejoinPresence = [r] { return step(r, QStringLiteral("presence"), QStringLiteral("presence")); };
        f.clearCaches = [r] { return step(r, QStringLiteral("caches"), QStringLiteral("caches")); };
        return f;
    }
};

// Every state the holder published, in order.
struct StateLog {
    QList<ActiveStoreState> states;
    QMetaObject::Connection connection;

    explicit StateLog(ActiveStoreCubit &cubit)
    {
        connection = QObject::connect(&cubit, &CubitBase::changed, &cubit, [this, &cubit] { states << cubit.state(); });
    }
    ~StateLog() { QObject::disconnect(connection); }

    [[nodiscard]] int size() const { return int(states.size()); }
    [[nodiscard]] const ActiveStoreState &last() const { return states.last(); }
    void clear() { states.clear(); }
};

// The store and active-store holder wired to the simulator.
struct CubitFixture : SimFixture {
    StoresRepositoryImpl real{*api};
    ScriptedStoresRepository repo{real};
    FollowUpsProbe probe;
    ActiveStoreCubit cubit{repo, probe.make()};

    // Loads the list; the first store becomes active. The probe and the log start empty.
    void load()
    {
        const auto r = QCoro::waitFor(cubit.fetchStores());
        if (!r.isSuccess || !cubit.state().active)
            qFatal("the store list did not load");
        QTRY_VERIFY_WITH_TIMEOUT(!probe.calls.isEmpty(), test_support::kEventWaitMs);
        probe.calls.clear();
        sim.clearRequestLog();
    }

    [[nodiscard]] std::optional<Store> listed(qint64 id) const { return cubit.state().findStoreById(id); }
};

// A realtime follow-up runs detached; wait until the probe saw `count` calls.
inline bool waitForCalls(const FollowUpsProbe &probe, int count, int timeoutMs = 2000)
{
    QElapsedTimer t;
    t.start();
    while (probe.calls.size() < count && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    return probe.calls.size() >= count;
}

} // namespace stores_test
