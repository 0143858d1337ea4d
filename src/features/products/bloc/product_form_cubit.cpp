/*
 * Keeps one ProductFormState and changes it by emitting an edited copy. init seeds the state from
 * the product being edited and then loads categories and units; the synchronous methods edit the
 * choices, and submit checks the input before _save builds the request and sends it as an update
 * or a create. An answer can arrive after the cubit was closed or destroyed, so the coroutines
 * hold a QPointer across their awaits and test it before they touch a member. Failed requests end
 * up as an error text in the state, and isSubmitting spans saving as well as deleting.
 */
#include "features/products/bloc/product_form_cubit.h"

#include "features/products/bloc/product_request_builder.h"
#include "features/products/domain/product_repository.h"
#include "features/products/domain/texts.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace velmora {

// Starts no request; loading begins with init. The repository is held by reference, so it has to
// outlive the cubit.
ProductFormCubit::ProductFormCubit(ProductRepository &repository, Clock clock)
    : CloseAwareCubit<ProductFormState>(ProductFormState{}),
      _repository(repository), _clock(std::move(clock)) {}

QCoro::Task<void> ProductFormCubit::init(std::optional<Product> product) {
  if (isClosed())
    co_return;
  // The product's values go into the state before the first load, because fetchCategories compares
  // the server's list with selectedCategory and initialProduct. For a new product only isEditMode
  // is set here, to false.
  ProductFormState::Changes c;
  c.isEditMode = product.has_value();
  if (product) {
    c.initialProduct = *product;
    c.selectedCategory = product->category;
    c.selectedUnit = product->unit;
    c.days = normalisedSelectDays(product->days);
    c.times = product->times;
    c.addOns = product->addOns;
  }
  emit(state().copyWith(std::move(c)));
  const QPointer<ProductFormCubit> self(this);
  co_await fetchCategories();
  // The pointer is tested before isClosed(), which would otherwise be called on a destroyed
  // object.
  if (!self || isClosed())
    co_return;
  co_await fetchUnits();
}

QCoro::Task<void> ProductFormCubit::fetchCategories() {
  if (isClosed())
    co_return;
  // Numbers this load so that of two overlapping ones only the later applies: if load 1 answers
  // after load 2 has started, 1 no longer equals the counter and its result is dropped.
  const int request = ++_categoriesRequest;
  const bool hadList = !state().categories.isEmpty();
  // With a list already on show the loading flag is left as it is, since nullopt means no change;
  // only a first load, or one after an empty list, raises it.
  emit(state().copyWith(
      {.categoriesLoading = hadList ? std::nullopt : std::optional<bool>(true),
       .clearError = true}));
  const QPointer<ProductFormCubit> self(this);
  const ApiResult<QList<Category>> result =
      co_await _repository.getCategories();
  if (!self || isClosed() || request != _categoriesRequest)
    co_return;
  if (!result.isSuccess || !result.data) {
    // A reload over a shown list keeps that list and says nothing.
    ProductFormState::Changes c{.categoriesLoading = false};
    if (!hadList)
      c.error = result.message.value_or(products_texts::kFormCategoriesFailure);
    emit(state().copyWith(std::move(c)));
    co_return;
  }
  QList<Category> list = *result.data;
  ProductFormState::Changes c{.categoriesLoading = false};
  // The selection is read after the await, so a category picked while the list was loading is the
  // one matched. The match is by id.
  if (const auto &selected = state().selectedCategory) {
    const auto found =
        std::find_if(list.cbegin(), list.cend(),
                     [&](const Category &x) { return x.id == selected->id; });
    if (found != list.cend()) {
      // Takes the server's copy, so a category renamed there shows its new name in the selection
      // too.
      c.selectedCategory = *found;
    } else if (state().initialProduct &&
               state().initialProduct->category.id == selected->id) {
      // The edited product's own category stays choosable even when the server
      // no longer lists it.
      list.append(*selected);
    } else {
      // The chosen category is gone from the server and is not the edited product's own, so the
      // choice is dropped and has to be made again.
      c.clearSelectedCategory = true;
    }
  }
  // List and selection go out in one emit, so no listener sees a new list paired with an outdated
  // selection.
  c.categories = std::move(list);
  emit(state().copyWith(std::move(c)));
}

