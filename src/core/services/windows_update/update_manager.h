#pragma once

#include "core/services/windows_update/update_download_client.h"
#include "core/services/windows_update/update_types.h"

#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

// The installer road, for hosts without the in-place updater: downloads the installer into
// a private temporary folder, checks its detached Ed25519 signature (the installer's address
// followed by ".sig", signed by the update key) and starts it silently. A file without a
// valid signature is never started.
class UpdateManager final {
public:
    using ProgressCallback = std::function<void(UpdateStatus)>;
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    struct Settings {
        QString publicKey;                    // Ed25519, Base64 (the update_public_key setting)
        UpdateDownloadClient::Settings client; // connect 20 s, idle 120 s, extra CA file
        QString temporaryFolder;              // default: the system's
        Starter start;                        // default: QProcess::startDetached
        static Settings fromConfig();
    };

    UpdateManager();
    explicit UpdateManager(Settings settings);

    // Whether an installer can be trusted at all: an update key is configured. Without one
    // every installer is refused after its download, so the road is not offered.
    [[nodiscard]] bool hasUpdateKey() const;

    // false at once for none; true once the installer has started. Reports every status.
    QCoro::Task<bool> handleUpdate(ProgressCallback onProgress, UpdateType type, QString url);

    // The installer's file extension for an address: the first of .exe, .dmg, .pkg and .zip
    // that its path (lower case) ends with, else .exe.
    [[nodiscard]] static QString extensionFor(const QString &url);
    [[nodiscard]] static const QStringList &installerArguments();

private:
    QCoro::Task<QString> _download(ProgressCallback onProgress, QString url);
    QCoro::Task<void> _verify(QString url, QString file);

    Settings _settings;
};

} // namespace velmora
