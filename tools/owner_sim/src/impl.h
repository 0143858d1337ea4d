#pragma once

// Internals shared by the area files (auth, stores, orders, catalog, broadcasting, control).

#include "owner_sim/simulator.h"

#include "http_server.h"
#include "router.h"
#include "update_host.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace owner_sim {

class PusherServer;

// The owner API's base path, which every area file serves under.
inline const QString kOwnerApi = QStringLiteral("/api/owner/v4");

// A mobile number as the platform accepts it: 09 and nine more digits.
bool validPhone(const QString &phone);

// The platform's data. Everything the API answers comes from `db` (the seed, then live changes).
// Keys starting with "_" are the simulator's own bookkeeping and are never sent.
//
// An object keeps its members in order in one block, and a member added to it may copy that block
// elsewhere, and with it everything beneath: a reference or pointer into `db` dies with any change
// that adds a key above what it points at (a list made on first use, a counter of `nextId`, a
// picture's upload). A handler reads what it needs before such a change, or finds it again after.
struct SimData {
    Json db;
    QHash<QString, int> tokens;        // bearer token -> owner id (an employee's: its employer)
    QHash<QString, qint64> employeeTokens; // bearer token -> employee id, for an employee's session
    QHash<QString, QString> sentCodes; // phone -> code sent by the last send-otp

    bool load(const QString &file, QString *error);
    void normaliseSeedTimes(); // turns "_age_minutes" etc. into the platform's time texts

    Json *owner(int id);
    Json *ownerByPhone(const QString &phone);
    Json *store(int id);
    std::vector<Json *> storesOf(int ownerId);
    Json *order(const QString &source, qint64 id);
    Json *product(int storeId, qint64 id);
    // May add the counters to `db`.
    [[nodiscard]] qint64 nextId(const char *counter, qint64 floor);
    // The list under `key`, made by `make` when it is asked for the first time. `make` may change
    // the data itself (counters): the list is stored only once it is made.
    Json &listMadeOnFirstUse(const char *key, const std::function<Json()> &make);
};

struct Simulator::Impl {
    Simulator *q = nullptr;
    Options options;
    SimData data;
    std::unique_ptr<HttpServer> http;
    std::unique_ptr<PusherServer> pusher;
    std::unique_ptr<UpdateHost> updates; // the TLS download host of desktop updates, its own port
    Router api;     // /api/owner/..., /broadcasting/auth, /tiles/...
    Router control; // /__sim/...
    QHash<QString, QList<ScriptedAnswer>> scripted; // "METHOD path" -> queue
    struct Fault {
        ScriptedAnswer answer;
        int times = 0; // < 0: every one
    };
    QHash<QString, Fault> authFaults; // channel ("" = any) -> the answer its authorisations get
    QHash<int, Fault> pendingFaults;     // store (0 = any) -> the answer its pending-list reads get
    QList<LoggedRequest> requests;
    QList<LoggedFrame> frames;
    QTimer demoTimer;
    quint16 port = 0;
    bool fixedOtp = true;
    bool authStatusAsText = false; // sign-in, me and bootstrap send "status" as a text
    qint64 storeClockOffsetMs = 0;  // the stores' clock (closing "today", reopening dates) runs this far ahead

    [[nodiscard]] QDateTime storeNow() const { return QDateTime::currentDateTime().addMSecs(storeClockOffsetMs); }

    void handle(const HttpRequest &request, HttpResponder responder);
    // The scripted answer for an authorisation request under a fault, if one is set for its channel.
    std::optional<ScriptedAnswer> takeAuthFault(const HttpRequest &request);
    // The same for a read of today's pending orders, by the store the platform answers for.
    std::optional<ScriptedAnswer> takePendingFault(const HttpRequest &request);
    void logFrame(LoggedFrame::Direction direction, const QString &socketId, const QString &text);
    void scheduleDemoOrder();
    void info(const QString &line) const; // one line on stderr

