/*
 * Ties the simulator together: one HTTP server carries the API, the control endpoints and the
 * WebSocket upgrades, with a separate host for updates. Impl::handle() takes each request of the
 * HTTP server through control, logging, planned faults, scripted answers and finally the API
 * routes. Handlers and the public methods work on the same JSON data, and order and category
 * changes are announced through the pusher. The constructor loads data and registers routes,
 * start() opens the servers, and stop() closes them but keeps data, tokens and logs. The URLs hold
 * a usable port only between start() and stop().
 */
#include "owner_sim/simulator.h"

#include "impl.h"
#include "realtime.h"

#include <QCoreApplication>
#include <QUuid>
#include <QWebSocket>

#include <cstdio>

namespace owner_sim {

// Header names compare without regard to case, and the first match wins. An absent header and an
// empty one look the same.
QByteArray LoggedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// ---- Impl ------------------------------------------------------------------------------------

void Simulator::Impl::info(const QString &line) const
{
    std::fprintf(stderr, "[owner-sim] %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// A missing header or another scheme gives an empty token, which ownerOf() treats as not signed
// in.
QString Simulator::Impl::bearer(const HttpRequest &request)
{
    const QByteArray h = request.header("authorization");
    if (!h.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(h.mid(7)).trimmed();
}

std::optional<int> Simulator::Impl::ownerOf(const HttpRequest &request) const
{
    const QString token = bearer(request);
    auto it = data.tokens.constFind(token);
    if (token.isEmpty() || it == data.tokens.constEnd())
        return std::nullopt;
    return it.value();
}

Answer Simulator::Impl::unauthenticated() { return Answer::json({{"message", "Unauthenticated."}}, 401); }

// 0 stands for no active store: the owner is unknown or the field is not a number.
int Simulator::Impl::activeStoreOf(int ownerId)
{
    const Json *owner = data.owner(ownerId);
    return owner && (*owner)["active_store_id"].is_number() ? (*owner)["active_store_id"].get<int>() : 0;
}

// Wraps a handler so that it runs for signed-in owners and gets the store id. Token and store are
// looked up on each request, so a store switch shows from the next request on. The handler must
// cope with a store id of 0.
Handler Simulator::Impl::withActiveStore(std::function<Answer(const HttpRequest &, const Params &, int storeId)> f)
{
    return [this, f = std::move(f)](const HttpRequest &r, const Params &p) {
        const auto ownerId = ownerOf(r);
        if (!ownerId)
            return unauthenticated();
        return f(r, p, activeStoreOf(*ownerId));
    };
}

// Earlier tokens of the owner stay valid, so one owner can be signed in several times.
QString Simulator::Impl::issueToken(int ownerId)
{
    const QString token = QStringLiteral("sim_") + QUuid::createUuid().toString(QUuid::Id128)
                          + QUuid::createUuid().toString(QUuid::Id128).left(8);
    data.tokens.insert(token, ownerId);
    return token;
}

// Drops private keys at the top level only; nested values are copied as they are, unlike in
// publicView().
Json Simulator::Impl::userJson(const Json &owner) const
{
    Json user = Json::object();
    for (auto it = owner.begin(); it != owner.end(); ++it)
        if (!it.key().empty() && it.key()[0] != '_')
            user[it.key()] = it.value();
    return user;
}

Json Simulator::Impl::publicView(const Json &value) const
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            if (it.key().empty() || it.key()[0] != '_')
                out[it.key()] = publicView(it.value());
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &v : value)
            out.push_back(publicView(v));
        return out;
    }
    if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        if (s.rfind("{base}", 0) == 0)
            return ss(q->baseUrl().toString()) + s.substr(6);
    }
    return value;
}

// The pusher reports its frames here. The log keeps the full text; only the printed line is cut to
// 300 characters.
void Simulator::Impl::logFrame(LoggedFrame::Direction direction, const QString &socketId, const QString &text)
{
    LoggedFrame frame{direction, socketId, text, QDateTime::currentDateTime()};
    frames.append(frame);
    if (options.verbose)
        info(QStringLiteral("ws %1 %2 %3").arg(direction == LoggedFrame::Direction::In ? QStringLiteral("<-") : QStringLiteral("->"),
                                               socketId, text.left(300)));
    Q_EMIT q->frameLogged(frame);
}

