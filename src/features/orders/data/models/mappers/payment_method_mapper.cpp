/*
 * Reads a payment method by comparing the text with what paymentMethodName returns, so reading and
 * naming share one spelling.
 */
#include "features/orders/data/models/mappers/payment_method_mapper.h"

namespace velmora {

PaymentMethod paymentMethodFrom(const std::optional<QString> &text)
{
    const QString lowered = text.value_or(QString()).toLower();
    for (PaymentMethod method : {PaymentMethod::online, PaymentMethod::cod, PaymentMethod::wallet})
        if (lowered == paymentMethodName(method))
            return method;
    return PaymentMethod::unknown;
}

} // namespace velmora
