#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/promotions/bloc/campaign_state.h"
#include "features/promotions/bloc/campaign_updates.h"
#include "features/promotions/bloc/server_clock.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/promotions/domain/campaign_repository.h"

#include "core/async/completion.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ActiveStoreCubit;
class CampaignUpdates;

// The campaign data of one screen for the active store. Without an invitation id it holds
// the paged list of invitations and requests; with one, that invitation and the owner's
// answers to it. It follows the active store by itself: the state always belongs to one
// store, and an answer that arrives after the store, the generation or the holder's life
// moved on is dropped.
class CampaignCubit final : public CloseAwareCubit<CampaignState> {
public:
    CampaignCubit(CampaignRepository &repository, ActiveStoreCubit &activeStore, std::optional<qint64> invitationId,
                  CampaignUpdates *updates, ElapsedSource elapsed = steadyElapsed(), Clock device = systemClock(),
                  QObject *parent = nullptr);

    [[nodiscard]] std::optional<qint64> invitationId() const { return _invitationId; }
    [[nodiscard]] CampaignRepository &repository() const { return _repository; }
    [[nodiscard]] ActiveStoreCubit &activeStore() const { return *_activeStore; }

    // The list holder loads the first page (or the next one); the detail holder loads its
    // invitation and marks it viewed.
    QCoro::Task<void> load(bool more = false);
    // "accept", "reject" or "withdraw" for one product of the loaded invitation.
    QCoro::Task<bool> respond(CampaignProduct product, QString action);
    QCoro::Task<bool> decline();
    QCoro::Task<bool> addProduct(Json body);
    QCoro::Task<bool> loadProducts();

    // Every rule of the records is judged at this moment.
    [[nodiscard]] QDateTime serverNow() const { return _clock.now(); }

    void close() override;

private:
    [[nodiscard]] bool _ready() const;
    [[nodiscard]] bool _current(quint64 generation) const;
    [[nodiscard]] std::optional<qint64> _activeStoreId() const;
    void _onStoreState();
    void _onUpdate(qint64 invitationId);
    bool _apply(const CampaignDetail &detail, std::optional<QString> message = std::nullopt);
    // Why a change of the held invitation cannot be sent now (none when it can): the store
    // is switching or gone, nothing is held, or, when `open` is asked for, the invitation
    // no longer takes answers at the server's clock.
    [[nodiscard]] std::optional<QString> _refusal(bool open) const;
    // Resumes once no load and no other change of the invitation runs, or the holder closed:
    // gives whether it is still open (when not, the holder may be gone and is left alone).
    QCoro::Task<bool> _settled();
    // Tells the owner why a change was not sent; gives false for the caller to return.
    bool _refuse(const QString &why);
    QCoro::Task<void> _loadDetail(quint64 generation);
    // The request is made only once the guards passed.
    using DetailRequest = std::function<QCoro::Task<ApiResult<CampaignDetail>>()>;
    QCoro::Task<bool> _mutate(DetailRequest request, QString success);

    CampaignRepository &_repository;
    QPointer<ActiveStoreCubit> _activeStore;
    QPointer<CampaignUpdates> _updates;
    std::optional<qint64> _invitationId;
    ServerClock _clock;
    quint64 _generation = 0;
    quint64 _applied = 0;
    bool _switching = false;
    std::shared_ptr<Completion> _idle;
};

} // namespace velmora
