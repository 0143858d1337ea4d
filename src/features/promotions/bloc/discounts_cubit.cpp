/*
 * Loads the list of discounts through the repository and deletes single entries, publishing each
 * step as a new state. Both coroutines take the same path: return when closed, emit a state that
 * marks the work as begun, await the repository, check that the cubit is still there and open,
 * then emit the outcome. The request counter ties a list answer to the load that asked for it;
 * deletions leave the counter alone, so they can overlap a load.
 */
#include "features/promotions/bloc/discounts_cubit.h"

#include "features/promotions/domain/discount_texts.h"

#include <QPointer>

namespace velmora {

namespace DiscountT = discount_texts;

DiscountsState DiscountsState::copyWith(Changes c) const
{
    DiscountsState next = *this;
    if (c.discounts)
        next.discounts = std::move(*c.discounts);
    if (c.status)
        next.status = *c.status;
    if (c.clearError) {
        next.error.reset();
        next.uiMessage.reset();
    } else {
        if (c.error)
            next.error = std::move(c.error);
        if (c.uiMessage)
            next.uiMessage = std::move(c.uiMessage);
    }
    if (c.pendingIds)
        next.pendingIds = std::move(*c.pendingIds);
    return next;
}

QString DiscountsState::pendingKey(qint64 discountId)
{
    return QStringLiteral("discount_") + QString::number(discountId);
}

DiscountsCubit::DiscountsCubit(PromotionRepository &repository, QObject *parent)
    : CloseAwareCubit<DiscountsState>(DiscountsState{}, parent)
    , _repository(repository)
{
}

QCoro::Task<void> DiscountsCubit::fetchDiscounts(bool forceRefresh)
{
    if (isClosed())
        co_return;
    // An empty list does not count as held, so even an unforced call asks the server again after a
    // load that found nothing.
    if (!forceRefresh && !state().discounts.isEmpty())
        co_return;
    // A load already running is left to finish; its answer is the one applied.
    if (state().status == DiscountsStatus::loading)
        co_return;
    const quint64 request = ++_requests;
    DiscountsState::Changes loading;
    loading.status = DiscountsStatus::loading;
    loading.clearError = true;
    emit(state().copyWith(loading));

    // The pointer turns null if the cubit is destroyed during the await, so `self` has to be
    // tested before isClosed() or `_requests` touches the object.
    const QPointer<DiscountsCubit> self(this);
    const auto result = co_await _repository.getDiscounts();
    if (!self || isClosed() || request != _requests)
        co_return;
    DiscountsState::Changes done;
    if (result.isSuccess && result.data) {
        done.status = DiscountsStatus::success;
        done.discounts = *result.data;
        done.clearError = true;
    } else {
        // `discounts` stays unset here, so a failed reload keeps the earlier list beside the
        // error.
        done.status = DiscountsStatus::failure;
        done.error = result.message.value_or(DiscountT::listFailed);
    }
    emit(state().copyWith(done));
}

QCoro::Task<void> DiscountsCubit::deleteDiscount(qint64 id)
{
    if (isClosed())
        co_return;
    const QString key = DiscountsState::pendingKey(id);
    QSet<QString> pending = state().pendingIds;
    pending.insert(key);
    DiscountsState::Changes start;
    start.pendingIds = std::move(pending);
    start.clearError = true;
    emit(state().copyWith(start));

    const QPointer<DiscountsCubit> self(this);
    const auto result = co_await _repository.deleteDiscount(id);
    if (!self || isClosed())
        co_return;
    // The set as it stands now: other deletions that started or ended meanwhile keep theirs.
    QSet<QString> remaining = state().pendingIds;
    remaining.remove(key);
    DiscountsState::Changes done;
    done.pendingIds = std::move(remaining);
    if (result.isSuccess) {
        // Filters the list as it is after the await, so a reload that finished meanwhile is kept.
        // The entry and its pending key go in the same state.
        QList<DiscountEntity> kept;
        for (const DiscountEntity &d : state().discounts)
            if (d.id != id)
                kept.append(d);
        done.discounts = std::move(kept);
    } else {
        // Goes into `uiMessage` rather than `error`, which belongs to list loads; the entry stays
        // listed.
        done.uiMessage = result.message.value_or(DiscountT::deleteFailed);
    }
    emit(state().copyWith(done));
}

} // namespace velmora
