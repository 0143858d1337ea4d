// Orders: today's lists, history pages, status changes, seen marks and phone orders
// with their customers and addresses.

#include "impl.h"

#include "dates.h"
#include "realtime.h"

#include <QRegularExpression>

#include <algorithm>
#include <random>

namespace owner_sim {
namespace {

// Builds random orders, keeps them in one JSON array shared by all stores, and serves the owner's
// routes that list them, confirm or reject them, mark them seen and place phone orders. New orders
// are appended at the back, while reading code sorts them newest first by their creation time in
// milliseconds. Status changes, control updates and phone orders are also published on the store's
// own channel. Drawing a new id may move the data, so references to stores, customers or addresses
// must be read before it or looked up again after it.
bool isToday(const Json &order)
{
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(order.value("_created_ms", qint64(0)));
    return created.date() == QDate::currentDate();
}

// The pointers refer to elements of the shared array, so callers can change orders through them,
// but they are good only until an order is added or the data moves.
std::vector<Json *> ordersOfStore(Simulator::Impl &sim, int storeId)
{
    // Newest first, as the platform lists them; orders placed within the same millisecond
    // too: the one placed last comes first.
    std::vector<Json *> out;
    Json &orders = sim.data.db["orders"];
    // Walking backwards puts the order appended last first, which settles the order of equal
    // times.
    for (auto it = orders.rbegin(); it != orders.rend(); ++it)
        if (it->value("_store_id", -1) == storeId)
            out.push_back(&*it);
    // Seeded orders are appended with random times, so reversing alone would not give newest
    // first. The sort must be stable, or orders with the same millisecond would lose the reversed
    // order from the loop above.
    std::stable_sort(out.begin(), out.end(), [](const Json *a, const Json *b) {
        return a->value("_created_ms", qint64(0)) > b->value("_created_ms", qint64(0));
    });
    return out;
}

// Looks at the orders of all stores, since they share one id counter. With no orders it gives 0.
qint64 maxOrderId(Simulator::Impl &sim)
{
    qint64 m = 0;
    for (const Json &o : sim.data.db["orders"])
        m = std::max(m, o.value("id", qint64(0)));
    return m;
}

// Customers belong to a store: the same phone number at two stores is two separate records with
// their own names and addresses. The number is compared as exact text. The pointer is valid only
// until the customers or the data around them move.
Json *customerOf(Simulator::Impl &sim, int storeId, const QString &phone)
{
    for (Json &c : sim.data.db["customers"])
        if (c.value("_store_id", -1) == storeId && c.value("phone", "") == ss(phone))
            return &c;
    return nullptr;
}

// Names are picked by the size of the arrays, so entries can be added or removed freely as long as
// one remains in each.
const char *const kFirstNames[] = {"علی", "مریم", "رضا", "زهرا", "حسین", "فاطمه", "محمد", "سارا", "امیر", "نگار", "مهدی", "الهام"};
const char *const kLastNames[] = {"احمدی", "محمدی", "حسینی", "رضایی", "کریمی", "موسوی", "جعفری", "صادقی", "نوری", "کاظمی"};
// Keeps an address together with its coordinates, so a random order gets a matching pair.
struct Place {
    const char *text;
    double lat;
    double lng;
};
const Place kPlaces[] = {
    {"تهران، خیابان ولیعصر، بالاتر از پارک ساعی، کوچه نیلوفر، پلاک ۱۲، واحد ۳", 35.7578, 51.4097},
    {"تهران، یوسف‌آباد، خیابان ابن‌سینا، کوچه سی‌ویکم، پلاک ۸", 35.7312, 51.4021},
    {"تهران، سعادت‌آباد، میدان کاج، خیابان سرو غربی، پلاک ۴۵، طبقه ۲", 35.7790, 51.3760},
    {"تهران، ونک، خیابان ملاصدرا، کوچه شیراز جنوبی، پلاک ۳", 35.7573, 51.4050},
    {"تهران، امیرآباد شمالی، کوچه هفدهم، پلاک ۲۱", 35.7380, 51.3890},
    {"تهران، جردن، خیابان طاهری، پلاک ۱۹، واحد ۷", 35.7730, 51.4170},
    {"تهران، میرداماد، خیابان رازان جنوبی، پلاک ۵", 35.7600, 51.4330},
    {"تهران، قیطریه، خیابان صدر، کوچه گل‌ها، پلاک ۱۱", 35.7925, 51.4410},
};

} // namespace

// Only builds the order; the caller must append it to the data. Until then its receipt number is
// not counted, and a second call would hand out the same one. The store must exist, because it is
// dereferenced without a check. A store with no products to sell gets an order without lines.
Json buildRandomOrder(Simulator::Impl &sim, int storeId, const QString &source)
{
    auto *rng = QRandomGenerator::global();
    // Numbered first: the counter it may add to the data would move the store and the products read below.
    const qint64 id = sim.data.nextId("order", maxOrderId(sim));
    const Json &store = *sim.data.store(storeId);
    const QDateTime now = QDateTime::currentDateTime();

    std::vector<const Json *> products;
    for (const Json &p : sim.data.db["products"])
        if (p.value("_store_id", -1) == storeId && p.value("is_active", false) && !p.value("_deleted", false))
            products.push_back(&p);

    Json lines = Json::array();
    qint64 itemsTotal = 0;
    qint64 discountTotal = 0;
    int itemsCount = 0;
    // Between one and three lines, but no more than there are products: two products give one or
    // two lines. The empty case is split off because a random pick needs a range above zero.
    const int lineCount = products.empty() ? 0 : 1 + rng->bounded(std::min<int>(3, int(products.size())));
    std::vector<const Json *> picked = products;
    // Shuffling a list of pointers and taking the first few gives distinct products, so no product
    // appears on two lines.
    std::shuffle(picked.begin(), picked.end(), std::mt19937(rng->generate()));
    for (int i = 0; i < lineCount; ++i) {
        const Json &p = *picked[i];
        const int count = 1 + rng->bounded(3);
        const qint64 price = p["price"].get<qint64>();
        // One line in five gets a tenth off, in whole units: a price of 45000 is reduced by 4500.
        const qint64 discount = rng->bounded(5) == 0 ? price / 10 : 0;
        Json options = Json::array();
        qint64 optionTotal = 0;
        for (const Json &addon : p.value("addons", Json::array())) {
            // Each active addon is taken with an even chance, and its price counts once per unit
            // of the product.
            if (addon.value("is_active", false) && rng->bounded(2) == 0) {
                options.push_back({{"id", ss(QString::number(addon["id"].get<qint64>()))},
                                   {"product_id", ss(QString::number(p["id"].get<qint64>()))},
                                   {"name", addon["name"]},
                                   {"quantity", 1},
                                   {"price", addon["price"]}});
                optionTotal += addon["price"].get<qint64>();
            }
        }
        // Discount and addons apply per unit. With price 100000, discount 10000, addons 5000 and
        // count 2 the subtotal is 95000 * 2 = 190000, and 20000 goes to the discount total.
        const qint64 subtotal = (price - discount + optionTotal) * count;
        lines.push_back({{"id", p["id"]},
                         {"name", p["name"]},
                         {"image", p.value("image", "")},
                         {"price", price},
                         {"discount", discount},
                         {"count", count},
                         {"subtotal", subtotal},
                         {"category", p["category"]["name"]},
                         {"unit", p["unit"]["name"]},
                         {"details", options}});
        itemsTotal += subtotal;
        // For information only: the subtotals are already reduced, so the order total must not
        // subtract this again.
        discountTotal += discount * count;
        itemsCount += count;
    }

    const Place &place = kPlaces[rng->bounded(int(std::size(kPlaces)))];
    const QString name = QString::fromUtf8(kFirstNames[rng->bounded(int(std::size(kFirstNames)))]) + QLatin1Char(' ')
                         + QString::fromUtf8(kLastNames[rng->bounded(int(std::size(kLastNames)))]);
    // The seven random digits never start with zero, so the number always has eleven digits.
    const QString phone = QStringLiteral("0912%1").arg(rng->bounded(1000000, 9999999));
    const bool byPlatform = store.value("is_delivery_by_platform", false);
    // Only stores that deliver with their own couriers and allow pickup get it, and then for about
    // one order in five.
    const bool pickup = !byPlatform && store.value("pickup_available", false) && rng->bounded(5) == 0;
    // Just the store's own delivery costs something; pickup and platform delivery add nothing to
    // the total.
    const qint64 deliveryPrice = pickup ? 0 : (byPlatform ? 0 : 25000);
    const char *payments[] = {"online", "online", "cod", "wallet"};
    // Listing online twice makes it half of the picks, with cash and wallet a quarter each. A
    // store without cash on delivery gets online orders only.
    const std::string payment = store.value("cash_on_delivery", false) ? payments[rng->bounded(4)] : "online";

    qint64 lastNumber = 0; // receipt numbers count up per store and day
    // Orders whose number is not numeric are skipped. With none today the maximum stays 0 and the
    // new order becomes number 1.
    for (const Json &o : sim.data.db["orders"])
        if (o.value("_store_id", -1) == storeId && isToday(o) && o.value("order_number", Json()).is_number())
            lastNumber = std::max(lastNumber, o["order_number"].get<qint64>());

    // The creation time is held twice: _created_ms is what sorting and date filters read,
    // created_at is the text for display. Code that moves an order in time must set both. A pickup
    // order has an empty address text but still carries the coordinates of the picked place.
    Json order = {
        {"id", id},
        {"store_name", store["name"]},
        {"created_at", ss(displayDateTime(now))},
        {"items_count", itemsCount},
        {"products", lines},
        {"details", Json::array()},
        {"extras", rng->bounded(3) == 0 ? Json::array({{{"name", "ظرف یکبار مصرف"}, {"price", 5000}, {"quantity", 1}}})
                                        : Json::array()},
        {"courier", nullptr},
        {"customer", {{"name", ss(name)}, {"phone", ss(phone)}}},
        {"address", {{"text", pickup ? "" : place.text}, {"lat", place.lat}, {"lng", place.lng}}},
        {"total_price", itemsTotal + deliveryPrice},
        {"total_discount", discountTotal},
        {"delivery_price", deliveryPrice},
        {"description", rng->bounded(3) == 0 ? Json("لطفاً زنگ نزنید، تماس بگیرید.") : Json()},
        {"promotions", Json::array()},
        {"payment_method", payment},
        {"payment_status", payment == "cod" ? "unpaid" : "paid"},
        {"status", "pending"},
        {"seen_at", nullptr},
        {"delivery_method", pickup ? "in_person_pickup" : "delivery"},
        {"confirmed_at", nullptr},
        {"seller_confirmed_at", nullptr},
        {"is_delivery_by_platform", byPlatform},
        {"delivery_time", 20 + 5 * rng->bounded(6)},
        {"source", ss(source)},
        {"order_number", lastNumber + 1},
        {"_store_id", storeId},
        {"_created_ms", now.toMSecsSinceEpoch()},
    };
    // The extra is drawn inside the initializer, after the total was summed, so its price is added
    // here. The amount must match the price given in the extras entry above.
    if (order["extras"].size() == 1)
        order["total_price"] = order["total_price"].get<qint64>() + 5000;
    return order;
}

// Writes the given fields into an order as they are, without checking values or adjusting related
// ones: setting the status does not set the confirmation times. Returns null when the order is
// unknown or the fields are not an object, otherwise the public view after the change.
Json Simulator::Impl::updateOrder(const QString &source, qint64 id, const Json &fields, const QString &event)
{
    Json *order = data.order(source, id);
    if (!order || !fields.is_object())
        return nullptr;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Not stored as a field but turned into a new creation time. A value of 1500 puts the
        // order 25 hours back, so it leaves today's lists; a value that cannot be read as an
        // integer counts as 0 and moves the order to now.
        if (it.key() == "_age_minutes") {
            // Moves the order in time, out of today's lists when old enough.
            const QDateTime created = QDateTime::currentDateTime().addSecs(-60 * asInt(it.value()).value_or(0));
            (*order)["_created_ms"] = created.toMSecsSinceEpoch();
            (*order)["created_at"] = ss(displayDateTime(created));
        } else {
            (*order)[it.key()] = it.value();
        }
    }
    // Published after the loop, so the payload shows all the changes. The channel follows the
    // store id as it stands then, even if the fields replaced it.
    const QString name = event.isEmpty() ? QStringLiteral("owner.order.changed") : event;
    pusher->publish(QStringLiteral("private-orders.%1").arg((*order)["_store_id"].get<int>()), name, orderEventPayload(*order));
    return publicView(*order);
}

