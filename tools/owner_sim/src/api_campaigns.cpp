// Hot-discount campaigns: invitations of the owner's stores with their products, the owner's
// answers, proposals and participation requests, open campaigns and the campaign notices.
// Deadlines are judged on the platform's clock, which a test can move ahead (clock offset).

#include "impl.h"

#include "dates.h"

#include <QSet>

#include <algorithm>

namespace owner_sim {
namespace {

const QString kCampaignApi = QStringLiteral("/api/owner/v4/campaign-invitations");
constexpr int kPageSize = 10;
constexpr int kNoticePageSize = 3;
// Limits the items of one invitation. The same value closes can_add_product in the view, refuses
// further proposals and sizes the seeded full invitation, so the three stay in step.
constexpr int kMaxItems = 50;

// Without the seed every list is there and empty: no invitation, notice or campaign.
Json &campaigns(Simulator::Impl &sim)
{
    // The section is created on first use and the lists are repaired on every call, so callers can
    // index the three names without checking. The result is a reference into db, not a copy:
    // writes through it are stored, and it must be fetched again after a step that can add keys
    // elsewhere in db, such as numbering a notice.
    Json &c = sim.data.db["_campaigns"];
    if (!c.is_object())
        c = Json::object();
    for (const char *list : {"invitations", "opportunities", "notices"})
        if (!c[list].is_array())
            c[list] = Json::array();
    return c;
}

// Real UTC time plus the stored offset, which is 0 until a test sets one. Rules that compare
// deadlines must use this and not the system clock, or moving the clock would change only some of
// the answers.
QDateTime platformNow(Simulator::Impl &sim)
{
    return QDateTime::currentDateTimeUtc().addMSecs(campaigns(sim).value("clock_offset_ms", qint64(0)));
}

std::string iso(const QDateTime &t) { return ss(isoUtc(t)); }

// A value that is not a string, or a string that cannot be parsed, gives an invalid QDateTime
// instead of an error.
QDateTime timeOf(const Json &value)
{
    if (!value.is_string())
        return {};
    return parseClientTime(qs(value.get<std::string>())).value_or(QDateTime());
}

QSet<int> storeIdsOf(Simulator::Impl &sim, int ownerId)
{
    QSet<int> ids;
    for (Json *s : sim.data.storesOf(ownerId))
        ids.insert((*s)["id"].get<int>());
    return ids;
}

// Active, not deleted products of a store that carry a price: what a store may offer.
Json offerableProducts(Simulator::Impl &sim, int storeId)
{
    Json out = Json::array();
    // Copies just id, name and price, so the result can be sent to a client without the store's
    // bookkeeping. A product without is_active counts as inactive, and a price that is null or a
    // text keeps the product out. An unknown store gives an empty array.
    for (const Json &p : sim.data.db["products"])
        if (p.value("_store_id", -1) == storeId && !p.value("_deleted", false) && p.value("is_active", false)
            && p.contains("price") && p["price"].is_number())
            out.push_back({{"id", p["id"]}, {"name", p["name"]}, {"price", p["price"]}});
    return out;
}

// The pointer leads into the stored list and stays usable only until that list grows or db is
// rearranged. Handlers that write counters in between look the invitation up again by its id.
Json *invitationById(Simulator::Impl &sim, qint64 id)
{
    Json &list = campaigns(sim)["invitations"];
    if (!list.is_array())
        list = Json::array();
    for (Json &i : list)
        if (i.value("id", qint64(0)) == id)
            return &i;
    return nullptr;
}

// Three conditions must hold: the _open flag is not switched off, the owner has not declined, and
// the participation deadline is still ahead. The comparison is strict, so the exact moment of the
// deadline is already too late. A missing _open counts as open.
bool canRespond(Simulator::Impl &sim, const Json &inv)
{
    return inv.value("_open", true) && inv["declined_at"].is_null()
           && platformNow(sim) < timeOf(inv["participation_deadline"]);
}

// A single approved item is enough to block declining the whole invitation.
bool hasApproved(const Json &inv)
{
    for (const Json &item : inv["items"])
        if (item.value("status", "") == "approved")
            return true;
    return false;
}

// The invitation as the platform sends it: rules evaluated now, bookkeeping dropped.
Json invitationView(Simulator::Impl &sim, const Json &inv)
{
    // Works on a copy, so the computed flags never reach the stored record and are worked out
    // afresh for each answer. With 50 items can_respond may be true while can_add_product is
    // false.
    Json out = inv;
    const bool open = canRespond(sim, inv);
    out["can_respond"] = open;
    out["can_add_product"] = open && inv.value("_can_add", true) && int(inv["items"].size()) < kMaxItems;
    for (Json &item : out["items"]) {
        const std::string status = item.value("status", "");
        const bool beforeEnd = platformNow(sim) < timeOf(inv["ends_at"]);
        // An item without the flag gets it computed: approved and before the campaign's end. A
        // stored true is lowered to false once the end has passed, and a stored false is left
        // alone. The seeded approved item therefore stops being withdrawable when the clock is
        // moved ten days ahead, although its record still says true.
        if (!item.contains("can_withdraw"))
            item["can_withdraw"] = status == "approved" && beforeEnd;
        else if (item["can_withdraw"].is_boolean() && item["can_withdraw"].get<bool>() && !beforeEnd)
            item["can_withdraw"] = false;
    }
    return sim.publicView(out);
}

// The common answer of the invitation routes: the current view of the record together with the
// platform's time, so that a client can measure deadlines against the same clock that judged them.
Answer detailAnswer(Simulator::Impl &sim, const Json &inv, const QString &message = {}, int status = 200)
{
    Json answer = envelope(message);
    answer["invitation"] = invitationView(sim, inv);
    answer["server_time"] = iso(platformNow(sim));
    return Answer::json(answer, status);
}

Answer refuse(const QString &message) { return Answer::message(422, message); }

// Builds an item in its first state, at version 1. The price and name are copied from the product
// now, so a later change to the product does not reach the item. The offer id is derived from the
// item id: item 701 gets offer 9701.
Json item(qint64 id, qint64 productId, const Json &product, const char *status, int store, int platform, int stock,
          int perOrder, Json perCustomer = Json())
{
    return {{"id", id},
            {"offer_id", id + 9000},
            {"product_id", productId},
            {"version", 1},
            {"status", status},
            {"base_price", product.value("price", 0)},
            {"store_funded_percentage", store},
            {"platform_funded_percentage", platform},
            {"stock_limit", stock},
            {"per_order_limit", perOrder},
            {"per_customer_limit", perCustomer},
            {"product_name", product.value("name", "")},
            {"product_image", product.value("image", "")},
            {"seller_note", nullptr},
            {"admin_note", nullptr},
            {"approval_source", nullptr},
            {"price_changed", false}};
}

// Checks a proposal body; gives the refusal, or none. `listed` are the product ids already in.
std::optional<Answer> checkProposal(Simulator::Impl &sim, const Json &body, int storeId, qint64 minimum,
                                    const QSet<qint64> &listed, Json *product)
{
    if (!body.is_object())
        return refuse(QStringLiteral("اطلاعات پیشنهاد نامعتبر است."));
    // asInt gives no value for input it cannot read as a whole number, and each check below treats
    // that as a refusal. Callers rely on this: after a pass they dereference the same three fields
    // of the body without testing again.
    const auto productId = asInt(body.value("product_id", Json()));
    const auto share = asInt(body.value("store_funded_percentage", Json()));
    const auto stock = asInt(body.value("stock_limit", Json()));
    const auto perOrder = asInt(body.value("per_order_limit", Json()));
    const Json perCustomer = body.value("per_customer_limit", Json());
    const Json products = offerableProducts(sim, storeId);
    const Json *found = nullptr;
    // Searching only the store's offerable products means that another store's product, a deleted
    // one and one without a price are all refused in the same way as an unknown id.
    for (const Json &p : products)
        if (productId && p["id"].get<qint64>() == *productId)
            found = &p;
    if (!found)
        return refuse(QStringLiteral("محصول انتخاب‌شده معتبر نیست."));
    if (listed.contains(*productId))
        return refuse(QStringLiteral("این محصول قبلا در این تخفیف داغ ثبت شده است."));
    // The store's share alone must reach the minimum. With a minimum of 10 a share of 9 is
    // refused, while 10 up to 100 passes.
    if (!share || *share < minimum || *share > 100)
        return refuse(QStringLiteral("سهم فروشگاه کمتر از حداقل تخفیف کمپین است."));
    // One order may not take more than the whole stock, so a stock of 20 allows a per-order limit
    // from 1 to 20. A larger stock still caps the order limit at 1000.
    if (!stock || *stock < 1 || *stock > 100000 || !perOrder || *perOrder < 1 || *perOrder > 1000 || *perOrder > *stock)
        return refuse(QStringLiteral("محدودیت‌های تعداد نامعتبر است."));
    // A null or missing limit means none is set. Otherwise it has to lie between the order limit
    // and the stock: with 2 per order and 20 in stock, 1 and 21 are refused and 2 to 20 pass. The
    // product is written only after this last check, so a refusal leaves the caller's variable
    // alone.
    if (!perCustomer.is_null()) {
        const auto pc = asInt(perCustomer);
        if (!pc || *pc < *perOrder || *pc > *stock)
            return refuse(QStringLiteral("محدودیت خرید هر مشتری نامعتبر است."));
    }
    *product = *found;
    return std::nullopt;
}

// The body quotes the invitation's own title, while the notice's title comes from the caller. The
// notice is returned without being stored; the caller has to append it to the notices list.
Json noticeFor(Simulator::Impl &sim, const Json &inv, const QString &title)
{
    Json notice = {{"id", 0},
                   {"invitation_id", inv["id"]},
                   {"store_id", inv["store_id"]},
                   {"title", ss(title)},
                   {"body", ss(QStringLiteral("دعوت «%1» برای فروشگاه شما رسیده است.").arg(qs(inv.value("title", ""))))}};
    // Numbered once the invitation is read: the counter may move it.
    notice["id"] = sim.data.nextId("campaign_notice", 0);
    return notice;
}

// The campaign seed (tests and the demo ask for it): store 101 with twelve invitations of every kind, one unseen for 102, three open
// campaigns (one closed) and five notices.
void seed(Simulator::Impl &sim)
{
    Json &c = campaigns(sim);
    // Seeding happens once per database. A repeated call returns here, so answers the owner has
    // given since then are not reset.
    if (c.value("seeded", false))
        return;
    c["seeded"] = true;
    // The seed dates hang on the real clock, not on platformNow, so an offset set before seeding
    // does not shift them. With the clock moved 48 hours ahead, invitation 1 is already past its
    // deadline.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<Json> catalogue101;
    for (const Json &p : offerableProducts(sim, 101))
        catalogue101.push_back(p);
    Json first102 = Json::object();
    for (const Json &p : offerableProducts(sim, 102)) {
        first102 = p;
        break;
    }
    // The index wraps around the catalogue: with 4 products, index 5 gives the second one. This
    // lets the full invitation have 50 items from a short menu, with products repeated. An empty
    // catalogue yields a placeholder product, so the invitations of store 101 still get their
    // items.
    auto product = [&](size_t i) { return catalogue101.empty() ? Json{{"id", 1}, {"name", "محصول"}, {"price", 100000}}
                                                               : catalogue101[i % catalogue101.size()]; };
    // Raised before each use, so the first seeded item is 701. The last value is stored as
    // item_counter below, and later items go on from there.
    qint64 itemId = 700;
    Json windows = Json::array({{{"starts_at", "11:00:00"}, {"ends_at", "15:00:00"}},
                                {{"starts_at", "19:00:00"}, {"ends_at", "23:30:00"}}});
    // Derives the spread of the data from the id. Invitation 1 belongs to campaign 41, was sent 2
    // hours ago and updated 60 seconds ago; a higher id has an older update time. A negative
    // deadlineHours puts the deadline in the past, and _updated_at decides which invitation the
    // attention route prefers.
    auto invitation = [&](qint64 id, int store, const QString &title, int minimum, int deadlineHours) {
        return Json{{"id", id},
                    {"store_id", store},
                    {"campaign_id", 40 + id % 3},
                    {"title", ss(title)},
                    {"description", "تخفیف ویژه ساعت‌های شلوغ برای مشتریان ولمورا"},
                    {"minimum_discount_percentage", minimum},
                    {"starts_at", iso(now.addDays(2))},
                    {"ends_at", iso(now.addDays(9))},
                    {"participation_deadline", iso(now.addSecs(qint64(deadlineHours) * 3600))},
                    {"sent_at", iso(now.addSecs(-3600 * (id % 24 + 1)))},
                    {"viewed_at", nullptr},
                    {"declined_at", nullptr},
                    {"campaign_is_active", true},
                    {"starts_at_display", nullptr},
                    {"participation_deadline_display", nullptr},
                    {"origin", "platform"},
                    {"items", Json::array()},
                    {"terms", {{"daily_windows", windows}}},
                    {"_updated_at", iso(now.addSecs(-60 * id))},
                    {"_notification_id", 0},
                    {"_reopen_count", 0}};
    };
    Json list = Json::array();
    // Returns a pointer to the element just added to the local list. The next add may reallocate
    // the list, so each pointer below is used up before add is called again.
    auto add = [&](Json inv, int items, const char *status = "offered") {
        for (int k = 0; k < items; ++k)
            inv["items"].push_back(item(++itemId, product(k)["id"].get<qint64>(), product(k), status, 7, 5, 20, 2));
        list.push_back(inv);
        return &list.back();
    };
    const QString viewed = iso(now.addSecs(-1800)).c_str();
    add(invitation(1, 101, QStringLiteral("جشنواره ناهار پاییزی"), 10, 48), 3);
    Json *v = add(invitation(2, 101, QStringLiteral("تخفیف داغ آخر هفته"), 12, 30), 2);
    (*v)["viewed_at"] = ss(viewed);
    // An item in awaiting_seller can be accepted or rejected just like an offered one.
    Json *aw = add(invitation(3, 101, QStringLiteral("شب‌های یلدا"), 15, 20), 2, "awaiting_seller");
    (*aw)["viewed_at"] = ss(viewed);
    Json *ap = add(invitation(4, 101, QStringLiteral("هفته پیتزا"), 10, 60), 2);
    (*ap)["viewed_at"] = ss(viewed);
    (*ap)["items"][0]["status"] = "approved";
    (*ap)["items"][0]["approval_source"] = "management";
    (*ap)["items"][0]["can_withdraw"] = true;
    Json *de = add(invitation(5, 101, QStringLiteral("تخفیف صبحانه"), 8, 40), 1);
    (*de)["viewed_at"] = ss(viewed);
    (*de)["declined_at"] = ss(viewed);
    (*de)["items"][0]["status"] = "rejected";
    // The deadline lies two hours back while the campaign itself has yet to start, which gives an
    // invitation that can be read but no longer answered.
    Json *past = add(invitation(6, 101, QStringLiteral("حراج نیمه شب"), 10, -2), 2);
    (*past)["viewed_at"] = ss(viewed);
    // An invitation of seller origin is the store's own request, so it is left out of the unseen
    // count, and its proposed item cannot be accepted by the owner.
    Json *seller = add(invitation(7, 101, QStringLiteral("کمپین نوشیدنی‌های سرد"), 10, 72), 1, "proposed");
    (*seller)["origin"] = "seller";
    (*seller)["viewed_at"] = ss(viewed);
    Json *big = add(invitation(8, 101, QStringLiteral("جشنواره بزرگ منو"), 5, 96), kMaxItems);
    (*big)["viewed_at"] = ss(viewed);
    // The first item cannot be accepted because its price has changed, though it can still be
    // rejected. The second one carries a note from the platform and is otherwise an ordinary
    // offer.
    Json *changed = add(invitation(9, 101, QStringLiteral("تخفیف ویژه دسر"), 10, 50), 2);
    (*changed)["viewed_at"] = ss(viewed);
    (*changed)["items"][0]["price_changed"] = true;
    (*changed)["items"][1]["admin_note"] = "قیمت پایه با منوی فعلی شما تطبیق داده شد.";
    Json *empty = add(invitation(10, 101, QStringLiteral("دعوت بدون محصول"), 10, 50), 0);
    (*empty)["viewed_at"] = ss(viewed);
    Json *shown = add(invitation(11, 101, QStringLiteral("ناهار سازمانی"), 10, 50), 1);
    (*shown)["viewed_at"] = ss(viewed);
    (*shown)["starts_at_display"] = "۲۶ آذر ۱۴۰۵";
    // Set to 30 seconds ago, which beats the 60 seconds of invitation 1. Both are unseen, so the
    // attention route offers 12 first and 1 once 12 has been viewed.
    Json *newest = add(invitation(12, 101, QStringLiteral("جمعه‌های خوشمزه"), 10, 50), 2);
    (*newest)["_updated_at"] = iso(now.addSecs(-30));
    Json inv102 = invitation(13, 102, QStringLiteral("برگر به توان دو"), 10, 50);
    // Store 102 gets its invitation even when it has nothing to offer, just without an item.
    if (!first102.empty())
        inv102["items"].push_back(item(++itemId, first102["id"].get<qint64>(), first102, "offered", 10, 5, 30, 2));
    list.push_back(inv102);
    // The finished list replaces whatever was stored before. This has to come ahead of the
    // notices, since invitationById searches the stored list. With the counter at 13 the next
    // invitation becomes 14.
    c["invitations"] = list;
    c["item_counter"] = itemId;
    c["invitation_counter"] = 13;

    auto opportunity = [&](qint64 id, const QString &title, int minimum, qint64 deadlineHours) {
        return Json{{"id", id},
                    {"store_id", 101},
                    {"minimum_discount_percentage", minimum},
                    {"title", ss(title)},
                    {"description", "درخواست مشارکت فروشگاه‌ها بررسی و سهم ولمورا تعیین می‌شود."},
                    {"starts_at", iso(now.addDays(3))},
                    {"ends_at", iso(now.addDays(10))},
                    {"participation_deadline", iso(now.addSecs(deadlineHours * 3600))},
                    {"daily_windows", windows}};
    };
    c["opportunities"] = Json::array({opportunity(51, QStringLiteral("کمپین شام خانوادگی"), 10, 72),
                                      opportunity(52, QStringLiteral("هفته سلامت"), 15, 30),
                                      opportunity(53, QStringLiteral("کمپین بسته‌شده بهار"), 10, -5)});
    Json notices = Json::array();
    // Looked up anew in each round, because numbering the previous notice may have moved the
    // stored invitations.
    for (qint64 id : {1, 2, 3, 12, 13}) {
        if (const Json *inv = invitationById(sim, id))
            notices.push_back(noticeFor(sim, *inv, QStringLiteral("دعوت تخفیف داغ")));
    }
    campaigns(sim)["notices"] = notices; // numbering the notices may have moved `c`
}

// Rounds the page count up and never reports fewer than one page. Twelve items at ten per page
// give (12 + 9) / 10 = 2 pages, and page 2 holds the indexes 10 and 11. A page past the end is an
// empty array, not an error.
Json pageOf(const Json &items, qint64 page, int size, qint64 *last)
{
    const qint64 total = qint64(items.size());
    *last = std::max<qint64>(1, (total + size - 1) / size);
    Json out = Json::array();
    for (qint64 i = (page - 1) * size; i < std::min(total, page * size); ++i)
        if (i >= 0)
            out.push_back(items[size_t(i)]);
    return out;
}

// A missing, unreadable, zero or negative page falls back to 1, so paging never refuses a request.
qint64 pageParam(const HttpRequest &r)
{
    bool ok = false;
    const qint64 page = r.query.queryItemValue(QStringLiteral("page")).toLongLong(&ok);
    return ok && page >= 1 ? page : 1;
}

// Counts by viewed_at alone, without looking at the deadline. An unseen invitation whose time has
// run out still counts here, although the attention route no longer offers it.
qint64 unseenOf(Simulator::Impl &sim, int storeId)
{
    qint64 n = 0;
    for (const Json &i : campaigns(sim)["invitations"])
        if (i["store_id"].get<int>() == storeId && i["viewed_at"].is_null() && i.value("origin", "") != "seller")
            ++n;
    return n;
}

} // namespace

void registerCampaignRoutes(Simulator::Impl &sim)
{

    // The owner's invitation of the path; a store of another owner is unknown.
    auto withInvitation = [&sim](std::function<Answer(const HttpRequest &, const Params &, Json &)> f) {
        // Wraps a handler with the sign-in and ownership checks, so the handler starts with an
        // invitation the caller may see. All of the owner's stores count, not just the active one.
        // The handler gets a reference to the stored record: its writes are kept, and it must not
        // use that reference after something has moved the list.
        return [&sim, f](const HttpRequest &r, const Params &p) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            Json *inv = invitationById(sim, p.value(0).toLongLong());
            if (!inv || !storeIdsOf(sim, *ownerId).contains((*inv)["store_id"].get<int>()))
                return Answer::message(404, QStringLiteral("دعوت پیدا نشد."));
            return f(r, p, *inv);
        };
    };
    // Accepting, rejecting or withdrawing raises the item's version, which makes a second request
    // with the old version fail. A missing version counts as 1 and so becomes 2.
    auto bump = [](Json &target) { target["version"] = target.value("version", qint64(1)) + 1; };

