#pragma once

#include "core/network/api_service.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"
#include "core/services/cache/category_cache_service.h"
#include "core/services/device/device_registration_service.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"

#include <owner_sim/simulator.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The owner API client and the services sign-in needs, against an in-process simulator on
// 127.0.0.1, with the preference store in a temporary folder.
struct AuthSimFixture {
    owner_sim::Simulator sim;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    velmora::MemorySecureStore secure;
    velmora::TokenStorage tokens{secure};
    velmora::AuthSession session;
    std::unique_ptr<velmora::ApiService> api;
    std::unique_ptr<velmora::PreferenceStore> prefs;
    std::unique_ptr<velmora::CacheStore> cacheStore;
    std::unique_ptr<velmora::CacheManager> cache;
    std::unique_ptr<velmora::CategoryCacheService> categories;
    std::unique_ptr<velmora::DeviceRegistrationService> device;

    AuthSimFixture()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        api = std::make_unique<velmora::ApiService>(network, sim.apiBaseUrl(), tokens, session);
        prefs = std::make_unique<velmora::PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
        cacheStore = std::make_unique<velmora::CacheStore>(*prefs);
        cache = std::make_unique<velmora::CacheManager>(*cacheStore);
        categories = std::make_unique<velmora::CategoryCacheService>(*api, *cache, [](const velmora::RealtimeUIEvent &) {});
        device = std::make_unique<velmora::DeviceRegistrationService>(*api, *prefs);
    }

    void signIn()
    {
        secure.values[QString::fromLatin1(velmora::TokenStorage::kTokenKey)] = sim.signIn();
        session.setHasToken(true);
    }

    [[nodiscard]] std::optional<QString> savedToken() const
    {
        const auto it = secure.values.find(QString::fromLatin1(velmora::TokenStorage::kTokenKey));
        return it == secure.values.end() ? std::nullopt : std::optional<QString>(it->second);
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

    void answerNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int delayMs = 0)
    {
        owner_sim::ScriptedAnswer a;
        a.status = status;
        a.body = body;
        a.delayMs = delayMs;
        sim.pushAnswer(method, path, a);
    }
};
