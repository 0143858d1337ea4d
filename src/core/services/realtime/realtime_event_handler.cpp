#include "core/services/realtime/realtime_event_handler.h"

#include "core/async/fire_and_forget.h"
#include "core/services/audio/order_audio_service.h"
#include "core/services/notification/app_notification_service.h"
#include "core/services/realtime/own_phone_orders.h"
#include "core/services/realtime/realtime_core.h"
#include "core/services/realtime/realtime_texts.h"
#include "core/services/websocket/signal_wait.h"
#include "core/utils/date_time_format.h"
#include "core/utils/digits.h"
#include "core/utils/error_info.h"
#include "core/utils/jalali.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <limits>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcHandler, "velmora.realtime.handler")

// A member in its text form; none when absent or null.
std::optional<QString> textForm(const Json &data, const char *key)
{
    const Json *value = member(data, key);
    if (!value || value->is_null())
        return std::nullopt;
    return jsonText(*value);
}

std::optional<QString> orderIdOf(const Json &data)
{
    if (std::optional<QString> id = textForm(data, "id"))
        return id;
    return textForm(data, "order_id");
}

// Runs one step of an alert: true when it succeeded, false (after logging) when it threw.
QCoro::Task<bool> guarded(QCoro::Task<void> step, QString what)
{
    try {
        co_await std::move(step);
        co_return true;
    } catch (...) {
        qCWarning(lcHandler).noquote() << what << "failed:" << describeException(std::current_exception()).text;
        co_return false;
    }
}

// A step that may already have thrown while being made.
QCoro::Task<bool> guardedCall(const std::function<QCoro::Task<void>()> &make, QString what)
{
    std::optional<QCoro::Task<void>> step;
    try {
        if (!make)
            throw AppError(QStringLiteral("not available"));
        step.emplace(make());
    } catch (...) {
        qCWarning(lcHandler).noquote() << what << "failed:" << describeException(std::current_exception()).text;
        return [](bool ok) -> QCoro::Task<bool> { co_return ok; }(false);
    }
    return guarded(std::move(*step), std::move(what));
}

void logFailure(const QString &label, const ErrorInfo &error)
{
    qCWarning(lcHandler).noquote() << label << "failed:" << error.text;
}

// Outside the coroutines: a logging category's local in a coroutine frame has no linkage.
void logOwnPhoneOrder(const QString &key)
{
    qCInfo(lcHandler).noquote() << "no alert for the phone order created here:" << key;
}

void logCaughtUp(const QString &key, bool upcomingPreOrder)
{
    if (upcomingPreOrder)
        qCInfo(lcHandler).noquote() << "no alert for a pre-order placed while the socket was away, its preparation starts later:" << key;
    else
        qCInfo(lcHandler).noquote() << "alerting an order placed while the socket was away:" << key;
}

void logPendingFailure(const QString &error)
{
    qCWarning(lcHandler).noquote() << "reading the pending orders failed:" << error;
}

void logCatchUpRetry(qint64 ms)
{
    qCInfo(lcHandler).noquote() << "reading the pending orders again in" << ms << "ms";
}

void logFirstListAfterFailures(qint64 store, bool knowsTheAsk)
{
    if (knowsTheAsk)
        qCInfo(lcHandler).noquote() << "the first pending list of store" << store
                                    << "came after failed reads: the orders the platform created since the first ask alert";
    else
        qCInfo(lcHandler).noquote() << "the first pending list of store" << store
                                    << "came after failed reads and the platform gave no time: every order on it alerts";
}

void logUnheard(qint64 store, qint64 intervalMs)
{
    qCWarning(lcHandler).noquote() << "the order events of store" << store
                                   << "do not reach the program: reading its pending orders every" << intervalMs << "ms";
}

void logHeardAgain(qint64 store)
{
    qCInfo(lcHandler).noquote() << "the order events of store" << store << "reach the program again";
}

