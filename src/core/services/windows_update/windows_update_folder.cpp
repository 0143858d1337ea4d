#include "core/services/windows_update/windows_update_folder.h"

#include "core/services/windows_update/sha256_stream.h"
#include "core/services/windows_update/update_errors.h"
#include "core/services/windows_update/update_tools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>
#include <vector>

#include <sys/stat.h>

namespace velmora {
namespace {

constexpr qint64 kChunk = 256 * 1024;

// What the runner starts from a version folder: without the executable bit the switch
// cannot happen, so a folder without it is no prepared version.
const QStringList &programFiles()
{
    static const QStringList files{QStringLiteral("velmora-owner"), QStringLiteral("velmora-updater")};
    return files;
}

// An ordinary file, plus the executable bits the archive gives the entry. Nothing else of
// the archive's mode is taken: no set-user-ID, set-group-ID or sticky bit, and no write
// access for the group or others.
mode_t extractedMode(quint32 archiveMode)
{
    return mode_t(0644 | (archiveMode & 0111));
}

QString nativeJoin(const QString &folder, const QString &manifestPath)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + manifestPath);
}

[[noreturn]] void invalidFile(const QString &path)
{
    throw UpdateFormatError(QStringLiteral("Prepared update file is invalid: ") + path);
}

// A disk that takes only part of a write gives no reason for it: the rest is written again, and
// the write that fails says why (a full disk: "No space left on device"). Unbuffered, so that
// every write reaches the disk here and none fails later without its reason.
void writeAll(QFile &output, const char *data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 put = output.write(data + done, size - done);
        if (put <= 0)
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(output.fileName(), output.errorString()));
        done += put;
    }
}

void copyEntry(QIODevice &input, const ZipReader &zip, const QString &outputPath, qint64 listedSize, quint32 archiveMode)
{
    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(outputPath, output.errorString()));
    // Set on the open file, before any content: the mode never depends on the umask.
    if (::fchmod(output.handle(), extractedMode(archiveMode)) != 0)
        throw AppError(QStringLiteral("Cannot set the mode of %1").arg(outputPath));
    std::vector<char> buffer(kChunk);
    qint64 written = 0;
    for (;;) {
        // Never more than one byte past the listed size: an entry that lies about its
        // size must not be able to fill the disk.
        const qint64 room = listedSize + 1 - written;
        const qint64 got = input.read(buffer.data(), std::min<qint64>(kChunk, room));
        if (got < 0)
            throw AppError(QStringLiteral("Cannot read the update archive: error %1").arg(zip.entryError()));
        if (got == 0)
            break;
        written += got;
        if (written > listedSize)
            throw UpdateFormatError(QStringLiteral("Unexpected update archive file"));
        writeAll(output, buffer.data(), got);
    }
    if (!output.flush())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(outputPath, output.errorString()));
    output.close();
    if (written != listedSize)
        throw UpdateFormatError(QStringLiteral("Unexpected update archive file"));
}

