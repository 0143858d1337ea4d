#pragma once

#include "features/products/domain/product.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

struct ProductFormState {
  bool isSubmitting = false;
  bool isEditMode = false;
  std::optional<Product> initialProduct;
  std::optional<QString> error;
  bool isSuccess = false;
  std::optional<Category> selectedCategory;
  bool categoriesLoading = true;
  bool unitsLoading = true;
  QList<Category> categories;
  QList<Unit> units;
  std::optional<Unit> selectedUnit;
  QList<qint64> days;           // empty = every day
  QList<ActivityTimePtr> times; // sorted by start
  QList<AddOnEntity> addOns;
  std::optional<QString> imagePath;

  bool operator==(const ProductFormState &) const = default;

  // Not given keeps the field; a clear flag makes its field absent whatever is
  // given.
  struct Changes {
    std::optional<bool> isSubmitting;
    std::optional<bool> isEditMode;
    std::optional<Product> initialProduct;
    std::optional<QString> error;
    std::optional<bool> isSuccess;
    std::optional<Category> selectedCategory;
    std::optional<bool> categoriesLoading;
    std::optional<bool> unitsLoading;
    std::optional<QList<Category>> categories;
    std::optional<QList<Unit>> units;
    std::optional<Unit> selectedUnit;
    std::optional<QList<qint64>> days;
    std::optional<QList<ActivityTimePtr>> times;
    std::optional<QList<AddOnEntity>> addOns;
    std::optional<QString> imagePath;
    bool clearError = false;
    bool clearSelectedCategory = false;
    bool clearImagePath = false;
  };
  [[nodiscard]] ProductFormState copyWith(Changes c) const;

  // The day chips: the chosen days, or all seven in order when every day is
  // sold.
  [[nodiscard]] QList<qint64> normalizedDays() const;
};

} // namespace velmora
