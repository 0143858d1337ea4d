/*
 * Declares the PhoneOrderRepository that works over ApiService, with both of its collaborators
 * borrowed rather than owned.
 */
#pragma once

#include "features/phone_orders/domain/phone_order_repository.h"

#include <QPointer>

namespace velmora {

class ApiService;
class OwnPhoneOrders;

class PhoneOrderRepositoryImpl final : public PhoneOrderRepository {
public:
    // Each order created is noted in ownOrders, when given.
    explicit PhoneOrderRepositoryImpl(ApiService &api, OwnPhoneOrders *ownOrders = nullptr);

    // Parameters come by value because a coroutine may outlive the caller's own strings.
    QCoro::Task<ApiResult<PhoneOrderCustomer>> findCustomer(QString phone, qint64 storeId) override;
    QCoro::Task<ApiResult<PhoneOrderAddress>> addAddress(QString body, std::optional<QString> name, QString phone,
                                                         qint64 storeId) override;
    QCoro::Task<EmptyResult> deleteAddress(qint64 addressId, QString phone, qint64 storeId) override;
    QCoro::Task<ApiResult<qint64>> create(PhoneOrderDraft draft) override;

private:
    // Must outlive this repository.
    ApiService &_api;
    // Turns null when the tracker is destroyed; create() then goes on without it.
    QPointer<OwnPhoneOrders> _ownOrders;
};

} // namespace velmora
