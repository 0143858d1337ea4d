#pragma once

// Shared pieces of the employees tests: the owner API client against an in-process
// simulator, signed in as the seed owner (whose team is employees 501, 502 and 503), the
// repository over it, and a second client for an employee's own session.

#include "support/sim_fixture.h"

#include "features/employees/data/employee_repository.h"

namespace employees_test {

using namespace velmora;

inline const QString kEmployeesPath = QStringLiteral("/api/owner/v4/employees");
inline QString employeePath(qint64 id) { return kEmployeesPath + u'/' + QString::number(id); }

// The answer's body with its HTTP status under "_http", whether the client raised it or not
// (a coroutine of its own: a task that throws must not reach QCoro::waitFor).
inline QCoro::Task<Json> answerOf(QCoro::Task<HttpResponse> call)
{
    try {
        const HttpResponse r = co_await std::move(call);
        Json out = r.body.is_object() ? r.body : Json::object();
        out["_http"] = r.statusCode;
        co_return out;
    } catch (const TransportFailure &failure) {
        Json out = failure.response && failure.response->body.is_object() ? failure.response->body : Json::object();
        out["_http"] = failure.response ? failure.response->statusCode : 0;
        co_return out;
    }
}

struct EmployeesFixture : SimFixture {
    EmployeeRepository repository{*api};

    EmployeesFixture() { signIn(); }

    // A client of its own, with `token` as its session (none when empty).
    struct Client {
        MemorySecureStore secure;
        TokenStorage tokens{secure};
        AuthSession session;
        std::unique_ptr<ApiService> api;

        Client(SimFixture &f, const QString &token)
        {
            if (!token.isEmpty()) {
                secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
                session.setHasToken(true);
            }
            api = std::make_unique<ApiService>(f.network, f.sim.apiBaseUrl(), tokens, session);
        }
    };

    // The sign-in answer for a mobile number with the simulator's code, its HTTP status
    // under "_http".
    Json signInByPhone(const QString &phone)
    {
        Client anonymous(*this, QString());
        Json body = {{"phone", toStd(phone)}, {"code", toStd(sim.otpCode(phone))}};
        return QCoro::waitFor(answerOf(anonymous.api->post(QStringLiteral("v4/auth/verify-otp"), RequestBody(body))));
    }
};

} // namespace employees_test