namespace {

// The answer of the first of `keys` (the most particular first) with a fault set, counting its
// use down.
template <typename Key>
std::optional<ScriptedAnswer> takeFault(QHash<Key, Simulator::Impl::Fault> &faults, std::initializer_list<Key> keys)
{
    for (const Key &key : keys) {
        auto it = faults.find(key);
        // Skips to the next key, so a general fault still applies where the particular one is not
        // set.
        if (it == faults.end() || it->times == 0)
            continue;
        const ScriptedAnswer answer = it->answer;
        // A count of 2 goes to 1, then the entry is erased on the second use. A negative count is
        // left alone and lasts until removed. The answer is copied above because erasing destroys
        // the entry.
        if (it->times > 0 && --it->times == 0)
            faults.erase(it);
        return answer;
    }
    return std::nullopt;
}

} // namespace

// The body is parsed only once the request is known to be a channel authorisation and some fault
// is set.
std::optional<ScriptedAnswer> Simulator::Impl::takeAuthFault(const HttpRequest &request)
{
    if (authFaults.isEmpty() || request.method != "POST" || request.path != QLatin1String("/broadcasting/auth"))
        return std::nullopt;
    const Json body = parseBody(request);
    const QString channel = body.is_object() ? asText(body.value("channel_name", Json())) : QString();
    // The named channel comes first; the empty name stands for any channel.
    return takeFault(authFaults, {channel, QString()});
}

// Needs a signed-in owner, since the fault is chosen by active store. A request without a valid
// token uses up no fault and goes on to the ordinary route.
std::optional<ScriptedAnswer> Simulator::Impl::takePendingFault(const HttpRequest &request)
{
    if (pendingFaults.isEmpty() || request.method != "GET"
        || request.path != kOwnerApi + QStringLiteral("/orders/today/pending"))
        return std::nullopt;
    const std::optional<int> owner = ownerOf(request);
    if (!owner)
        return std::nullopt;
    // Store 0 is the entry for any store.
    return takeFault(pendingFaults, {activeStoreOf(*owner), 0});
}

// Answers one request, now or later from a timer. The responder is moved to whichever branch
// answers, so each branch that answers early has to return.
void Simulator::Impl::handle(const HttpRequest &request, HttpResponder responder)
{
    // Control requests leave before the log and the faults, so steering the simulator neither
    // shows up in requestLog() nor uses up a scripted answer.
    const bool isControl = request.path.startsWith(QStringLiteral("/__sim/"));
    if (isControl) {
        std::optional<Answer> answer = control.dispatch(request);
        if (!answer)
            answer = Answer::json({{"message", "Unknown control endpoint"}}, 404);
        responder.send(answer->status, answer->contentType, answer->body);
        return;
    }

    LoggedRequest logged{request.method, request.path, request.rawQuery, request.headers, request.body,
                         QDateTime::currentDateTime(), parseMultipart(request).value_or(QList<FormPart>())};
    // Logged before an answer is chosen, so requests that end in a fault, a delay or a dropped
    // connection are recorded too.
    requests.append(logged);
    if (options.verbose)
        info(QStringLiteral("%1 %2%3 %4").arg(QString::fromLatin1(request.method), request.path,
                                              request.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + request.rawQuery,
                                              QString::fromUtf8(request.body.left(300))));
    Q_EMIT q->requestLogged(logged);

    // Must have the same form as the key in pushAnswer(), such as "GET /api/owner/v4/stores". The
    // query is not part of it.
    const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    std::optional<ScriptedAnswer> chosen = takeAuthFault(request);
    if (!chosen)
        chosen = takePendingFault(request);
    // Testing chosen first leaves the queue untouched when a fault has already answered. Each
    // scripted answer is used once, in the order pushed.
    if (auto scriptedIt = scripted.find(key); !chosen && scriptedIt != scripted.end() && !scriptedIt->isEmpty()) {
        chosen = scriptedIt->takeFirst();
        if (scriptedIt->isEmpty())
            scripted.erase(scriptedIt);
    }
    if (chosen) {
        const ScriptedAnswer s = *chosen;
        // The lambda may run after handle() has returned, so it shares ownership of the responder
        // and holds its own copy of the answer.
        auto shared = std::make_shared<HttpResponder>(std::move(responder));
        auto finish = [s, shared] {
            // Dropping wins over trickling, and trickling over a plain send.
            if (s.drop)
                shared->drop();
            else if (s.trickleMs > 0)
                shared->trickle(s.status, s.contentType, s.body, s.headers, s.trickleMs);
            else
                shared->send(s.status, s.body.isEmpty() && s.contentType == "application/json" ? QByteArray() : s.contentType,
                             s.body, s.headers);
        };
        // With q as the context, Qt cancels the call if the simulator is destroyed first.
        if (s.delayMs > 0)
            QTimer::singleShot(s.delayMs, q, finish);
        else
            finish();
        return;
    }

    std::optional<Answer> answer = api.dispatch(request);
    if (!answer) {
        // A path known under another method gives 405, an unknown path 404.
        answer = api.hasPath(request.path) ? Answer::json({{"message", "The method is not supported for this route."}}, 405)
                                           : Answer::json({{"message", "Not Found"}}, 404);
    }
    // The handler has already run, so its changes to the data are in place at once and only the
    // answer is late. Scripted answers and faults use their own delayMs instead.
    if (options.latencyMs > 0) {
        auto shared = std::make_shared<HttpResponder>(std::move(responder));
        const Answer a = *answer;
        QTimer::singleShot(options.latencyMs, q, [shared, a] { shared->send(a.status, a.contentType, a.body); });
        return;
    }
    responder.send(answer->status, answer->contentType, answer->body);
}

