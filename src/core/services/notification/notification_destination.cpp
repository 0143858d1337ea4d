/*
 * Turns a tapped notification's payload into a destination, with the orders as the answer to
 * whatever does not name a complete campaign.
 */
#include "core/services/notification/notification_destination.h"

#include "core/json/json.h"

#include <QRegularExpression>

namespace velmora {
namespace {

std::optional<qint64> positiveWholeNumber(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = jsonText(*value).trimmed();
    // The pattern turns away texts such as "12.5" before conversion, and toLongLong() then reports
    // a number too large for 64 bits. "+7" gives 7, while "0" and "-3" match but fail the test
    // above 0.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok && number > 0 ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

NotificationDestination NotificationDestination::fromPayload(const std::optional<QString> &payload)
{
    if (!payload || *payload == QLatin1String("orders"))
        return kOrdersDestination;
    const std::optional<Json> json = parseJson(payload->toUtf8());
    if (!json || !json->is_object() || stringMember(*json, "type") != QStringLiteral("timed_discount_campaign"))
        return kOrdersDestination;
    NotificationDestination destination{positiveWholeNumber(member(*json, "invitation_id")),
                                        positiveWholeNumber(member(*json, "store_id"))};
    // One id alone is not kept: a campaign with invitation 5 and no store becomes the plain orders
    // destination.
    return destination.isCampaign() ? destination : kOrdersDestination;
}

} // namespace velmora
