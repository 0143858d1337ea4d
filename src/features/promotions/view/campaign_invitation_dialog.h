#pragma once

#include "features/main/view/main_shell.h"
#include "features/promotions/bloc/campaign_notification_monitor.h"
#include "features/promotions/domain/campaign.h"
#include "features/stores/bloc/active_store_cubit.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

class QPushButton;

namespace velmora {

class AppRouter;
class AuthSession;
class ModalSurface;

// The prompt about one invitation: true to open it now, false for later (or dismissed).
class CampaignInvitationDialog final {
public:
    [[nodiscard]] static ModalSurface *open(QWidget *context, const CampaignAttention &attention);
    static QCoro::Task<bool> show(QWidget *context, CampaignAttention attention);
};

// The header actions of the campaign detail page.
void campaignHeaderButtonStyle(QPushButton *button, bool destructive = false);

// Opens an invitation from outside the campaigns tab: asks to switch store when it
// belongs to another of the owner's stores, and stops quietly whenever the session, the
// user, the right or the window changed during a wait. Ends on the invitation's page.
QCoro::Task<void> openCampaignInvitation(AuthSession *session, QWidget *context, qint64 invitationId, qint64 storeId,
                                         ActiveStoreCubit *activeStore, AppRouter *router);

// What the shell reads of the monitor for its badge.
class CampaignMonitorBadge final : public CampaignBadgeSource {
    Q_OBJECT
public:
    explicit CampaignMonitorBadge(CampaignNotificationMonitor &monitor, QObject *parent = nullptr);
    [[nodiscard]] int unseenInvitationCount() const override;

private:
    QPointer<CampaignNotificationMonitor> _monitor;
};

// The shell's side of the prompt: one prompt at a time, tied to the monitor's generation,
// closed when the monitor loses its session or moves on, and never shown while the
// program is in the background, the campaigns page shows, or anything is open above the
// main area.
class CampaignPromptController final : public QObject {
    Q_OBJECT
public:
    CampaignPromptController(QWidget *shell, CampaignNotificationMonitor &monitor, AuthSession &session,
                             ActiveStoreCubit *activeStore, AppRouter &router);
    ~CampaignPromptController() override;

    QCoro::Task<void> showCampaignInvitation();
    [[nodiscard]] bool isPromptOpen() const { return _open; }

private:
    void _monitorChanged();
    void _closePrompt();
    [[nodiscard]] bool _mayPrompt() const;

    QPointer<QWidget> _shell;
    QPointer<CampaignNotificationMonitor> _monitor;
    AuthSession &_session;
    QPointer<ActiveStoreCubit> _activeStore;
    AppRouter &_router;
    bool _open = false;
    std::optional<quint64> _promptGeneration;
    QPointer<ModalSurface> _prompt;
};

} // namespace velmora
