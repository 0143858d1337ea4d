#include "core/services/windows_update/windows_background_updater.h"

#include "core/async/completion.h"
#include "core/async/fire_and_forget.h"
#include "core/config/app_config.h"
#include "core/services/windows_update/update_errors.h"
#include "core/services/windows_update/update_root_lock.h"
#include "core/services/windows_update/updater_channel.h"
#include "core/services/windows_update/windows_update_folder.h"
#include "core/services/windows_update/windows_update_manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cstdio>
#include <exception>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcUpdates, "velmora.updates")

constexpr qint64 kManifestByteLimit = 4 * 1'048'576 + 4; // 1 MiB characters of up to 4 UTF-8 bytes

QString errorText(const std::exception_ptr &error)
{
    return describeException(error).text;
}

// Whether `failure` is an error of type E.
template <typename E>
bool failedWith(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<int> readBuildFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int build = QString::fromUtf8(file.read(64)).trimmed().toInt(&ok);
    return ok ? std::optional<int>(build) : std::nullopt;
}

// "refused-build.txt": the published build whose archive was refused, the archive's digest, the
// digest of the manifest that listed it and why, one to a line. An archive refused for what it
// holds is refused again at every attempt: it is not fetched again until the platform publishes
// something else (another build, another archive, or the same archive with another manifest).
// "mismatched-build.txt", in the same form, names the manifest whose archive arrived once with
// another digest: a byte changed on the way is no fault of the archive, so it is fetched afresh
// once, and refused only when the fresh copy does not match either.
struct RefusedArchive {
    int build = 0;
    QString sha256;
    QString manifest;
    QString reason;
};

QString manifestDigest(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QString manifestDigest(const WindowsUpdateManifest &manifest)
{
    return manifestDigest(manifest.rawText().toUtf8());
}

bool refusedBefore(const std::optional<RefusedArchive> &refused, const WindowsUpdateManifest &manifest)
{
    return refused && refused->build == manifest.build() && refused->sha256 == manifest.sha256()
           && refused->manifest == manifestDigest(manifest);
}

QString refusedFile(const QString &root) { return root + QStringLiteral("/refused-build.txt"); }
QString mismatchedFile(const QString &root) { return root + QStringLiteral("/mismatched-build.txt"); }

std::optional<RefusedArchive> readRefused(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
    RefusedArchive refused;
    bool ok = false;
    refused.build = lines.value(0).trimmed().toInt(&ok);
    refused.sha256 = lines.value(1).trimmed();
    refused.manifest = lines.value(2).trimmed();
    refused.reason = lines.value(3).trimmed();
    if (!ok || refused.sha256.isEmpty())
        return std::nullopt;
    return refused;
}

// False when the record could not be written.
bool writeRefused(const QString &path, const WindowsUpdateManifest &manifest, const QString &why)
{
    QString reason = why;
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(manifest.build()) + '\n' + manifest.sha256().toLatin1() + '\n'
               + manifestDigest(manifest).toLatin1() + '\n' + reason.toUtf8() + '\n');
    return file.commit();
}

// Only a refusal of the archive's own bytes is kept: a disk that is full or a connection that
// is cut may do better next time.
bool refusesTheArchive(const std::exception_ptr &failure)
{
    return failedWith<UpdateFormatError>(failure);
}

// Leftovers only cost disk space: a removal that fails is logged and tried again next time,
// and never fails the check that found them.
void removeLeftover(const QString &path, const QString &root)
{
    try {
        removeUpdatePath(path, root);
    } catch (...) {
        qCWarning(lcUpdates).noquote() << "removing" << path << "failed:" << errorText(std::current_exception());
    }
}

} // namespace

WindowsBackgroundUpdater::Settings WindowsBackgroundUpdater::Settings::fromConfig()
{
    const AppConfig &config = AppConfig::current();
    Settings settings;
    settings.manifestUrl = QUrl(config.manifestUrl);
    settings.publicKey = config.updatePublicKey;
    settings.client.caFile = config.updateCaFile;
    bool ok = false;
    const int seconds = config.updateCheckInterval.trimmed().toInt(&ok);
    if (ok && seconds > 0) {
        // Also the longest wait after a failed check: a manifest not published yet is one.
        settings.checkInterval = std::chrono::seconds(seconds);
        settings.retryInterval = std::min<std::chrono::milliseconds>(settings.retryInterval, settings.checkInterval);
    }
    return settings;
}

