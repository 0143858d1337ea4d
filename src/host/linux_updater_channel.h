#pragma once

#include "core/services/windows_update/updater_channel.h"

#include <QString>

#include <functional>

namespace velmora {

// The host's updater channel on Linux. The in-place updater manages <root>/versions/<B>/
// folders and a <root>/current link; a build it installed runs from its version folder.
//   "configuration": when this program runs from <root>/versions/<B>/, the channel, the build
//     of that folder's "owner-update.ini" and the root; else null (the installer road).
//   "ready": tells a waiting velmora-updater (socket in VELMORA_UPDATER_READY_SOCKET) that
//     this build has started.
//   "activate": starts this version's velmora-updater for build B and quits the program;
//     the runner switches the link once the program has exited.
class LinuxUpdaterChannel final : public UpdaterChannel {
    Q_OBJECT
public:
    struct Settings {
        QString updateRoot;      // the update_root setting; empty = no in-place updater
        QString programFolder;   // where this program runs from; default: its own folder
        QString readySocket;     // default: VELMORA_UPDATER_READY_SOCKET
        qint64 processId = 0;    // default: this process
        std::function<void()> quit; // default: ends the application's event loop
    };

    explicit LinuxUpdaterChannel(Settings settings, QObject *parent = nullptr);

    QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override;

    static constexpr const char *kReadySocketVariable = "VELMORA_UPDATER_READY_SOCKET";

private:
    [[nodiscard]] QVariant _configuration() const;
    QCoro::Task<void> _ready();
    void _activate(int build);

    Settings _settings;
};

} // namespace velmora