// Works like fetchCategories but without a request number and without matching the selection: only
// the list is replaced, and selectedUnit keeps its value. A failed reload over a list already
// shown ends without an error text.
QCoro::Task<void> ProductFormCubit::fetchUnits() {
  if (isClosed())
    co_return;
  const bool hadList = !state().units.isEmpty();
  emit(state().copyWith(
      {.unitsLoading = hadList ? std::nullopt : std::optional<bool>(true),
       .clearError = true}));
  const QPointer<ProductFormCubit> self(this);
  const ApiResult<QList<Unit>> result = co_await _repository.getUnits();
  if (!self || isClosed())
    co_return;
  if (!result.isSuccess || !result.data) {
    ProductFormState::Changes c{.unitsLoading = false};
    if (!hadList)
      c.error = result.message.value_or(products_texts::kFormUnitsFailure);
    emit(state().copyWith(std::move(c)));
    co_return;
  }
  emit(state().copyWith({.unitsLoading = false, .units = *result.data}));
}

void ProductFormCubit::selectCategory(const Category &category) {
  emit(state().copyWith({.selectedCategory = category}));
}

void ProductFormCubit::selectUnit(const Unit &unit) {
  emit(state().copyWith({.selectedUnit = unit}));
}

// An empty list stands for all seven days, so removing a day from it first writes out the others:
// toggling 5 gives 0, 1, 2, 3, 4, 6. Toggling 5 again appends it, the size reaches 7 and the list
// collapses back to empty.
void ProductFormCubit::toggleDay(qint64 day) {
  QList<qint64> days;
  if (state().days.isEmpty()) {
    for (qint64 d = 0; d <= 6; ++d)
      if (d != day)
        days.append(d);
  } else {
    days = state().days;
    if (days.contains(day)) {
      // Removing the last day would leave an empty list, which means every day rather than none.
      if (days.size() == 1)
        return; // the last day cannot be removed
      days.removeAll(day);
    } else {
      days.append(day);
    }
    if (days.size() == 7)
      days.clear();
  }
  emit(state().copyWith({.days = days}));
}

// Null is refused because the sort reads start through the pointer. The sort keeps the list
// ordered by start, and being stable it leaves ranges with equal starts in the order they were
// added. Overlaps are not checked here; hasOverlap answers that separately.
void ProductFormCubit::addTime(ActivityTimePtr time) {
  if (!time)
    return;
  QList<ActivityTimePtr> times = state().times;
  times.append(std::move(time));
  std::stable_sort(times.begin(), times.end(),
                   [](const ActivityTimePtr &a, const ActivityTimePtr &b) {
                     return a->start < b->start;
                   });
  emit(state().copyWith({.times = times}));
}

// Both comparisons are strict, so ranges that only touch do not overlap: 10 to 12 and 12 to 14
// give false, while 10 to 12 and 11 to 14 give true.
bool ProductFormCubit::hasOverlap(const ActivityTime &time) const {
  return std::any_of(state().times.cbegin(), state().times.cend(),
                     [&](const ActivityTimePtr &r) {
                       return time.start < r->end && r->start < time.end;
                     });
}

// Compares pointers, not contents, so a different record with the same start and end stays in the
// list.
void ProductFormCubit::removeTime(const ActivityTimePtr &time) {
  QList<ActivityTimePtr> times = state().times;
  times.removeIf(
      [&](const ActivityTimePtr &r) { return r == time; }); // that very record
  emit(state().copyWith({.times = times, .clearError = true}));
}

// A blank name or a price of zero or less adds nothing and only sets the error. The new add-on's
// id is the clock's time in milliseconds, which toggleAddOn and removeAddOn then use to find it.
void ProductFormCubit::addAddOn(const QString &name, qint64 price) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() || price <= 0) {
    emit(state().copyWith({.error = products_texts::kInvalidAddOn}));
    return;
  }
  QList<AddOnEntity> addOns = state().addOns;
  addOns.append(
      AddOnEntity{_clock().toMSecsSinceEpoch(), trimmed, price, 1, true});
  emit(state().copyWith({.addOns = addOns}));
}

void ProductFormCubit::toggleAddOn(qint64 id) {
  QList<AddOnEntity> addOns = state().addOns;
  for (AddOnEntity &a : addOns)
    if (a.id == id)
      a = a.copyWith(!a.isActive);
  emit(state().copyWith({.addOns = addOns}));
}

void ProductFormCubit::removeAddOn(qint64 id) {
  QList<AddOnEntity> addOns = state().addOns;
  addOns.removeIf([id](const AddOnEntity &a) { return a.id == id; });
  emit(state().copyWith({.addOns = addOns}));
}

