/*
 * Keeps one background pass at a time running over attention, unseen count and notices. The timer,
 * a changed session and a settled store all lead to refresh(), which starts _runPass or waits for
 * the pass in progress. start() has to come first, because the session key that refresh() needs is
 * set only through it. _generation ties the answers together: stop() and a new session key raise
 * it, and a coroutine that resumes with an older number drops what it fetched. The coroutines are
 * static and hold a QPointer, so they may outlive the monitor.
 */
#include "features/promotions/bloc/campaign_notification_monitor.h"

#include "core/async/completion.h"
#include "core/async/fire_and_forget.h"
#include "core/async/timeout.h"
#include "core/platform/preference_store.h"
#include "core/services/notification/app_notification_service.h"
#include "core/session/auth_session.h"
#include "core/session/permission_keys.h"
#include "core/utils/error_info.h"
#include "features/promotions/domain/campaign_repository.h"
#include "features/stores/bloc/active_store_cubit.h"

#include <QDebug>
#include <QLoggingCategory>

#include <limits>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(lcMonitor, "velmora.campaigns.monitor")

// Outside the coroutines: the logging macros' holder type may not live in a coroutine frame.
void logUnshown(qint64 noticeId, const QString &why)
{
    qCWarning(lcMonitor).noquote() << "campaign notice" << noticeId << "could not be shown:" << why;
}

} // namespace

CampaignNotificationMonitor::CampaignNotificationMonitor(CampaignRepository &repository, AuthSession &session,
                                                         ActiveStoreCubit &activeStore,
                                                         AppNotificationService &notifications,
                                                         PreferenceStore &preferences, Options options, QObject *parent)
    : QObject(parent)
    , _repository(repository)
    , _session(&session)
    , _activeStore(&activeStore)
    , _notifications(notifications)
    , _preferences(preferences)
    , _options(options)
{
    _timer.setInterval(_options.period);
    connect(&_timer, &QTimer::timeout, this, [this] { fireAndForget(refresh(), QStringLiteral("campaigns.monitor-tick")); });
}

CampaignNotificationMonitor::~CampaignNotificationMonitor()
{
    // Passes still on their way see the raised generation, or a dead pointer, and stop.
    const QSignalBlocker quiet(this);
    // stop() emits changed(), and the blocker above keeps listeners from being called by an object
    // that is being destroyed.
    stop();
}

// Ids are written as JSON strings, not numbers: notice 12 of invitation 7 gives
// "notification_id":"12" and "invitation_id":"7".
QString CampaignNotificationMonitor::payloadFor(const CampaignNotice &notice)
{
    Json payload = Json::object();
    payload["type"] = "timed_discount_campaign";
    payload["notification_id"] = std::to_string(notice.id);
    payload["invitation_id"] = std::to_string(notice.invitationId);
    payload["store_id"] = std::to_string(notice.storeId);
    return QString::fromUtf8(dumpJson(payload));
}

void CampaignNotificationMonitor::start()
{
    // A second start would connect the signals twice, and each change would then be handled twice.
    if (_started)
        return;
    _started = true;
    if (_session)
        connect(_session, &AuthSession::changed, this, &CampaignNotificationMonitor::_sessionChanged);
    if (_activeStore)
        connect(_activeStore, &CubitBase::changed, this, &CampaignNotificationMonitor::_onStoreState);
    _timer.start();
    // Takes up a session that already exists, so the first pass does not wait a whole period for
    // the timer.
    _sessionChanged();
}

void CampaignNotificationMonitor::stop()
{
    // A pass in progress is not cancelled; it finds its number outdated and ends. _running is left
    // to it as well: after a quick restart refresh() joins the old pass, and _runPass then starts
    // one for the new session.
    ++_generation;
    _timer.stop();
    if (_activeStore)
        disconnect(_activeStore, nullptr, this, nullptr);
    if (_started && _session)
        disconnect(_session, nullptr, this, nullptr);
    _sessionKey.reset();
    _started = false;
    _attention.reset();
    _unseenCount = 0;
    _claimed.clear();
    Q_EMIT changed();
}

