#pragma once

#include "core/network/http_client.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

class AuthSession;
class TokenStorage;

// The one client of the owner API: relative paths such as "v4/orders" under the
// configured base path. Every request carries the bearer token read anew from the
// encrypted store. A 401 answer ends the session (and waits for its whole clean-up)
// before the caller sees the failure.
class ApiService {
public:
    static constexpr milliseconds kConnectTimeout{20000};
    static constexpr milliseconds kReceiveTimeout{20000};
    // However its bytes come: an answer that trickles in fails here as a time-out.
    static constexpr milliseconds kWholeTimeout{60000};

    ApiService(QNetworkAccessManager &network, QUrl baseUrl, TokenStorage &tokens, AuthSession &session,
               HttpTimeouts timeouts = {kConnectTimeout, std::nullopt, kReceiveTimeout, kWholeTimeout});
    virtual ~ApiService() = default;

    QCoro::Task<HttpResponse> get(QString path, QueryParams queryParameters = {}, RequestOptions options = {},
                                  QPointer<CancelToken> cancelToken = nullptr);
    QCoro::Task<HttpResponse> post(QString path, RequestBody data = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> put(QString path, RequestBody data = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> patch(QString path, RequestBody data = {}, RequestOptions options = {});
    // "delete" is a keyword here.
    QCoro::Task<HttpResponse> del(QString path, RequestBody data = {}, RequestOptions options = {});

    [[nodiscard]] const HttpClient &client() const { return _client; }

private:
    QCoro::Task<HttpResponse> _send(QByteArray method, QString path, QueryParams query, RequestBody body,
                                    RequestOptions options, QPointer<CancelToken> cancel);

    HttpClient _client;
    TokenStorage &_tokens;
    AuthSession &_session;
};

// The second client, at the root of the API host, for the realtime channel
// authorisation only. It sends the bearer header even with an empty token, and a 401
// here does not end the session.
class GlobalApiService {
public:
    // Bounded so a stalled answer cannot hang the authoriser, and longer than its own
    // 10 s per try so its three tries stay three.
    static constexpr milliseconds kConnectTimeout{15000};
    static constexpr milliseconds kReceiveTimeout{30000};
    static constexpr milliseconds kWholeTimeout{60000};

    GlobalApiService(QNetworkAccessManager &network, QUrl rootUrl, TokenStorage &tokens,
                     HttpTimeouts timeouts = {kConnectTimeout, std::nullopt, kReceiveTimeout, kWholeTimeout});
    virtual ~GlobalApiService() = default;

    // POST /broadcasting/auth with the map as JSON body.
    virtual QCoro::Task<HttpResponse> post(Json data, QPointer<CancelToken> cancelToken = nullptr);

private:
    HttpClient _client;
    TokenStorage &_tokens;
};

} // namespace velmora
