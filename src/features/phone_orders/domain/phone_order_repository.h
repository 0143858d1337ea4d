#pragma once

#include "core/network/api_result.h"
#include "features/phone_orders/data/models/phone_order_customer.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// A phone order as the form sends it. Absent values go out as JSON null.
struct PhoneOrderDraft {
    qint64 addressId = 0;
    int deliveryTime = 0; // preparation minutes
    std::optional<QString> description;
    std::optional<QString> name;
    std::optional<QString> orderNumber; // the receipt number
    QString phone;                      // Latin digits, no separators
    qint64 price = 0;                   // toman
    qint64 storeId = 0;
};

// Orders a store takes by telephone: the customer by mobile number, the customer's saved
// addresses and the order itself. Nothing here throws: every error comes back as a
// failed result.
class PhoneOrderRepository {
public:
    virtual ~PhoneOrderRepository() = default;

    virtual QCoro::Task<ApiResult<PhoneOrderCustomer>> findCustomer(QString phone, qint64 storeId) = 0;
    virtual QCoro::Task<ApiResult<PhoneOrderAddress>> addAddress(QString body, std::optional<QString> name,
                                                                 QString phone, qint64 storeId) = 0;
    virtual QCoro::Task<EmptyResult> deleteAddress(qint64 addressId, QString phone, qint64 storeId) = 0;
    // Gives the new order's id.
    virtual QCoro::Task<ApiResult<qint64>> create(PhoneOrderDraft draft) = 0;
};

} // namespace velmora