// When the platform created the order: its time and how long a span the text leaves open (a
// display text "1403/09/27 14:05", Jalali or Gregorian, Latin or Persian digits, is a minute
// of this machine's time zone, as every time the program shows; an ISO 8601 text is as exact
// as it says). None when the text says neither.
struct CreatedAt {
    QDateTime at;
    qint64 spanMs = 0;
};

std::optional<CreatedAt> createdAtOf(const Json &data)
{
    const std::optional<QString> given = textForm(data, "created_at");
    if (!given)
        return std::nullopt;
    const QString text = toLatinDigits(given->trimmed());
    static const QRegularExpression shown(QStringLiteral(R"(^(\d{4})[/-](\d{1,2})[/-](\d{1,2})[ T]+(\d{1,2}):(\d{2})$)"));
    if (const QRegularExpressionMatch m = shown.match(text); m.hasMatch()) {
        const int year = m.captured(1).toInt();
        const int month = m.captured(2).toInt();
        const int day = m.captured(3).toInt();
        // No Gregorian year of a living order is below 1700, nor a Jalali one above it.
        const QDate date = year < 1700 ? QDate(year, month, day, jalaliCalendar()) : QDate(year, month, day);
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return CreatedAt{QDateTime(date, time), 60 * 1000};
    }
    const std::optional<QDateTime> exact = parseIsoDateTime(text);
    if (!exact || !exact->isValid())
        return std::nullopt;
    // As exact as the text: a date alone is a whole day, hours and minutes a minute.
    static const QRegularExpression seconds(QStringLiteral(R"([Tt ]\d\d:?\d\d:?\d\d)"));
    static const QRegularExpression minutes(QStringLiteral(R"([Tt ]\d\d:?\d\d)"));
    const qint64 span = text.contains(seconds) ? 1000 : text.contains(minutes) ? 60 * 1000 : 24 * 3600 * 1000;
    return CreatedAt{*exact, span};
}

// Whether the platform surely created the order before `moment` (its own time).
bool createdBefore(const Json &data, const QDateTime &moment)
{
    const std::optional<CreatedAt> created = createdAtOf(data);
    return created && created->at.addMSecs(created->spanMs) <= moment;
}

// The duplicate window's memory of one event name for one order.
QString recentEventKey(RealtimeEventType type, const QString &orderKey)
{
    return realtimeEventTypeName(type) + QLatin1Char(':') + orderKey;
}

constexpr RealtimeEventType kNewOrderTypes[] = {RealtimeEventType::newOrder, RealtimeEventType::orderPlaced,
                                                RealtimeEventType::orderConfirm, RealtimeEventType::phoneOrderPlaced};

} // namespace

std::chrono::milliseconds defaultCatchUpRetryDelay(int failures)
{
    using namespace std::chrono;
    const int doublings = std::clamp(failures - 1, 0, 5);
    return std::min<milliseconds>(seconds(1) * (1 << doublings), seconds(30));
}

RealtimeEventHandler::RealtimeEventHandler(RealtimeEventSource &core, OrderAudioService &audio,
                                           AppNotificationService &notifications, RealtimeEventHandlerOptions options,
                                           QObject *parent)
    : QObject(parent)
    , _core(core)
    , _audio(audio)
    , _notifications(notifications)
    , _options(std::move(options))
{
    if (!_options.hasBanner)
        _options.hasBanner = _options.showBanner ? std::function<bool()>([] { return true; }) : &WindowsOrderBanner::isAttached;
    if (!_options.showBanner)
        _options.showBanner = [](OrderBannerRequest request) { return WindowsOrderBanner::show(std::move(request)); };
    if (!_options.dismissBanner)
        _options.dismissBanner = [] { return WindowsOrderBanner::dismiss(); };
    if (!_options.emitUiEvent)
        _options.emitUiEvent = [](const RealtimeUIEvent &event) { RealtimeUIEvents::emit(event); };
    if (!_options.now)
        _options.now = systemClock();
    if (!_options.elapsed)
        _options.elapsed = steadyElapsed();
    if (!_options.catchUpRetryDelay)
        _options.catchUpRetryDelay = defaultCatchUpRetryDelay;
    _unheardTimer.setInterval(_options.unheardStoreReadInterval);
    connect(&_unheardTimer, &QTimer::timeout, this, &RealtimeEventHandler::_onUnheardTick);
    if (!_options.startSource) {
        if (auto *realtimeCore = qobject_cast<RealtimeCore *>(&core)) {
            QPointer<RealtimeCore> guard(realtimeCore);
            _options.startSource = [guard]() -> QCoro::Task<void> {
                if (!guard)
                    throw AppError(QStringLiteral("the realtime core is gone"));
                return guard->init();
            };
        }
    }
}

