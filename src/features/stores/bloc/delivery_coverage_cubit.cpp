/*
 * Loads, edits and saves one store's delivery coverage and emits the outcome as states. A
 * successful load or save stores the server's answer both as the shown coverage and as the
 * baseline `_savedCoverage`. Edits pass through `_update`, which changes a copy and compares it
 * with that baseline to set the dirty flag. `save` validates before it sends, and a failed request
 * leaves the shown coverage and the baseline as they were.
 */
#include "features/stores/bloc/delivery_coverage_cubit.h"

#include "features/stores/domain/delivery_coverage_repository.h"
#include "features/stores/domain/delivery_coverage_texts.h"

#include <QPointer>

namespace velmora {

DeliveryCoverageCubit::DeliveryCoverageCubit(DeliveryCoverageRepository &repository, qint64 storeId, QObject *parent)
    : CloseAwareCubit<DeliveryCoverageState>(DeliveryCoverageState{}, parent)
    , _repository(repository)
    , _storeId(storeId)
{
}

// Zones are paired by id, so their order does not matter. The size check comes first because the
// loop only walks `current` and would miss a zone that only `saved` has. Without a baseline the
// coverage counts as changed.
bool DeliveryCoverageCubit::sameCoverage(const DeliveryCoverage &current, const DeliveryCoverage *saved)
{
    if (!saved)
        return false;
    if (current.type != saved->type || current.radius != saved->radius)
        return false;
    if (current.zones.size() != saved->zones.size())
        return false;
    for (const DeliveryZone &zone : current.zones) {
        const DeliveryZone *before = saved->zone(zone.id);
        if (!before)
            return false;
        if (zone.enabled != before->enabled || zone.deliveryFee != before->deliveryFee
            || zone.minimumOrderAmount != before->minimumOrderAmount
            || zone.estimatedDeliveryMinutes != before->estimatedDeliveryMinutes)
            return false;
    }
    return true;
}

std::optional<QString> DeliveryCoverageCubit::validate(const DeliveryCoverage &coverage)
{
    if (coverage.type == DeliveryCoverageType::radius && !coverage.radius)
        return coverage_texts::kRadiusRequired;
    if (coverage.type == DeliveryCoverageType::zone) {
        const int enabled = coverage.enabledZoneCount();
        // With a minimum of 2 and one enabled zone, the message names both numbers, 2 and 1.
        if (enabled < coverage.minEnabledZones)
            return coverage_texts::kMinZonesPrefix + QString::number(coverage.minEnabledZones)
                   + coverage_texts::kMinZonesMiddle + QString::number(enabled) + coverage_texts::kMinZonesSuffix;
        for (const DeliveryZone &zone : coverage.zones)
            if (zone.isRequiredForDelivery && !zone.enabled)
                return coverage_texts::kRequiredZonePrefix + zone.name + coverage_texts::kRequiredZoneSuffix;
    }
    // Stands outside the zone branch, so an enabled zone without a fee blocks a radius coverage
    // too. Only a missing fee is refused; a fee of 0 passes.
    for (const DeliveryZone &zone : coverage.zones)
        if (zone.enabled && !zone.deliveryFee)
            return coverage_texts::kFeesRequired;
    return std::nullopt;
}

QCoro::Task<void> DeliveryCoverageCubit::load()
{
    // The cubit may be destroyed while the request runs. This pointer lives in the coroutine and
    // turns null then, so it must be checked before any member is touched after the await.
    QPointer<DeliveryCoverageCubit> self(this);
    emit(state().copyWith(true, std::nullopt, std::nullopt, nullptr, std::nullopt, true));
    const ApiResult<DeliveryCoverage> result = co_await _repository.getDeliveryCoverage(_storeId);
    if (!self)
        co_return;
    if (result.isSuccess && result.data) {
        // Baseline and shown coverage share one object. That works because it is const and
        // `_update` edits a copy; an edit in place would change both and never look dirty.
        _savedCoverage = std::make_shared<const DeliveryCoverage>(*result.data);
        emit(state().copyWith(false, std::nullopt, false, _savedCoverage, std::nullopt, true));
        co_return;
    }
    emit(state().copyWith(false, std::nullopt, std::nullopt, nullptr, messageOr(result.message, coverage_texts::kLoadFailed)));
}

// Does nothing until a coverage is loaded. The dirty flag is worked out anew on each edit: from a
// saved radius of 5, setting 7 gives true and setting 5 again gives false. Any earlier error is
// cleared as well.
void DeliveryCoverageCubit::_update(const std::function<void(DeliveryCoverage &)> &change)
{
    if (!state().coverage)
        return;
    DeliveryCoverage next = *state().coverage;
    change(next);
    const bool dirty = !sameCoverage(next, _savedCoverage.get());
    emit(state().copyWith(std::nullopt, std::nullopt, dirty, std::make_shared<const DeliveryCoverage>(std::move(next)),
                          std::nullopt, true));
}

void DeliveryCoverageCubit::setType(DeliveryCoverageType type)
{
    _update([type](DeliveryCoverage &c) { c.type = type; });
}

void DeliveryCoverageCubit::setRadius(std::optional<qint64> radius)
{
    _update([radius](DeliveryCoverage &c) { c.radius = radius; });
}

// All four values replace the zone's own, so an empty optional clears a field and does not keep
// it. An unknown id changes no zone.
void DeliveryCoverageCubit::updateZone(qint64 zoneId, bool enabled, std::optional<qint64> deliveryFee,
                                       std::optional<qint64> minimumOrderAmount,
                                       std::optional<qint64> estimatedDeliveryMinutes)
{
    _update([&](DeliveryCoverage &c) {
        for (DeliveryZone &zone : c.zones) {
            if (zone.id != zoneId)
                continue;
            zone.enabled = enabled;
            zone.deliveryFee = deliveryFee;
            zone.minimumOrderAmount = minimumOrderAmount;
            zone.estimatedDeliveryMinutes = estimatedDeliveryMinutes;
        }
    });
}

// Lowers only the flag; the edited coverage stays in the state, and the next edit compares it with
// the baseline again.
void DeliveryCoverageCubit::allowDiscard()
{
    emit(state().copyWith(std::nullopt, std::nullopt, false));
}

QCoro::Task<EmptyResult> DeliveryCoverageCubit::save()
{
    // This reference keeps the sent coverage alive and unchanged during the request, since edits
    // made meanwhile put a new object into the state.
    const DeliveryCoverageRef held = state().coverage;
    if (!held)
        co_return EmptyResult::failure(coverage_texts::kNotLoaded);
    if (const auto problem = validate(*held))
        co_return EmptyResult::failure(*problem);

    QPointer<DeliveryCoverageCubit> self(this);
    emit(state().copyWith(std::nullopt, true, std::nullopt, nullptr, std::nullopt, true));
    const ApiResult<DeliveryCoverage> result = co_await _repository.updateDeliveryCoverage(*held);
    if (result.isSuccess && result.data) {
        // Only the state updates depend on the cubit still living; the caller gets the server's
        // result either way.
        if (self) {
            _savedCoverage = std::make_shared<const DeliveryCoverage>(*result.data);
            emit(state().copyWith(std::nullopt, false, false, _savedCoverage, std::nullopt, true));
        }
        EmptyResult ok = EmptyResult::success(NoData{}, result.message);
        co_return ok;
    }
    const QString message = messageOr(result.message, coverage_texts::kSaveFailed);
    // The dirty flag and the coverage are left out and so kept: the edits are still there for
    // another try.
    if (self)
        emit(state().copyWith(std::nullopt, false, std::nullopt, nullptr, message));
    co_return EmptyResult::failure(message);
}

} // namespace velmora
