#pragma once

#include "core/network/http_types.h"
#include "features/products/data/product_request.h"

#include <stdexcept>

namespace velmora {

// The chosen picture could not be read; nothing was sent.
class ProductImageUnreadable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The save form: the entries flattened depth first into text fields
// ("select_days[]", "times[0][start]", ...; an empty list gives no field),
// "_method" = PATCH last for an update, then the "image" file part read now.
// Throws ProductImageUnreadable.
[[nodiscard]] MultipartForm productForm(const ProductRequest &request,
                                        bool update);

// UTF-8 with percent escapes and a space as "+", as an HTML form writes its
// query.
[[nodiscard]] QString formEncode(const QString &value);

} // namespace velmora
