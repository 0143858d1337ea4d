#include "core/network/http_client.h"

#include "core/async/workers.h"
#include "core/network/network_lanes.h"
#include "core/network/reply_end.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QTimeZone>
#include <QUuid>

#include <cstring>

namespace velmora {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::optional<QDateTime> HttpResponse::date() const
{
    const QByteArray text = header("Date").trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // HTTP's own form ("Sun, 06 Nov 1994 08:49:37 GMT"), which Qt's RFC 2822 reader refuses
    // for its zone name; else RFC 2822 with a numeric zone.
    const QString given = QString::fromLatin1(text);
    QDateTime moment = QLocale::c().toDateTime(given, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (moment.isValid()) {
        moment.setTimeZone(QTimeZone::utc());
        return moment;
    }
    moment = QDateTime::fromString(given, Qt::RFC2822Date);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

QString encodeQuery(const QueryParams &query)
{
    QStringList parts;
    for (const auto &[name, value] : query) {
        const QString key = QString::fromLatin1(QUrl::toPercentEncoding(name));
        if (value.isEmpty())
            parts << key;
        else
            parts << key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return parts.join(QLatin1Char('&'));
}

HttpClient::HttpClient(QNetworkAccessManager &network, QUrl baseUrl, HttpTimeouts timeouts)
    : _lanes(&NetworkLanes::of(network))
    , _baseUrl(std::move(baseUrl))
    , _timeouts(timeouts)
{
}

QUrl HttpClient::resolve(const QString &path, const QueryParams &query) const
{
    QString relative = path;
    // Absolute paths ("/broadcasting/auth") start at the host; others under the base path.
    QUrl url = _baseUrl.resolved(QUrl(relative));
    if (!query.empty())
        url.setQuery(encodeQuery(query), QUrl::StrictMode);
    return url;
}

namespace {

Json decodeBody(const QByteArray &raw, const QByteArray &contentType)
{
    if (raw.isEmpty())
        return Json();
    if (contentType.isEmpty() || contentType.contains("json")) {
        if (std::optional<Json> parsed = parseJson(raw))
            return std::move(*parsed);
    }
    return Json(raw.toStdString());
}

// The pieces of an answer as one, the way it came.
QByteArray joined(QList<QByteArray> pieces)
{
    if (pieces.size() == 1)
        return std::move(pieces.front());
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    QByteArray all;
    all.reserve(size);
    for (const QByteArray &piece : pieces)
        all.append(piece);
    return all;
}

// An answer as it came (the bytes asked for, or the decoded body). A large one is put
// together and decoded on a worker: the pieces handed over, the value handed back.
struct ArrivedAnswer {
    QByteArray bytes;
    Json body;
};

ArrivedAnswer arrivedAnswer(QList<QByteArray> pieces, const QByteArray &contentType, bool keepBytes)
{
    ArrivedAnswer out;
    QByteArray all = joined(std::move(pieces));
    if (keepBytes)
        out.bytes = std::move(all);
    else
        out.body = decodeBody(all, contentType);
    return out;
}

TransportFailureKind kindOfNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ContentReSendError: // the connection dropped before the answer; see SendOnceBody
        return TransportFailureKind::connectionError;
    case QNetworkReply::SslHandshakeFailedError:
        return TransportFailureKind::badCertificate;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportFailureKind::receiveTimeout;
    case QNetworkReply::OperationCanceledError:
        return TransportFailureKind::cancel;
    default:
        return TransportFailureKind::unknown;
    }
}

// Qt's HTTP layer sends a request again on its own when the server closes the connection before
// answering, whatever the method, and a kept-alive connection the server has just given up makes that
// common. Sent twice, a confirm or a new order would be applied twice. Qt rewinds the body before
// each such re-send, so the body of a request that changes data refuses to rewind: the re-send then
// ends the request with ContentReSendError, which is told as a connection failure. (No redirect of
// such a request is followed, so none needs the body again.)
class SendOnceBody final : public QIODevice {
public:
    SendOnceBody(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , _data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }

    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return _data.size(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        const qint64 n = std::min<qint64>(maxSize, _data.size() - at);
        if (n <= 0)
            return 0;
        std::memcpy(data, _data.constData() + at, size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _data;
};

QIODevice *sendOnceBody(QByteArray data)
{
    return new SendOnceBody(std::move(data), nullptr);
}

bool changesData(const QByteArray &method)
{
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

// Scheme, host and port, the port being the scheme's own when the address names none.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    auto port = [](const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

// A redirect is followed only where it cannot carry the token to another host nor turn a
// request that changes data into a read (Qt re-sends a 301 or 302 of a PATCH as a GET, whose
// answer would then pass for the change's): a read, to the host it was sent to.
bool followsRedirect(const QByteArray &method, const QUrl &sentTo, const QUrl &target)
{
    return !changesData(method) && sameOrigin(sentTo, sentTo.resolved(target));
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// As many as a sound server needs; a loop of redirects fails as the last one.
constexpr int kMaxRedirects = 5;

// A multipart/form-data body as bytes, so that it can be sent once like any other.
QByteArray multipartBody(const MultipartForm &form, const QByteArray &boundary)
{
    QByteArray out;
    auto part = [&](const QByteArray &headers, const QByteArray &content) {
        out += "--" + boundary + "\r\n" + headers + "\r\n" + content + "\r\n";
    };
    for (const auto &[name, value] : form.fields)
        part("Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n", value.toUtf8());
    for (const auto &file : form.files)
        part("Content-Type: " + file.contentType.toUtf8() + "\r\nContent-Disposition: form-data; name=\"" + file.field.toUtf8()
                 + "\"; filename=\"" + file.fileName.toUtf8() + "\"\r\n",
             file.content);
    out += "--" + boundary + "--\r\n";
    return out;
}

void armTimer(QTimer &timer, std::optional<milliseconds> limit)
{
    if (limit)
        timer.start(*limit);
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(QByteArray method, QString path, QueryParams query, RequestBody body,
                                           RequestOptions options, QList<QPair<QByteArray, QByteArray>> extraHeaders,
                                           QPointer<CancelToken> cancel)
{
    if (cancel && cancel->isCancelled())
        throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("cancelled before sending"));

    // Redirects are followed here, one answer at a time, not by Qt: its own following of a
    // redirect it was told to take now and then ended the read with a backend error and the
    // redirect's body as the answer.
    QByteArray content;
    QByteArray contentType = "application/json";
    bool hasContent = true;
    const bool multipart = std::holds_alternative<MultipartForm>(body);
    if (auto *form = std::get_if<MultipartForm>(&body)) {
        const QByteArray boundary = "velmora-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        contentType = "multipart/form-data; boundary=\"" + boundary + '"';
        content = multipartBody(*form, boundary);
    } else if (auto *json = std::get_if<Json>(&body)) {
        content = dumpJson(*json);
    } else {
        hasContent = false;
    }

    QUrl url = resolve(path, query);
    QElapsedTimer started;
    started.start();
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : extraHeaders)
            request.setRawHeader(name, value);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (multipart)
            request.setRawHeader("MIME-Version", "1.0");
        if (!_lanes)
            throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("the network access manager was closed"));
        // Held until the reply below is gone: a manager given up on goes with its last request.
        const NetworkLanes::Use lane = _lanes->take();
        QNetworkAccessManager &network = *lane.manager();
        QNetworkReply *raw = nullptr;
        if (changesData(method)) {
            QIODevice *once = sendOnceBody(content);
            request.setHeader(QNetworkRequest::ContentLengthHeader, content.size());
            raw = network.sendCustomRequest(request, method, once);
            once->setParent(raw);
        } else if (hasContent) {
            raw = network.sendCustomRequest(request, method, content);
        } else {
            raw = network.sendCustomRequest(request, method);
        }
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });

        const HttpTimeouts limits{options.connectTimeout ? options.connectTimeout : _timeouts.connect,
                                  options.sendTimeout ? options.sendTimeout : _timeouts.send,
                                  options.receiveTimeout ? options.receiveTimeout : _timeouts.receive};

        std::optional<TransportFailureKind> endedBy;
        auto stopWith = [&endedBy, raw](TransportFailureKind kind) {
            if (!endedBy)
                endedBy = kind;
            raw->abort();
        };

        QTimer connectTimer, sendTimer, receiveTimer, wholeTimer;
        for (QTimer *t : {&connectTimer, &sendTimer, &receiveTimer, &wholeTimer})
            t->setSingleShot(true);
        QObject::connect(&connectTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::connectionTimeout); });
        QObject::connect(&sendTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::sendTimeout); });
        QObject::connect(&receiveTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::receiveTimeout); });
        QObject::connect(&wholeTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::receiveTimeout); });
        if (_timeouts.whole)
            wholeTimer.start(std::max<qint64>(0, _timeouts.whole->count() - started.elapsed()));

        bool sending = false;
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [&](qint64 sent, qint64) {
            if (sent <= 0 || sending)
                return;
            // The first bytes went out, so the connection stands.
            sending = true;
            connectTimer.stop();
            armTimer(sendTimer, limits.send);
        });
        QObject::connect(raw, &QNetworkReply::requestSent, raw, [&] {
            connectTimer.stop();
            sendTimer.stop();
            armTimer(receiveTimer, limits.receive);
        });
        // The answer is taken piece by piece as it comes: read whole at its end, a large one
        // was copied in one go on the window's thread.
        QList<QByteArray> pieces;
        qsizetype arrived = 0;
        auto takeArrived = [&] {
            if (raw->bytesAvailable() <= 0)
                return;
            QByteArray piece = raw->readAll();
            arrived += piece.size();
            pieces.append(std::move(piece));
        };
        auto received = [&] {
            connectTimer.stop();
            sendTimer.stop();
            armTimer(receiveTimer, limits.receive);
            takeArrived();
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, received);
        QObject::connect(raw, &QNetworkReply::readyRead, raw, received);
        QObject::connect(raw, &QNetworkReply::sslErrors, raw, [&](const QList<QSslError> &) {
            stopWith(TransportFailureKind::badCertificate);
        });
        QMetaObject::Connection cancelled;
        if (cancel)
            cancelled = QObject::connect(cancel.data(), &CancelToken::cancelled, raw, [&] { stopWith(TransportFailureKind::cancel); });

        // An empty body that must not be sent twice goes as a body of no bytes, and then Qt tells
        // neither its progress nor that the request went out: connecting cannot be told from waiting,
        // so the answer's limit counts from the start (both time-outs have the same text).
        if (changesData(method) && content.isEmpty())
            armTimer(receiveTimer, limits.receive);
        else
            armTimer(connectTimer, limits.connect);

        if (!co_await ReplyEnd(raw)) {
            reply.release(); // its manager deleted it
            throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("the network access manager was closed"));
        }

        for (QTimer *t : {&connectTimer, &sendTimer, &receiveTimer, &wholeTimer})
            t->stop();
        QObject::disconnect(raw, nullptr, nullptr, nullptr);
        QObject::disconnect(cancelled);

        if (endedBy) {
            // Whatever connection this request waited for or was answered on may never serve again.
            if (*endedBy != TransportFailureKind::cancel && *endedBy != TransportFailureKind::badCertificate && _lanes)
                _lanes->giveUp(lane);
            throw TransportFailure(*endedBy, raw->errorString());
        }

        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            throw TransportFailure(kindOfNetworkError(raw->error()), raw->errorString());
        }

        HttpResponse response;
        response.statusCode = status.toInt();
        response.headers = raw->rawHeaderPairs();
        const QUrl target = raw->header(QNetworkRequest::LocationHeader).toUrl();
        takeArrived();
        response.size = arrived;
        QByteArray answerType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const QPointer<QNetworkReply> alive(raw);
        QCoro::Task<ArrivedAnswer> decoding = onWorkerIf(
            arrived >= kLargeAnswerBytes, Workers::answers,
            [pieces = std::move(pieces), answerType = std::move(answerType), keepBytes = options.responseBytes]() mutable {
                return arrivedAnswer(std::move(pieces), answerType, keepBytes);
            });
        ArrivedAnswer answer = co_await std::move(decoding);
        response.bytes = std::move(answer.bytes);
        response.body = std::move(answer.body);
        if (!alive) {
            reply.release(); // its manager deleted it while the answer was decoded
            throw TransportFailure(TransportFailureKind::cancel, QStringLiteral("the network access manager was closed"));
        }
        if (isRedirect(response.statusCode) && !target.isEmpty()) {
            if (followsRedirect(method, url, target) && hop < kMaxRedirects) {
                url = url.resolved(target);
                continue;
            }
            // Not followed: the request ends as the answer it was, a status outside 200..299.
            qWarning().noquote() << "redirect not followed:" << method << url.toDisplayString(QUrl::RemoveQuery) << "->"
                                 << url.resolved(target).toDisplayString(QUrl::RemoveQuery);
            const QString detail = QStringLiteral("HTTP %1, redirect not followed").arg(response.statusCode);
            throw TransportFailure(TransportFailureKind::badResponse, detail, std::move(response));
        }
        if (response.statusCode < 200 || response.statusCode > 299) {
            const QString detail = QStringLiteral("HTTP %1").arg(response.statusCode);
            throw TransportFailure(TransportFailureKind::badResponse, detail, std::move(response));
        }
        co_return response;
    }
}

} // namespace velmora