template <typename Work>
QCoro::Task<void> inWorker(Work work)
{
    // g++ 12 destroys temporaries of a co_await expression twice: the job is a local.
    auto job = [work]() -> std::exception_ptr {
        try {
            work();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    };
    QFuture<std::exception_ptr> running = QtConcurrent::run(std::move(job));
    const std::exception_ptr failure = co_await running;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void extractWindowsUpdateArchive(const QString &archivePath, const QString &targetFolder,
                                 const WindowsUpdateManifest &manifest)
{
    // Entry names are decoded once, in the reader, and compared exactly afterwards.
    int openError = 0;
    const std::unique_ptr<ZipReader> zip(updateTools().openZip(archivePath, &openError));
    if (!zip)
        throw AppError(QStringLiteral("Cannot open the update archive: error %1").arg(openError));

    QSet<QString> extracted;
    for (bool more = zip->first(); more; more = zip->next()) {
        ZipEntryInfo info;
        if (!zip->current(&info))
            throw AppError(QStringLiteral("Cannot read the update archive: error %1").arg(zip->error()));
        if (info.symbolicLink)
            throw UpdateFormatError(QStringLiteral("Update contains a link"));
        QString name = info.name;
        const bool folderEntry = name.endsWith(QLatin1Char('/'));
        if (folderEntry)
            name.chop(1);
        validateWindowsUpdatePath(name);
        if (folderEntry)
            continue;
        const std::optional<WindowsUpdateFile> listed = manifest.file(name);
        if (!listed || info.uncompressedSize != listed->size || extracted.contains(name))
            throw UpdateFormatError(QStringLiteral("Unexpected update archive file"));
        extracted.insert(name);

        const QString outputPath = nativeJoin(targetFolder, name);
        const QString parent = QFileInfo(outputPath).path();
        if (!QDir().mkpath(parent))
            throw AppError(QStringLiteral("Cannot create %1").arg(parent));
        QIODevice *input = zip->openEntry();
        if (!input)
            throw AppError(QStringLiteral("Cannot read the update archive: error %1").arg(zip->entryError()));
        copyEntry(*input, *zip, outputPath, listed->size, info.unixMode);
        // Closing checks the entry's CRC.
        zip->closeEntry();
        if (zip->entryError() != 0)
            throw AppError(QStringLiteral("The update archive is damaged: error %1").arg(zip->entryError()));
    }
    if (zip->error() != 0)
        throw AppError(QStringLiteral("Cannot read the update archive: error %1").arg(zip->error()));
    if (extracted.size() != manifest.files().size())
        throw UpdateFormatError(QStringLiteral("Update archive is missing files"));
    verifyWindowsUpdateDirectory(targetFolder, manifest);
}

void verifyWindowsUpdateDirectory(const QString &folder, const WindowsUpdateManifest &manifest)
{
    const QFileInfo top(folder);
    if (top.isSymLink() || !top.isDir())
        throw UpdateFormatError(QStringLiteral("Prepared update file is invalid: ") + folder);

    // The folder is what the host starts: it must hold exactly the listed files, so every
    // entry is looked at, not only the listed ones.
    QSet<QString> folders;
    for (const auto &[path, file] : manifest.files()) {
        for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash >= 0; slash = path.indexOf(QLatin1Char('/'), slash + 1))
            folders.insert(path.left(slash));
    }
    const QDir base(folder);
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo entry = walk.fileInfo();
        const QString relative = base.relativeFilePath(entry.filePath());
        const bool listedFolder = folders.contains(relative);
        const bool listedFile = manifest.file(relative).has_value();
        if (entry.isSymLink() || (!listedFolder && !listedFile))
            invalidFile(relative);
        if (listedFolder && !entry.isDir())
            invalidFile(relative);
        if (listedFile && !entry.isFile())
            invalidFile(relative);
    }

    for (const auto &[path, file] : manifest.files()) {
        const QFileInfo info(nativeJoin(folder, path));
        if (info.isSymLink() || !info.isFile() || info.size() != file.size)
            invalidFile(path);
        QString digest;
        try {
            digest = sha256OfFile(info.filePath());
        } catch (const AppError &) {
            invalidFile(path);
        }
        if (digest != file.sha256)
            invalidFile(path);
    }

    for (const QString &program : programFiles()) {
        struct stat status {};
        if (::stat(QFile::encodeName(nativeJoin(folder, program)).constData(), &status) != 0 || (status.st_mode & S_IXUSR) == 0)
            throw UpdateFormatError(QStringLiteral("Prepared update program is not executable: ") + program);
    }

    QFile ini(nativeJoin(folder, QStringLiteral("owner-update.ini")));
    if (!ini.open(QIODevice::ReadOnly))
        throw UpdateFormatError(QStringLiteral("Prepared update configuration mismatch"));
    const QString text = QString::fromUtf8(ini.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A line counts only when a line feed ends it.
    const QStringList ended = lines.mid(0, lines.size() - 1);
    if (!ended.contains(QStringLiteral("Channel=") + manifest.channel())
        || !ended.contains(QStringLiteral("Build=") + QString::number(manifest.build())))
        throw UpdateFormatError(QStringLiteral("Prepared update configuration mismatch"));
}

QCoro::Task<void> _extractInBackground(QString archivePath, QString targetFolder, WindowsUpdateManifest manifest)
{
    auto work = [archivePath, targetFolder, manifest] { extractWindowsUpdateArchive(archivePath, targetFolder, manifest); };
    co_await inWorker(std::move(work));
}

QCoro::Task<void> _verifyInBackground(QString folder, WindowsUpdateManifest manifest)
{
    auto work = [folder, manifest] { verifyWindowsUpdateDirectory(folder, manifest); };
    co_await inWorker(std::move(work));
}

namespace {

void removeTree(const QFileInfo &entry)
{
    if (entry.isDir() && !entry.isSymLink()) {
        QDirIterator children(entry.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (children.hasNext()) {
            children.next();
            removeTree(children.fileInfo());
        }
        if (!QDir().rmdir(entry.filePath()))
            throw AppError(QStringLiteral("Cannot delete %1").arg(entry.filePath()));
        return;
    }
    // A file, or a link (removed itself; its target is never touched).
    if (!QFile::remove(entry.filePath()) && (entry.exists() || entry.isSymLink()))
        throw AppError(QStringLiteral("Cannot delete %1").arg(entry.filePath()));
}

} // namespace

void removeUpdatePath(const QString &path, const QString &root)
{
    const QString cleanRoot = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!cleanPath.startsWith(cleanRoot + QLatin1Char('/')))
        throw AppError(QStringLiteral("Refusing to delete %1 outside the update root").arg(path));
    // Every folder between the root and the path must be a real folder: a link on the way
    // would lead the deletion elsewhere.
    const QString relative = cleanPath.mid(cleanRoot.size() + 1);
    const QStringList segments = relative.split(QLatin1Char('/'));
    QString walk = cleanRoot;
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        walk += QLatin1Char('/') + segments.at(i);
        const QFileInfo step(walk);
        if (step.isSymLink())
            throw AppError(QStringLiteral("Refusing to delete %1 through a link").arg(path));
        if (!step.exists())
            return;
    }
    const QFileInfo target(cleanPath);
    if (!target.exists() && !target.isSymLink())
        return;
    removeTree(target);
}

} // namespace velmora

namespace velmora {

QCoro::Task<QString> sha256InBackground(QString path)
{
    auto job = [path]() -> std::pair<QString, std::exception_ptr> {
        try {
            return {sha256OfFile(path), nullptr};
        } catch (...) {
            return {QString(), std::current_exception()};
        }
    };
    QFuture<std::pair<QString, std::exception_ptr>> running = QtConcurrent::run(std::move(job));
    const std::pair<QString, std::exception_ptr> result = co_await running;
    if (result.second)
        std::rethrow_exception(result.second);
    co_return result.first;
}

} // namespace velmora
