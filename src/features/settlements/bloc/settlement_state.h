#pragma once

#include "core/enums/state_status.h"
#include "features/settlements/data/models/settlement_record.h"
#include "features/settlements/data/models/summary_settlement.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// Three independent strands of one settlements page: the balance preview of a date range,
// the paged history, and the detail of one document.
struct SettlementState {
    // Balance preview
    StateStatus stateStatus = StateStatus::initial;
    std::optional<QString> error;
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<SummarySettlement> summary;
    // History
    StateStatus historyStatus = StateStatus::initial;
    QList<SettlementRecord> settlements;
    std::optional<QString> historyError;
    int historyPage = 0;
    bool historyHasMore = true;
    // Detail
    StateStatus detailStatus = StateStatus::initial;
    std::optional<SettlementRecord> selectedSettlement;
    std::optional<QString> detailError;

    // No value equality: every emitted state reaches the page, also an unchanged one.
    bool operator==(const SettlementState &) const { return false; }

    // An absent value keeps the old one; a clear flag wins over a value given with it.
    struct Changes {
        std::optional<StateStatus> stateStatus;
        std::optional<QString> error;
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        std::optional<SummarySettlement> summary;
        std::optional<StateStatus> historyStatus;
        std::optional<QList<SettlementRecord>> settlements;
        std::optional<QString> historyError;
        std::optional<int> historyPage;
        std::optional<bool> historyHasMore;
        std::optional<StateStatus> detailStatus;
        std::optional<SettlementRecord> selectedSettlement;
        std::optional<QString> detailError;
        bool clearError = false;
        bool clearFrom = false;
        bool clearTo = false;
        bool clearHistoryError = false;
        bool clearDetailError = false;
    };
    [[nodiscard]] SettlementState copyWith(Changes c) const;
};

} // namespace velmora
