/*
 * Loads the offers, saves or switches off single ones and fetches the short product list, with
 * each result emitted as a new state. Every change is applied to the state as it stands at that
 * moment, not to one remembered from before an await, so what overlapping calls wrote is kept.
 * After each await the QPointer and isClosed() are tested before any member is used. A save ends
 * with a second request for the whole list, while a switch-off edits the held list.
 */
#include "features/promotions/bloc/store_promotion_cubit.h"

#include "features/promotions/domain/promotion_texts.h"

#include <QPointer>

namespace velmora {
namespace {

// Each change builds a new set from the current one.
QSet<qint64> with(const QSet<qint64> &ids, qint64 id)
{
    QSet<qint64> next = ids;
    next.insert(id);
    return next;
}

QSet<qint64> without(const QSet<qint64> &ids, qint64 id)
{
    QSet<qint64> next = ids;
    next.remove(id);
    return next;
}

} // namespace

StorePromotionCubit::StorePromotionCubit(PromotionRepository &repository, QObject *parent)
    : CloseAwareCubit<StorePromotionState>(StorePromotionState{}, parent)
    , _repository(repository)
{
}

QCoro::Task<void> StorePromotionCubit::fetchPromotions(bool forceRefresh)
{
    if (isClosed())
        co_return;
    if (!forceRefresh && !state().promotions.isEmpty())
        co_return;
    // Only the status and the messages change here; offers already held stay in the state during a
    // forced reload.
    emit(state().copyWith({.status = StorePromotionStatus::loading, .clearMessages = true}));

    const QPointer<StorePromotionCubit> self(this);
    ApiResult<QList<StorePromotionEntity>> result = co_await _repository.getStorePromotions();
    if (!self || isClosed())
        co_return;

    if (!result.isSuccess || !result.data) {
        // `clearMessages` has to stay off, because copyWith would then drop the error given beside
        // it.
        emit(state().copyWith({.status = StorePromotionStatus::failure,
                               .error = result.message.value_or(promotion_texts::loadFailed)}));
        co_return;
    }
    emit(state().copyWith(
        {.promotions = std::move(*result.data), .status = StorePromotionStatus::success, .clearMessages = true}));
}

QCoro::Task<void> StorePromotionCubit::savePromotion(qint64 promotionId, Json settings)
{
    if (isClosed())
        co_return;
    // With {3} saving, a save of 7 makes the set {3, 7}. When 7 ends, its id is taken out of the
    // set held by then, so 3 stays if it is still running.
    emit(state().copyWith({.savingIds = with(state().savingIds, promotionId), .clearMessages = true}));

    const QPointer<StorePromotionCubit> self(this);
    const EmptyResult saved = co_await _repository.saveStorePromotion(promotionId, std::move(settings));
    if (!self || isClosed())
        co_return;

    if (!saved.isSuccess) {
        emit(state().copyWith({.savingIds = without(state().savingIds, promotionId),
                               .uiMessage = saved.message.value_or(promotion_texts::saveFailed)}));
        co_return;
    }
    // The server's view of the switched-on offer; when that reload fails the list on
    // screen stays, and the save itself still succeeded.
    ApiResult<QList<StorePromotionEntity>> reloaded = co_await _repository.getStorePromotions();
    // The second await is another point at which the cubit may have been closed or destroyed, so
    // the check is repeated.
    if (!self || isClosed())
        co_return;
    // The id is removed only after the reload has answered, so the offer counts as saving through
    // both requests.
    StorePromotionState::Changes changes{.savingIds = without(state().savingIds, promotionId),
                                         .uiMessage = saved.message.value_or(promotion_texts::saveDone)};
    if (reloaded.isSuccess && reloaded.data)
        changes.promotions = std::move(*reloaded.data);
    emit(state().copyWith(std::move(changes)));
}

QCoro::Task<void> StorePromotionCubit::deletePromotion(qint64 promotionId)
{
    if (isClosed())
        co_return;
    emit(state().copyWith({.deletingIds = with(state().deletingIds, promotionId), .clearMessages = true}));

    const QPointer<StorePromotionCubit> self(this);
    const EmptyResult result = co_await _repository.deleteStorePromotion(promotionId);
    if (!self || isClosed())
        co_return;

    if (!result.isSuccess) {
        emit(state().copyWith({.deletingIds = without(state().deletingIds, promotionId),
                               .uiMessage = result.message.value_or(promotion_texts::deactivateFailed)}));
        co_return;
    }
    // Switched off here without a reload; the next forced load shows the server's view.
    QList<StorePromotionEntity> list = state().promotions;
    // Edits a copy of the current list, and the offer keeps its place in it. If a reload has
    // dropped the id meanwhile, nothing matches and the list goes back unchanged.
    for (StorePromotionEntity &p : list)
        if (p.id == promotionId)
            p = p.copyWith(false, Json::object());
    emit(state().copyWith({.promotions = std::move(list),
                           .deletingIds = without(state().deletingIds, promotionId),
                           .uiMessage = result.message.value_or(promotion_texts::deactivateDone)}));
}

QCoro::Task<bool> StorePromotionCubit::ensureProductsLoaded()
{
    if (isClosed())
        co_return false;
    // Only a non-empty list is served from the state. An empty one is requested again on each
    // call, and that call still returns true when the request succeeds.
    if (!state().products.isEmpty())
        co_return true;

    const QPointer<StorePromotionCubit> self(this);
    ApiResult<QList<ProductMinimalEntity>> result = co_await _repository.getMinimalProducts();
    if (!self || isClosed())
        co_return false;

    if (result.isSuccess && result.data) {
        emit(state().copyWith({.products = std::move(*result.data)}));
        co_return true;
    }
    // Reported through `uiMessage` alone, so the status and error of the offer list are not
    // disturbed.
    emit(state().copyWith({.uiMessage = result.message.value_or(promotion_texts::productsFailed)}));
    co_return false;
}

} // namespace velmora
