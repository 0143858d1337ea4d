#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "core/network/api_result.h"
#include "features/stores/bloc/active_store_state.h"
#include "features/stores/domain/stores_repository.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

// What a change of the active store sets in motion outside the store list: the order
// channels of the stores, the presence channel and the caches. The registration binds
// each to the real service; one left unset does nothing.
struct ActiveStoreFollowUps {
    // Keeps the order channel of every listed store subscribed (ids as decimal texts).
    std::function<QCoro::Task<void>(QStringList storeIds)> subscribeToAllStores;
    // Makes sure one store's order channel is subscribed.
    std::function<QCoro::Task<void>(QString storeId)> subscribeToStore;
    // The order channel of the newly active store after a switch; the others stay.
    std::function<QCoro::Task<void>(QString storeId)> switchStoreChannel;
    // Leaves and joins the presence channel again, now for the new store.
    std::function<QCoro::Task<void>()> rejoinPresence;
    // Drops the cached catalogue of the previous store.
    std::function<QCoro::Task<void>()> clearCaches;
};

// The one app-wide holder of the owner's stores and of the active store. The server
// decides which store is active; this holder mirrors it, shows a switch at once and
// takes it back when the server refuses.
//
// Every answer is applied to the state current when it arrives, so the fields written
// by overlapping operations survive. An answer that arrives after clear() (a sign-out
// while a request ran) belongs to a session that is over and is dropped.
class ActiveStoreCubit final : public CloseAwareCubit<ActiveStoreState> {
public:
    // The settings form's values; the phone as the form normalised it.
    struct SettingsUpdate {
        QString name;
        QString phone;
        QString emergencyPhone;
        QString address;
        qint64 minPayment = 0;
        bool isCod = false;
        bool isPickup = false;
    };

    explicit ActiveStoreCubit(StoresRepository &repository, ActiveStoreFollowUps followUps = {},
                              QObject *parent = nullptr);

    // Loads the list, keeps the active store while it is listed (as its fresh record),
    // else takes the store the server holds active, else the first. `serverStoreId` is the
    // store the server holds active as the user's record names it (remembered until
    // clear(), as are the stores later made active). When that store is not listed, the
    // server is switched to the store shown, as switchStore does, before the result comes:
    // a refusal leaves no store active and fails with the server's message. Refused with
    // isLoading while a load or a settings save runs.
    QCoro::Task<ApiResult<QList<Store>>> fetchStores(std::optional<qint64> serverStoreId = std::nullopt);
    // For a store the server already holds active: no request, only the realtime side.
    void setActive(Store store);
    // Shows the store at once and asks the server; a refusal puts the previous one back.
    // Ends once the server has taken it (and the caches are cleared): the store's order
    // channel and presence follow then, as soon as the socket allows, and a failure of
    // theirs comes later as a one-shot error. Refused with isLoading while another switch
    // runs.
    QCoro::Task<EmptyResult> switchStore(Store store);

    // Act on the active store.
    QCoro::Task<EmptyResult> openStore();
    QCoro::Task<EmptyResult> closeStoreToday();
    QCoro::Task<EmptyResult> closeStoreUntil(QDateTime until);
    QCoro::Task<EmptyResult> closeStoreForever();
    QCoro::Task<EmptyResult> submitUpdate(SettingsUpdate update);

    // Back to the initial state at sign-out; answers still on their way are dropped.
    void clear();

private:
    enum class StatusChange { open, today, until, forever };

    QCoro::Task<EmptyResult> _changeStatus(StatusChange change, QDateTime until);
    // After the server took a switch: the caches, the new store settled, then the socket's steps.
    static QCoro::Task<void> _settleSwitch(QPointer<ActiveStoreCubit> self, quint64 generation,
                                           ActiveStoreFollowUps followUps, Store store);
    static QCoro::Task<void> _followSwitchOnSocket(QPointer<ActiveStoreCubit> self, quint64 generation,
                                                   ActiveStoreFollowUps followUps, QString id);
    static QCoro::Task<EmptyResult> _tellServer(QPointer<ActiveStoreCubit> self, quint64 generation, Store store);
    void _runRealtimeTask(QCoro::Task<void> task, QString label);
    [[nodiscard]] bool _isCurrent(quint64 generation) const { return generation == _generation && !isClosed(); }

    StoresRepository &_repository;
    ActiveStoreFollowUps _followUps;
    quint64 _generation = 0;
    // The store the server holds active, as far as this client knows.
    std::optional<qint64> _serverStoreId;
};

} // namespace velmora
