// The owner's employees: their own sign-in by mobile number, an active flag and a set of
// permission keys. Only the owner manages them; an employee's session is closed as soon as
// the account is switched off or deleted.

#include "impl.h"

#include <QRegularExpression>

#include <algorithm>

namespace owner_sim {
namespace {

Json &employees(Simulator::Impl &sim)
{
    // Entries keep their employer in `_owner_id`; the lookups and routes below use it to separate
    // one owner's team from another's.
    return sim.data.listMadeOnFirstUse("employees", [] {
        Json list = Json::array();
        // Three employees of the seed owner: one whose number the platform stored as a
        // number, an inactive one, and one holding a key the client does not know.
        list.push_back({{"id", 501},
                        {"name", "مهدی کاظمی"},
                        {"phone", 9121110001LL},
                        {"status", true},
                        {"permissions", {"orders", "dashboard", "products"}},
                        {"_owner_id", 7}});
        list.push_back({{"id", 502},
                        {"name", "نرگس یزدانی"},
                        {"phone", "09121110002"},
                        {"status", false},
                        {"permissions", {"orders"}},
                        {"_owner_id", 7}});
        list.push_back({{"id", 503},
                        {"name", "امید فراهانی"},
                        {"phone", "09121110003"},
                        {"status", true},
                        {"permissions", {"comments", "reports"}},
                        {"_owner_id", 7}});
        return list;
    });
}

Json *employeeOf(Simulator::Impl &sim, int ownerId, const QString &id)
{
    // An id that is not entirely a number finds nobody, and neither does the id of another owner's
    // employee. Callers answer 404 in both cases.
    bool ok = false;
    const qint64 wanted = id.toLongLong(&ok);
    if (!ok)
        return nullptr;
    for (Json &e : employees(sim))
        if (e.value("_owner_id", -1) == ownerId && e.value("id", qint64(0)) == wanted)
            return &e;
    return nullptr;
}

bool phoneTaken(Simulator::Impl &sim, const QString &phone, qint64 exceptId)
{
    // A number must be unique across owners and employees together, since sign-in finds an account
    // by its number and employeeByPhone returns the first match.
    if (sim.data.ownerByPhone(phone))
        return true;
    for (const Json &e : employees(sim))
        if (asText(e.value("phone", Json())) == phone && e.value("id", qint64(0)) != exceptId)
            return true;
    return false;
}

// The checked fields of a create or update body, or the platform's refusal.
std::optional<Answer> readBody(Simulator::Impl &sim, const HttpRequest &r, qint64 exceptId, Json *out)
{
    // Expects 09 and nine more digits, 11 in all, such as 09121110002. The anchors refuse anything
    // before or after them.
    static const QRegularExpression mobile(QStringLiteral("^09\\d{9}$"));
    // Checks run in a fixed order and the first failure is the one reported. `out` is written only
    // after all of them pass, so a refused request leaves the caller's fields untouched.
    const Json body = parseBody(r);
    if (!body.is_object())
        return Answer::invalid(QStringLiteral("name"), QStringLiteral("نام کارمند الزامی است."));
    const QString name = asText(body.value("name", Json())).trimmed();
    const QString phone = asText(body.value("phone", Json())).trimmed();
    if (name.isEmpty())
        return Answer::invalid(QStringLiteral("name"), QStringLiteral("نام کارمند الزامی است."));
    if (!mobile.match(phone).hasMatch())
        return Answer::invalid(QStringLiteral("phone"), QStringLiteral("شماره موبایل وارد شده معتبر نیست."));
    if (phoneTaken(sim, phone, exceptId))
        return Answer::invalid(QStringLiteral("phone"), QStringLiteral("این شماره موبایل قبلا ثبت شده است."));
    const Json status = body.value("status", Json());
    // A missing status reads as null and is refused too, so an update has to send all four fields,
    // not only the changed ones.
    if (!status.is_boolean())
        return Answer::invalid(QStringLiteral("status"), QStringLiteral("وضعیت حساب نامعتبر است."));
    const Json permissions = body.value("permissions", Json());
    // An empty array passes, which gives an employee with no permissions. Keys are checked for
    // being strings, not against a list of known ones.
    if (!permissions.is_array()
        || !std::all_of(permissions.begin(), permissions.end(), [](const Json &p) { return p.is_string(); }))
        return Answer::invalid(QStringLiteral("permissions"), QStringLiteral("دسترسی‌ها نامعتبر است."));
    *out = {{"name", ss(name)}, {"phone", ss(phone)}, {"status", status}, {"permissions", permissions}};
    return std::nullopt;
}

// Every session of the employee ends: its next call is answered 401.
void closeSessions(Simulator::Impl &sim, qint64 employeeId)
{
    // A session stands in two tables: `tokens`, and `employeeTokens`, which maps the token to the
    // employee. Both entries have to go. The key is read before the erase, and the erase hands
    // back the next position, so the iterator advances by itself only in the other branch.
    for (auto it = sim.data.employeeTokens.begin(); it != sim.data.employeeTokens.end();) {
        if (it.value() == employeeId) {
            sim.data.tokens.remove(it.key());
            it = sim.data.employeeTokens.erase(it);
        } else {
            ++it;
        }
    }
}

Json dataAnswer(Json data, const QString &message = {})
{
    Json answer = envelope(message);
    answer["data"] = std::move(data);
    return answer;
}

} // namespace

Json *employeeByPhone(Simulator::Impl &sim, const QString &phone)
{
    // Status is not looked at, so a switched-off employee is returned as well; the caller has to
    // check it.
    for (Json &e : employees(sim))
        if (asText(e.value("phone", Json())) == phone)
            return &e;
    return nullptr;
}

Json *Simulator::Impl::employeeSignedIn(const HttpRequest &request)
{
    const QString token = bearer(request);
    // Owner sessions have no entry in this table, so nullptr also means that the session is not an
    // employee's. asOwner relies on that difference.
    const auto it = data.employeeTokens.constFind(token);
    if (token.isEmpty() || it == data.employeeTokens.constEnd())
        return nullptr;
    for (Json &e : employees(*this))
        if (e.value("id", qint64(0)) == it.value())
            return &e;
    return nullptr;
}

Json Simulator::Impl::employeeUserJson(const Json &employee)
{
    // The active store is the employer's, read at each call, so a switch made by the owner shows
    // up here. It is null when the owner record is not found.
    const Json *owner = data.owner(employee.value("_owner_id", -1));
    return {{"id", employee["id"]},
            {"name", employee.value("name", Json(""))},
            {"phone", ss(asText(employee.value("phone", Json())))},
            {"has_store", true},
            {"active_store_id", owner ? owner->value("active_store_id", Json()) : Json()},
            {"role", "employee"},
            {"permissions", employee.value("permissions", Json::array())}};
}

QString Simulator::Impl::issueEmployeeToken(const Json &employee)
{
    // The session is issued under the employer's id, and the `employeeTokens` entry is what marks
    // it as an employee's. Without that entry it would look like the owner's own session to
    // employeeSignedIn.
    const QString token = issueToken(employee.value("_owner_id", -1));
    data.employeeTokens.insert(token, employee.value("id", qint64(0)));
    return token;
}

void registerEmployeeRoutes(Simulator::Impl &sim)
{
    // Only the owner's own session manages the team.
    auto asOwner = [&sim](std::function<Answer(const HttpRequest &, const Params &, int ownerId)> f) {
        // `f` is captured by value because the returned handler outlives this call. No session
        // gives 401; a session without the right to manage the team gives 403.
        return [&sim, f](const HttpRequest &r, const Params &p) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            // A record without a role is an owner's, as the client reads it.
            const Json *owner = sim.data.owner(*ownerId);
            // "none" stands for a missing owner record, so that it fails the role check. A plain
            // null would pass as an owner's.
            const Json role = owner ? owner->value("role", Json()) : Json("none");
            if (sim.employeeSignedIn(r) || !(role.is_null() || role == Json("owner")))
                return Answer::message(403, QStringLiteral("مدیریت کارمندان فقط برای مالک فروشگاه ممکن است."));
            return f(r, p, *ownerId);
        };
    };

