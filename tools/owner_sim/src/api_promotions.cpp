// Promotions: the special offers the platform prepared for each store, which the owner
// configures and switches on or off, and the product discounts of the active store.
// The seed (store 101, dates around today) is made when the routes are registered.

#include "impl.h"

#include "dates.h"

#include <QSet>

namespace owner_sim {
namespace {

const QString kPromotionsApi = QStringLiteral("/api/owner/v4/promotions");

// Gives the "_promotions" entry of the database, brought into shape on each call, so callers can
// index "offers" and "discounts" without checking them. The reference points into the database
// itself: changes made through it are stored at once, and it should be taken again after anything
// that adds entries there.
Json &promotions(Simulator::Impl &sim)
{
    Json &p = sim.data.db["_promotions"];
    // A missing key comes out of operator[] as null, so this one test covers both the first use
    // and a value of the wrong type.
    if (!p.is_object())
        p = Json::object();
    for (const char *list : {"offers", "discounts"})
        if (!p[list].is_array())
            p[list] = Json::array();
    return p;
}

// The hour is a local one: localDay(5, 23) is 23:00 on the fifth day from today, and localDay(-2)
// is the midnight that began the day before yesterday.
std::string localDay(int daysFromToday, int hour = 0)
{
    return ss(isoLocal(QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(hour, 0))));
}

// One offer of each kind, an unknown kind, a platform-funded one without "can_edit",
// equal and missing priorities, gift settings of which one names a product that is gone.
void seedPromotions(Simulator::Impl &sim)
{
    Json &p = promotions(sim);
    // Both lists must be empty for the seed to be written. One entry in either of them keeps the
    // other as it is, even when that other is empty.
    if (!p["offers"].empty() || !p["discounts"].empty())
        return;
    // Shapes differ on purpose of coverage: "conditions" is an object in offer 11, an empty array
    // in 12 and absent in 13, while "settings" is null in 12 and absent in 15. Offer 21 belongs to
    // store 102, so offerOf does not find it while store 101 is active.
    p["offers"] = Json::array({
        {{"_store_id", 101}, {"id", 11}, {"name", "۱۵٪ تخفیف سفارش اول"},
         {"display_description", "مشتریانی که اولین سفارش خود را ثبت می‌کنند ۱۵ درصد تخفیف می‌گیرند."},
         {"description", "تخفیف سفارش اول"}, {"type", "percentage_discount"}, {"priority", 5}, {"is_active", true},
         {"is_stackable", false}, {"audience", "first_order"}, {"funding_source", "store"},
         {"conditions", {{"first_order", true}}}, {"benefit", {{"percent", 15}, {"max_amount", 80000}}},
         {"settings", {{"audience", "first_order"}}}},
        {{"_store_id", 101}, {"id", 12}, {"name", "ارسال رایگان سبدهای بزرگ"},
         {"description", "برای سبدهای بالاتر از مبلغی که شما تعیین می‌کنید، ارسال رایگان است."},
         {"type", "free_shipping"}, {"priority", 3}, {"is_active", false}, {"is_stackable", true},
         {"audience", "all"}, {"funding_source", "store"}, {"conditions", Json::array()},
         {"benefit", {{"free_delivery", true}}}, {"settings", nullptr}},
        {{"_store_id", 101}, {"id", 13}, {"name", "پیتزا بخر، دوغ هدیه بگیر"},
         {"display_description", "با خرید پیتزا، دوغ محلی هدیه بدهید."}, {"type", "buy_x_get_y"}, {"priority", 3},
         {"is_active", true}, {"is_stackable", true}, {"audience", "all"}, {"funding_source", "store"},
         {"settings",
          {{"audience", "all"}, {"qualifying_product_id", 1001}, {"required_quantity", 2},
           {"reward_product_id", 1004}, {"reward_quantity", 1}}}},
        {{"_store_id", 101}, {"id", 14}, {"name", "خرید بالای ۵۰۰ هزار تومان با هدیه"},
         {"description", "وقتی سبد به حد تعیین‌شده برسد، هدیه شما به سفارش اضافه می‌شود."},
         {"type", "spend_x_get_y"}, {"is_active", false}, {"audience", "all"}, {"funding_source", "shared"},
         {"settings",
          {{"audience", "all"}, {"minimum_amount", 500000}, {"reward_product_id", 1999}, {"reward_quantity", 1}}}},
        {{"_store_id", 101}, {"id", 15}, {"name", "امتیاز باشگاه مشتریان"}, {"type", "loyalty_points"},
         {"priority", 1}, {"is_active", false}, {"funding_source", "store"}},
        {{"_store_id", 101}, {"id", 16}, {"name", "هفته ارسال رایگان ولمورا"},
         {"display_description", "ولمورا هزینه ارسال سفارش‌های این هفته را می‌پردازد."}, {"type", "free_shipping"},
         {"priority", 3}, {"is_active", true}, {"is_stackable", true}, {"audience", "all"},
         {"funding_source", "platform"}, {"settings", {{"audience", "all"}, {"minimum_amount", 200000}}}},
        {{"_store_id", 102}, {"id", 21}, {"name", "ارسال رایگان برگرلند"}, {"type", "free_shipping"},
         {"priority", 2}, {"is_active", false}, {"funding_source", "store"}},
    });
    // The first three differ in who pays: in 502 the store's 10 and the platform's 5 make up the
    // 15 percent. 503 cannot be deleted because "can_manage" is false. 504 leaves that key out,
    // which counts as manageable, and its null end date means that it does not run out.
    p["discounts"] = Json::array({
        {{"_store_id", 101}, {"id", 501}, {"_product_id", 1001}, {"percent", 20}, {"store_funded_percent", 20},
         {"platform_funded_percent", 0}, {"funding_source", "store"}, {"can_manage", true},
         {"start_date", localDay(-2)}, {"end_date", localDay(5, 23)}},
        {{"_store_id", 101}, {"id", 502}, {"_product_id", 1002}, {"percent", 15}, {"store_funded_percent", 10},
         {"platform_funded_percent", 5}, {"funding_source", "shared"}, {"can_manage", true},
         {"start_date", localDay(-1)}, {"end_date", localDay(10, 23)}},
        {{"_store_id", 101}, {"id", 503}, {"_product_id", 1003}, {"percent", 25}, {"store_funded_percent", 0},
         {"platform_funded_percent", 25}, {"funding_source", "platform"}, {"can_manage", false},
         {"start_date", localDay(0)}, {"end_date", localDay(7, 23)}},
        {{"_store_id", 101}, {"id", 504}, {"_product_id", 1004}, {"percent", 10}, {"funding_source", "store"},
         {"start_date", localDay(-5)}, {"end_date", nullptr}},
    });
}

// An explicit boolean "can_edit" decides alone. Without one, or with a value of another type, only
// platform funding locks the offer, so a "shared" offer such as 14 stays editable and 16 does not.
bool ownersToChange(const Json &offer)
{
    if (offer.contains("can_edit") && offer["can_edit"].is_boolean())
        return offer["can_edit"].get<bool>();
    return offer.value("funding_source", "store") != "platform";
}

// Looks only among the given store's offers, so another store's id gives null and the routes
// answer 404. The pointer leads into the stored list; saveOffer and the DELETE route change the
// offer through it.
Json *offerOf(Simulator::Impl &sim, int storeId, const QString &idText)
{
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    // toLongLong returns 0 for text that is no number, and 0 is also the default for an offer
    // without an id, so the flag has to be checked before comparing.
    if (!ok)
        return nullptr;
    for (Json &o : promotions(sim)["offers"])
        if (o.value("_store_id", -1) == storeId && o.value("id", qint64(0)) == id)
            return &o;
    return nullptr;
}

// Searches the products of all stores, deleted and inactive ones included; isOfferable adds those
// conditions. discountView relies on this to show the name and price of a product that has since
// been switched off.
const Json *catalogProduct(Simulator::Impl &sim, qint64 id)
{
    for (const Json &p : sim.data.db["products"])
        if (p.value("id", qint64(-1)) == id)
            return &p;
    return nullptr;
}

// Active and not deleted: the products a discount or a gift may name.
bool isOfferable(Simulator::Impl &sim, int storeId, qint64 id)
{
    const Json *p = catalogProduct(sim, id);
    // The defaults lean towards refusal: a product without "is_active" counts as inactive and one
    // without "_store_id" gets -1. Only a missing "_deleted" is read in the product's favour.
    return p && p->value("_store_id", -1) == storeId && !p->value("_deleted", false) && p->value("is_active", false);
}

// Callers pass a null Json for an absent key, which ends here as nullopt. hasEnded takes that as
// "no end", while createDiscounts takes it as an invalid date.
std::optional<QDateTime> promotionTimeOf(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return parseClientTime(qs(value.get<std::string>()));
}

// "end_date" names the discount's last day (the client sends its midnight): it runs
// through the whole of that local day.
bool hasEnded(const Json &discount)
{
    const std::optional<QDateTime> end = promotionTimeOf(discount.value("end_date", Json()));
    // Only dates are compared: a discount ending today at 00:00 or at 23:00 is still running now
    // and has ended tomorrow. Without a readable end date the result is false.
    return end && end->toLocalTime().date() < QDate::currentDate();
}

// Builds the client's form of a stored discount: the internal "_product_id" becomes a nested
// "product" object, and the remaining public keys are copied as they are.
Json discountView(Simulator::Impl &sim, const Json &d)
{
    Json out = Json::object();
    out["id"] = d["id"];
    const qint64 productId = d.value("_product_id", qint64(0));
    Json product = {{"id", productId}};
    // When the catalog no longer has the product, the nested object carries the id alone.
    if (const Json *p = catalogProduct(sim, productId)) {
        product["name"] = p->value("name", "");
        product["price"] = p->value("price", Json());
    }
    out["product"] = product;
    // Keys starting with an underscore are the simulator's own and stay inside. "id" was already
    // written above.
    for (auto it = d.begin(); it != d.end(); ++it)
        if (it.key() != "id" && it.key()[0] != '_')
            out[it.key()] = it.value();
    return out;
}

// The keys each kind needs besides "audience".
QStringList requiredKeys(const std::string &type)
{
    if (type == "free_shipping")
        return {QStringLiteral("minimum_amount")};
    if (type == "buy_x_get_y")
        return {QStringLiteral("qualifying_product_id"), QStringLiteral("required_quantity"),
                QStringLiteral("reward_product_id"), QStringLiteral("reward_quantity")};
    if (type == "spend_x_get_y")
        return {QStringLiteral("minimum_amount"), QStringLiteral("reward_product_id"), QStringLiteral("reward_quantity")};
    // Kinds not named above, such as "percentage_discount" or "loyalty_points", need nothing more,
    // so saveOffer accepts them with the audience alone.
    return {};
}

// The list must not be empty, since the first error's text also serves as the overall message.
// Each field gets an array with one text; a field listed twice would keep only the later one.
Answer invalidFields(const QList<QPair<QString, QString>> &errors)
{
    Json body = {{"message", ss(errors.first().second)}, {"errors", Json::object()}};
    for (const auto &[field, text] : errors)
        body["errors"][ss(field)] = Json::array({ss(text)});
    return Answer::json(body, 422);
}

// Checks permission first, then the body, then the fields, and collects all field errors before
// answering. The offer is written only after every check has passed, so a refused request leaves
// it unchanged.
Answer saveOffer(Simulator::Impl &sim, const HttpRequest &r, Json &offer, int storeId)
{
    if (!ownersToChange(offer))
        return Answer::message(403, QStringLiteral("این پیشنهاد توسط ولمورا مدیریت می‌شود."));
    bool ok = false;
    const Json body = parseBody(r, &ok);
    if (!ok || !body.is_object())
        return Answer::invalid(QStringLiteral("audience"), QStringLiteral("تنظیمات پیشنهاد نامعتبر است."));
    QList<QPair<QString, QString>> errors;
    Json settings = Json::object();
    // An absent audience means "all". An explicit null is not replaced by the default and is
    // refused by the next check.
    const Json audience = body.value("audience", Json("all"));
    if (audience != Json("all") && audience != Json("first_order"))
        errors.append({QStringLiteral("audience"), QStringLiteral("مخاطبان پیشنهاد نامعتبر است.")});
    settings["audience"] = audience;
    for (const QString &key : requiredKeys(offer.value("type", ""))) {
        const std::string k = ss(key);
        const Json value = body.value(k, Json());
        // The order matters: get<qint64>() is reached only for a value that isIntegerNumber
        // accepted. An absent key arrives here as null and gets the same error as a 0.
        if (!isIntegerNumber(value) || value.get<qint64>() < 1) {
            errors.append({key, QStringLiteral("مقدار %1 باید عددی بزرگ‌تر از صفر باشد.").arg(key)});
            continue;
        }
        // The suffix picks out "qualifying_product_id" and "reward_product_id", so a new product
        // key with the same ending is checked without further code. Amounts and quantities skip
        // this test.
        if (key.endsWith(QLatin1String("_product_id")) && !isOfferable(sim, storeId, value.get<qint64>())) {
            errors.append({key, QStringLiteral("محصول انتخاب‌شده متعلق به این فروشگاه نیست.")});
            continue;
        }
        // Only required keys are carried over. A "minimum_amount" sent for a "buy_x_get_y" offer
        // is dropped silently.
        settings[k] = value;
    }
    if (!errors.isEmpty())
        return invalidFields(errors);
    // The settings are replaced as a whole, so values from an earlier save do not linger. The
    // audience is kept in two places, which are set together here, and saving always switches the
    // offer on.
    offer["settings"] = settings;
    offer["audience"] = settings["audience"];
    offer["is_active"] = true;
    return Answer::json(envelope(QStringLiteral("پیشنهاد ذخیره و فعال شد.")));
}

// All or nothing: the whole request is checked before the first discount is added, so one bad
// product id leaves the list untouched.
Answer createDiscounts(Simulator::Impl &sim, const HttpRequest &r, int storeId)
{
    bool ok = false;
    const Json body = parseBody(r, &ok);
    if (!ok || !body.is_object())
        return Answer::invalid(QStringLiteral("product_ids"), QStringLiteral("درخواست تخفیف نامعتبر است."));
    const Json ids = body.value("product_ids", Json());
    if (!ids.is_array() || ids.empty())
        return Answer::invalid(QStringLiteral("product_ids"), QStringLiteral("حداقل یک محصول انتخاب کنید."));
    const Json percent = body.value("percent", Json());
    // Both limits are allowed: 5 and 80 pass, 4 and 81 do not, and a fraction such as 12.5 is no
    // integer.
    if (!isIntegerNumber(percent) || percent.get<qint64>() < 5 || percent.get<qint64>() > 80)
        return Answer::invalid(QStringLiteral("percent"), QStringLiteral("درصد تخفیف باید بین ۵ تا ۸۰ باشد."));
    const std::optional<QDateTime> start = promotionTimeOf(body.value("start_date", Json()));
    const std::optional<QDateTime> end = promotionTimeOf(body.value("end_date", Json()));
    if (!start)
        return Answer::invalid(QStringLiteral("start_date"), QStringLiteral("تاریخ شروع نامعتبر است."));
    if (!end)
        return Answer::invalid(QStringLiteral("end_date"), QStringLiteral("تاریخ پایان نامعتبر است."));
    // Days, not moments: a discount may end on the day it starts, whatever hour it starts at.
    if (end->toLocalTime().date() < start->toLocalTime().date())
        return Answer::invalid(QStringLiteral("end_date"), QStringLiteral("تاریخ پایان باید بعد از تاریخ شروع باشد."));
    const Json &discounts = promotions(sim)["discounts"];
    // Products of this store that already have a discount which has not ended. One that starts
    // only next week counts too, so a second discount is refused even if the two periods would not
    // overlap.
    QSet<qint64> discounted;
    for (const Json &d : discounts)
        if (d.value("_store_id", -1) == storeId && !hasEnded(d))
            discounted.insert(d.value("_product_id", qint64(0)));
    QList<qint64> productIds;
    for (const Json &id : ids) {
        if (!isIntegerNumber(id) || !isOfferable(sim, storeId, id.get<qint64>()))
            return Answer::invalid(QStringLiteral("product_ids"), QStringLiteral("محصول انتخاب‌شده معتبر نیست."));
        // The second test catches an id repeated within the request: for [1005, 1005] the second
        // entry is refused. The lookup in the message needs no null check, because isOfferable has
        // just found the same product.
        if (discounted.contains(id.get<qint64>()) || productIds.contains(id.get<qint64>()))
            return Answer::invalid(QStringLiteral("product_ids"),
                                   QStringLiteral("برای «%1» تخفیف فعال وجود دارد.")
                                       .arg(qs(catalogProduct(sim, id.get<qint64>())->value("name", ""))));
        productIds.append(id.get<qint64>());
    }
    // Taken over the discounts of all stores, as they share one numbering; with the untouched seed
    // it is 504.
    qint64 maxId = 0;
    for (const Json &d : discounts)
        maxId = std::max(maxId, d.value("id", qint64(0)));
    // Stored as sent: a local day stays local, an instant stays an instant.
    auto text = [](const Json &value, const QDateTime &t) {
        // The parsed time only decides which form is kept: local text is stored exactly as sent,
        // and any other time is rewritten as UTC.
        return t.timeSpec() == Qt::LocalTime ? value : Json(ss(isoUtc(t)));
    };
    for (qint64 productId : productIds) {
        // Numbered before the list is taken again: the counter may move it.
        const qint64 id = sim.data.nextId("discount", maxId);
        // A discount made here is paid by the store in full, so the two shares add up to the
        // percent again. Indexing the const body by date is allowed because a parsed start and end
        // prove that both keys exist.
        promotions(sim)["discounts"].push_back({{"_store_id", storeId},
                             {"id", id},
                             {"_product_id", productId},
                             {"percent", percent},
                             {"store_funded_percent", percent},
                             {"platform_funded_percent", 0},
                             {"funding_source", "store"},
                             {"can_manage", true},
                             {"start_date", text(body["start_date"], *start)},
                             {"end_date", text(body["end_date"], *end)}});
    }
    return Answer::json(envelope(QStringLiteral("تخفیف ثبت شد.")), 201);
}

} // namespace

