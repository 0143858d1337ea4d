#pragma once

#include <QString>

namespace velmora {

// How an order was paid; cod is cash on delivery. Only read, never sent; the declaration
// order is binding. The reader is paymentMethodFrom (models/mappers/payment_method_mapper.h).
enum class PaymentMethod { online, cod, wallet, unknown };

[[nodiscard]] inline QString paymentMethodName(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::online:
        return QStringLiteral("online");
    case PaymentMethod::cod:
        return QStringLiteral("cod");
    case PaymentMethod::wallet:
        return QStringLiteral("wallet");
    case PaymentMethod::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace velmora
