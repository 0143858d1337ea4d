#pragma once

// The owner API client signed in to an in-process simulator, shared by the schedule,
// coverage and banner tests.

#include "support/sim_fixture.h"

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

struct SimClient : SimFixture {
    SimClient() { signIn(); }

    // Paths are given below the owner API's "v4/".
    [[nodiscard]] QList<owner_sim::LoggedRequest> requests(const QByteArray &method, const QString &apiPath) const
    {
        return SimFixture::requests(method, QStringLiteral("/api/owner/v4/") + apiPath);
    }

    [[nodiscard]] static Json bodyOf(const owner_sim::LoggedRequest &r)
    {
        return r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString(), nullptr, false);
    }

    // The next answer to one owner-API path, instead of the simulator's own.
    void answerNext(const QByteArray &method, const QString &apiPath, int status, const QByteArray &body,
                    int delayMs = 0)
    {
        SimFixture::answerNext(method, QStringLiteral("/api/owner/v4/") + apiPath, status, body, delayMs);
    }
    void answerNext(const QByteArray &method, const QString &apiPath, const Json &body)
    {
        answerNext(method, apiPath, 200, QByteArray::fromStdString(body.dump()));
    }
};

} // namespace sim_client
