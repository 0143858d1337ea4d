#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

enum class DeliveryCoverageType { radius, zone };

// The wire text of a coverage type, and the type of a wire text ("zone", else radius).
[[nodiscard]] QString deliveryCoverageTypeValue(DeliveryCoverageType type);
[[nodiscard]] DeliveryCoverageType deliveryCoverageTypeFromValue(const QString &value);

struct DeliveryZonePoint {
    double lat = 0.0;
    double lng = 0.0;

    friend bool operator==(const DeliveryZonePoint &, const DeliveryZonePoint &) = default;
};

// A zone of the store's city. Its shape, name and colour come from the platform; the
// owner sets whether it is served and at what fee, minimum and speed.
struct DeliveryZone {
    qint64 id = 0;
    QString name;
    bool enabled = false;
    std::optional<QString> color; // hexadecimal text, see deliveryZoneColor
    int priority = 0;
    std::optional<qint64> deliveryFee;              // toman
    std::optional<qint64> minimumOrderAmount;       // toman
    std::optional<qint64> estimatedDeliveryMinutes; //
    bool isRequiredForDelivery = false;
    QList<DeliveryZonePoint> polygon;

    friend bool operator==(const DeliveryZone &, const DeliveryZone &) = default;
};

// A store's delivery coverage: a radius around the store, or a set of zones.
struct DeliveryCoverage {
    static constexpr int kDefaultMinEnabledZones = 1;

    qint64 storeId = 0;
    DeliveryCoverageType type = DeliveryCoverageType::radius;
    std::optional<qint64> radius; // metres; 0 means no limit
    std::optional<QString> name;  // the city's name
    int minEnabledZones = kDefaultMinEnabledZones;
    QList<DeliveryZone> zones;

    [[nodiscard]] int enabledZoneCount() const;
    [[nodiscard]] const DeliveryZone *zone(qint64 id) const;
};

using DeliveryCoverageRef = std::shared_ptr<const DeliveryCoverage>;

// The colour of a zone as 0xAARRGGBB: the text without a leading "#", six digits made
// opaque; none or a text that is not hexadecimal gives the brand colour.
[[nodiscard]] unsigned int deliveryZoneColor(const std::optional<QString> &color);

} // namespace velmora
