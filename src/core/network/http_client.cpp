#include "core/network/http_client.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

namespace velmora {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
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
    : _network(network)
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
        if (auto parsed = parseJson(raw))
            return *parsed;
    }
    return Json(raw.toStdString());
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

    QNetworkRequest request(resolve(path, query));
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &[name, value] : extraHeaders)
        request.setRawHeader(name, value);

    QNetworkReply *raw = nullptr;
    if (auto *form = std::get_if<MultipartForm>(&body)) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : form->fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multipart->append(part);
        }
        for (const auto &file : form->files) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(file.field, file.fileName));
            part.setBody(file.content);
            multipart->append(part);
        }
        raw = _network.sendCustomRequest(request, method, multipart);
        multipart->setParent(raw);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (auto *json = std::get_if<Json>(&body))
            raw = _network.sendCustomRequest(request, method, dumpJson(*json));
        else
            raw = _network.sendCustomRequest(request, method);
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

    QTimer connectTimer, sendTimer, receiveTimer;
    for (QTimer *t : {&connectTimer, &sendTimer, &receiveTimer})
        t->setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::connectionTimeout); });
    QObject::connect(&sendTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::sendTimeout); });
    QObject::connect(&receiveTimer, &QTimer::timeout, raw, [&] { stopWith(TransportFailureKind::receiveTimeout); });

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
    auto received = [&] {
        connectTimer.stop();
        sendTimer.stop();
        armTimer(receiveTimer, limits.receive);
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, received);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, received);
    QObject::connect(raw, &QNetworkReply::sslErrors, raw, [&](const QList<QSslError> &) {
        stopWith(TransportFailureKind::badCertificate);
    });
    QMetaObject::Connection cancelled;
    if (cancel)
        cancelled = QObject::connect(cancel.data(), &CancelToken::cancelled, raw, [&] { stopWith(TransportFailureKind::cancel); });

    armTimer(connectTimer, limits.connect);

    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();

    for (QTimer *t : {&connectTimer, &sendTimer, &receiveTimer})
        t->stop();
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    QObject::disconnect(cancelled);

    if (endedBy)
        throw TransportFailure(*endedBy, raw->errorString());

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw TransportFailure(kindOfNetworkError(raw->error()), raw->errorString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.headers = raw->rawHeaderPairs();
    const QByteArray content = raw->readAll();
    if (options.responseBytes)
        response.bytes = content;
    else
        response.body = decodeBody(content, raw->header(QNetworkRequest::ContentTypeHeader).toByteArray());

    if (response.statusCode < 200 || response.statusCode > 299) {
        const QString detail = QStringLiteral("HTTP %1").arg(response.statusCode);
        throw TransportFailure(TransportFailureKind::badResponse, detail, std::move(response));
    }
    co_return response;
}

} // namespace velmora
