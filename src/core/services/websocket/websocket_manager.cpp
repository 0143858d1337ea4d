/*
 * Tracks which stores' order channels are wanted and passes the work on to the socket service. An
 * id enters the desired list before its subscription is awaited and the subscribed set after it,
 * so a failed store stays wanted and the reconnect handler asks for it again. Coroutines here can
 * resume after the manager is destroyed or disposed of, hence the QPointer and generation checks
 * after a wait.
 */
#include "core/services/websocket/websocket_manager.h"

#include "core/services/websocket/websocket_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

namespace velmora {
namespace {
Q_LOGGING_CATEGORY(lcChannels, "velmora.realtime.channels")
} // namespace

WebSocketManager::WebSocketManager(WebSocketService &socket, QObject *parent)
    : QObject(parent)
    , _socket(socket)
{
}

QString WebSocketManager::channelName(const QString &storeId)
{
    return QStringLiteral("private-orders.") + storeId;
}

QCoro::Task<void> WebSocketManager::init()
{
    if (_initialized)
        co_return;
    // Set before the wait below, so a second call made while the socket is still connecting
    // returns at once.
    _initialized = true;
    if (!_reconnectHandlerAdded) {
        _reconnectHandlerAdded = true;
        _socket.onReconnect(this, [this] { return _handleReconnect(); });
    }
    co_await _socket.connect();
}

QCoro::Task<void> WebSocketManager::subscribeToStore(QString storeId)
{
    if (!_desiredStoreIds.contains(storeId))
        _desiredStoreIds.append(storeId);
    if (_subscribedStoreIds.contains(storeId))
        co_return;
    const qint64 generation = _generation;
    QPointer<WebSocketManager> self(this);
    co_await _socket.subscribePrivate(channelName(storeId));
    if (!self)
        co_return;
    // A dispose() during the wait raises the generation, and a newer subscribeToAllStores() may
    // have dropped the id; in both cases a late success must not mark the store as subscribed.
    if (generation == _generation && _desiredStoreIds.contains(storeId))
        _subscribedStoreIds.insert(storeId);
}

QCoro::Task<void> WebSocketManager::switchStore(QString storeId)
{
    // The store the owner turns to is not left waiting for its channel's back-off.
    _socket.askAgainNow(channelName(storeId));
    co_await subscribeToStore(std::move(storeId));
}

QCoro::Task<void> WebSocketManager::subscribeToAllStores(QStringList storeIds)
{
    QStringList wanted;
    for (const QString &id : storeIds)
        if (!id.isEmpty() && !wanted.contains(id))
            wanted.append(id);

    // A copy, because the loop removes entries from _desiredStoreIds.
    const QStringList previous = _desiredStoreIds;
    for (const QString &id : previous) {
        if (wanted.contains(id))
            continue;
        const bool held = _desiredStoreIds.removeAll(id) > 0;
        const bool subscribed = _subscribedStoreIds.remove(id);
        if (held || subscribed)
            _socket.unsubscribe(channelName(id));
    }

    QPointer<WebSocketManager> self(this);
    std::exception_ptr firstFailure;
    for (const QString &id : wanted) {
        try {
            co_await subscribeToStore(id);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
        if (!self)
            co_return;
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

QCoro::Task<void> WebSocketManager::dispose()
{
    _initialized = false;
    ++_generation;
    _desiredStoreIds.clear();
    _subscribedStoreIds.clear();
    co_await _socket.disconnect();
}

QCoro::Task<void> WebSocketManager::_handleReconnect()
{
    QPointer<WebSocketManager> self(this);
    // Also a copy, since the list may change while a subscription is awaited.
    const QStringList ids = _desiredStoreIds;
    for (const QString &id : ids) {
        try {
            // Goes straight to the socket: subscribeToStore() would return early for ids in
            // _subscribedStoreIds, which a lost connection does not clear.
            co_await _socket.subscribePrivate(channelName(id));
        } catch (...) {
            qCWarning(lcChannels).noquote() << "re-subscribing store" << id << "failed:"
                                            << describeException(std::current_exception()).text;
        }
        if (!self)
            co_return;
    }
}

} // namespace velmora