    sim.api.add("GET", kCampaignApi, [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        const int storeId = sim.activeStoreOf(*ownerId);
        // Only the active store's invitations are listed. The views are built before paging, so
        // the total and the last page cover all of them: the twelve seeded for store 101 make a
        // first page with 12 down to 3 and a second with 2 and 1.
        Json mine = Json::array();
        for (const Json &i : campaigns(sim)["invitations"])
            if (i["store_id"].get<int>() == storeId)
                mine.push_back(invitationView(sim, i));
        std::reverse(mine.begin(), mine.end()); // newest first
        qint64 last = 1;
        const qint64 page = pageParam(r);
        Json answer = envelope();
        answer["invitations"] = pageOf(mine, page, kPageSize, &last);
        answer["pagination"] = {{"current_page", page}, {"last_page", last}, {"total", mine.size()}};
        answer["unseen_count"] = unseenOf(sim, storeId);
        answer["server_time"] = iso(platformNow(sim));
        return Answer::json(answer);
    });

    sim.api.add("GET", kCampaignApi + QStringLiteral("/attention"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        // Looks across all the owner's stores, unlike the list, so an invitation for a store that
        // is not active can be offered too. It must be unseen, not of seller origin and still open
        // for an answer.
        const QSet<int> stores = storeIdsOf(sim, *ownerId);
        const Json *best = nullptr;
        for (const Json &i : campaigns(sim)["invitations"]) {
            if (!stores.contains(i["store_id"].get<int>()) || !i["viewed_at"].is_null() || i.value("origin", "") == "seller"
                || !canRespond(sim, i))
                continue;
            // The latest update wins, and on equal times the one stored first stays.
            if (!best || timeOf(i["_updated_at"]) > timeOf((*best)["_updated_at"]))
                best = &i;
        }
        Json answer = envelope();
        if (!best) {
            answer["attention"] = nullptr;
            return Answer::json(answer);
        }
        const int storeId = (*best)["store_id"].get<int>();
        const Json *store = sim.data.store(storeId);
        // The unseen count is that of the chosen invitation's store, not a sum over the owner's
        // stores.
        answer["attention"] = {{"invitation_id", (*best)["id"]},
                               {"store_id", storeId},
                               {"store_name", store ? (*store)["name"] : Json("")},
                               {"title", (*best)["title"]},
                               {"unseen_count", unseenOf(sim, storeId)},
                               {"updated_at", (*best)["_updated_at"]},
                               {"notification_id", (*best)["_notification_id"]},
                               {"reopen_count", (*best)["_reopen_count"]}};
        return Answer::json(answer);
    });

