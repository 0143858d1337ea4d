/*
 * Holds what outlasts a single call: references to the API and the cache, the options, and the
 * token of the newest product list. Reads of units and categories go through the cache with the
 * lifetimes below, and the private coroutines carry steps that several public calls share. Running
 * tasks use the object again after they resume, so it has to outlive them.
 */
#pragma once

#include "core/services/cache/cache_key.h"
#include "features/products/domain/product_repository.h"

#include <chrono>
#include <memory>

namespace velmora {

class ApiService;
class CacheManager;
class CancelToken;

// The product repository over the owner API, with units and categories in the
// typed cache.
class ProductRepositoryImpl final : public ProductRepository {
public:
  struct Options {
    // Bounds how long an optimistic availability change waits.
    std::chrono::milliseconds toggleStatusTimeout{5000};
  };

  // 30 days in seconds: 30 * 86400 = 2592000.
  static constexpr std::chrono::seconds kUnitsLifetime{2592000};
  static constexpr std::chrono::seconds kCategoriesLifetime{2592000};
  // One hour; product changes made through this class can drop the list earlier.
  static constexpr std::chrono::seconds kProductCategoriesLifetime{3600};

  ProductRepositoryImpl(ApiService &api, CacheManager &cache);
  ProductRepositoryImpl(ApiService &api, CacheManager &cache, Options options);
  ~ProductRepositoryImpl() override;

  QCoro::Task<ApiResult<QList<Unit>>> getUnits() override;
  QCoro::Task<ApiResult<QList<Category>>> getCategories() override;
  QCoro::Task<ApiResult<QList<Category>>> getCategoriesFromProducts() override;
  QCoro::Task<ApiResult<QList<Product>>>
  getProducts(std::optional<QString> search,
              std::optional<qint64> categoryId = std::nullopt,
              bool deleted = false) override;
  QCoro::Task<ApiResult<QList<Product>>>
  getDeletedProducts(std::optional<QString> search) override;
  QCoro::Task<ApiResult<Product>>
  createProduct(ProductRequest request) override;
  QCoro::Task<ApiResult<Product>>
  updateProduct(qint64 productId, ProductRequest request) override;
  QCoro::Task<EmptyResult> deleteProduct(qint64 productId) override;
  QCoro::Task<EmptyResult> deleteProductImage(qint64 productId) override;
  QCoro::Task<ApiResult<Product>>
  toggleProductAvailability(qint64 productId,
                            ProductStatusAction action) override;
  QCoro::Task<EmptyResult> restoreProduct(qint64 productId) override;
  QCoro::Task<EmptyResult> toggleAddon(qint64 addonId, bool isActive,
                                       qint64 productId) override;

  // The path and query a product list asks for
  // ("v4/products?category_id&search=a+b").
  [[nodiscard]] static QString
  productsPath(const std::optional<QString> &search,
               std::optional<qint64> categoryId, bool deleted);

private:
  // With ownFailureText true a transport failure shows the generic text; with false it shows the
  // transport's.
  QCoro::Task<ApiResult<QList<Category>>>
  _cachedCategories(CacheKey key, QString path, std::chrono::seconds lifetime,
                    bool ownFailureText);
  QCoro::Task<ApiResult<Product>> _save(QString path, ProductRequest request,
                                        bool update);
  QCoro::Task<void> _dropProductCategories();

  // Neither service is owned. Both must outlive this object, and the cache also the writes that go
  // on after a call has answered.
  ApiService &_api;
  CacheManager &_cache;
  Options _options;
  // Null until the first getProducts call; afterwards the token of the newest list, even a
  // finished one, since nothing resets it.
  std::shared_ptr<CancelToken> _listToken;
};

} // namespace velmora
