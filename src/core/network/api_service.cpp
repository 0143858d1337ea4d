/*
 * Sends owner API requests with the stored bearer token and ends the session when the server
 * answers 401. The five verbs funnel into _send, which reads the token, sends through HttpClient
 * and holds back a 401 failure until the session clean-up is over. GlobalApiService shares the
 * token reading but has no session, so its failures go straight to its caller. The token is read
 * again for each request, so a new sign-in takes effect without rebuilding either client.
 */
#include "core/network/api_service.h"

#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/utils/error_info.h"

#include <QDebug>

namespace velmora {
namespace {

// An exception from the store becomes nullopt and a log line: the request still goes out, without
// an Authorization header. `tokens` is held by reference across the suspension and must outlive
// the task.
QCoro::Task<std::optional<QString>> readTokenQuietly(TokenStorage &tokens)
{
    try {
        co_return co_await tokens.readToken();
    } catch (...) {
        qWarning().noquote() << "token read failed:" << describeException(std::current_exception()).text;
        co_return std::nullopt;
    }
}

} // namespace

// The token store and the session are kept as references, not owned; both must outlive the service
// and its running requests.
ApiService::ApiService(QNetworkAccessManager &network, QUrl baseUrl, TokenStorage &tokens, AuthSession &session,
                       HttpTimeouts timeouts)
    : _client(network, std::move(baseUrl), timeouts)
    , _tokens(tokens)
    , _session(session)
{
}

QCoro::Task<HttpResponse> ApiService::get(QString path, QueryParams queryParameters, RequestOptions options,
                                          QPointer<CancelToken> cancelToken)
{
    // The only verb here that passes on query parameters and a cancel token; the four below send
    // neither, so their callers have no token to cancel them with.
    co_return co_await _send("GET", std::move(path), std::move(queryParameters), {}, options, cancelToken);
}

QCoro::Task<HttpResponse> ApiService::post(QString path, RequestBody data, RequestOptions options)
{
    co_return co_await _send("POST", std::move(path), {}, std::move(data), options, nullptr);
}

QCoro::Task<HttpResponse> ApiService::put(QString path, RequestBody data, RequestOptions options)
{
    co_return co_await _send("PUT", std::move(path), {}, std::move(data), options, nullptr);
}

QCoro::Task<HttpResponse> ApiService::patch(QString path, RequestBody data, RequestOptions options)
{
    co_return co_await _send("PATCH", std::move(path), {}, std::move(data), options, nullptr);
}

QCoro::Task<HttpResponse> ApiService::del(QString path, RequestBody data, RequestOptions options)
{
    co_return co_await _send("DELETE", std::move(path), {}, std::move(data), options, nullptr);
}

QCoro::Task<HttpResponse> ApiService::_send(QByteArray method, QString path, QueryParams query, RequestBody body,
                                            RequestOptions options, QPointer<CancelToken> cancel)
{
    // Kept for the whole call: after a 401 it is compared with the token stored by then.
    const std::optional<QString> token = co_await readTokenQuietly(_tokens);
    QList<QPair<QByteArray, QByteArray>> headers;
    // An empty token sends no header here, whereas GlobalApiService::post sends one with nothing
    // after "Bearer ".
    if (token && !token->isEmpty())
        headers.append({"Authorization", "Bearer " + token->toUtf8()});

    // Carries the failure out of the catch block, since co_await is not allowed inside a handler
    // and the clean-up below has to be awaited.
    std::optional<TransportFailure> failure;
    try {
        // `method` and `path` are copied, not moved, because the log lines after a failure still
        // need them.
        co_return co_await _client.send(method, path, std::move(query), std::move(body), options, headers, cancel);
    } catch (const TransportFailure &f) {
        failure = f;
    }

    // `failure` is set whenever this line is reached: success has returned above, and other
    // exceptions leave the coroutine.
    if (failure->response && failure->response->statusCode == 401) {
        // A 401 reaches its caller only after the sign-out clean-up has finished. While one
        // runs (started by an earlier 401 or by the owner), every 401 joins it: the clean-up
        // deletes the token first, so comparing tokens would let the later ones through early.
        // Otherwise an answer to a request made with an older token must not end the session
        // that replaced it: clean up only while the token sent is still the stored one.
        bool earlierSession = false;
        if (!_session.isCleaningUp()) {
            const std::optional<QString> stored = co_await readTokenQuietly(_tokens);
            // The clean-up flag is tested again because one may have started while the token was
            // being read, which would make the stored token differ. With A sent and B stored, the
            // session of B stays; with A still stored, it is cleared. An absent token compares
            // equal to an empty one.
            earlierSession = !_session.isCleaningUp() && stored.value_or(QString()) != token.value_or(QString());
        }
        if (earlierSession) {
            qWarning().noquote() << "owner API answered 401 to a request of an earlier session:" << method << path;
        } else {
            if (_session.isCleaningUp())
                co_await _session.cleanUpFinished();
            else
                co_await _session.clear();
            qWarning().noquote() << "owner API answered 401, session ended:" << method << path;
        }
    } else {
        qWarning().noquote() << "owner API request failed:" << method << path << failure->detail;
    }
    // Rethrown with its response intact, so toApiResult can still take the status code and the
    // server's message from it.
    throw *failure;
}

GlobalApiService::GlobalApiService(QNetworkAccessManager &network, QUrl rootUrl, TokenStorage &tokens,
                                   HttpTimeouts timeouts)
    : _client(network, std::move(rootUrl), timeouts)
    , _tokens(tokens)
{
}

QCoro::Task<HttpResponse> GlobalApiService::post(Json data, QPointer<CancelToken> cancelToken)
{
    const std::optional<QString> token = co_await readTokenQuietly(_tokens);
    QList<QPair<QByteArray, QByteArray>> headers;
    // Tests only that a token is there, not that it has text; with none stored the header is left
    // out.
    if (token)
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    // The leading slash makes the path resolve from the host, whatever path the root URL has.
    co_return co_await _client.send("POST", QStringLiteral("/broadcasting/auth"), {}, RequestBody(std::move(data)), {},
                                    headers, cancelToken);
}

} // namespace velmora
