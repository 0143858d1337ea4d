#pragma once

// owner_sim::Simulator — a loopback stand-in for the Velmora platform.
//
// It speaks the platform's side of the owner API (/api/owner/v4/...), the channel authorisation
// (/broadcasting/auth), a Pusher channels protocol v7 server (/app/<key>), map tiles (/tiles/z/x/y.png)
// and a control API (/__sim/...) on one port of 127.0.0.1. It writes the platform's JSON from its own
// fixture and never links the client's code, so a misreading in the client is not mirrored here.
//
// In-process use (the event loop of the caller drives it; nothing runs on other threads):
//
//     owner_sim::Simulator sim;                 // seed from the built-in fixture
//     const quint16 port = sim.start(0);        // 0 = a free port; 0 back means failure
//     QUrl api = sim.apiBaseUrl();              // http://127.0.0.1:<port>/api/owner/
//     QString token = sim.signIn();             // a valid bearer token without the OTP round trip
//     sim.placeOrder();                         // a pending order + "order.placed" on private-orders.<id>
//     sim.pushAnswer("GET", "/api/owner/v4/stores", {.status = 500, .body = "<html>oops</html>",
//                                                     .contentType = "text/html"});
//
// Every control function has an HTTP twin under /__sim/ (see README, "Developer notes: simulator").

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>

namespace owner_sim {

using Json = nlohmann::ordered_json;

inline constexpr const char *kDefaultAppKey = "8f3c1a9d2e7b4c6a0f5d"; // the client's compiled default
inline constexpr const char *kDefaultAppSecret = "5e1d7c9a3b2f4e6d8a0c";
inline constexpr const char *kDefaultOtpCode = "123456";

struct Options {
    QString dataFile;                        // seed fixture; empty = the fixture compiled in
    QString appKey = QString::fromLatin1(kDefaultAppKey);
    QString appSecret = QString::fromLatin1(kDefaultAppSecret);
    QString otpCode = QString::fromLatin1(kDefaultOtpCode); // accepted code; empty = random per send-otp
    int latencyMs = 0;                       // added before every API answer (not control answers)
    int activityTimeoutSec = 120;            // sent in pusher:connection_established
    int pingIntervalMs = 60000;              // server pings to every connected socket; 0 = never
    bool demoOrders = false;                 // place a random order every demoMin..demoMax ms
    int demoMinMs = 30000;
    int demoMaxMs = 60000;
    bool verbose = false;                    // one stderr line per request and frame
    // An installed program folder (`cmake --install`): a build published without "files"
    // carries it whole, its modules included, with an "owner-update.ini" naming the published
    // build, so that the switch to it really starts the program. Empty = a stand-in version of
    // small scripts and module stand-ins that runs nowhere.
    QString updateProgramFolder;
};

// One part of a multipart/form-data body as the simulator parsed it.
struct FormPart {
    QString name;
    QString fileName;      // "" for a plain field
    QByteArray contentType; // "" when the part named none
    QByteArray data;
};

struct LoggedRequest {
    QByteArray method;
    QString path;   // without the query
    QString query;  // raw query text, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QDateTime time;
    QList<FormPart> form; // the parts of a multipart/form-data body, in the order sent; empty otherwise
    [[nodiscard]] QByteArray header(const QByteArray &name) const; // case-insensitive, "" when absent
};

struct LoggedFrame {
    enum class Direction { In, Out };
    Direction direction = Direction::Out;
    QString socketId; // "" before the handshake
    QString text;     // the frame as sent or received ("<binary N bytes>" for binary frames)
    QDateTime time;
};

// A scripted answer for the next request(s) of one method and path; it replaces the real handler.
struct ScriptedAnswer {
    int status = 200;
    QByteArray body;                       // sent as is; may be empty, HTML, or JSON text
    QByteArray contentType = "application/json";
    int delayMs = 0;                       // wait before answering (or before dropping)
    bool drop = false;                     // close the TCP connection without any answer
    // > 0: the head, then the body one byte every trickleMs as a chunked answer, round and
    // round, its last chunk never sent (an answer that never ends while bytes keep coming)
    int trickleMs = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // sent besides Content-Type (a redirect's Location)
};

enum class SocketFault {
    StallHandshake, // accept new sockets but never send pusher:connection_established
    RefuseUpgrade,  // never answer WebSocket upgrade requests (the open never completes)
    NoPings,        // stop sending the server's pings (the socket falls silent)
    NoPongs,        // stop answering the client's pusher:ping
    NoConfirmations, // join subscribed channels (their events flow) but never send subscription_succeeded
    // the sockets open now send nothing more (no pings, events or answers) and stay open;
    // sockets opened later are not frozen
    Freeze,
};

class Simulator final : public QObject {
    Q_OBJECT
public:
    explicit Simulator(Options options = {}, QObject *parent = nullptr);
    ~Simulator() override;

