#pragma once

#include "features/products/bloc/product_form_state.h"
#include "features/products/data/product_request.h"

#include <stdexcept>

namespace velmora {

namespace ProductRequestBuilder {
// The save request from the form's values and state. Throws
// std::invalid_argument
// ("Category یا Unit انتخاب نشده") when no category or no unit is selected.
[[nodiscard]] ProductRequest build(const QString &description, bool status,
                                   const QString &name, qint64 price,
                                   const ProductFormState &state);
} // namespace ProductRequestBuilder

} // namespace velmora