WindowsBackgroundUpdater::WindowsBackgroundUpdater(UpdaterChannel &channel, Settings settings, QObject *parent)
    : QObject(parent)
    , _channel(channel)
    , _settings(std::move(settings))
    , _client(std::make_unique<UpdateDownloadClient>(_settings.client))
    , _hostAnswer(std::make_shared<Completion>())
{
    _checkTimer.setSingleShot(true);
    connect(&_checkTimer, &QTimer::timeout, this, [this] { fireAndForget(check(), QStringLiteral("updates.timer")); });
}

WindowsBackgroundUpdater::~WindowsBackgroundUpdater()
{
    dispose();
}

bool WindowsBackgroundUpdater::hasUpdateKey() const
{
    return isUpdatePublicKey(_settings.publicKey);
}

bool WindowsBackgroundUpdater::hasOfferedVersion() const
{
    return _preparedManifest
           && (_stage == WindowsBackgroundUpdateStage::ready || _stage == WindowsBackgroundUpdateStage::restarting);
}

std::optional<std::chrono::milliseconds> WindowsBackgroundUpdater::nextCheckIn() const
{
    if (!_checkTimer.isActive())
        return std::nullopt;
    return std::chrono::milliseconds(_checkTimer.interval());
}

QCoro::Task<void> WindowsBackgroundUpdater::reportApplicationReady()
{
    co_await _channel.invokeMethod(QStringLiteral("ready"), QVariant());
}

QCoro::Task<QVariant> WindowsBackgroundUpdater::_nativeConfiguration()
{
    QVariant answer = co_await _channel.invokeMethod(QStringLiteral("configuration"), QVariant());
    co_return answer;
}

QCoro::Task<void> WindowsBackgroundUpdater::_nativeActivate(int build)
{
    co_await _channel.invokeMethod(QStringLiteral("activate"), QVariant(build));
}

QCoro::Task<void> WindowsBackgroundUpdater::initialize(int currentBuild)
{
    if (_unsupported || !_root.isEmpty() || _disposed)
        co_return;
    QPointer<WindowsBackgroundUpdater> self(this);
    std::shared_ptr<Completion> answered = _hostAnswer;
    _hostAsked = true;
    QVariant answer;
    std::exception_ptr failure;
    try {
        answer = co_await _nativeConfiguration();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        answered->finish();
        std::rethrow_exception(failure);
    }
    if (!self) {
        answered->finish();
        co_return;
    }
    const std::optional<QString> usableRoot = _usableRoot(answer, currentBuild);
    if (!usableRoot) {
        _unsupported = true;
        _notify();
        // After the flag: a waiter reads configured() as soon as it resumes.
        answered->finish();
        co_return;
    }
    _readFailedUpdate(*usableRoot, currentBuild);
    answered->finish();
    const QString root = *usableRoot;
    if (!QDir().mkpath(root))
        throw AppError(QStringLiteral("Cannot create the update root %1").arg(root));
    _root = QDir::cleanPath(root);
    _currentBuild = currentBuild;

    co_await _restorePending();
    if (!self || _disposed)
        co_return;
    co_await check();
}

QCoro::Task<void> WindowsBackgroundUpdater::_restorePending()
{
    QPointer<WindowsBackgroundUpdater> self(this);
    QByteArray text;
    std::exception_ptr failure;
    try {
        QFile pending(_root + QStringLiteral("/pending.json"));
        if (!pending.open(QIODevice::ReadOnly))
            co_return;
        text = pending.readAll();
        const WindowsUpdateManifest manifest = WindowsUpdateManifest::verifyNow(QString::fromUtf8(text), _settings.publicKey);
        if (manifest.build() <= _currentBuild)
            co_return;
        if (_failedBuild() == manifest.build())
            throw UpdateStateError(QStringLiteral("Prepared version previously failed to start"));
        co_await _verifyInBackground(_versionDirectory(manifest.build()), manifest);
        if (!self || _disposed)
            co_return;
        _preparedManifest = manifest;
        _setStage(WindowsBackgroundUpdateStage::ready);
    } catch (...) {
        // A pending version that does not hold up is simply not offered; the check that
        // follows prepares it again if it is still published.
        failure = std::current_exception();
    }
    if (failure && self)
        _tellOnce(manifestDigest(text), QStringLiteral("the prepared version is not offered"), errorText(failure));
}

