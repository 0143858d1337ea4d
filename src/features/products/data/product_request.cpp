/*
 * Turns the content of the product form into JSON and builds such content from a listed product
 * when only its price changes. toJson writes the days as they stand, so they have to be normalised
 * beforehand, as forNewPrice does.
 */
#include "features/products/data/product_request.h"

namespace velmora {

// Keeps the order of first appearance: [1, 1, 9, 3] becomes [1, 3], while the seven days in any
// order become an empty list.
QList<qint64> normalisedSelectDays(const QList<qint64> &days) {
  QList<qint64> week;
  for (qint64 d : days)
    if (weekDayFromValue(d) && !week.contains(d))
      week.append(d);
  return week.size() == 7 ? QList<qint64>() : week;
}

Json ProductRequest::toJson() const {
  Json out = Json::object();
  out["name"] = toStd(name);
  out["price"] = price;
  out["status"] = status;
  out["category_id"] = categoryId;
  out["unit_id"] = unitId;
  out["description"] = toStd(description);
  out["image"] = nullptr;
  Json days = Json::array();
  for (qint64 d : selectDays)
    days.push_back(d);
  out["select_days"] = days;
  Json ranges = Json::array();
  for (const ActivityTimePtr &t : times)
    ranges.push_back(activityTimeToJson(*t));
  out["times"] = ranges;
  // True exactly when "times" above is an empty array.
  out["clear_times"] = times.isEmpty();
  Json addOnList = Json::array();
  for (const AddOnModel &a : addons)
    addOnList.push_back(a.toJson());
  out["addons"] = addOnList;
  return out;
}

ProductRequest ProductRequest::forNewPrice(const Product &product,
                                           qint64 price) {
  ProductRequest r;
  r.name = product.name;
  r.price = price;
  r.status = product.isActive;
  r.categoryId = product.category.id;
  r.unitId = product.unit.id;
  r.description = product.description;
  r.selectDays = normalisedSelectDays(product.days);
  r.times = product.times;
  r.addons = AddOnMapper::toModelList(product.addOns);
  return r;
}

} // namespace velmora
