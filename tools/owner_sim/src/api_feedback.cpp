// The owner's support tickets: two scopes (active and archived), the support's answer, and
// the actions the platform allows on each ticket at the moment.

#include "impl.h"

#include "dates.h"

#include <QUrlQuery>

#include <algorithm>

namespace owner_sim {
namespace {

// Serves the owner's ticket routes and one control route from a single JSON list, filled with
// sample tickets on first use. Owner requests pass a login check, then look a ticket up by id and
// owner, change it in place and answer with its public view. The allowed actions are stored in the
// ticket and consulted by the edit and archive routes, so code that changes the status, reply or
// archive time must call refreshActions afterwards. Ticket pointers point into the list and go
// stale when it grows or shrinks.
constexpr int kMessageMin = 3;
// Both limits are inclusive and apply to the trimmed text: 3 and 300 characters pass, 2 and 301
// are refused.
constexpr int kMessageMax = 300;

QString isoAgo(int minutes) { return isoUtc(QDateTime::currentDateTimeUtc().addSecs(-60LL * minutes)); }

// What the owner may do now: edit an unanswered pending ticket, delete a pending one,
// archive an answered one.
void refreshActions(Json &t)
{
    const std::string status = t.value("status", std::string());
    // A reply counts only when it is an object, so the null that new tickets start with means
    // unanswered. A ticket answered while its status stays pending loses can_edit but keeps
    // can_delete.
    const bool answered = t.contains("reply") && t["reply"].is_object();
    const bool archived = t.contains("archived_at") && !t["archived_at"].is_null();
    t["actions"] = {{"can_edit", !archived && status == "pending" && !answered},
                    {"can_archive", !archived && status == "resolved"},
                    {"can_delete", !archived && status == "pending"}};
}

// The index i drives everything, so the samples are the same on each run apart from the clock.
// Active tickets take their status from i % 3: 1 is in progress, 2 resolved, 3 pending. Archived
// ones are always resolved.
Json makeTicket(qint64 id, int ownerId, int i, bool archived)
{
    static const char *statuses[] = {"pending", "in_progress", "resolved"};
    static const char *messages[] = {
        "سفارش‌ها با تاخیر روی صفحه نمایش داده می‌شوند، لطفا بررسی کنید.",
        "چطور می‌توانم ساعت کاری فروشگاه را برای روزهای تعطیل تغییر دهم؟",
        "مبلغ تسویه هفته گذشته با گزارش من یکی نیست.",
        "پرینتر فیش سفارش را دو بار چاپ می‌کند.",
        "درخواست اضافه کردن دسته‌بندی جدید برای نوشیدنی‌ها را دارم."};
    // Times are minutes back from now. For i = 1 the ticket was created 433 minutes ago and
    // answered 420 minutes ago, so the reply comes 13 minutes after the question. For i = 26 the
    // archiving lies 1560 minutes back, well after the reply at 10920.
    Json t = {{"id", id},
              {"message", messages[i % 5]},
              {"status", archived ? "resolved" : statuses[i % 3]},
              {"created_at", ss(isoAgo(60 * 7 * i + 13))},
              {"edited_at", nullptr},
              {"archived_at", archived ? Json(ss(isoAgo(60 * i))) : Json(nullptr)},
              {"reply", nullptr},
              {"_owner_id", ownerId}};
    // Tickets in progress get a reply too, not just resolved ones.
    if (t["status"] != "pending")
        t["reply"] = {{"body", "درخواست شما بررسی شد؛ مشکل برطرف شده است. از صبر شما سپاسگزاریم."},
                      {"replied_at", ss(isoAgo(60 * 7 * i))}};
    // Needs i divisible by 4 and, for the pending status, by 3: among the active samples only 12
    // and 24 are marked as edited.
    if (i % 4 == 0 && t["status"] == "pending")
        t["edited_at"] = ss(isoAgo(60 * 7 * i));
    // Has to come last, since it reads the status, reply and archive time set above.
    refreshActions(t);
    return t;
}

Json &tickets(Simulator::Impl &sim)
{
    return sim.data.listMadeOnFirstUse("feedback", [&sim] {
        // 25 active and 4 archived tickets of the seed owner, the newest first.
        Json list = Json::array();
        for (int i = 1; i <= 25; ++i)
            list.push_back(makeTicket(sim.data.nextId("feedback", 300), 7, i, false));
        for (int i = 26; i <= 29; ++i)
            list.push_back(makeTicket(sim.data.nextId("feedback", 300), 7, i, true));
        return list;
    });
}

bool isArchived(const Json &t) { return t.contains("archived_at") && !t["archived_at"].is_null(); }

// Another owner's ticket gives the same null as an unknown id or one that is not a number, so
// callers answer 404 for all three.
Json *ticketOf(Simulator::Impl &sim, int ownerId, const QString &id)
{
    bool ok = false;
    const qint64 wanted = id.toLongLong(&ok);
    if (!ok)
        return nullptr;
    for (Json &t : tickets(sim))
        if (t.value("_owner_id", -1) == ownerId && t.value("id", qint64(0)) == wanted)
            return &t;
    return nullptr;
}

// Returns the refusal, or nothing when the message is acceptable. The trimmed text is written to
// *text in both cases; a body that is not an object leaves it empty and is refused as too short.
std::optional<Answer> badMessage(const Json &body, QString *text)
{
    *text = body.is_object() ? asText(body.value("message", Json())).trimmed() : QString();
    if (text->size() < kMessageMin)
        return Answer::invalid(QStringLiteral("message"), QStringLiteral("متن درخواست باید حداقل ۳ نویسه باشد."));
    if (text->size() > kMessageMax)
        return Answer::invalid(QStringLiteral("message"), QStringLiteral("متن درخواست نباید بیشتر از ۳۰۰ نویسه باشد."));
    return std::nullopt;
}

Json itemAnswer(Simulator::Impl &sim, const Json &t, const QString &message)
{
    Json answer = envelope(message);
    answer["data"] = {{"item", sim.publicView(t)}};
    return answer;
}

} // namespace

void registerFeedbackRoutes(Simulator::Impl &sim)
{
    // Wraps a handler so that it runs only for a logged-in owner and receives the owner's id. The
    // wrapper copies the handler but keeps sim by reference, so sim must outlive the routes.
    auto withOwner = [&sim](std::function<Answer(const HttpRequest &, const Params &, int ownerId)> f) {
        return [&sim, f](const HttpRequest &r, const Params &p) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            return f(r, p, *ownerId);
        };
    };