QCoro::Task<void> WindowsBackgroundUpdater::check()
{
    if (_disposed || _root.isEmpty() || _stage == WindowsBackgroundUpdateStage::restarting)
        co_return;
    std::shared_ptr<Completion> running = _runningCheck;
    if (!running) {
        // Held here too: a check that ends without suspending clears the member at once.
        running = _runningCheck = std::make_shared<Completion>();
        fireAndForget(_runCheck(QPointer<WindowsBackgroundUpdater>(this), running), QStringLiteral("updates.check"));
    }
    co_await Completion::wait(running);
}

QCoro::Task<void> WindowsBackgroundUpdater::_runCheck(QPointer<WindowsBackgroundUpdater> self,
                                                      std::shared_ptr<Completion> done)
{
    co_await self->_check();
    if (self && self->_runningCheck == done)
        self->_runningCheck.reset();
    done->finish();
}

QCoro::Task<void> WindowsBackgroundUpdater::_check()
{
    QPointer<WindowsBackgroundUpdater> self(this);
    _checkTimer.stop();
    UpdateRootLock lock;
    std::exception_ptr failure;
    QString received; // digest of the manifest text this check received
    bool nothingPublished = false;
    try {
        lock.take(_root);
        if (!hasOfferedVersion())
            _setStage(WindowsBackgroundUpdateStage::checking);

        const Headers headers{{QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")}};
        QByteArray body;
        try {
            body = co_await _client->getBytes(_settings.manifestUrl, headers, kManifestByteLimit);
        } catch (const TransportFailure &refused) {
            nothingPublished = refused.response && refused.response->statusCode == 404;
            throw;
        }
        if (!self)
            co_return;
        if (body.isEmpty())
            throw AppError(QStringLiteral("The update manifest is empty"));
        received = manifestDigest(body);
        const WindowsUpdateManifest manifest = WindowsUpdateManifest::verifyNow(QString::fromUtf8(body), _settings.publicKey);
        const int build = manifest.build();

        if (_stage != WindowsBackgroundUpdateStage::restarting && !_disposed) {
            // Whatever is downloaded of another build is of no use any more: the platform
            // publishes one build at a time.
            _removeOtherDownloads(build);
            if (_failedBuild() == build) {
                removeLeftover(_partFile(build), _root);
                throw UpdateStateError(QStringLiteral("Published version previously failed to start"));
            }
            if (build <= _currentBuild || (_preparedManifest && _preparedManifest->build() >= build)) {
                _lastError.reset();
                _setStage(_preparedManifest ? WindowsBackgroundUpdateStage::ready : WindowsBackgroundUpdateStage::idle);
            } else {
                if (const std::optional<RefusedArchive> refused = readRefused(refusedFile(_root)); refusedBefore(refused, manifest))
                    throw UpdateStateError(QStringLiteral("The published version was refused: ") + refused->reason);
                _setStage(WindowsBackgroundUpdateStage::downloading);
                const QString archive = co_await _download(manifest);
                if (!self)
                    co_return;
                if (!_disposed) {
                    const QString versionDir = _versionDirectory(build);
                    bool reuse = false;
                    const QFileInfo existing(versionDir);
                    if (existing.exists() || existing.isSymLink()) {
                        try {
                            co_await _verifyInBackground(versionDir, manifest);
                            reuse = true;
                        } catch (...) {
                        }
                        if (!self)
                            co_return;
                        if (!reuse) {
                            // The folder the host runs is never deleted under it.
                            if (readBuildFile(_root + QStringLiteral("/active-build.txt")) == build)
                                throw UpdateStateError(QStringLiteral("The active version needs repair"));
                            removeUpdatePath(versionDir, _root);
                        }
                    }
                    if (!reuse) {
                        const QString staging = versionDir + QStringLiteral(".preparing");
                        removeUpdatePath(staging, _root);
                        if (!QDir().mkpath(staging))
                            throw AppError(QStringLiteral("Cannot create %1").arg(staging));
                        std::exception_ptr unpackFailure;
                        try {
                            co_await _extractInBackground(archive, staging, manifest);
                        } catch (...) {
                            unpackFailure = std::current_exception();
                        }
                        if (!self)
                            co_return;
                        if (!unpackFailure
                            && std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(versionDir).constData()) != 0)
                            unpackFailure = std::make_exception_ptr(AppError(QStringLiteral("Cannot move %1 into place").arg(staging)));
                        if (unpackFailure) {
                            try {
                                removeUpdatePath(staging, _root);
                            } catch (...) {
                                // Deleted at the start of the next attempt.
                            }
                            // An archive whose content is refused is refused the same way
                            // at every attempt: it is not kept, and not fetched again. One that
                            // failed here for a reason of this machine's (a full disk, a write
                            // or a rename refused) is kept whole and unpacked again next time.
                            if (refusesTheArchive(unpackFailure)) {
                                removeLeftover(archive, _root);
                                _rememberRefused(manifest, unpackFailure);
                            }
                            std::rethrow_exception(unpackFailure);
                        }
                    }

                    // The pending record is replaced in one rename: a crash leaves either the
                    // old record or the new one, never none.
                    QSaveFile pendingNew(_root + QStringLiteral("/pending.json"));
                    if (!pendingNew.open(QIODevice::WriteOnly))
                        throw AppError(QStringLiteral("Cannot write pending.json: %1").arg(pendingNew.errorString()));
                    pendingNew.write(manifest.rawText().toUtf8());
                    if (!pendingNew.commit())
                        throw AppError(QStringLiteral("Cannot write pending.json: %1").arg(pendingNew.errorString()));

                    const std::optional<int> replaced =
                        _preparedManifest ? std::optional<int>(_preparedManifest->build()) : std::nullopt;
                    _preparedManifest = manifest;
                    _lastError.reset();
                    _progress = 1;
                    _setStage(WindowsBackgroundUpdateStage::ready);
                    removeLeftover(archive, _root);
                    removeLeftover(refusedFile(_root), _root);
                    removeLeftover(mismatchedFile(_root), _root);
                    // The version this one replaces will never be started: the running
                    // build and the one the host runs are kept whatever they are.
                    if (replaced && *replaced != build && *replaced != _currentBuild
                        && readBuildFile(_root + QStringLiteral("/active-build.txt")) != *replaced)
                        removeLeftover(_versionDirectory(*replaced), _root);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    lock.release();
    if (failure) {
        _lastError = errorText(failure);
        // Neither a platform that publishes nothing yet nor the root held by another process
        // (velmora-updater while it switches to this build) is a failure to report: the next
        // check asks again.
        if (nothingPublished)
            _tellOnce(received, QStringLiteral("no update is published"), *_lastError, QtInfoMsg);
        else if (failedWith<UpdateRootBusy>(failure))
            _tellOnce(received, QStringLiteral("the update check waits for another process"), *_lastError, QtInfoMsg);
        else
            _tellOnce(received, QStringLiteral("the update check failed"), *_lastError);
        _setStage(_preparedManifest ? WindowsBackgroundUpdateStage::ready : WindowsBackgroundUpdateStage::error);
    }
    if (!_disposed && _stage != WindowsBackgroundUpdateStage::restarting)
        _scheduleCheck(_lastError ? _settings.retryInterval : _settings.checkInterval);
}

QCoro::Task<QString> WindowsBackgroundUpdater::_download(WindowsUpdateManifest manifest)
{
    QPointer<WindowsBackgroundUpdater> self(this);
    const QString downloads = _root + QStringLiteral("/downloads");
    if (!QDir().mkpath(downloads))
        throw AppError(QStringLiteral("Cannot create %1").arg(downloads));
    const QString partPath = _partFile(manifest.build());
    const qint64 size = manifest.size();
    const QFileInfo partInfo(partPath);
    if (partInfo.isSymLink())
        removeUpdatePath(partPath, _root);
    qint64 have = QFileInfo::exists(partPath) ? QFileInfo(partPath).size() : 0;
    if (have > size) {
        QFile::remove(partPath);
        have = 0;
    }
    if (_downloadCancel)
        _downloadCancel->deleteLater();
    _downloadCancel = new CancelToken;
    _downloadCancel->setParent(this);
    QPointer<CancelToken> cancel = _downloadCancel;

    if (have < size) {
        Headers headers;
        if (have >= 1)
            headers.append({QByteArrayLiteral("Range"), "bytes=" + QByteArray::number(have) + "-"});
        QFile part(partPath);
        bool headTaken = false;
        UpdateDownloadClient::HeadHandler onHead = [&](int status, const Headers &answer) {
            if (status == 206) {
                QByteArray range;
                for (const auto &[name, value] : answer)
                    if (name.compare("content-range", Qt::CaseInsensitive) == 0)
                        range = value;
                if (!range.startsWith("bytes " + QByteArray::number(have) + "-") || !range.endsWith("/" + QByteArray::number(size)))
                    throw UpdateFormatError(QStringLiteral("Invalid resumed update response"));
            } else if (status == 200) {
                have = 0;
            } else {
                throw UpdateFormatError(QStringLiteral("Invalid update download response"));
            }
            const QIODevice::OpenMode mode = have != 0 ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate);
            if (!part.open(mode))
                throw AppError(QStringLiteral("Cannot write %1: %2").arg(partPath, part.errorString()));
            headTaken = true;
        };
        UpdateDownloadClient::ChunkHandler onChunk = [&](const QByteArray &chunk) {
            if (_disposed)
                throw UpdateStateError(QStringLiteral("Updater disposed"));
            have += chunk.size();
            if (have > size)
                throw UpdateFormatError(QStringLiteral("Update download exceeds declared size"));
            if (part.write(chunk) != chunk.size())
                throw AppError(QStringLiteral("Cannot write %1: %2").arg(partPath, part.errorString()));
            _progress = double(have) / double(size);
            _notify();
        };
        std::exception_ptr failure;
        try {
            co_await _client->stream(manifest.url(), headers, std::move(onHead), std::move(onChunk), cancel);
        } catch (const TransportFailure &transport) {
            // A connection cut or silent in the middle of the body keeps what arrived; the
            // length test below reports it and the next attempt resumes.
            const bool midBody = headTaken && (transport.kind == TransportFailureKind::connectionError
                                               || transport.kind == TransportFailureKind::receiveTimeout
                                               || transport.kind == TransportFailureKind::unknown);
            if (!midBody)
                failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (part.isOpen()) {
            part.flush();
            part.close();
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!self)
            co_return QString();
    }

    if (QFileInfo(partPath).size() != size)
        throw UpdateFormatError(QStringLiteral("Update download is incomplete"));
    const QString digest = co_await sha256InBackground(partPath);
    if (!self)
        co_return QString();
    if (digest != manifest.sha256()) {
        QFile::remove(partPath);
        const auto mismatch = std::make_exception_ptr(UpdateFormatError(QStringLiteral("Update archive checksum mismatch")));
        _mismatched(manifest, mismatch);
        std::rethrow_exception(mismatch);
    }
    co_return partPath;
}

QCoro::Task<void> WindowsBackgroundUpdater::restart()
{
    if (!_preparedManifest || _stage != WindowsBackgroundUpdateStage::ready)
        throw UpdateStateError(QStringLiteral("No prepared update"));
    QPointer<WindowsBackgroundUpdater> self(this);
    _checkTimer.stop();
    _setStage(WindowsBackgroundUpdateStage::restarting);
    const WindowsUpdateManifest manifest = *_preparedManifest;

    // Held around the verification and the hand-over, so that no other process changes the
    // version folder between the two.
    UpdateRootLock lock;
    std::exception_ptr failure;
    bool versionStands = false; // the failure leaves the prepared version as it was
    try {
        lock.take(_root);
    } catch (...) {
        failure = std::current_exception();
        versionStands = true;
    }
    if (!failure) {
        try {
            co_await _verifyInBackground(_versionDirectory(manifest.build()), manifest);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
    }
    if (!failure) {
        try {
            co_await _nativeActivate(manifest.build());
        } catch (...) {
            failure = std::current_exception();
            versionStands = true;
        }
        if (!self)
            co_return;
    }
    lock.release();
    if (!failure)
        co_return;
    _lastError = errorText(failure);
    _tellOnce(manifestDigest(manifest), QStringLiteral("the switch to build %1 failed").arg(manifest.build()), *_lastError);
    if (versionStands) {
        _setStage(WindowsBackgroundUpdateStage::ready);
    } else {
        _preparedManifest.reset();
        _setStage(WindowsBackgroundUpdateStage::error);
        if (!_disposed)
            _scheduleCheck(_settings.retryInterval);
    }
    std::rethrow_exception(failure);
}

std::optional<QString> WindowsBackgroundUpdater::_usableRoot(const QVariant &answer, int currentBuild)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    bool buildOk = false;
    const int hostBuild = map.value(QStringLiteral("build")).toInt(&buildOk);
    const QString root = map.value(QStringLiteral("root")).toString();
    if (map.value(QStringLiteral("channel")).toString() != QLatin1String("standard") || !buildOk
        || hostBuild != currentBuild || root.isEmpty())
        return std::nullopt;
    return root;
}

QCoro::Task<void> WindowsBackgroundUpdater::waitForHostAnswer(int currentBuild)
{
    std::shared_ptr<Completion> answered = _hostAnswer;
    if (_hostAsked || _disposed || _unsupported) {
        co_await Completion::wait(answered);
        co_return;
    }
    // Nobody asked yet: the answer decides configured() here; initialize() asks again for
    // the root when it runs.
    _hostAsked = true;
    QPointer<WindowsBackgroundUpdater> self(this);
    std::exception_ptr failure;
    QVariant answer;
    try {
        answer = co_await _nativeConfiguration();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && !failure) {
        if (const std::optional<QString> root = _usableRoot(answer, currentBuild)) {
            _readFailedUpdate(*root, currentBuild);
        } else {
            _unsupported = true;
            _notify();
        }
    }
    answered->finish();
    if (failure)
        std::rethrow_exception(failure);
}

void WindowsBackgroundUpdater::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _hostAnswer->finish();
    _checkTimer.stop();
    if (_downloadCancel)
        _downloadCancel->cancel();
    _client->close();
    disconnect(this, &WindowsBackgroundUpdater::changed, nullptr, nullptr);
}

void WindowsBackgroundUpdater::_readFailedUpdate(const QString &root, int currentBuild)
{
    const int failed = readBuildFile(QDir::cleanPath(root) + QStringLiteral("/failed-build.txt")).value_or(0);
    const int newer = failed > currentBuild ? failed : 0;
    if (newer == _failedUpdateBuild)
        return;
    _failedUpdateBuild = newer;
    _notify();
}

void WindowsBackgroundUpdater::_rememberRefused(const WindowsUpdateManifest &manifest, const std::exception_ptr &why)
{
    if (writeRefused(refusedFile(_root), manifest, errorText(why))) {
        removeLeftover(mismatchedFile(_root), _root);
        return;
    }
    // Not remembered: the next check downloads the archive again, and nothing worse.
    qCWarning(lcUpdates).noquote() << "the refused build" << manifest.build() << "could not be recorded";
}

void WindowsBackgroundUpdater::_mismatched(const WindowsUpdateManifest &manifest, const std::exception_ptr &why)
{
    if (refusedBefore(readRefused(mismatchedFile(_root)), manifest)) {
        // A fresh copy of the same archive did not match either: the archive is what is wrong.
        _rememberRefused(manifest, why);
        return;
    }
    if (!writeRefused(mismatchedFile(_root), manifest, errorText(why)))
        qCWarning(lcUpdates).noquote() << "the mismatched archive of build" << manifest.build() << "could not be recorded";
}

void WindowsBackgroundUpdater::_tellOnce(const QString &manifest, const QString &what, const QString &reason, QtMsgType level)
{
    // Checks repeat every few minutes while the same manifest stays published: support needs
    // to read why once, not a line at every check.
    const QString key = manifest + QLatin1Char('\n') + what + QLatin1Char('\n') + reason;
    // A check that dispose() cut short failed for no reason of the update's.
    if (_disposed || _told.contains(key))
        return;
    if (_told.size() >= 64)
        _told.clear();
    _told.insert(key);
    const QString line = manifest.isEmpty() ? what + QStringLiteral(": ") + reason
                                            : what + QStringLiteral(" (manifest %1): ").arg(manifest.left(16)) + reason;
    if (level == QtInfoMsg)
        qCInfo(lcUpdates).noquote() << line;
    else
        qCWarning(lcUpdates).noquote() << line;
}

int WindowsBackgroundUpdater::_failedBuild() const
{
    return readBuildFile(_root + QStringLiteral("/failed-build.txt")).value_or(0);
}

QString WindowsBackgroundUpdater::_partFile(int build) const
{
    return _root + QStringLiteral("/downloads/") + QString::number(build) + QStringLiteral(".zip.part");
}

void WindowsBackgroundUpdater::_removeOtherDownloads(int build)
{
    const QString keep = QFileInfo(_partFile(build)).fileName();
    QDirIterator parts(_root + QStringLiteral("/downloads"), {QStringLiteral("*.zip.part")},
                       QDir::Files | QDir::Hidden | QDir::System);
    while (parts.hasNext()) {
        parts.next();
        if (parts.fileName() != keep)
            removeLeftover(parts.filePath(), _root);
    }
}

QString WindowsBackgroundUpdater::_versionDirectory(int build) const
{
    return _root + QStringLiteral("/versions/") + QString::number(build);
}

void WindowsBackgroundUpdater::_setStage(WindowsBackgroundUpdateStage stage)
{
    _stage = stage;
    _notify();
}

void WindowsBackgroundUpdater::_notify()
{
    if (!_disposed)
        Q_EMIT changed();
}

void WindowsBackgroundUpdater::_scheduleCheck(std::chrono::milliseconds delay)
{
    _checkTimer.start(delay);
}

} // namespace velmora
