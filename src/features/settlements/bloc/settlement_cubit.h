#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/settlements/bloc/settlement_state.h"
#include "features/settlements/domain/settlement_repository.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The holder of one settlements page (or one detail page). The balance and history strands
// each run one load at a time; calls during a load are dropped. Late answers after close
// change nothing.
class SettlementCubit final : public CloseAwareCubit<SettlementState> {
    Q_OBJECT
public:
    explicit SettlementCubit(SettlementRepository &repository, QObject *parent = nullptr);

    void setFromDate(QDateTime date);
    void setToDate(QDateTime date);
    void clearFrom();
    void clearTo();
    // Checks the chosen range by calendar day; tells why through `error`.
    bool validateFilters();

    QCoro::Task<void> fetchSummary();
    QCoro::Task<void> fetchHistory(bool refresh = false);
    QCoro::Task<void> fetchSettlementDetail(qint64 id);
    // The statement, straight from the repository; the state does not change.
    QCoro::Task<ApiResult<QByteArray>> fetchSettlementPdf(qint64 id);

private:
    QCoro::Task<void> _loadSummary(QDateTime from, QDateTime to);

    SettlementRepository &_repository;
};

} // namespace velmora
