#pragma once

// Shared pieces of the orders tests: the owner API client signed in to an in-process
// simulator and a preference store in a temporary folder.

#include "json_compare.h"
#include "support/sim_fixture.h"

#include "core/data/seen_queue_storage.h"
#include "core/platform/preference_store.h"
#include "features/orders/data/order_repository_impl.h"

#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <memory>

namespace orders_test {

using namespace velmora;

// The seed owner's stores: 101 delivers itself and takes phone orders; the platform
// delivers the orders of 102.
inline constexpr qint64 kOwnStore = 101;
inline constexpr qint64 kPlatformStore = 102;

struct OrdersSim : SimFixture {
    OrdersSim() { signIn(); }

    // Paths below the owner API's "v4/".
    [[nodiscard]] QList<owner_sim::LoggedRequest> requests(const QByteArray &method, const QString &apiPath) const
    {
        return SimFixture::requests(method, QStringLiteral("/api/owner/v4/") + apiPath);
    }
    [[nodiscard]] int count(const QByteArray &method, const QString &apiPath) const
    {
        return int(requests(method, apiPath).size());
    }
    void answerNext(const QByteArray &method, const QString &apiPath, int status, const QByteArray &body, int delayMs = 0)
    {
        SimFixture::answerNext(method, QStringLiteral("/api/owner/v4/") + apiPath, status, body, delayMs);
    }
    void answerNext(const QByteArray &method, const QString &apiPath, const Json &body)
    {
        answerNext(method, apiPath, 200, QByteArray::fromStdString(body.dump()));
    }
    // The order as the platform holds it now.
    [[nodiscard]] Json order(const char *source, qint64 id) const
    {
        const Json state = sim.state();
        for (const Json &o : state["orders"])
            if (o.value("id", qint64(0)) == id && o.value("source", std::string("online")) == source)
                return o;
        return {};
    }
    // Makes the store the server's active one, as a store switch does.
    void activate(qint64 storeId)
    {
        if (!sim.updateOwner(Json{{"active_store_id", storeId}}))
            qFatal("no seed owner");
    }
};

// A preference store in its own temporary folder; reopen() is a restart.
struct TempPreferences {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;

    TempPreferences() { reopen(); }
    void reopen()
    {
        store.reset();
        store = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    }
};

} // namespace orders_test
