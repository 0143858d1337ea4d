#pragma once

// Shared pieces of the update tests: an Ed25519 key pair made for the run (no key lives in
// the repository), signed envelopes, version file sets and ZIP archives written with QuaZip
// exactly as a test needs them (links, lying sizes, odd names).

#include "core/config/app_config.h"
#include "core/program_modules.h"
#include "core/services/windows_update/sha256_stream.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sodium.h>

#include <optional>

namespace update_test {

using Json = nlohmann::ordered_json;

struct Signer {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    Signer()
    {
        if (sodium_init() < 0)
            qFatal("libsodium could not start");
        crypto_sign_keypair(publicKey, secretKey);
    }
    [[nodiscard]] QString publicKeyBase64() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toBase64());
    }
    [[nodiscard]] QByteArray sign(const QByteArray &bytes) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), secretKey);
        return signature;
    }
    // The settings of the run trust this key.
    void trust() const
    {
        velmora::AppConfig config = velmora::AppConfig::current();
        config.updatePublicKey = publicKeyBase64();
        velmora::AppConfig::setCurrent(config);
    }
};

[[nodiscard]] inline QString envelope(const QByteArray &payload, const QByteArray &signature)
{
    Json e{{"payload", payload.toBase64().toStdString()}, {"signature", signature.toBase64().toStdString()}};
    return QString::fromStdString(e.dump());
}

[[nodiscard]] inline QString signedEnvelope(const Signer &signer, const Json &payload)
{
    const QByteArray bytes = QByteArray::fromStdString(payload.dump());
    return envelope(bytes, signer.sign(bytes));
}

[[nodiscard]] inline QString sha256(const QByteArray &bytes)
{
    velmora::Sha256Stream s;
    s.add(bytes);
    return s.finishHex();
}

// One version's files: path -> content, in order.
using Files = QList<QPair<QString, QByteArray>>;

[[nodiscard]] inline QByteArray iniFor(int build)
{
    return "[update]\nChannel=standard\nBuild=" + QByteArray::number(build) + "\n";
}

// A stand-in for each of the program's modules, which every version carries.
[[nodiscard]] inline Files moduleFiles()
{
    Files files;
    for (const std::string_view name : velmora::kProgramModuleNames) {
        const QString module = QString::fromLatin1(name.data(), qsizetype(name.size()));
        files.append({QStringLiteral("modules/libvelmora-%1.so").arg(module), "module " + module.toUtf8()});
    }
    return files;
}

[[nodiscard]] inline Files versionFiles(int build)
{
    return Files{{QStringLiteral("velmora-owner"), "#!/bin/sh\necho owner " + QByteArray::number(build) + "\n"},
                 {QStringLiteral("velmora-updater"), "#!/bin/sh\necho updater\n"},
                 {QStringLiteral("owner-update.ini"), iniFor(build)},
                 {QStringLiteral("data/assets/logo.svg"), "<svg/>"},
                 {QStringLiteral("data/empty.txt"), QByteArray()}}
           + moduleFiles();
}

[[nodiscard]] inline Json filesJson(const Files &files)
{
    Json out = Json::object();
    for (const auto &[path, content] : files)
        out[path.toStdString()] = {{"size", content.size()}, {"sha256", sha256(content).toStdString()}};
    return out;
}

[[nodiscard]] inline Json payloadFor(int build, const Files &files, const QByteArray &archive = "zip",
                                     const QString &url = QStringLiteral("https://127.0.0.1/a.zip"))
{
    return Json{{"schema", 1},
                {"channel", "standard"},
                {"build", build},
                {"version", "4.2.0"},
                {"size", archive.size()},
                {"url", url.toStdString()},
                {"sha256", sha256(archive).toStdString()},
                {"files", filesJson(files)}};
}

// One archive entry as a test wants it written.
struct Entry {
    QString name;
    QByteArray data;
    bool link = false;                       // a Unix symbolic link whose target is `data`
    std::optional<qint64> declaredSize;      // a lying uncompressed size in the directory
    bool utf8 = true;
    quint32 mode = 0644;                     // the Unix permission bits the archive records
};

[[nodiscard]] inline Entry file(const QString &name, const QByteArray &data) { return Entry{name, data}; }
[[nodiscard]] inline Entry folder(const QString &name) { return Entry{name + QLatin1Char('/'), {}}; }

// As a release build packs them: the two programs executable, everything else not.
[[nodiscard]] inline QList<Entry> entriesOf(const Files &files)
{
    QList<Entry> out;
    for (const auto &[path, content] : files) {
        Entry entry = file(path, content);
        if (path == QLatin1String("velmora-owner") || path == QLatin1String("velmora-updater"))
            entry.mode = 0755;
        out.append(entry);
    }
    return out;
}

// `unixModes` false writes the archive as a Windows tool does: made on FAT, no Unix mode at all.
inline void writeZip(const QString &path, const QList<Entry> &entries, bool unixModes = true)
{
    QuaZip zip(path);
    zip.setUtf8Enabled(true);
    if (!unixModes)
        zip.setOsCode(0);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot create %s", qPrintable(path));
    for (const Entry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        const bool folderEntry = entry.name.endsWith(QLatin1Char('/'));
        info.externalAttr = (entry.link ? 0120777u : (folderEntry ? 040755u : 0100000u | entry.mode)) << 16;
        if (!unixModes)
            info.externalAttr = folderEntry ? 0x10u : 0x20u; // the DOS folder and archive attributes
        QuaZipFile out(&zip);
        if (entry.declaredSize) {
            // Raw, stored data with a size of the test's choosing in the directory.
            const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())));
            info.uncompressedSize = ulong(*entry.declaredSize);
            if (!out.open(QIODevice::WriteOnly, info, nullptr, crc, 0, 0, true))
                qFatal("cannot add %s", qPrintable(entry.name));
            out.write(entry.data);
            out.close();
        } else {
            if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, 1))
                qFatal("cannot add %s", qPrintable(entry.name));
            out.write(entry.data);
            out.close();
        }
    }
    zip.close();
}

[[nodiscard]] inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry under a folder (links not followed), relative, sorted; for "nothing else changed".
[[nodiscard]] inline QStringList snapshot(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        out << base.relativeFilePath(info.filePath()) + (info.isSymLink() ? QStringLiteral("@") : QString())
                   + QLatin1Char(':') + QString::number(info.isDir() ? 0 : info.size());
    }
    out.sort();
    return out;
}

} // namespace update_test
