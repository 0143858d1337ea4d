#pragma once

#include "core/json/json.h"
#include "core/models/category_model.h"
#include "core/models/unit_model.h"
#include "features/products/domain/product.h"

#include <QList>

namespace velmora {

// The readers below throw std::invalid_argument on a value they cannot read;
// they run inside the parse step of ApiResult::fromResponse, so one unreadable
// record fails the whole answer.

// {"start", "end"}: an integer is minutes, a text "HH:MM" (pieces after the
// second ignored), anything else 0; a text without ":" or with a non-numeric
// piece is unreadable.
[[nodiscard]] ActivityTimePtr activityTimeFromJson(const Json &json);
[[nodiscard]] Json activityTimeToJson(const ActivityTime &time);

struct AddOnModel : AddOnEntity {
  // "max" and "is_active" required; "id", "name", "price" default to 0, "", 0;
  // fractions cut.
  [[nodiscard]] static AddOnModel fromJson(const Json &json);
  // {"id", "name", "price", "max", "is_active"}, in this order.
  [[nodiscard]] Json toJson() const;
};

struct ProductModel : Product {
  [[nodiscard]] static ProductModel fromJson(const Json &json);
};

namespace CategoryMapper {
[[nodiscard]] Category toEntity(const CategoryModel &model);
[[nodiscard]] CategoryModel toModel(const Category &entity);
} // namespace CategoryMapper

namespace UnitMapper {
[[nodiscard]] Unit toEntity(const UnitModel &model);
} // namespace UnitMapper

namespace ProductMapper {
[[nodiscard]] Product toEntity(const ProductModel &model);
// Objects only, in list order; numbers, texts, nulls and nested lists are
// skipped.
[[nodiscard]] QList<Product> fromJsonList(const Json &list);
} // namespace ProductMapper

namespace AddOnMapper {
[[nodiscard]] AddOnModel toModel(const AddOnEntity &entity);
[[nodiscard]] QList<AddOnModel> toModelList(const QList<AddOnEntity> &entities);
} // namespace AddOnMapper

} // namespace velmora
