#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace velmora {

class WebSocketService;

// Keeps one private order channel subscribed for every store of the owner, so that
// orders of all stores alert and not only those of the active one, and starts and stops
// the socket with the session. Store ids travel as decimal texts.
class WebSocketManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebSocketManager)
public:
    explicit WebSocketManager(WebSocketService &socket, QObject *parent = nullptr);

    // Once per session: registers the reconnection handler (once per process) and
    // connects the socket. Does nothing while initialised.
    QCoro::Task<void> init();
    // Wants the store's channel and subscribes it; throws the socket's subscribe error.
    QCoro::Task<void> subscribeToStore(QString storeId);
    // The newly active store; the channels of the other stores stay subscribed. Its channel,
    // when waiting to be asked again after a failed try, is asked at once.
    QCoro::Task<void> switchStore(QString storeId);
    // Makes the wanted stores exactly these (empty ids skipped, repeats ignored): drops the
    // others' channels, then subscribes each in turn. Throws the first failure after all
    // were tried.
    QCoro::Task<void> subscribeToAllStores(QStringList storeIds);
    // Forgets every store and closes the socket (which forgets all of its channels).
    QCoro::Task<void> dispose();

    [[nodiscard]] bool isInitialized() const { return _initialized; }
    [[nodiscard]] QStringList desiredStoreIds() const { return _desiredStoreIds; }
    [[nodiscard]] bool isStoreSubscribed(const QString &storeId) const { return _subscribedStoreIds.contains(storeId); }

    [[nodiscard]] static QString channelName(const QString &storeId);

private:
    QCoro::Task<void> _handleReconnect();

    WebSocketService &_socket;
    QStringList _desiredStoreIds; // in the order wanted, each once
    QSet<QString> _subscribedStoreIds;
    bool _initialized = false;
    qint64 _generation = 0;
    bool _reconnectHandlerAdded = false;
};

} // namespace velmora
