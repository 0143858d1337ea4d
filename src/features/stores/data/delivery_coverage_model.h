#pragma once

#include "core/json/json.h"
#include "features/stores/domain/delivery_coverage.h"

namespace velmora {

// Delivery coverage's JSON form on the owner API. The reader throws std::invalid_argument
// on a value of the wrong type where a number is required.
struct DeliveryCoverageModel {
    // The coverage object (the answer's "data").
    [[nodiscard]] static DeliveryCoverage fromJson(const Json &json);
    // A polygon as [[lat, lng], ...] or [{"lat", "lng" | "lon"}, ...]; other items are dropped.
    [[nodiscard]] static QList<DeliveryZonePoint> parsePolygon(const Json *value);
    // The body that saves the coverage: the type, the radius and each zone's settings.
    [[nodiscard]] static Json updateBody(const DeliveryCoverage &coverage);
};

} // namespace velmora