RealtimeEventHandler::~RealtimeEventHandler()
{
    _initialized = false;
    ++_generation;
    std::exchange(_sessionEnd, nullptr)->finish();
}

void RealtimeEventHandler::init()
{
    if (_initialized)
        return;
    _initialized = true;
    ++_generation;
    // Listening first: the source may deliver as soon as it runs.
    _subscriptions = {
        connect(&_core, &RealtimeEventSource::orderStream, this, &RealtimeEventHandler::_dispatch),
        // The orders placed before the first connection had no channel to come by.
        connect(&_core, &RealtimeEventSource::firstConnection, this, [this] { _requestRead(false); }),
        // Nor had those of a store whose channel was joined only after a failed try.
        connect(&_core, &RealtimeEventSource::storeChannelRecovered, this,
                [this](qint64 store) {
                    if (!_options.activeStore || _options.activeStore() == store)
                        _requestRead(false);
                }),
    };
    if (_options.startSource)
        fireAndForget(_options.startSource(), QStringLiteral("starting the realtime core"), logFailure);
    // The store this session starts on may be one an earlier session of the owner read: what
    // came since is news. A session that starts before its store is settled reads nothing
    // here; the store, once settled, is read then.
    const std::optional<qint64> store = _options.activeStore ? _options.activeStore() : std::nullopt;
    const std::optional<qint64> owner = _currentOwner();
    if (store && owner)
        _followed = std::make_pair(*owner, *store);
    _requestRead(false);
    _unheardTimer.start();
}

void RealtimeEventHandler::_onUnheardTick()
{
    if (!_initialized || !_options.activeStore || !_options.pendingOrders)
        return;
    const std::optional<qint64> store = _options.activeStore();
    if (!store || _core.hearsStore(*store)) {
        if (_unheardStore && _unheardStore == store)
            logHeardAgain(*store);
        _unheardStore.reset();
        return;
    }
    if (_unheardStore != store) {
        _unheardStore = store;
        logUnheard(*store, qint64(_unheardTimer.interval()));
    }
    _requestRead(false);
}

void RealtimeEventHandler::readPendingOrders()
{
    _requestRead(false);
}

void RealtimeEventHandler::onActiveStoreChanged()
{
    if (!_initialized || !_options.activeStore)
        return;
    const std::optional<qint64> store = _options.activeStore();
    const std::optional<qint64> owner = _currentOwner();
    if (!store || !owner)
        return;
    const std::pair<qint64, qint64> settled{*owner, *store};
    if (_followed == settled)
        return;
    _followed = settled;
    _requestRead(false);
}

bool RealtimeEventHandler::hasListedStore(qint64 storeId) const
{
    const std::optional<qint64> owner = _currentOwner();
    const auto it = owner ? _heard.constFind(*owner) : _heard.constEnd();
    return it != _heard.constEnd() && it->listedStores.contains(storeId);
}

std::optional<qint64> RealtimeEventHandler::_currentOwner() const
{
    if (!_options.owner)
        return qint64(0);
    return _options.owner();
}

