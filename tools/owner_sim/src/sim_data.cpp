/*
 * Keeps the simulator's data as one JSON document and finds entries in it. load() reads the seed,
 * fills in missing lists and sections, then turns relative ages into real times, so lookups can
 * count on the lists being there. Lookups return pointers into the document: changes through them
 * are changes to the data, and they hold only until the list they point into grows or shrinks.
 * Keys starting with "_" are the simulator's own and are left out by publicView().
 */
#include "impl.h"

#include "dates.h"

#include <QDateTime>
#include <QFile>
#include <QUrlQuery>

#include <algorithm>

namespace owner_sim {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

bool isIntegerNumber(const Json &value) { return value.is_number_integer() || value.is_number_unsigned(); }

// Accepts whole numbers in three forms: 12, 12.0 and " 12 " all give 12, while 12.5, "12.5", null
// and objects give nullopt.
std::optional<qint64> asInt(const Json &value)
{
    if (isIntegerNumber(value))
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 v = qs(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

// Numbers come back as their JSON text, so an id sent as 5 or "5" reads the same. Null, booleans,
// arrays and objects give an empty string.
QString asText(const Json &value)
{
    if (value.is_string())
        return qs(value.get<std::string>());
    if (value.is_number())
        return qs(value.dump());
    return {};
}

Json envelope(const QString &message)
{
    return {{"status", 1}, {"message", ss(message)}};
}

// Points into the list instead of copying, so callers can edit entries in place. An entry without
// "_store_id" counts as -1.
std::vector<Json *> entriesOfStore(Json &list, int storeId)
{
    std::vector<Json *> out;
    for (Json &entry : list)
        if (entry.value("_store_id", -1) == storeId)
            out.push_back(&entry);
    return out;
}

// The id comes as text from a path; text that is not a whole number finds nothing.
Json *entryWithId(const std::vector<Json *> &entries, const QString &id)
{
    bool ok = false;
    const qint64 wanted = id.toLongLong(&ok);
    if (!ok)
        return nullptr;
    for (Json *entry : entries)
        if (entry->value("id", qint64(0)) == wanted)
            return entry;
    return nullptr;
}

// Pages count from 1, and a missing, unreadable or negative page counts as 1. With 45 entries and
// perPage 20, last_page is 3 and page 3 holds indexes 40 to 44. A page past the end gives empty
// data but still reports the page asked for; an empty list has last_page 1. perPage must not be 0.
Json pageOf(const Simulator::Impl &sim, const HttpRequest &request, const std::vector<Json *> &list, int perPage)
{
    const QUrlQuery query(request.rawQuery);
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    const int total = int(list.size());
    const int last = std::max(1, (total + perPage - 1) / perPage);
    Json items = Json::array();
    for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(sim.publicView(*list[size_t(i)]));
    Json answer = envelope();
    answer["data"] = items;
    answer["meta"] = {{"current_page", page}, {"last_page", last}, {"total", total}};
    return answer;
}

bool SimData::load(const QString &file, QString *error)
{
    // No file name means the seed built into the program as a Qt resource.
    QFile f(file.isEmpty() ? QStringLiteral(":/owner_sim/seed.json") : file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // With exceptions off, bad JSON yields a discarded value, which the next check catches.
    db = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (db.is_discarded() || !db.is_object()) {
        if (error)
            *error = QStringLiteral("%1 is not a JSON object").arg(f.fileName());
        return false;
    }
    for (const char *list : {"owners", "stores", "orders", "categories", "units", "products", "customers"})
        if (!db.contains(list) || !db[list].is_array())
            db[list] = Json::array();
    if (!db.contains("app"))
        db["app"] = {{"min_version", 0}, {"latest_version", 0}, {"force_update", false}, {"update_url", ""}};
    if (!db.contains("cache"))
        db["cache"] = {{"global_version", 1}, {"categories_version", 1}};
    if (!db.contains("banner"))
        db["banner"] = nullptr;
    normaliseSeedTimes();
    return true;
}

// Seed orders give their age ("_age_minutes") instead of fixed times, so that "today" stays today.
void SimData::normaliseSeedTimes()
{
    // Taken once, so the ages and offsets below are all measured from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (Json &s : db["stores"]) {
        if (!s.contains("_schedule") || !s["_schedule"].contains("exceptions"))
            continue;
        for (Json &e : s["_schedule"]["exceptions"]) {
            if (!e.contains("_in_days"))
                continue;
            const QDate day = QDate::currentDate().addDays(e["_in_days"].get<int>());
            // The entry is replaced whole: only the reason is carried over, and a relative
            // exception always becomes a closed day without intervals.
            Json fixed = {{"date", ss(day.toString(Qt::ISODate))}, {"date_jalali", ss(jalaliText(day))},
                          {"reason", e.value("reason", Json())}, {"is_closed", true}, {"intervals", Json::array()}};
            e = fixed;
        }
    }
    for (Json &o : db["orders"]) {
        const qint64 age = o.value("_age_minutes", 0);
        QDateTime created = now.addSecs(-60 * age);
        // An order seeded as today's stays today's just after midnight: it moves up to the
        // day's start, the older ones first, so their order is kept.
        const QDateTime dayStart = now.date().startOfDay();
        // At 00:10 an order aged 30 minutes falls on yesterday, so it moves to 1410 ms after
        // midnight, and one aged 60 minutes to 1380 ms. qMin keeps it out of the future in the
        // first second or so of the day.
        if (age < 24 * 60 && created < dayStart)
            created = qMin(now, dayStart.addMSecs(24 * 60 - age));
        o["_created_ms"] = created.toMSecsSinceEpoch();
        o["created_at"] = ss(displayDateTime(created));
        const std::string status = o.value("status", "pending");
        if (status != "pending" && status != "rejected") {
            // Accepted by the platform two minutes in; confirmed by the store too unless the
            // seed says "_seller_confirmed": false (a platform-delivered order still waiting
            // for the store's own confirmation).
            const QDateTime confirmed = created.addSecs(120);
            if (o.value("confirmed_at", Json()).is_null())
                o["confirmed_at"] = ss(isoUtc(confirmed));
            if (!o.value("_seller_confirmed", true))
                o["seller_confirmed_at"] = nullptr;
            else if (o.value("seller_confirmed_at", Json()).is_null())
                o["seller_confirmed_at"] = ss(isoUtc(confirmed));
        } else if (!o.contains("seller_confirmed_at")) {
            // Pending and rejected orders still get the key, as null, unless the seed gives its
            // own value.
            o["seller_confirmed_at"] = nullptr;
        }
        // An order past pending must have been seen, so it gets a time 30 seconds in, before the
        // confirmation at 120 seconds.
        if (o.value("_seen", false) || status != "pending")
            o["seen_at"] = ss(isoUtc(created.addSecs(30)));
        else
            o["seen_at"] = nullptr;
        if (o.contains("_scheduled_in_minutes")) {
            // Counted from now, not from the order's creation. Preparation starts delivery_time
            // minutes earlier: scheduled in 90 minutes with a delivery_time of 30, it starts in
            // 60.
            const QDateTime at = now.addSecs(60 * o["_scheduled_in_minutes"].get<qint64>());
            o["scheduled_at"] = ss(isoUtc(at));
            o["scheduled_at_label"] = ss(QStringLiteral("امروز ساعت ") + at.toString(QStringLiteral("HH:mm")));
            o["preparation_starts_at"] = ss(isoLocal(at.addSecs(-60 * o.value("delivery_time", 20))));
        }
        // The relative value is erased once the fixed time is written.
        if (o.contains("courier") && o["courier"].is_object() && o["courier"].contains("_arrival_in_minutes")) {
            o["courier"]["arrival_at"] = ss(isoUtc(now.addSecs(60 * o["courier"]["_arrival_in_minutes"].get<qint64>())));
            o["courier"].erase("_arrival_in_minutes");
        }
    }
}

Json *SimData::owner(int id)
{
    for (Json &o : db["owners"])
        if (o.value("id", -1) == id)
            return &o;
    return nullptr;
}

Json *SimData::ownerByPhone(const QString &phone)
{
    for (Json &o : db["owners"])
        if (o.value("phone", "") == ss(phone))
            return &o;
    return nullptr;
}

Json *SimData::store(int id)
{
    for (Json &s : db["stores"])
        if (s.value("id", -1) == id)
            return &s;
    return nullptr;
}

std::vector<Json *> SimData::storesOf(int ownerId)
{
    std::vector<Json *> out;
    for (Json &s : db["stores"])
        if (s.value("_owner_id", -1) == ownerId)
            out.push_back(&s);
    return out;
}

// An id is matched together with its source, so an online and a phone order may share a number. An
// order without a source counts as online.
Json *SimData::order(const QString &source, qint64 id)
{
    for (Json &o : db["orders"])
        if (o.value("id", qint64(-1)) == id && o.value("source", "online") == ss(source))
            return &o;
    return nullptr;
}

// A product of another store is not found, even when its id exists.
Json *SimData::product(int storeId, qint64 id)
{
    for (Json &p : db["products"])
        if (p.value("id", qint64(-1)) == id && p.value("_store_id", -1) == storeId)
            return &p;
    return nullptr;
}

// Gives a number above both the stored counter and floor: counter 5 and floor 9 give 10. Because
// the result is stored, a number is not handed out again after its entry is deleted.
qint64 SimData::nextId(const char *counter, qint64 floor)
{
    Json &counters = db["_counters"];
    if (!counters.is_object())
        counters = Json::object();
    qint64 next = std::max<qint64>(counters.value(counter, qint64(0)), floor) + 1;
    counters[counter] = next;
    return next;
}

// make() finishes before the slot is looked up again, so it may add keys to db itself. The
// reference returned holds until db gains or loses a top-level key, since ordered JSON keeps its
// members in a vector.
Json &SimData::listMadeOnFirstUse(const char *key, const std::function<Json()> &make)
{
    const auto it = db.find(key);
    if (it == db.end() || !it->is_array()) {
        Json made = make();
        db[key] = std::move(made);
    }
    return db[key];
}

} // namespace owner_sim
