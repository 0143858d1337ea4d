/*
 * Turns the catalogue's plain values into text: minutes into clock labels, days into Persian
 * names, and availability actions into the words sent to the server. weekDayFromValue is the
 * checked way from a number to a day; normalising the selected days relies on its refusal.
 */
#include "features/products/domain/product.h"

namespace velmora {
namespace {

// 510 gives "08:30" and 1500 gives "25:00".
QString clockText(qint64 minutes) {
  // Floor division keeps the minutes part in 0..59 for a negative value too.
  qint64 hours = minutes / 60;
  qint64 rest = minutes % 60;
  // C++ division truncates toward zero: -30 gives hours 0 and rest -30, corrected here to -1 and
  // 30.
  if (rest < 0) {
    rest += 60;
    --hours;
  }
  return QStringLiteral("%1:%2")
      .arg(hours, 2, 10, QLatin1Char('0'))
      .arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ActivityTime::label() const {
  return clockText(start) + QStringLiteral(" - ") + clockText(end);
}

QString weekDayLabel(WeekDayEnum day) {
  switch (day) {
  case WeekDayEnum::sunday:
    return QStringLiteral("یکشنبه");
  case WeekDayEnum::monday:
    return QStringLiteral("دوشنبه");
  case WeekDayEnum::tuesday:
    return QStringLiteral("سه‌شنبه");
  case WeekDayEnum::wednesday:
    return QStringLiteral("چهارشنبه");
  case WeekDayEnum::thursday:
    return QStringLiteral("پنج‌شنبه");
  case WeekDayEnum::friday:
    return QStringLiteral("جمعه");
  case WeekDayEnum::saturday:
    return QStringLiteral("شنبه");
  }
  // Reached only by a value that is none of the enumerators, for instance through a cast.
  return {};
}

std::optional<WeekDayEnum> weekDayFromValue(qint64 value) {
  if (value < 0 || value > 6)
    return std::nullopt;
  // The range check makes this cast valid, as the enumerators run from 0 to 6 without a gap.
  return WeekDayEnum(value);
}

QString wireText(ProductStatusAction action) {
  switch (action) {
  case ProductStatusAction::activate:
    return QStringLiteral("activate");
  case ProductStatusAction::deactivateToday:
    return QStringLiteral("deactivate_today");
  case ProductStatusAction::deactivateAlways:
    return QStringLiteral("deactivate_always");
  }
  return {};
}

} // namespace velmora
