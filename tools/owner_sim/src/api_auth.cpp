// Sign-in, profile, bootstrap, device registration, remote log and banners.

#include "impl.h"

#include <QRegularExpression>

namespace owner_sim {
namespace {

// An employee signs in with its own number like an owner, while its account is active.
Answer inactiveEmployee()
{
    return Answer::message(403, QStringLiteral("حساب کاربری شما غیرفعال است. با مالک فروشگاه تماس بگیرید."));
}

// The stored status must be the boolean true. A missing key, null or the number 1 counts as
// inactive, because the JSON comparison does not convert between types, and a null pointer gives
// false as well.
bool isActive(const Json *employee) { return employee && employee->value("status", Json()) == Json(true); }

// The sign-in, me and bootstrap answers with "status" as a text ("1"), when that fault is on.
Handler statusAsTextWhenAsked(Simulator::Impl &sim, Handler inner)
{
    // The inner handler is moved into the closure, while sim is held by reference and has to
    // outlive the route. The flag is read on each request, so switching it takes effect without
    // registering the routes again.
    return [&sim, inner = std::move(inner)](const HttpRequest &r, const Params &p) {
        Answer answer = inner(r, p);
        if (!sim.authStatusAsText)
            return answer;
        // Parsing without exceptions marks a bad body as discarded, so an answer that is not an
        // object with a numeric status goes out untouched. Otherwise a body status of 1 becomes
        // "1", and the HTTP status is passed on unchanged.
        Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("status") || !body["status"].is_number())
            return answer;
        body["status"] = std::to_string(body["status"].get<long long>());
        return Answer::json(body, answer.status);
    };
}

} // namespace

// Expects 09 followed by nine more digits. \d matches ASCII digits only here, so a number in
// Persian digits fails unless it was converted earlier.
bool validPhone(const QString &phone)
{
    static const QRegularExpression re(QStringLiteral("^09\\d{9}$"));
    return re.match(phone).hasMatch();
}

