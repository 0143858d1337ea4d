/*
 * Combines the typed values with the choices held in the form state into one ProductRequest. It
 * only reads the state and sends nothing.
 */
#include "features/products/bloc/product_request_builder.h"

#include "features/products/domain/texts.h"

namespace velmora {

ProductRequest ProductRequestBuilder::build(const QString &description,
                                            bool status, const QString &name,
                                            qint64 price,
                                            const ProductFormState &state) {
  // Has to come before the ids are read, since both optionals are dereferenced below.
  if (!state.selectedCategory || !state.selectedUnit)
    throw std::invalid_argument(
        products_texts::kMissingSelection.toStdString());
  ProductRequest r;
  r.name = name.trimmed();
  r.price = price;
  r.status = status;
  r.categoryId = state.selectedCategory->id;
  r.unitId = state.selectedUnit->id;
  r.description = description;
  r.imagePath = state.imagePath;
  // Applies the same day conversion that the form's init uses on a loaded product.
  r.selectDays = normalisedSelectDays(state.days);
  r.times = state.times;
  r.addons = AddOnMapper::toModelList(state.addOns);
  return r;
}

} // namespace velmora
