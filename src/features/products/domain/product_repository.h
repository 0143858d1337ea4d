#pragma once

#include "core/network/api_result.h"
#include "features/products/data/product_request.h"
#include "features/products/domain/product.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// The catalogue's access to the owner API. Never throws: every call gives an
// ApiResult.
class ProductRepository {
public:
  virtual ~ProductRepository() = default;

  virtual QCoro::Task<ApiResult<QList<Unit>>> getUnits() = 0;
  virtual QCoro::Task<ApiResult<QList<Category>>> getCategories() = 0;
  // The categories that hold products.
  virtual QCoro::Task<ApiResult<QList<Category>>>
  getCategoriesFromProducts() = 0;
  // A newer list request cancels this one, which then fails with "cancelled".
  virtual QCoro::Task<ApiResult<QList<Product>>>
  getProducts(std::optional<QString> search,
              std::optional<qint64> categoryId = std::nullopt,
              bool deleted = false) = 0;
  virtual QCoro::Task<ApiResult<QList<Product>>>
  getDeletedProducts(std::optional<QString> search) = 0;
  virtual QCoro::Task<ApiResult<Product>>
  createProduct(ProductRequest request) = 0;
  virtual QCoro::Task<ApiResult<Product>>
  updateProduct(qint64 productId, ProductRequest request) = 0;
  virtual QCoro::Task<EmptyResult> deleteProduct(qint64 productId) = 0;
  virtual QCoro::Task<EmptyResult> deleteProductImage(qint64 productId) = 0;
  virtual QCoro::Task<ApiResult<Product>>
  toggleProductAvailability(qint64 productId, ProductStatusAction action) = 0;
  virtual QCoro::Task<EmptyResult> restoreProduct(qint64 productId) = 0;
  virtual QCoro::Task<EmptyResult> toggleAddon(qint64 addonId, bool isActive,
                                               qint64 productId) = 0;
};

} // namespace velmora
