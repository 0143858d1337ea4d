#pragma once

#include "core/network/http_types.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace velmora {

class NetworkLanes;

// Time limits of a client; none = wait as long as it takes. `receive` counts the silence
// between two pieces of the answer, so an answer that comes a byte at a time never runs it
// out; `whole` bounds the request from its start to the answer's last byte, redirects
// included, and ends it as a receive time-out.
struct HttpTimeouts {
    std::optional<milliseconds> connect;
    std::optional<milliseconds> send;
    std::optional<milliseconds> receive;
    std::optional<milliseconds> whole;
};

// One configured HTTP client: a base address, the JSON headers, its own time-out timers
// (Qt's transfer time-out cannot tell a time-out from a cancel) and 200..299 as the
// valid statuses. Anything else is thrown as a TransportFailure. A request that ends on a
// time-out leaves no connection to later ones: they go out on fresh connections (NetworkLanes).
class HttpClient {
public:
    HttpClient(QNetworkAccessManager &network, QUrl baseUrl, HttpTimeouts timeouts);

    [[nodiscard]] const QUrl &baseUrl() const { return _baseUrl; }
    [[nodiscard]] QUrl resolve(const QString &path, const QueryParams &query = {}) const;

    // extraHeaders come from the request hook (the bearer token).
    QCoro::Task<HttpResponse> send(QByteArray method, QString path, QueryParams query, RequestBody body,
                                   RequestOptions options, QList<QPair<QByteArray, QByteArray>> extraHeaders,
                                   QPointer<CancelToken> cancel);

private:
    QPointer<NetworkLanes> _lanes;
    QUrl _baseUrl;
    HttpTimeouts _timeouts;
};

// Encodes query parameters: "name=value" with space as %20, a bare "name" for an empty value.
[[nodiscard]] QString encodeQuery(const QueryParams &query);

} // namespace velmora