    sim.api.add("GET", kOwnerApi + QStringLiteral("/feedback"), withOwner([&sim](const HttpRequest &r, const Params &, int ownerId) {
        const QUrlQuery query(r.rawQuery);
        // A missing or unreadable number parses as 0 and is raised to 1. The lower bound on the
        // page size also keeps the division below from dividing by zero.
        const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
        const int perPage = std::clamp(query.queryItemValue(QStringLiteral("per_page")).toInt(), 1, 100);
        const bool archived = query.queryItemValue(QStringLiteral("scope")) == QStringLiteral("archived");
        std::vector<const Json *> list;
        for (const Json &t : tickets(sim))
            if (t.value("_owner_id", -1) == ownerId && isArchived(t) == archived)
                list.push_back(&t);
        const int total = int(list.size());
        // Rounds up: 25 tickets at 10 per page give 34 / 10 = 3 pages. An empty list still reports
        // one page.
        const int last = std::max(1, (total + perPage - 1) / perPage);
        Json items = Json::array();
        // A page past the last one starts beyond the total, so the loop does not run and the items
        // stay empty.
        for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            items.push_back(sim.publicView(*list[size_t(i)]));
        Json answer = envelope();
        answer["data"] = {{"items", items},
                          {"pagination", {{"current_page", page}, {"last_page", last}, {"per_page", perPage}, {"total", total}}}};
        return Answer::json(answer);
    }));

