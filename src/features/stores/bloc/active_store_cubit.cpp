#include "features/stores/bloc/active_store_cubit.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "core/utils/error_info.h"
#include "features/stores/domain/texts.h"

#include <QDebug>
#include <QPointer>

namespace velmora {

namespace {

std::optional<QString> nonEmpty(const std::optional<QString> &message)
{
    return message && !message->isEmpty() ? message : std::nullopt;
}

EmptyResult done()
{
    return EmptyResult::success(NoData{});
}

QString idText(qint64 id)
{
    return QString::number(id);
}

// The outcome of an open or close request, whichever of the two result types it came in.
struct StatusAnswer {
    bool isSuccess = false;
    std::optional<QString> message;
    std::optional<QDateTime> closedUntil;
};

} // namespace

ActiveStoreCubit::ActiveStoreCubit(StoresRepository &repository, ActiveStoreFollowUps followUps, QObject *parent)
    : CloseAwareCubit<ActiveStoreState>(ActiveStoreState{}, parent)
    , _repository(repository)
    , _followUps(std::move(followUps))
{
}

void ActiveStoreCubit::_runRealtimeTask(QCoro::Task<void> task, QString label)
{
    // The realtime side recovers on its own (reconnects re-subscribe); a failure here
    // must not hold up or fail the store operation that started it.
    fireAndForget(std::move(task), std::move(label), [](const QString &what, const ErrorInfo &error) {
        qWarning().noquote() << what << "failed:" << error.text;
    });
}

QCoro::Task<ApiResult<QList<Store>>> ActiveStoreCubit::fetchStores(std::optional<qint64> serverStoreId)
{
    if (state().loading)
        co_return ApiResult<QList<Store>>::loading();
    if (serverStoreId)
        _serverStoreId = serverStoreId;
    QPointer<ActiveStoreCubit> self(this);
    const quint64 generation = _generation;
    emit(state().copyWith({.loading = true}));

    ApiResult<QList<Store>> result = co_await _repository.getStores();
    if (!self || !self->_isCurrent(generation))
        co_return result;

    if (result.isSuccess && result.data) {
        const QList<Store> stores = *result.data;
        const auto listed = [&stores](std::optional<qint64> id) -> std::optional<Store> {
            if (id)
                for (const Store &s : stores)
                    if (s.id == *id)
                        return s;
            return std::nullopt;
        };
        // The store the server was just said to hold comes first; then the one shown.
        std::optional<Store> active = listed(serverStoreId);
        if (!active && state().active)
            active = listed(state().active->id);
        if (!active)
            active = listed(_serverStoreId);
        if (!active && !stores.isEmpty())
            active = stores.first();
        // The server answers for the store its own record names. When that is none of the
        // listed stores, it is told of the one shown instead, as a switch tells it, before
        // anything is read for that store (a running switch tells it already).
        const bool tell = active && _serverStoreId && *_serverStoreId != active->id && !state().isSwitchLoading;

        if (_followUps.subscribeToAllStores) {
            QStringList ids;
            for (const Store &s : stores)
                ids << idText(s.id);
            _runRealtimeTask(_followUps.subscribeToAllStores(ids), QStringLiteral("stores.subscribe-all"));
        }
        emit(state().copyWith({.stores = stores,
                               .active = active,
                               .clearActive = !active,
                               .initialized = true,
                               .loading = false,
                               .isSwitchLoading = tell ? std::optional<bool>(true) : std::nullopt}));
        if (!tell)
            co_return result;
        const Store shown = *active;
        const EmptyResult told = co_await _tellServer(self, generation, shown);
        if (!told.isSuccess)
            co_return ApiResult<QList<Store>>::failure(messageOr(told.message, store_texts::kSwitchFailed));
        co_return result;
    }

    const QString message = messageOr(result.message, store_texts::kFetchStoresFailed);
    emit(state().copyWith({.initialized = true, .loading = false, .error = message}));
    co_return ApiResult<QList<Store>>::failure(message);
}

QCoro::Task<EmptyResult> ActiveStoreCubit::_tellServer(QPointer<ActiveStoreCubit> self, quint64 generation, Store store)
{
    const ActiveStoreFollowUps followUps = self->_followUps;
    const ApiResult<qint64> answer = co_await self->_repository.switchStore(store.id);
    if (!self || !self->_isCurrent(generation))
        co_return answer.isSuccess ? done() : EmptyResult::failure(messageOr(answer.message, store_texts::kSwitchFailed));
    if (!answer.isSuccess) {
        // No store the server would answer for is shown: what it answers is not that store's.
        self->emit(self->state().copyWith(
            {.clearActive = true, .error = nonEmpty(answer.message), .switchRefused = true, .isSwitchLoading = false}));
        co_return EmptyResult::failure(messageOr(answer.message, store_texts::kSwitchFailed));
    }
    co_await _settleSwitch(self, generation, followUps, store);
    co_return done();
}

void ActiveStoreCubit::setActive(Store store)
{
    _serverStoreId = store.id;
    const QString id = idText(store.id);
    emit(state().copyWith({.active = std::move(store)}));
    if (_followUps.subscribeToStore)
        _runRealtimeTask(_followUps.subscribeToStore(id), QStringLiteral("stores.subscribe"));
    if (_followUps.rejoinPresence)
        _runRealtimeTask(_followUps.rejoinPresence(), QStringLiteral("stores.presence"));
}

QCoro::Task<EmptyResult> ActiveStoreCubit::switchStore(Store store)
{
    if (state().isSwitchLoading)
        co_return EmptyResult::loading();
    const std::optional<Store> previous = state().active;
    if (previous && previous->id == store.id)
        co_return done();

    QPointer<ActiveStoreCubit> self(this);
    const quint64 generation = _generation;
    // Copied: the follow-ups below run after awaits, and must be the ones of this run.
    const ActiveStoreFollowUps followUps = _followUps;
    emit(state().copyWith({.active = store, .isSwitchLoading = true}));

    const ApiResult<qint64> answer = co_await _repository.switchStore(store.id);
    if (!self || !self->_isCurrent(generation))
        co_return answer.isSuccess ? done() : EmptyResult::failure(messageOr(answer.message, store_texts::kSwitchFailed));

    if (!answer.isSuccess) {
        emit(state().copyWith({.active = previous, .clearActive = !previous, .error = nonEmpty(answer.message),
                               .switchRefused = true, .isSwitchLoading = false}));
        co_return EmptyResult::failure(messageOr(answer.message, store_texts::kSwitchFailed));
    }
    co_await _settleSwitch(self, generation, followUps, store);
    co_return done();
}

QCoro::Task<void> ActiveStoreCubit::_settleSwitch(QPointer<ActiveStoreCubit> self, quint64 generation,
                                                  ActiveStoreFollowUps followUps, Store store)
{
    // The server has taken the switch: from here on it answers for the new store, so the
    // switch is over as soon as the previous store's catalogue is out of the caches, and the
    // new store's lists load. The socket's steps follow on their own: with the socket away
    // they wait for it, and the owner must not watch a spinner and an empty list meanwhile.
    self->_serverStoreId = store.id;
    std::optional<QString> failure;
    if (followUps.clearCaches) {
        try {
            co_await followUps.clearCaches();
        } catch (...) {
            failure = describeException(std::current_exception()).text;
        }
        if (!self || !self->_isCurrent(generation))
            co_return;
    }
    if (failure)
        self->emit(self->state().copyWith({.error = failure, .isSwitchLoading = false}));
    self->emit(self->state().copyWith({.active = store, .isSwitchLoading = false}));
    self->_runRealtimeTask(_followSwitchOnSocket(self, generation, std::move(followUps), idText(store.id)),
                           QStringLiteral("stores.switch-realtime"));
}

QCoro::Task<void> ActiveStoreCubit::_followSwitchOnSocket(QPointer<ActiveStoreCubit> self, quint64 generation,
                                                          ActiveStoreFollowUps followUps, QString id)
{
    // The new store's order channel, then presence again for it (leaving it at once, joining
    // once the socket is there). Each runs whatever the other did; the first failure is
    // shown once.
    std::optional<QString> firstFailure;
    const auto note = [&firstFailure](const std::exception_ptr &error) {
        if (!firstFailure)
            firstFailure = describeException(error).text;
    };
    const auto current = [&self, generation] { return self && self->_isCurrent(generation); };
    if (followUps.switchStoreChannel) {
        try {
            co_await followUps.switchStoreChannel(id);
        } catch (...) {
            note(std::current_exception());
        }
        if (!current())
            co_return;
    }
    if (followUps.rejoinPresence) {
        try {
            co_await followUps.rejoinPresence();
        } catch (...) {
            note(std::current_exception());
        }
        if (!current())
            co_return;
    }
    if (!firstFailure)
        co_return;
    self->emit(self->state().copyWith({.error = firstFailure}));
    self->emit(self->state().copyWith({}));
}

QCoro::Task<EmptyResult> ActiveStoreCubit::openStore()
{
    return _changeStatus(StatusChange::open, {});
}

QCoro::Task<EmptyResult> ActiveStoreCubit::closeStoreToday()
{
    return _changeStatus(StatusChange::today, {});
}

QCoro::Task<EmptyResult> ActiveStoreCubit::closeStoreUntil(QDateTime until)
{
    return _changeStatus(StatusChange::until, std::move(until));
}

QCoro::Task<EmptyResult> ActiveStoreCubit::closeStoreForever()
{
    return _changeStatus(StatusChange::forever, {});
}

QCoro::Task<EmptyResult> ActiveStoreCubit::_changeStatus(StatusChange change, QDateTime until)
{
    if (!state().active)
        co_return EmptyResult::failure(store_texts::kNoActiveStore);
    const Store target = *state().active;
    QPointer<ActiveStoreCubit> self(this);
    const quint64 generation = _generation;

    emit(state().copyWith({.isUpdatingStoreStatus = true}));
    StatusAnswer answer;
    try {
        if (change == StatusChange::open) {
            const EmptyResult r = co_await _repository.openStore(target.id);
            answer = {r.isSuccess, r.message, std::nullopt};
        } else {
            ApiResult<std::optional<QDateTime>> r;
            if (change == StatusChange::today)
                r = co_await _repository.closeStoreToday(target.id);
            else if (change == StatusChange::until)
                r = co_await _repository.closeStoreUntil(target.id, until);
            else
                r = co_await _repository.closeStoreForever(target.id);
            answer = {r.isSuccess, r.message, r.data ? *r.data : std::nullopt};
        }
    } catch (...) {
        if (self && self->_isCurrent(generation))
            self->emit(self->state().copyWith({.isUpdatingStoreStatus = false}));
        throw;
    }
    const QString fallback = change == StatusChange::open ? store_texts::kOpenFailed : store_texts::kCloseFailed;
    if (!self || !self->_isCurrent(generation))
        co_return answer.isSuccess ? done() : EmptyResult::failure(messageOr(answer.message, fallback));
    emit(state().copyWith({.isUpdatingStoreStatus = false}));

    if (!answer.isSuccess)
        co_return EmptyResult::failure(messageOr(answer.message, fallback));

    Store::Changes changes;
    switch (change) {
    case StatusChange::open:
        changes = {.status = Store::kStatusOpen, .clearCloseUntil = true};
        break;
    case StatusChange::today:
    case StatusChange::until:
        changes = {.status = Store::kStatusClosed, .closeUntil = answer.closedUntil,
                   .clearCloseUntil = !answer.closedUntil};
        break;
    case StatusChange::forever:
        // A time in a forever answer means nothing: the store stays closed until opened.
        changes = {.status = Store::kStatusClosed, .clearCloseUntil = true};
        break;
    }

    // The list and the active store as they are now: a switch may have run meanwhile.
    QList<Store> stores = state().stores;
    for (Store &s : stores)
        if (s.id == target.id)
            s = s.copyWith(changes);
    std::optional<Store> active = state().active;
    if (active && active->id == target.id)
        active = active->copyWith(changes);
    emit(state().copyWith({.stores = std::move(stores), .active = active, .clearActive = !active}));
    co_return done();
}

QCoro::Task<EmptyResult> ActiveStoreCubit::submitUpdate(SettingsUpdate update)
{
    if (!state().active)
        co_return EmptyResult::failure(store_texts::kNoActiveStore);
    const QString phone = toLatinDigits(update.phone).trimmed();
    if (phone.size() < 11 || !phone.startsWith(u'0'))
        co_return EmptyResult::failure(store_texts::kPhoneFormatWrong);

    QPointer<ActiveStoreCubit> self(this);
    const quint64 generation = _generation;
    emit(state().copyWith({.loading = true}));

    EmptyResult result;
    Store updated;
    try {
        updated = state().active->copyWith({.name = update.name,
                                            .address = update.address,
                                            .phone = update.phone,
                                            .emergencyPhone = toLatinDigits(update.emergencyPhone).trimmed(),
                                            .minPayment = update.minPayment,
                                            .isCod = update.isCod,
                                            .isPickup = update.isPickup});
        result = co_await _repository.update(updated);
    } catch (...) {
        const QString text = describeException(std::current_exception()).text;
        if (self && self->_isCurrent(generation))
            self->emit(self->state().copyWith({.loading = false}));
        co_return EmptyResult::failure(text);
    }
    if (!self || !self->_isCurrent(generation))
        co_return result.isSuccess ? done() : EmptyResult::failure(messageOr(result.message, store_texts::kUpdateFailed));

    if (!result.isSuccess) {
        emit(state().copyWith({.loading = false, .error = nonEmpty(result.message)}));
        co_return EmptyResult::failure(messageOr(result.message, store_texts::kUpdateFailed));
    }

    // The list entry is the saved record too, so that switching away and back shows what
    // was saved rather than what was loaded before.
    QList<Store> stores = state().stores;
    for (Store &s : stores)
        if (s.id == updated.id)
            s = updated;
    std::optional<Store> active = state().active;
    if (active && active->id == updated.id)
        active = updated;
    emit(state().copyWith({.stores = std::move(stores), .active = active, .clearActive = !active, .loading = false}));
    co_return done();
}

void ActiveStoreCubit::clear()
{
    ++_generation;
    _serverStoreId.reset();
    emit(ActiveStoreState{});
}

} // namespace velmora
