#include "core/async/fire_and_forget.h"
#include "core/async/timeout.h"
#include "core/network/api_result.h"
#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "support/sim_fixture.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <deque>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

struct Seen {
    QString path;
    QString query;
    QByteArray authorization;
    bool hasAuthorization = false;
};

// A loopback server whose answers each test sets: status, body, delay, or no answer at all.
class LocalServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body = R"({"status":1})";
        QByteArray contentType = "application/json";
        int delayMs = 0;
        bool never = false;
    };

    LocalServer()
    {
        server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            Seen seen;
            seen.path = request.url().path();
            seen.query = request.query().toString(QUrl::FullyEncoded);
            for (const auto &[name, value] : request.headers())
                if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
                    seen.hasAuthorization = true;
                    seen.authorization = value;
                }
            requests.append(seen);
            auto parked = std::make_shared<QHttpServerResponder>(std::move(responder));
            Answer a = answer;
            if (!queued.empty()) {
                a = queued.front();
                queued.pop_front();
            }
            if (a.never) {
                kept.push_back(parked);
                return;
            }
            auto write = [parked, a] {
                if (a.body.isEmpty())
                    parked->write(QHttpServerResponder::StatusCode(a.status));
                else
                    parked->write(a.body, a.contentType, QHttpServerResponder::StatusCode(a.status));
            };
            if (a.delayMs > 0)
                QTimer::singleShot(a.delayMs, write);
            else
                write();
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }

    // Spins the event loop until `count` requests have arrived (at most 5 s).
    bool waitForRequests(qsizetype count)
    {
        QElapsedTimer clock;
        clock.start();
        while (requests.size() < count && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return requests.size() >= count;
    }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/owner/").arg(port)); }
    QUrl root() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)); }

    QHttpServer server;
    quint16 port = 0;
    Answer answer;
    std::deque<Answer> queued; // used once each, in arrival order, before `answer`
    QList<Seen> requests;
    std::vector<std::shared_ptr<QHttpServerResponder>> kept;
};

// A loopback server, plain or over TLS, that misbehaves while `stalling` is on: `silent`, it
// neither answers a request nor reads a connection accepted meanwhile (over TLS the handshake
// never finishes); `cutBody`, it answers each request with a head that promises 100 bytes and 12
// of them, `cutHead` with the first 12 bytes of a head, then nothing on that connection, which is
// kept. Otherwise it answers {"status":1}. Of the connections it misbehaved on in a round (as
// `round` was then), `misbehaved(round)` counts all and `stalled(round)` those still open.
class StallingServer : public QTcpServer {
public:
    enum class Stall { silent, cutBody, cutHead };

    StallingServer(bool tls, Stall stall)
        : _tls(tls)
        , _stall(stall)
    {
        listen(QHostAddress::LocalHost, 0);
    }

    // What a client must trust to speak to it over TLS.
    static QSslConfiguration tlsConfiguration()
    {
        const QString dir = qEnvironmentVariable("VELMORA_TEST_FIXTURES");
        QFile certFile(dir + QStringLiteral("/selfsigned.crt"));
        QFile keyFile(dir + QStringLiteral("/selfsigned.key"));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
            config.setLocalCertificate(QSslCertificate(certFile.readAll()));
            config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        }
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        return config;
    }

    QUrl base() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/api/owner/").arg(_tls ? "https" : "http").arg(serverPort()));
    }

    [[nodiscard]] int misbehaved(int inRound) const { return int(_misbehaved.count(inRound)); }
    [[nodiscard]] int stalled(int inRound) const { return int(_stalled.count(inRound)); }

    bool stalling = true;
    int round = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (stalling && _stall == Stall::silent) {
            auto *held = new QTcpSocket(this);
            held->setSocketDescriptor(descriptor);
            _countWhileOpen(held);
            return;
        }
        QTcpSocket *socket = nullptr;
        if (_tls) {
            auto *ssl = new QSslSocket(this);
            ssl->setSslConfiguration(tlsConfiguration());
            ssl->setSocketDescriptor(descriptor);
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, pending] {
            *pending += socket->readAll();
            for (;;) {
                const qsizetype end = pending->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qsizetype length = 0;
                for (const QByteArray &line : pending->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (pending->size() < end + 4 + length)
                    return;
                pending->remove(0, end + 4 + length);
                const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
                if (!stalling) {
                    socket->write(head + "Content-Length: 12\r\n\r\n{\"status\":1}");
                    continue;
                }
                _countWhileOpen(socket);
                if (_stall == Stall::cutBody)
                    socket->write(head + "Content-Length: 100\r\n\r\n{\"status\":1,");
                else if (_stall == Stall::cutHead)
                    socket->write(head.left(12));
                // Nothing more is read on it: it stays where it stopped.
                QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
                return;
            }
        });
    }

