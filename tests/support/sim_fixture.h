#pragma once

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"

#include <owner_sim/simulator.h>

#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

// The client's own time limits.
inline velmora::HttpTimeouts clientLimits()
{
    return {velmora::ApiService::kConnectTimeout, std::nullopt, velmora::ApiService::kReceiveTimeout,
            velmora::ApiService::kWholeTimeout};
}

// The owner API client against an in-process simulator on 127.0.0.1.
struct SimFixture {
    owner_sim::Simulator sim;
    QNetworkAccessManager network;
    velmora::MemorySecureStore secure;
    velmora::TokenStorage tokens{secure};
    velmora::AuthSession session;
    std::unique_ptr<velmora::ApiService> api;

    // The client's own time limits unless a test gives shorter ones.
    explicit SimFixture(velmora::HttpTimeouts timeouts = clientLimits())
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        api = std::make_unique<velmora::ApiService>(network, sim.apiBaseUrl(), tokens, session, timeouts);
    }

    void signIn()
    {
        secure.values[QString::fromLatin1(velmora::TokenStorage::kTokenKey)] = sim.signIn();
        session.setHasToken(true);
    }

    // The requests of one method and path, oldest first.
    [[nodiscard]] QList<owner_sim::LoggedRequest> requests(const QByteArray &method, const QString &path) const
    {
        QList<owner_sim::LoggedRequest> out;
        for (const auto &r : sim.requestLog())
            if (r.method == method && r.path == path)
                out.append(r);
        return out;
    }

    static owner_sim::ScriptedAnswer answer(int status, const QByteArray &body, int delayMs = 0)
    {
        owner_sim::ScriptedAnswer a;
        a.status = status;
        a.body = body;
        a.delayMs = delayMs;
        return a;
    }

    // The next answer to one path, instead of the simulator's own.
    void answerNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int delayMs = 0)
    {
        sim.pushAnswer(method, path, answer(status, body, delayMs));
    }
};
