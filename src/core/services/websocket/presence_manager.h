#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

namespace velmora {

class WebSocketService;

// Keeps the owner in the presence channel and joins it again, with a fresh signature,
// whenever the active store changes or the socket reconnects.
class PresenceManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresenceManager)
public:
    explicit PresenceManager(WebSocketService &socket, QObject *parent = nullptr);

    // Registers the reconnection handler the first time, then joins; throws the join's error.
    QCoro::Task<void> init();
    // Leaves and joins again; throws the join's error.
    QCoro::Task<void> onStoreChanged();
    QCoro::Task<void> onReconnect();
    // Marks presence as not joined.
    QCoro::Task<void> reset();

    [[nodiscard]] bool isJoined() const { return _joined; }
    [[nodiscard]] bool isJoining() const { return _joining; }

private:
    QCoro::Task<void> _join();

    WebSocketService &_socket;
    bool _joined = false;
    bool _joining = false;
    bool _reconnectHandlerAdded = false;
};

} // namespace velmora
