/*
 * Reads product JSON into domain values and writes add-ons and time ranges back as JSON. Small
 * readers each fetch one member, check its type and throw when it does not fit, so a partly filled
 * product never reaches the caller. Strictness depends on the field: some must be present with the
 * exact type, others fall back to zero, false or empty. The mappers then carry data between the
 * models and the plain entities.
 */
#include "features/products/data/product_model.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace velmora {
namespace {

[[noreturn]] void unreadableProduct(const std::string &what) {
  throw std::invalid_argument("product: " + what);
}

// A JSON integer inside 64 signed bits; 20.0 is a number with a fraction here,
// not an integer.
std::optional<qint64> exactInteger(const Json &value) {
  // Unsigned values go first because the JSON library reports them as integers too. Read directly
  // as qint64, one above 9223372036854775807 would turn negative.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() >
        std::uint64_t(std::numeric_limits<qint64>::max()))
      return std::nullopt;
    return qint64(value.get<std::uint64_t>());
  }
  if (value.is_number_integer())
    return value.get<qint64>();
  return std::nullopt;
}

qint64 requiredInteger(const Json &object, const char *key) {
  const Json *value = member(object, key);
  if (!value)
    unreadableProduct(std::string("\"") + key + "\" missing");
  // A null member is refused here as well, since it holds no integer.
  const auto n = exactInteger(*value);
  if (!n)
    unreadableProduct(std::string("\"") + key + "\" is not a 64-bit integer");
  return *n;
}

// Any number, a fraction cut toward zero; a value beyond 64 bits is unreadable,
// never cast.
qint64 truncatedNumber(const Json &value, const char *key) {
  // Integers bypass the double below, which is exact for all whole numbers only up to 2^53:
  // 9007199254740993 would come out as 9007199254740992.
  if (auto n = exactInteger(value))
    return *n;
  if (!value.is_number_float())
    unreadableProduct(std::string("\"") + key + "\" is not a number");
  // 19.99 gives 19 and -19.99 gives -19. NaN and infinity must be refused before the cast, whose
  // result would be undefined.
  const double cut = std::trunc(value.get<double>());
  // 2^63 itself is out of range; every double below it converts exactly.
  if (!std::isfinite(cut) || cut < -9223372036854775808.0 ||
      cut >= 9223372036854775808.0)
    unreadableProduct(std::string("\"") + key + "\" out of range");
  return qint64(cut);
}

QString requiredText(const Json &object, const char *key) {
  const Json *value = member(object, key);
  if (!value || !value->is_string())
    unreadableProduct(std::string("\"") + key + "\" must be a text");
  return toQString(value->get<std::string>());
}

// Absent or null gives the fallback; any other type is unreadable.
QString optionalText(const Json &object, const char *key) {
  const Json *value = member(object, key);
  if (!value || value->is_null())
    return {};
  if (!value->is_string())
    unreadableProduct(std::string("\"") + key + "\" must be a text");
  return toQString(value->get<std::string>());
}

bool requiredBool(const Json &object, const char *key) {
  const Json *value = member(object, key);
  if (!value || !value->is_boolean())
    unreadableProduct(std::string("\"") + key + "\" must be a boolean");
  return value->get<bool>();
}

bool optionalBool(const Json &object, const char *key) {
  const Json *value = member(object, key);
  if (!value || value->is_null())
    return false;
  if (!value->is_boolean())
    unreadableProduct(std::string("\"") + key + "\" must be a boolean");
  return value->get<bool>();
}

// Absent or null reads as an empty list.
const Json &optionalList(const Json &object, const char *key) {
  // Static, so the returned reference stays valid after the call. A list that is present is
  // returned as a reference into object, which must outlive its use.
  static const Json empty = Json::array();
  const Json *value = member(object, key);
  if (!value || value->is_null())
    return empty;
  if (!value->is_array())
    unreadableProduct(std::string("\"") + key + "\" must be a list");
  return *value;
}

qint64 decimalPiece(const QString &piece) {
  bool ok = false;
  // Base 10 is fixed, so a leading zero has no special meaning and "08" is 8. An empty piece, as
  // in "9:", fails.
  const qint64 n = piece.toLongLong(&ok, 10);
  if (!ok)
    unreadableProduct("time piece is not a decimal integer");
  return n;
}

qint64 timeValue(const Json &object, const char *key) {
  const Json *value = member(object, key);
  if (!value)
    return 0;
  if (value->is_number_unsigned() || value->is_number_integer()) {
    const auto n = exactInteger(*value);
    if (!n)
      unreadableProduct(std::string("\"") + key + "\" out of range");
    return *n;
  }
  if (value->is_string()) {
    const QStringList pieces =
        toQString(value->get<std::string>()).split(QLatin1Char(':'));
    if (pieces.size() < 2)
      unreadableProduct(std::string("\"") + key + "\" has no \":\"");
    // "09:30" gives 9 * 60 + 30 = 570, and so does "09:30:15".
    const qint64 hours = decimalPiece(pieces[0]);
    const qint64 minutes = decimalPiece(pieces[1]);
    qint64 total = 0;
    // The built-ins report overflow, where plain signed arithmetic would be undefined. The minutes
    // are added only if the multiplication fitted.
    if (__builtin_mul_overflow(hours, qint64(60), &total) ||
        __builtin_add_overflow(total, minutes, &total))
      unreadableProduct(std::string("\"") + key + "\" out of range");
    return total;
  }
  // A fraction ends here too: 570.0 reads as 0 and is not cut to 570.
  return 0;
}

} // namespace

