/*
 * Turns the JSON of a settlement document into a SettlementRecord without failing on odd values.
 * The readers in settlement_json and the text helpers take a member that may be absent, and fall
 * back to 0, an empty text or an empty optional. SettlementRecord::fromJson calls them key by key
 * and hands the nested object to SettlementBreakdown::fromJson.
 */
#include "features/settlements/data/models/settlement_record.h"

#include <cmath>
#include <limits>

namespace velmora {

namespace settlement_json {

qint64 readInt(const Json *value)
{
    if (!value || value->is_null())
        return 0;
    // Unsigned comes before the general integer test, which is true for unsigned values too and
    // would let one above the qint64 maximum wrap to a negative.
    if (value->is_number_unsigned()) {
        const auto u = value->get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(u);
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        // Truncation goes toward zero: 12.9 reads as 12 and -12.9 as -12.
        const double whole = std::trunc(value->get<double>());
        // 2^63 itself is out of range; anything at or past it (and NaN) reads as 0.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(whole) || whole >= limit || whole < -limit)
            return 0;
        return qint64(whole);
    }
    // The whole trimmed text must be an integer: " 1250 " gives 1250, while "12.5" fails to parse
    // and gives 0.
    const QString text = value->is_string() ? toQString(value->get<std::string>()) : jsonText(*value);
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QMap<QString, qint64> readIntMap(const Json *value)
{
    QMap<QString, qint64> out;
    if (!value || !value->is_object())
        return out;
    for (auto it = value->begin(); it != value->end(); ++it)
        out.insert(toQString(it.key()), readInt(&it.value()));
    return out;
}

} // namespace settlement_json

namespace {

using settlement_json::readInt;

std::optional<QString> optionalText(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return toQString(value->get<std::string>());
    return jsonText(*value);
}

// The Jalali form when the server gave one, else the plain key.
QString displayText(const Json &json, const char *jalaliKey, const char *plainKey)
{
    // A Jalali text that is present but empty still wins; the plain key is read when the Jalali
    // one is absent or null.
    if (auto jalali = optionalText(json, jalaliKey))
        return *jalali;
    return optionalText(json, plainKey).value_or(QString());
}

} // namespace

SettlementBreakdown SettlementBreakdown::fromJson(const Json &json)
{
    SettlementBreakdown b;
    b.grossSales = readInt(member(json, "gross_sales"));
    b.platformCommission = readInt(member(json, "platform_commission"));
    b.collectedByStore = readInt(member(json, "collected_by_store"));
    b.delivery = settlement_json::readIntMap(member(json, "delivery"));
    return b;
}

SettlementRecord SettlementRecord::fromJson(const Json &json)
{
    SettlementRecord r;
    // Anything but an object gives a default record with id 0, so a caller that wants an error
    // must check the type first.
    if (!json.is_object())
        return r;
    r.id = readInt(member(json, "id"));
    r.periodFrom = displayText(json, "period_from_jalali", "period_from");
    r.periodTo = displayText(json, "period_to_jalali", "period_to");
    r.paidAt = displayText(json, "paid_at_jalali", "paid_at");
    r.orderCount = readInt(member(json, "order_count"));
    r.phoneOrderCount = readInt(member(json, "phone_order_count"));
    r.finalPayable = readInt(member(json, "final_payable"));
    r.difference = readInt(member(json, "difference"));
    r.direction = optionalText(json, "direction").value_or(QStringLiteral("balanced"));
    r.paymentReference = optionalText(json, "payment_reference");
    r.adjustmentReason = optionalText(json, "adjustment_reason");
    // A breakdown that is absent or not an object stays empty, which lets the detail page tell
    // "not given" from real zeros.
    const Json *breakdown = member(json, "breakdown");
    if (breakdown && breakdown->is_object())
        r.breakdown = SettlementBreakdown::fromJson(*breakdown);
    return r;
}

qint64 SettlementRecord::absoluteFinalPayable() const
{
    // The most negative value has no positive twin; it cannot be a real amount anyway.
    if (finalPayable == std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::max();
    return finalPayable < 0 ? -finalPayable : finalPayable;
}

} // namespace velmora