    sim.api.add("GET", QStringLiteral("/api/owner/v4/campaign-notifications"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        bool ok = false;
        // after_id is required: a missing or unreadable value is refused, and 0 asks for
        // everything from the start.
        const qint64 after = r.query.queryItemValue(QStringLiteral("after_id")).toLongLong(&ok);
        if (!ok)
            return Answer::invalid(QStringLiteral("after_id"), QStringLiteral("شناسه نامعتبر است."));
        const QSet<int> stores = storeIdsOf(sim, *ownerId);
        Json later = Json::array();
        for (const Json &n : campaigns(sim)["notices"])
            if (n["id"].get<qint64>() > after && stores.contains(n["store_id"].get<int>()))
                later.push_back(n);
        Json page = Json::array();
        // The cursor is the id of the last notice sent, which relies on the notices being stored
        // in rising id order. With five matching notices the first answer holds three and sets
        // has_more; asking again from its cursor gives the other two. An empty page returns the
        // caller's own cursor, so polling can go on from the same place.
        for (size_t i = 0; i < later.size() && i < size_t(kNoticePageSize); ++i)
            page.push_back(later[i]);
        Json answer = envelope();
        answer["notifications"] = page;
        answer["next_cursor"] = page.empty() ? after : page.back()["id"].get<qint64>();
        answer["has_more"] = later.size() > page.size();
        return Answer::json(answer);
    });

