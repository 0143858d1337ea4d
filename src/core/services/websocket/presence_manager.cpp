/*
 * Sends each join of the presence channel through _join(), which does nothing while the flags say
 * joined or joining. A change of store or a reconnection therefore clears both flags first, or its
 * new join would be skipped.
 */
#include "core/services/websocket/presence_manager.h"

#include "core/services/websocket/websocket_service.h"

#include <QPointer>

#include <exception>

namespace velmora {

PresenceManager::PresenceManager(WebSocketService &socket, QObject *parent)
    : QObject(parent)
    , _socket(socket)
{
}

QCoro::Task<void> PresenceManager::init()
{
    if (!_reconnectHandlerAdded) {
        _reconnectHandlerAdded = true;
        _socket.onReconnect(this, [this] { return onReconnect(); });
    }
    co_await _join();
}

QCoro::Task<void> PresenceManager::onStoreChanged()
{
    _socket.unsubscribe(kPresenceChannel);
    _joined = false;
    _joining = false;
    co_await _join();
}

QCoro::Task<void> PresenceManager::onReconnect()
{
    _joined = false;
    _joining = false;
    co_await _join();
}

QCoro::Task<void> PresenceManager::reset()
{
    _joined = false;
    co_return;
}

QCoro::Task<void> PresenceManager::_join()
{
    // A caller arriving during a join returns at once, without waiting for it or learning its
    // error.
    if (_joined || _joining)
        co_return;
    _joining = true;
    QPointer<PresenceManager> self(this);
    std::exception_ptr failure;
    try {
        co_await _socket.subscribePresence();
    } catch (...) {
        failure = std::current_exception();
    }
    // The manager may have been destroyed during the wait: its members are then out of reach and
    // the error is dropped.
    if (!self)
        co_return;
    _joined = !failure;
    _joining = false;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velmora
