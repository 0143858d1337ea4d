#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>

namespace velmora {

enum class ConnectionKind { none, ethernet, wifi, mobile, bluetooth, other };

// Where the socket client learns that the machine lost or regained its network. A
// notification is the list of the machine's connection kinds; the network counts as
// available while any entry is not `none`.
class NetworkConnectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual QList<ConnectionKind> current() const = 0;

    [[nodiscard]] static bool isAvailable(const QList<ConnectionKind> &kinds);

Q_SIGNALS:
    void changed(const QList<velmora::ConnectionKind> &kinds);
};

// The system's view through QNetworkInformation. Where no backend can be loaded, or
// the backend cannot tell, the machine counts as online: a wrong "offline" would keep
// the owner from every new order, a wrong "online" only costs reconnection attempts.
class QtNetworkConnectivity final : public NetworkConnectivity {
    Q_OBJECT
public:
    explicit QtNetworkConnectivity(QObject *parent = nullptr);

    [[nodiscard]] QList<ConnectionKind> current() const override;

private:
    bool _loaded = false;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::ConnectionKind)
