#pragma once

#include "features/promotions/bloc/server_clock.h"
#include "features/promotions/domain/campaign.h"

#include "features/stores/bloc/active_store_cubit.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora {


class CampaignRepository;
class PromotionCardGrid;

// The open campaigns a store may ask to join, page by page, and the request itself. Shown
// inline on the "کمپین‌های فعال" page; bound to the store active when it was made and
// refusing to act for any other. Its own request counter drops every page but the newest.
class CampaignRequestDialog final : public QWidget {
    Q_OBJECT
public:
    CampaignRequestDialog(CampaignRepository &repository, ActiveStoreCubit &activeStore,
                          std::function<void(qint64 invitationId)> onRequested, ElapsedSource elapsed = steadyElapsed(),
                          QWidget *parent = nullptr);

    QCoro::Task<void> reload(bool more = false);
    [[nodiscard]] const QList<CampaignOpportunity> &campaigns() const { return _campaigns; }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] std::optional<QString> message() const { return _message; }
    [[nodiscard]] QDateTime now() const { return _clock.now(); }

private:
    [[nodiscard]] bool _sameStore() const;
    void _fail(const QString &text);
    void _render();
    void _choose(const CampaignOpportunity &campaign);
    static QCoro::Task<void> _runChoose(QPointer<CampaignRequestDialog> self, CampaignOpportunity campaign);

    CampaignRepository &_repository;
    QPointer<ActiveStoreCubit> _activeStore;
    std::function<void(qint64)> _onRequested;
    std::optional<qint64> _storeId;
    QList<CampaignOpportunity> _campaigns;
    bool _loading = true;
    bool _storeChanged = false;
    std::optional<QString> _message;
    qint64 _page = 0;
    qint64 _lastPage = 1;
    quint64 _counter = 0;
    ServerClock _clock;

    QProgressBar *_progress = nullptr;
    QLabel *_messageLabel = nullptr;
    QLabel *_empty = nullptr;
    PromotionCardGrid *_grid = nullptr;
    QPushButton *_retry = nullptr;
    QPushButton *_more = nullptr;
};

} // namespace velmora
