// Update hashing and extraction throughput.
//
//   bench_updates [--megabytes N]
//
// 1. SHA-256 of one N MB file (default 200) by the updater's streamed hash, beside
//    `sha256sum` and `openssl dgst -sha256` in the same run; best of three each.
// 2. Unpacking with verification of an N MB, 2,000-file archive by the updater (in a child
//    process, so that its peak resident memory is its own) beside `unzip -q`.

#include "core/program_modules.h"
#include "core/services/windows_update/sha256_stream.h"
#include "core/services/windows_update/windows_update_folder.h"
#include "core/services/windows_update/windows_update_manifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sodium.h>

#include <sys/resource.h>

#include <cstdio>

using namespace velmora;
using Json = nlohmann::ordered_json;

namespace {

// Divides the archive's total size as well as being printed: with the default 200 MB, each
// generated file gets 209,715,200 / 2000 = 104,857 bytes, the remainder dropped.
constexpr int kFiles = 2000;

// Random content keeps deflate from shrinking the data, so these files stand for already
// compressed binaries. The generator fills whole 32-bit words, hence the size / 4.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Returns the shortest run in seconds. The minimum is the run least disturbed by other load, and
// the huge start value loses to the first real measurement.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// The tool's output is discarded so that printing does not count towards its time, while its
// errors stay visible. A failed start, a run over ten minutes or a non-zero exit code ends the
// whole benchmark, since the timing of a failed tool would mean nothing.
void runTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForFinished(600'000) || p.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
}

int extractChild(const QStringList &args)
{
    // args: --extract <zip> <target> <manifest file> <public key>
    QFile manifestFile(args.at(4));
    manifestFile.open(QIODevice::ReadOnly);
    // The manifest is checked against the key from the command line first, because the extraction
    // below takes its result as the description of the archive.
    const WindowsUpdateManifest manifest = WindowsUpdateManifest::verifyNow(QString::fromUtf8(manifestFile.readAll()), args.at(5));
    QDir().mkpath(args.at(3));
    extractWindowsUpdateArchive(args.at(2), args.at(3), manifest);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The parent starts this same executable for the extraction, so the switch has to be handled
    // before any test data is made; otherwise each child would run the benchmark again.
    if (args.value(1) == QLatin1String("--extract"))
        return extractChild(args);
    qint64 megabytes = 200;
    if (args.value(1) == QLatin1String("--megabytes"))
        megabytes = args.value(2).toLongLong();
    const qint64 total = megabytes * 1024 * 1024;

    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(big);
        f.open(QIODevice::WriteOnly);
        // Written in pieces of 8 MiB, so memory use does not grow with the file. The last piece is
        // cut to what remains: 201 MB takes 25 full pieces and one of 1 MiB.
        for (qint64 written = 0; written < total; written += 8 << 20)
            f.write(randomBytes(std::min<qint64>(8 << 20, total - written)));
    }
    // Warm the page cache so that every contender reads from memory.
    (void)sha256OfFile(big);
    // This hash runs inside the process, whereas the two tools below also pay for starting a
    // process in each run.
    const double ours = bestOf(3, [&] { (void)sha256OfFile(big); });
    const double coreutils = bestOf(3, [&] { runTool(QStringLiteral("sha256sum"), {big}); });
    const double openssl = bestOf(3, [&] { runTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), big}); });
    const double mb = double(megabytes);
    // The ratios divide the other tool's time by ours, so above 1 means the updater is faster: 1.0
    // s for openssl against 0.5 s here prints 2.00.
    std::printf("sha256 %lld MB: updater %.0f MB/s, sha256sum %.0f MB/s, openssl dgst %.0f MB/s; "
                "updater = %.2f x openssl, %.2f x sha256sum\n",
                (long long)megabytes, mb / ours, mb / coreutils, mb / openssl, openssl / ours, coreutils / ours);

    // An archive of kFiles files, half incompressible and half text-like, deflated.
    const QString zipPath = dir.filePath(QStringLiteral("version.zip"));
    Json files = Json::object();
    files["owner-update.ini"] = Json::object();
    const QByteArray ini = "Channel=standard\nBuild=500\n";
    {
        QuaZip zip(zipPath);
        zip.open(QuaZip::mdCreate);
        const qint64 each = total / kFiles;
        // Compresses one entry and records the size and SHA-256 of the same bytes before
        // compression, so the manifest describes the files as they are once unpacked.
        auto add = [&](const QString &name, const QByteArray &content) {
            QuaZipFile out(&zip);
            out.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 6);
            out.write(content);
            out.close();
            Sha256Stream sha;
            sha.add(content);
            files[name.toStdString()] = {{"size", content.size()}, {"sha256", sha.finishHex().toStdString()}};
        };
        add(QStringLiteral("owner-update.ini"), ini);
        add(QStringLiteral("velmora-owner"), randomBytes(each));
        add(QStringLiteral("velmora-updater"), randomBytes(each));
        for (const std::string_view name : kProgramModuleNames)
            add(QStringLiteral("modules/libvelmora-%1.so").arg(QLatin1String(name.data(), qsizetype(name.size()))), randomBytes(each));
        // Starts at 3 because three entries were added by name above. Odd numbers are random; even
        // ones repeat a letter with a digit at each 97th byte, so file 4 is a run of 'e' with '4'
        // at offset 0 and '5' at offset 97.
        for (int i = 3; i < kFiles; ++i) {
            QByteArray content = i % 2 ? randomBytes(each) : QByteArray(each, 'a' + char(i % 26));
            if (i % 2 == 0)
                for (qsizetype k = 0; k < content.size(); k += 97)
                    content[k] = char('0' + (k / 97 + i) % 10);
            add(QStringLiteral("data/%1/file-%2.bin").arg(i % 20).arg(i), content);
        }
        // Closing writes the archive's central directory, so it must come before the size and hash
        // of the finished file are taken for the payload.
        zip.close();
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    // Has to come before the other libsodium calls. A negative result is the failure; 1 means it
    // was already initialised.
    if (sodium_init() < 0)
        return 1;
    // A key pair made for this run: the secret half signs the payload here, the public half goes
    // to the child as an argument.
    crypto_sign_keypair(pk, sk);
    const Json payload = {{"schema", 1}, {"channel", "standard"}, {"build", 500}, {"version", "4.2.0"},
                          {"size", QFileInfo(zipPath).size()}, {"url", "https://127.0.0.1/v.zip"},
                          {"sha256", sha256OfFile(zipPath).toStdString()}, {"files", files}};
    // Serialised once, because the signature covers these exact bytes. Base64 then carries them
    // unchanged inside the outer JSON.
    const QByteArray payloadBytes = QByteArray::fromStdString(payload.dump());
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(payloadBytes.constData()), size_t(payloadBytes.size()), sk);
    const QString manifestPath = dir.filePath(QStringLiteral("manifest.json"));
    {
        QFile f(manifestPath);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(
            Json{{"payload", payloadBytes.toBase64().toStdString()}, {"signature", signature.toBase64().toStdString()}}.dump()));
    }
    const QString key = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toBase64());
    (void)sha256OfFile(zipPath);

    // Ours first: the children's peak resident memory is then the updater's alone.
    int run = 0;
    // The counter gives each run a new target directory (ours0, ours1, ours2), so no run finds the
    // files of the one before.
    const double extract = bestOf(3, [&] {
        runTool(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--extract"), zipPath, dir.filePath(QStringLiteral("ours%1").arg(run++)), manifestPath, key});
    });
    rusage usage{};
    // The figure is that of the largest child waited for, not a sum, and Linux gives it in KiB, so
    // 51,200 becomes 50.0 MiB. It is read before unzip runs so that unzip cannot raise it.
    getrusage(RUSAGE_CHILDREN, &usage);
    const double peakMiB = usage.ru_maxrss / 1024.0;
    run = 0;
    const double unzip = bestOf(3, [&] {
        runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), zipPath, QStringLiteral("-d"), dir.filePath(QStringLiteral("unzip%1").arg(run++))});
    });
    std::printf("extract %lld MB, %d files: updater (with verification) %.0f MB/s, unzip -q %.0f MB/s; "
                "updater = %.2f x unzip; updater peak resident %.1f MiB\n",
                (long long)megabytes, kFiles, mb / extract, mb / unzip, unzip / extract, peakMiB);
    return 0;
}
