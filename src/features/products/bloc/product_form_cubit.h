#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "core/utils/clock.h"
#include "features/products/bloc/product_form_state.h"

#include <QCoro/QCoroTask>

namespace velmora {

class ProductRepository;

// The product form, for a new product or an edited one: the choices, the chosen
// days, ranges, add-ons and picture, and the progress and outcome of saving and
// deleting.
class ProductFormCubit final : public CloseAwareCubit<ProductFormState> {
  Q_OBJECT
public:
  // The clock gives the temporary ids of add-ons made in the form.
  explicit ProductFormCubit(ProductRepository &repository,
                            Clock clock = systemClock());

  QCoro::Task<void> init(std::optional<Product> product);
  QCoro::Task<void> fetchCategories();
  QCoro::Task<void> fetchUnits();
  void selectCategory(const Category &category);
  void selectUnit(const Unit &unit);
  void toggleDay(qint64 day);
  void addTime(ActivityTimePtr time);
  [[nodiscard]] bool hasOverlap(const ActivityTime &time) const;
  void removeTime(const ActivityTimePtr &time);
  void addAddOn(const QString &name, qint64 price);
  void toggleAddOn(qint64 id);
  void removeAddOn(qint64 id);
  void selectImage(const QString &path);
  void removeSelectedImage();
  // True when the server deleted the picture (and the one waiting for
  // approval).
  QCoro::Task<bool> deleteImage(qint64 productId);
  QCoro::Task<void> submit(QString description, bool isActive, QString name,
                           qint64 price);
  QCoro::Task<void> deleteProduct(qint64 productId);

private:
  void _fail(const QString &message);
  QCoro::Task<void> _save(QString description, bool isActive, QString name,
                          qint64 price);

  ProductRepository &_repository;
  Clock _clock;
  int _categoriesRequest = 0;
};

} // namespace velmora