// Arms the timer for one order after a random wait. bounded() leaves out its upper limit and needs
// it above the lower one, hence low + 1: limits of 500 and 500 always give 500 ms.
void Simulator::Impl::scheduleDemoOrder()
{
    const int low = std::max(1, options.demoMinMs);
    const int high = std::max(low + 1, options.demoMaxMs);
    demoTimer.start(QRandomGenerator::global()->bounded(low, high));
}

// The event carries a short summary, not the full order. The order must have "id" and "_store_id";
// the other fields fall back to defaults, and the preparation time is sent only when present.
Json Simulator::Impl::orderEventPayload(const Json &order) const
{
    Json payload = {{"id", order["id"]},
                    {"order_id", order["id"]},
                    {"store_id", order["_store_id"]},
                    {"source", order.value("source", "online")},
                    {"store_name", order.value("store_name", "")},
                    {"status", order.value("status", "pending")},
                    {"delivery_method", order.value("delivery_method", "delivery")},
                    {"delivery_time", order.value("delivery_time", 20)}};
    if (order.contains("preparation_starts_at"))
        payload["preparation_starts_at"] = order["preparation_starts_at"];
    return payload;
}

// Builds an order, stores it and announces it on the store's private channel. Store 0 means the
// first owner's active store, or else the first store in the data. A store that does not exist
// gives null, with nothing stored or published.
Json Simulator::Impl::placeOrder(int storeId, const Json &overrides, const QString &source)
{
    if (storeId == 0) {
        const Json *o = data.db["owners"].empty() ? nullptr : &data.db["owners"][0];
        storeId = o && (*o)["active_store_id"].is_number() ? (*o)["active_store_id"].get<int>() : 0;
        if (storeId == 0 && !data.db["stores"].empty())
            storeId = data.db["stores"][0]["id"].get<int>();
    }
    if (!data.store(storeId))
        return nullptr;
    Json order = buildRandomOrder(*this, storeId, source.isEmpty() ? QStringLiteral("online") : source);
    // Overrides replace built fields, private ones included, and are applied before the event name
    // is chosen: a "source" of "phone" given here also makes it a phone order event.
    if (overrides.is_object())
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            order[it.key()] = it.value();
    // Growing the list can move its entries, so order pointers taken earlier must not be used
    // after this.
    data.db["orders"].push_back(order);
    const QString event = order.value("source", "online") == "phone" ? QStringLiteral("owner.phone-order.placed")
                                                                     : QStringLiteral("order.placed");
    pusher->publish(QStringLiteral("private-orders.%1").arg(storeId), event, orderEventPayload(order));
    info(QStringLiteral("order %1:%2 placed in store %3").arg(qs(order.value("source", "online")))
             .arg(order["id"].get<qint64>()).arg(storeId));
    return publicView(order);
}

