/*
 * Runs a GET as a coroutine that waits for the reply to end while signal handlers check the
 * status, pass the body on and restart the time limits. The handlers record why a download stopped
 * in locals of stream(), and the code after the wait turns that record into a single exception.
 * getBytes() is stream() with a handler that collects the chunks. Replies in progress are kept in
 * a set so that close() can abort them.
 */
#include "core/services/windows_update/update_download_client.h"

#include "core/network/reply_end.h"
#include "core/utils/error_info.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

#include <exception>
#include <optional>

namespace velmora {

UpdateDownloadClient::UpdateDownloadClient(Settings settings)
    : _settings(std::move(settings))
{
}

// Built on first use and then kept. The extra authorities are added to the default ones, not put
// in their place; a file that yields no certificate leaves the defaults as they are.
const QSslConfiguration &UpdateDownloadClient::_tlsConfiguration()
{
    if (!_tls) {
        _tls = QSslConfiguration::defaultConfiguration();
        if (!_settings.caFile.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(_settings.caFile, QSsl::Pem);
            if (!extra.isEmpty())
                _tls->addCaCertificates(extra);
        }
    }
    return *_tls;
}

UpdateDownloadClient::~UpdateDownloadClient()
{
    close();
}

void UpdateDownloadClient::close()
{
    _closed = true;
    // A copy, because an aborted reply may resume its stream() at once, and that removes the reply
    // from _open during the loop.
    const QSet<QNetworkReply *> open = _open;
    for (QNetworkReply *reply : open)
        reply->abort();
}

QCoro::Task<void> UpdateDownloadClient::stream(QUrl url, Headers headers, HeadHandler onHead, ChunkHandler onChunk,
                                               QPointer<CancelToken> cancel)
{
    if (_closed)
        throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("the update client is closed"));
    if (cancel && cancel->isCancelled())
        throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("cancelled before sending"));

    QNetworkRequest request(url);
    request.setSslConfiguration(_tlsConfiguration());
    // Redirects would lead the archive elsewhere than the signed address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *raw = _network.get(request);
    // Deleted through the event loop, since this coroutine may be resumed from inside one of the
    // reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });
    _open.insert(raw);

    std::optional<TransportFailureKind> endedBy;
    std::exception_ptr handlerFailure;
    bool headSeen = false;
    // A reply that already failed or finished ends by itself: aborting it would set its error
    // a second time (which Qt reports as an internal problem).
    auto stopWith = [&endedBy, raw](TransportFailureKind kind) {
        // The first reason wins: after an idle time-out abort() gives the reply an error of its
        // own, yet the caller still gets receiveTimeout.
        if (!endedBy)
            endedBy = kind;
        if (!raw->isFinished() && raw->error() == QNetworkReply::NoError)
            raw->abort();
    };
    // An error status (a manifest not published yet is a 404) is read to its end, not aborted:
    // its body is small and dropped. A body too long for an error page is cut.
    constexpr qint64 kErrorBodyLimit = 64 * 1024;
    qint64 errorBody = 0;

    // The connect limit runs until the request is sent or an answer begins. From then on the idle
    // limit counts, restarted by headers and by arriving data, so a long download is bounded by
    // its silences and not by its total time.
    QTimer connectTimer, idleTimer;
    connectTimer.setSingleShot(true);
    idleTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::connectionTimeout); });
    QObject::connect(&idleTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::receiveTimeout); });
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [&] {
        connectTimer.stop();
        idleTimer.start(_settings.idleTimeout);
    });

    auto takeHead = [&] {
        // Called from several places, as the status may first be seen in any of them; headSeen
        // keeps onHead to one call.
        if (headSeen || endedBy || handlerFailure)
            return;
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        headSeen = true;
        const int code = status.toInt();
        // Redirects are not followed, so a 302 is refused here as well.
        if (code < 200 || code > 299) {
            endedBy = TransportFailureKind::badResponse;
            return;
        }
        try {
            if (onHead)
                onHead(code, raw->rawHeaderPairs());
        } catch (...) {
            // An exception must not pass through Qt's signal code, so it is stored and thrown
            // again after the wait.
            handlerFailure = std::current_exception();
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&] {
        connectTimer.stop();
        idleTimer.start(_settings.idleTimeout);
        takeHead();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
        connectTimer.stop();
        idleTimer.start(_settings.idleTimeout);
        takeHead();
        // The reason is already set, so stopWith() only aborts here: 65,536 bytes are read and
        // dropped, one more cuts the reply off.
        if (endedBy == TransportFailureKind::badResponse && !handlerFailure) {
            errorBody += raw->readAll().size();
            if (errorBody > kErrorBodyLimit)
                stopWith(TransportFailureKind::badResponse);
            return;
        }
        if (endedBy || handlerFailure || !headSeen)
            return;
        const QByteArray chunk = raw->readAll();
        try {
            if (!chunk.isEmpty() && onChunk)
                onChunk(chunk);
        } catch (...) {
            handlerFailure = std::current_exception();
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::sslErrors, raw, [&](const QList<QSslError> &) {
        stopWith(TransportFailureKind::badCertificate);
    });
    QMetaObject::Connection cancelled;
    if (cancel)
        cancelled = QObject::connect(cancel.data(), &CancelToken::cancelled, raw, [&] { stopWith(TransportFailureKind::cancel); });

    connectTimer.start(_settings.connectTimeout);
    if (!co_await ReplyEnd(raw)) {
        // Deleted with this client's network manager: the client is gone too.
        reply.release();
        throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("the update client is closed"));
    }

    connectTimer.stop();
    idleTimer.stop();
    // The sender of this connection is the token, so the disconnect on the reply below would not
    // remove it.
    QObject::disconnect(cancelled);
    // The last bytes may come with the finish.
    if (!endedBy && !handlerFailure && raw->error() == QNetworkReply::NoError) {
        takeHead();
        const QByteArray rest = raw->readAll();
        // takeHead() may just have refused the answer or stored an exception, so both are tested
        // again.
        if (!endedBy && !handlerFailure && !rest.isEmpty() && onChunk) {
            try {
                onChunk(rest);
            } catch (...) {
                handlerFailure = std::current_exception();
            }
        }
    }
    // The handlers refer to locals of this coroutine, while the reply lives on until the event
    // loop deletes it. Without this a late signal could touch variables that are gone.
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    _open.remove(raw);

    // Comes first, because the abort after a handler's throw leaves an error on the reply that
    // would hide the real cause.
    if (handlerFailure)
        std::rethrow_exception(handlerFailure);
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (endedBy) {
        // The status goes with a refused answer: a manifest not published is a 404, no fault.
        std::optional<HttpResponse> answer;
        if (*endedBy == TransportFailureKind::badResponse && status.isValid())
            answer = HttpResponse{.statusCode = status.toInt()};
        throw TransportFailure(*endedBy, raw->errorString(), std::move(answer));
    }
    // close() aborts without setting endedBy, so this test must precede the connection errors, or
    // a closed client would look like a lost connection.
    if (_closed)
        throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("the update client is closed"));
    // An error without a status means that no HTTP answer came. A connection lost in the middle of
    // a 200 answer has a status and is caught by the last test.
    if (raw->error() != QNetworkReply::NoError && !status.isValid())
        throw TransportFailure(TransportFailureKind::connectionError, raw->errorString());
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw TransportFailure(TransportFailureKind::badResponse, QStringLiteral("HTTP %1").arg(code), HttpResponse{.statusCode = code});
    if (raw->error() != QNetworkReply::NoError)
        throw TransportFailure(TransportFailureKind::connectionError, raw->errorString());
}

QCoro::Task<QByteArray> UpdateDownloadClient::getBytes(QUrl url, Headers headers, qint64 limit)
{
    QByteArray body;
    // Locals, not temporaries: g++ 12 mishandles temporaries inside a co_await expression.
    HeadHandler noHead;
    // Tested before appending, so the body never exceeds the limit: with a limit of 1024 and 1000
    // bytes held, 24 more are accepted and 25 fail. The throw aborts the request and comes out of
    // stream().
    ChunkHandler collect = [&body, limit](const QByteArray &chunk) {
        if (body.size() + chunk.size() > limit)
            throw AppError(QStringLiteral("The answer is longer than %1 bytes").arg(limit));
        body += chunk;
    };
    co_await stream(std::move(url), std::move(headers), std::move(noHead), std::move(collect));
    co_return body;
}

} // namespace velmora