    sim.api.add("GET", kCampaignApi + QStringLiteral("/opportunities"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        const int storeId = sim.activeStoreOf(*ownerId);
        Json open = Json::array();
        // Campaigns past their deadline are sent as well; the deadline is enforced by the request
        // route. The store id of the copy is set to the active store, leaving the stored campaign
        // as it is.
        for (const Json &o : campaigns(sim)["opportunities"]) {
            Json entry = o;
            entry["store_id"] = storeId;
            open.push_back(entry);
        }
        qint64 last = 1;
        const qint64 page = pageParam(r);
        Json answer = envelope();
        answer["campaigns"] = pageOf(open, page, kPageSize, &last);
        answer["pagination"] = {{"current_page", page}, {"last_page", last}, {"total", open.size()}};
        answer["server_time"] = iso(platformNow(sim));
        return Answer::json(answer);
    });

    sim.api.add("GET", kCampaignApi + QStringLiteral("/opportunities/{id}/products"), [&sim](const HttpRequest &r, const Params &p) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        bool known = false;
        for (const Json &o : campaigns(sim)["opportunities"])
            known = known || o["id"].get<qint64>() == p[0].toLongLong();
        if (!known)
            return Answer::message(404, QStringLiteral("کمپین پیدا نشد."));
        const int storeId = sim.activeStoreOf(*ownerId);
        Json answer = envelope();
        answer["store_id"] = storeId;
        answer["products"] = offerableProducts(sim, storeId);
        return Answer::json(answer);
    });

    sim.api.add("POST", kCampaignApi + QStringLiteral("/opportunities/{id}/request"), [&sim](const HttpRequest &r, const Params &p) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        std::optional<Json> campaign; // a copy: the counters below may move the list
        for (const Json &o : campaigns(sim)["opportunities"])
            if (o["id"].get<qint64>() == p[0].toLongLong())
                campaign = o;
        if (!campaign)
            return Answer::message(404, QStringLiteral("کمپین پیدا نشد."));
        // Written as not-before, so a request at the exact deadline is refused, in line with
        // canRespond.
        if (!(platformNow(sim) < timeOf((*campaign)["participation_deadline"])))
            return refuse(QStringLiteral("مهلت درخواست مشارکت در این کمپین تمام شده است."));
        const int storeId = sim.activeStoreOf(*ownerId);
        Json product;
        // The set of listed products is empty because an accepted request creates an invitation of
        // its own instead of joining an existing one. The campaign's minimum applies to the
        // store's share.
        if (auto refusal = checkProposal(sim, parseBody(r), storeId, (*campaign)["minimum_discount_percentage"].get<qint64>(),
                                         {}, &product))
            return *refusal;
        const Json body = parseBody(r);
        Json &c = campaigns(sim);
        // Without the seed the counters start from 100 and 700, so the first request becomes
        // invitation 101 with item 701. Both are written back before use, which keeps the next ids
        // distinct.
        const qint64 id = c.value("invitation_counter", qint64(100)) + 1;
        c["invitation_counter"] = id;
        const qint64 itemId = c.value("item_counter", qint64(700)) + 1;
        c["item_counter"] = itemId;
        const QDateTime now = platformNow(sim);
        // The request takes the form of an invitation, so the list, detail and respond routes work
        // on it unchanged. It is stored as already viewed and of seller origin, which keeps it out
        // of the unseen count and the attention answer.
        Json inv = {{"id", id},
                    {"store_id", storeId},
                    {"campaign_id", (*campaign)["id"]},
                    {"title", (*campaign)["title"]},
                    {"description", (*campaign)["description"]},
                    {"minimum_discount_percentage", (*campaign)["minimum_discount_percentage"]},
                    {"starts_at", (*campaign)["starts_at"]},
                    {"ends_at", (*campaign)["ends_at"]},
                    {"participation_deadline", (*campaign)["participation_deadline"]},
                    {"sent_at", iso(now)},
                    {"viewed_at", iso(now)},
                    {"declined_at", nullptr},
                    {"campaign_is_active", true},
                    {"origin", "seller"},
                    {"items", Json::array()},
                    {"terms", {{"daily_windows", (*campaign)["daily_windows"]}}},
                    {"_updated_at", iso(now)},
                    {"_notification_id", 0},
                    {"_reopen_count", 0}};
        // Dereferencing asInt relies on checkProposal having accepted the same body. The
        // platform's share starts at 0 and the item is proposed, so the owner can neither accept
        // nor withdraw it in this state.
        Json entry = item(itemId, product["id"].get<qint64>(), product, "proposed", int(*asInt(body["store_funded_percentage"])),
                          0, int(*asInt(body["stock_limit"])), int(*asInt(body["per_order_limit"])),
                          body.value("per_customer_limit", Json()));
        entry["seller_note"] = body.value("note", Json());
        inv["items"].push_back(entry);
        c["invitations"].push_back(inv);
        return detailAnswer(sim, c["invitations"].back(), QStringLiteral("درخواست شما ثبت شد."), 201);
    });

    sim.api.add("GET", kCampaignApi + QStringLiteral("/{id}"),
                withInvitation([&sim](const HttpRequest &, const Params &, Json &inv) { return detailAnswer(sim, inv); }));

    sim.api.add("POST", kCampaignApi + QStringLiteral("/{id}/viewed"),
                withInvitation([&sim](const HttpRequest &, const Params &, Json &inv) {
                    // Only the first view sets the time; repeating the call changes nothing and
                    // returns the same kind of answer.
                    if (inv["viewed_at"].is_null())
                        inv["viewed_at"] = iso(platformNow(sim));
                    return detailAnswer(sim, inv);
                }));

    sim.api.add("POST", kCampaignApi + QStringLiteral("/{id}/products/{item}/respond"),
                withInvitation([&sim, bump](const HttpRequest &r, const Params &p, Json &inv) {
                    Json *target = nullptr;
                    for (Json &i : inv["items"])
                        if (asText(i["id"]) == p[1])
                            target = &i;
                    if (!target)
                        return Answer::message(404, QStringLiteral("محصول در این دعوت پیدا نشد."));
                    const Json body = parseBody(r);
                    const std::string action = body.is_object() ? body.value("action", "") : "";
                    const auto version = body.is_object() ? asInt(body.value("version", Json())) : std::nullopt;
                    // The client must name the version it has seen. An item at version 1 accepted
                    // with version 1 moves to 2, so sending the same request again is refused here
                    // instead of being applied twice. This is tested before the action, so an
                    // unknown action with an old version gets this refusal.
                    if (!version || *version != (*target)["version"].get<qint64>())
                        return refuse(QStringLiteral("شرایط این محصول تغییر کرده است؛ دوباره بررسی کنید."));
                    const std::string status = (*target).value("status", "");
                    if (action == "withdraw") {
                        // Withdrawing is bound to the end of the campaign, not to the
                        // participation deadline, so an approved product can still be taken out
                        // after the time for answers has passed.
                        if (status != "approved" || !(platformNow(sim) < timeOf(inv["ends_at"])))
                            return refuse(QStringLiteral("توقف مشارکت این محصول ممکن نیست."));
                        (*target)["status"] = "withdrawn";
                        (*target)["can_withdraw"] = false;
                    } else if (action == "accept" || action == "reject") {
                        if (!canRespond(sim, inv))
                            return refuse(QStringLiteral("مهلت پاسخ به این دعوت تمام شده است."));
                        if (status != "offered" && status != "awaiting_seller")
                            return refuse(QStringLiteral("این محصول منتظر پاسخ شما نیست."));
                        // A changed price blocks accepting only; rejecting such an item stays
                        // possible.
                        if (action == "accept" && (*target).value("price_changed", false))
                            return refuse(QStringLiteral("قیمت محصول تغییر کرده است."));
                        (*target)["status"] = action == "accept" ? "approved" : "rejected";
                        // Stored as an explicit true, which invitationView passes on until the
                        // campaign ends.
                        if (action == "accept")
                            (*target)["can_withdraw"] = true;
                    } else {
                        return Answer::invalid(QStringLiteral("action"), QStringLiteral("عملیات نامعتبر است."));
                    }
                    // Every refusal has returned by now, so the version and update time change
                    // only when the item's status was changed.
                    bump(*target);
                    inv["_updated_at"] = iso(platformNow(sim));
                    return detailAnswer(sim, inv);
                }));

    sim.api.add("POST", kCampaignApi + QStringLiteral("/{id}/decline"),
                withInvitation([&sim](const HttpRequest &, const Params &, Json &inv) {
                    if (!canRespond(sim, inv))
                        return refuse(QStringLiteral("مهلت پاسخ به این دعوت تمام شده است."));
                    // With an approved item the owner has to withdraw it first, as declining
                    // applies to the invitation as a whole.
                    if (hasApproved(inv))
                        return refuse(QStringLiteral("این دعوت محصول تاییدشده دارد و قابل رد نیست."));
                    inv["declined_at"] = iso(platformNow(sim));
                    for (Json &i : inv["items"]) {
                        const std::string s = i.value("status", "");
                        // Only items still under discussion are rejected, each with a raised
                        // version so that an answer prepared earlier no longer fits. Items already
                        // rejected or withdrawn keep their status and version. From now on
                        // canRespond is false because declined_at is set.
                        if (s == "offered" || s == "awaiting_seller" || s == "proposed") {
                            i["status"] = "rejected";
                            i["version"] = i.value("version", qint64(1)) + 1;
                        }
                    }
                    return detailAnswer(sim, inv);
                }));

    sim.api.add("POST", kCampaignApi + QStringLiteral("/{id}/products"),
                withInvitation([&sim](const HttpRequest &r, const Params &, Json &inv) {
                    if (!canRespond(sim, inv) || !inv.value("_can_add", true))
                        return refuse(QStringLiteral("افزودن محصول به این دعوت ممکن نیست."));
                    // The refusal text names the limit of 50 itself, so changing kMaxItems means
                    // changing that text too.
                    if (int(inv["items"].size()) >= kMaxItems)
                        return refuse(QStringLiteral("این دعوت به سقف ۵۰ محصول رسیده است."));
                    // The status of an item plays no part: a product that was rejected or
                    // withdrawn still counts as listed and cannot be proposed again for this
                    // invitation.
                    QSet<qint64> listed;
                    for (const Json &i : inv["items"])
                        listed.insert(i["product_id"].get<qint64>());
                    Json product;
                    const Json body = parseBody(r);
                    if (auto refusal = checkProposal(sim, body, inv["store_id"].get<int>(),
                                                     inv["minimum_discount_percentage"].get<qint64>(), listed, &product))
                        return *refusal;
                    // Copied out while the reference is still good. Writing item_counter for the
                    // first time adds a key to the section, after which the id is what leads back
                    // to the record.
                    const qint64 invitationId = inv["id"].get<qint64>();
                    Json &c = campaigns(sim);
                    const qint64 itemId = c.value("item_counter", qint64(700)) + 1;
                    c["item_counter"] = itemId;
                    Json entry = item(itemId, product["id"].get<qint64>(), product, "proposed",
                                      int(*asInt(body["store_funded_percentage"])), 0, int(*asInt(body["stock_limit"])),
                                      int(*asInt(body["per_order_limit"])), body.value("per_customer_limit", Json()));
                    entry["seller_note"] = body.value("note", Json());
                    Json &stored = *invitationById(sim, invitationId); // the counter may have moved `inv`
                    stored["items"].push_back(entry);
                    return detailAnswer(sim, stored);
                }));

    sim.api.add("GET", kCampaignApi + QStringLiteral("/{id}/available-products"),
                withInvitation([&sim](const HttpRequest &, const Params &, Json &inv) {
                    Json answer = envelope();
                    // Uses the invitation's own store, which need not be the active one. Products
                    // already in the invitation are not filtered out; proposing one of them again
                    // is refused by the duplicate check.
                    answer["products"] = offerableProducts(sim, inv["store_id"].get<int>());
                    return Answer::json(answer);
                }));

    // Controls: the platform's clock, changes the platform makes, new invitations.
    Simulator &q = *sim.q;
    sim.control.add("POST", QStringLiteral("/__sim/campaigns/seed"), [&q](const HttpRequest &, const Params &) {
        q.seedCampaigns();
        return Answer::json({{"ok", true}});
    });
    sim.control.add("POST", QStringLiteral("/__sim/campaigns/clock"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // A body that is not an object, or one without offset_seconds, sets the offset to 0 and so
        // brings the platform back to real time.
        q.setCampaignClockOffset(body.is_object() ? body.value("offset_seconds", qint64(0)) : 0);
        return Answer::json({{"ok", true}});
    });
    sim.control.add("POST", QStringLiteral("/__sim/campaigns/invitations"), [&q](const HttpRequest &r, const Params &) {
        const Json added = q.addCampaignInvitation(parseBody(r));
        return added.is_null() ? Answer::json({{"ok", false}}, 400) : Answer::json({{"ok", true}, {"invitation", added}});
    });
    sim.control.add("POST", QStringLiteral("/__sim/campaigns/invitations/{id}"), [&q](const HttpRequest &r, const Params &p) {
        // The 404 covers both an unknown invitation and a body that is not an object.
        const bool ok = q.updateCampaignInvitation(p[0].toLongLong(), parseBody(r));
        return Answer::json({{"ok", ok}}, ok ? 200 : 404);
    });
    sim.control.add("POST", QStringLiteral("/__sim/campaigns/invitations/{id}/items/{item}"),
                    [&q](const HttpRequest &r, const Params &p) {
                        const bool ok = q.updateCampaignItem(p[0].toLongLong(), p[1].toLongLong(), parseBody(r));
                        return Answer::json({{"ok", ok}}, ok ? 200 : 404);
                    });
    sim.control.add("POST", QStringLiteral("/__sim/campaigns/invitations/{id}/reopen"),
                    [&q](const HttpRequest &, const Params &p) {
                        const bool ok = q.reopenCampaignInvitation(p[0].toLongLong());
                        return Answer::json({{"ok", ok}}, ok ? 200 : 404);
                    });
}

