#pragma once

#include "features/products/domain/product.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace velmora {

class ProductsCubit;

// The product details over the products page: a 620 px panel at the left edge from 900 px
// of window width, a sheet of 0.92 of the height below, changing form in place when the
// window crosses 900. It shows the holder's current copy of the product, so changes made
// there show at once. "ویرایش محصول" closes the surface, then calls `onEdit`. Resumes when
// the surface closed.
QCoro::Task<void> showProductDetailsSurface(QWidget *context, ProductsCubit *cubit,
                                            std::function<void(const Product &)> onEdit, Product product);

// The product the surface shows for a state: the listed copy with the same id, else the
// product it was opened with.
[[nodiscard]] Product findProduct(const QList<Product> &products, const Product &product);

} // namespace velmora
