#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "core/network/api_result.h"
#include "features/stores/bloc/delivery_coverage_state.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

class DeliveryCoverageRepository;

// The coverage page's holder for one store. Edits stay local until `save`; `isDirty`
// compares the held coverage with the one last loaded or saved, so undoing an edit
// makes the page clean again.
class DeliveryCoverageCubit final : public CloseAwareCubit<DeliveryCoverageState> {
    Q_OBJECT
public:
    DeliveryCoverageCubit(DeliveryCoverageRepository &repository, qint64 storeId, QObject *parent = nullptr);

    [[nodiscard]] qint64 storeId() const { return _storeId; }

    QCoro::Task<void> load();
    void setType(DeliveryCoverageType type);
    void setRadius(std::optional<qint64> radius);
    void updateZone(qint64 zoneId, bool enabled, std::optional<qint64> deliveryFee,
                    std::optional<qint64> minimumOrderAmount, std::optional<qint64> estimatedDeliveryMinutes);
    void allowDiscard();
    // Success carries the server's message.
    QCoro::Task<EmptyResult> save();

    // The first reason the coverage cannot be saved, or none.
    [[nodiscard]] static std::optional<QString> validate(const DeliveryCoverage &coverage);
    // True when `current` matches `saved` in everything the owner can change.
    [[nodiscard]] static bool sameCoverage(const DeliveryCoverage &current, const DeliveryCoverage *saved);

private:
    void _update(const std::function<void(DeliveryCoverage &)> &change);

    DeliveryCoverageRepository &_repository;
    qint64 _storeId;
    DeliveryCoverageRef _savedCoverage;
};

} // namespace velmora
