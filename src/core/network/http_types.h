#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

using std::chrono::milliseconds;

// One answer of the server as the client decoded it: JSON (object, list, or a text for a
// non-JSON body; null when there was no body), or the raw bytes when they were asked for.
struct HttpResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    Json body;
    QByteArray bytes;
    qsizetype size = 0; // the body's length as it came, in bytes

    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    // The server's own time of the answer (its Date header), none when it gave none readable.
    [[nodiscard]] std::optional<QDateTime> date() const;
};

// An answer at least this long is decoded, and read into the caller's values, on a worker
// (core/async/workers.h): parsing 29 MB of JSON on the window's thread held it for seconds.
// Shorter ones are read where they arrive, in the same turn of the loop.
inline constexpr qsizetype kLargeAnswerBytes = 256 * 1024;

enum class TransportFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse, // the server answered outside 200..299
    cancel,
    connectionError,
    unknown,
};

// A request that did not give a 2xx answer. Carries the answer when the server sent one.
class TransportFailure : public std::runtime_error {
public:
    TransportFailure(TransportFailureKind kind, QString detail, std::optional<HttpResponse> response = std::nullopt)
        : std::runtime_error(detail.toStdString())
        , kind(kind)
        , detail(std::move(detail))
        , response(std::move(response))
    {
    }

    TransportFailureKind kind;
    QString detail;
    std::optional<HttpResponse> response;
};

// Lets the caller abandon a request; the request then fails with the kind `cancel`.
class CancelToken final : public QObject {
    Q_OBJECT
public:
    void cancel()
    {
        if (_cancelled)
            return;
        _cancelled = true;
        Q_EMIT cancelled();
    }
    [[nodiscard]] bool isCancelled() const { return _cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool _cancelled = false;
};

// Per-request overrides of the client's settings.
struct RequestOptions {
    std::optional<milliseconds> connectTimeout;
    std::optional<milliseconds> sendTimeout;
    std::optional<milliseconds> receiveTimeout;
    bool responseBytes = false;
};

// Query parameters in the order given. An empty value is sent as the bare name.
using QueryParams = std::vector<std::pair<QString, QString>>;

// A multipart form in field order; files after fields, as the server reads them.
struct MultipartForm {
    struct File {
        QString field;
        QString fileName;
        QString contentType;
        QByteArray content;
    };
    std::vector<std::pair<QString, QString>> fields;
    std::vector<File> files;
};

using RequestBody = std::variant<std::monostate, Json, MultipartForm>;

} // namespace velmora