RealtimeEventHandler::HeardOrders &RealtimeEventHandler::_heardBy(std::optional<qint64> owner)
{
    constexpr qint64 unknown = std::numeric_limits<qint64>::min();
    if (!owner)
        return _heard[unknown];
    if (auto it = _heard.find(unknown); it != _heard.end()) {
        const HeardOrders meanwhile = std::move(*it);
        _heard.erase(it);
        HeardOrders &heard = _heard[*owner];
        heard.orders.unite(meanwhile.orders);
        for (auto ask = meanwhile.asked.cbegin(); ask != meanwhile.asked.cend(); ++ask)
            if (!heard.listedStores.contains(ask.key()) && !heard.asked.contains(ask.key()))
                heard.asked.insert(ask.key(), ask.value());
    }
    return _heard[*owner];
}

void RealtimeEventHandler::_noteAsk(std::optional<qint64> owner, qint64 store)
{
    HeardOrders &heard = _heardBy(owner);
    if (!heard.listedStores.contains(store) && !heard.asked.contains(store))
        heard.asked.insert(store, FirstAsk{_options.elapsed(), std::nullopt, false, std::nullopt});
}

RealtimeEventHandler::FirstAsk *RealtimeEventHandler::_firstAsk(std::optional<qint64> owner, qint64 store)
{
    // Asked while no owner was known: the first owner known took that ask over.
    HeardOrders &heard = _heardBy(owner ? owner : _currentOwner());
    const auto it = heard.asked.find(store);
    return it == heard.asked.end() ? nullptr : &*it;
}

void RealtimeEventHandler::_noteUntaken(std::optional<qint64> owner, qint64 store, const PendingOrders *list,
                                        std::optional<QDateTime> answeredAt)
{
    FirstAsk *ask = _firstAsk(owner, store);
    if (!ask)
        return;
    if (list && list->storeId == store && !ask->unanswered && !ask->firstList) {
        QSet<QString> waiting;
        for (const Json &data : list->orders)
            if (orderIdOf(data))
                waiting.insert(notificationKey(data));
        ask->firstList = std::move(waiting);
        return;
    }
    if (!ask->firstList)
        ask->unanswered = true;
    if (answeredAt && answeredAt->isValid() && !ask->platformTime)
        ask->platformTime = answeredAt->addMSecs(-(_options.elapsed() - ask->askedAt));
}

void RealtimeEventHandler::_requestRead(bool refreshed)
{
    if (!_initialized || !_options.pendingOrders)
        return;
    // One read at a time, in the order asked: the first read of a store must be the one whose
    // answer is taken first, or an order placed between two reads would count as listed.
    if (_reading) {
        _readAgain = true;
        _readAgainRefreshed = _readAgainRefreshed && refreshed;
        return;
    }
    _reading = true;
    fireAndForget(_readLoop(QPointer<RealtimeEventHandler>(this), _generation, refreshed),
                  QStringLiteral("reading the pending orders"), logFailure);
}

bool RealtimeEventHandler::_sameSession(const QPointer<RealtimeEventHandler> &self, quint64 generation)
{
    return self && self->_initialized && self->_generation == generation;
}

