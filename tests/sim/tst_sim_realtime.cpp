// The simulator's Pusher protocol v7 server and channel authorisation, driven with a plain QWebSocket:
// handshake, pings, subscriptions and signatures, member events, published events in both data forms,
// and each realtime fault of the control API.

#include "sim_test_support.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include <algorithm>

using namespace sim_test;

namespace {

// A socket that keeps every frame it receives.
class Client : public QObject {
public:
    QWebSocket ws;
    // Parsed twin of texts, index for index. Text that is not JSON is kept as null and not
    // skipped, so the two lists stay in step.
    QList<Json> frames;
    QStringList texts;
    // Binary frames are only counted; they do not appear in frames or texts.
    int binaries = 0;
    bool closed = false;
    // Stays -1 until the socket disconnects.
    int closeCode = -1;

    // The handlers are connected before open can be called, so not even the first frame is missed.
    Client()
    {
        connect(&ws, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            texts.append(text);
            // The false turns exceptions off: bad text gives a discarded value instead of a throw
            // inside a slot. Some tests send such text on purpose.
            Json j = Json::parse(text.toStdString(), nullptr, false);
            frames.append(j.is_discarded() ? Json() : j);
        });
        connect(&ws, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &) { ++binaries; });
        connect(&ws, &QWebSocket::disconnected, this, [this] {
            closed = true;
            closeCode = int(ws.closeCode());
        });
    }
    // Covers the WebSocket opening only; the protocol's own greeting is awaited by handshake().
    // The spy exists before ws.open, so the signal cannot slip past, and when the wait fails the
    // socket's state has the last word.
    bool open(const QUrl &url, int ms = 3000)
    {
        QSignalSpy spy(&ws, &QWebSocket::connected);
        ws.open(url);
        return spy.wait(ms) || ws.state() == QAbstractSocket::ConnectedState;
    }
    // The first frame (from index `from`) with this event, waiting up to ms; null when none came.
    Json waitFor(const std::string &event, int ms = 3000, int from = 0)
    {
        Json found;
        (void)QTest::qWaitFor([&] {
            // Frames that came before the call count too, as each poll searches again from the
            // start index. A test expecting a second event of the same name must pass the current
            // frame count. is_object comes first because value() throws on the nulls kept for
            // unreadable text.
            for (int i = from; i < frames.size(); ++i)
                if (frames[i].is_object() && frames[i].value("event", "") == event) {
                    found = frames[i];
                    return true;
                }
            return false;
        }, ms);
        return found;
    }
    // The payload comes either as JSON text inside the frame or as a plain object; both end up as
    // the parsed value. The frame must be an object that has a data key, so check for null first
    // where the event may not come.
    static Json data(const Json &frame)
    {
        const Json &d = frame["data"];
        return d.is_string() ? Json::parse(d.get<std::string>(), nullptr, false) : d;
    }
    // Gives the socket id that channel signatures are bound to, or an empty string when no
    // greeting came in time.
    QString handshake(int ms = 3000)
    {
        const Json f = waitFor("pusher:connection_established", ms);
        return f.is_null() ? QString() : QString::fromStdString(data(f)["socket_id"].get<std::string>());
    }
    void send(const Json &frame) { ws.sendTextMessage(QString::fromStdString(frame.dump())); }
    // Public channels need no signature and leave auth at its null default. For the others, pass
    // the whole answer of /broadcasting/auth; its auth is copied, and its channel_data too when
    // present, as it is for presence channels.
    void subscribe(const std::string &channel, const Json &auth = Json())
    {
        Json d = {{"channel", channel}};
        if (auth.is_object()) {
            d["auth"] = auth.value("auth", Json());
            if (auth.contains("channel_data"))
                d["channel_data"] = auth["channel_data"];
        }
        send({{"event", "pusher:subscribe"}, {"data", d}});
    }
};

} // namespace

// Checks the socket side of the simulator, with Client as the listening end and _http for
// signatures and control calls. A test must call start() before anything else, because the ping
// interval differs between tests and cannot be set in a common init. Clients are locals of the
// test, so they are gone before cleanup destroys the server.
class TstSimRealtime : public QObject {
    Q_OBJECT
    std::unique_ptr<owner_sim::Simulator> _sim;
    std::unique_ptr<Http> _http;

