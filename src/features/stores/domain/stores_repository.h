#pragma once

#include "core/network/api_result.h"
#include "features/stores/domain/store.h"

#include <QDateTime>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// The one gateway to the owner API's "v4/stores" endpoints. Nothing here throws: every
// outcome, failures included, comes back as a result.
class StoresRepository {
public:
    virtual ~StoresRepository() = default;

    // The owner's stores in the server's order.
    virtual QCoro::Task<ApiResult<QList<Store>>> getStores() = 0;
    // Makes the store the server-side active one; gives the server's active store id.
    virtual QCoro::Task<ApiResult<qint64>> switchStore(qint64 storeId) = 0;
    virtual QCoro::Task<EmptyResult> openStore(qint64 storeId) = 0;
    // The three closes give the time until which the server keeps the store closed, if any.
    virtual QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreToday(qint64 storeId) = 0;
    virtual QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreUntil(qint64 storeId, QDateTime until) = 0;
    virtual QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreForever(qint64 storeId) = 0;
    // Saves the store's settings (never its status or closed-until time).
    virtual QCoro::Task<EmptyResult> update(Store store) = 0;
};

} // namespace velmora