QCoro::Task<void> RealtimeEventHandler::_readLoop(QPointer<RealtimeEventHandler> self, quint64 generation, bool refreshed)
{
    const auto read = self->_options.pendingOrders;
    for (int failures = 0;;) {
        // The store this read asks for, as the read itself finds it.
        const std::optional<qint64> owner = self->_currentOwner();
        const std::optional<qint64> store = self->_options.activeStore ? self->_options.activeStore() : std::nullopt;
        if (store)
            self->_noteAsk(owner, *store);
        std::optional<PendingOrders> pending;
        std::optional<QDateTime> failedAnswerAt;
        bool failed = false;
        try {
            pending = co_await read();
        } catch (const PendingOrdersUnread &unread) {
            failed = true;
            failedAnswerAt = unread.answeredAt;
            logPendingFailure(unread.text());
        } catch (...) {
            failed = true;
            logPendingFailure(describeException(std::current_exception()).text);
        }
        if (!self)
            co_return;
        const bool sameSession = _sameSession(self, generation);
        if (sameSession && pending) {
            try {
                self->_apply(*pending, generation, !refreshed);
            } catch (...) {
                logPendingFailure(describeException(std::current_exception()).text);
            }
        }
        // A first ask whose list was not taken (it failed, was dropped across a change of
        // store, came after the session's end or before the owner was known) leaves the
        // orders that came since unheard: the store's first list taken later alerts them.
        if (store)
            self->_noteUntaken(owner, *store, pending ? &*pending : nullptr, pending ? pending->answeredAt : failedAnswerAt);
        if (!sameSession)
            co_return; // the session's end has reset the reading
        const bool again = std::exchange(self->_readAgain, false);
        if (again)
            refreshed = std::exchange(self->_readAgainRefreshed, true);
        if (!failed) {
            failures = 0;
            if (again)
                continue;
            break;
        }
        const std::chrono::milliseconds delay = self->_options.catchUpRetryDelay(++failures);
        logCatchUpRetry(delay.count());
        const std::shared_ptr<Completion> sessionEnd = self->_sessionEnd;
        co_await sleepUnless(delay, sessionEnd);
        if (!_sameSession(self, generation))
            co_return;
        // What asked for the failed read may have met the same failure in its refresh.
        refreshed = false;
    }
    self->_reading = false;
}

bool RealtimeEventHandler::_takeFirstList(HeardOrders &heard, const PendingOrders &pending)
{
    heard.listedStores.insert(pending.storeId);
    const std::optional<FirstAsk> ask =
        heard.asked.contains(pending.storeId) ? std::optional<FirstAsk>(heard.asked.take(pending.storeId)) : std::nullopt;
    // The answer to the first ask: what the owner has on the lists already, nothing is news.
    if (!ask || (!ask->unanswered && !ask->firstList)) {
        for (const Json &data : pending.orders)
            if (orderIdOf(data))
                heard.orders.insert(notificationKey(data));
        return false;
    }
    // The first ask's own answer came but could not be taken: it told what was waiting.
    if (ask->firstList) {
        heard.orders.unite(*ask->firstList);
        return true;
    }
    // The first ask got no list: only what the platform created before that ask was waiting,
    // by the platform's own clock (the two machines' clocks need not agree). What it cannot
    // tell alerts.
    std::optional<QDateTime> asked = ask->platformTime;
    if (!asked && pending.answeredAt && pending.answeredAt->isValid())
        asked = pending.answeredAt->addMSecs(-(_options.elapsed() - ask->askedAt));
    logFirstListAfterFailures(pending.storeId, asked.has_value());
    if (asked)
        for (const Json &data : pending.orders)
            if (orderIdOf(data) && createdBefore(data, *asked))
                heard.orders.insert(notificationKey(data));
    return true;
}

void RealtimeEventHandler::_apply(const PendingOrders &pending, quint64 generation, bool refresh)
{
    const std::optional<qint64> owner = _currentOwner();
    // The orders heard are the owner's: a list read while no owner is known is read again
    // once the session settles.
    if (!owner)
        return;
    HeardOrders &heard = _heardBy(owner);
    if (!heard.listedStores.contains(pending.storeId) && !_takeFirstList(heard, pending))
        return;
    const QDateTime now = _options.now();
    const qint64 nowMs = _options.elapsed();
    for (const Json &data : pending.orders) {
        const std::optional<QString> orderId = orderIdOf(data);
        if (!orderId || orderId->isEmpty())
            continue;
        const QString key = notificationKey(data);
        if (heard.orders.contains(key))
            continue;
        heard.orders.insert(key);
        // The order's own event may still come late: within the window it is a repeat, whichever
        // new-order name it carries.
        for (RealtimeEventType type : kNewOrderTypes)
            _recentEvents.insert(recentEventKey(type, key), nowMs);
        logCaughtUp(key, isUpcomingPreOrder(data, now));
        if (refresh)
            _emit(RealtimeUIEventType::refreshOrders, data);
        fireAndForget(_alert(QPointer<RealtimeEventHandler>(this), data, generation,
                             textForm(data, "source") == QStringLiteral("phone")),
                      QStringLiteral("the new-order alert"), logFailure);
    }
}

