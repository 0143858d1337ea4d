#pragma once

// The one place that knows QtHttpServer (a technical preview in Qt 6.4 whose API changes in later
// versions). Everything else sees HttpRequest / HttpResponder / webSocketConnected.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpSocket;
class QWebSocket;
class QHttpServerResponder;

namespace owner_sim {

struct HttpRequest {
    QByteArray method; // upper case: GET, POST, PUT, PATCH, DELETE, ...
    QString path;      // decoded path, without the query
    QString rawQuery;  // the query as sent (bare names stay bare)
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    [[nodiscard]] QByteArray header(const QByteArray &name) const; // case-insensitive
};

// Writes one answer to one request, now or later. Move-only; an unused responder answers nothing.
class HttpResponder {
public:
    HttpResponder(std::unique_ptr<QHttpServerResponder> responder, QTcpSocket *socket);
    HttpResponder(HttpResponder &&) noexcept;
    HttpResponder &operator=(HttpResponder &&) noexcept;
    ~HttpResponder();
    void send(int status, const QByteArray &contentType, const QByteArray &body,
              const QList<QPair<QByteArray, QByteArray>> &extraHeaders = {});
    // The head now, then the body as a chunked answer one byte every `intervalMs`, round and
    // round, its last chunk never sent: an answer that never ends while bytes keep coming.
    // It stops when the peer closes the connection.
    void trickle(int status, const QByteArray &contentType, const QByteArray &body,
                 const QList<QPair<QByteArray, QByteArray>> &extraHeaders, int intervalMs);
    void drop(); // close the connection without an answer
    [[nodiscard]] bool connected() const;

private:
    std::unique_ptr<QHttpServerResponder> _responder;
    QPointer<QTcpSocket> _socket;
};

class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, HttpResponder)>;
    // What to do with a WebSocket upgrade request.
    enum class Upgrade { Accept, NotFound, Stall };
    using UpgradeFilter = std::function<Upgrade(const HttpRequest &)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;
    void setHandler(Handler handler);
    void setUpgradeFilter(UpgradeFilter filter);
    quint16 listen(quint16 port); // 127.0.0.1 only; 0 on failure
    void close();

Q_SIGNALS:
    // Ownership of the socket passes to the receiver.
    void webSocketConnected(QWebSocket *socket);

private:
    class Backend;
    Backend *_backend = nullptr;
};

} // namespace owner_sim