void Simulator::seedCampaigns()
{
    seed(*_impl);
}

void Simulator::setCampaignClockOffset(qint64 seconds)
{
    // Kept in milliseconds: 3600 seconds are stored as 3600000. The value replaces the former
    // offset and does not add to it, and a negative one moves the clock back.
    campaigns(*_impl)["clock_offset_ms"] = seconds * 1000;
}

QDateTime Simulator::campaignNow() const
{
    return platformNow(*_impl);
}

// Overwrites whole top-level keys without checking them. Sending "items" therefore replaces the
// full array, and a null value is stored as null, so {"viewed_at": null} makes an invitation
// unseen again. Underscore keys work too: {"_open": false} closes it for answers.
bool Simulator::updateCampaignInvitation(qint64 id, const Json &fields)
{
    Json *inv = invitationById(*_impl, id);
    if (!inv || !fields.is_object())
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        (*inv)[it.key()] = it.value();
    return true;
}

// The item's version changes only if the fields carry one. A test that wants the owner's next
// answer refused as outdated has to send a new version with its change.
bool Simulator::updateCampaignItem(qint64 invitationId, qint64 itemId, const Json &fields)
{
    Json *inv = invitationById(*_impl, invitationId);
    if (!inv || !fields.is_object())
        return false;
    for (Json &i : (*inv)["items"]) {
        if (i.value("id", qint64(0)) != itemId)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            i[it.key()] = it.value();
        return true;
    }
    return false;
}