// Returns the number of orders added, or -1 for an unknown store or a negative count, in which
// case nothing is added.
int Simulator::Impl::seedOrders(int count, int storeId, const Json &overrides, int spreadDays)
{
    // Store 0 stands for the active store of the first owner. If there is no owner or no active
    // store, it stays 0 and is left to the check below.
    if (storeId == 0) {
        const Json *o = data.db["owners"].empty() ? nullptr : &data.db["owners"][0];
        storeId = o && (*o)["active_store_id"].is_number() ? (*o)["active_store_id"].get<int>() : 0;
    }
    // buildRandomOrder relies on the store being there, so this check must come before the loop.
    if (!data.store(storeId) || count < 0)
        return -1;
    auto *rng = QRandomGenerator::global();
    const QDateTime now = QDateTime::currentDateTime();
    // Minutes passed since local midnight. In the first minute of the day that is 0, and the
    // minimum of 1 keeps the random range from being empty.
    const qint64 minutesToday = std::max<qint64>(1, QTime(0, 0).secsTo(now.time()) / 60);
    for (int i = 0; i < count; ++i) {
        Json order = buildRandomOrder(*this, storeId, QStringLiteral("online"));
        // Today's orders stay within today; a spread reaches that many days back.
        const qint64 span = spreadDays > 0 ? qint64(spreadDays) * 1440 : minutesToday;
        // The upper bound is excluded. At 09:30 there are 570 minutes, so an order goes back 569
        // at most, to 00:01. A spread of 3 days draws from 0 to 4319 minutes.
        const QDateTime created = now.addSecs(-60 * qint64(rng->bounded(quint32(span))));
        order["_created_ms"] = created.toMSecsSinceEpoch();
        order["created_at"] = ss(displayDateTime(created));
        // Orders from earlier days are finished: about one in ten is rejected, the rest delivered.
        // They are marked seen 30 seconds after creation, and delivered ones confirmed after 120,
        // so the times follow each other. Today's orders stay pending.
        if (created.date() != now.date()) {
            order["status"] = rng->bounded(10) == 0 ? "rejected" : "delivered";
            order["seen_at"] = ss(isoUtc(created.addSecs(30)));
            if (order["status"] == "delivered") {
                order["confirmed_at"] = ss(isoUtc(created.addSecs(120)));
                order["seller_confirmed_at"] = order["confirmed_at"];
            }
        }
        // Applied last so that they win over the random values and the times set above. They are
        // copied as plain fields: _age_minutes has no special meaning here, unlike in updateOrder.
        if (overrides.is_object())
            for (auto it = overrides.begin(); it != overrides.end(); ++it)
                order[it.key()] = it.value();
        // Appended within the loop, because the next order reads the array to find its id and
        // receipt number.
        data.db["orders"].push_back(std::move(order));
    }
    return count;
}