    sim.api.add("POST", kOwnerApi + QStringLiteral("/feedback"), withOwner([&sim](const HttpRequest &r, const Params &, int ownerId) {
        QString text;
        if (auto refused = badMessage(parseBody(r), &text))
            return *refused;
        Json t = {{"id", sim.data.nextId("feedback", 300)},
                  {"message", ss(text)},
                  {"status", "pending"},
                  {"created_at", ss(isoUtc(QDateTime::currentDateTimeUtc()))},
                  {"edited_at", nullptr},
                  {"archived_at", nullptr},
                  {"reply", nullptr},
                  {"_owner_id", ownerId}};
        refreshActions(t);
        // Fetched after the id is drawn, because drawing one may add a counter to the data and
        // move the list.
        Json &list = tickets(sim);
        // Inserted at the front to keep the list newest first, the order in which the GET route
        // pages through it.
        list.insert(list.begin(), t);
        return Answer::json(itemAnswer(sim, t, QStringLiteral("درخواست ثبت شد.")), 201);
    }));

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/feedback/{id}"), withOwner([&sim](const HttpRequest &r, const Params &p, int ownerId) {
        Json *t = ticketOf(sim, ownerId, p.value(0));
        if (!t)
            return Answer::message(404, QStringLiteral("درخواست یافت نشد."));
        // Trusts the stored actions. An edit changes neither status, reply nor archive time, so
        // they need no refresh afterwards.
        if (!(*t)["actions"].value("can_edit", false))
            return Answer::message(403, QStringLiteral("این درخواست دیگر قابل ویرایش نیست."));
        QString text;
        if (auto refused = badMessage(parseBody(r), &text))
            return *refused;
        (*t)["message"] = ss(text);
        (*t)["edited_at"] = ss(isoUtc(QDateTime::currentDateTimeUtc()));
        return Answer::json(itemAnswer(sim, *t, QStringLiteral("درخواست ویرایش شد.")));
    }));

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/feedback/{id}/archive"), withOwner([&sim](const HttpRequest &, const Params &p, int ownerId) {
        Json *t = ticketOf(sim, ownerId, p.value(0));
        if (!t)
            return Answer::message(404, QStringLiteral("درخواست یافت نشد."));
        // Archiving refreshes the actions below, which turns can_archive off, so a second request
        // for the same ticket gets this 403.
        if (!(*t)["actions"].value("can_archive", false))
            return Answer::message(403, QStringLiteral("این درخواست قابل بایگانی نیست."));
        (*t)["archived_at"] = ss(isoUtc(QDateTime::currentDateTimeUtc()));
        refreshActions(*t);
        return Answer::json(itemAnswer(sim, *t, QStringLiteral("درخواست بایگانی شد.")));
    }));

    sim.api.add("DELETE", kOwnerApi + QStringLiteral("/feedback/{id}"), withOwner([&sim](const HttpRequest &, const Params &p, int ownerId) {
        Json *t = ticketOf(sim, ownerId, p.value(0));
        if (!t)
            return Answer::message(404, QStringLiteral("درخواست یافت نشد."));
        if ((*t)["status"] != "pending")
            return Answer::message(403, QStringLiteral("فقط درخواست‌های بررسی‌نشده حذف می‌شوند."));
        // Copied out before the erase, which shifts the elements and leaves t pointing at
        // something else or past the end.
        const qint64 id = (*t)["id"].get<qint64>();
        Json &list = tickets(sim);
        list.erase(std::remove_if(list.begin(), list.end(), [id](const Json &x) { return x.value("id", qint64(0)) == id; }),
                   list.end());
        Json answer = envelope(QStringLiteral("درخواست حذف شد."));
        answer["data"] = {{"deleted_id", id}};
        return Answer::json(answer);
    }));

    // Control: the support answers a ticket ({"body": text, "status": "resolved" by default}).
    sim.control.add("POST", QStringLiteral("/__sim/feedback/{id}/answer"), [&sim](const HttpRequest &r, const Params &p) {
        const Json body = parseBody(r);
        // Searches the tickets of all owners, as the control side has no login. Ids are compared
        // as text here, so "007" does not find ticket 7, while the owner routes parse the number
        // and would.
        for (Json &t : tickets(sim)) {
            if (QString::number(t.value("id", qint64(0))) != p.value(0))
                continue;
            t["reply"] = {{"body", body.is_object() ? body.value("body", std::string("پاسخ پشتیبانی")) : std::string("پاسخ پشتیبانی")},
                          {"replied_at", ss(isoUtc(QDateTime::currentDateTimeUtc()))}};
            // The caller may name any status; without one the ticket becomes resolved, which lets
            // the owner archive it.
            t["status"] = body.is_object() ? body.value("status", std::string("resolved")) : std::string("resolved");
            refreshActions(t);
            return Answer::json({{"ok", true}});
        }
        return Answer::json({{"ok", false}, {"error", "unknown ticket"}}, 404);
    });
}

} // namespace owner_sim
