/*
 * Declares the StoresRepository implementation built around an ApiService and a configurable limit
 * for switching stores. The three close calls share one result type with the private _close, which
 * takes a Json body beside the store id.
 */
#pragma once

#include "features/stores/domain/stores_repository.h"

#include <chrono>

namespace velmora {

class ApiService;

class StoresRepositoryImpl final : public StoresRepository {
public:
    // The switch must not leave the owner looking at a half-switched store for long.
    static constexpr std::chrono::milliseconds kSwitchTimeout{5000};

    // Explicit because the second argument has a default; without it an ApiService would convert
    // silently into a repository.
    explicit StoresRepositoryImpl(ApiService &api, std::chrono::milliseconds switchTimeout = kSwitchTimeout);

    QCoro::Task<ApiResult<QList<Store>>> getStores() override;
    QCoro::Task<ApiResult<qint64>> switchStore(qint64 storeId) override;
    QCoro::Task<EmptyResult> openStore(qint64 storeId) override;
    QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreToday(qint64 storeId) override;
    QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreUntil(qint64 storeId, QDateTime until) override;
    QCoro::Task<ApiResult<std::optional<QDateTime>>> closeStoreForever(qint64 storeId) override;
    QCoro::Task<EmptyResult> update(Store store) override;

private:
    QCoro::Task<ApiResult<std::optional<QDateTime>>> _close(qint64 storeId, Json body);

    // Held by reference and not owned, so the service must outlive this repository.
    ApiService &_api;
    std::chrono::milliseconds _switchTimeout;
};

} // namespace velmora