QCoro::Task<void> RealtimeEventHandler::dispose()
{
    return _dispose(QPointer<RealtimeEventHandler>(this));
}

QCoro::Task<void> RealtimeEventHandler::_dispose(QPointer<RealtimeEventHandler> self)
{
    self->_initialized = false;
    ++self->_generation;
    for (const QMetaObject::Connection &subscription : std::as_const(self->_subscriptions))
        disconnect(subscription);
    self->_subscriptions.clear();
    self->_recentEvents.clear();
    // The orders heard stay: the owner's next session hears what came since.
    self->_followed.reset();
    std::exchange(self->_sessionEnd, std::make_shared<Completion>())->finish();
    self->_unheardTimer.stop();
    self->_unheardStore.reset();
    self->_reading = false;
    self->_readAgain = false;
    self->_readAgainRefreshed = true;
    OrderAudioService &audio = self->_audio;
    const std::function<QCoro::Task<void>()> stopWarning = [&audio] { return audio.stopWarning(); };
    const QString stopping = QStringLiteral("stopping the warning sound");
    co_await guardedCall(stopWarning, stopping);
    if (!self)
        co_return;
    const std::function<QCoro::Task<void>()> dismiss = self->_options.dismissBanner;
    const QString dismissing = QStringLiteral("dismissing the order banner");
    co_await guardedCall(dismiss, dismissing);
}

void RealtimeEventHandler::_emit(RealtimeUIEventType type, const Json &data)
{
    try {
        _options.emitUiEvent(RealtimeUIEvent{type, data});
    } catch (...) {
        logFailure(QStringLiteral("a UI event"), describeException(std::current_exception()));
    }
}

void RealtimeEventHandler::_dispatch(const RealtimeEvent &event)
{
    if (!_initialized)
        return;
    switch (event.type) {
    case RealtimeEventType::orderStatusUpdated:
    case RealtimeEventType::orderChanged:
    case RealtimeEventType::orderCourierChanged:
    case RealtimeEventType::orderFulfillmentUpdated:
        _emit(RealtimeUIEventType::refreshOrders, event.data);
        return;
    case RealtimeEventType::connectionRestored:
        _emit(RealtimeUIEventType::refreshOrders, event.data);
        // The events of the orders placed meanwhile are lost: the pending list tells them.
        _requestRead(true);
        return;
    case RealtimeEventType::newOrder:
    case RealtimeEventType::orderPlaced:
    case RealtimeEventType::orderConfirm:
    case RealtimeEventType::phoneOrderPlaced:
        if (orderIdOf(event.data))
            _heardBy(_currentOwner()).orders.insert(notificationKey(event.data));
        if (_isDuplicate(event))
            return;
        // Every new order reaches the orders page at once, banner or not (the page's own
        // coalescing absorbs the extra loads).
        _emit(RealtimeUIEventType::refreshOrders, event.data);
        fireAndForget(_alert(QPointer<RealtimeEventHandler>(this), event.data, _generation,
                             event.type == RealtimeEventType::phoneOrderPlaced),
                      QStringLiteral("the new-order alert"), logFailure);
        return;
    }
}