// The stored version may be a number or text: 7 and "7" both give 8. A missing or unreadable one
// counts as 1 and gives 2. The new value is stored before it is published, so a client that reacts
// by reading finds it.
int Simulator::Impl::bumpCategoriesVersion()
{
    Json &cache = data.db["cache"];
    const int next = int(asInt(cache.value("categories_version", Json(1))).value_or(1)) + 1;
    cache["categories_version"] = next;
    pusher->publish(QStringLiteral("owner-catalog"), QStringLiteral("owner.categories.changed"),
                    {{"categories_version", next}});
    return next;
}

// ---- Simulator -------------------------------------------------------------------------------

Simulator::Simulator(Options options, QObject *parent) : QObject(parent), _impl(std::make_unique<Impl>())
{
    // Set first, because logging signals and base addresses go through q.
    _impl->q = this;
    _impl->options = std::move(options);
    _impl->fixedOtp = !_impl->options.otpCode.isEmpty();
    QString error;
    if (!_impl->data.load(_impl->options.dataFile, &error))
        _impl->info(QStringLiteral("seed not loaded: %1").arg(error));

    // Made here and not in start(), so publishing has a pusher to call even while the servers are
    // stopped.
    _impl->pusher = std::make_unique<PusherServer>(
        PusherServer::Config{_impl->options.appKey, _impl->options.appSecret, _impl->options.activityTimeoutSec,
                             _impl->options.pingIntervalMs},
        [impl = _impl.get()](LoggedFrame::Direction d, const QString &id, const QString &text) { impl->logFrame(d, id, text); });

    // Where two patterns of one router fit the same method and path, the one registered earlier
    // answers.
    registerAuthRoutes(*_impl);
    registerStoreRoutes(*_impl);
    registerOrderRoutes(*_impl);
    registerCatalogRoutes(*_impl);
    registerCampaignRoutes(*_impl);
    registerBroadcastingRoutes(*_impl);
    registerTileRoutes(*_impl);
    registerControlRoutes(*_impl);
    registerUpdateControlRoutes(*_impl);
    registerReportRoutes(*_impl);
    registerCommentRoutes(*_impl);
    registerFeedbackRoutes(*_impl);
    registerEmployeeRoutes(*_impl);
    registerPromotionRoutes(*_impl);

    // Single shot, because the handler arms it again with a new random wait.
    _impl->demoTimer.setSingleShot(true);
    connect(&_impl->demoTimer, &QTimer::timeout, this, [this] {
        // Mostly the active store, sometimes the other one, now and then a phone order.
        int storeId = 0;
        auto *rng = QRandomGenerator::global();
        const Json &owners = _impl->data.db["owners"];
        // One time in four a store is drawn from all of the first owner's, the active one
        // included. Otherwise storeId stays 0 and placeOrder() picks the active store. One order
        // in six is a phone order.
        if (!owners.empty() && rng->bounded(4) == 0) {
            const auto stores = _impl->data.storesOf(owners[0]["id"].get<int>());
            if (!stores.empty())
                storeId = (*stores[rng->bounded(int(stores.size()))])["id"].get<int>();
        }
        _impl->placeOrder(storeId, Json::object(), rng->bounded(6) == 0 ? QStringLiteral("phone") : QStringLiteral("online"));
        _impl->scheduleDemoOrder();
    });
}

// Closes the servers while _impl is still whole, as their callbacks use it.
Simulator::~Simulator() { stop(); }

// Returns the port, or 0 when either server fails to start. A second call while running changes
// nothing and returns the current port, whatever port is asked for.
quint16 Simulator::start(quint16 port)
{
    if (_impl->http)
        return _impl->port;
    _impl->http = std::make_unique<HttpServer>();
    _impl->http->setHandler([impl = _impl.get()](const HttpRequest &r, HttpResponder responder) {
        impl->handle(r, std::move(responder));
    });
    _impl->http->setUpgradeFilter([impl = _impl.get()](const HttpRequest &r) { return impl->pusher->upgradeDecision(r); });
    connect(_impl->http.get(), &HttpServer::webSocketConnected, this,
            [impl = _impl.get()](QWebSocket *socket) { impl->pusher->accept(socket); });
    _impl->port = _impl->http->listen(port);
    if (_impl->port == 0) {
        _impl->http.reset();
        return 0;
    }
    // Requests to the update host join the same log and signal but do not pass through handle(),
    // so scripted answers and latency do not apply to them.
    _impl->updates = std::make_unique<UpdateHost>([this](const LoggedRequest &logged) {
        _impl->requests.append(logged);
        Q_EMIT requestLogged(logged);
    });
    _impl->updates->setProgramFolder(_impl->options.updateProgramFolder);
    // Both servers run or neither does. Undoing the first one here also lets a later start() try
    // again, since it tests http.
    if (_impl->updates->start() == 0) {
        _impl->http->close();
        _impl->http.reset();
        _impl->updates.reset();
        _impl->port = 0;
        return 0;
    }
    if (_impl->options.demoOrders)
        _impl->scheduleDemoOrder();
    return _impl->port;
}