bool CampaignNotificationMonitor::_switching() const
{
    return _activeStore && _activeStore->state().isSwitchLoading;
}

// The key is the role and the user id, such as "owner:7", and is empty without a token, a user or
// the promotions permission. It also names the stored notice cursor, so each user and role
// continues from its own place.
void CampaignNotificationMonitor::_sessionChanged()
{
    std::optional<QString> key;
    if (_session && _session->hasToken()) {
        const std::shared_ptr<const User> &user = _session->user();
        if (user && user->can(permission_keys::promotions))
            key = user->role + QLatin1Char(':') + QString::number(user->id);
    }
    // A session signal that leaves user and permission as they were must not clear the claimed
    // prompts or outdate the running pass.
    if (key == _sessionKey)
        return;
    _sessionKey = key;
    ++_generation;
    _unseenCount = 0;
    _attention.reset();
    _claimed.clear();
    Q_EMIT changed();
    if (_sessionKey)
        fireAndForget(refresh(), QStringLiteral("campaigns.monitor-session"));
}

void CampaignNotificationMonitor::_onStoreState()
{
    // While the store switches, the old count is hidden at once and no request is made; the state
    // change that ends the switch starts the refresh.
    if (_switching()) {
        if (_unseenCount != 0) {
            _unseenCount = 0;
            Q_EMIT changed();
        }
        return;
    }
    fireAndForget(refresh(), QStringLiteral("campaigns.monitor-store"));
}

QCoro::Task<void> CampaignNotificationMonitor::refresh()
{
    if (!_sessionKey || _switching())
        co_return;
    if (!_running) {
        auto done = std::make_shared<Completion>();
        // Set before the pass starts: a QCoro task runs at once up to its first suspension, and a
        // pass that ended right there must find its own completion here to clear it.
        _running = done;
        fireAndForget(_runPass(QPointer<CampaignNotificationMonitor>(this), *_sessionKey, _generation, done),
                      QStringLiteral("campaigns.monitor-pass"));
    }
    // The local copy keeps the completion alive for this waiter after the pass has cleared
    // _running.
    const std::shared_ptr<Completion> running = _running;
    co_await Completion::wait(running);
}

QCoro::Task<void> CampaignNotificationMonitor::_runPass(QPointer<CampaignNotificationMonitor> self, QString key,
                                                        quint64 g, std::shared_ptr<Completion> done)
{
    try {
        co_await _pass(self, key, g);
    } catch (const std::exception &e) {
        qWarning().noquote() << "campaign monitor: pass failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "campaign monitor: pass failed";
    }
    // Cleared before finish(), so a waiter that resumes and calls refresh() again gets a new pass
    // instead of joining the finished one.
    if (self && self->_running == done)
        self->_running.reset();
    done->finish();
    // The pass belonged to an older session: the current one gets its own.
    if (self && self->_started && self->_sessionKey && self->_generation != g)
        fireAndForget(self->refresh(), QStringLiteral("campaigns.monitor-again"));
}

// An answer that succeeds but holds no attention clears the stored one, while a failed or outdated
// answer leaves it alone.
QCoro::Task<void> CampaignNotificationMonitor::_attentionStep(QPointer<CampaignNotificationMonitor> self, quint64 g)
{
    try {
        const ApiResult<std::optional<CampaignAttention>> result = co_await self->_repository.attention();
        if (!self || !self->_isCurrent(g) || !result.isSuccess || !result.data)
            co_return;
        self->_attention = *result.data;
        Q_EMIT self->changed();
    } catch (...) {
        // The attention stays as it was.
    }
}

