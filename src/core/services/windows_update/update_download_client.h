#pragma once

#include "core/network/http_types.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>

#include <optional>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class QNetworkReply;

namespace velmora {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The updater's own HTTP client. The owner API's client buffers whole answers; this one
// hands the body over chunk by chunk as it arrives, so an archive of a gigabyte streams to
// disk. A connection that takes longer than the connect limit to answer, or an answer that
// falls silent for the idle limit, fails; statuses outside 200..299 fail as a
// TransportFailure of kind badResponse.
class UpdateDownloadClient final {
public:
    struct Settings {
        std::chrono::milliseconds connectTimeout{20'000};
        std::chrono::milliseconds idleTimeout{120'000};
        // Extra certificate authorities (PEM) trusted by this client only; empty = the system's.
        QString caFile;
    };
    // Receives the status and headers before the first chunk; may throw to refuse the answer.
    using HeadHandler = std::function<void(int status, const Headers &headers)>;
    // Receives each chunk in order; may throw to stop the download.
    using ChunkHandler = std::function<void(const QByteArray &chunk)>;

    explicit UpdateDownloadClient(Settings settings);
    ~UpdateDownloadClient();

    // Streams the body of a GET. Fails with the first handler's throw, a time-out, a cancel
    // (kind cancel), or the connection's error.
    QCoro::Task<void> stream(QUrl url, Headers headers, HeadHandler onHead, ChunkHandler onChunk,
                             QPointer<CancelToken> cancel = {});
    // A whole, small body as text; a longer body than `limit` bytes fails.
    QCoro::Task<QByteArray> getBytes(QUrl url, Headers headers, qint64 limit);

    // Aborts every open request; later calls fail at once.
    void close();

private:
    // The TLS settings are made for the first download: the system's TLS library loads with
    // them, and the updater is made as the program starts.
    const QSslConfiguration &_tlsConfiguration();

    Settings _settings;
    QNetworkAccessManager _network;
    std::optional<QSslConfiguration> _tls;
    QSet<QNetworkReply *> _open;
    bool _closed = false;
};

} // namespace velmora
