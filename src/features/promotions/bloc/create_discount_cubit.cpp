/*
 * Collects the input for a discount, checks it and submits it. The setters and both requests work
 * by emitting a changed copy of the state, and messages for the user travel in its uiMessage. The
 * date setters check a date when it is chosen, and createDiscount() checks the whole input again
 * before it sends. Both requests pass through _safeFetch(), which refuses a second run of the same
 * operation and numbers the accepted one, so that a late answer can be recognised after the await.
 */
#include "features/promotions/bloc/create_discount_cubit.h"

#include "features/promotions/domain/discount_texts.h"

#include <QPointer>

namespace velmora {

namespace DiscountT = discount_texts;

CreateDiscountState CreateDiscountState::copyWith(Changes c) const
{
    CreateDiscountState next = *this;
    if (c.selectedProductIds)
        next.selectedProductIds = std::move(*c.selectedProductIds);
    if (c.products)
        next.products = std::move(*c.products);
    if (c.isLoading)
        next.isLoading = *c.isLoading;
    if (c.isSubmitting)
        next.isSubmitting = *c.isSubmitting;
    if (c.isSuccess)
        next.isSuccess = *c.isSuccess;
    // The message lasts for one state: any copy that does not set it again clears it.
    next.uiMessage = std::move(c.uiMessage);
    if (c.startDate)
        next.startDate = std::move(*c.startDate);
    if (c.endDate)
        next.endDate = std::move(*c.endDate);
    return next;
}

CreateDiscountCubit::CreateDiscountCubit(PromotionRepository &repository, Clock clock, QObject *parent)
    : CloseAwareCubit<CreateDiscountState>(CreateDiscountState{}, parent)
    , _repository(repository)
    , _clock(std::move(clock))
{
}

// The local calendar day, since the chosen dates are also compared as local days.
QDate CreateDiscountCubit::_today() const
{
    return _clock().toLocalTime().date();
}

// Gives the number of the new request, or nothing when the cubit is closed or the same operation
// is already running. Loading and submitting have separate busy flags but draw from one counter.
std::optional<quint64> CreateDiscountCubit::_safeFetch(Operation operation)
{
    if (isClosed())
        return std::nullopt;
    const bool busy = operation == Operation::loadProducts ? state().isLoading : state().isSubmitting;
    if (busy)
        return std::nullopt;
    return ++_requests;
}

void CreateDiscountCubit::_fail(const QString &message)
{
    CreateDiscountState::Changes c;
    c.isSubmitting = false;
    c.uiMessage = message;
    emit(state().copyWith(c));
}

// Products already held are returned without a request. An empty list counts as not loaded, so it
// is requested again. A call during a running load returns an empty list at once and does not wait
// for that load.
QCoro::Task<QList<ProductMinimalEntity>> CreateDiscountCubit::fetchMinimalProducts()
{
    if (isClosed())
        co_return {};
    if (!state().products.isEmpty())
        co_return state().products;
    const std::optional<quint64> request = _safeFetch(Operation::loadProducts);
    if (!request)
        co_return {};
    CreateDiscountState::Changes loading;
    loading.isLoading = true;
    emit(state().copyWith(loading));

    const QPointer<CreateDiscountCubit> self(this);
    const auto result = co_await _repository.getMinimalProducts();
    // The pointer is tested first, because the cubit may have been destroyed during the await and
    // its members are then out of reach.
    if (!self || !_current(*request))
        co_return {};
    CreateDiscountState::Changes done;
    done.isLoading = false;
    if (result.isSuccess && result.data) {
        done.products = *result.data;
        emit(state().copyWith(done));
        co_return *result.data;
    }
    done.uiMessage = result.message.value_or(DiscountT::productsFailed);
    emit(state().copyWith(done));
    co_return {};
}

void CreateDiscountCubit::setSelectedProducts(QList<qint64> ids)
{
    CreateDiscountState::Changes c;
    c.selectedProductIds = std::move(ids);
    emit(state().copyWith(c));
}

void CreateDiscountCubit::setStartDate(QDateTime date)
{
    CreateDiscountState::Changes c;
    // Compares days, not times: on 10 May any time of 10 May is accepted, while 9 May is refused
    // and also clears a start chosen earlier.
    if (date.toLocalTime().date() < _today()) {
        c.startDate = std::optional<QDateTime>();
        c.uiMessage = DiscountT::startBeforeToday;
    } else {
        c.startDate = std::optional<QDateTime>(std::move(date));
    }
    emit(state().copyWith(c));
}

void CreateDiscountCubit::setEndDate(QDateTime date)
{
    CreateDiscountState::Changes c;
    const QDate day = date.toLocalTime().date();
    // The end is measured against the start, so without one it is refused and cleared.
    if (!state().startDate) {
        c.endDate = std::optional<QDateTime>();
        // With today 10 May and a start on 12 May, an end on 11 May is refused; 12 May is accepted
        // and gives a one-day range.
        c.uiMessage = DiscountT::startFirst;
    } else if (day < _today() || day < state().startDate->toLocalTime().date()) {
        c.endDate = std::optional<QDateTime>();
        c.uiMessage = DiscountT::endBeforeStart;
    } else {
        c.endDate = std::optional<QDateTime>(std::move(date));
    }
    emit(state().copyWith(c));
}

void CreateDiscountCubit::clearStartDate()
{
    CreateDiscountState::Changes c;
    // The outer optional is set and the inner one empty, which copyWith() reads as clearing; an
    // unset outer one would keep the date.
    c.startDate = std::optional<QDateTime>();
    emit(state().copyWith(c));
}

void CreateDiscountCubit::clearEndDate()
{
    CreateDiscountState::Changes c;
    c.endDate = std::optional<QDateTime>();
    emit(state().copyWith(c));
}

// The checks run in a fixed order and stop at the first failure, so the user sees one message at a
// time.
QCoro::Task<void> CreateDiscountCubit::createDiscount(int percent)
{
    if (isClosed())
        co_return;
    const CreateDiscountState &s = state();
    if (s.selectedProductIds.isEmpty()) {
        _fail(DiscountT::chooseProducts);
        co_return;
    }
    // Both limits are allowed: 5 and 80 pass, 4 and 81 do not.
    if (percent < 5 || percent > 80) {
        _fail(DiscountT::percentInvalid);
        co_return;
    }
    if (!s.startDate || !s.endDate) {
        _fail(DiscountT::datesInvalid);
        co_return;
    }
    // A start chosen after the end leaves both dates standing (each setter checks only
    // its own date); such a range would reach the server as a discount that never runs.
    if (s.endDate->toLocalTime().date() < s.startDate->toLocalTime().date()) {
        _fail(DiscountT::endBeforeStart);
        co_return;
    }
    // Asked for only after the input has passed, so refused input neither uses up a number nor
    // outdates a running request.
    const std::optional<quint64> request = _safeFetch(Operation::submit);
    if (!request)
        co_return;
    DiscountRequest body;
    body.productIds = s.selectedProductIds;
    body.startDate = *s.startDate;
    body.endDate = *s.endDate;
    body.percent = percent;
    CreateDiscountState::Changes submitting;
    submitting.isSubmitting = true;
    emit(state().copyWith(submitting));

    const QPointer<CreateDiscountCubit> self(this);
    const auto result = co_await _repository.createDiscounts(std::move(body));
    if (!self || !_current(*request))
        co_return;
    // Success sets only the flag and keeps the chosen products and dates; a failure shows the
    // server's message or, without one, the general text.
    CreateDiscountState::Changes done;
    done.isSubmitting = false;
    if (result.isSuccess)
        done.isSuccess = true;
    else
        done.uiMessage = result.message.value_or(DiscountT::submitFailed);
    emit(state().copyWith(done));
}

} // namespace velmora
