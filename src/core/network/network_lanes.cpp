#include "core/network/network_lanes.h"

#include <QDebug>
#include <QNetworkProxy>

namespace velmora {

struct NetworkLanes::Lane {
    QPointer<QNetworkAccessManager> manager;
    bool owned = false; // made here, a child of the lanes
    int requests = 0;   // out on it now
    bool givenUp = false;
};

NetworkLanes::NetworkLanes(QNetworkAccessManager &network)
    : QObject(&network)
    , _current(std::make_shared<Lane>())
{
    _current->manager = &network;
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
    // The last request on a manager of our own that was given up: nothing more goes out on it,
    // and deleting it closes the connections it still holds.
    if (--_lane->requests == 0 && _lane->givenUp && _lane->owned)
        delete _lane->manager.data();
}

QNetworkAccessManager *NetworkLanes::Use::manager() const
{
    return _lane->manager.data();
}

NetworkLanes::Use NetworkLanes::take()
{
    return Use(_current);
}

void NetworkLanes::giveUp(const Use &use)
{
    if (use._lane != _current)
        return; // an earlier request already moved the later ones on
    qWarning().noquote() << "a request timed out: later requests go out on fresh connections";
    QNetworkAccessManager *before = _current->manager.data();
    _current->givenUp = true;
    auto fresh = std::make_shared<Lane>();
    fresh->manager = new QNetworkAccessManager(this);
    fresh->owned = true;
    if (before) {
        fresh->manager->setProxy(before->proxy());
        fresh->manager->setRedirectPolicy(before->redirectPolicy());
        fresh->manager->setStrictTransportSecurityEnabled(before->isStrictTransportSecurityEnabled());
    }
    _current = std::move(fresh);
}

} // namespace velmora