    // The key is appended to the simulator's URL, followed by the query a Pusher client sends. It
    // can be replaced so that a test may knock with an unknown key.
    QUrl socketUrl(const QString &key = QString::fromLatin1(owner_sim::kDefaultAppKey)) const
    {
        return QUrl(_sim->socketUrl().toString() + key + QStringLiteral("?protocol=7&client=js&version=8.4.0&flash=false"));
    }
    // Asks in the name of the owner whose token _http holds. The body is returned whatever the
    // status was, so a caller expecting an error has to post for itself.
    Json authorise(const std::string &channel, const QString &socketId)
    {
        return _http->post(QStringLiteral("/broadcasting/auth"), {{"channel_name", channel}, {"socket_id", socketId.toStdString()}}).json();
    }
    // The default of one minute keeps the server's pings out of tests that do not ask for them.
    // The token is set here too, so a test wanting a refusal for lack of one must clear it.
    void start(int pingMs = 60000)
    {
        owner_sim::Options options;
        options.pingIntervalMs = pingMs;
        // Has no effect on the ping interval above; handshakeAndPingPong expects to read it back
        // as activity_timeout.
        options.activityTimeoutSec = 7;
        _sim = std::make_unique<owner_sim::Simulator>(options);
        QVERIFY(_sim->start(0) > 0);
        _http = std::make_unique<Http>(_sim->baseUrl());
        _http->token = signIn(*_http);
        QVERIFY(!_http->token.isEmpty());
    }

private Q_SLOTS:
    void cleanup()
    {
        _http.reset();
        _sim.reset();
    }

    void handshakeAndPingPong()
    {
        // At 200 ms the server's first ping comes well within the 2 seconds allowed for it.
        start(200);
        Client c;
        QVERIFY(c.open(socketUrl()));
        const Json established = c.waitFor("pusher:connection_established");
        QVERIFY(established["data"].is_string()); // as the real service sends it
        const Json d = Client::data(established);
        // A socket id is two runs of digits joined by a dot, such as 123.456.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(QString::fromStdString(d["socket_id"])).hasMatch());
        JCOMPARE(d["activity_timeout"], 7);
        QVERIFY(!c.waitFor("pusher:ping", 2000).is_null()); // the server's own pings
        // The search for the answer starts behind everything received so far.
        const int from = int(c.frames.size());
        c.send({{"event", "pusher:ping"}, {"data", Json::object()}});
        QVERIFY(!c.waitFor("pusher:pong", 2000, from).is_null());
    }

    // Joins a public channel, then a private one with a good signature, then tries one with a bad
    // signature. The last step also asks the simulator which channels it holds, so both ends must
    // agree.
    void subscriptionsAndSignatures()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        const QString socketId = c.handshake();
        QVERIFY(!socketId.isEmpty());

        c.subscribe("owner-catalog");
        const Json pub = c.waitFor("pusher_internal:subscription_succeeded");
        JCOMPARE(pub["channel"], "owner-catalog");

        const Json auth = authorise("private-orders.101", socketId);
        // The auth text is the app key, a colon and the signature; this checks the prefix.
        QVERIFY(auth["auth"].get<std::string>().rfind(std::string(owner_sim::kDefaultAppKey) + ":", 0) == 0);
        // The public channel has already produced a success event of the same name, so the wait
        // must begin after it.
        int from = int(c.frames.size());
        c.subscribe("private-orders.101", auth);
        JCOMPARE(c.waitFor("pusher_internal:subscription_succeeded", 3000, from)["channel"], "private-orders.101");

