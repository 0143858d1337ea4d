#include "http_server.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QLocale>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QThreadPool>
#include <QTcpSocket>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWebSocket>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace owner_sim {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

HttpResponder::HttpResponder(std::unique_ptr<QHttpServerResponder> responder, QTcpSocket *socket)
    : _responder(std::move(responder)), _socket(socket)
{
}
HttpResponder::HttpResponder(HttpResponder &&) noexcept = default;
HttpResponder &HttpResponder::operator=(HttpResponder &&) noexcept = default;
HttpResponder::~HttpResponder() = default;

namespace {
// The time of every answer, as an HTTP server of the platform gives it (RFC 7231's IMF-fixdate).
QByteArray httpDate()
{
    return QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

// The status line and the headers every answer has, up to how its body is framed.
void writeHead(QHttpServerResponder &responder, int status, const QByteArray &contentType,
               const QList<QPair<QByteArray, QByteArray>> &extraHeaders)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
    if (!contentType.isEmpty())
        responder.writeHeader("Content-Type", contentType);
    for (const auto &h : extraHeaders)
        responder.writeHeader(h.first, h.second);
    // A scripted answer may give a platform clock of its own.
    if (std::none_of(extraHeaders.begin(), extraHeaders.end(),
                     [](const auto &h) { return h.first.compare("Date", Qt::CaseInsensitive) == 0; }))
        responder.writeHeader("Date", httpDate());
}
} // namespace

bool HttpResponder::connected() const
{
    return _responder && _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

void HttpResponder::send(int status, const QByteArray &contentType, const QByteArray &body,
                         const QList<QPair<QByteArray, QByteArray>> &extraHeaders)
{
    if (!connected())
        return;
    writeHead(*_responder, status, contentType, extraHeaders);
    _responder->writeHeader("Content-Length", QByteArray::number(body.size()));
    // A large body goes out a piece at a time as the connection takes it, as a server of its own
    // would: handed over whole, it was copied in one go on the loop of the program under test
    // wherever the simulator runs inside it.
    constexpr qsizetype piece = 256 * 1024;
    _responder->writeBody(body.left(piece));
    _responder.reset();
    if (body.size() <= piece)
        return;
    QPointer<QTcpSocket> socket = _socket;
    auto *sender = new QObject(_socket);
    auto rest = std::make_shared<QByteArray>(body);
    auto next = std::make_shared<qsizetype>(piece);
    auto more = [socket, sender, rest, next] {
        if (*next >= rest->size() || !socket || socket->state() != QAbstractSocket::ConnectedState
            || socket->bytesToWrite() > piece)
            return;
        socket->write(rest->mid(*next, piece));
        *next += piece;
        if (*next < rest->size())
            return;
        // Let go of the body elsewhere too: freeing tens of megabytes (slow under the sanitizers)
        // on the loop it shares with the program under test held that loop.
        QThreadPool::globalInstance()->start([body = std::exchange(*rest, QByteArray())] {});
        sender->deleteLater();
    };
    QObject::connect(_socket, &QTcpSocket::bytesWritten, sender, more);
}

void HttpResponder::trickle(int status, const QByteArray &contentType, const QByteArray &body,
                            const QList<QPair<QByteArray, QByteArray>> &extraHeaders, int intervalMs)
{
    if (!connected())
        return;
    const QByteArray bytes = body.isEmpty() ? QByteArray(" ") : body;
    auto chunk = [bytes](qsizetype at) { return "1\r\n" + bytes.mid(at % bytes.size(), 1) + "\r\n"; };
    writeHead(*_responder, status, contentType, extraHeaders);
    _responder->writeHeader("Transfer-Encoding", "chunked");
    _responder->writeBody(chunk(0));
    _responder.reset();
    // The timer goes with the connection.
    auto *timer = new QTimer(_socket);
    QPointer<QTcpSocket> socket = _socket;
    QObject::connect(timer, &QTimer::timeout, timer, [socket, chunk, next = qsizetype(1)]() mutable {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(chunk(next++));
    });
    timer->start(std::max(1, intervalMs));
}

void HttpResponder::drop()
{
    if (_socket)
        _socket->abort();
    _responder.reset();
}

class HttpServer::Backend final : public QAbstractHttpServer {
public:
    explicit Backend(QObject *parent) : QAbstractHttpServer(parent) {}
    Handler handler;
    UpgradeFilter upgradeFilter;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        HttpRequest req = convert(request);
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            // Returning true hands the socket to the WebSocket side (newWebSocketConnection);
            // false sends it to missingHandler, which answers 404 or nothing at all.
            const Upgrade decision = upgradeFilter ? upgradeFilter(req) : Upgrade::NotFound;
            if (decision == Upgrade::Accept)
                return true;
            if (decision == Upgrade::Stall)
                _stalled.insert(socket);
            return false;
        }
        if (handler)
            handler(req, HttpResponder(std::make_unique<QHttpServerResponder>(makeResponder(request, socket)),
                                       socket));
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // Only refused upgrades end here. A stalled one stays unanswered until the peer gives up:
        // Qt closes the socket right after this handler, so a second descriptor keeps the TCP
        // connection open (closing one descriptor of several sends nothing to the peer).
        if (_stalled.remove(socket)) {
            const int held = ::dup(int(socket->socketDescriptor()));
            if (held >= 0)
                _held.push_back(held);
            return;
        }
        QByteArray body = R"({"message":"Not Found"})";
        QHttpServerResponder r = makeResponder(request, socket);
        r.writeStatusLine(QHttpServerResponder::StatusCode::NotFound);
        r.writeHeader("Content-Type", "application/json");
        r.writeHeader("Content-Length", QByteArray::number(body.size()));
        r.writeBody(body);
        socket->disconnectFromHost();
    }

