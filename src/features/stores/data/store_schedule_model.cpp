/*
 * Reads a store's schedule from JSON and builds the bodies that save the week or close a day.
 * fromJson works down from the schedule to its days and their shifts, then to the exceptions, and
 * a throw at any depth drops the whole answer. Numbers, lists and exception dates are read
 * strictly, flags and texts leniently. Shift times pass through time on the way in, so that they
 * can be compared as text.
 */
#include "features/stores/data/store_schedule_model.h"

#include "core/utils/date_time_format.h"
#include "core/utils/digits.h"
#include "core/utils/jalali.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

[[noreturn]] void unreadableSchedule(const std::string &what)
{
    throw std::invalid_argument("schedule: " + what);
}

// Truncated to an integer; a value of another type is unreadable.
std::optional<qint64> number(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        unreadableSchedule(std::string("\"") + key + "\" is not a number");
    if (v->is_number_float())
        return qint64(std::trunc(v->get<double>()));
    return v->get<qint64>();
}

// Counts only the JSON boolean true; 1, "true", null and a missing key all give false without an
// error.
bool isTrue(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

// A list whose items that are not objects are dropped; missing or null gives none.
std::vector<const Json *> objectItems(const Json &object, const char *key)
{
    // The pointers lead into the parsed JSON and are not copies, so they hold only while that
    // object lives unchanged. The callers loop over them at once.
    std::vector<const Json *> out;
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return out;
    if (!v->is_array())
        unreadableSchedule(std::string("\"") + key + "\" is not a list");
    for (const Json &item : *v)
        if (item.is_object())
            out.push_back(&item);
    return out;
}

QString textOf(const Json &value)
{
    return value.is_string() ? toQString(value.get<std::string>()) : jsonText(value);
}

StoreScheduleInterval readInterval(const Json &json)
{
    StoreScheduleInterval interval;
    interval.startTime = StoreScheduleModel::time(member(json, "start_time"));
    interval.endTime = StoreScheduleModel::time(member(json, "end_time"));
    interval.endsNextDay = isTrue(json, "ends_next_day");
    const Json *provider = member(json, "delivery_provider");
    // A missing or null provider falls back to kProviderStore, so intervalToJson has a value to
    // send back.
    interval.deliveryProvider = provider && !provider->is_null() ? textOf(*provider)
                                                                 : StoreScheduleInterval::kProviderStore;
    return interval;
}

StoreScheduleDay readDay(const Json &json)
{
    // There is no default to fall back on: without its weekday a day cannot be placed in the week,
    // so the answer is refused.
    const auto weekday = number(json, "weekday");
    if (!weekday)
        unreadableSchedule("a day without \"weekday\"");
    StoreScheduleDay day;
    day.weekday = int(*weekday);
    day.isClosed = isTrue(json, "is_closed");
    // Shifts are read for a closed day too; is_closed does not empty the list.
    for (const Json *item : objectItems(json, "intervals"))
        day.intervals.append(readInterval(*item));
    return day;
}

StoreScheduleException readException(const Json &json)
{
    const Json *date = member(json, "date");
    if (!date || date->is_null())
        unreadableSchedule("an exception without \"date\"");
    const auto parsed = parseIsoDateTime(textOf(*date));
    if (!parsed)
        unreadableSchedule("an exception date that is not ISO-8601");
    StoreScheduleException e;
    e.date = *parsed;
    const Json *jalali = member(json, "date_jalali");
    e.dateJalali = jalali && !jalali->is_null() ? textOf(*jalali) : QString();
    const Json *reason = member(json, "reason");
    if (reason && !reason->is_null())
        e.reason = textOf(*reason);
    return e;
}

} // namespace

QString StoreScheduleModel::time(const Json *value)
{
    if (!value || value->is_null())
        return QStringLiteral("00:00");
    // Digits are converted first because \d in QRegularExpression matches only ASCII digits by
    // default, so a time in other digits would miss the padding below.
    QString text = toLatinDigits(textOf(*value));
    // A one-digit hour would sort after "10:00" as text and turn a day shift into a
    // "night shift" that cannot be saved.
    static const QRegularExpression oneDigitHour(QStringLiteral("^\\d:\\d\\d"));
    // The pattern has no end anchor, so seconds may follow: "9:00:00" becomes "09:00:00" here and
    // "09:00" after the cut.
    if (oneDigitHour.match(text).hasMatch())
        text.prepend(u'0');
    // Shorter text is passed on as it is: "9" stays "9". Nothing here checks that the result is a
    // real time.
    if (text.size() >= 5)
        text.truncate(5);
    return text;
}

StoreSchedule StoreScheduleModel::fromJson(const Json &json)
{
    if (!json.is_object())
        unreadableSchedule("the schedule is not an object");
    StoreSchedule s;
    s.isConfigured = isTrue(json, "is_configured");
    s.isActive = isTrue(json, "is_active");
    const Json *manage = member(json, "can_seller_manage");
    // The reverse of isTrue: only an explicit false takes the right away, while a missing key,
    // null or 0 leaves it granted.
    s.canSellerManage = !(manage && manage->is_boolean() && !manage->get<bool>());
    s.maxIntervalsPerDay = int(number(json, "max_intervals_per_day").value_or(StoreSchedule::kDefaultMaxIntervalsPerDay));
    for (const Json *item : objectItems(json, "days"))
        s.days.append(readDay(*item));
    for (const Json *item : objectItems(json, "exceptions"))
        s.exceptions.append(readException(*item));
    return s;
}

// Digits are converted again, so a time that did not come through time still goes out in Latin
// digits. It is not padded or cut here.
Json StoreScheduleModel::intervalToJson(const StoreScheduleInterval &interval)
{
    return Json{{"start_time", toStd(toLatinDigits(interval.startTime))},
                {"end_time", toStd(toLatinDigits(interval.endTime))},
                {"ends_next_day", interval.endsNextDay},
                {"delivery_provider", toStd(interval.deliveryProvider)}};
}

Json StoreScheduleModel::dayToJson(const StoreScheduleDay &day)
{
    // Starts as an array so that a day without shifts sends [] and not null.
    Json intervals = Json::array();
    for (const StoreScheduleInterval &interval : day.intervals)
        intervals.push_back(intervalToJson(interval));
    return Json{{"weekday", day.weekday}, {"is_closed", day.isClosed}, {"intervals", std::move(intervals)}};
}

Json StoreScheduleModel::updateBody(const StoreSchedule &schedule)
{
    Json days = Json::array();
    for (const StoreScheduleDay &day : schedule.days)
        days.push_back(dayToJson(day));
    // The switch is read from "is_active" but sent as "activate". Exceptions are not part of this
    // body; they have calls of their own.
    return Json{{"activate", schedule.isActive}, {"days", std::move(days)}};
}

// The date goes out in the Jalali calendar, while exceptionPathDate writes the Gregorian one: 21
// March 2025 is sent here as day 1 of month 1 of 1404.
Json StoreScheduleModel::closedExceptionBody(QDate date, const std::optional<QString> &reason)
{
    return Json{{"date_jalali", toStd(formatJalaliNumeric(date))},
                {"is_closed", true},
                {"reason", reason ? Json(toStd(*reason)) : Json()},
                {"intervals", Json::array()}};
}

QString StoreScheduleModel::exceptionPathDate(const QDateTime &date)
{
    // Takes the calendar day in the value's own zone. Converting first could move it: midnight on
    // 21 March at +03:30 is still 20 March in UTC.
    const QDate d = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace velmora