// Handlers keep sim by reference, so it must outlive the routes. Each one checks the login first.
void registerOrderRoutes(Simulator::Impl &sim)
{
    // Makes a handler for one set of statuses. The set is copied into the handler, because the
    // argument is gone by the time a request arrives.
    auto todayList = [&sim](const std::vector<std::string> &statuses) {
        return [&sim, statuses](const HttpRequest &r, const Params &) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            Json list = Json::array();
            for (Json *o : ordersOfStore(sim, sim.activeStoreOf(*ownerId)))
                if (isToday(*o) && std::find(statuses.begin(), statuses.end(), o->value("status", "")) != statuses.end())
                    list.push_back(sim.publicView(*o));
            Json answer = envelope();
            answer["data"] = list;
            return Answer::json(answer);
        };
    };
    sim.api.add("GET", kOwnerApi + QStringLiteral("/orders/today/pending"), todayList({"pending"}));
    // Orders on their way stay in the accepted list. Rejected and delivered ones appear in neither
    // of today's lists, only through the general route below.
    sim.api.add("GET", kOwnerApi + QStringLiteral("/orders/today/accepted"), todayList({"accepted", "sent"}));

    // All parameters are checked before any order is read, so a request gets either a message
    // naming the first bad field or a full page.
    sim.api.add("GET", kOwnerApi + QStringLiteral("/orders"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        const QUrlQuery &q = r.query;
        const QString pageText = q.queryItemValue(QStringLiteral("page"));
        // A missing page means 1, but text that is not a number parses as 0 and is refused below.
        // The page size works the same way with 20 as its default.
        const int page = pageText.isEmpty() ? 1 : pageText.toInt();
        const QString perPageText = q.queryItemValue(QStringLiteral("per_page"));
        const int perPage = perPageText.isEmpty() ? 20 : perPageText.toInt();
        if (page < 1)
            return Answer::invalid(QStringLiteral("page"), QStringLiteral("شماره صفحه نامعتبر است."));
        if (perPage < 1 || perPage > 100)
            return Answer::invalid(QStringLiteral("per_page"), QStringLiteral("تعداد در صفحه نامعتبر است."));
        const QString status = q.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded);
        static const QStringList statuses = {QStringLiteral("pending"), QStringLiteral("accepted"), QStringLiteral("rejected"),
                                             QStringLiteral("sent"), QStringLiteral("delivered")};
        if (!status.isEmpty() && !statuses.contains(status))
            return Answer::invalid(QStringLiteral("status"), QStringLiteral("وضعیت سفارش نامعتبر است."));
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        const QString fromText = q.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded);
        const QString toText = q.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded);
        // The assignment inside the condition is intended: it keeps the parsed time for the
        // filter, and an unreadable one leaves the optional empty and is refused. An absent
        // parameter skips the parsing and sets no bound.
        if (!fromText.isEmpty() && !(from = parseClientTime(fromText)))
            return Answer::invalid(QStringLiteral("from"), QStringLiteral("تاریخ شروع نامعتبر است."));
        if (!toText.isEmpty() && !(to = parseClientTime(toText)))
            return Answer::invalid(QStringLiteral("to"), QStringLiteral("تاریخ پایان نامعتبر است."));
        // Without this, an end date would cut off at the start of its day and drop an order placed
        // at 18:00. A time given explicitly as midnight is widened in the same way.
        if (to && to->time() == QTime(0, 0))
            to = QDateTime(to->date(), QTime(23, 59, 59, 999)); // a date means the whole day
        // Only "today" narrows the list. "history" is accepted but filters nothing, so today's
        // orders are included as well.
        const QString type = q.queryItemValue(QStringLiteral("type"));
        if (!type.isEmpty() && type != QLatin1String("today") && type != QLatin1String("history"))
            return Answer::invalid(QStringLiteral("type"), QStringLiteral("نوع فهرست نامعتبر است."));

        std::vector<Json *> matched;
        for (Json *o : ordersOfStore(sim, sim.activeStoreOf(*ownerId))) {
            const QDateTime created = QDateTime::fromMSecsSinceEpoch(o->value("_created_ms", qint64(0)));
            if (type == QLatin1String("today") && !isToday(*o))
                continue;
            if (!status.isEmpty() && o->value("status", "") != ss(status))
                continue;
            // Both bounds are inclusive: an order created exactly at either end is kept.
            if ((from && created < *from) || (to && created > *to))
                continue;
            matched.push_back(o);
        }
        const int total = int(matched.size());
        // Rounded up, with at least one page: 41 orders at 20 per page give 60 / 20 = 3. A page
        // past the end gets an empty list with the same totals.
        const int lastPage = std::max(1, (total + perPage - 1) / perPage);
        Json list = Json::array();
        for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            list.push_back(sim.publicView(*matched[i]));
        Json answer = envelope();
        answer["data"] = list;
        answer["meta"] = {{"current_page", page}, {"last_page", lastPage}, {"per_page", perPage}, {"total", total}};
        return Answer::json(answer);
    });

    // Lets the owner confirm or reject an order. Every refusal returns before the first write of
    // its branch, so a refused request leaves the order as it was, and nothing is published for
    // it.
    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/orders/{id}/status"), [&sim](const HttpRequest &r, const Params &p) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        const Json body = parseBody(r);
        if (!body.is_object())
            return Answer::invalid(QStringLiteral("action"), QStringLiteral("اطلاعات ارسالی نامعتبر است."));
        // Orders are looked up by source and id together, so a phone order is found only if the
        // body names its source.
        const std::string source = body.value("source", "online");
        Json *order = sim.data.order(qs(source), p[0].toLongLong());
        // The store is checked for existence before the next line dereferences it. Another owner's
        // order gets the same 404 as a missing one.
        if (!order || !sim.data.store(order->value("_store_id", -1))
            || (*sim.data.store((*order)["_store_id"].get<int>())).value("_owner_id", -1) != *ownerId)
            return Answer::message(404, QStringLiteral("سفارش یافت نشد."));
        const std::string action = body.value("action", "");
        if (action != "confirm" && action != "reject")
            return Answer::invalid(QStringLiteral("action"), QStringLiteral("عملیات نامعتبر است."));
        // The store decides a pending order; an order the platform accepted for its own
        // courier still waits for the store's confirmation (never its rejection).
        const bool pending = order->value("status", "") == "pending";
        // Example: an accepted order with no seller_confirmed_at can be confirmed once. That sets
        // the time, so a second confirmation gets the 409, as does any attempt to reject it.
        const bool awaitsStore = order->value("status", "") == "accepted" && action == "confirm"
                                 && (*order)["seller_confirmed_at"].is_null();
        if (!pending && !awaitsStore)
            return Answer::message(409, QStringLiteral("وضعیت این سفارش قبلاً تغییر کرده است."));
        // Taken once, so all the times set by this request are identical.
        const QString now = isoUtc(QDateTime::currentDateTime());
        if (action == "confirm") {
            // A preparation time is required only when the store delivers itself. With platform
            // delivery it may be left out, and the order keeps the delivery time it has.
            if (!body.contains("minutes") && !order->value("is_delivery_by_platform", false))
                return Answer::invalid(QStringLiteral("minutes"), QStringLiteral("زمان آماده‌سازی الزامی است."));
            if (body.contains("minutes")) {
                // The type is checked before the value is read as an integer. Allowed are 1 to 180
                // minutes, both included.
                if (!isIntegerNumber(body["minutes"]) || body["minutes"].get<int>() < 1 || body["minutes"].get<int>() > 180)
                    return Answer::invalid(QStringLiteral("minutes"), QStringLiteral("زمان آماده‌سازی نامعتبر است."));
                (*order)["delivery_time"] = body["minutes"];
            }
            (*order)["status"] = "accepted";
            (*order)["seller_confirmed_at"] = ss(now);
            // An order the platform accepted earlier may already have this time, which must be
            // kept; only seller_confirmed_at is set without a condition. The seen time follows the
            // same rule.
            if ((*order)["confirmed_at"].is_null())
                (*order)["confirmed_at"] = ss(now);
            if ((*order)["seen_at"].is_null())
                (*order)["seen_at"] = ss(now);
        } else {
            // A missing reason and one that cannot be read as an integer both end up empty and get
            // the same message.
            const auto reason = body.contains("reason_id") ? asInt(body["reason_id"]) : std::nullopt;
            if (!reason)
                return Answer::invalid(QStringLiteral("reason_id"), QStringLiteral("انتخاب دلیل رد سفارش الزامی است."));
            if (*reason != 1 && *reason != 3 && *reason != 5)
                return Answer::invalid(QStringLiteral("reason_id"), QStringLiteral("دلیل رد سفارش نامعتبر است."));
            (*order)["status"] = "rejected";
            (*order)["_reject_reason"] = *reason;
        }
        const int storeId = (*order)["_store_id"].get<int>();
        // Built after the change, so it carries the new status. Both event names below go out with
        // this same payload.
        Json payload = sim.orderEventPayload(*order);
        sim.pusher->publish(QStringLiteral("private-orders.%1").arg(storeId), QStringLiteral("order.status.updated"), payload);
        sim.pusher->publish(QStringLiteral("private-orders.%1").arg(storeId), QStringLiteral("owner.order.changed"), payload);
        return Answer::json(envelope(action == "confirm" ? QStringLiteral("سفارش تایید شد.") : QStringLiteral("سفارش رد شد.")));
    });

    // Safe to repeat: only the first call sets the time, later ones succeed and change nothing. No
    // event is published.
    sim.api.add("POST", kOwnerApi + QStringLiteral("/orders/{id}/seen"), [&sim](const HttpRequest &r, const Params &p) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        const Json body = parseBody(r);
        // A missing or non-object body is accepted here and means an online order.
        const std::string source = body.is_object() ? body.value("source", "online") : "online";
        Json *order = sim.data.order(qs(source), p[0].toLongLong());
        if (!order || (*sim.data.store((*order)["_store_id"].get<int>())).value("_owner_id", -1) != *ownerId)
            return Answer::message(404, QStringLiteral("سفارش یافت نشد."));
        if ((*order)["seen_at"].is_null())
            (*order)["seen_at"] = ss(isoUtc(QDateTime::currentDateTime()));
        return Answer::json(envelope());
    });

    // ---- phone orders ----
    auto withStore = [&sim](std::function<Answer(const HttpRequest &, const Params &, Json &)> f) {
        // Resolves the store from the path and passes it on only if it belongs to the logged-in
        // owner. A path part that is not a number becomes store 0.
        return [&sim, f](const HttpRequest &r, const Params &p) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            Json *store = sim.data.store(p.value(0).toInt());
            if (!store || store->value("_owner_id", -1) != *ownerId)
                return Answer::message(404, QStringLiteral("فروشگاه یافت نشد."));
            // The handler gets a reference into the data. It must take what it needs from the
            // store before drawing an id, since that can move the store.
            return f(r, p, *store);
        };
    };

    sim.api.add("GET", kOwnerApi + QStringLiteral("/stores/{id}/phone-orders/customer"),
                withStore([&sim](const HttpRequest &r, const Params &, Json &store) {
                    const QString phone = r.query.queryItemValue(QStringLiteral("phone"));
                    // An invalid number is refused, but a valid one that is unknown is no error:
                    // the answer then has exists set to false and empty defaults in the other
                    // fields.
                    if (!validPhone(phone))
                        return Answer::invalid(QStringLiteral("phone"), QStringLiteral("شماره همراه وارد شده معتبر نیست."));
                    const Json *c = customerOf(sim, store["id"].get<int>(), phone);
                    Json data = {{"exists", c != nullptr},
                                 {"phone", ss(phone)},
                                 {"name", c ? (*c).value("name", "") : ""},
                                 {"addresses", c ? (*c).value("addresses", Json::array()) : Json::array()},
                                 {"order_count", c ? (*c).value("order_count", 0) : 0},
                                 {"total_order_price", c ? (*c).value("total_order_price", 0) : 0},
                                 {"last_order_label", c ? (*c).value("last_order_label", "-") : "-"}};
                    Json answer = envelope();
                    answer["data"] = data;
                    return Answer::json(answer);
                }));

    sim.api.add("POST", kOwnerApi + QStringLiteral("/stores/{id}/phone-orders/addresses"),
                withStore([&sim](const HttpRequest &r, const Params &, Json &store) {
                    const Json body = parseBody(r);
                    const QString phone = body.is_object() ? asText(body.value("phone", Json())) : QString();
                    if (!validPhone(phone))
                        return Answer::invalid(QStringLiteral("phone"), QStringLiteral("شماره همراه وارد شده معتبر نیست."));
                    const QString text = asText(body.value("body", Json())).trimmed();
                    if (text.isEmpty())
                        return Answer::invalid(QStringLiteral("body"), QStringLiteral("متن آدرس الزامی است."));
                    // Copied now, because the store reference may no longer be valid once the
                    // address id is drawn.
                    const int storeId = store["id"].get<int>();
                    // Covers the customers of all stores, so address ids are numbered across the
                    // whole data and not per customer.
                    qint64 maxId = 0;
                    for (const Json &cust : sim.data.db["customers"])
                        for (const Json &a : cust.value("addresses", Json::array()))
                            maxId = std::max(maxId, a.value("id", qint64(0)));
                    // Numbered before the customer is looked up: the counter may move the data, the store too.
                    const Json address = {{"id", sim.data.nextId("address", maxId)}, {"body", ss(text)}};
                    Json *c = customerOf(sim, storeId, phone);
                    // A first address creates the customer, with empty totals. This happens after
                    // the checks, so a refused request leaves no empty customer behind.
                    if (!c) {
                        sim.data.db["customers"].push_back({{"_store_id", storeId}, {"phone", ss(phone)}, {"name", ""},
                                                            {"addresses", Json::array()}, {"order_count", 0},
                                                            {"total_order_price", 0}, {"last_order_label", "-"}});
                        // Taken after the append, since growing the array can move its elements.
                        c = &sim.data.db["customers"].back();
                    }
                    // An empty or missing name leaves the known one alone, so saving an address
                    // cannot wipe it.
                    if (body.contains("name") && body["name"].is_string() && !body["name"].get<std::string>().empty())
                        (*c)["name"] = body["name"];
                    (*c)["addresses"].push_back(address);
                    Json answer = envelope(QStringLiteral("آدرس ذخیره شد."));
                    answer["data"] = address;
                    return Answer::json(answer, 201);
                }));

    sim.api.add("DELETE", kOwnerApi + QStringLiteral("/stores/{id}/phone-orders/addresses/{address}"),
                withStore([&sim](const HttpRequest &r, const Params &p, Json &store) {
                    const Json body = parseBody(r);
                    const QString phone = body.is_object() ? asText(body.value("phone", Json())) : QString();
                    if (!validPhone(phone))
                        return Answer::invalid(QStringLiteral("phone"), QStringLiteral("شماره همراه وارد شده معتبر نیست."));
                    // Searching only this store's customer with this phone means an address of
                    // another customer is not found, even with the right id.
                    Json *c = customerOf(sim, store["id"].get<int>(), phone);
                    if (c) {
                        // Collects the addresses to keep and writes them back only if the wanted
                        // one was among them. The customer stays, even with no address left.
                        Json kept = Json::array();
                        bool found = false;
                        for (const Json &a : (*c)["addresses"]) {
                            // Compared as text, since the path part is text; p[0] is the store and
                            // p[1] the address.
                            if (asText(a["id"]) == p[1])
                                found = true;
                            else
                                kept.push_back(a);
                        }
                        if (found) {
                            (*c)["addresses"] = kept;
                            return Answer::json(envelope(QStringLiteral("آدرس حذف شد.")));
                        }
                    }
                    // Reached both when the customer is unknown and when the address is not among
                    // theirs.
                    return Answer::message(404, QStringLiteral("آدرس یافت نشد."));
                }));

    // Turns a call taken by the store into an order. All checks come first; only then are the
    // customer's name, the order and the customer's totals written, so a refused request changes
    // nothing.
    sim.api.add("POST", kOwnerApi + QStringLiteral("/stores/{id}/phone-orders"), withStore([&sim](const HttpRequest &r, const Params &, Json &store) {
        if (!store.value("add_order", false))
            return Answer::message(403, QStringLiteral("ثبت سفارش تلفنی برای این فروشگاه فعال نیست."));
        const Json body = parseBody(r);
        if (!body.is_object())
            return Answer::invalid(QStringLiteral("phone"), QStringLiteral("اطلاعات ارسالی نامعتبر است."));
        // The fields must be present but some may be null: a null description or order_number
        // passes. The first one missing in this order is the one reported.
        for (const char *key : {"phone", "name", "address_id", "price", "delivery_time", "order_number", "description"})
            if (!body.contains(key))
                return Answer::invalid(QString::fromLatin1(key), QStringLiteral("فیلد %1 ارسال نشده است.").arg(QString::fromLatin1(key)));
        const QString phone = asText(body["phone"]);
        if (!validPhone(phone))
            return Answer::invalid(QStringLiteral("phone"), QStringLiteral("شماره همراه وارد شده معتبر نیست."));
        const int storeId = store["id"].get<int>();
        Json *c = customerOf(sim, storeId, phone);
        const auto addressId = asInt(body["address_id"]);
        const Json *address = nullptr;
        // The address must be saved for this customer beforehand. For an unknown phone there is no
        // customer and so no address, which means c is not null once the check below has passed.
        if (c && addressId)
            for (const Json &a : (*c)["addresses"])
                if (a["id"].get<qint64>() == *addressId)
                    address = &a;
        if (!address)
            return Answer::invalid(QStringLiteral("address_id"), QStringLiteral("آدرس انتخاب‌شده یافت نشد."));
        // What the order takes from the customer and the store, read before the data changes under them.
        const Json addressText = (*address)["body"];
        // Saved addresses hold only an id and a text, so the order takes the store's coordinates,
        // or fixed ones if the store has none.
        const Json lat = store.value("_lat", Json(35.7219));
        const Json lng = store.value("_lng", Json(51.3347));
        // Only a real integer above zero counts; the type check comes first so that the value can
        // be read.
        if (!isIntegerNumber(body["price"]) || body["price"].get<qint64>() <= 0)
            return Answer::invalid(QStringLiteral("price"), QStringLiteral("مبلغ سفارش باید عدد صحیح مثبت باشد."));
        // The range here is 1 to 240 minutes, wider than the 180 allowed when confirming an order.
        if (!isIntegerNumber(body["delivery_time"]) || body["delivery_time"].get<int>() < 1 || body["delivery_time"].get<int>() > 240)
            return Answer::invalid(QStringLiteral("delivery_time"), QStringLiteral("زمان آماده‌سازی نامعتبر است."));
        // A string from the request wins, even an empty one; otherwise the customer's saved name
        // is used. An empty name goes into the order but does not overwrite the saved one.
        const QString name = body["name"].is_string() ? qs(body["name"].get<std::string>()) : qs((*c).value("name", ""));
        if (!name.isEmpty())
            (*c)["name"] = ss(name);

        // Supplies the id, receipt number, creation time, source and store fields; the random
        // parts are replaced below. It draws an id, so store, c and address must not be used after
        // this call.
        Json order = buildRandomOrder(sim, storeId, QStringLiteral("phone"));
        order["items_count"] = 0;
        order["products"] = Json::array();
        order["extras"] = Json::array();
        order["customer"] = {{"name", ss(name)}, {"phone", ss(phone)}};
        order["address"] = {{"text", addressText}, {"lat", lat}, {"lng", lng}};
        // The price given by the store is the whole amount. Lines, extras, discount and delivery
        // are cleared so that nothing contradicts it.
        order["total_price"] = body["price"];
        order["total_discount"] = 0;
        order["delivery_price"] = 0;
        order["description"] = body["description"].is_string() ? body["description"] : Json();
        order["payment_method"] = "cod";
        order["payment_status"] = "unpaid";
        order["delivery_method"] = "delivery";
        order["delivery_time"] = body["delivery_time"];
        // The store took the order itself: it is accepted, confirmed and seen from the start.
        const QString now = isoUtc(QDateTime::currentDateTime());
        // This puts the order straight into today's accepted list. Because seller_confirmed_at is
        // set too, the status route answers 409 to a later confirm or reject.
        order["status"] = "accepted";
        order["seen_at"] = ss(now);
        order["confirmed_at"] = ss(now);
        order["seller_confirmed_at"] = ss(now);
        // A number from the request replaces the counted one; null or anything unreadable keeps
        // it.
        if (const auto n = asInt(body["order_number"]))
            order["order_number"] = *n;
        // Appended as a copy, because the order is still needed for the event and the answer.
        sim.data.db["orders"].push_back(order);
        Json &customer = *customerOf(sim, storeId, phone); // numbering the order may have moved it
        // Both totals grow with each phone order: a customer with 2 orders worth 300000 who orders
        // for 150000 ends up with 3 and 450000.
        customer["order_count"] = customer.value("order_count", 0) + 1;
        customer["total_order_price"] = customer.value("total_order_price", qint64(0)) + body["price"].get<qint64>();
        customer["last_order_label"] = "امروز";
        sim.pusher->publish(QStringLiteral("private-orders.%1").arg(storeId), QStringLiteral("owner.phone-order.placed"),
                            sim.orderEventPayload(order));
        Json answer = envelope(QStringLiteral("سفارش تلفنی ثبت شد."));
        answer["data"] = {{"id", order["id"]}};
        return Answer::json(answer, 201);
    }));
}

} // namespace owner_sim
