#pragma once

#include "core/services/realtime/realtime_event.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace velmora {

class WebSocketService;

// Between the socket client and the alert logic: turns the order events of the store
// channels this connection asked for into RealtimeEvents (after checking that each
// belongs to its channel's store; an event on any other channel is dropped), keeps the catalogue in step with the server's categories version, and puts a
// connectionRestored event on the order stream after every reconnection. It also tells
// when the first connection is up, when a connection is lost and when a store's channel was
// joined only after a failed try.
class RealtimeCore final : public RealtimeEventSource {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeCore)
public:
    // The category synchronisation: without a version it asks the server for it.
    using SynchronizeCategories = std::function<QCoro::Task<void>(std::optional<qint64> version)>;

    RealtimeCore(WebSocketService &socket, SynchronizeCategories synchronizeCategories, QObject *parent = nullptr);

    // At every realtime start: the first call hooks into the socket; each call connects,
    // subscribes the catalogue channel and runs a full category synchronisation.
    QCoro::Task<void> init();

    [[nodiscard]] bool isInitialized() const { return _initialized; }
    [[nodiscard]] bool hearsStore(qint64 storeId) const override;

private:
    void _onFrame(const Json &frame);
    void _onCategoriesChanged(const Json &frame);
    void _onOrderFrame(const Json &frame);
    QCoro::Task<void> _onReconnect();

    WebSocketService &_socket;
    SynchronizeCategories _synchronizeCategories;
    bool _initialized = false;
};

} // namespace velmora