    quint16 start(quint16 port = 0); // binds 127.0.0.1; gives the port, or 0 on failure
    void stop();
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QUrl baseUrl() const;    // http://127.0.0.1:<port>
    [[nodiscard]] QUrl apiBaseUrl() const; // baseUrl + /api/owner/
    [[nodiscard]] QUrl socketUrl() const;  // ws://127.0.0.1:<port>/app/  (append the key)
    [[nodiscard]] QString appKey() const;
    [[nodiscard]] QString appSecret() const;

    // Desktop updates, served over TLS on a second port of 127.0.0.1 by a certificate made at
    // start (its PEM file is updateCaFile()) and signed by an Ed25519 key made at start.
    [[nodiscard]] QUrl updateManifestUrl() const;
    [[nodiscard]] QUrl updateInstallerUrl() const;  // its signature is the same address + ".sig"
    [[nodiscard]] QString updatePublicKey() const;  // Base64, for the client's update_public_key
    [[nodiscard]] QString updateCaFile() const;     // for the client's update_ca_file
    // {"build", "version"?, "files"? {path: text}, "signer"? "current"|"other",
    //  "tamper"? "payload"|"file_digest"|"extra_entry", "installer"? text}: publishes a version
    // (manifest, archive, installer and its ".sig"); gives {"payload", ...} or {"error"}.
    Json publishUpdate(const Json &request);
    // {"mode": "none"|"ignore_range"|"wrong_start"|"wrong_total"|"cut_after"|"extra_bytes"|
    //  "bad_digest"|"stall", "bytes"?}: how archive and installer downloads misbehave until
    //  the next call.
    Json setUpdateFault(const Json &request);

    // Sign-in. The one-time code is logged on stderr at each send-otp.
    void setOtpCode(const QString &code); // empty = a random code per send-otp
    [[nodiscard]] QString otpCode(const QString &phone = {}) const; // the code that phone must type
    [[nodiscard]] QString signIn();       // issues a valid token for the seed owner
    void expireToken();                   // every issued token becomes invalid (next calls 401)
    // Merges `fields` into an owner's record (phone empty = the seed owner); a null value is sent
    // as null ("active_store_id": null, "role": null). False when no owner has that phone.
    bool updateOwner(const Json &fields, const QString &phone = {});
    // Merges `fields` into the bootstrap's "app" section (latest_version, force_update, ...).
    void setAppInfo(const Json &fields);
    // Sign-in, me and bootstrap answers send "status" as a text ("1") instead of a number.
    void setAuthStatusAsText(bool on);

    // Orders. storeId 0 = the owner's active store. `overrides` are merged over the generated order.
    Json placeOrder(int storeId = 0, const Json &overrides = Json::object(), const QString &source = {});
    // Changes an order as the platform does (sent, a courier, seen elsewhere...) by merging
    // `fields` into it ("_age_minutes" moves it in time, out of today when old enough), then
    // publishes `event` (default owner.order.changed) on its store's channel. Gives the
    // order as the API sends it, or null when there is no such order.
    Json updateOrder(const QString &source, qint64 id, const Json &fields, const QString &event = {});
    // Adds `count` online orders to a store (0 = the active one) without any event: today's
    // are pending, spread over the last `spreadDays` days (0 = today only) older ones are
    // delivered or rejected; `overrides` are merged over each. Gives count, or -1 for an
    // unknown store.
    int seedOrders(int count, int storeId = 0, const Json &overrides = Json::object(), int spreadDays = 0);
    // Catalogue: bump the categories version and publish owner.categories.changed.
    int bumpCategoriesVersion();
    // Catalogue: `count` generated products (with add-ons and times) for the store, spread over
    // `categoryIds` (empty = every category); gives their ids.
    QList<qint64> generateProducts(int storeId, int count, const QList<qint64> &categoryIds = {});
    // Merges `fields` into a product of any store (a null value is sent as null). False when unknown.
    bool updateProduct(qint64 id, const Json &fields);
    // The administrator's decision on a product's pending picture. False when there is none.
    bool decideProductImage(qint64 id, bool approve);
    // Stores: from now on a switch to the store is refused (HTTP 403) with `message`; an empty
    // message lets switches through again. False when there is no such store.
    bool refuseSwitch(int storeId, const QString &message);
    // Stores: the clock that closing "until the end of today", the reopening date's check and
    // the schedule exceptions' "not in the past" read runs `seconds` ahead of the real one.
    void setStoreClockOffset(qint64 seconds);
    // Banners: the active promotional banner ("image_url" may start with "{base}"; the
    // simulator draws "{base}/images/banners/<n>.png"); null = none.
    void setBanner(const Json &banner);

