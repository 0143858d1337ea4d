/*
 * Turns order statuses into their API texts and back, with one switch behind both directions so
 * that they agree.
 */
#include "core/enums/orders_status.h"

namespace velmora {

QString orderStatusName(OrderStatus status)
{
    switch (status) {
    case OrderStatus::pending:
        return QStringLiteral("pending");
    case OrderStatus::accepted:
        return QStringLiteral("accepted");
    case OrderStatus::rejected:
        return QStringLiteral("rejected");
    case OrderStatus::sent:
        return QStringLiteral("sent");
    case OrderStatus::delivered:
        return QStringLiteral("delivered");
    case OrderStatus::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

OrderStatus orderStatusFrom(const std::optional<QString> &text)
{
    // A missing text becomes empty and matches nothing. Only case is evened out: "Sent" is found,
    // but " sent" is unknown because spaces are kept.
    const QString lowered = text.value_or(QString()).toLower();
    for (OrderStatus status : kOrderStatuses)
        if (status != OrderStatus::unknown && lowered == orderStatusName(status))
            return status;
    return OrderStatus::unknown;
}

} // namespace velmora
