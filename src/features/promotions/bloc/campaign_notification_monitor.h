#pragma once

#include "features/promotions/bloc/campaign_updates.h"
#include "features/promotions/domain/campaign.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class ActiveStoreCubit;
class AppNotificationService;
class AuthSession;
class CampaignRepository;
class Completion;
class PreferenceStore;

struct CampaignMonitorOptions {
    std::chrono::milliseconds period{45000};
    // A notification the platform never reports as shown ends the pass, so a refresh
    // can never hang on it.
    std::chrono::milliseconds showTimeout{10000};
    int maxNoticePages = 4;
};

// Watches the platform's campaign activity for the signed-in user while the program runs.
// Every period, and whenever the session or the active store moves, one pass fetches the
// invitation to prompt about, the active store's unseen count and the notices since the
// last one shown, which become desktop notifications whose tap opens the invitation.
// Nothing of it ever reaches the user as an error: the next pass tries again.
class CampaignNotificationMonitor final : public QObject {
    Q_OBJECT
public:
    using Options = CampaignMonitorOptions;

    static constexpr const char *kCursorKeyPrefix = "campaign_notice_cursor:";

    CampaignNotificationMonitor(CampaignRepository &repository, AuthSession &session, ActiveStoreCubit &activeStore,
                                AppNotificationService &notifications, PreferenceStore &preferences,
                                Options options = Options(), QObject *parent = nullptr);
    ~CampaignNotificationMonitor() override;

    void start();
    void stop();
    // Runs a pass, or joins the one in progress. Never fails.
    QCoro::Task<void> refresh();
    // The current attention, handed out at most once per attention key and session.
    [[nodiscard]] std::optional<CampaignAttention> claimPrompt();

    [[nodiscard]] const std::optional<QString> &sessionKey() const { return _sessionKey; }
    [[nodiscard]] quint64 generation() const { return _generation; }
    [[nodiscard]] int unseenCount() const { return _unseenCount; }
    [[nodiscard]] const std::optional<CampaignAttention> &attention() const { return _attention; }
    [[nodiscard]] bool isStarted() const { return _started; }
    [[nodiscard]] CampaignUpdates &updates() { return _updates; }

    // The notification payload of one notice, as the tap handler reads it back.
    [[nodiscard]] static QString payloadFor(const CampaignNotice &notice);

Q_SIGNALS:
    void changed();

private:
    void _sessionChanged();
    void _onStoreState();
    [[nodiscard]] bool _switching() const;
    [[nodiscard]] bool _isCurrent(quint64 g) const { return _generation == g; }
    static QCoro::Task<void> _runPass(QPointer<CampaignNotificationMonitor> self, QString key, quint64 g,
                                      std::shared_ptr<Completion> done);
    static QCoro::Task<void> _pass(QPointer<CampaignNotificationMonitor> self, QString key, quint64 g);
    static QCoro::Task<void> _attentionStep(QPointer<CampaignNotificationMonitor> self, quint64 g);
    static QCoro::Task<void> _noticesStep(QPointer<CampaignNotificationMonitor> self, QString key, quint64 g);

    CampaignRepository &_repository;
    QPointer<AuthSession> _session;
    QPointer<ActiveStoreCubit> _activeStore;
    AppNotificationService &_notifications;
    PreferenceStore &_preferences;
    Options _options;
    CampaignUpdates _updates;
    QTimer _timer;

    std::optional<QString> _sessionKey;
    quint64 _generation = 0;
    int _unseenCount = 0;
    std::optional<CampaignAttention> _attention;
    QSet<QString> _claimed;
    bool _started = false;
    std::shared_ptr<Completion> _running;
};

} // namespace velmora