ActivityTimePtr activityTimeFromJson(const Json &json) {
  if (!json.is_object())
    unreadableProduct("a time range must be an object");
  return makeActivityTime(timeValue(json, "start"), timeValue(json, "end"));
}

Json activityTimeToJson(const ActivityTime &time) {
  Json out = Json::object();
  out["start"] = time.start;
  out["end"] = time.end;
  return out;
}

AddOnModel AddOnModel::fromJson(const Json &json) {
  if (!json.is_object())
    unreadableProduct("an add-on must be an object");
  AddOnModel out;
  const Json *id = member(json, "id");
  out.id = id && !id->is_null() ? truncatedNumber(*id, "id") : 0;
  out.name = optionalText(json, "name");
  const Json *price = member(json, "price");
  out.price = price && !price->is_null() ? truncatedNumber(*price, "price") : 0;
  const Json *max = member(json, "max");
  // Unlike "id" and "price" above, this number has no fallback.
  if (!max || max->is_null())
    unreadableProduct("add-on \"max\" missing");
  out.max = truncatedNumber(*max, "max");
  out.isActive = requiredBool(json, "is_active");
  return out;
}

Json AddOnModel::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = toStd(name);
  out["price"] = price;
  out["max"] = max;
  out["is_active"] = isActive;
  return out;
}

ProductModel ProductModel::fromJson(const Json &json) {
  if (!json.is_object())
    unreadableProduct("not an object");
  ProductModel out;
  // Fields are read in this order, so when several are unreadable the first one names the error.
  out.id = requiredInteger(json, "id");
  out.name = requiredText(json, "name");
  out.description = requiredText(json, "description");
  // Stricter than an add-on's price: 20.0 is refused here, while an add-on price of 20.9 becomes
  // 20.
  out.price = requiredInteger(json, "price");
  const Json *category = member(json, "category");
  if (!category)
    unreadableProduct("\"category\" missing");
  out.category = CategoryMapper::toEntity(CategoryModel::fromJson(*category));
  const Json *unit = member(json, "unit");
  if (!unit)
    unreadableProduct("\"unit\" missing");
  out.unit = UnitMapper::toEntity(UnitModel::fromJson(*unit));
  out.image = optionalText(json, "image");
  out.pendingImage = optionalText(json, "pending_image");
  out.isImagePending = optionalBool(json, "is_image_pending");
  out.isActive = requiredBool(json, "is_active");
  // Order and duplicates are kept, and one unreadable day fails the whole product.
  for (const Json &day : optionalList(json, "days")) {
    const auto value = exactInteger(day);
    if (!value)
      unreadableProduct("a day must be a 64-bit integer");
    out.days.append(*value);
  }
  for (const Json &time : optionalList(json, "times"))
    out.times.append(activityTimeFromJson(time));
  for (const Json &addOn : optionalList(json, "addons"))
    out.addOns.append(AddOnModel::fromJson(addOn));
  return out;
}

Category CategoryMapper::toEntity(const CategoryModel &model) {
  return Category{model.id, model.name};
}
CategoryModel CategoryMapper::toModel(const Category &entity) {
  return CategoryModel{entity.id, entity.name};
}
Unit UnitMapper::toEntity(const UnitModel &model) {
  return Unit{model.id, model.name};
}

Product ProductMapper::toEntity(const ProductModel &model) {
  // Copies the Product part alone. ProductModel adds no data members, so nothing is lost; one
  // added there would be dropped here.
  return static_cast<const Product &>(model);
}

QList<Product> ProductMapper::fromJsonList(const Json &list) {
  QList<Product> out;
  // Anything but a list gives an empty result, not an error.
  if (!list.is_array())
    return out;
  out.reserve(qsizetype(list.size()));
  // An object that cannot be read throws out of this loop, so the products read before it are
  // discarded too.
  for (const Json &element : list)
    if (element.is_object())
      out.append(toEntity(ProductModel::fromJson(element)));
  return out;
}

AddOnModel AddOnMapper::toModel(const AddOnEntity &entity) {
  AddOnModel out;
  // Assigns the whole entity part at once, so a field added to AddOnEntity is carried over without
  // a change here.
  static_cast<AddOnEntity &>(out) = entity;
  return out;
}

QList<AddOnModel> AddOnMapper::toModelList(const QList<AddOnEntity> &entities) {
  QList<AddOnModel> out;
  out.reserve(entities.size());
  for (const AddOnEntity &e : entities)
    out.append(toModel(e));
  return out;
}

} // namespace velmora