    // Auth helpers: the owner of the request's bearer token, or none.
    [[nodiscard]] std::optional<int> ownerOf(const HttpRequest &request) const;
    [[nodiscard]] static QString bearer(const HttpRequest &request);
    [[nodiscard]] static Answer unauthenticated();
    // The owner's active store id; 0 when the owner is unknown or has none.
    [[nodiscard]] int activeStoreOf(int ownerId);
    // A handler that answers 401 without a signed-in owner and is otherwise given the owner's
    // active store.
    [[nodiscard]] Handler withActiveStore(std::function<Answer(const HttpRequest &, const Params &, int storeId)> f);
    [[nodiscard]] Json userJson(const Json &owner) const;
    // Employees (api_employees.cpp): the employee of the request's session, or null for the
    // owner's own session; the user record an employee's session answers with; a new session.
    [[nodiscard]] Json *employeeSignedIn(const HttpRequest &request);
    [[nodiscard]] Json employeeUserJson(const Json &employee);
    QString issueEmployeeToken(const Json &employee);

    // The JSON a client sees: "_" keys dropped, "{base}" at the start of texts replaced by baseUrl.
    [[nodiscard]] Json publicView(const Json &value) const;
    [[nodiscard]] Json orderEventPayload(const Json &order) const;
    Json placeOrder(int storeId, const Json &overrides, const QString &source);
    Json updateOrder(const QString &source, qint64 id, const Json &fields, const QString &event);
    int seedOrders(int count, int storeId, const Json &overrides, int spreadDays);
    int bumpCategoriesVersion();
    QString issueToken(int ownerId);
};

// Route registration, one per area.
void registerAuthRoutes(Simulator::Impl &sim);
void registerStoreRoutes(Simulator::Impl &sim);
void registerOrderRoutes(Simulator::Impl &sim);
void registerCatalogRoutes(Simulator::Impl &sim);
void registerCampaignRoutes(Simulator::Impl &sim);
void registerBroadcastingRoutes(Simulator::Impl &sim);
void registerTileRoutes(Simulator::Impl &sim);
void registerControlRoutes(Simulator::Impl &sim);
void registerUpdateControlRoutes(Simulator::Impl &sim);
void registerReportRoutes(Simulator::Impl &sim); // settlements, dashboard (api_reports.cpp)
void registerCommentRoutes(Simulator::Impl &sim); // customer comments and replies (api_comments.cpp)
void registerFeedbackRoutes(Simulator::Impl &sim); // support tickets (api_feedback.cpp)
void registerEmployeeRoutes(Simulator::Impl &sim); // the owner's employees (api_employees.cpp)

// Employees (api_employees.cpp): the employee with this mobile number, or null.
[[nodiscard]] Json *employeeByPhone(Simulator::Impl &sim, const QString &phone);
void registerPromotionRoutes(Simulator::Impl &sim); // special offers and product discounts (api_promotions.cpp)

// Orders (api_orders.cpp): a new order of a store, in the platform's shape.
Json buildRandomOrder(Simulator::Impl &sim, int storeId, const QString &source);

// Promotions (api_promotions.cpp): the store's active, not deleted products as {"id", "name", "price"}.
[[nodiscard]] Json minimalProducts(Simulator::Impl &sim, int storeId);

// multipart/form-data as a client writes it; none when the body is not such a form.
[[nodiscard]] std::optional<QList<FormPart>> parseMultipart(const HttpRequest &request);

// Small JSON readers used by the handlers.
[[nodiscard]] std::optional<qint64> asInt(const Json &value); // integer number or integer text
[[nodiscard]] QString asText(const Json &value);              // text or number as text; "" otherwise
[[nodiscard]] bool isIntegerNumber(const Json &value);
[[nodiscard]] Json envelope(const QString &message = {}); // {"status":1,"message":...}
// The entries of the array `list` that belong to the store, in the list's order.
[[nodiscard]] std::vector<Json *> entriesOfStore(Json &list, int storeId);
// The one of `entries` whose "id" is the number `id` spells; none when there is none.
[[nodiscard]] Json *entryWithId(const std::vector<Json *> &entries, const QString &id);
// The page the request's "page" asks for (the first when none) of `list`, `perPage` a page, in
// the owner API's list shape: the public views under "data", the page figures under "meta".
[[nodiscard]] Json pageOf(const Simulator::Impl &sim, const HttpRequest &request, const std::vector<Json *> &list,
                          int perPage);
[[nodiscard]] qint64 nowMs();

} // namespace owner_sim
