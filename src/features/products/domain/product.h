#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// A product category as screens and holders use it.
struct Category {
  qint64 id = 0;
  QString name;

  bool operator==(const Category &) const = default;
};

// A sale unit as the server names it.
struct Unit {
  qint64 id = 0;
  QString name;

  bool operator==(const Unit &) const = default;
};

// An add-on that can be ordered with a product. An add-on made in the form and
// not yet saved carries the time of its creation in milliseconds as its id.
struct AddOnEntity {
  qint64 id = 0;
  QString name;
  qint64 price = 0;
  qint64 max = 0; // kept as the server sends it and sent back unchanged
  bool isActive = false;

  bool operator==(const AddOnEntity &) const = default;

  [[nodiscard]] AddOnEntity copyWith(bool active) const {
    AddOnEntity next = *this;
    next.isActive = active;
    return next;
  }
};

// One daily range in which a product is sold, in minutes after midnight. Ranges
// have no value equality: two equal ranges are two records, and removing one
// removes that record, so lists hold them by pointer.
class ActivityTime {
public:
  ActivityTime(qint64 start, qint64 end) : start(start), end(end) {}
  ActivityTime(const ActivityTime &) = delete;
  ActivityTime &operator=(const ActivityTime &) = delete;

  const qint64 start;
  const qint64 end;

  // "08:30 - 14:00"; hours are not wrapped at 24.
  [[nodiscard]] QString label() const;
};

using ActivityTimePtr = std::shared_ptr<const ActivityTime>;

[[nodiscard]] inline ActivityTimePtr makeActivityTime(qint64 start,
                                                      qint64 end) {
  return std::make_shared<const ActivityTime>(start, end);
}

// The seven days as the catalogue numbers them; position and value are equal.
enum class WeekDayEnum {
  sunday = 0,
  monday,
  tuesday,
  wednesday,
  thursday,
  friday,
  saturday
};

[[nodiscard]] constexpr qint64 weekDayValue(WeekDayEnum day) {
  return qint64(day);
}
[[nodiscard]] QString weekDayLabel(WeekDayEnum day);
// No day for a value outside 0..6: such a value matches none of the seven.
[[nodiscard]] std::optional<WeekDayEnum> weekDayFromValue(qint64 value);

// The availability change the owner asks for, in declaration order.
enum class ProductStatusAction { activate, deactivateToday, deactivateAlways };

// "activate", "deactivate_today", "deactivate_always".
[[nodiscard]] QString wireText(ProductStatusAction action);
// The availability shown at once while the change runs.
[[nodiscard]] constexpr bool shownActive(ProductStatusAction action) {
  return action == ProductStatusAction::activate;
}

struct Product {
  qint64 id = 0;
  QString name;
  QString description;
  qint64 price = 0;
  Category category;
  Unit unit;
  QString image;        // "" when it has none
  QString pendingImage; // "" when none waits for approval
  bool isImagePending = false;
  bool isActive = false;
  QList<qint64> days;           // empty = every day
  QList<ActivityTimePtr> times; // empty = the whole day
  QList<AddOnEntity> addOns;

  // Ranges compare by identity, as they have no value equality.
  bool operator==(const Product &) const = default;

  [[nodiscard]] Product
  copyWith(std::optional<QList<AddOnEntity>> addOns = std::nullopt,
           std::optional<bool> isActive = std::nullopt,
           std::optional<qint64> price = std::nullopt) const {
    Product next = *this;
    if (addOns)
      next.addOns = std::move(*addOns);
    if (isActive)
      next.isActive = *isActive;
    if (price)
      next.price = *price;
    return next;
  }
};

} // namespace velmora
