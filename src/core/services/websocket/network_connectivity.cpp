/*
 * Turns Qt's reachability and transport medium into the one-entry list of connection kinds that
 * listeners receive. watch() loads the backend and connects two of its signals; either one makes
 * current() read the state afresh and passes the result on through changed. Until watch() has run,
 * or when no backend loads, current() answers `other`, which counts as online.
 */
#include "core/services/websocket/network_connectivity.h"

#include <QNetworkInformation>

#include <algorithm>

namespace velmora {

bool NetworkConnectivity::isAvailable(const QList<ConnectionKind> &kinds)
{
    // An empty list counts as offline, since any_of over nothing is false; {none, wifi} counts as
    // online.
    return std::any_of(kinds.begin(), kinds.end(), [](ConnectionKind k) { return k != ConnectionKind::none; });
}

QtNetworkConnectivity::QtNetworkConnectivity(QObject *parent, Start start)
    : NetworkConnectivity(parent)
{
    if (start == Start::now)
        watch();
}

void QtNetworkConnectivity::watch()
{
    if (_watching)
        return;
    // Set before the load, so a failed load is not tried again by a later call.
    _watching = true;
    _loaded = QNetworkInformation::instance() != nullptr
              || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = _loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { Q_EMIT changed(current()); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { Q_EMIT changed(current()); });
    // Online was assumed until now: only a machine found offline is news.
    if (!isAvailable(current()))
        Q_EMIT changed(current());
}

QList<ConnectionKind> QtNetworkConnectivity::current() const
{
    QNetworkInformation *info = _loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return {ConnectionKind::other};
    // Only Disconnected means offline; an unknown or merely local reachability goes on to the
    // medium below.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {ConnectionKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return {ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi: return {ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular: return {ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth: return {ConnectionKind::bluetooth};
    default: return {ConnectionKind::other};
    }
}

} // namespace velmora
