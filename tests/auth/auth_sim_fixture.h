/*
 * Builds what a sign-in test needs on top of the API client and simulator that SimFixture brings.
 * The services are layered: preferences first, then the cache store, the cache manager, and last
 * the category and device services, which also take the shared API client. Each fixture has its
 * own temporary folder, so saved preferences don't leak from one test to the next.
 */
#pragma once

#include "support/sim_fixture.h"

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
struct AuthSimFixture : SimFixture {
    // Declared in build order, because destruction runs backwards: the services go before the
    // preferences, and the folder is removed last.
    QTemporaryDir dir;
    std::unique_ptr<velmora::PreferenceStore> prefs;
    std::unique_ptr<velmora::CacheStore> cacheStore;
    std::unique_ptr<velmora::CacheManager> cache;
    std::unique_ptr<velmora::CategoryCacheService> categories;
    std::unique_ptr<velmora::DeviceRegistrationService> device;

    AuthSimFixture()
    {
        prefs = std::make_unique<velmora::PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
        cacheStore = std::make_unique<velmora::CacheStore>(*prefs);
        cache = std::make_unique<velmora::CacheManager>(*cacheStore);
        categories = std::make_unique<velmora::CategoryCacheService>(*api, *cache, [](const velmora::RealtimeUIEvent &) {});
        device = std::make_unique<velmora::DeviceRegistrationService>(*api, *prefs);
    }

    [[nodiscard]] std::optional<QString> savedToken() const
    {
        // Looks straight into the secure store's map, so a test sees what was saved without going
        // through TokenStorage.
        const auto it = secure.values.find(QString::fromLatin1(velmora::TokenStorage::kTokenKey));
        return it == secure.values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
};