// Stops the timer first so that no demo order is placed during closing, then closes the HTTP
// server before dropping the sockets already accepted. Calling it twice, or before start(), does
// no harm.
void Simulator::stop()
{
    _impl->demoTimer.stop();
    _impl->updates.reset();
    if (_impl->http) {
        _impl->http->close();
        _impl->pusher->dropAll();
        _impl->http.reset();
    }
    _impl->port = 0;
}

quint16 Simulator::port() const { return _impl->port; }
QUrl Simulator::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_impl->port)); }
QUrl Simulator::apiBaseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/owner/").arg(_impl->port)); }
QUrl Simulator::socketUrl() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/app/").arg(_impl->port)); }
// This and the other update calls give an empty value or null JSON while the update host is not
// running.
QUrl Simulator::updateManifestUrl() const { return _impl->updates ? _impl->updates->manifestUrl() : QUrl(); }
QUrl Simulator::updateInstallerUrl() const { return _impl->updates ? _impl->updates->installerUrl() : QUrl(); }
QString Simulator::updatePublicKey() const { return _impl->updates ? _impl->updates->publicKeyBase64() : QString(); }
QString Simulator::updateCaFile() const { return _impl->updates ? _impl->updates->caFile() : QString(); }
Json Simulator::publishUpdate(const Json &request) { return _impl->updates ? _impl->updates->publish(request) : Json(); }
Json Simulator::setUpdateFault(const Json &request) { return _impl->updates ? _impl->updates->setFault(request) : Json(); }
QString Simulator::appKey() const { return _impl->options.appKey; }
QString Simulator::appSecret() const { return _impl->options.appSecret; }

// An empty code ends the fixed one, and otpCode() goes back to the codes kept per phone.
void Simulator::setOtpCode(const QString &code)
{
    _impl->options.otpCode = code;
    _impl->fixedOtp = !code.isEmpty();
}

// A fixed code holds for any phone. Without one, a phone that was sent no code gives an empty
// string, and an empty phone gives the first code in the container's order, which need not be the
// latest.
QString Simulator::otpCode(const QString &phone) const
{
    if (_impl->fixedOtp)
        return _impl->options.otpCode;
    if (!phone.isEmpty())
        return _impl->data.sentCodes.value(phone);
    return _impl->data.sentCodes.isEmpty() ? QString() : _impl->data.sentCodes.cbegin().value();
}

// Skips the code step and issues a token for the first owner; empty when the data has no owners.
QString Simulator::signIn()
{
    const Json &owners = _impl->data.db["owners"];
    return owners.empty() ? QString() : _impl->issueToken(owners[0]["id"].get<int>());
}

// Signs out all owners and employees at once. Open sockets and the rest of the data stay as they
// are.
void Simulator::expireToken()
{
    _impl->data.tokens.clear();
    _impl->data.employeeTokens.clear();
}

// Merges the fields into the owner, the first one when no phone is given. A null value is stored
// as null and does not remove the key. Returns false, with nothing changed, for an unknown owner
// or fields that are not an object.
bool Simulator::updateOwner(const Json &fields, const QString &phone)
{
    Json &owners = _impl->data.db["owners"];
    Json *owner = phone.isEmpty() ? (owners.empty() ? nullptr : &owners[0]) : _impl->data.ownerByPhone(phone);
    if (!owner || !fields.is_object())
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        (*owner)[it.key()] = it.value();
    return true;
}

void Simulator::setAppInfo(const Json &fields)
{
    Json &app = _impl->data.db["app"];
    if (!app.is_object())
        app = Json::object();
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            app[it.key()] = it.value();
}

