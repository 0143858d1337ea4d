#pragma once

// Shared pieces of the campaign tests: the owner API client, the store list and the
// active-store holder against an in-process simulator, the campaign repository over them,
// and a desktop notification service that records what it shows.

#include "core/async/completion.h"
#include "core/async/fire_and_forget.h"
#include "core/services/notification/app_notification_service.h"
#include "features/promotions/data/campaign_repository_impl.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "support/sim_fixture.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace campaign_test {

using namespace velmora;

inline constexpr qint64 kStore = 101;      // the seed owner's active store
inline constexpr qint64 kOtherStore = 102; // the owner's second store
inline const QString kInvitations = QStringLiteral("/api/owner/v4/campaign-invitations");

struct CampaignFixture : SimFixture {
    StoresRepositoryImpl storesRepository{*api};
    ActiveStoreCubit stores{storesRepository};
    CampaignRepositoryImpl repository{*api};

    CampaignFixture()
    {
        sim.seedCampaigns();
        signIn();
        const auto loaded = QCoro::waitFor(stores.fetchStores());
        if (!loaded.isSuccess || !stores.state().active || stores.state().active->id != kStore)
            qFatal("the store list did not load");
        sim.clearRequestLog();
    }

    [[nodiscard]] QList<owner_sim::LoggedRequest> calls(const QByteArray &method, const QString &suffix = {}) const
    {
        return requests(method, kInvitations + suffix);
    }

    // The body the simulator would answer now, for a scripted copy that arrives late.
    [[nodiscard]] QByteArray liveBody(const QString &suffix)
    {
        const HttpResponse r = QCoro::waitFor(api->get(QStringLiteral("v4/campaign-invitations") + suffix));
        sim.clearRequestLog();
        return dumpJson(r.body);
    }

    [[nodiscard]] Json simInvitation(qint64 id) const
    {
        // The state is a copy: held here, as a loop over a part of a temporary outlives it.
        const Json state = sim.state();
        for (const Json &i : state["_campaigns"]["invitations"])
            if (i.value("id", qint64(0)) == id)
                return i;
        return {};
    }

    bool switchTo(qint64 id)
    {
        const std::optional<Store> store = stores.state().findStoreById(id);
        return store && QCoro::waitFor(stores.switchStore(*store)).isSuccess;
    }
};

struct Shown {
    QString body;
    QString title;
    std::optional<QString> payload;
};

// Records every notification; while `hold` is set a show never completes, as a
// notification server that never answers.
class RecordingNotifications final : public AppNotificationService {
public:
    QCoro::Task<void> init() override { co_return; }
    QCoro::Task<void> show(QString body, QString title, std::optional<QString> payload) override
    {
        shown.append({body, title, payload});
        if (hold) {
            auto never = hold;
            co_await Completion::wait(never);
        }
    }
    void setOnNotificationTap(TapHandler handler) override { tap = std::move(handler); }

    QList<Shown> shown;
    TapHandler tap;
    std::shared_ptr<Completion> hold;
};

inline std::shared_ptr<const User> user(qint64 id, const QString &role, QSet<QString> permissions = {})
{
    auto u = std::make_shared<User>();
    u->id = id;
    u->role = role;
    u->activeStoreId = kStore;
    u->permissions = std::move(permissions);
    return u;
}

} // namespace campaign_test
