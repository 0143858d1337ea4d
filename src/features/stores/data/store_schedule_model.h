#pragma once

#include "core/json/json.h"
#include "features/stores/domain/store_schedule.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace velmora {

// The schedule's JSON form on the owner API. Readers throw std::invalid_argument on a value
// of the wrong type where a number, list or object is required, which makes the whole
// answer unreadable.
struct StoreScheduleModel {
    // The schedule object (the answer's "data").
    [[nodiscard]] static StoreSchedule fromJson(const Json &json);
    // A shift time as the client holds it: the value's text ("00:00" for none), Latin
    // digits, "H:MM" padded to "HH:MM" so that texts compare in clock order, then cut to
    // "HH:MM" (09:00:00 gives 09:00).
    [[nodiscard]] static QString time(const Json *value);

    [[nodiscard]] static Json intervalToJson(const StoreScheduleInterval &interval);
    [[nodiscard]] static Json dayToJson(const StoreScheduleDay &day);
    // The body that saves the week: the switch and the days in held order.
    [[nodiscard]] static Json updateBody(const StoreSchedule &schedule);
    // The body that closes one day.
    [[nodiscard]] static Json closedExceptionBody(QDate date, const std::optional<QString> &reason);
    // The path segment naming a closed day: its own year (4 digits), month and day.
    [[nodiscard]] static QString exceptionPathDate(const QDateTime &date);
};

} // namespace velmora