    // Campaigns: without this seed there is no invitation, notice or open campaign. It adds
    // twelve invitations of every kind to store 101, an unseen one to 102, three open
    // campaigns (one closed) and five notices; the owner-sim executable seeds them itself.
    void seedCampaigns();
    // Campaigns: the platform's clock runs `seconds` ahead of the real one (deadlines, server_time).
    void setCampaignClockOffset(qint64 seconds);
    [[nodiscard]] QDateTime campaignNow() const;
    // Merges `fields` into an invitation or one of its items. False when unknown.
    bool updateCampaignInvitation(qint64 id, const Json &fields);
    bool updateCampaignItem(qint64 invitationId, qint64 itemId, const Json &fields);
    // A new unseen invitation (store_id default 101, `fields` merged over it) with its notice
    // and attention; gives it as the API sends it, or null for an unknown store.
    Json addCampaignInvitation(const Json &fields = Json::object());
    // The platform reopens an invitation: a higher "reopen_count", unseen again.
    bool reopenCampaignInvitation(qint64 id);
    // Reports. The dashboard's figures: "chart" {"points": N} (the last N days of sales),
    // {"values": [...]} or {"points": N, "zero": true}; "summary", "settlement" (merged over the
    // computed ones) and "top_products" (sent as given). A null member drops its control, a
    // null argument all of them.
    void setDashboard(const Json &controls);
    // `count` more settlement documents of a store; gives their ids.
    QList<qint64> addSettlements(int count, int storeId = 101);
    // Merges `fields` into a settlement document ("_pdf_pages": N makes its statement N pages
    // long; "breakdown": null removes it). False when unknown.
    bool updateSettlement(qint64 id, const Json &fields);
    // `count` more customer comments of a store, without replies or with; gives their ids.
    QList<qint64> addComments(int count, int storeId = 101);

    // Realtime.
    void publish(const QString &channel, const QString &event, const Json &data);
    void setEventDataAsObject(bool asObject); // default false: "data" is a JSON text
    void closeAllSockets(int code, const QString &reason = {});
    void dropAllSockets();                    // TCP abort, no close frame
    void setSocketFault(SocketFault fault, bool on);
    void sendMalformedFrame(const QString &kind = QStringLiteral("garbage")); // garbage|binary|array
    void sendRawFrame(const QString &text);   // this exact text frame to every socket, handshake or not
    // The next `times` subscribe requests for the channel (valid ones included) get
    // pusher:subscription_error; times < 0 = every one until called again with 0.
    void refuseSubscriptions(const QString &channel, int times = 1);
    // The next `times` subscribe requests for the channel are neither answered nor joined (the
    // channel's events do not reach that socket); times < 0 = every one until called again with 0.
    void ignoreSubscriptions(const QString &channel, int times = 1);
    // The next `times` channel authorisations (POST /broadcasting/auth) for the channel get
    // `answer` instead of a signature (a status, a drop, a delay); an empty channel = any;
    // times < 0 = every one until called again with 0.
    void failAuthorisations(const QString &channel, const ScriptedAnswer &answer, int times = 1);
    // The next `times` reads of today's pending orders while the store (0 = any) is the one the
    // platform answers for get `answer` instead of the list; times < 0 = every one until called
    // again with 0.
    void failPendingReads(int storeId, const ScriptedAnswer &answer, int times = 1);
    [[nodiscard]] int socketCount() const;
    [[nodiscard]] QStringList channelsOf(const QString &socketId = {}) const; // "" = all sockets

    // Scripted answers: queued per method + path, used once each, in order.
    void pushAnswer(const QByteArray &method, const QString &path, const ScriptedAnswer &answer);
    void clearAnswers();

    // Logs (control requests to /__sim/ are not logged).
    [[nodiscard]] QList<LoggedRequest> requestLog() const;
    void clearRequestLog();
    [[nodiscard]] QList<LoggedFrame> frameLog() const;
    void clearFrameLog();

    // The live data (owner, stores, orders, catalogue...) as the platform holds it.
    [[nodiscard]] Json state() const;

Q_SIGNALS:
    void requestLogged(const owner_sim::LoggedRequest &request);
    void frameLogged(const owner_sim::LoggedFrame &frame);

public:
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace owner_sim
