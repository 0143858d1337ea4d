#pragma once

#include "core/json/json.h"

#include <QMap>
#include <QString>

#include <optional>

namespace velmora {

// How the final amount of a settlement was computed.
struct SettlementBreakdown {
    qint64 grossSales = 0;
    qint64 platformCommission = 0;
    qint64 collectedByStore = 0;
    // The delivery charges by who delivered; the screens read "by_store".
    QMap<QString, qint64> delivery;

    bool operator==(const SettlementBreakdown &) const = default;

    [[nodiscard]] static SettlementBreakdown fromJson(const Json &json);
};

// One settlement document of the platform, read tolerantly: a value the client cannot read
// becomes its default rather than failing the whole list.
struct SettlementRecord {
    qint64 id = 0;
    QString periodFrom;
    QString periodTo;
    QString paidAt;
    qint64 orderCount = 0;
    qint64 phoneOrderCount = 0;
    qint64 finalPayable = 0;
    qint64 difference = 0;
    // "store_to_platform", "platform_to_store" or "balanced"; any other text stays and
    // reads as balanced.
    QString direction = QStringLiteral("balanced");
    std::optional<QString> paymentReference;
    std::optional<QString> adjustmentReason;
    std::optional<SettlementBreakdown> breakdown;

    bool operator==(const SettlementRecord &) const = default;

    [[nodiscard]] static SettlementRecord fromJson(const Json &json);

    [[nodiscard]] qint64 absoluteFinalPayable() const;
    [[nodiscard]] bool storePaysPlatform() const { return direction == QLatin1String("store_to_platform"); }
    [[nodiscard]] bool platformPaysStore() const { return direction == QLatin1String("platform_to_store"); }
    [[nodiscard]] qint64 totalOrderCount() const { return orderCount + phoneOrderCount; }
};

namespace settlement_json {
// A whole number from a number (its integer part) or a text; 0 for anything unreadable or
// outside the 64-bit range.
[[nodiscard]] qint64 readInt(const Json *value);
// The same for every member of an object; an empty map for anything else.
[[nodiscard]] QMap<QString, qint64> readIntMap(const Json *value);
} // namespace settlement_json

} // namespace velmora