void registerAuthRoutes(Simulator::Impl &sim)
{
    sim.api.add("POST", kOwnerApi + QStringLiteral("/auth/send-otp"), statusAsTextWhenAsked(sim, [&sim](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        const QString phone = body.is_object() ? asText(body.value("phone", Json())) : QString();
        if (!validPhone(phone))
            return Answer::invalid(QStringLiteral("phone"), QStringLiteral("شماره همراه وارد شده معتبر نیست."));
        // An owner's number wins: the employee lookup runs only when no owner has the phone. An
        // unknown number is answered with HTTP 200 and a message, so a client has to read the body
        // to learn that no code was sent.
        if (!sim.data.ownerByPhone(phone)) {
            const Json *employee = employeeByPhone(sim, phone);
            if (!employee)
                return Answer::message(200, QStringLiteral("کاربری با این شماره همراه یافت نشد."));
            if (!isActive(employee))
                return inactiveEmployee();
        }
        // With fixedOtp the configured code is used as it is. Otherwise a random number of at
        // least 100000 gives six digits with no leading zero to lose. The code is kept under the
        // phone, so a second request replaces the first code.
        QString code = sim.options.otpCode;
        if (!sim.fixedOtp)
            code = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        sim.data.sentCodes.insert(phone, code);
        sim.info(QStringLiteral("one-time code for %1: %2").arg(phone, code));
        return Answer::json(envelope(QStringLiteral("کد تایید به شماره %1 ارسال شد.").arg(phone)));
    }));

    sim.api.add("POST", kOwnerApi + QStringLiteral("/auth/verify-otp"), statusAsTextWhenAsked(sim, [&sim](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        const QString phone = body.is_object() ? asText(body.value("phone", Json())) : QString();
        const QString code = body.is_object() ? asText(body.value("code", Json())) : QString();
        if (!validPhone(phone))
            return Answer::invalid(QStringLiteral("phone"), QStringLiteral("شماره همراه وارد شده معتبر نیست."));
        if (code.isEmpty())
            return Answer::invalid(QStringLiteral("code"), QStringLiteral("وارد کردن کد تایید الزامی است."));
        Json *owner = sim.data.ownerByPhone(phone);
        const Json *employee = owner ? nullptr : employeeByPhone(sim, phone);
        // In fixed mode the configured code is expected whether or not send-otp was called. In
        // random mode a phone without a stored code yields an empty text, which the isEmpty test
        // refuses. An unknown phone and a wrong code share one message.
        const QString expected = sim.fixedOtp ? sim.options.otpCode : sim.data.sentCodes.value(phone);
        if ((!owner && !employee) || expected.isEmpty() || code != expected)
            return Answer::message(200, QStringLiteral("کد تایید نادرست است یا منقضی شده است."));
        // Checked again because the account may have been deactivated after the code was sent.
        // Codes are removed only below this point, so a refusal or a mistyped code leaves the
        // stored one usable, while a successful sign-in spends it.
        if (employee && !isActive(employee))
            return inactiveEmployee();
        sim.data.sentCodes.remove(phone);
        const QString token = owner ? sim.issueToken((*owner)["id"].get<int>()) : sim.issueEmployeeToken(*employee);
        sim.info(QStringLiteral("signed in %1, token %2").arg(phone, token));
        Json answer = envelope(QStringLiteral("ورود با موفقیت انجام شد."));
        answer["token"] = ss(token);
        answer["owner"] = owner ? sim.userJson(*owner) : sim.employeeUserJson(*employee);
        return Answer::json(answer);
    }));

    sim.api.add("GET", kOwnerApi + QStringLiteral("/me"), statusAsTextWhenAsked(sim, [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        Json answer = envelope();
        // ownerOf also succeeds for a signed-in employee, so this second lookup decides whose
        // profile is sent.
        const Json *employee = sim.employeeSignedIn(r);
        answer["owner"] = employee ? sim.employeeUserJson(*employee) : sim.userJson(*sim.data.owner(*ownerId));
        return Answer::json(answer);
    }));

    // Bootstrap: no token gives "user": null; a token that is not (or no longer) valid gives 401.
    sim.api.add("GET", kOwnerApi + QStringLiteral("/bootstrap"), statusAsTextWhenAsked(sim, [&sim](const HttpRequest &r, const Params &) {
        Json user = nullptr;
        if (!Simulator::Impl::bearer(r).isEmpty()) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            const Json *employee = sim.employeeSignedIn(r);
            const Json &o = employee ? sim.employeeUserJson(*employee) : *sim.data.owner(*ownerId);
            // A key the record holds goes out as it is, null included.
            auto field = [&o](const char *key, Json fallback) { return o.contains(key) ? o[key] : fallback; };
            // The defaults stand in for keys the record lacks: has_store falls back to true and
            // role to owner. The id has no fallback and must be there.
            user = {{"id", o["id"]},
                    {"name", field("name", "")},
                    {"active_store_id", field("active_store_id", nullptr)},
                    {"phone", field("phone", "")},
                    {"has_store", field("has_store", true)},
                    {"role", field("role", "owner")},
                    {"permissions", field("permissions", Json::array())}};
        }
        Json answer = envelope();
        answer["data"] = {{"user", user}, {"app", sim.publicView(sim.data.db["app"])},
                          {"cache", sim.data.db["cache"]}};
        return Answer::json(answer);
    }));

    sim.api.add("PUT", kOwnerApi + QStringLiteral("/devices/current"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        const Json body = parseBody(r);
        if (!body.is_object() || !body.contains("installation_uuid") || !body["installation_uuid"].is_string()
            || body["installation_uuid"].get<std::string>().empty())
            return Answer::invalid(QStringLiteral("installation_uuid"), QStringLiteral("شناسه نصب الزامی است."));
        if (body.value("platform", "") != "windows")
            return Answer::invalid(QStringLiteral("platform"), QStringLiteral("پلتفرم نامعتبر است."));
        // Indexing a missing key creates a null, which is turned into an object before use.
        // Devices are keyed by installation_uuid, so registering the same installation again
        // replaces its whole record instead of adding a second one.
        Json &devices = sim.data.db["_devices"];
        if (!devices.is_object())
            devices = Json::object();
        devices[body["installation_uuid"].get<std::string>()] = body;
        return Answer::json(envelope(QStringLiteral("دستگاه ثبت شد.")));
    });

    sim.api.add("POST", kOwnerApi + QStringLiteral("/log"), [&sim](const HttpRequest &r, const Params &) {
        if (!sim.ownerOf(r))
            return Simulator::Impl::unauthenticated();
        const Json body = parseBody(r);
        if (!body.is_object() || !body.contains("message"))
            return Answer::invalid(QStringLiteral("message"), QStringLiteral("متن گزارش الزامی است."));
        const std::string level = body.value("level", "");
        if (level != "error" && level != "warning")
            return Answer::invalid(QStringLiteral("level"), QStringLiteral("سطح گزارش نامعتبر است."));
        // Only the levels error and warning get this far. The client's text is cut to 200
        // characters before it enters the simulator's own log.
        sim.info(QStringLiteral("client %1: %2").arg(qs(level), asText(body["message"]).left(200)));
        return Answer::json(envelope(), 201);
    });

    sim.api.add("GET", kOwnerApi + QStringLiteral("/app-banner-campaigns/active"), [&sim](const HttpRequest &r, const Params &) {
        if (!sim.ownerOf(r))
            return Simulator::Impl::unauthenticated();
        Json answer = envelope();
        answer["result"] = sim.publicView(sim.data.db["banner"]);
        return Answer::json(answer);
    });

    sim.api.add("POST", kOwnerApi + QStringLiteral("/app-banner-campaigns/{id}/viewed"), [&sim](const HttpRequest &r, const Params &p) {
        if (!sim.ownerOf(r))
            return Simulator::Impl::unauthenticated();
        const Json &banner = sim.data.db["banner"];
        // The id is compared as text with the path segment. A missing banner gives the same 404 as
        // a wrong id.
        if (!banner.is_object() || asText(banner["id"]) != p[0])
            return Answer::message(404, QStringLiteral("بنر یافت نشد."));
        sim.data.db["banner"]["_viewed"] = true;
        return Answer::json(envelope());
    });
}

} // namespace owner_sim
