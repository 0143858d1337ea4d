// Stores: list, switch, open/close, settings, weekly schedule and delivery coverage.

#include "impl.h"

#include "dates.h"

#include <QRegularExpression>

namespace owner_sim {
namespace {

// Registers the owner API routes that list, switch, open, close and edit stores, and that keep
// their weekly schedule, closed days and delivery coverage. Every route but the list is wrapped by
// withStore, which turns the token into an owner id and the path id into that owner's store before
// the handler runs. Handlers then work directly on the Json record held in sim.data, so an
// assignment to the store is the save itself. The larger updates validate the body first and
// assign their results last, which keeps a refused request from leaving half an edit behind. The
// schedule routes share one sub-object that scheduleOf creates on first use, even when that use is
// a read.
Answer storeNotFound() { return Answer::message(404, QStringLiteral("فروشگاه یافت نشد.")); }

// The store of the path if the token's owner owns it.
Json *ownedStore(Simulator::Impl &sim, int ownerId, const QString &idText)
{
    bool ok = false;
    // toInt reports failure through ok, so an id such as "abc" ends as a null store and later a
    // 404, not as a lookup of store 0.
    const int id = idText.toInt(&ok);
    Json *store = ok ? sim.data.store(id) : nullptr;
    // A store owned by somebody else gives the same null as a missing one, so the caller's 404
    // doesn't reveal that the id exists. A record without "_owner_id" reads as -1.
    if (!store || store->value("_owner_id", -1) != ownerId)
        return nullptr;
    return store;
}

// Accepts 24-hour times with two-digit hours, with or without seconds: "09:30" and "23:59:00"
// match, "9:30" and "24:00" don't. The fixed width matters later, where times are compared as
// strings and cut to five characters. Non-string values fail before the get.
bool validTime(const Json &value)
{
    static const QRegularExpression re(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d(:[0-5]\\d)?$"));
    return value.is_string() && re.match(qs(value.get<std::string>())).hasMatch();
}

// The schedule of a store that has never saved one. It holds seven open days without intervals,
// numbered 0 to 6, the same range the PUT route accepts.
Json defaultSchedule()
{
    Json days = Json::array();
    for (int d = 0; d < 7; ++d)
        days.push_back({{"weekday", d}, {"is_closed", false}, {"intervals", Json::array()}});
    return {{"is_configured", false}, {"is_active", false}, {"can_seller_manage", true},
            {"max_intervals_per_day", 3},   {"days", days},         {"exceptions", Json::array()}};
}

// Returns a reference into the store, so edits made through it are stored at once. A missing or
// non-object "_schedule" is replaced with the default first, which lets callers index its fields
// directly.
Json &scheduleOf(Json &store)
{
    if (!store.contains("_schedule") || !store["_schedule"].is_object())
        store["_schedule"] = defaultSchedule();
    return store["_schedule"];
}

} // namespace

// The registered handlers hold sim by reference and run after this function has returned, so sim
// must outlive the routes added here.
void registerStoreRoutes(Simulator::Impl &sim)
{
    // Wraps a handler that needs the token's owner and the store of the path.
    auto withStore = [&sim](std::function<Answer(const HttpRequest &, const Params &, Json &, int)> f) {
        // The handler f is captured by copy because the returned lambda is called long after
        // withStore has finished.
        return [&sim, f](const HttpRequest &r, const Params &p) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            // Parameter 0 is the {id} segment, so a route that uses this wrapper must have the
            // store id as its first placeholder.
            Json *store = ownedStore(sim, *ownerId, p.value(0));
            if (!store)
                return storeNotFound();
            return f(r, p, *store, *ownerId);
        };
    };

