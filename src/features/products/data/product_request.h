#pragma once

#include "core/json/json.h"
#include "features/products/data/product_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// The content of the product save form (the repository turns it into the
// multipart form).
struct ProductRequest {
  QString name;
  qint64 price = 0;
  bool status = false;
  qint64 categoryId = 0;
  qint64 unitId = 0;
  QString description;
  std::optional<QString> imagePath;
  QList<qint64> selectDays; // empty = every day
  QList<ActivityTimePtr> times;
  QList<AddOnModel> addons;

  // The entries in form order; "image" has no value (the form puts the file in
  // its place).
  [[nodiscard]] Json toJson() const;

  // A price change resends the listed product whole, name untouched, without a
  // picture.
  [[nodiscard]] static ProductRequest forNewPrice(const Product &product,
                                                  qint64 price);
};

// The days a product is sold on as the server takes them: only the seven real days (0..6), each
// once; a day outside the week has no chip to remove it and the server refuses it. Seven days are
// every day, which the server knows as no day at all.
[[nodiscard]] QList<qint64> normalisedSelectDays(const QList<qint64> &days);

} // namespace velmora
