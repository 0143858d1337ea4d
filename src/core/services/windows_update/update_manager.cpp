/*
 * Downloads an installer over https into a new temporary folder, checks it against a detached
 * signature fetched from the same address with .sig added, and starts it as a separate process.
 * handleUpdate() leads through these stages in order, so the start is reached only once the
 * signature has matched. Progress goes to the caller's callback, and a failed stage is reported
 * there as an error before its exception travels on.
 */
#include "core/services/windows_update/update_manager.h"

#include "core/config/app_config.h"
#include "core/services/windows_update/update_errors.h"
#include "core/services/windows_update/update_tools.h"
#include "core/services/windows_update/windows_update_manifest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>


namespace velmora {
namespace {

constexpr qint64 kSignatureLimit = 1024;

// Header names are compared without regard to case. A missing header gives an empty value, which
// the caller's number conversion rejects, so the total counts as unknown.
QByteArray contentLength(const Headers &headers)
{
    for (const auto &[name, value] : headers)
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

UpdateManager::Settings UpdateManager::Settings::fromConfig()
{
    const AppConfig &config = AppConfig::current();
    Settings settings;
    settings.publicKey = config.updatePublicKey;
    settings.client.caFile = config.updateCaFile;
    return settings;
}

UpdateManager::UpdateManager()
    : UpdateManager(Settings::fromConfig())
{
}

UpdateManager::UpdateManager(Settings settings)
    : _settings(std::move(settings))
{
    if (_settings.temporaryFolder.isEmpty())
        _settings.temporaryFolder = QDir::tempPath();
    // A start function given in the settings replaces the real launch. The default one is
    // detached, so the installer keeps running when this program closes.
    if (!_settings.start)
        _settings.start = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

bool UpdateManager::hasUpdateKey() const
{
    return isUpdatePublicKey(_settings.publicKey);
}

// Inno Setup switches: install without windows, prompts or a reboot, close the applications that
// hold files to be replaced, do not start them again, and write a log.
const QStringList &UpdateManager::installerArguments()
{
    static const QStringList arguments{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                       QStringLiteral("/NORESTART"), QStringLiteral("/SP-"),
                                       QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/NORESTARTAPPLICATIONS"),
                                       QStringLiteral("/LOG")};
    return arguments;
}

// Looks only at the path of the address, so a query does not matter: /App.DMG?v=2 gives .dmg. An
// invalid address or another ending falls back to .exe.
QString UpdateManager::extensionFor(const QString &url)
{
    const QUrl parsed(url);
    const QString path = parsed.isValid() ? parsed.path().toLower() : QString();
    for (const char *extension : {".exe", ".dmg", ".pkg", ".zip"})
        if (path.endsWith(QLatin1String(extension)))
            return QString::fromLatin1(extension);
    return QStringLiteral(".exe");
}

QCoro::Task<bool> UpdateManager::handleUpdate(ProgressCallback onProgress, UpdateType type, QString url)
{
    if (type == UpdateType::none)
        co_return false;
    auto report = [&onProgress](UpdateStage stage, std::optional<double> progress) {
        if (onProgress)
            onProgress(UpdateStatus{stage, progress});
    };
    // Without the key no installer can be trusted: nothing is downloaded only to be refused.
    if (!hasUpdateKey()) {
        report(UpdateStage::error, std::nullopt);
        throw UpdateFormatError(QStringLiteral("no update key is configured"));
    }
    report(UpdateStage::downloading, 0.0);
    // Stays outside the try below: _download() reports its own error stage, and catching its
    // exception here would report it twice.
    const QString file = co_await _download(onProgress, url);
    report(UpdateStage::installing, std::nullopt);
    std::exception_ptr failure;
    try {
        co_await _verify(url, file);
        // Where files carry an execute permission, a newly written one lacks it and could not be
        // started; it is granted only after the signature check.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!_settings.start(file, installerArguments()))
            throw AppError(QStringLiteral("The installer could not be started"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report(UpdateStage::error, std::nullopt);
        std::rethrow_exception(failure);
    }
    // True means that the installer was started, not that it has finished.
    co_return true;
}

QCoro::Task<QString> UpdateManager::_download(ProgressCallback onProgress, QString url)
{
    std::exception_ptr failure;
    QString path;
    try {
        // Only an encrypted address is fetched at all.
        const QUrl address(url, QUrl::StrictMode);
        if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty())
            throw UpdateFormatError(QStringLiteral("The installer address is not a secure address"));
        QTemporaryDir folder(_settings.temporaryFolder + QStringLiteral("/owner_updateXXXXXX"));
        if (!folder.isValid())
            throw AppError(QStringLiteral("Cannot create a temporary folder: %1").arg(folder.errorString()));
        // The installer is started from this folder after the function has returned; with
        // automatic removal the folder and the file would vanish at the end of this block.
        folder.setAutoRemove(false);
        // For the owner alone; on a folder the execute right is what permits entering it.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        path = folder.path() + QStringLiteral("/owner_update_") + QString::number(QDateTime::currentMSecsSinceEpoch())
               + extensionFor(url);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
        qint64 total = -1;
        qint64 received = 0;
        UpdateDownloadClient::HeadHandler onHead = [&total](int, const Headers &headers) {
            bool ok = false;
            const qint64 length = contentLength(headers).toLongLong(&ok);
            // -1 stands for an unknown length, in which case no fractions are reported. With a
            // length of 1200, 300 bytes received report 0.25.
            total = ok && length > 0 ? length : -1;
        };
        UpdateDownloadClient::ChunkHandler onChunk = [&](const QByteArray &chunk) {
            // A short write, as on a full disk, throws out of the handler; stream() then aborts
            // the request and passes the exception on to the catch below.
            if (out.write(chunk) != chunk.size())
                throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
            received += chunk.size();
            if (total > 0 && onProgress)
                onProgress(UpdateStatus{UpdateStage::downloading, double(received) / double(total)});
        };
        UpdateDownloadClient client(_settings.client);
        co_await client.stream(address, Headers(), std::move(onHead), std::move(onChunk));
        // QFile buffers what it is given, so a failed write may show only here. The data must be
        // on its way to the file before _verify() opens it by path.
        if (!out.flush())
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
        out.close();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (onProgress)
            onProgress(UpdateStatus{UpdateStage::error, std::nullopt});
        std::rethrow_exception(failure);
    }
    co_return path;
}

QCoro::Task<void> UpdateManager::_verify(QString url, QString file)
{
    const QUrl address(url, QUrl::StrictMode);
    if (address.scheme() != QLatin1String("https"))
        throw UpdateFormatError(QStringLiteral("The installer address is not a secure address"));
    UpdateDownloadClient client(_settings.client);
    const QUrl signatureAddress(url + QStringLiteral(".sig"), QUrl::StrictMode);
    // The limit only bounds what is fetched; the exact length is tested below.
    const QByteArray signature = co_await client.getBytes(signatureAddress, Headers(), kSignatureLimit);
    const QByteArray key = QByteArray::fromBase64(_settings.publicKey.toLatin1());
    QFile installer(file);
    const UpdateTools &tools = updateTools();
    // verifyDetached receives the signature and the key without their lengths, so a shorter one
    // would be read past its end. The tests stop at the first failure, and beyond them the file is
    // open and the library ready.
    if (size_t(signature.size()) != tools.signatureBytes || size_t(key.size()) != tools.publicKeyBytes
        || !installer.open(QIODevice::ReadOnly) || !tools.sodiumReady())
        throw UpdateFormatError(QStringLiteral("The installer is not signed by the update key"));
    // The signature covers the file as one message.
    const QByteArray bytes = installer.readAll();
    // Zero means that the signature matches; any other result refuses the installer.
    if (tools.verifyDetached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
                                    reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        throw UpdateFormatError(QStringLiteral("The installer is not signed by the update key"));
}

} // namespace velmora
