#pragma once

#include "features/products/domain/product.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The product as it was before an optimistic availability change.
struct PendingOperation {
  Product previousProduct;

  bool operator==(const PendingOperation &) const = default;
};

// Product id -> pending change, in insertion order.
using PendingToggles = std::vector<std::pair<qint64, PendingOperation>>;

struct ProductsState {
  bool showingDeleted = false;
  QSet<qint64> pendingRestores;
  bool productsLoading = false;
  bool categoriesLoading = false;
  QList<Product> products;
  QList<Category> categories;
  std::optional<qint64> selectedCategoryId;
  std::optional<QString> categoryError;
  std::optional<QString> productError;
  std::optional<QString> uiMessage;
  QString searchQuery;
  PendingToggles pendingToggles;
  QSet<qint64> pendingPriceUpdates;

  bool operator==(const ProductsState &) const = default;

  // The message lives exactly until the next state: not given, it goes. Each
  // error stays until its own read starts again (clearCategoryError,
  // clearProductError): a change elsewhere never turns a failed read into an
  // empty one. The selected category cannot be made absent again once set.
  struct Changes {
    std::optional<bool> showingDeleted;
    std::optional<QSet<qint64>> pendingRestores;
    std::optional<bool> productsLoading;
    std::optional<bool> categoriesLoading;
    std::optional<QList<Product>> products;
    std::optional<QList<Category>> categories;
    std::optional<qint64> selectedCategoryId;
    std::optional<QString> categoryError;
    std::optional<QString> productError;
    std::optional<QString> uiMessage;
    std::optional<QString> searchQuery;
    std::optional<PendingToggles> pendingToggles;
    std::optional<QSet<qint64>> pendingPriceUpdates;
    bool clearUiMessage = false;
    bool clearCategoryError = false;
    bool clearProductError = false;
  };
  [[nodiscard]] ProductsState copyWith(Changes c) const;

  [[nodiscard]] const PendingOperation *pendingToggle(qint64 productId) const;
  [[nodiscard]] std::optional<Product> product(qint64 id) const;
};

} // namespace velmora
