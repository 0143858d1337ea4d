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

    // Starts following the system's view, for one made to wait for it; once is enough.
    virtual void watch() {}

Q_SIGNALS:
    void changed(const QList<velmora::ConnectionKind> &kinds);
};

// The system's view through QNetworkInformation. Where no backend can be loaded, or
// the backend cannot tell, the machine counts as online: a wrong "offline" would keep
// the owner from every new order, a wrong "online" only costs reconnection attempts.
// Loading the backend loads its plugins and asks the system's services, which has no
// place before the program's first frame: made with Start::onWatch, it waits for watch()
// and counts the machine as online until then.
class QtNetworkConnectivity final : public NetworkConnectivity {
    Q_OBJECT
public:
    enum class Start { now, onWatch };
    explicit QtNetworkConnectivity(QObject *parent = nullptr, Start start = Start::now);

    [[nodiscard]] QList<ConnectionKind> current() const override;
    void watch() override;
    [[nodiscard]] bool isWatching() const { return _watching; }

private:
    bool _watching = false;
    bool _loaded = false;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::ConnectionKind)
