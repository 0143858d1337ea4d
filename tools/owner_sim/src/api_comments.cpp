// Customer comments on a store with the store's reply to each, ten a page, with the
// statistics computed over all of the store's comments at the time of the request.

#include "impl.h"

#include "dates.h"


#include <algorithm>
#include <cmath>

namespace owner_sim {
namespace {

constexpr int kCommentsPerPage = 10;
constexpr int kReplyMin = 5;
constexpr int kReplyMax = 250;

// One generated comment; `i` counts from 1 and picks its quirks.
Json makeComment(qint64 id, int storeId, int i)
{
    // The index wraps at 4, so every fourth comment gets 0.0, which statsOf treats as not rated
    // and leaves out of the average.
    static const double ratings[] = {0.0, 3.7, 4.0, 5.0};
    static const char *names[] = {"سارا محمدی", "علی رضایی", "مریم احمدی", "حسین کریمی", "زهرا موسوی", "رضا حسینی"};
    static const char *bodies[] = {
        "غذا گرم و به موقع رسید، ممنون از شما.",
        "کیفیت خوب بود ولی بسته‌بندی می‌توانست بهتر باشد.",
        "خیلی خوشمزه بود، حتما دوباره سفارش می‌دهم.",
        "ارسال کمی دیر شد اما برخورد پیک بسیار خوب بود و غذا هم کاملا سالم رسید. از رستوران و پیک سپاسگزارم و امیدوارم همیشه همین کیفیت حفظ شود.",
        "نوشابه فراموش شده بود."};
    static const char *products[] = {"پیتزا مخصوص", "سالاد سزار", "نوشابه", "برگر دوبل", "سیب‌زمینی سرخ‌کرده"};
    // Made an explicit array so that a comment with no products carries an empty list instead of
    // null.
    Json productList = Json::array();
    // Zero to two products, starting at a place that moves with `i`: for 5 the loop runs twice and
    // takes entries 0 and 1.
    for (int k = 0; k < i % 3; ++k)
        productList.push_back(products[(i + k) % 5]);
    const QDate date = QDate::currentDate().addDays(-i);
    Json comment = {{"id", id},
                    {"customer_id", 5000 + id},
                    {"name", names[i % 6]},
                    {"body", bodies[i % 5]},
                    {"rating", ratings[i % 4]},
                    {"date", ss(jalaliText(date))},
                    {"products", productList},
                    {"owner_reply", nullptr},
                    {"_store_id", storeId}};
    // Whole ratings go out as integers, as the platform writes them.
    if (i % 4 == 2 || i % 4 == 3)
        comment["rating"] = int(ratings[i % 4]);
    // Multiples of 3 are answered; the rest keep the null set above, apart from 5 and 7, which the
    // switch below changes.
    if (i % 3 == 0)
        comment["owner_reply"] = "سپاس از نظر شما، خوشحالیم که راضی بودید.";
    // Runs last because it overrides the general rules: blank and empty names, a reply of spaces
    // only, and a comment lacking the reply key altogether. All of these lie within the 35 seeded
    // comments, so addComments, which starts at 36, never produces them.
    switch (i) {
    case 2: comment["name"] = "   "; break;
    case 4: comment["name"] = ""; break;
    case 5: comment["owner_reply"] = "   "; break;
    case 7: comment.erase("owner_reply"); break;
    default: break;
    }
    return comment;
}

Json &comments(Simulator::Impl &sim)
{
    // The builder draws its ids from the same "comment" counter that addComments uses, so seeded
    // and added comments share one numbering.
    return sim.data.listMadeOnFirstUse("comments", [&sim] {
        // 35 comments of the first store, the newest first.
        Json list = Json::array();
        for (int i = 1; i <= 35; ++i)
            list.push_back(makeComment(sim.data.nextId("comment", 700), 101, i));
        return list;
    });
}

std::vector<Json *> commentsOf(Simulator::Impl &sim, int storeId)
{
    // The pointers lead into the shared list itself, so writing through them changes the stored
    // comment. Adding to the list may move its elements; fetch them anew after that.
    return entriesOfStore(comments(sim), storeId);
}

Json *commentOf(Simulator::Impl &sim, int storeId, const QString &id)
{
    // The search covers this store's comments only, so the id of another store's comment is
    // answered as not found.
    return entryWithId(commentsOf(sim, storeId), id);
}

double oneDecimal(double value) { return std::round(value * 10.0) / 10.0; }

// The 35 seeded comments give 12 replies (11 multiples of 3, plus the blank one of comment 5),
// hence 23 unanswered and a rate of 34.3. Their 27 ratings above zero add up to 114.3, an average
// of 4.2.
Json statsOf(const std::vector<Json *> &list)
{
    const int total = int(list.size());
    int replied = 0;
    int rated = 0;
    double ratingSum = 0;
    for (const Json *c : list) {
        // A null or absent reply counts as unanswered, while any string counts as a reply, even
        // one of spaces only.
        if (c->contains("owner_reply") && (*c)["owner_reply"].is_string())
            ++replied;
        // Reads ratings stored as integers as well as those stored as decimals.
        const double rating = (*c)["rating"].get<double>();
        if (rating > 0) {
            ++rated;
            ratingSum += rating;
        }
    }
    // Both divisions are guarded, so a store with no comments, or with none rated, reports 0.0.
    return {{"total_count", total},
            {"average_rating", rated ? oneDecimal(ratingSum / rated) : 0.0},
            {"replied_count", replied},
            {"unanswered_count", total - replied},
            {"response_rate", total ? oneDecimal(100.0 * replied / total) : 0.0}};
}

} // namespace

void registerCommentRoutes(Simulator::Impl &sim)
{
    sim.api.add("GET", kOwnerApi + QStringLiteral("/comments"), sim.withActiveStore([&sim](const HttpRequest &r, const Params &, int storeId) {
        // The full list feeds both the page and the statistics, so the figures stay the same
        // whichever page is asked for.
        const auto list = commentsOf(sim, storeId);
        Json answer = pageOf(sim, r, list, kCommentsPerPage);
        answer["stats"] = statsOf(list);
        return Answer::json(answer);
    }));

    sim.api.add("POST", kOwnerApi + QStringLiteral("/comments/{id}/reply"), sim.withActiveStore([&sim](const HttpRequest &r, const Params &p, int storeId) {
        Json *comment = commentOf(sim, storeId, p.value(0));
        if (!comment)
            return Answer::message(404, QStringLiteral("نظر یافت نشد."));
        const Json body = parseBody(r);
        // A body that is not an object becomes an empty text and is refused by the minimum length
        // below. Trimming comes first, so surrounding spaces don't count towards either limit;
        // exactly 5 and exactly 250 are accepted. A reply that already exists is overwritten.
        const QString text = body.is_object() ? asText(body.value("text", Json())).trimmed() : QString();
        if (text.size() < kReplyMin)
            return Answer::invalid(QStringLiteral("text"), QStringLiteral("متن پاسخ باید حداقل ۵ حرف باشد."));
        if (text.size() > kReplyMax)
            return Answer::invalid(QStringLiteral("text"), QStringLiteral("متن پاسخ نباید بیشتر از ۲۵۰ حرف باشد."));
        (*comment)["owner_reply"] = ss(text);
        Json answer = envelope(QStringLiteral("پاسخ ثبت شد."));
        answer["data"] = sim.publicView(*comment);
        return Answer::json(answer);
    }));

    sim.api.add("DELETE", kOwnerApi + QStringLiteral("/comments/{id}/reply"), sim.withActiveStore([&sim](const HttpRequest &, const Params &p, int storeId) {
        Json *comment = commentOf(sim, storeId, p.value(0));
        if (!comment)
            return Answer::message(404, QStringLiteral("نظر یافت نشد."));
        // A reply of spaces is a string and can be deleted. Deleting sets null and keeps the key,
        // so a second delete ends here with 404.
        if (!comment->contains("owner_reply") || (*comment)["owner_reply"].is_null())
            return Answer::message(404, QStringLiteral("این نظر پاسخی ندارد."));
        (*comment)["owner_reply"] = nullptr;
        return Answer::json(envelope(QStringLiteral("پاسخ حذف شد.")));
    }));

    // Control: more comments of a store (the benchmark pages through thousands).
    Simulator &q = *sim.q;
    sim.control.add("POST", QStringLiteral("/__sim/comments"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // A missing or unreadable count turns into 0, which the range check refuses.
        const int count = body.is_object() ? int(asInt(body.value("count", Json(0))).value_or(0)) : 0;
        if (count < 1 || count > 10000)
            return Answer::json({{"ok", false}, {"error", "count must be between 1 and 10000"}}, 400);
        // Falls back to 101, the store that owns the seeded comments.
        const int storeId = int(asInt(body.value("store_id", Json(101))).value_or(101));
        Json ids = Json::array();
        for (qint64 id : q.addComments(count, storeId))
            ids.push_back(id);
        return Answer::json({{"ok", true}, {"ids", ids}});
    });
}

QList<qint64> Simulator::addComments(int count, int storeId)
{
    comments(*_impl); // made before the numbering: making the list numbers the first ones
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        const qint64 id = _impl->data.nextId("comment", 700);
        // Maps the id to 36..47, so added comments are dated 36 to 47 days back. Twelve is a
        // multiple of both 3 and 4, so twelve consecutive ids cover every mix of rating, product
        // count and reply. Id 736 gives 40: unrated, one product, no reply.
        comments(*_impl).push_back(makeComment(id, storeId, 36 + int(id % 12)));
        ids.append(id);
    }
    return ids;
}

} // namespace owner_sim