QCoro::Task<void> CampaignNotificationMonitor::_pass(QPointer<CampaignNotificationMonitor> self, QString key, quint64 g)
{
    // Started first, awaited last.
    QCoro::Task<void> attention = _attentionStep(self, g);

    bool goOn = true;
    const std::optional<Store> active = self->_activeStore ? self->_activeStore->state().active : std::nullopt;
    if (active) {
        // A store change does not raise the generation, so the id is noted before the request and
        // compared after it. A count for store 3 is dropped if store 4 is active by then.
        const qint64 storeId = active->id;
        try {
            const ApiResult<CampaignPage> page = co_await self->_repository.list(1);
            if (!self || !self->_isCurrent(g)) {
                goOn = false;
            } else if (page.isSuccess && page.data) {
                const std::optional<Store> now = self->_activeStore ? self->_activeStore->state().active : std::nullopt;
                if (now && now->id == storeId && !self->_switching()) {
                    // The count is clamped to the int range: -2 becomes 0, and 5000000000 becomes
                    // 2147483647.
                    self->_unseenCount = int(qBound<qint64>(0, page.data->unseenCount, qint64(std::numeric_limits<int>::max())));
                    Q_EMIT self->changed();
                }
            }
        } catch (...) {
            // A thrown error skips the notices of this pass; an answer that merely reports failure
            // does not.
            goOn = false;
        }
    }
    if (goOn && self) {
        try {
            co_await _noticesStep(self, key, g);
        } catch (...) {
            // Ends quietly; the next pass reads the same cursor again.
        }
    }
    // Awaited on the early paths too, so the pass is not reported as finished while the attention
    // request still runs.
    co_await std::move(attention);
}

QCoro::Task<void> CampaignNotificationMonitor::_noticesStep(QPointer<CampaignNotificationMonitor> self, QString key,
                                                            quint64 g)
{
    const QString cursorKey = QString::fromLatin1(kCursorKeyPrefix) + key;
    // A user without a stored cursor starts at 0.
    qint64 cursor = self->_preferences.getInt(cursorKey).value_or(0);
    const int pages = self->_options.maxNoticePages;
    const std::chrono::milliseconds showTimeout = self->_options.showTimeout;
    for (int page = 0; page < pages; ++page) {
        const ApiResult<CampaignNotices> result = co_await self->_repository.notices(cursor);
        if (!self || !self->_isCurrent(g) || !result.isSuccess || !result.data)
            co_return;
        const CampaignNotices notices = *result.data;
        for (const CampaignNotice &notice : notices.notifications) {
            // The cursor stays fixed within a page: at cursor 40, ids 39 and 40 are skipped and 41
            // is shown.
            if (notice.id <= cursor)
                continue;
            if (!self->_isCurrent(g))
                co_return;
            // A notification that never reports ends the pass (TimeoutError, caught above).
            // One that fails outright (no notification server and no tray) is logged and
            // counted as handled: asking again would fail again, the cursor would never
            // move and the invitation lists would never hear of the notice.
            std::optional<ErrorInfo> failure;
            try {
                co_await withTimeout(self->_notifications.show(notice.body, notice.title, payloadFor(notice)),
                                     showTimeout);
            } catch (const TimeoutError &) {
                // Leaves before the cursor is written, so the next pass fetches this page again,
                // including notices already shown from it.
                throw;
            } catch (...) {
                failure = describeException(std::current_exception());
            }
            if (!self || !self->_isCurrent(g))
                co_return;
            if (failure)
                logUnshown(notice.id, failure->text);
            Q_EMIT self->_updates.invitationChanged(notice.invitationId);
        }
        // A cursor that does not advance would request the same page again until the page limit.
        if (notices.nextCursor <= cursor)
            co_return;
        // A cursor that was not written leaves the stored one: the next pass shows this page again.
        if (!self->_preferences.setInt(cursorKey, notices.nextCursor))
            co_return;
        if (!notices.hasMore)
            co_return;
        // With 40 stored and a next cursor of 60, the following request starts at 60. Pages beyond
        // maxNoticePages wait for the next pass, which resumes from the stored cursor.
        cursor = notices.nextCursor;
    }
}

// Hands out the attention and remembers its key, so a later pass that fetches the same attention
// does not prompt again. The remembered keys are dropped by stop() and by a new session key.
std::optional<CampaignAttention> CampaignNotificationMonitor::claimPrompt()
{
    if (!_sessionKey || _switching() || !_attention)
        return std::nullopt;
    const QString key = _attention->key();
    if (_claimed.contains(key))
        return std::nullopt;
    _claimed.insert(key);
    return _attention;
}

} // namespace velmora