void Simulator::setAuthStatusAsText(bool on) { _impl->authStatusAsText = on; }

Json Simulator::placeOrder(int storeId, const Json &overrides, const QString &source)
{
    return _impl->placeOrder(storeId, overrides, source);
}

Json Simulator::updateOrder(const QString &source, qint64 id, const Json &fields, const QString &event)
{
    return _impl->updateOrder(source, id, fields, event);
}

int Simulator::seedOrders(int count, int storeId, const Json &overrides, int spreadDays)
{
    return _impl->seedOrders(count, storeId, overrides, spreadDays);
}

int Simulator::bumpCategoriesVersion() { return _impl->bumpCategoriesVersion(); }

// Anything but an object clears the banner to null.
void Simulator::setBanner(const Json &banner) { _impl->data.db["banner"] = banner.is_object() ? banner : Json(); }

// Stores the refusal text on the store itself under a private key; an empty message lifts the
// refusal. False means there is no such store.
bool Simulator::refuseSwitch(int storeId, const QString &message)
{
    Json *store = _impl->data.store(storeId);
    if (!store)
        return false;
    if (message.isEmpty())
        store->erase("_switch_refusal");
    else
        (*store)["_switch_refusal"] = message.toStdString();
    return true;
}

void Simulator::setStoreClockOffset(qint64 seconds)
{
    _impl->storeClockOffsetMs = seconds * 1000;
}

void Simulator::publish(const QString &channel, const QString &event, const Json &data)
{
    _impl->pusher->publish(channel, event, data);
}

void Simulator::setEventDataAsObject(bool asObject) { _impl->pusher->setDataAsObject(asObject); }
void Simulator::closeAllSockets(int code, const QString &reason) { _impl->pusher->closeAll(code, reason); }
void Simulator::dropAllSockets() { _impl->pusher->dropAll(); }
void Simulator::setSocketFault(SocketFault fault, bool on) { _impl->pusher->setFault(fault, on); }
void Simulator::sendMalformedFrame(const QString &kind) { _impl->pusher->sendMalformed(kind); }
void Simulator::sendRawFrame(const QString &text) { _impl->pusher->sendRawToAll(text); }
void Simulator::refuseSubscriptions(const QString &channel, int times) { _impl->pusher->refuseSubscriptions(channel, times); }
void Simulator::ignoreSubscriptions(const QString &channel, int times) { _impl->pusher->ignoreSubscriptions(channel, times); }

// A count of 0 removes the fault, a negative one keeps it until removed, and an empty channel
// means any channel. Setting it again replaces both the answer and the remaining count.
void Simulator::failAuthorisations(const QString &channel, const ScriptedAnswer &answer, int times)
{
    if (times == 0)
        _impl->authFaults.remove(channel);
    else
        _impl->authFaults.insert(channel, Impl::Fault{answer, times});
}
// Counts work as for authorisations; store 0 applies to whichever store is active.
void Simulator::failPendingReads(int storeId, const ScriptedAnswer &answer, int times)
{
    if (times == 0)
        _impl->pendingFaults.remove(storeId);
    else
        _impl->pendingFaults.insert(storeId, Impl::Fault{answer, times});
}
int Simulator::socketCount() const { return _impl->pusher->count(); }
QStringList Simulator::channelsOf(const QString &socketId) const { return _impl->pusher->channels(socketId); }

// Answers for one method and path queue up behind each other. The path must be given without a
// query, or it will not match.
void Simulator::pushAnswer(const QByteArray &method, const QString &path, const ScriptedAnswer &answer)
{
    _impl->scripted[QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path].append(answer);
}

// Clears the queued answers only; authorisation and pending-read faults stay set.
void Simulator::clearAnswers() { _impl->scripted.clear(); }
QList<LoggedRequest> Simulator::requestLog() const { return _impl->requests; }
void Simulator::clearRequestLog() { _impl->requests.clear(); }
QList<LoggedFrame> Simulator::frameLog() const { return _impl->frames; }
void Simulator::clearFrameLog() { _impl->frames.clear(); }
// A copy of the whole document, private "_" keys included. Tokens and sent codes are kept outside
// db and so are not in it.
Json Simulator::state() const { return _impl->data.db; }

} // namespace owner_sim