// Uses the same conditions as isOfferable, so each product listed here is one that saveOffer and
// createDiscounts accept for this store. Keep the two in step. A missing price is sent as null.
Json minimalProducts(Simulator::Impl &sim, int storeId)
{
    Json out = Json::array();
    for (const Json &p : sim.data.db["products"])
        if (p.value("_store_id", -1) == storeId && !p.value("_deleted", false) && p.value("is_active", false))
            out.push_back({{"id", p["id"]}, {"name", p.value("name", "")}, {"price", p.value("price", Json())}});
    return out;
}

// The handlers hold the simulator by reference, so it has to outlive the routes. They fetch the
// lists anew on every request instead of keeping references to them.
void registerPromotionRoutes(Simulator::Impl &sim)
{
    seedPromotions(sim);

    sim.api.add("GET", kPromotionsApi, sim.withActiveStore([&sim](const HttpRequest &, const Params &, int storeId) {
        Json list = Json::array();
        for (const Json &o : promotions(sim)["offers"])
            if (o.value("_store_id", -1) == storeId)
                list.push_back(sim.publicView(o));
        Json answer = envelope();
        answer["promotions"] = list;
        return Answer::json(answer);
    }));

    // Saving goes through saveOffer, which also activates the offer; there is no separate route
    // for switching on.
    sim.api.add("PUT", kPromotionsApi + QStringLiteral("/{id}"),
                sim.withActiveStore([&sim](const HttpRequest &r, const Params &p, int storeId) {
                    Json *offer = offerOf(sim, storeId, p.value(0));
                    if (!offer)
                        return Answer::message(404, QStringLiteral("پیشنهاد یافت نشد."));
                    return saveOffer(sim, r, *offer, storeId);
                }));

    // Despite the verb the offer stays in the list: it becomes inactive and loses its settings,
    // and a later PUT with a complete body brings it back.
    sim.api.add("DELETE", kPromotionsApi + QStringLiteral("/{id}"),
                sim.withActiveStore([&sim](const HttpRequest &, const Params &p, int storeId) {
                    Json *offer = offerOf(sim, storeId, p.value(0));
                    if (!offer)
                        return Answer::message(404, QStringLiteral("پیشنهاد یافت نشد."));
                    if (!ownersToChange(*offer))
                        return Answer::message(403, QStringLiteral("این پیشنهاد توسط ولمورا مدیریت می‌شود."));
                    (*offer)["is_active"] = false;
                    (*offer)["settings"] = Json::object();
                    return Answer::json(envelope(QStringLiteral("پیشنهاد غیرفعال شد.")));
                }));

    // Ended discounts are left out of the answer but stay stored. Ones that have not started yet
    // are included, since only the end date is looked at.
    sim.api.add("GET", kPromotionsApi + QStringLiteral("/discounts/active"),
                sim.withActiveStore([&sim](const HttpRequest &, const Params &, int storeId) {
                    Json list = Json::array();
                    for (const Json &d : promotions(sim)["discounts"])
                        if (d.value("_store_id", -1) == storeId && !hasEnded(d))
                            list.push_back(discountView(sim, d));
                    Json answer = envelope();
                    answer["discounts"] = list;
                    return Answer::json(answer);
                }));

    sim.api.add("POST", kPromotionsApi + QStringLiteral("/discounts"),
                sim.withActiveStore([&sim](const HttpRequest &r, const Params &, int storeId) {
                    return createDiscounts(sim, r, storeId);
                }));

    sim.api.add("DELETE", kPromotionsApi + QStringLiteral("/discounts/{id}"),
                sim.withActiveStore([&sim](const HttpRequest &, const Params &p, int storeId) {
                    Json &discounts = promotions(sim)["discounts"];
                    for (auto it = discounts.begin(); it != discounts.end(); ++it) {
                        // A discount of another store is passed over before its "can_manage" is
                        // read, so the answer for it is 404 and not 403.
                        if (it->value("_store_id", -1) != storeId || asText((*it)["id"]) != p.value(0))
                            continue;
                        if (!it->value("can_manage", true))
                            return Answer::message(403, QStringLiteral("این تخفیف توسط ولمورا مدیریت می‌شود و قابل حذف نیست."));
                        // Erasing invalidates the iterators, which does no harm here because the
                        // handler returns right after it.
                        discounts.erase(it);
                        return Answer::json(envelope(QStringLiteral("تخفیف حذف شد.")));
                    }
                    return Answer::message(404, QStringLiteral("تخفیف یافت نشد."));
                }));
}

} // namespace owner_sim
