#include "core/network/api_result.h"
#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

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
            const Answer a = answer;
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

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/owner/").arg(port)); }
    QUrl root() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)); }

    QHttpServer server;
    quint16 port = 0;
    Answer answer;
    QList<Seen> requests;
    std::vector<std::shared_ptr<QHttpServerResponder>> kept;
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

// QCoro 0.8's waitFor never returns when the task throws, so the failure is caught inside.
std::optional<TransportFailureKind> kindOf(QCoro::Task<HttpResponse> task)
{
    return QCoro::waitFor(failureKind(std::move(task)));
}

// Three requests at once, each noting whether the clean-up had finished when its result came.
struct Concurrent {
    std::vector<bool> cleanedWhenAnswered;
    std::vector<EmptyResult> results;
};

QCoro::Task<EmptyResult> callOnce(ApiService *api, bool *cleaned, Concurrent *out)
{
    auto result = co_await toApiResult<NoData>(api->get(QStringLiteral("v4/me")), [](const Json &) { return NoData{}; });
    out->cleanedWhenAnswered.push_back(*cleaned);
    out->results.push_back(result);
    co_return result;
}

QCoro::Task<void> callThree(ApiService *api, bool *cleaned, Concurrent *out)
{
    auto a = callOnce(api, cleaned, out);
    auto b = callOnce(api, cleaned, out);
    auto c = callOnce(api, cleaned, out);
    co_await std::move(a);
    co_await std::move(b);
    co_await std::move(c);
}

QCoro::Task<void> slowCleanUp(int *runs, bool *cleaned)
{
    ++*runs;
    QTimer timer;
    timer.start(60ms);
    co_await timer;
    *cleaned = true;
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
        QCOMPARE(*html.message, QStringLiteral("<html><body>Server Error</body></html>"));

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

        // A per-request limit overrides the client's.
        RequestOptions quick;
        quick.receiveTimeout = 50ms;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(*kindOf(f.api->patch(QStringLiteral("v4/stores/1/switch"), {}, quick)), TransportFailureKind::receiveTimeout);
        QVERIFY(clock.elapsed() < 140);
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

    void unauthorizedEndsTheSessionOnceBeforeCallersHear()
    {
        Fixture f;
        f.secure.values["auth_token"] = QStringLiteral("expired");
        f.session.setHasToken(true);
        int runs = 0;
        bool cleaned = false;
        f.session.onSignedOut = [&runs, &cleaned] { return slowCleanUp(&runs, &cleaned); };
        f.server.answer = {401, R"({"message":"Unauthenticated."})", "application/json", 20};

        Concurrent out;
        QCoro::waitFor(callThree(f.api.get(), &cleaned, &out));

        QCOMPARE(runs, 1);
        QCOMPARE(out.results.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i) {
            QVERIFY2(out.cleanedWhenAnswered[i], "a caller heard of the 401 before the clean-up finished");
            QCOMPARE(*out.results[i].statusCode, 401);
            QCOMPARE(*out.results[i].message, QStringLiteral("Unauthenticated."));
        }
        QVERIFY(!f.session.hasToken());
    }

    void unauthorizedForAnEarlierTokenKeepsTheNewSession()
    {
        Fixture f;
        f.secure.values["auth_token"] = QStringLiteral("old-session-token");
        f.session.setHasToken(true);
        int runs = 0;
        bool cleaned = false;
        f.session.onSignedOut = [&runs, &cleaned] { return slowCleanUp(&runs, &cleaned); };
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
