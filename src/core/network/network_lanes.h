#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <memory>

namespace velmora {

// The network access managers the HTTP clients built on one manager send on.
//
// Qt pairs a request with a connection only once that connection stands (connected, and for
// HTTPS encrypted). A request that ends before then, as on its own time-out, leaves the
// connection attempt behind, and Qt counts that attempt as the one that will serve the next
// request: a server that accepts and never finishes the TLS handshake (or a connect that never
// completes) then holds every later request of that host back, each ending on its time-out, until
// the server closes those sockets or Qt drops the connection once it has gone unused for a while.
// So once a request ends on a time-out, its manager is given up: later requests go out on a fresh
// manager, which has no connection yet, and the one given up is deleted (closing whatever it still
// holds, idle connections included) once the last request on it has ended. Requests go out on
// managers of the lanes' own, each set up as the one the clients were built on is when it is made
// (proxy, redirects, strict transport security), and each request's end is told by that one's
// finished() too: that one has other users, and a manager given up is closed only by deleting it.
class NetworkLanes final : public QObject {
    Q_OBJECT
public:
    // The lanes of `network`, made on first use as its child: the clients built on one manager
    // give up on a connection together, and the managers of their own go with it.
    static NetworkLanes &of(QNetworkAccessManager &network);

    struct Lane;

    // The manager one request goes out on, held while the request is out.
    class Use {
    public:
        explicit Use(std::shared_ptr<Lane> lane);
        Use(Use &&) noexcept = default;
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;
        Use &operator=(Use &&) = delete;
        ~Use();

        [[nodiscard]] QNetworkAccessManager *manager() const;

    private:
        friend class NetworkLanes;
        std::shared_ptr<Lane> _lane;
    };

    [[nodiscard]] Use take();
    // The request of `use` ended on a time-out: nothing more goes out on its manager.
    void giveUp(const Use &use);

private:
    explicit NetworkLanes(QNetworkAccessManager &network);
    [[nodiscard]] std::shared_ptr<Lane> _freshLane();

    QNetworkAccessManager &_network;
    std::shared_ptr<Lane> _current; // made on first use
};

} // namespace velmora
