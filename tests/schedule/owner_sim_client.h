#pragma once

// The owner API client signed in to an in-process simulator, shared by the schedule,
// coverage and banner tests.

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"

#include <owner_sim/simulator.h>

#include <QNetworkAccessManager>

#include <memory>

namespace sim_client {

using velmora::Json;

// The seed owner's stores: 101 (zones, delivers itself) and 102 (radius, the platform delivers).
inline constexpr qint64 kZoneStore = 101;
inline constexpr qint64 kPlatformStore = 102;

struct SimClient {
    owner_sim::Simulator sim;
    QNetworkAccessManager network;
    velmora::MemorySecureStore secure;
    velmora::TokenStorage tokens{secure};
    velmora::AuthSession session;
    std::unique_ptr<velmora::ApiService> api;

    SimClient()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        api = std::make_unique<velmora::ApiService>(network, sim.apiBaseUrl(), tokens, session);
        secure.values[QString::fromLatin1(velmora::TokenStorage::kTokenKey)] = sim.signIn();
        session.setHasToken(true);
    }

    [[nodiscard]] QList<owner_sim::LoggedRequest> requests(const QByteArray &method, const QString &apiPath) const
    {
        QList<owner_sim::LoggedRequest> out;
        for (const auto &r : sim.requestLog())
            if (r.method == method && r.path == QStringLiteral("/api/owner/v4/") + apiPath)
                out.append(r);
        return out;
    }

    [[nodiscard]] static Json bodyOf(const owner_sim::LoggedRequest &r)
    {
        return r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString(), nullptr, false);
    }

    // The next answer to one owner-API path, instead of the simulator's own.
    void answerNext(const QByteArray &method, const QString &apiPath, int status, const QByteArray &body,
                    int delayMs = 0)
    {
        owner_sim::ScriptedAnswer a;
        a.status = status;
        a.body = body;
        a.delayMs = delayMs;
        sim.pushAnswer(method, QStringLiteral("/api/owner/v4/") + apiPath, a);
    }
    void answerNext(const QByteArray &method, const QString &apiPath, const Json &body)
    {
        answerNext(method, apiPath, 200, QByteArray::fromStdString(body.dump()));
    }
};

} // namespace sim_client