        // a signature made for another socket id is refused
        const Json stale = authorise("private-orders.102", QStringLiteral("1.1"));
        from = int(c.frames.size());
        c.subscribe("private-orders.102", stale);
        const Json refused = c.waitFor("pusher:subscription_error", 3000, from);
        JCOMPARE(refused["channel"], "private-orders.102");
        // The refusal has arrived by now; this short extra wait makes sure that no success follows
        // it.
        QVERIFY(c.waitFor("pusher_internal:subscription_succeeded", 300, from).is_null());
        QVERIFY(_sim->channelsOf(socketId).contains(QStringLiteral("private-orders.101")));
        QVERIFY(!_sim->channelsOf(socketId).contains(QStringLiteral("private-orders.102")));
    }

    void authorisationEndpoint()
    {
        start();
        // JSON (this client) and a form (pusher-js) are both accepted
        const Json json = authorise("private-orders.101", QStringLiteral("123.456"));
        Reply form = _http->send("POST", QStringLiteral("/broadcasting/auth"), "socket_id=123.456&channel_name=private-orders.101",
                                 "application/x-www-form-urlencoded");
        QCOMPARE(form.status, 200);
        // Both requests name the same socket and channel, so the signature must be identical
        // however the body was encoded.
        JCOMPARE(form.json()["auth"], json["auth"]);
        // The signature is an HMAC with SHA-256, 32 bytes written as 64 hex digits.
        QVERIFY(QRegularExpression(QStringLiteral("^%1:[0-9a-f]{64}$").arg(QLatin1String(owner_sim::kDefaultAppKey)))
                    .match(QString::fromStdString(json["auth"].get<std::string>())).hasMatch());

        // Three refusals with different codes follow: 403 for another owner's store, 422 for a
        // malformed socket id, and further down 401 once the token is gone.
        QCOMPARE(_http->post(QStringLiteral("/broadcasting/auth"), {{"channel_name", "private-orders.301"}, {"socket_id", "1.2"}}).status, 403);
        QCOMPARE(_http->post(QStringLiteral("/broadcasting/auth"), {{"channel_name", "private-orders.101"}, {"socket_id", "x"}}).status, 422);
        const Json presence = authorise("presence-users", QStringLiteral("1.2"));
        // channel_data is JSON written as text inside JSON. The signature covers that exact text,
        // so a client has to pass it on unchanged, as Client::subscribe does.
        const Json member = Json::parse(presence["channel_data"].get<std::string>());
        JCOMPARE(member["user_id"], 7);
        QVERIFY(member["user_info"].is_object());
        _http->token.clear();
        QCOMPARE(_http->post(QStringLiteral("/broadcasting/auth"), {{"channel_name", "presence-users"}, {"socket_id", "1.2"}}).status, 401);
    }

    void presenceMembers()
    {
        start();
        Http other(_sim->baseUrl());
        // A second owner is needed, because presence counts users: two sockets of one owner would
        // be one member.
        other.token = signIn(other, QStringLiteral("09351112233"));
        Client a;
        Client b;
        QVERIFY(a.open(socketUrl()));
        QVERIFY(b.open(socketUrl()));
        const QString idA = a.handshake();
        const QString idB = b.handshake();
        a.subscribe("presence-users", authorise("presence-users", idA));
        const Json joined = a.waitFor("pusher_internal:subscription_succeeded");
        JCOMPARE(Client::data(joined)["presence"]["count"], 1);
        // Member ids are strings in the presence frames, although channel_data gives the same id
        // as the number 7.
        JCOMPARE(Client::data(joined)["presence"]["ids"][0], "7");

        // The signature has to come from the other owner's token and from b's own socket id;
        // authorise() would sign in the first owner's name.
        b.subscribe("presence-users", other.post(QStringLiteral("/broadcasting/auth"),
                                                 {{"channel_name", "presence-users"}, {"socket_id", idB.toStdString()}}).json());
        JCOMPARE(Client::data(b.waitFor("pusher_internal:subscription_succeeded"))["presence"]["count"], 2);
        JCOMPARE(Client::data(a.waitFor("pusher_internal:member_added"))["user_id"], "8");
        // Only the channel is left while the socket stays open, so member_removed must follow from
        // the unsubscribe itself.
        b.send({{"event", "pusher:unsubscribe"}, {"data", {{"channel", "presence-users"}}}});
        JCOMPARE(Client::data(a.waitFor("pusher_internal:member_removed"))["user_id"], "8");
    }

    // Each event is set off in a different way: by placing an order, by a status change over HTTP,
    // by a version bump and by a direct publish. Halfway through, the data changes from text to
    // object.
    void eventsOfOrdersAndCatalogue()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        const QString id = c.handshake();
        c.subscribe("owner-catalog");
        c.subscribe("private-orders.101", authorise("private-orders.101", id));
        // An event sent before both subscriptions are in place would be missed for good, so the
        // test waits for the simulator's view of them.
        QTRY_COMPARE(_sim->channelsOf(id).size(), 2);

        const Json order = _sim->placeOrder(101);
        const Json placed = c.waitFor("order.placed");
        JCOMPARE(placed["channel"], "private-orders.101");
        QVERIFY(placed["data"].is_string());
        const Json d = Client::data(placed);
        JCOMPARE(d["id"], order["id"]);
        JCOMPARE(d["store_id"], 101);
        JCOMPARE(d["source"], "online");
        QVERIFY(d["delivery_time"].is_number_integer());

        // Applies to the events after this point, so the frames below are read without
        // Client::data.
        _sim->setEventDataAsObject(true);
        _http->patch(QStringLiteral("/api/owner/v4/orders/") + QString::number(order["id"].get<qint64>()) + QStringLiteral("/status"),
                     {{"action", "confirm"}, {"minutes", 20}, {"source", "online"}});
        const Json changed = c.waitFor("order.status.updated");
        QVERIFY(changed["data"].is_object());
        JCOMPARE(changed["data"]["status"], "accepted");

        const int version = _sim->bumpCategoriesVersion();
        const Json catalog = c.waitFor("owner.categories.changed");
        JCOMPARE(catalog["channel"], "owner-catalog");
        JCOMPARE(catalog["data"]["categories_version"], version);

        // publish takes any event name and payload; no order with this id is needed.
        _sim->publish(QStringLiteral("private-orders.101"), QStringLiteral("order.courier.changed"), {{"order_id", 5}});
        JCOMPARE(c.waitFor("order.courier.changed")["data"]["order_id"], 5);
    }

    // closeCodes runs once for each row. Every run calls start(), so a closed socket of one row
    // has no bearing on the next.
    void closeCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("4200 reconnect now") << 4200;
        QTest::newRow("4100 reconnect later") << 4100;
        QTest::newRow("4001 app does not exist") << 4001;
        QTest::newRow("4009 unauthorised") << 4009;
    }
    void closeCodes()
    {
        QFETCH(int, code);
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        // Waits for the greeting, so that the close hits a finished connection and not one still
        // being set up.
        QVERIFY(!c.handshake().isEmpty());
        _sim->closeAllSockets(code, QStringLiteral("test"));
        QTRY_VERIFY(c.closed);
        QCOMPARE(c.closeCode, code);
    }

    void dropWithoutCloseFrame()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        QVERIFY(!c.handshake().isEmpty());
        QSignalSpy errors(&c.ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error)); // errorOccurred in Qt >= 6.5
        _sim->dropAllSockets();
        QTRY_VERIFY(c.closed);
        // no close frame: the client sees the TCP connection end (a clean close raises no error)
        QVERIFY(!errors.isEmpty());
        QCOMPARE(errors[0][0].value<QAbstractSocket::SocketError>(), QAbstractSocket::RemoteHostClosedError);
    }

    // The refusal comes inside the protocol: the WebSocket opens, an error frame follows, and then
    // the close. That is why open() must succeed although the key is unknown.
    void unknownKeyIsClosedWith4001()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl(QStringLiteral("aaaaaaaaaaaaaaaaaaaa"))));
        QTRY_VERIFY(c.closed);
        QCOMPARE(c.closeCode, 4001);
        // The socket is closed by now and the frame already kept, so a very short wait is enough.
        QVERIFY(!c.waitFor("pusher:error", 100).is_null());
        QVERIFY(c.waitFor("pusher:connection_established", 100).is_null());
    }

    // The WebSocket opens but the greeting is held back, which is why open() succeeds and
    // handshake() returns an empty string.
    void stalledHandshake()
    {
        start();
        _sim->setSocketFault(owner_sim::SocketFault::StallHandshake, true);
        Client c;
        QVERIFY(c.open(socketUrl()));
        QVERIFY(c.handshake(600).isEmpty());
        _sim->setSocketFault(owner_sim::SocketFault::StallHandshake, false);
        // A new client shows that the fault is over for connections made from now on; nothing is
        // claimed about the stalled one.
        Client d;
        QVERIFY(d.open(socketUrl()));
        QVERIFY(!d.handshake().isEmpty());
    }

    void refusedUpgrade()
    {
        start();
        _sim->setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        Client c;
        QVERIFY(!c.open(socketUrl(), 700));
        // Gives up at once. A regular close would wait for an answer from a server that sends
        // none.
        c.ws.abort();
    }

    // The open never completes: the connection stays up, unanswered, until the client gives up.
    void refusedUpgradeStaysUnanswered()
    {
        start();
        _sim->setSocketFault(owner_sim::SocketFault::RefuseUpgrade, true);
        Client c;
        QVERIFY(!c.open(socketUrl(), 700));
        // Still connecting after 700 ms means the attempt was neither accepted nor turned down, so
        // the client has to bring its own timeout.
        QCOMPARE(c.ws.state(), QAbstractSocket::ConnectingState);
        QVERIFY(!c.closed);
        c.ws.abort();
        _sim->setSocketFault(owner_sim::SocketFault::RefuseUpgrade, false);
        Client d;
        QVERIFY(d.open(socketUrl()));
        QVERIFY(!d.handshake().isEmpty());
    }

    // Refusals of valid subscriptions, for a number of requests or for all of them, over both
    // the function and its control twin.
    void refusedSubscriptions()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        const QString socketId = c.handshake();
        // With times set to 2, the first two requests are refused and the third goes through.
        JCOMPARE(_http->post(QStringLiteral("/__sim/socket/refuse-subscription"), {{"channel", "private-orders.101"}, {"times", 2}})
                     .json()["ok"], true);
        // One valid signature serves all three tries, so the refusals cannot be due to it.
        const Json auth = authorise("private-orders.101", socketId);
        for (int i = 0; i < 2; ++i) {
            const int from = int(c.frames.size());
            c.subscribe("private-orders.101", auth);
            const Json refused = c.waitFor("pusher:subscription_error", 3000, from);
            JCOMPARE(refused["channel"], "private-orders.101");
            QVERIFY(!_sim->channelsOf(socketId).contains(QStringLiteral("private-orders.101")));
        }
        int from = int(c.frames.size());
        c.subscribe("private-orders.101", auth);
        JCOMPARE(c.waitFor("pusher_internal:subscription_succeeded", 3000, from)["channel"], "private-orders.101");

        // A count of -1 refuses without end, until 0 lifts it again. The three tries stand for any
        // number.
        _sim->refuseSubscriptions(QStringLiteral("owner-catalog"), -1);
        for (int i = 0; i < 3; ++i) {
            from = int(c.frames.size());
            c.subscribe("owner-catalog");
            QVERIFY(!c.waitFor("pusher:subscription_error", 3000, from).is_null());
        }
        _sim->refuseSubscriptions(QStringLiteral("owner-catalog"), 0);
        from = int(c.frames.size());
        c.subscribe("owner-catalog");
        QVERIFY(!c.waitFor("pusher_internal:subscription_succeeded", 3000, from).is_null());
        // A request that names no channel is itself at fault and must not set anything.
        JCOMPARE(_http->post(QStringLiteral("/__sim/socket/refuse-subscription"), Json::object()).status, 400);
    }

    // Subscriptions left unanswered and not joined, for a number of requests or for all of
    // them, over both the function and its control twin; each request is over once a ping
    // sent after it is answered.
    void ignoredSubscriptions()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        const QString socketId = c.handshake();
        JCOMPARE(_http->post(QStringLiteral("/__sim/socket/ignore-subscription"), {{"channel", "private-orders.101"}, {"times", 2}})
                     .json()["ok"], true);
        const Json auth = authorise("private-orders.101", socketId);
        // Returns the frame count from before the two sends. Callers search from there, or the
        // pong of an earlier round would be taken for the new one.
        const auto subscribeThenPing = [&c](const std::string &channel, const Json &signature) {
            const int from = int(c.frames.size());
            c.subscribe(channel, signature);
            c.send({{"event", "pusher:ping"}, {"data", Json::object()}});
            return from;
        };
        for (int i = 0; i < 2; ++i) {
            const int from = subscribeThenPing("private-orders.101", auth);
            QVERIFY(!c.waitFor("pusher:pong", 3000, from).is_null());
            // Hardly any waiting is needed: frames of one connection arrive in order, so an answer
            // to the subscription would have come ahead of the pong.
            QVERIFY(c.waitFor("pusher_internal:subscription_succeeded", 0, from).is_null());
            QVERIFY(!_sim->channelsOf(socketId).contains(QStringLiteral("private-orders.101")));
        }
        // The count of 2 is used up, so the third request with the same signature must be
        // answered.
        int from = subscribeThenPing("private-orders.101", auth);
        JCOMPARE(c.waitFor("pusher_internal:subscription_succeeded", 3000, from)["channel"], "private-orders.101");

        _sim->ignoreSubscriptions(QStringLiteral("owner-catalog"), -1);
        from = subscribeThenPing("owner-catalog", Json());
        QVERIFY(!c.waitFor("pusher:pong", 3000, from).is_null());
        QVERIFY(c.waitFor("pusher_internal:subscription_succeeded", 0, from).is_null());
        _sim->ignoreSubscriptions(QStringLiteral("owner-catalog"), 0);
        from = subscribeThenPing("owner-catalog", Json());
        QVERIFY(!c.waitFor("pusher_internal:subscription_succeeded", 3000, from).is_null());
        JCOMPARE(_http->post(QStringLiteral("/__sim/socket/ignore-subscription"), Json::object()).status, 400);
    }

    // A frozen socket stays open and is sent nothing more (pings, events, answers); a socket
    // opened after the freeze is not frozen.
    void frozenSocket()
    {
        // Pings every 50 ms make silence meaningful, since a socket that was not frozen would soon
        // have been sent one.
        start(/*pingMs=*/50);
        Client frozen;
        QVERIFY(frozen.open(socketUrl()));
        const QString frozenId = frozen.handshake();
        // Subscribed before the freeze, so the event published below would otherwise reach this
        // socket as well.
        frozen.subscribe("owner-catalog");
        QVERIFY(!frozen.waitFor("pusher_internal:subscription_succeeded").is_null());
        JCOMPARE(_http->post(QStringLiteral("/__sim/socket/fault"), {{"fault", "freeze"}, {"on", true}}).json()["ok"], true);
        // Taken once the control call has been answered, so frames sent up to that moment are
        // still allowed.
        const QDateTime frozenAt = QDateTime::currentDateTime();
        Client later;
        QVERIFY(later.open(socketUrl()));
        QVERIFY(!later.handshake().isEmpty());
        later.subscribe("owner-catalog");
        QVERIFY(!later.waitFor("pusher_internal:subscription_succeeded").is_null());
        frozen.send({{"event", "pusher:ping"}, {"data", Json::object()}});
        _sim->publish(QStringLiteral("owner-catalog"), QStringLiteral("owner.categories.changed"), {{"categories_version", 9}});
        QVERIFY(!later.waitFor("owner.categories.changed").is_null());
        // Counted from here, so two more pings must go to the later socket after the publish. By
        // then the frozen one would have been due its own. The long limit only matters on a very
        // slow machine.
        const int laterPings = int(std::count_if(later.frames.cbegin(), later.frames.cend(),
                                                 [](const Json &f) { return f.value("event", "") == "pusher:ping"; }));
        QVERIFY(QTest::qWaitFor([&] {
            return std::count_if(later.frames.cbegin(), later.frames.cend(),
                                 [](const Json &f) { return f.value("event", "") == "pusher:ping"; }) >= laterPings + 2;
        }, 60000));
        // Asks the simulator's log and not frozen.frames, because the log tells what was sent
        // while the client can only tell what has arrived.
        for (const owner_sim::LoggedFrame &f : _sim->frameLog())
            QVERIFY2(f.direction != owner_sim::LoggedFrame::Direction::Out || f.socketId != frozenId || f.time <= frozenAt,
                     qPrintable(f.text));
        QVERIFY(!frozen.closed);
        // Freezing must not cost the connection: both sockets are still counted.
        QCOMPARE(_sim->socketCount(), 2);
    }

    // Authorisations answered with a fault for a channel, a number of times or until stopped,
    // over both the function and its control twin: a status, a drop; other channels are signed.
    void authorisationFaults()
    {
        start();
        JCOMPARE(_http->post(QStringLiteral("/__sim/auth/fault"), {{"channel", "private-orders.101"}, {"status", 500}, {"times", 2}})
                     .json()["ok"], true);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(_http->post(QStringLiteral("/broadcasting/auth"), {{"channel_name", "private-orders.101"}, {"socket_id", "1.2"}}).status, 500);
            // Asked between the two faults, so it also shows that requests for other channels do
            // not use up the count.
            QVERIFY(authorise("private-orders.102", QStringLiteral("1.2")).contains("auth"));
        }
        QVERIFY(authorise("private-orders.101", QStringLiteral("1.2")).contains("auth"));

        owner_sim::ScriptedAnswer dropped;
        // Instead of an answer the connection is cut, which the client reports as status 0.
        dropped.drop = true;
        _sim->failAuthorisations(QString(), dropped, -1); // every channel
        QCOMPARE(_http->post(QStringLiteral("/broadcasting/auth"), {{"channel_name", "presence-users"}, {"socket_id", "1.2"}}).status, 0);
        // A count of 0 stops the fault, given with the same empty channel it was set for.
        _sim->failAuthorisations(QString(), dropped, 0);
        QVERIFY(authorise("presence-users", QStringLiteral("1.2")).contains("auth"));
        JCOMPARE(_http->post(QStringLiteral("/__sim/auth/fault"), {{"headers", 1}}).status, 400);
    }

    // A frame sent exactly as given, to sockets before their handshake too.
    void rawFrames()
    {
        start();
        // Keeps the greeting back, so the socket stays in the state before its handshake.
        _sim->setSocketFault(owner_sim::SocketFault::StallHandshake, true);
        Client c;
        QVERIFY(c.open(socketUrl()));
        // The client may see the connection as open before the simulator has counted it, and a raw
        // frame reaches only the sockets that are there when it is sent.
        QTRY_COMPARE(_sim->socketCount(), 1);
        const QString text = QStringLiteral(R"({"event":"pusher:ping","data":{}})");
        _sim->sendRawFrame(text);
        // Looks in texts and not in frames, since the match has to be exact down to the
        // characters.
        QTRY_VERIFY(c.texts.contains(text));
        JCOMPARE(_http->post(QStringLiteral("/__sim/socket/raw"), {{"text", "not json at all"}}).json()["ok"], true);
        QTRY_VERIFY(c.texts.contains(QStringLiteral("not json at all")));
        JCOMPARE(_http->post(QStringLiteral("/__sim/socket/raw"), {{"text", 5}}).status, 400);
    }

    void silenceAndUnansweredPings()
    {
        // At 150 ms about four pings would fall into the 600 ms wait below, so their absence says
        // something.
        start(150);
        // Both faults are set before the client connects, so no ping can get out first.
        _sim->setSocketFault(owner_sim::SocketFault::NoPings, true);
        _sim->setSocketFault(owner_sim::SocketFault::NoPongs, true);
        Client c;
        QVERIFY(c.open(socketUrl()));
        QVERIFY(!c.handshake().isEmpty());
        c.send({{"event", "pusher:ping"}, {"data", Json::object()}});
        QVERIFY(c.waitFor("pusher:ping", 600).is_null());
        // The client's ping went out before the 600 ms wait, which has already given a pong its
        // time.
        QVERIFY(c.waitFor("pusher:pong", 10).is_null());
    }

    void malformedFrames()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        QVERIFY(!c.handshake().isEmpty());
        // The argument picks the kind of damage: garbage sends a fixed text that is not JSON,
        // binary sends a binary frame.
        _sim->sendMalformedFrame(QStringLiteral("garbage"));
        _sim->sendMalformedFrame(QStringLiteral("binary"));
        // The binary frame was sent second, so once it is counted the text must have arrived too.
        QTRY_COMPARE(c.binaries, 1);
        QVERIFY(c.texts.contains(QStringLiteral("this is not json {")));
        QCOMPARE(c.ws.state(), QAbstractSocket::ConnectedState);
    }

    void frameLogRecordsBothDirections()
    {
        start();
        Client c;
        QVERIFY(c.open(socketUrl()));
        const QString id = c.handshake();
        c.subscribe("owner-catalog");
        QVERIFY(!c.waitFor("pusher_internal:subscription_succeeded").is_null());
        const auto log = _sim->frameLog();
        // Three frames at least: the greeting, the subscribe request and its success.
        QVERIFY(log.size() >= 3);
        bool in = false;
        bool out = false;
        for (const auto &f : log) {
            in = in || (f.direction == owner_sim::LoggedFrame::Direction::In && f.text.contains(QStringLiteral("pusher:subscribe")));
            // The socket id is compared as well, so outgoing frames must be logged under the id
            // the client was told.
            out = out || (f.direction == owner_sim::LoggedFrame::Direction::Out && f.socketId == id);
        }
        QVERIFY(in);
        QVERIFY(out);
        QVERIFY(_http->get(QStringLiteral("/__sim/frames")).json()["frames"].size() >= 3);
        _sim->clearFrameLog();
        QCOMPARE(_sim->frameLog().size(), 0);
    }
};

// QWebSocket needs an event loop but no window system, so a core application will do.
QTEST_GUILESS_MAIN(TstSimRealtime)
#include "tst_sim_realtime.moc"
