/*
 * Derives a new form state from an old one and a set of changes, leaving the original untouched.
 */
#include "features/products/bloc/product_form_state.h"

namespace velmora {

// Values are applied first and the clear flags last, so a flag wins: an error given together with
// clearError ends up absent. The flags exist because nullopt already means no change. An empty
// list, by contrast, is a given value and does replace the old one. Changes is taken by value so
// that its contents can be moved out.
ProductFormState ProductFormState::copyWith(Changes c) const {
  ProductFormState next = *this;
  if (c.isSubmitting)
    next.isSubmitting = *c.isSubmitting;
  if (c.isEditMode)
    next.isEditMode = *c.isEditMode;
  if (c.initialProduct)
    next.initialProduct = std::move(c.initialProduct);
  if (c.error)
    next.error = std::move(c.error);
  if (c.isSuccess)
    next.isSuccess = *c.isSuccess;
  if (c.selectedCategory)
    next.selectedCategory = std::move(c.selectedCategory);
  if (c.categoriesLoading)
    next.categoriesLoading = *c.categoriesLoading;
  if (c.unitsLoading)
    next.unitsLoading = *c.unitsLoading;
  if (c.categories)
    next.categories = std::move(*c.categories);
  if (c.units)
    next.units = std::move(*c.units);
  if (c.selectedUnit)
    next.selectedUnit = std::move(c.selectedUnit);
  if (c.days)
    next.days = std::move(*c.days);
  if (c.times)
    next.times = std::move(*c.times);
  if (c.addOns)
    next.addOns = std::move(*c.addOns);
  if (c.imagePath)
    next.imagePath = std::move(c.imagePath);
  if (c.clearError)
    next.error.reset();
  if (c.clearSelectedCategory)
    next.selectedCategory.reset();
  if (c.clearImagePath)
    next.imagePath.reset();
  return next;
}

// A partial choice comes back in its stored order, so days picked as 3 then 1 stay 3, 1.
QList<qint64> ProductFormState::normalizedDays() const {
  return days.isEmpty() ? QList<qint64>{0, 1, 2, 3, 4, 5, 6} : days;
}

} // namespace velmora
