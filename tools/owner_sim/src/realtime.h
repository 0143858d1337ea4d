/*
 * Declares the live-event side of the simulator. HttpServer puts a request to upgradeDecision()
 * and hands the connected socket to accept(); after that publish() is the way events go out. Fault
 * switches and the per-channel counters belong to the server rather than to one connection, so
 * they can be set while no client is connected. Simulator owns the instance and forwards its own
 * socket calls to it.
 */
#pragma once

// A Pusher channels protocol v7 server over the simulator's WebSocket connections.

#include "owner_sim/simulator.h"

#include "http_server.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QWebSocket;

namespace owner_sim {

class PusherServer final : public QObject {
    Q_OBJECT
public:
    // Simulator fills this by position (key, secret, timeout, ping interval), so a new or moved
    // field must be matched there. Note the units: the timeout is in seconds, the ping interval in
    // milliseconds.
    struct Config {
        QString appKey;
        QString appSecret;
        int activityTimeoutSec = 120;
        int pingIntervalMs = 60000;
    };
    using FrameLog = std::function<void(LoggedFrame::Direction, const QString &socketId, const QString &text)>;

    PusherServer(Config config, FrameLog log, QObject *parent = nullptr);
    ~PusherServer() override;

    [[nodiscard]] HttpServer::Upgrade upgradeDecision(const HttpRequest &request) const;
    void accept(QWebSocket *socket); // takes ownership

    void publish(const QString &channel, const QString &event, const Json &data);
    void setDataAsObject(bool asObject) { _dataAsObject = asObject; }
    void closeAll(int code, const QString &reason);
    void dropAll();
    void setFault(SocketFault fault, bool on);
    void sendMalformed(const QString &kind);
    void sendRawToAll(const QString &text);
    void refuseSubscriptions(const QString &channel, int times);
    void ignoreSubscriptions(const QString &channel, int times);
    [[nodiscard]] int count() const;
    [[nodiscard]] QStringList channels(const QString &socketId) const;
    [[nodiscard]] Json describe() const;

private:
    struct Connection;
    void onText(Connection *c, const QString &text);
    void subscribe(Connection *c, const Json &data);
    void unsubscribe(Connection *c, const QString &channel, bool notify);
    void send(Connection *c, const QString &event, const Json &data, const QString &channel = {});
    void sendRaw(Connection *c, const QString &text);
    void remove(Connection *c);
    void pingAll();
    [[nodiscard]] Json presenceData(const QString &channel) const;
    [[nodiscard]] bool userInChannel(const QString &channel, const std::string &userId, const Connection *except) const;

    Config _config;
    FrameLog _log;
    // Held by pointer so that a Connection * stays valid when the vector grows. Connection is only
    // declared in this header, so the destructor has to be defined where the type is complete.
    std::vector<std::unique_ptr<Connection>> _connections;
    QTimer _pingTimer;
    bool _dataAsObject = false;
    bool _stallHandshake = false;
    bool _refuseUpgrade = false;
    bool _noPings = false;
    bool _noPongs = false;
    bool _noConfirmations = false;
    QHash<QString, int> _refusals; // channel -> subscribe requests still to refuse (< 0: all)
    QHash<QString, int> _ignored;  // channel -> subscribe requests still to leave unanswered (< 0: all)
};

} // namespace owner_sim