private:
    static HttpRequest convert(const QHttpServerRequest &request)
    {
        HttpRequest r;
        switch (request.method()) {
        case QHttpServerRequest::Method::Get: r.method = "GET"; break;
        case QHttpServerRequest::Method::Put: r.method = "PUT"; break;
        case QHttpServerRequest::Method::Delete: r.method = "DELETE"; break;
        case QHttpServerRequest::Method::Post: r.method = "POST"; break;
        case QHttpServerRequest::Method::Head: r.method = "HEAD"; break;
        case QHttpServerRequest::Method::Options: r.method = "OPTIONS"; break;
        case QHttpServerRequest::Method::Patch: r.method = "PATCH"; break;
        default: r.method = "OTHER"; break;
        }
        const QUrl url = request.url();
        r.path = url.path(QUrl::FullyDecoded);
        r.rawQuery = url.query(QUrl::FullyEncoded);
        r.query = QUrlQuery(url);
        r.headers = request.headers();
        r.body = request.body();
        return r;
    }
    QSet<QTcpSocket *> _stalled;

public:
    std::vector<int> _held; // descriptors of stalled upgrades, closed with the server
    void releaseHeld()
    {
        for (int fd : _held)
            ::close(fd);
        _held.clear();
    }
};

HttpServer::HttpServer(QObject *parent) : QObject(parent), _backend(new Backend(this))
{
    connect(_backend, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (_backend->hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = _backend->nextPendingWebSocketConnection();
            if (socket)
                Q_EMIT webSocketConnected(socket.release());
        }
    });
}

HttpServer::~HttpServer() { _backend->releaseHeld(); }

void HttpServer::setHandler(Handler handler) { _backend->handler = std::move(handler); }
void HttpServer::setUpgradeFilter(UpgradeFilter filter) { _backend->upgradeFilter = std::move(filter); }

quint16 HttpServer::listen(quint16 port)
{
    return _backend->listen(QHostAddress(QHostAddress::LocalHost), port);
}

void HttpServer::close()
{
    for (QTcpServer *server : _backend->servers())
        server->close();
    _backend->releaseHeld();
}

} // namespace owner_sim
