/*
 * Keeps the settlement filters, summary, paged history and selected record in one SettlementState,
 * and publishes changes by emitting a modified copy. Summary, history and detail have separate
 * status fields, so one can load or fail while the others stay as they are. The filter check and
 * the summary share one error field. After a repository call is awaited, the cubit may already be
 * destroyed, so the state is touched only once a QPointer has confirmed it still exists.
 */
#include "features/settlements/bloc/settlement_cubit.h"

#include "features/settlements/domain/texts.h"

#include <QPointer>

namespace velmora {

SettlementCubit::SettlementCubit(SettlementRepository &repository, QObject *parent)
    : CloseAwareCubit<SettlementState>(SettlementState{}, parent)
    , _repository(repository)
{
}

void SettlementCubit::setFromDate(QDateTime date)
{
    emit(state().copyWith({.from = std::move(date), .clearError = true}));
}

void SettlementCubit::setToDate(QDateTime date)
{
    emit(state().copyWith({.to = std::move(date), .clearError = true}));
}

// Leaving .from out of the changes means "keep it", so removing the date needs a flag of its own.
void SettlementCubit::clearFrom() { emit(state().copyWith({.clearError = true, .clearFrom = true})); }

void SettlementCubit::clearTo() { emit(state().copyWith({.clearError = true, .clearTo = true})); }

bool SettlementCubit::validateFilters()
{
    const SettlementState &s = state();
    std::optional<QString> rejection;
    // Only the first problem is reported. Whole local days are compared, so a range from 18:00 to
    // 09:00 on the same day passes, while one from the 5th to the 4th is rejected.
    if (!s.from)
        rejection = settlement_texts::kFromEmpty;
    else if (!s.to)
        rejection = settlement_texts::kToEmpty;
    else if (s.from->toLocalTime().date() > s.to->toLocalTime().date())
        rejection = settlement_texts::kFromAfterTo;
    if (rejection) {
        emit(state().copyWith({.error = rejection}));
        return false;
    }
    emit(state().copyWith({.clearError = true}));
    return true;
}

QCoro::Task<void> SettlementCubit::fetchSummary()
{
    // A call made during a running load is dropped, not queued.
    if (state().stateStatus == StateStatus::loading)
        co_return;
    if (!state().from || !state().to) {
        emit(state().copyWith({.stateStatus = StateStatus::failure, .error = settlement_texts::kInvalidRange}));
        co_return;
    }
    // Copied before the emit, because listeners may change the filters in response; the request
    // keeps the range it started with.
    const QDateTime from = *state().from;
    const QDateTime to = *state().to;
    emit(state().copyWith({.stateStatus = StateStatus::loading}));
    co_await _loadSummary(from, to);
}

QCoro::Task<void> SettlementCubit::_loadSummary(QDateTime from, QDateTime to)
{
    const QPointer<SettlementCubit> self(this);
    // An exception must also end in failure: a status left at loading would make fetchSummary turn
    // away later calls.
    try {
        const ApiResult<SummarySettlement> result = co_await _repository.getSummarySettlement(from, to);
        if (!self)
            co_return;
        if (result.isSuccess && result.data) {
            emit(state().copyWith({.stateStatus = StateStatus::success, .summary = *result.data, .clearError = true}));
        } else {
            emit(state().copyWith(
                {.stateStatus = StateStatus::failure, .error = result.message.value_or(settlement_texts::kSummaryFailed)}));
        }
    } catch (...) {
        if (self)
            emit(state().copyWith({.stateStatus = StateStatus::failure, .error = settlement_texts::kSummaryFailed}));
    }
}

QCoro::Task<void> SettlementCubit::fetchHistory(bool refresh)
{
    if (state().historyStatus == StateStatus::loading)
        co_return;
    if (!refresh && !state().historyHasMore)
        co_return;
    // With historyPage at 2, a further load asks for page 3, while a refresh starts again at 1 and
    // empties the list as soon as loading begins.
    const int page = refresh ? 1 : state().historyPage + 1;
    SettlementState::Changes loading{.historyStatus = StateStatus::loading, .clearHistoryError = true};
    if (refresh)
        loading.settlements = QList<SettlementRecord>();
    emit(state().copyWith(std::move(loading)));

    const QPointer<SettlementCubit> self(this);
    const ApiResult<PaginatedResponse<SettlementRecord>> result = co_await _repository.getSettlements(page);
    if (!self)
        co_return;
    // A success without data counts as a failure. The page number is left alone, so after a failed
    // further load the next call asks for the same page again.
    if (!result.isSuccess || !result.data) {
        emit(state().copyWith({.historyStatus = StateStatus::failure,
                               .historyError = result.message.value_or(settlement_texts::kHistoryFailed)}));
        co_return;
    }
    const PaginatedResponse<SettlementRecord> &answer = *result.data;
    QList<SettlementRecord> list = refresh ? QList<SettlementRecord>() : state().settlements;
    list.append(answer.data);
    const int loaded = answer.currentPage ? int(*answer.currentPage) : page;
    // Page 2 of 3 means there is more, page 3 of 3 does not. If either number is missing the
    // answer is false, and further loads return early until a refresh.
    const bool more = answer.currentPage && answer.lastPage && *answer.currentPage < *answer.lastPage;
    emit(state().copyWith({.historyStatus = StateStatus::success,
                           .settlements = std::move(list),
                           .historyPage = loaded,
                           .historyHasMore = more,
                           .clearHistoryError = true}));
}

QCoro::Task<void> SettlementCubit::fetchSettlementDetail(qint64 id)
{
    // Only a success replaces selectedSettlement, so during loading or after a failure it still
    // holds the earlier record; detailStatus tells which case applies.
    emit(state().copyWith({.detailStatus = StateStatus::loading, .clearDetailError = true}));
    const QPointer<SettlementCubit> self(this);
    const ApiResult<SettlementRecord> result = co_await _repository.getSettlement(id);
    if (!self)
        co_return;
    if (result.isSuccess && result.data) {
        emit(state().copyWith({.detailStatus = StateStatus::success, .selectedSettlement = *result.data}));
        co_return;
    }
    emit(state().copyWith(
        {.detailStatus = StateStatus::failure, .detailError = result.message.value_or(settlement_texts::kDetailFailed)}));
}

// Passes the repository's task straight to the caller. No state is emitted, so the caller has to
// handle progress and failure from the ApiResult itself.
QCoro::Task<ApiResult<QByteArray>> SettlementCubit::fetchSettlementPdf(qint64 id)
{
    return _repository.getSettlementPdf(id);
}

} // namespace velmora
