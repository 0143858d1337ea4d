/*
 * Maps coverage types to and from wire text, counts and finds zones by scanning the list, and
 * turns a zone's colour text into a 32-bit value.
 */
#include "features/stores/domain/delivery_coverage.h"

namespace velmora {

namespace {
constexpr unsigned int kBrand = 0xFFFD5E63;
}

QString deliveryCoverageTypeValue(DeliveryCoverageType type)
{
    return type == DeliveryCoverageType::zone ? QStringLiteral("zone") : QStringLiteral("radius");
}

DeliveryCoverageType deliveryCoverageTypeFromValue(const QString &value)
{
    return value == QLatin1String("zone") ? DeliveryCoverageType::zone : DeliveryCoverageType::radius;
}

int DeliveryCoverage::enabledZoneCount() const
{
    int n = 0;
    for (const DeliveryZone &z : zones)
        if (z.enabled)
            ++n;
    return n;
}

// The pointer refers into `zones`, so it must not be used once that list is changed or the
// coverage is gone.
const DeliveryZone *DeliveryCoverage::zone(qint64 id) const
{
    for (const DeliveryZone &z : zones)
        if (z.id == id)
            return &z;
    return nullptr;
}

unsigned int deliveryZoneColor(const std::optional<QString> &color)
{
    if (!color)
        return kBrand;
    QString text = *color;
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    // The length decides here, so the "#" has to be gone first: "#12AB34" becomes "12AB34", then
    // "FF12AB34", and parses to 0xFF12AB34. Eight digits keep their own alpha.
    if (text.size() == 6)
        text.prepend(QStringLiteral("FF"));
    if (text.isEmpty() || text.size() > 8)
        return kBrand;
    bool ok = false;
    const unsigned int value = text.toUInt(&ok, 16);
    return ok ? value : kBrand;
}

} // namespace velmora
