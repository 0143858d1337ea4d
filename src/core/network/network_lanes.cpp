#include "core/network/network_lanes.h"

#include <QDebug>
#include <QNetworkProxy>

namespace velmora {

struct NetworkLanes::Lane {
    QPointer<QNetworkAccessManager> manager; // a child of the lanes
    int requests = 0;                        // out on it now
    bool givenUp = false;
};

NetworkLanes::NetworkLanes(QNetworkAccessManager &network)
    : QObject(&network)
    , _network(network)
{
}

NetworkLanes &NetworkLanes::of(QNetworkAccessManager &network)
{
    if (auto *lanes = network.findChild<NetworkLanes *>(QString(), Qt::FindDirectChildrenOnly))
        return *lanes;
    return *new NetworkLanes(network);
}

NetworkLanes::Use::Use(std::shared_ptr<Lane> lane)
    : _lane(std::move(lane))
{
    ++_lane->requests;
}

NetworkLanes::Use::~Use()
{
    if (!_lane)
        return;
    // The last request on a manager that was given up: nothing more goes out on it, and deleting
    // it closes the connections it still holds.
    if (--_lane->requests == 0 && _lane->givenUp)
        delete _lane->manager.data();
}

QNetworkAccessManager *NetworkLanes::Use::manager() const
{
    return _lane->manager.data();
}

std::shared_ptr<NetworkLanes::Lane> NetworkLanes::_freshLane()
{
    auto lane = std::make_shared<Lane>();
    lane->manager = new QNetworkAccessManager(this);
    lane->manager->setProxy(_network.proxy());
    lane->manager->setRedirectPolicy(_network.redirectPolicy());
    lane->manager->setStrictTransportSecurityEnabled(_network.isStrictTransportSecurityEnabled());
    // Whoever watches the requests of the manager the clients were built on still sees them end.
    connect(lane->manager, &QNetworkAccessManager::finished, &_network, &QNetworkAccessManager::finished);
    return lane;
}

NetworkLanes::Use NetworkLanes::take()
{
    if (!_current)
        _current = _freshLane();
    return Use(_current);
}

void NetworkLanes::giveUp(const Use &use)
{
    if (use._lane != _current)
        return; // an earlier request already moved the later ones on
    qWarning().noquote() << "a request timed out: later requests go out on fresh connections";
    _current->givenUp = true;
    _current = _freshLane();
}

} // namespace velmora