    sim.api.add("GET", kOwnerApi + QStringLiteral("/employees"), asOwner([&sim](const HttpRequest &, const Params &, int ownerId) {
        Json list = Json::array();
        for (const Json &e : employees(sim))
            if (e.value("_owner_id", -1) == ownerId)
                list.push_back(sim.publicView(e));
        return Answer::json(dataAnswer(list));
    }));

    sim.api.add("POST", kOwnerApi + QStringLiteral("/employees"), asOwner([&sim](const HttpRequest &r, const Params &, int ownerId) {
        Json fields;
        // There is no employee to exempt from the phone check yet, hence 0.
        if (auto refused = readBody(sim, r, 0, &fields))
            return *refused;
        // The id is drawn after the checks, so a refused request uses up no number. `fields`
        // carries neither id nor owner; the owner comes from the session, not from the body.
        Json e = {{"id", sim.data.nextId("employee", 503)}};
        e.update(fields);
        e["_owner_id"] = ownerId;
        employees(sim).push_back(e);
        return Answer::json(dataAnswer(sim.publicView(e), QStringLiteral("کارمند اضافه شد.")), 201);
    }));

    sim.api.add("PUT", kOwnerApi + QStringLiteral("/employees/{id}"), asOwner([&sim](const HttpRequest &r, const Params &p, int ownerId) {
        Json *e = employeeOf(sim, ownerId, p.value(0));
        if (!e)
            return Answer::message(404, QStringLiteral("کارمند یافت نشد."));
        Json fields;
        // The pointer `e` stays good across this call, since readBody only reads the employee
        // list.
        if (auto refused = readBody(sim, r, (*e)["id"].get<qint64>(), &fields))
            return *refused;
        // Replaces the four checked fields and leaves `id` and `_owner_id` as they were. A phone
        // stored as a number becomes a string here.
        e->update(fields);
        // Sessions end only when the account is saved as inactive; a change of name, phone or
        // permissions leaves them open.
        if (!(*e)["status"].get<bool>())
            closeSessions(sim, (*e)["id"].get<qint64>());
        return Answer::json(dataAnswer(sim.publicView(*e), QStringLiteral("اطلاعات کارمند ذخیره شد.")));
    }));

    sim.api.add("DELETE", kOwnerApi + QStringLiteral("/employees/{id}"), asOwner([&sim](const HttpRequest &, const Params &p, int ownerId) {
        Json *e = employeeOf(sim, ownerId, p.value(0));
        if (!e)
            return Answer::message(404, QStringLiteral("کارمند یافت نشد."));
        // Copied out because `e` points into the list, and the removal below shifts or destroys
        // the element it refers to.
        const qint64 id = (*e)["id"].get<qint64>();
        closeSessions(sim, id);
        Json &list = employees(sim);
        // Matching on the id alone is enough here, as employeeOf has already confirmed that the
        // employee belongs to this owner.
        list.erase(std::remove_if(list.begin(), list.end(), [id](const Json &x) { return x.value("id", qint64(0)) == id; }),
                   list.end());
        return Answer::json(envelope(QStringLiteral("کارمند حذف شد.")));
    }));
}

} // namespace owner_sim
