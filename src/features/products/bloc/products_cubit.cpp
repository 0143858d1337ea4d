/*
 * Drives a product list from three sources: a category, a search text or the deleted products.
 * fetch is the one place that loads the list, and search, refresh, retry and the others lead to
 * it. Quick changes to status, price and add-ons are written into the shown list first, then sent,
 * and settled when the answer comes: kept or replaced by the server's copy on success, undone with
 * a uiMessage on failure. Since the list may change during an await, the state is read afresh
 * afterwards and products are found by id.
 */
#include "features/products/bloc/products_cubit.h"

#include "core/async/fire_and_forget.h"
#include "core/async/workers.h"
#include "features/products/data/product_request.h"
#include "features/products/domain/product_repository.h"
#include "features/products/domain/texts.h"

#include <QPointer>

namespace velmora {
namespace {

using Changes = ProductsState::Changes;

// Applies the change to the product with this id and returns the list. When the id is absent the
// list comes back unchanged, so an answer for a product that has since left the view does no harm.
QList<Product> replaced(QList<Product> list, qint64 id,
                        const std::function<Product(const Product &)> &change) {
  for (Product &p : list)
    if (p.id == id)
      p = change(p);
  return list;
}

// Removes the entry for this id, if there is one, and reports through had whether it was found.
// The loop has to stop after erase, which invalidates the iterator.
PendingToggles withoutToggle(PendingToggles toggles, qint64 id, bool *had) {
  *had = false;
  for (auto it = toggles.begin(); it != toggles.end(); ++it) {
    if (it->first == id) {
      toggles.erase(it);
      *had = true;
      break;
    }
  }
  return toggles;
}

QList<AddOnEntity> withAddOnFlag(QList<AddOnEntity> addOns, qint64 addonId,
                                 bool active) {
  for (AddOnEntity &a : addOns)
    if (a.id == addonId)
      a = a.copyWith(active);
  return addOns;
}

} // namespace

ProductsCubit::ProductsCubit(ProductRepository &repository)
    : ProductsCubit(repository, Options{}) {}

// An empty timer in the options selects QtDebounceTimer; passing one lets the caller control when
// a search fires.
ProductsCubit::ProductsCubit(ProductRepository &repository, Options options)
    : CloseAwareCubit<ProductsState>(ProductsState{}), _repository(repository),
      _debounce(options.searchDebounce),
      _timer(options.timer ? std::move(options.timer)
                           : std::make_unique<QtDebounceTimer>()) {}

ProductsCubit::~ProductsCubit() = default;

// Loads the categories and, when the normal view has none selected yet, picks the first and starts
// loading its products. With categories 7 and 9 and no selection, 7 is selected and fetched. An
// existing selection is left alone.
QCoro::Task<void> ProductsCubit::fetchCategoriesFromProducts() {
  if (isClosed())
    co_return;
  const int request = ++_categoriesRequest;
  emit(state().copyWith({.categoriesLoading = true, .clearCategoryError = true}));
  const QPointer<ProductsCubit> self(this);
  const ApiResult<QList<Category>> result =
      co_await _repository.getCategoriesFromProducts();
  if (!self || isClosed() || request != _categoriesRequest)
    co_return;
  if (!result.isSuccess || !result.data) {
    emit(state().copyWith({.categoriesLoading = false,
                           .categoryError = result.message.value_or(
                               products_texts::kCategoriesFailure)}));
    co_return;
  }
  emit(state().copyWith(
      {.categoriesLoading = false, .categories = *result.data}));
  const ProductsState &now = state();
  if (!now.showingDeleted && !now.selectedCategoryId &&
      !now.categories.isEmpty()) {
    // The id is copied out because now refers to the state that the next emit replaces.
    const qint64 first = now.categories.first().id;
    emit(state().copyWith({.selectedCategoryId = first}));
    fireAndForget(fetch(first, std::nullopt), QStringLiteral("products.fetch"));
  }
}

// A search is made without a category, and with neither argument the repository is asked for
// products unfiltered. While the deleted products are shown, categoryId is ignored.
QCoro::Task<void> ProductsCubit::fetch(std::optional<qint64> categoryId,
                                       std::optional<QString> search) {
  if (isClosed())
    co_return;
  const int request = ++_productsRequest;
  emit(state().copyWith({.productsLoading = true, .clearProductError = true}));
  const QPointer<ProductsCubit> self(this);
  // One awaited task, chosen first: g++ 12 mishandles co_await inside a
  // conditional expression.
  QCoro::Task<ApiResult<QList<Product>>> load =
      state().showingDeleted ? _repository.getDeletedProducts(search)
                             : _repository.getProducts(search, categoryId);
  const ApiResult<QList<Product>> result = co_await std::move(load);
  // Of overlapping loads only the newest applies; one the repository cancelled
  // ends here.
  if (!self || isClosed() || request != _productsRequest)
    co_return;
  // The list shown until now goes on a worker when nothing else holds it:
  // freeing tens of thousands of products held the window.
  QList<Product> previous = state().products;
  if (result.isSuccess && result.data) {
    emit(
        state().copyWith({.productsLoading = false, .products = *result.data}));
    // Handed over only after the emit, because until then the state itself still shares the old
    // list.
    releaseOnWorker(std::move(previous), kReleasedOnWorker);
    co_return;
  }
  // A failed load empties the list, so products of an earlier category or search are not left
  // standing under the new one.
  emit(state().copyWith({.productsLoading = false,
                         .products = QList<Product>(),
                         .productError = result.message.value_or(
                             products_texts::kProductsFailure)}));
}

// The text enters the state at once while the request waits for the debounce time, 500 ms by
// default. A refresh during that wait therefore already uses the new text.
void ProductsCubit::search(const QString &text) {
  if (isClosed())
    return;
  emit(state().copyWith({.searchQuery = text}));
  const QPointer<ProductsCubit> self(this);
  _timer->restart(_debounce, [self, text] {
    if (self)
      self->_onSearchQuiet(text);
  });
}

// An emptied search box returns to the selected category; any other text searches without a
// category.
void ProductsCubit::_onSearchQuiet(QString text) {
  if (isClosed())
    return;
  if (!text.isEmpty())
    fireAndForget(fetch(std::nullopt, text), QStringLiteral("products.search"));
  else
    fireAndForget(fetch(state().selectedCategoryId, std::nullopt),
                  QStringLiteral("products.search"));
}

// Repeats the load that fits the present state. A search text takes precedence over the selected
// category.
QCoro::Task<void> ProductsCubit::refresh() {
  if (isClosed())
    co_return;
  if (!state().searchQuery.isEmpty())
    co_await fetch(std::nullopt, state().searchQuery);
  else
    co_await fetch(state().selectedCategoryId, std::nullopt);
}

void ProductsCubit::clearSearch() {
  if (isClosed())
    return;
  // A search still waiting would otherwise fire later and load results for the text just cleared.
  _timer->cancel();
  emit(state().copyWith({.searchQuery = QString()}));
  fireAndForget(refresh(), QStringLiteral("products.refresh"));
}

// The first step may select a category and start its own product load. The refresh that follows
// takes a higher request number, so the earlier answer is dropped and only the refresh fills the
// list.
QCoro::Task<void> ProductsCubit::retry() {
  if (isClosed())
    co_return;
  const QPointer<ProductsCubit> self(this);
  co_await fetchCategoriesFromProducts();
  if (!self || isClosed())
    co_return;
  // Without the categories the page shows their failure; a list behind it
  // would be every product, unfiltered.
  if (state().categoryError)
    co_return;
  co_await refresh();
}

// Only records the choice; the products are loaded by a separate fetch or refresh. The search text
// is cleared because refresh would otherwise prefer it to the category.
void ProductsCubit::selectCategory(qint64 categoryId) {
  _timer->cancel();
  emit(state().copyWith(
      {.selectedCategoryId = categoryId, .searchQuery = QString()}));
}

QCoro::Task<void> ProductsCubit::showDeleted(bool value) {
  if (isClosed() || value == state().showingDeleted)
    co_return;
  // The list is emptied before loading, so products of one view never appear in the other while
  // the answer is awaited. The search text is kept, so refresh applies it to the new view as well.
  _timer->cancel();
  emit(state().copyWith(
      {.showingDeleted = value, .products = QList<Product>()}));
  co_await refresh();
}

// Shows the new status at once and keeps the product as it was in pendingToggles until an answer
// comes. The entry is what marks the change as open: the first answer to find it removes it, and a
// later one for the same product finds nothing and stops.
QCoro::Task<void> ProductsCubit::toggleStatus(qint64 productId,
                                              ProductStatusAction action) {
  if (isClosed())
    co_return;
  const std::optional<Product> before = state().product(productId);
  if (!before)
    co_return;
  PendingToggles toggles;
  bool had = false;
  toggles = withoutToggle(state().pendingToggles, productId, &had);
  // A second change while one runs replaces the entry; its "previous" is the
  // optimistic copy.
  toggles.emplace_back(productId, PendingOperation{*before});
  emit(state().copyWith({.products = replaced(state().products, productId,
                                              [action](const Product &p) {
                                                return p.copyWith(
                                                    std::nullopt,
                                                    shownActive(action));
                                              }),
                         .pendingToggles = toggles}));

  const QPointer<ProductsCubit> self(this);
  const ApiResult<Product> result =
      co_await _repository.toggleProductAvailability(productId, action);
  if (!self || isClosed())
    co_return;
  const PendingOperation *entry = state().pendingToggle(productId);
  if (!entry)
    co_return; // another answer already settled this product
  // Copied before the emits below, since entry was obtained from the state they replace.
  const Product previous = entry->previousProduct;
  const PendingToggles reduced =
      withoutToggle(state().pendingToggles, productId, &had);
  if (result.isSuccess && result.data) {
    const Product server = *result.data;
    // The server's product replaces the whole local one, so fields it changed besides the status
    // arrive too.
    emit(state().copyWith(
        {.products = replaced(state().products, productId,
                              [&server](const Product &) { return server; }),
         .pendingToggles = reduced}));
    co_return;
  }
  emit(state().copyWith(
      {.products = replaced(state().products, productId,
                            [&previous](const Product &) { return previous; }),
       .uiMessage =
           result.message.value_or(products_texts::kToggleStatusFailure),
       .pendingToggles = reduced}));
}

QCoro::Task<bool> ProductsCubit::updatePrice(qint64 productId,
                                             qint64 newPrice) {
  if (isClosed())
    co_return false;
  // Both bounds are allowed: 1000 passes, 999 is refused with a message and no request.
  if (newPrice < kMinPrice || newPrice > kMaxPrice) {
    emit(state().copyWith({.uiMessage = products_texts::kPriceOutOfBounds}));
    co_return false;
  }
  const std::optional<Product> before = state().product(productId);
  if (!before)
    co_return false;
  // The product already has this price, so the answer is true without a request.
  if (before->price == newPrice)
    co_return true;
  QSet<qint64> pending = state().pendingPriceUpdates;
  pending.insert(productId);
  emit(state().copyWith({.products = replaced(state().products, productId,
                                              [newPrice](const Product &p) {
                                                return p.copyWith(std::nullopt,
                                                                  std::nullopt,
                                                                  newPrice);
                                              }),
                         .pendingPriceUpdates = pending}));

  const QPointer<ProductsCubit> self(this);
  // The request is made from the product as it was before the change, with only the new price put
  // in.
  const ApiResult<Product> result = co_await _repository.updateProduct(
      productId, ProductRequest::forNewPrice(*before, newPrice));
  if (!self || isClosed())
    co_return false;
  // Read again after the await, so the ids of other products whose price changes began meanwhile
  // are not lost.
  QSet<qint64> reduced = state().pendingPriceUpdates;
  reduced.remove(productId);
  if (result.isSuccess && result.data) {
    const Product server = *result.data;
    emit(state().copyWith(
        {.products = replaced(state().products, productId,
                              [&server](const Product &) { return server; }),
         .pendingPriceUpdates = reduced}));
    co_return true;
  }
  // Only the price goes back, so a status or add-on change made during the request survives.
  const qint64 oldPrice = before->price;
  emit(state().copyWith(
      {.products = replaced(state().products, productId,
                            [oldPrice](const Product &p) {
                              return p.copyWith(std::nullopt, std::nullopt,
                                                oldPrice);
                            }),
       .uiMessage = result.message.value_or(products_texts::kPriceFailure),
       .pendingPriceUpdates = reduced}));
  co_return false;
}

QCoro::Task<void> ProductsCubit::toggleAddon(qint64 addonId, qint64 productId,
                                             bool isActive) {
  if (isClosed())
    co_return;
  // Stays empty when the product or add-on is not in the shown list. The request is still sent,
  // and a failure then only sets the message, as there is no flag to put back.
  std::optional<bool> previousFlag;
  if (const auto product = state().product(productId))
    for (const AddOnEntity &a : product->addOns)
      if (a.id == addonId)
        previousFlag = a.isActive;
  emit(state().copyWith(
      {.products = replaced(
           state().products, productId, [addonId, isActive](const Product &p) {
             return p.copyWith(withAddOnFlag(p.addOns, addonId, isActive));
           })}));

  const QPointer<ProductsCubit> self(this);
  const EmptyResult result =
      co_await _repository.toggleAddon(addonId, isActive, productId);
  // On success nothing more is emitted: the flag shown since the start is already right.
  if (!self || isClosed() || result.isSuccess)
    co_return;
  // Only this add-on's flag goes back: whatever else changed the list meanwhile
  // stays.
  QList<Product> products = state().products;
  if (previousFlag)
    products =
        replaced(std::move(products), productId,
                 [addonId, flag = *previousFlag](const Product &p) {
                   return p.copyWith(withAddOnFlag(p.addOns, addonId, flag));
                 });
  emit(state().copyWith(
      {.products = std::move(products),
       .uiMessage = result.message.value_or(products_texts::kAddonFailure)}));
}

// A second call for the same product while the first is running is ignored. On success the product
// leaves the deleted list, and then the categories and the list are reloaded.
QCoro::Task<void> ProductsCubit::restoreProduct(qint64 productId) {
  if (isClosed() || state().pendingRestores.contains(productId))
    co_return;
  QSet<qint64> pending = state().pendingRestores;
  pending.insert(productId);
  emit(state().copyWith({.pendingRestores = pending}));

  const QPointer<ProductsCubit> self(this);
  const EmptyResult result = co_await _repository.restoreProduct(productId);
  if (!self || isClosed())
    co_return;
  QSet<qint64> reduced = state().pendingRestores;
  reduced.remove(productId);
  QList<Product> products = state().products;
  // The view may have been switched during the request; the product is taken out only while the
  // deleted ones are still shown, since in the normal list it now belongs.
  if (result.isSuccess && state().showingDeleted)
    products.removeIf(
        [productId](const Product &p) { return p.id == productId; });
  emit(state().copyWith(
      {.pendingRestores = reduced,
       .products = std::move(products),
       .uiMessage = result.isSuccess ? products_texts::kRestored
                                     : result.message.value_or(
                                           products_texts::kRestoreFailure)}));
  if (!result.isSuccess)
    co_return;
  // Categories come first: in the normal view they may supply the selection that refresh then
  // uses, and the restored product may bring its category back.
  co_await fetchCategoriesFromProducts();
  if (!self || isClosed())
    co_return;
  co_await refresh();
}

void ProductsCubit::clearUiMessage() {
  emit(state().copyWith({.clearUiMessage = true}));
}

void ProductsCubit::close() {
  if (isClosed())
    return;
  // Stops a search that is still waiting. Answers to the quick changes need no counter, as those
  // methods test isClosed() after their awaits.
  _timer->cancel();
  // Every answer still under way is dropped.
  ++_productsRequest;
  ++_categoriesRequest;
  CloseAwareCubit<ProductsState>::close();
}

} // namespace velmora
