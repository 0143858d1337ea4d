#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "core/utils/debounce_timer.h"
#include "features/products/bloc/products_state.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace velmora {

class ProductRepository;

// The products page: categories that hold products, the list of a category, a
// search or the deleted products, and the quick changes made from the list,
// shown at once and rolled back with a one-shot message when refused. Late
// answers are dropped by two request counters.
class ProductsCubit final : public CloseAwareCubit<ProductsState> {
  Q_OBJECT
public:
  struct Options {
    std::chrono::milliseconds searchDebounce{500};
    std::unique_ptr<DebounceTimer> timer; // none = a QTimer
  };

  static constexpr qint64 kMinPrice = 1000;
  static constexpr qint64 kMaxPrice = 10000000;

  explicit ProductsCubit(ProductRepository &repository);
  ProductsCubit(ProductRepository &repository, Options options);
  ~ProductsCubit() override;

  QCoro::Task<void> fetchCategoriesFromProducts();
  QCoro::Task<void> fetch(std::optional<qint64> categoryId = std::nullopt,
                          std::optional<QString> search = std::nullopt);
  void search(const QString &text);
  void clearSearch();
  QCoro::Task<void> refresh();
  QCoro::Task<void> retry();
  void selectCategory(qint64 categoryId);
  QCoro::Task<void> showDeleted(bool value);
  QCoro::Task<void> toggleStatus(qint64 productId, ProductStatusAction action);
  // True when the product ends with the requested price.
  QCoro::Task<bool> updatePrice(qint64 productId, qint64 newPrice);
  QCoro::Task<void> toggleAddon(qint64 addonId, qint64 productId,
                                bool isActive);
  QCoro::Task<void> restoreProduct(qint64 productId);
  void clearUiMessage();
  void close() override;

private:
  void _onSearchQuiet(QString text);

  ProductRepository &_repository;
  std::chrono::milliseconds _debounce;
  std::unique_ptr<DebounceTimer> _timer;
  int _productsRequest = 0;
  int _categoriesRequest = 0;
};

} // namespace velmora