bool RealtimeEventHandler::_isDuplicate(const RealtimeEvent &event)
{
    const std::optional<QString> orderId = orderIdOf(event.data);
    if (!orderId || orderId->isEmpty())
        return false;
    const qint64 nowMs = _options.elapsed();
    const qint64 windowMs = _options.duplicateWindow.count();
    for (auto it = _recentEvents.begin(); it != _recentEvents.end();) {
        if (nowMs - it.value() >= windowMs)
            it = _recentEvents.erase(it);
        else
            ++it;
    }
    const QString key = recentEventKey(event.type, notificationKey(event.data));
    if (_recentEvents.contains(key))
        return true;
    _recentEvents.insert(key, nowMs);
    return false;
}

QString RealtimeEventHandler::notificationKey(const Json &data)
{
    QString orderId;
    if (const std::optional<QString> id = orderIdOf(data))
        orderId = *id;
    else {
        using namespace std::chrono;
        orderId = QStringLiteral("event-")
                  + QString::number(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    }
    return textForm(data, "store_id").value_or(QString()) + QLatin1Char(':')
           + textForm(data, "source").value_or(QStringLiteral("online")) + QLatin1Char(':') + orderId;
}

bool RealtimeEventHandler::isUpcomingPreOrder(const Json &data, const QDateTime &now)
{
    if (textForm(data, "delivery_method") != QStringLiteral("pre_order"))
        return false;
    const std::optional<QString> startsAt = textForm(data, "preparation_starts_at");
    if (!startsAt)
        return false;
    const std::optional<QDateTime> moment = parseIsoDateTime(*startsAt);
    return moment && now < *moment;
}

QCoro::Task<void> RealtimeEventHandler::_alert(QPointer<RealtimeEventHandler> self, Json data, quint64 generation,
                                               bool phoneOrder)
{
    if (isUpcomingPreOrder(data, self->_options.now()))
        co_return;
    // The announcement of a phone order can come before the answer to this client's own
    // create: only once no create is on its way is it known whose order it is.
    if (QPointer<OwnPhoneOrders> own = self->_options.ownPhoneOrders; phoneOrder && own) {
        co_await own->settled();
        if (!self || !own)
            co_return;
        const std::optional<QString> orderId = orderIdOf(data);
        if (orderId && own->isOwn(textForm(data, "store_id").value_or(QString()), *orderId)) {
            logOwnPhoneOrder(notificationKey(data));
            co_return;
        }
    }

    // Every step is a named value: g++ 12 mishandles temporaries inside co_await expressions.
    OrderAudioService &audio = self->_audio;
    const std::function<QCoro::Task<void>()> play = [&audio] { return audio.playNewOrder(); };
    const QString sound = QStringLiteral("the new-order sound");
    co_await guardedCall(play, sound);
    if (!self || !self->_initialized || self->_generation != generation)
        co_return;

    if (self->_options.hasBanner()) {
        OrderBannerRequest request;
        request.orderId = notificationKey(data);
        request.title = realtime_texts::title;
        request.storeName = textForm(data, "store_name").value_or(QString());
        request.body = realtime_texts::bannerBody;
        request.eventData = data;
        const auto showBanner = self->_options.showBanner;
        const std::function<QCoro::Task<void>()> show = [showBanner, request] { return showBanner(request); };
        const QString banner = QStringLiteral("the order banner");
        const bool shown = co_await guardedCall(show, banner);
        if (shown || !self)
            co_return;
    }

    self->_emit(RealtimeUIEventType::newOrder, data);
    const QString body = textForm(data, "source") == QStringLiteral("phone") ? realtime_texts::phoneOrderNotificationBody
                                                                             : realtime_texts::orderNotificationBody;
    AppNotificationService &notifications = self->_notifications;
    const std::function<QCoro::Task<void>()> notify = [&notifications, body] {
        return notifications.show(body, realtime_texts::title);
    };
    const QString notification = QStringLiteral("the new-order notification");
    co_await guardedCall(notify, notification);
}

} // namespace velmora