private:
    void _countWhileOpen(QTcpSocket *socket)
    {
        _misbehaved.append(round);
        _stalled.append(round);
        QObject::connect(socket, &QAbstractSocket::disconnected, this, [this, inRound = round] { _stalled.removeOne(inRound); });
    }

    bool _tls;
    Stall _stall;
    QList<int> _misbehaved; // the round of each connection misbehaved on
    QList<int> _stalled;    // those still open
};

// The process's default TLS configuration trusts the stalling server's certificate while it lives.
struct TrustStallingServer {
    QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    TrustStallingServer()
    {
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(StallingServer::tlsConfiguration().localCertificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustStallingServer() { QSslConfiguration::setDefaultConfiguration(before); }
};

struct Fixture {
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    AuthSession session;
    LocalServer server;
    std::unique_ptr<ApiService> api;

    explicit Fixture(HttpTimeouts timeouts = {ApiService::kConnectTimeout, std::nullopt, ApiService::kReceiveTimeout})
    {
        api = std::make_unique<ApiService>(network, server.base(), tokens, session, timeouts);
    }
};

QCoro::Task<std::optional<TransportFailureKind>> failureKind(QCoro::Task<HttpResponse> task)
{
    try {
        co_await std::move(task);
    } catch (const TransportFailure &f) {
        co_return f.kind;
    }
    co_return std::nullopt;
}

// The failure's kind once the task ended, for a check without spinning the event loop.
QCoro::Task<void> failureKindInto(QCoro::Task<HttpResponse> task,
                                  std::shared_ptr<std::optional<std::optional<TransportFailureKind>>> out)
{
    *out = co_await failureKind(std::move(task));
}

// QCoro 0.8's waitFor never returns when the task throws, so the failure is caught inside.
std::optional<TransportFailureKind> kindOf(QCoro::Task<HttpResponse> task)
{
    return QCoro::waitFor(failureKind(std::move(task)));
}

// How a request ended: "answered", its failure's text as the owner reads it, or "never
// ended" when it still ran after 30 s.
QCoro::Task<QString> endingOf(QCoro::Task<HttpResponse> task)
{
    try {
        co_await withTimeout(std::move(task), 30s);
        co_return QStringLiteral("answered");
    } catch (const TransportFailure &f) {
        co_return EmptyResult::failureFromTransport(f).message.value_or(QString());
    } catch (const TimeoutError &) {
        co_return QStringLiteral("never ended");
    }
}

QCoro::Task<QStringList> endingsOf(std::vector<QCoro::Task<QString>> endings)
{
    QStringList out;
    for (auto &ending : endings)
        out.append(co_await std::move(ending));
    co_return out;
}

// What happened, in order: "cleaned" when the sign-out clean-up ended, "answered" for each
// caller when its result came.
using Events = QStringList;

QCoro::Task<EmptyResult> callOnce(ApiService *api, Events *events)
{
    auto result = co_await toApiResult<NoData>(api->get(QStringLiteral("v4/me")), [](const Json &) { return NoData{}; });
    events->append(QStringLiteral("answered"));
    co_return result;
}

QCoro::Task<std::vector<EmptyResult>> awaitAll(std::vector<QCoro::Task<EmptyResult>> calls)
{
    std::vector<EmptyResult> results;
    for (auto &call : calls)
        results.push_back(co_await std::move(call));
    co_return results;
}

// As the real one does: the token goes at once, the rest of the clean-up takes a while.
QCoro::Task<void> cleanUpDeletingTheToken(TokenStorage *tokens, int *runs, Events *events)
{
    ++*runs;
    co_await tokens->deleteToken();
    QTimer timer;
    timer.start(60ms);
    co_await timer;
    events->append(QStringLiteral("cleaned"));
}

QCoro::Task<void> slowCleanUp(int *runs)
{
    ++*runs;
    QTimer timer;
    timer.start(60ms);
    co_await timer;
}

QCoro::Task<void> replaceTokenLater(MemorySecureStore *store)
{
    QTimer timer;
    timer.start(40ms);
    co_await timer;
    store->values["auth_token"] = QStringLiteral("new-session-token");
}

} // namespace

class TestApiService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bearerHeader_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>" = nothing stored
        QTest::addColumn<bool>("ownerApiSends");
        QTest::addColumn<bool>("authSends");
        QTest::newRow("no token") << "<none>" << false << false;
        QTest::newRow("empty token") << "" << false << true;
        QTest::newRow("token") << "t-123" << true << true;
    }
    void bearerHeader()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ownerApiSends);
        QFETCH(bool, authSends);
        Fixture f;
        if (stored != QLatin1String("<none>"))
            f.secure.values["auth_token"] = stored;
        QCoro::waitFor(f.api->get(QStringLiteral("v4/me")));
        GlobalApiService global(f.network, f.server.root(), f.tokens);
        QCoro::waitFor(global.post(Json{{"channel_name", "private-orders.1"}, {"socket_id", "1.2"}}));

        QCOMPARE(f.server.requests.size(), 2);
        QCOMPARE(f.server.requests[0].path, QStringLiteral("/api/owner/v4/me"));
        QCOMPARE(f.server.requests[0].hasAuthorization, ownerApiSends);
        if (ownerApiSends)
            QCOMPARE(f.server.requests[0].authorization, "Bearer " + stored.toUtf8());
        QCOMPARE(f.server.requests[1].path, QStringLiteral("/broadcasting/auth"));
        QCOMPARE(f.server.requests[1].hasAuthorization, authSends);
        if (authSends)
            QCOMPARE(f.server.requests[1].authorization, ("Bearer " + stored.toUtf8()).trimmed()); // the wire trims header values
    }

    void queryKeepsOrderAndBareNames()
    {
        Fixture f;
        QCoro::waitFor(f.api->get(QStringLiteral("v4/orders"), {{QStringLiteral("page"), QStringLiteral("2")},
                                                                {QStringLiteral("status"), QString()},
                                                                {QStringLiteral("from"), QStringLiteral("2025-03-01 00:00:00.000")}}));
        const QString query = f.server.requests.value(0).query;
        QVERIFY2(query.startsWith(QLatin1String("page=2&status&from=2025-03-01%2000")), qPrintable(query));
    }

    void answersOutside2xxThrowWithTheAnswer()
    {
        Fixture f;
        f.server.answer = {422, R"({"errors":{"name":["نام الزامی است"]}})"};
        const auto result = QCoro::waitFor(toApiResult<NoData>(f.api->post(QStringLiteral("v4/stores/1"), Json{{"name", ""}}),
                                                             [](const Json &) { return NoData{}; }));
        QCOMPARE(*result.statusCode, 422);
        QCOMPARE(*result.message, QStringLiteral("نام الزامی است"));

        f.server.answer = {500, "<html><body>Server Error</body></html>", "text/html"};
        const auto html = QCoro::waitFor(toApiResult<NoData>(f.api->get(QStringLiteral("v4/me")), [](const Json &) { return NoData{}; }));
        QCOMPARE(*html.message, QStringLiteral("خطای سرور با وضعیت 500"));

        f.server.answer = {503, ""};
        const auto empty = QCoro::waitFor(toApiResult<NoData>(f.api->get(QStringLiteral("v4/me")), [](const Json &) { return NoData{}; }));
        QCOMPARE(*empty.message, QStringLiteral("خطای سرور با وضعیت 503"));
    }

    void timeoutAndCancelAreTold()
    {
        Fixture f({1000ms, std::nullopt, 150ms});
        f.server.answer.never = true;
        QCOMPARE(*kindOf(f.api->get(QStringLiteral("v4/me"))), TransportFailureKind::receiveTimeout);

        CancelToken token;
        QTimer::singleShot(50ms, &token, &CancelToken::cancel);
        QCOMPARE(*kindOf(f.api->get(QStringLiteral("v4/products"), {}, {}, &token)), TransportFailureKind::cancel);

        // A per-request limit overrides the client's, here a minute long, so that only a
        // machine stalled for half of it could make the short one look missed.
        Fixture slow({1000ms, std::nullopt, 60s});
        slow.server.answer.never = true;
        RequestOptions quick;
        quick.receiveTimeout = 50ms;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(*kindOf(slow.api->patch(QStringLiteral("v4/stores/1/switch"), {}, quick)), TransportFailureKind::receiveTimeout);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

    // An answer that comes a byte at a time (a chunked answer whose last chunk never comes)
    // restarts the wait between two bytes at each byte: only the whole request's limit ends
    // it, as the time-out, for a read and for a change alike; the next request is answered.
    void aTricklingAnswerEndsAtTheWholeLimit_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("GET") << QByteArray("GET") << QStringLiteral("v4/comments");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QStringLiteral("v4/stores/101/switch");
        QTest::newRow("POST multipart") << QByteArray("POST") << QStringLiteral("v4/products");
    }
    void aTricklingAnswerEndsAtTheWholeLimit()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        SimFixture f({1000ms, std::nullopt, ApiService::kReceiveTimeout, 300ms});
        f.signIn();
        owner_sim::ScriptedAnswer trickle;
        trickle.body = R"({"status": 1, "data": []})";
        trickle.trickleMs = 10;
        f.sim.pushAnswer(method, QStringLiteral("/api/owner/") + path, trickle);
        auto call = [&]() -> QCoro::Task<HttpResponse> {
            if (method == "GET")
                return f.api->get(path);
            if (method == "PATCH")
                return f.api->patch(path, Json::object());
            MultipartForm form;
            form.fields = {{QStringLiteral("name"), QStringLiteral("کباب")}};
            return f.api->post(path, form);
        };
        const QString ending = QCoro::waitFor(endingOf(call()));
        QCOMPARE(ending, QStringLiteral("اتصال به سرور برقرار نشد (Timeout)"));
        f.answerNext(method, QStringLiteral("/api/owner/") + path, 200, R"({"status": 1})");
        QCOMPARE(QCoro::waitFor(endingOf(call())), QStringLiteral("answered"));
    }

    // Six requests at once to a server that stops on every connection it has (the TLS handshake
    // never finished, or an answer cut short and the connection kept) each end on their time-out,
    // and none leaves its connection to the next: once the server behaves, the next request goes
    // out on a connection of its own and is answered, with the client's own limits. Qt counts a
    // connection still being set up, whose request ended, as the one that will serve the next:
    // a request on it waited for good.
    void aTimedOutRequestLeavesNoConnectionToTheNext_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("stall");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        using Stall = StallingServer::Stall;
        const QString pending = QStringLiteral("v4/orders/today/pending");
        const QString log = QStringLiteral("v4/log");
        QTest::newRow("TLS handshakes never finished") << true << int(Stall::silent) << QByteArray("GET") << pending;
        QTest::newRow("TLS, bodies cut after 12 bytes") << true << int(Stall::cutBody) << QByteArray("GET") << pending;
        QTest::newRow("TLS, log answers cut after 12 bytes") << true << int(Stall::cutHead) << QByteArray("POST") << log;
        QTest::newRow("requests never answered") << false << int(Stall::silent) << QByteArray("GET") << pending;
        QTest::newRow("bodies cut after 12 bytes") << false << int(Stall::cutBody) << QByteArray("GET") << pending;
        QTest::newRow("log answers cut after 12 bytes") << false << int(Stall::cutHead) << QByteArray("POST") << log;
    }
    void aTimedOutRequestLeavesNoConnectionToTheNext()
    {
        QFETCH(bool, tls);
        QFETCH(int, stall);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        TrustStallingServer trust;
        StallingServer server(tls, StallingServer::Stall(stall));
        QNetworkAccessManager network;
        MemorySecureStore secure;
        TokenStorage tokens(secure);
        AuthSession session;
        ApiService api(network, server.base(), tokens, session);
        auto call = [&](RequestOptions options) {
            if (method == "POST")
                return api.post(path, Json{{"level", "error"}}, options);
            return api.get(path, {}, options);
        };

        // However long these limits are, the server never gets further.
        RequestOptions quick;
        quick.connectTimeout = 200ms;
        quick.receiveTimeout = 200ms;
        // Whoever watches the manager the client was built with sees every request end, on
        // whichever manager it went out.
        QStringList ended;
        QObject::connect(&network, &QNetworkAccessManager::finished, [&ended](QNetworkReply *reply) {
            ended << reply->url().path() + QLatin1Char(' ')
                         + QString::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        });
        // Each time the connections the requests gave up on go with them: the server sees none
        // of them left open, the first round's (on the manager the client was built with) too.
        for (int round = 1; round <= 2; ++round) {
            server.stalling = true;
            server.round = round;
            std::vector<QCoro::Task<QString>> stalled;
            for (int i = 0; i < 6; ++i)
                stalled.push_back(endingOf(call(quick)));
            const QStringList endings = QCoro::waitFor(endingsOf(std::move(stalled)));
            QCOMPARE(endings, QStringList(6, QStringLiteral("اتصال به سرور برقرار نشد (Timeout)")));
            QVERIFY(server.misbehaved(round) > 0);
            QTRY_COMPARE_WITH_TIMEOUT(server.stalled(round), 0, 30000);

            server.stalling = false;
            QCOMPARE(QCoro::waitFor(endingOf(call({}))), QStringLiteral("answered"));
            QCOMPARE(ended.size(), 7 * round);
            QCOMPARE(ended.last(), QStringLiteral("/api/owner/") + path + QStringLiteral(" 200"));
        }
    }

    // The whole request's limit counts from its start, redirects included: a chain of redirects,
    // each answered well within the limit, ends as a time-out once the chain as a whole has run
    // out of it (each hop 500 ms, six of them, against 2 s), not as the chain's last answer.
    void aRedirectDoesNotRestartTheWholeLimit()
    {
        SimFixture f({ApiService::kConnectTimeout, std::nullopt, ApiService::kReceiveTimeout, 2000ms});
        const QString path = QStringLiteral("/api/owner/v4/comments");
        for (int hop = 0; hop < 6; ++hop) {
            owner_sim::ScriptedAnswer redirect = SimFixture::answer(302, {}, 500);
            redirect.headers.append({"Location", f.sim.baseUrl().resolved(QUrl(path)).toEncoded()});
            f.sim.pushAnswer("GET", path, redirect);
        }
        QCOMPARE(QCoro::waitFor(endingOf(f.api->get(QStringLiteral("v4/comments")))),
                 QStringLiteral("اتصال به سرور برقرار نشد (Timeout)"));
    }

    // The simulator closes the connection once the request has arrived, on a connection kept alive
    // by an answer before it or on a new one. A request that changes data arrives once and fails as
    // a connection failure; a read may be asked again (Qt does, on either), which shows the drop is
    // one a re-send would follow.
    void droppedConnection_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("body"); // 0 none, 1 JSON, 2 multipart
        QTest::addColumn<int>("arrivals");
        QTest::addColumn<bool>("fresh"); // on a connection of its own, no answer before it
        QTest::newRow("PATCH status") << QByteArray("PATCH") << QStringLiteral("v4/orders/48296/status") << 1 << 1 << false;
        QTest::newRow("POST phone order") << QByteArray("POST") << QStringLiteral("v4/orders/phone") << 1 << 1 << false;
        QTest::newRow("POST multipart") << QByteArray("POST") << QStringLiteral("v4/products") << 2 << 1 << false;
        QTest::newRow("PUT") << QByteArray("PUT") << QStringLiteral("v4/stores/1/schedule") << 1 << 1 << false;
        QTest::newRow("DELETE without body") << QByteArray("DELETE") << QStringLiteral("v4/comments/7/reply") << 0 << 1 << false;
        QTest::newRow("PATCH without body") << QByteArray("PATCH") << QStringLiteral("v4/stores/1/switch") << 0 << 1 << false;
        QTest::newRow("GET is asked again") << QByteArray("GET") << QStringLiteral("v4/products") << 0 << 2 << false;
        QTest::newRow("PATCH status, fresh connection")
            << QByteArray("PATCH") << QStringLiteral("v4/orders/48296/status") << 1 << 1 << true;
        QTest::newRow("GET is asked again, fresh connection") << QByteArray("GET") << QStringLiteral("v4/products") << 0 << 2 << true;
    }
    void droppedConnection()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, body);
        QFETCH(int, arrivals);
        QFETCH(bool, fresh);
        SimFixture f;
        const QString fullPath = QStringLiteral("/api/owner/") + path;
        // An answer first, so that the request goes on a connection already open.
        if (!fresh) {
            f.answerNext("GET", QStringLiteral("/api/owner/v4/warm"), 200, R"({"status":1})");
            QVERIFY(!kindOf(f.api->get(QStringLiteral("v4/warm"))));
        }
        owner_sim::ScriptedAnswer dropped;
        dropped.drop = true;
        f.sim.pushAnswer(method, fullPath, dropped);
        f.answerNext(method, fullPath, 200, R"({"status":1})");

        RequestBody data;
        if (body == 1)
            data = Json{{"status", "confirmed"}};
        if (body == 2)
            data = MultipartForm{{{QStringLiteral("name"), QStringLiteral("سالاد")}},
                                 {{QStringLiteral("image"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"), QByteArray("JPEG")}}};
        auto call = [&]() -> QCoro::Task<HttpResponse> {
            if (method == "POST")
                return f.api->post(path, data);
            if (method == "PUT")
                return f.api->put(path, data);
            if (method == "PATCH")
                return f.api->patch(path, data);
            if (method == "DELETE")
                return f.api->del(path, data);
            return f.api->get(path);
        };
        const std::optional<TransportFailureKind> kind = kindOf(call());
        if (arrivals == 1)
            QCOMPARE(kind, std::optional(TransportFailureKind::connectionError));
        else
            QCOMPARE(kind, std::nullopt);
        // Anything sent late would have come by now.
        QTest::qWait(200);
        const QList<owner_sim::LoggedRequest> seen = f.requests(method, fullPath);
        QCOMPARE(seen.size(), arrivals);
        if (body == 1)
            QCOMPARE(seen.first().body, QByteArray(R"({"status":"confirmed"})"));
        if (body == 2) {
            const QList<owner_sim::FormPart> form = seen.first().form;
            QCOMPARE(form.size(), 2);
            QCOMPARE(form.at(0).name, QStringLiteral("name"));
            QCOMPARE(form.at(0).data, QStringLiteral("سالاد").toUtf8());
            QCOMPARE(form.at(1).name, QStringLiteral("image"));
            QCOMPARE(form.at(1).fileName, QStringLiteral("a.jpg"));
            QCOMPARE(form.at(1).contentType, QByteArray("image/jpeg"));
            QCOMPARE(form.at(1).data, QByteArray("JPEG"));
        }
        // The client goes on: the next one is answered.
        if (arrivals == 1) {
            QCOMPARE(kindOf(call()), std::nullopt);
            QCOMPARE(f.requests(method, fullPath).size(), 2);
        }
    }

    // The owner API's answers come only from its own host: a redirect is followed only for a
    // read that stays on that host (scheme, host and port). Anything else fails as the answer it
    // was, and the other host hears nothing, token or not.
    void redirects_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("elsewhere"); // to another port of the same machine
        QTest::addColumn<bool>("followed");
        QTest::newRow("read, same host") << QByteArray("GET") << 301 << false << true;
        QTest::newRow("read, same host, 302") << QByteArray("GET") << 302 << false << true;
        QTest::newRow("read, another port") << QByteArray("GET") << 301 << true << false;
        QTest::newRow("read, another port, 307") << QByteArray("GET") << 307 << true << false;
        QTest::newRow("PATCH, same host") << QByteArray("PATCH") << 301 << false << false;
        QTest::newRow("PATCH, same host, 308") << QByteArray("PATCH") << 308 << false << false;
        QTest::newRow("POST, another port, 302") << QByteArray("POST") << 302 << true << false;
        QTest::newRow("DELETE, same host, 303") << QByteArray("DELETE") << 303 << false << false;
        QTest::newRow("channel authorisation, another port") << QByteArray("AUTH") << 301 << true << false;
    }
    void redirects()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, elsewhere);
        QFETCH(bool, followed);
        SimFixture f;
        f.secure.values["auth_token"] = QStringLiteral("secret-token");
        owner_sim::Simulator other;
        QVERIFY(other.start(0) > 0);
        const bool channel = method == "AUTH";
        const QString path = channel ? QStringLiteral("/broadcasting/auth") : QStringLiteral("/api/owner/v4/orders/48301/status");
        const QString moved = QStringLiteral("/api/owner/v4/moved");
        const QUrl target = (elsewhere ? other.baseUrl() : f.sim.baseUrl()).resolved(QUrl(moved));
        owner_sim::ScriptedAnswer redirect = SimFixture::answer(status, {});
        redirect.headers.append({"Location", target.toEncoded()});
        f.sim.pushAnswer(channel ? QByteArray("POST") : method, path, redirect);
        // Where the redirect leads, every method is answered as a success.
        for (owner_sim::Simulator *sim : {&f.sim, &other})
            for (const char *m : {"GET", "POST", "PATCH", "DELETE"})
                sim->pushAnswer(m, moved, SimFixture::answer(200, R"({"status":1,"moved":true})"));

        const Json body{{"status", "confirmed"}};
        const Json channelBody{{"channel_name", "private-orders.101"}, {"socket_id", "1.2"}};
        GlobalApiService global(f.network, f.sim.baseUrl(), f.tokens);
        const QString relative = path.mid(QStringLiteral("/api/owner/").size());
        auto call = [&]() -> QCoro::Task<HttpResponse> {
            if (channel)
                return global.post(channelBody);
            if (method == "POST")
                return f.api->post(relative, body);
            if (method == "PATCH")
                return f.api->patch(relative, body);
            if (method == "DELETE")
                return f.api->del(relative);
            return f.api->get(relative);
        };
        const auto result = QCoro::waitFor(toApiResult<bool>(call(), [](const Json &b) { return b.value("moved", false); }));
        // A redirect followed is answered before the request ends, so whatever reached either
        // host is in its log by now.
        QCOMPARE(other.requestLog().size(), qsizetype(followed && elsewhere ? 1 : 0));
        const QList<owner_sim::LoggedRequest> log = f.sim.requestLog();
        const auto arrivedMoved =
            std::count_if(log.cbegin(), log.cend(), [&](const owner_sim::LoggedRequest &r) { return r.path == moved; });
        QCOMPARE(arrivedMoved, followed && !elsewhere ? 1 : 0);
        if (followed) {
            QVERIFY(result.isSuccess && *result.data);
            QCOMPARE(f.requests("GET", moved).value(0).header("authorization"), QByteArray("Bearer secret-token"));
        } else {
            QVERIFY(!result.isSuccess);
            QCOMPARE(result.statusCode, std::optional<int>(status));
            QCOMPARE(*result.message, QStringLiteral("خطای سرور با وضعیت %1").arg(status));
        }
    }

    void refusedConnection()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 closedPort = probe.serverPort();
        probe.close();
        QNetworkAccessManager network;
        MemorySecureStore secure;
        TokenStorage tokens(secure);
        AuthSession session;
        ApiService api(network, QUrl(QStringLiteral("http://127.0.0.1:%1/api/owner/").arg(closedPort)), tokens, session);
        QCOMPARE(*kindOf(api.get(QStringLiteral("v4/me"))), TransportFailureKind::connectionError);
    }

    // A request still waiting for its answer when the network access manager goes (as at the
    // program's end, or a test's) ends with it, as cancelled, once that destruction is over: its
    // caller hears of it, and nothing of the request is left waiting for an answer that can no
    // longer come.
    void aWaitingRequestEndsWithItsNetworkManager()
    {
        LocalServer server;
        server.answer.never = true;
        auto network = std::make_unique<QNetworkAccessManager>();
        MemorySecureStore secure;
        TokenStorage tokens(secure);
        AuthSession session;
        ApiService api(*network, server.base(), tokens, session, {60s, std::nullopt, 60s});
        auto ended = std::make_shared<std::optional<std::optional<TransportFailureKind>>>();
        fireAndForget(failureKindInto(api.get(QStringLiteral("v4/me")), ended), QStringLiteral("test.request"));
        QVERIFY(server.waitForRequests(1));
        QTest::qWait(50);
        QVERIFY(!ended->has_value());
        network.reset();
        QTRY_VERIFY(ended->has_value());
        QCOMPARE(**ended, std::optional(TransportFailureKind::cancel));
    }

    void untrustedCertificate()
    {
        const QString dir = qEnvironmentVariable("VELMORA_TEST_FIXTURES");
        QFile certFile(dir + QStringLiteral("/selfsigned.crt"));
        QFile keyFile(dir + QStringLiteral("/selfsigned.key"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(certFile.readAll()));
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        QSslServer tls;
        tls.setSslConfiguration(config);
        QVERIFY(tls.listen(QHostAddress::LocalHost, 0));

        QNetworkAccessManager network;
        MemorySecureStore secure;
        TokenStorage tokens(secure);
        AuthSession session;
        ApiService api(network, QUrl(QStringLiteral("https://127.0.0.1:%1/api/owner/").arg(tls.serverPort())), tokens, session);
        QCOMPARE(*kindOf(api.get(QStringLiteral("v4/me"))), TransportFailureKind::badCertificate);
    }

    void unauthorizedEndsTheSessionOnceBeforeCallersHear_data()
    {
        QTest::addColumn<QList<int>>("answerDelaysMs"); // one 401 per caller
        QTest::addColumn<bool>("ownerSignsOut");        // the owner signs out as the requests leave
        QTest::newRow("equal answers") << QList<int>{20, 20, 20} << false;
        QTest::newRow("staggered answers") << QList<int>{10, 35, 60} << false;
        QTest::newRow("last answer after the clean-up") << QList<int>{10, 40, 150} << false;
        QTest::newRow("during the owner's sign-out") << QList<int>{30} << true;
        QTest::newRow("three during the owner's sign-out") << QList<int>{5, 30, 50} << true;
    }
    void unauthorizedEndsTheSessionOnceBeforeCallersHear()
    {
        QFETCH(QList<int>, answerDelaysMs);
        QFETCH(bool, ownerSignsOut);
        Fixture f;
        f.secure.values["auth_token"] = QStringLiteral("expired");
        f.session.setHasToken(true);
        int runs = 0;
        Events events;
        f.session.onSignedOut = [&f, &runs, &events] { return cleanUpDeletingTheToken(&f.tokens, &runs, &events); };
        for (int delay : answerDelaysMs)
            f.server.queued.push_back({401, R"({"message":"Unauthenticated."})", "application/json", delay});

        std::vector<QCoro::Task<EmptyResult>> calls;
        for (qsizetype i = 0; i < answerDelaysMs.size(); ++i)
            calls.push_back(callOnce(f.api.get(), &events));
        // Once the requests are out with the token, the owner's sign-out may begin.
        QVERIFY(f.server.waitForRequests(answerDelaysMs.size()));
        std::optional<QCoro::Task<void>> signOut;
        if (ownerSignsOut)
            signOut.emplace(f.session.clear());
        const std::vector<EmptyResult> results = QCoro::waitFor(awaitAll(std::move(calls)));
        if (signOut)
            QCoro::waitFor(std::move(*signOut));

        QCOMPARE(runs, 1);
        QCOMPARE(events.size(), answerDelaysMs.size() + 1);
        QVERIFY2(events.front() == QLatin1String("cleaned"),
                 qPrintable(QStringLiteral("a caller heard of the 401 before the clean-up finished: ") +
                            events.join(QLatin1Char(' '))));
        for (const EmptyResult &result : results) {
            QVERIFY(!result.isSuccess);
            QCOMPARE(*result.statusCode, 401);
            QCOMPARE(*result.message, QStringLiteral("Unauthenticated."));
        }
        QVERIFY(!f.session.hasToken());
        QVERIFY(!f.session.isCleaningUp());
        for (const Seen &seen : f.server.requests)
            QCOMPARE(seen.authorization, QByteArray("Bearer expired"));
    }

    void unauthorizedForAnEarlierTokenKeepsTheNewSession()
    {
        Fixture f;
        f.secure.values["auth_token"] = QStringLiteral("old-session-token");
        f.session.setHasToken(true);
        int runs = 0;
        f.session.onSignedOut = [&runs] { return slowCleanUp(&runs); };
        f.server.answer = {401, R"({"message":"Unauthenticated."})", "application/json", 120};

        // The owner signs in again while the old request is still out.
        auto later = replaceTokenLater(&f.secure);
        const auto result = QCoro::waitFor(toApiResult<NoData>(f.api->get(QStringLiteral("v4/me")), [](const Json &) { return NoData{}; }));
        QCoro::waitFor(std::move(later));

        QCOMPARE(*result.statusCode, 401);
        QVERIFY(!result.isSuccess);
        QCOMPARE(runs, 0);
        QVERIFY(f.session.hasToken());
    }
};

QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
