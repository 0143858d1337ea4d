/*
 * Loads and changes campaign invitations for the active store, as a paged list or, when built with
 * an invitation id, as that one invitation. A request notes the generation, awaits the repository
 * and goes on only if the cubit still exists and _current() holds; store changes and close() raise
 * the generation, so late answers are dropped. respond, decline and addProduct first wait in
 * _settled(), then check the state as it is after the wait and send through _mutate(). Successful
 * detail answers enter the state through _apply().
 */
#include "features/promotions/bloc/campaign_cubit.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/bloc/campaign_updates.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/stores/bloc/active_store_cubit.h"

#include <algorithm>
#include <utility>

namespace velmora {

using namespace campaign_texts;

// Sets the starting state and the connections but requests nothing; the first load() comes from
// the caller or from a later signal.
CampaignCubit::CampaignCubit(CampaignRepository &repository, ActiveStoreCubit &activeStore,
                             std::optional<qint64> invitationId, CampaignUpdates *updates, ElapsedSource elapsed,
                             Clock device, QObject *parent)
    : CloseAwareCubit<CampaignState>(CampaignState{}, parent)
    , _repository(repository)
    , _activeStore(&activeStore)
    , _invitationId(invitationId)
    , _clock(std::move(elapsed), std::move(device))
{
    const ActiveStoreState &store = activeStore.state();
    CloseAwareCubit<CampaignState>::emit(
        CampaignState::fresh(store.active ? std::optional<qint64>(store.active->id) : std::nullopt));
    // The last seen switch flag, against which _onStoreState tells a real change from other store
    // news.
    _switching = store.isSwitchLoading;
    connect(&activeStore, &CubitBase::changed, this, &CampaignCubit::_onStoreState);
    _updates = updates;
    if (updates)
        connect(updates, &CampaignUpdates::invitationChanged, this, &CampaignCubit::_onUpdate);
    // An answer confirmed while the invitation reloads (the page coming back to the front, a
    // notice about it) waits for that load instead of being dropped.
    connect(this, &CubitBase::changed, this, [this] {
        // The member is emptied before finish() runs, so a waiter that resumes within it and waits
        // again gets a new Completion, not the finished one.
        if (_idle && !state().loading && !state().busy)
            std::exchange(_idle, nullptr)->finish();
    });
}

void CampaignCubit::close()
{
    ++_generation;
    // Releases coroutines suspended in _settled(), which would otherwise wait for a state change
    // that may never come.
    if (_idle)
        std::exchange(_idle, nullptr)->finish();
    if (_activeStore)
        disconnect(_activeStore, nullptr, this, nullptr);
    if (_updates)
        disconnect(_updates, nullptr, this, nullptr);
    CloseAwareCubit<CampaignState>::close();
}

std::optional<qint64> CampaignCubit::_activeStoreId() const
{
    if (!_activeStore || !_activeStore->state().active)
        return std::nullopt;
    return _activeStore->state().active->id;
}

bool CampaignCubit::_ready() const
{
    // The order matters: an id from _activeStoreId() proves that _activeStore is not null before
    // the last test dereferences it.
    return !isClosed() && _activeStoreId() && !_activeStore->state().isSwitchLoading;
}

// Comparing store ids is not enough. After a switch from store 7 to 9 and back, the ids match
// again, but the generation has moved on and the request from before the switch is dropped.
bool CampaignCubit::_current(quint64 generation) const
{
    return _ready() && generation == _generation && _activeStoreId() == state().storeId;
}

// Gives the first reason against an action, or nothing. A store mismatch outranks a missing
// detail, which outranks the deadline, and `open` adds the deadline test. An empty answer also
// guarantees that the detail and _invitationId are set, which the callers rely on when they
// dereference them.
std::optional<QString> CampaignCubit::_refusal(bool open) const
{
    if (!_activeStoreId() || (_activeStore && _activeStore->state().isSwitchLoading)
        || (state().detail && state().detail->storeId != _activeStoreId()))
        return storeChangedReload;
    if (!state().detail || !_invitationId)
        return detailUnavailable;
    const CampaignInvitation &held = *state().detail;
    if (open && !held.canRespondAt(serverNow()))
        return held.declinedAt ? badgeDeclined : responseOver;
    return std::nullopt;
}

// Answers true at once when neither loading nor busy is set; a running loadingMore does not hold
// it up.
QCoro::Task<bool> CampaignCubit::_settled()
{
    if (isClosed())
        co_return false;
    if (!state().loading && !state().busy)
        co_return true;
    const QPointer<CampaignCubit> self(this);
    // One Completion serves all who wait at the same time.
    if (!_idle)
        _idle = std::make_shared<Completion>();
    // The local copy keeps the Completion alive after _idle has been emptied.
    std::shared_ptr<Completion> idle = _idle;
    co_await Completion::wait(idle);
    // The cubit may be gone by now, so the pointer is tested before the member call.
    co_return self && !self->isClosed();
}

// Reports the reason in the state's message and returns false, so a caller can refuse and end in
// one statement.
bool CampaignCubit::_refuse(const QString &why)
{
    CampaignState::Changes told;
    told.message = why;
    emit(state().copyWith(told));
    return false;
}

void CampaignCubit::_onStoreState()
{
    if (isClosed() || !_activeStore)
        return;
    const ActiveStoreState &store = _activeStore->state();
    const std::optional<qint64> id = _activeStoreId();
    // A switch passes here twice: the flag going up resets the state without a load, and the flag
    // coming down resets it again and loads the new store. Store news that touches neither the id
    // nor the flag is ignored.
    const bool changed = id != state().storeId || store.isSwitchLoading != _switching;
    _switching = store.isSwitchLoading;
    if (!changed)
        return;
    _clock.restart(std::nullopt);
    // Raised ahead of load(), so the new request takes the new number while those under way fail
    // _current().
    ++_generation;
    emit(CampaignState::fresh(id));
    if (!store.isSwitchLoading && id)
        fireAndForget(load(), QStringLiteral("campaigns.store-changed"));
}

void CampaignCubit::_onUpdate(qint64 invitationId)
{
    if (isClosed())
        return;
    // Without an id of its own the cubit shows the list, which reloads for any invitation.
    if (_invitationId && *_invitationId != invitationId)
        return;
    fireAndForget(load(), QStringLiteral("campaigns.update"));
}

QCoro::Task<void> CampaignCubit::load(bool more)
{
    // `s` is read only up to the first emit; after that the code asks state() anew.
    const CampaignState &s = state();
    if (!_ready() || s.busy || s.loading || s.loadingMore)
        co_return;
    const quint64 g = _generation;
    // A single invitation has no pages, so `more` has no effect on this path.
    if (_invitationId) {
        co_await _loadDetail(g);
        co_return;
    }
    // On page 3 of 3 there is nothing to fetch; on page 2 of 3 the next request is for page 3.
    if (more && s.page >= s.lastPage)
        co_return;
    const qint64 page = more ? s.page + 1 : 1;
    CampaignState::Changes loading;
    loading.loading = !more;
    loading.loadingMore = more;
    emit(state().copyWith(loading));

    const QPointer<CampaignCubit> self(this);
    const ApiResult<CampaignPage> result = co_await _repository.list(page);
    if (!self || !_current(g))
        co_return;
    CampaignState::Changes done;
    done.loading = false;
    done.loadingMore = false;
    if (!result.isSuccess || !result.data) {
        // Only the flags and the error are set, and no new list is given.
        done.error = result.message.value_or(listFailed);
        emit(state().copyWith(done));
        co_return;
    }
    const CampaignPage &answer = *result.data;
    const std::optional<qint64> storeId = state().storeId;
    // One invitation of another store rejects the whole page before anything is merged. An empty
    // page passes.
    const bool foreign = std::any_of(answer.invitations.begin(), answer.invitations.end(),
                                     [&](const CampaignInvitation &i) { return i.storeId != storeId; });
    if (foreign) {
        done.error = storeChangedReload;
        emit(state().copyWith(done));
        co_return;
    }
    _clock.restart(answer.serverTime);
    // A repeated id replaces its entry in place, so an invitation that slid onto the next page is
    // not listed twice: 5, 4, 3 merged with 3, 2 gives 5, 4, 3, 2 with the newer 3.
    QList<CampaignInvitation> merged = more ? state().list : QList<CampaignInvitation>();
    for (const CampaignInvitation &invitation : answer.invitations) {
        auto at = std::find_if(merged.begin(), merged.end(),
                               [&](const CampaignInvitation &i) { return i.id == invitation.id; });
        if (at != merged.end())
            *at = invitation;
        else
            merged.append(invitation);
    }
    done.list = std::move(merged);
    done.page = answer.currentPage;
    done.lastPage = answer.lastPage;
    done.unseen = answer.unseenCount;
    done.serverTime = answer.serverTime;
    emit(state().copyWith(done));
}

QCoro::Task<void> CampaignCubit::_loadDetail(quint64 g)
{
    CampaignState::Changes loading;
    loading.loading = true;
    emit(state().copyWith(loading));
    const QPointer<CampaignCubit> self(this);
    const qint64 id = *_invitationId;
    const ApiResult<CampaignDetail> result = co_await _repository.detail(id);
    if (!self || !_current(g))
        co_return;
    if (!result.isSuccess || !result.data) {
        // Unlike a failed list page, a failed detail starts from a fresh state that carries the
        // error.
        emit(CampaignState::fresh(state().storeId, result.message.value_or(detailUnavailable)));
        co_return;
    }
    // Only an invitation that was applied (one of this store) and never seen is marked
    // viewed: a refused invitation of another store stays unseen.
    if (!_apply(*result.data) || result.data->invitation.viewedAt)
        co_return;
    // Remembers which answer is in the state. If another one is applied while the viewed request
    // runs, the counter differs and this reply is dropped.
    const quint64 applied = _applied;
    const ApiResult<CampaignDetail> viewed = co_await _repository.viewed(id);
    // The busy test matters because _apply() clears that flag, which would end a running action
    // early.
    if (!self || !_current(g) || _applied != applied || state().busy)
        co_return;
    // A failure here goes unreported; the loaded detail stays as it is.
    if (viewed.isSuccess && viewed.data)
        _apply(*viewed.data);
}

// Takes in a detail only if it belongs to the state's store, and otherwise resets to a fresh state
// and returns false. Both flags are cleared, so the same call can end a load or an action.
bool CampaignCubit::_apply(const CampaignDetail &detail, std::optional<QString> message)
{
    if (detail.invitation.storeId != state().storeId) {
        emit(CampaignState::fresh(state().storeId, otherStoreInvitation));
        return false;
    }
    _clock.restart(detail.serverTime);
    ++_applied;
    CampaignState::Changes changes;
    changes.detail = std::optional<CampaignInvitation>(detail.invitation);
    changes.loading = false;
    changes.busy = false;
    changes.serverTime = detail.serverTime;
    changes.message = std::move(message);
    emit(state().copyWith(changes));
    return true;
}

// Both parameters are taken by value, so they live in the coroutine's frame across the awaits.
QCoro::Task<bool> CampaignCubit::_mutate(DetailRequest request, QString success)
{
    // Tested again although the callers have waited: two actions released together can both
    // arrive, and the second then finds busy set.
    if (!_ready() || state().busy || state().loading || !state().detail)
        co_return false;
    const quint64 g = _generation;
    CampaignState::Changes busy;
    busy.busy = true;
    emit(state().copyWith(busy));

    const QPointer<CampaignCubit> self(this);
    const ApiResult<CampaignDetail> result = co_await request();
    if (!self || !_current(g))
        co_return false;
    // Even a successful answer gives false when it holds another store's invitation.
    if (result.isSuccess && result.data)
        co_return _apply(*result.data, success);

    // For these two codes the detail is fetched again. After a 422, busy stays on until that
    // answer arrives, the fetched detail is applied with the refusal's message, and the result is
    // still false. After a 500, busy is cleared at once and no second request is sent.
    const bool reload = result.statusCode == 422 || result.statusCode == 404;
    const QString message = result.message.value_or(decisionFailed);
    CampaignState::Changes failed;
    failed.busy = reload;
    failed.message = message;
    emit(state().copyWith(failed));
    if (!reload)
        co_return false;
    const qint64 id = *_invitationId;
    const ApiResult<CampaignDetail> again = co_await _repository.detail(id);
    if (!self || !_current(g))
        co_return false;
    if (again.isSuccess && again.data)
        _apply(*again.data, message);
    else
        emit(CampaignState::fresh(state().storeId, again.message.value_or(message)));
    co_return false;
}

// The product is a copy from when the user confirmed, as a reload may replace the held detail
// during the wait.
QCoro::Task<bool> CampaignCubit::respond(CampaignProduct product, QString action)
{
    if (!co_await _settled())
        co_return false;
    const bool withdraw = action == QLatin1String("withdraw");
    // Withdrawing stays open after the deadline, until the campaign ends.
    if (const std::optional<QString> why = _refusal(false))
        co_return _refuse(*why);
    const CampaignInvitation &held = *state().detail;
    auto item = std::find_if(held.items.begin(), held.items.end(),
                             [&](const CampaignProduct &p) { return p.id == product.id; });
    // A product confirmed at version 3 is refused if the wait brought version 4, so nobody agrees
    // to terms they did not see.
    if (item == held.items.end() || item->version != product.version)
        co_return _refuse(termsChanged);
    // The deadline comes after the version test, so changed terms are reported ahead of an expired
    // deadline.
    if (const std::optional<QString> why = _refusal(!withdraw))
        co_return _refuse(*why);
    Json body = Json::object();
    body["action"] = toStd(action);
    body["version"] = product.version;
    CampaignRepository *repository = &_repository;
    const qint64 id = *_invitationId;
    const qint64 itemId = product.id;
    // Locals first: g++ 12 mishandles temporaries inside a co_await expression.
    DetailRequest send = [repository, id, itemId, body] { return repository->respond(id, itemId, body); };
    const QString success = withdraw ? withdrawDone : decisionDone;
    const bool applied = co_await _mutate(std::move(send), success);
    co_return applied;
}

// Checks in a fixed order: the wait, then the store and deadline, and last the agreement, which
// needs the detail that _refusal() has confirmed.
QCoro::Task<bool> CampaignCubit::decline()
{
    if (!co_await _settled())
        co_return false;
    if (const std::optional<QString> why = _refusal(true))
        co_return _refuse(*why);
    // The page offers no decline once a product is agreed; one agreed meanwhile says so.
    if (state().detail->hasAgreement())
        co_return _refuse(agreedCannotDecline);
    CampaignRepository *repository = &_repository;
    const qint64 id = *_invitationId;
    DetailRequest send = [repository, id] { return repository->decline(id); };
    const bool applied = co_await _mutate(std::move(send), declineDone);
    co_return applied;
}

QCoro::Task<bool> CampaignCubit::addProduct(Json body)
{
    if (!co_await _settled())
        co_return false;
    if (const std::optional<QString> why = _refusal(true))
        co_return _refuse(*why);
    // Adding has its own condition on top of the right to respond; both must hold at the server's
    // time.
    if (!state().detail->canAddAt(serverNow()))
        co_return _refuse(addingClosed);
    CampaignRepository *repository = &_repository;
    const qint64 id = *_invitationId;
    DetailRequest send = [repository, id, body] { return repository->addProduct(id, body); };
    const bool applied = co_await _mutate(std::move(send), proposalSent);
    co_return applied;
}

// Neither waits in _settled() nor sets a flag, so it can run beside a load or an action. It
// touches only the products or, on failure, the message.
QCoro::Task<bool> CampaignCubit::loadProducts()
{
    if (!_ready() || !_invitationId)
        co_return false;
    const quint64 g = _generation;
    const QPointer<CampaignCubit> self(this);
    const qint64 id = *_invitationId;
    const ApiResult<QList<ProductMinimalEntity>> result = co_await _repository.products(id);
    if (!self || !_current(g))
        co_return false;
    if (result.isSuccess && result.data) {
        CampaignState::Changes changes;
        changes.products = *result.data;
        emit(state().copyWith(changes));
        co_return true;
    }
    CampaignState::Changes failed;
    failed.message = result.message.value_or(productsFailed);
    emit(state().copyWith(failed));
    co_return false;
}

} // namespace velmora