    // Has no store id in its path, so it checks the token itself instead of going through
    // withStore.
    sim.api.add("GET", kOwnerApi + QStringLiteral("/stores"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        Json stores = Json::array();
        // Each record passes through publicView before it is sent, rather than being copied raw
        // with its internal fields such as "_owner_id".
        for (Json *s : sim.data.storesOf(*ownerId))
            stores.push_back(sim.publicView(*s));
        Json answer = envelope();
        answer["stores"] = stores;
        return Answer::json(answer);
    });

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/stores/{id}/switch"),
                withStore([&sim](const HttpRequest &, const Params &, Json &store, int ownerId) {
                    // A refusal set by the control API (a store the platform has suspended, say).
                    const Json refusal = store.value("_switch_refusal", Json());
                    // A missing, non-string or empty refusal lets the switch go ahead. Otherwise
                    // its text becomes the 403 message and the owner's active store stays as it
                    // was.
                    if (refusal.is_string() && !refusal.get<std::string>().empty())
                        return Answer::message(403, qs(refusal.get<std::string>()));
                    (*sim.data.owner(ownerId))["active_store_id"] = store["id"];
                    Json answer = envelope(QStringLiteral("فروشگاه فعال تغییر کرد."));
                    answer["active_store_id"] = store["id"];
                    return Answer::json(answer);
                }));

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/stores/{id}/open"),
                withStore([](const HttpRequest &, const Params &, Json &store, int) {
                    // Status 2 alone doesn't mean open, since a temporary closure has it too.
                    // Clearing closed_until as well is what ends such a closure.
                    store["status"] = 2;
                    store["closed_until"] = nullptr;
                    return Answer::json(envelope(QStringLiteral("فروشگاه باز شد.")));
                }));

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/stores/{id}/close"),
                withStore([&sim](const HttpRequest &r, const Params &, Json &store, int) {
                    // Three kinds of closure are stored in two fields: "today" and "until" keep
                    // status 2 and set closed_until, while "forever" sets status 0 and leaves
                    // closed_until null.
                    const Json body = parseBody(r);
                    const std::string type = body.is_object() ? body.value("type", "") : "";
                    const QDateTime now = sim.storeNow();
                    Json closedUntil = nullptr;
                    if (type == "today") {
                        // Until the end of today: the next local midnight.
                        const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
                        closedUntil = ss(isoLocal(midnight));
                        store["status"] = 2;
                    } else if (type == "until") {
                        const auto until = parseClientTime(asText(body.value("until", Json())));
                        if (!until)
                            return Answer::invalid(QStringLiteral("until"), QStringLiteral("تاریخ بازگشایی نامعتبر است."));
                        // A reopening time equal to now is refused too, so an accepted closure
                        // lies strictly in the future.
                        if (*until <= now)
                            return Answer::invalid(QStringLiteral("until"), QStringLiteral("تاریخ بازگشایی باید در آینده باشد."));
                        closedUntil = ss(isoLocal(*until));
                        // Set only after both time checks, so a refused "until" request leaves a
                        // store closed with status 0 as it was.
                        store["status"] = 2;
                    } else if (type == "forever") {
                        store["status"] = 0;
                    } else {
                        return Answer::invalid(QStringLiteral("type"), QStringLiteral("نوع تعطیلی نامعتبر است."));
                    }
                    // Written for all three types. For "forever" it stores null, which removes a
                    // reopening time left by an earlier temporary closure.
                    store["closed_until"] = closedUntil;
                    Json answer = envelope(QStringLiteral("فروشگاه بسته شد."));
                    answer["closed_until"] = closedUntil;
                    return Answer::json(answer);
                }));

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/stores/{id}"),
                withStore([](const HttpRequest &r, const Params &, Json &store, int) {
                    const Json body = parseBody(r);
                    if (!body.is_object())
                        return Answer::invalid(QStringLiteral("name"), QStringLiteral("اطلاعات ارسالی نامعتبر است."));
                    // These three must be sent on every update, although the method is PATCH. The
                    // loop stops at the first bad key and names it in the answer, so a client
                    // learns of one faulty field at a time.
                    for (const char *key : {"name", "phone", "address"})
                        if (!body.contains(key) || !body[key].is_string() || body[key].get<std::string>().empty())
                            return Answer::invalid(QString::fromLatin1(key), QStringLiteral("این فیلد الزامی است."));
                    // The field is optional, and zero is allowed. The integer test has to come
                    // before the get, which would throw on a string, for example.
                    if (body.contains("min_payment") && !(isIntegerNumber(body["min_payment"]) && body["min_payment"].get<qint64>() >= 0))
                        return Answer::invalid(QStringLiteral("min_payment"), QStringLiteral("حداقل سفارش باید عدد صحیح باشد."));
                    for (const char *key : {"cash_on_delivery", "pickup_available", "add_order"})
                        if (body.contains(key) && !body[key].is_boolean())
                            return Answer::invalid(QString::fromLatin1(key), QStringLiteral("مقدار نامعتبر است."));
                    // Copying by a fixed list of keys keeps clients from changing fields such as
                    // "status" or "_owner_id" through this route. Optional keys that are absent
                    // keep their stored value. It runs after the checks above, so a refusal
                    // changes nothing.
                    for (const char *key : {"name", "phone", "emergency_phone", "address", "min_payment", "cash_on_delivery",
                                            "pickup_available", "add_order"})
                        if (body.contains(key))
                            store[key] = body[key];
                    return Answer::json(envelope(QStringLiteral("اطلاعات فروشگاه ذخیره شد.")));
                }));

    // ---- weekly schedule ----
    sim.api.add("GET", kOwnerApi + QStringLiteral("/stores/{id}/schedule"),
                withStore([](const HttpRequest &, const Params &, Json &store, int) {
                    Json answer = envelope();
                    // For a store without a schedule this read also stores the default, and the
                    // client gets seven empty days with is_configured false.
                    answer["data"] = scheduleOf(store);
                    return Answer::json(answer);
                }));

    sim.api.add("PUT", kOwnerApi + QStringLiteral("/stores/{id}/schedule"),
                withStore([](const HttpRequest &r, const Params &, Json &store, int) {
                    Json &schedule = scheduleOf(store);
                    // A schedule without this flag counts as editable. The check precedes body
                    // parsing, so a locked store answers 403 even when the body is malformed.
                    if (!schedule.value("can_seller_manage", true))
                        return Answer::message(403, QStringLiteral("امکان ویرایش برنامه فعالیت برای این فروشگاه وجود ندارد."));
                    const Json body = parseBody(r);
                    if (!body.is_object() || !body.contains("activate") || !body["activate"].is_boolean())
                        return Answer::invalid(QStringLiteral("activate"), QStringLiteral("وضعیت برنامه نامعتبر است."));
                    if (!body.contains("days") || !body["days"].is_array() || body["days"].size() != 7)
                        return Answer::invalid(QStringLiteral("days"), QStringLiteral("برنامه باید هفت روز داشته باشد."));
                    // The limit comes from the store's own schedule, with 3 as the fallback. With
                    // a limit of 3, a day with three intervals passes and one with four is
                    // refused.
                    const int maxIntervals = schedule.value("max_intervals_per_day", 3);
                    Json days = Json::array();
                    for (const Json &day : body["days"]) {
                        // The order of these tests matters: value() supplies null for a missing
                        // weekday, which fails the integer test, so the day["weekday"] reads only
                        // happen when the key exists and holds an integer.
                        if (!day.is_object() || !isIntegerNumber(day.value("weekday", Json())) || day["weekday"].get<int>() < 0
                            || day["weekday"].get<int>() > 6)
                            return Answer::invalid(QStringLiteral("days"), QStringLiteral("روز هفته نامعتبر است."));
                        // A day sent without "intervals" is treated as having an empty list and is
                        // accepted.
                        const Json intervals = day.value("intervals", Json::array());
                        if (!intervals.is_array() || int(intervals.size()) > maxIntervals)
                            return Answer::invalid(QStringLiteral("days"),
                                                   QStringLiteral("هر روز حداکثر %1 بازه زمانی می‌تواند داشته باشد.").arg(maxIntervals));
                        Json cleanIntervals = Json::array();
                        for (const Json &iv : intervals) {
                            if (!iv.is_object() || !validTime(iv.value("start_time", Json())) || !validTime(iv.value("end_time", Json())))
                                return Answer::invalid(QStringLiteral("days"), QStringLiteral("ساعت شروع یا پایان نامعتبر است."));
                            const bool nextDay = iv.value("ends_next_day", false) == true;
                            // Zero-padded times sort as text in clock order, so "09:30" is less
                            // than "14:00" without parsing. An interval flagged as ending the next
                            // day skips the test, which permits 22:00 to 02:00.
                            if (!nextDay && iv["start_time"].get<std::string>() >= iv["end_time"].get<std::string>())
                                return Answer::invalid(QStringLiteral("days"), QStringLiteral("ساعت پایان باید بعد از ساعت شروع باشد."));
                            // Builds a new object from four known keys, so anything else the
                            // client sent is dropped. Seconds are cut off, turning "08:30:00" into
                            // "08:30", and a missing provider becomes "store".
                            cleanIntervals.push_back({{"start_time", iv["start_time"].get<std::string>().substr(0, 5)},
                                                      {"end_time", iv["end_time"].get<std::string>().substr(0, 5)},
                                                      {"ends_next_day", nextDay},
                                                      {"delivery_provider", iv.value("delivery_provider", "store")}});
                        }
                        // The closed flag is stored beside the intervals and doesn't clear them,
                        // so a closed day can keep its hours.
                        days.push_back({{"weekday", day["weekday"]}, {"is_closed", day.value("is_closed", false) == true},
                                        {"intervals", cleanIntervals}});
                    }
                    // Stores the days in weekday order whatever order the client used.
                    std::sort(days.begin(), days.end(), [](const Json &a, const Json &b) { return a["weekday"] < b["weekday"]; });
                    // First change to the schedule's contents from the request, made once all days
                    // have passed. The interval limit, the manage flag and the exceptions aren't
                    // touched.
                    schedule["days"] = days;
                    schedule["is_active"] = body["activate"];
                    // Saving marks the schedule as configured even when "activate" is false, so a
                    // saved but inactive schedule differs from one never set up.
                    schedule["is_configured"] = true;
                    Json answer = envelope(QStringLiteral("برنامه فعالیت ذخیره شد."));
                    answer["data"] = schedule;
                    return Answer::json(answer);
                }));

    sim.api.add("PUT", kOwnerApi + QStringLiteral("/stores/{id}/schedule/exceptions"),
                withStore([&sim](const HttpRequest &r, const Params &, Json &store, int) {
                    const Json body = parseBody(r);
                    const auto date = parseJalaliText(body.is_object() ? asText(body.value("date_jalali", Json())) : QString());
                    if (!date)
                        return Answer::invalid(QStringLiteral("date_jalali"), QStringLiteral("تاریخ وارد شده معتبر نیست."));
                    // Only dates before the store's current day are refused, so today can still be
                    // marked as closed.
                    if (*date < sim.storeNow().date())
                        return Answer::invalid(QStringLiteral("date_jalali"), QStringLiteral("تاریخ تعطیلی نمی‌تواند در گذشته باشد."));
                    Json &schedule = scheduleOf(store);
                    Json exceptions = Json::array();
                    // The ISO form of the date identifies an exception: 1 Farvardin 1403 is kept
                    // under "2024-03-20". The DELETE route matches its path segment against this
                    // same text.
                    const std::string iso = ss(date->toString(Qt::ISODate));
                    // Leaves out an existing entry for the same date, so sending a date twice
                    // replaces its reason instead of adding a duplicate.
                    for (const Json &e : schedule["exceptions"])
                        if (e.value("date", "") != iso)
                            exceptions.push_back(e);
                    const Json reason = body.value("reason", Json());
                    // A closed day has no intervals. Its reason is stored as null when it is
                    // missing, empty or not a string, so readers have one form of "no reason" to
                    // handle.
                    exceptions.push_back({{"date", iso},
                                          {"date_jalali", ss(jalaliText(*date))},
                                          {"reason", reason.is_string() && !reason.get<std::string>().empty() ? reason : Json()},
                                          {"is_closed", true},
                                          {"intervals", Json::array()}});
                    // ISO dates sort as text in calendar order, for example "2024-03-20" before
                    // "2024-11-01", so the list stays chronological.
                    std::sort(exceptions.begin(), exceptions.end(), [](const Json &a, const Json &b) { return a["date"] < b["date"]; });
                    schedule["exceptions"] = exceptions;
                    Json answer = envelope(QStringLiteral("روز تعطیل ثبت شد."));
                    answer["data"] = schedule;
                    return Answer::json(answer);
                }));

    sim.api.add("DELETE", kOwnerApi + QStringLiteral("/stores/{id}/schedule/exceptions/{date}"),
                withStore([](const HttpRequest &, const Params &p, Json &store, int) {
                    Json &schedule = scheduleOf(store);
                    Json kept = Json::array();
                    bool found = false;
                    for (const Json &e : schedule["exceptions"]) {
                        // Parameter 1 is the {date} segment, after the store id at 0. It has to be
                        // the ISO "date" of the entry, not its "date_jalali" text.
                        if (e.value("date", "") == ss(p[1]))
                            found = true;
                        else
                            kept.push_back(e);
                    }
                    // Returning here leaves the stored list alone. Deleting the same date a second
                    // time therefore gives a 404.
                    if (!found)
                        return Answer::message(404, QStringLiteral("روز تعطیل یافت نشد."));
                    schedule["exceptions"] = kept;
                    Json answer = envelope(QStringLiteral("روز تعطیل حذف شد."));
                    answer["data"] = schedule;
                    return Answer::json(answer);
                }));

    // ---- delivery coverage ----
    sim.api.add("GET", kOwnerApi + QStringLiteral("/stores/{id}/delivery-zones"),
                withStore([](const HttpRequest &, const Params &, Json &store, int) {
                    Json answer = envelope();
                    // This is a copy, with an empty object for a store that has no coverage yet.
                    // The store_id added next goes into the answer only and not into the stored
                    // record.
                    answer["data"] = store.value("_delivery_zones", Json::object());
                    answer["data"]["store_id"] = store["id"];
                    return Answer::json(answer);
                }));

    sim.api.add("PUT", kOwnerApi + QStringLiteral("/stores/{id}/delivery-zones"),
                withStore([](const HttpRequest &r, const Params &, Json &store, int) {
                    const Json body = parseBody(r);
                    if (!body.is_object())
                        return Answer::invalid(QStringLiteral("coverage_type"), QStringLiteral("اطلاعات ارسالی نامعتبر است."));
                    const std::string type = body.value("coverage_type", "");
                    if (type != "radius" && type != "zone")
                        return Answer::invalid(QStringLiteral("coverage_type"), QStringLiteral("نوع محدوده ارسال نامعتبر است."));
                    const Json radius = body.value("radius", Json());
                    // Null or absent is let through here, because only the "radius" type requires
                    // a value. A radius sent with type "zone" is still checked, since it gets
                    // stored too.
                    if (!radius.is_null() && !(isIntegerNumber(radius) && radius.get<qint64>() >= 0))
                        return Answer::invalid(QStringLiteral("radius"), QStringLiteral("شعاع ارسال باید عدد صحیح مثبت باشد."));
                    if (type == "radius" && radius.is_null())
                        return Answer::invalid(QStringLiteral("radius"), QStringLiteral("شعاع ارسال الزامی است."));
                    // Coverage and zones are working copies. The zone loop edits them entry by
                    // entry, and any later refusal simply discards them, leaving the store
                    // unchanged.
                    Json coverage = store.value("_delivery_zones", Json::object());
                    Json zones = coverage.value("zones", Json::array());
                    // Without "zones" in the body the list is empty and the stored zones keep
                    // their settings, though the "zone" checks further down still apply to them.
                    const Json sent = body.value("zones", Json::array());
                    if (!sent.is_array())
                        return Answer::invalid(QStringLiteral("zones"), QStringLiteral("فهرست مناطق نامعتبر است."));
                    for (const Json &z : sent) {
                        // An entry that isn't an object gets no id, finds no target and is refused
                        // below, before z.value is called on it; value() throws on non-objects.
                        const auto zoneId = z.is_object() ? asInt(z.value("zone_id", Json())) : std::nullopt;
                        Json *target = nullptr;
                        for (Json &zone : zones)
                            if (zoneId && zone["id"].get<qint64>() == *zoneId)
                                target = &zone;
                        // Requests can only adjust zones the store already has; an unknown id
                        // refuses the whole request rather than creating a zone.
                        if (!target)
                            return Answer::invalid(QStringLiteral("zones"), QStringLiteral("منطقه انتخاب‌شده یافت نشد."));
                        // Null passes for these amounts, and is distinct from leaving the key out:
                        // the copy loop below stores a sent null but keeps the old value for an
                        // absent key.
                        for (const char *key : {"delivery_fee", "minimum_order_amount", "estimated_delivery_minutes"}) {
                            const Json v = z.value(key, Json());
                            if (!v.is_null() && !(isIntegerNumber(v) && v.get<qint64>() >= 0))
                                return Answer::invalid(QStringLiteral("zones"), QStringLiteral("مقادیر منطقه باید عدد صحیح باشند."));
                        }
                        // Unlike the amounts, a missing "enabled" isn't left as it was: the
                        // default false passes this test and is then stored, switching the zone
                        // off.
                        if (!z.value("enabled", Json(false)).is_boolean())
                            return Answer::invalid(QStringLiteral("zones"), QStringLiteral("وضعیت منطقه نامعتبر است."));
                        (*target)["enabled"] = z.value("enabled", false);
                        for (const char *key : {"delivery_fee", "minimum_order_amount", "estimated_delivery_minutes"})
                            if (z.contains(key))
                                (*target)[key] = z[key];
                    }
                    // Checks the merged list, including zones the request didn't mention. For type
                    // "radius" these rules are skipped, although edits to zones are still saved.
                    if (type == "zone") {
                        int enabled = 0;
                        for (const Json &zone : zones) {
                            // A disabled zone that is required refuses the request at once,
                            // however many others are enabled.
                            if (zone.value("enabled", false) == true)
                                ++enabled;
                            else if (zone.value("is_required_for_delivery", false) == true)
                                return Answer::invalid(QStringLiteral("zones"),
                                                       QStringLiteral("منطقه «%1» برای ارسال الزامی است.").arg(qs(zone.value("name", ""))));
                        }
                        // The minimum is read from the stored coverage, with 1 as the fallback.
                        // With a minimum of 2, a request that leaves one of three zones enabled is
                        // refused.
                        const int minimum = coverage.value("min_enabled_zones", 1);
                        if (enabled < minimum)
                            return Answer::invalid(QStringLiteral("zones"),
                                                   QStringLiteral("حداقل %1 منطقه باید فعال باشد.").arg(minimum));
                    }
                    coverage["store_id"] = store["id"];
                    coverage["coverage_type"] = type;
                    // Overwrites the old radius even with null, so saving type "zone" without a
                    // radius clears the one stored before.
                    coverage["radius"] = radius;
                    coverage["zones"] = zones;
                    // The single write to the store in this handler, reached only after every
                    // check has passed.
                    store["_delivery_zones"] = coverage;
                    Json answer = envelope(QStringLiteral("محدوده ارسال ذخیره شد."));
                    answer["data"] = coverage;
                    return Answer::json(answer);
                }));
}

} // namespace owner_sim