void ProductFormCubit::selectImage(const QString &path) {
  emit(state().copyWith({.imagePath = path, .clearError = true}));
}

void ProductFormCubit::removeSelectedImage() {
  emit(state().copyWith({.clearImagePath = true}));
}

// Ends a submission with a message. isSubmitting is lowered in the same emit, so the form does not
// stay busy after a refusal; calling it before a submission has begun is harmless to that flag.
void ProductFormCubit::_fail(const QString &message) {
  if (isClosed())
    return;
  emit(state().copyWith({.isSubmitting = false, .error = message}));
}

QCoro::Task<bool> ProductFormCubit::deleteImage(qint64 productId) {
  if (isClosed())
    co_return false;
  emit(state().copyWith({.isSubmitting = true, .clearError = true}));
  const QPointer<ProductFormCubit> self(this);
  const EmptyResult result = co_await _repository.deleteProductImage(productId);
  if (!self || isClosed())
    co_return false;
  if (result.isSuccess) {
    // Also drops the path picked in the form, so a later save does not send that picture.
    emit(state().copyWith({.isSubmitting = false, .clearImagePath = true}));
    co_return true;
  }
  _fail(result.message.value_or(products_texts::kImageDeleteFailure));
  co_return false;
}

// Checks run in a fixed order and the first failure wins, so one message is shown at a time. The
// texts are taken by value because a coroutine can outlive its caller's arguments.
QCoro::Task<void> ProductFormCubit::submit(QString description, bool isActive,
                                           QString name, qint64 price) {
  if (isClosed())
    co_return;
  if (name.trimmed().isEmpty()) {
    _fail(products_texts::kNameRequired);
    co_return;
  }
  if (price <= 0) {
    _fail(products_texts::kInvalidPrice);
    co_return;
  }
  if (!state().selectedUnit) {
    _fail(products_texts::kUnitRequired);
    co_return;
  }
  // Edit mode passes without a category here, but the request builder still needs one: it throws,
  // and the handler below shows the general save failure.
  if (!state().selectedCategory && !state().isEditMode) {
    _fail(products_texts::kCategoryRequired);
    co_return;
  }
  // isSuccess is lowered first, so a second successful save is again a change from false to true.
  emit(state().copyWith(
      {.isSubmitting = true, .isSuccess = false, .clearError = true}));
  const QPointer<ProductFormCubit> self(this);
  try {
    co_await _save(std::move(description), isActive, std::move(name), price);
  } catch (const std::exception &e) {
    qWarning().noquote() << "product save failed:" << e.what();
    // The exception may surface after an await during which the cubit was destroyed, hence the
    // pointer test before _fail.
    if (self)
      _fail(products_texts::kSaveFailure);
  }
}

QCoro::Task<void> ProductFormCubit::_save(QString description, bool isActive,
                                          QString name, qint64 price) {
  // Built before any request starts, so a missing selection throws with nothing sent. The request
  // is a local of the coroutine and so lives on until the answer is in.
  const ProductRequest request =
      ProductRequestBuilder::build(description, isActive, name, price, state());
  const QPointer<ProductFormCubit> self(this);
  // One awaited task, chosen first: g++ 12 mishandles co_await inside a
  // conditional expression.
  QCoro::Task<ApiResult<Product>> save =
      state().isEditMode && state().initialProduct
          ? _repository.updateProduct(state().initialProduct->id, request)
          : _repository.createProduct(request);
  const ApiResult<Product> result = co_await std::move(save);
  if (!self || isClosed())
    co_return;
  if (!result.isSuccess) {
    _fail(result.message.value_or(products_texts::kSaveFailure));
    co_return;
  }
  emit(state().copyWith({.isSubmitting = false, .isSuccess = true}));
}

// Reports through the same isSubmitting and isSuccess fields as submit, so the state alone does
// not tell a finished delete from a finished save.
QCoro::Task<void> ProductFormCubit::deleteProduct(qint64 productId) {
  if (isClosed())
    co_return;
  emit(state().copyWith({.isSubmitting = true, .clearError = true}));
  const QPointer<ProductFormCubit> self(this);
  const EmptyResult result = co_await _repository.deleteProduct(productId);
  if (!self || isClosed())
    co_return;
  if (!result.isSuccess) {
    _fail(result.message.value_or(products_texts::kDeleteFailure));
    co_return;
  }
  emit(state().copyWith({.isSubmitting = false, .isSuccess = true}));
}

} // namespace velmora