Json Simulator::addCampaignInvitation(const Json &fields)
{
    Simulator::Impl &sim = *_impl;
    Json &c = campaigns(sim);
    const int storeId = fields.is_object() ? fields.value("store_id", 101) : 101;
    // An unknown store gives a null result before any counter is raised, and the control route
    // turns it into a 400.
    if (!sim.data.store(storeId))
        return Json();
    const qint64 id = c.value("invitation_counter", qint64(100)) + 1;
    c["invitation_counter"] = id;
    const QDateTime now = platformNow(sim);
    Json inv = {{"id", id},
                {"store_id", storeId},
                {"campaign_id", 60},
                {"title", "دعوت تازه تخفیف داغ"},
                {"description", nullptr},
                {"minimum_discount_percentage", 10},
                {"starts_at", iso(now.addDays(2))},
                {"ends_at", iso(now.addDays(7))},
                {"participation_deadline", iso(now.addDays(1))},
                {"sent_at", iso(now)},
                {"viewed_at", nullptr},
                {"declined_at", nullptr},
                {"campaign_is_active", true},
                {"origin", "platform"},
                {"items", Json::array()},
                {"terms", {{"daily_windows", Json::array()}}},
                {"_updated_at", iso(now)},
                {"_notification_id", 0},
                {"_reopen_count", 0}};
    const Json products = offerableProducts(sim, storeId);
    // Up to two products become offered items; a store with nothing to offer gets an invitation
    // without any. If the caller passes its own items they replace these, although the item
    // counter has already moved on.
    for (size_t k = 0; k < products.size() && k < 2; ++k) {
        const qint64 itemId = c.value("item_counter", qint64(700)) + 1;
        c["item_counter"] = itemId;
        inv["items"].push_back(item(itemId, products[k]["id"].get<qint64>(), products[k], "offered", 8, 4, 25, 2));
    }
    // The caller's fields are applied after the defaults and before the notice is built, so the
    // notice quotes an overridden title. notice_title belongs to the notice alone and is kept out
    // of the invitation.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key() != "notice_title")
                inv[it.key()] = it.value();
    Json notice = noticeFor(sim, inv, fields.is_object() && fields.contains("notice_title")
                                          ? qs(fields["notice_title"].get<std::string>())
                                          : QStringLiteral("دعوت تازه تخفیف داغ"));
    // Written after the overrides, so it always points to the notice made here, even if the caller
    // sent a _notification_id.
    inv["_notification_id"] = notice["id"];
    Json &stored = campaigns(sim); // numbering the notice may have moved `c`
    stored["invitations"].push_back(inv);
    stored["notices"].push_back(notice);
    return sim.publicView(inv);
}

// Clearing viewed_at makes the invitation unseen again, and the raised count is sent along by the
// attention route. The deadline and declined_at stay as they were, so one that was declined or has
// run out counts as unseen but still cannot be answered.
bool Simulator::reopenCampaignInvitation(qint64 id)
{
    Json *inv = invitationById(*_impl, id);
    if (!inv)
        return false;
    (*inv)["_reopen_count"] = inv->value("_reopen_count", qint64(0)) + 1;
    (*inv)["viewed_at"] = nullptr;
    return true;
}

} // namespace owner_sim
