#pragma once

#include "core/network/http_types.h"
#include "core/services/windows_update/update_download_client.h"
#include "core/services/windows_update/windows_update_manifest.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace velmora {

class Completion;
class UpdaterChannel;

enum class WindowsBackgroundUpdateStage { idle, checking, downloading, ready, restarting, error };

// The program's side of the host's in-place updater: checks the signed manifest on a
// timer, downloads the announced archive in the background with resumption, checks its
// size and digest, unpacks it into a new version folder, records it as pending for the
// host and, when the user agrees, asks the host to activate it. Listeners follow changed().
class WindowsBackgroundUpdater final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QUrl manifestUrl;
        QString publicKey;                          // Ed25519, Base64; the manifest's only trust
        std::chrono::milliseconds checkInterval{1'800'000};
        std::chrono::milliseconds retryInterval{120'000};
        UpdateDownloadClient::Settings client;       // connect 20 s, idle 120 s, extra CA file
        // Settings of the run: manifest address, key and CA file from AppConfig.
        static Settings fromConfig();
    };

    // The channel belongs to the caller and outlives the updater.
    WindowsBackgroundUpdater(UpdaterChannel &channel, Settings settings, QObject *parent = nullptr);
    ~WindowsBackgroundUpdater() override;

    // Tells the host that the running build has started; completes when it answered.
    QCoro::Task<void> reportApplicationReady();
    // Asks the host where the update root is; restores a pending version and checks.
    QCoro::Task<void> initialize(int currentBuild);
    // Starts a check or joins the running one.
    QCoro::Task<void> check();
    // Verifies the prepared version once more and asks the host to activate it.
    QCoro::Task<void> restart();
    void dispose();

    // False once initialize() found the host's configuration missing or unusable.
    [[nodiscard]] bool configured() const { return !_unsupported; }
    // Whether the settings hold an update key: without one every manifest is refused, so no
    // check can ever prepare a version.
    [[nodiscard]] bool hasUpdateKey() const;
    // Resumes once the host answered "configuration" (or the call failed, or the updater
    // was disposed): from then on configured() is the host's word, not the start value.
    // Asks the host itself when initialize() has not asked yet.
    QCoro::Task<void> waitForHostAnswer(int currentBuild);
    [[nodiscard]] WindowsBackgroundUpdateStage stage() const { return _stage; }
    [[nodiscard]] double progress() const { return _progress; }
    [[nodiscard]] const std::optional<WindowsUpdateManifest> &preparedManifest() const { return _preparedManifest; }
    // A version to offer: prepared, and the updater ready for (or busy with) the restart.
    [[nodiscard]] bool hasOfferedVersion() const;
    // A build newer than the running one that the host recorded as failed: its switch was
    // refused or it did not start, so it cannot be installed in place. 0 when none. Known
    // once the host answered (see waitForHostAnswer).
    [[nodiscard]] int failedUpdateBuild() const { return _failedUpdateBuild; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return _lastError; }
    [[nodiscard]] const QString &root() const { return _root; }
    [[nodiscard]] int currentBuild() const { return _currentBuild; }
    [[nodiscard]] const QUrl &manifestUrl() const { return _settings.manifestUrl; }
    // When the next check is due, for tests and diagnostics; none without a timer.
    [[nodiscard]] std::optional<std::chrono::milliseconds> nextCheckIn() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> _check();
    QCoro::Task<QString> _download(WindowsUpdateManifest manifest);
    [[nodiscard]] int _failedBuild() const;
    // Records the published build and archive whose bytes were refused, so that the same
    // archive is not fetched again (see refused-build.txt).
    void _rememberRefused(const WindowsUpdateManifest &manifest, const std::exception_ptr &why);
    // An archive that arrived with another digest: remembered as refused only when it did so
    // before, for the same manifest (see mismatched-build.txt).
    void _mismatched(const WindowsUpdateManifest &manifest, const std::exception_ptr &why);
    // Logs a failure with its reason once for the manifest it concerns (its digest; empty when
    // none was received).
    void _tellOnce(const QString &manifest, const QString &what, const QString &reason, QtMsgType level = QtWarningMsg);
    [[nodiscard]] QString _partFile(int build) const;
    void _removeOtherDownloads(int build);
    [[nodiscard]] QString _versionDirectory(int build) const;
    void _setStage(WindowsBackgroundUpdateStage stage);
    void _notify();
    void _scheduleCheck(std::chrono::milliseconds delay);
    QCoro::Task<QVariant> _nativeConfiguration();
    // The host's configuration when it is usable for this build: its update root.
    [[nodiscard]] static std::optional<QString> _usableRoot(const QVariant &answer, int currentBuild);
    void _readFailedUpdate(const QString &root, int currentBuild);
    QCoro::Task<void> _nativeActivate(int build);
    QCoro::Task<void> _restorePending();
    static QCoro::Task<void> _runCheck(QPointer<WindowsBackgroundUpdater> self, std::shared_ptr<Completion> done);

    UpdaterChannel &_channel;
    Settings _settings;
    std::unique_ptr<UpdateDownloadClient> _client;
    WindowsBackgroundUpdateStage _stage = WindowsBackgroundUpdateStage::idle;
    double _progress = 0;
    std::optional<WindowsUpdateManifest> _preparedManifest;
    std::optional<QString> _lastError;
    QString _root;
    int _currentBuild = 0;
    int _failedUpdateBuild = 0;
    QTimer _checkTimer;
    std::shared_ptr<Completion> _runningCheck;
    std::shared_ptr<Completion> _hostAnswer;
    bool _disposed = false;
    bool _unsupported = false;
    bool _hostAsked = false;
    QPointer<CancelToken> _downloadCancel;
    QSet<QString> _told;
};

} // namespace velmora
