/*
 * Builds each new state as a changed copy of the present one and looks up single entries. copyWith
 * takes its change set by value, so given values are moved in and the rest copied from this state,
 * which stays as it was. Both lookups return the first match.
 */
#include "features/products/bloc/products_state.h"

namespace velmora {

ProductsState ProductsState::copyWith(Changes c) const {
  // Starts from defaults, so a field not assigned below would be reset instead of kept.
  ProductsState next;
  next.showingDeleted = c.showingDeleted.value_or(showingDeleted);
  next.pendingRestores =
      c.pendingRestores ? std::move(*c.pendingRestores) : pendingRestores;
  next.productsLoading = c.productsLoading.value_or(productsLoading);
  next.categoriesLoading = c.categoriesLoading.value_or(categoriesLoading);
  next.products = c.products ? std::move(*c.products) : products;
  next.categories = c.categories ? std::move(*c.categories) : categories;
  next.selectedCategoryId =
      c.selectedCategoryId ? c.selectedCategoryId : selectedCategoryId;
  // A new error wins over the clear flag.
  next.categoryError = c.categoryError        ? std::move(c.categoryError)
                       : c.clearCategoryError ? std::nullopt
                                              : categoryError;
  next.productError = c.productError        ? std::move(c.productError)
                      : c.clearProductError ? std::nullopt
                                            : productError;
  next.uiMessage = c.clearUiMessage ? std::nullopt : std::move(c.uiMessage);
  next.searchQuery = c.searchQuery ? std::move(*c.searchQuery) : searchQuery;
  next.pendingToggles =
      c.pendingToggles ? std::move(*c.pendingToggles) : pendingToggles;
  next.pendingPriceUpdates = c.pendingPriceUpdates
                                 ? std::move(*c.pendingPriceUpdates)
                                 : pendingPriceUpdates;
  return next;
}

// The pointer leads into this state's own vector, so it must not outlive the state.
const PendingOperation *ProductsState::pendingToggle(qint64 productId) const {
  for (const auto &[id, op] : pendingToggles)
    if (id == productId)
      return &op;
  return nullptr;
}

std::optional<Product> ProductsState::product(qint64 id) const {
  for (const Product &p : products)
    if (p.id == id)
      return p;
  return std::nullopt;
}

} // namespace velmora
