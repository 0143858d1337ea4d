/*
 * Serves a signed update manifest, the zip it describes and an installer over HTTPS on the
 * loopback address, and can spoil them on request to exercise an update client. start() makes the
 * signing keys, the certificate and the listener; it has to come before publish(), which signs
 * with that key and writes the port into its URLs. publish() keeps the finished bytes in members,
 * and they are served from there until the next publish. A connection runs from _serve, which
 * gathers the request head, to _answer, which picks the reply, and for the zip and the installer
 * on to _sendArchive, where the fault chosen with setFault is applied.
 */
#include "update_host.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sodium.h>

namespace owner_sim {
namespace {

// The pointer leads into the BIO's own memory, so the bytes are copied out here; call this before
// BIO_free.
QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(length));
}

// A fresh P-256 key and a self-signed certificate for 127.0.0.1, valid for a week.
bool makeCertificate(QByteArray *certificatePem, QByteArray *keyPem)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    bool done = key && cert;
    if (done) {
        // The field counts from zero: 2 means X.509 version 3, which the extensions below require.
        X509_set_version(cert, 2);
        unsigned char serial[8];
        RAND_bytes(serial, sizeof serial);
        // With the top bit cleared the serial is positive and encodes in eight bytes, without a
        // leading zero byte.
        serial[0] &= 0x7f;
        BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
        BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
        BN_free(number);
        // Starts an hour in the past, so a client whose clock lags a little still finds the
        // certificate valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        // Issuer equal to subject, together with signing by its own key below, is what makes the
        // certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        // Clients match the address against the subject alternative name, and CA:TRUE lets the
        // same certificate act as the trust anchor. X509_add_ext stores a copy, so the extension
        // is freed in each round; freeing null is harmless.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            done = done && extension && X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers all the fields set above. X509_sign
        // returns the signature's length, 0 on failure.
        done = done && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (done) {
        BIO *certBio = BIO_new(BIO_s_mem());
        BIO *keyBio = BIO_new(BIO_s_mem());
        // No cipher is given, so the key is written as unencrypted PEM and can be loaded without a
        // passphrase.
        done = PEM_write_bio_X509(certBio, cert) && PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
        *certificatePem = bioBytes(certBio);
        *keyPem = bioBytes(keyBio);
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    // Both calls accept null, so this also cleans up when one of the two allocations failed. The
    // certificate holds its own reference to the key.
    X509_free(cert);
    EVP_PKEY_free(key);
    return done;
}

QByteArray sha256Hex(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

// An Ed25519 signature as raw bytes; its length is fixed, so the length output is not asked for.
// `secretKey` must hold crypto_sign_SECRETKEYBYTES bytes.
QByteArray signDetached(const QByteArray &bytes, const QByteArray &secretKey)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
}

// One file of a published version: its path in the version folder, its bytes, and whether
// it is a program (packed with the executable bits).
struct PublishedFile {
    QString path;
    QByteArray content;
    bool executable = false;
};

// As a release is packed on Unix: the programs executable. `unixModes` false packs it as a
// Windows tool does, made on FAT without any Unix mode.
QByteArray zipOf(const QList<PublishedFile> &files, bool unixModes)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!unixModes)
            zip.setOsCode(0);
        zip.open(QuaZip::mdCreate);
        for (const PublishedFile &file : files) {
            QuaZipNewInfo info(file.path);
            // Zip keeps the Unix mode in the upper 16 bits of the external attributes: 0100755 is
            // a regular file with rwxr-xr-x, and shifted it becomes 0x81ED0000.
            info.externalAttr = (file.executable ? 0100755u : 0100644u) << 16;
            if (!unixModes)
                info.externalAttr = 0x20; // the DOS archive attribute
            QuaZipFile out(&zip);
            out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, 6);
            out.write(file.content);
            out.close();
        }
        // Closing writes the central directory, so the buffer is a complete zip only after this.
        zip.close();
    }
    return buffer.data();
}

// The build comes from the publish request, so the ini in the archive names the same build as the
// manifest, whether the files come from a folder or are made up.
QByteArray iniOf(int build)
{
    return "[update]\nChannel=standard\nBuild=" + QByteArray::number(build) + "\n";
}

// An installed program folder as it is, every file at its path, but for "owner-update.ini",
// which names the published build. A link or an unreadable file is an error: the platform
// publishes what a version folder holds, and a version folder holds neither.
QString readProgramFolder(const QString &folder, int build, QList<PublishedFile> *files)
{
    // Returns an empty string on success and the error text otherwise. After an error `files` may
    // be partly filled and must be dropped, as publish() does.
    const QDir base(folder);
    if (!base.exists())
        return QStringLiteral("the update program folder %1 does not exist").arg(folder);
    // Hidden and system entries are included so that nothing in the folder is passed over
    // silently. Directories are walked but not listed, so an empty one leaves no trace in the
    // version.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    QStringList paths;
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo entry = walk.fileInfo();
        // Tested before isFile(), which follows a link and would take one to a file for the file
        // itself.
        if (entry.isSymLink())
            return QStringLiteral("the update program folder holds a link: %1").arg(base.relativeFilePath(entry.filePath()));
        if (entry.isFile())
            paths << base.relativeFilePath(entry.filePath());
    }
    // The iterator promises no order; sorting gives the archive the same entry order for the same
    // folder.
    paths.sort();
    for (const QString &path : paths) {
        // The installed ini is not even read: its content is replaced. Only the one at the top of
        // the folder matches, since paths are relative to it.
        if (path == QLatin1String("owner-update.ini")) {
            files->append({path, iniOf(build), false});
            continue;
        }
        QFile file(base.filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        files->append({path, file.readAll(), bool(file.permissions() & QFileDevice::ExeOwner)});
    }
    if (!paths.contains(QStringLiteral("velmora-owner")) || !paths.contains(QStringLiteral("velmora-updater")))
        return QStringLiteral("the update program folder has no velmora-owner and velmora-updater");
    // A folder without the ini still gets one, so a published folder carries its build number
    // either way.
    if (!paths.contains(QStringLiteral("owner-update.ini")))
        files->append({QStringLiteral("owner-update.ini"), iniOf(build), false});
    return {};
}

// A version that runs nowhere, with every file a version must carry: two scripts for the
// programs and a stand-in for each of the program's modules.
QList<PublishedFile> standInVersion(int build, const std::string &version)
{
    QList<PublishedFile> files{
        {QStringLiteral("velmora-owner"), "#!/bin/sh\necho \"velmora owner " + QByteArray::number(build) + "\"\n", true},
        {QStringLiteral("velmora-updater"), "#!/bin/sh\nexit 0\n", true},
        {QStringLiteral("owner-update.ini"), iniOf(build), false},
        {QStringLiteral("data/readme.txt"), QByteArray("Velmora Owner ") + version.c_str() + "\n", false}};
    // The module names come from a comma-separated build definition: "a,b" would give
    // modules/libvelmora-a.so and modules/libvelmora-b.so. Empty parts are skipped, so an empty
    // definition adds no module.
    for (const QString &name : QStringLiteral(OWNER_SIM_PROGRAM_MODULES).split(QLatin1Char(','), Qt::SkipEmptyParts))
        files.append({QStringLiteral("modules/libvelmora-%1.so").arg(name), "stand-in module " + name.toUtf8() + "\n", false});
    return files;
}

QByteArray statusLine(int status)
{
    switch (status) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 206: return "HTTP/1.1 206 Partial Content\r\n";
    case 404: return "HTTP/1.1 404 Not Found\r\n";
    case 416: return "HTTP/1.1 416 Range Not Satisfiable\r\n";
    // Takes the statuses without a line of their own, such as the 405 that _answer sends.
    default: return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    }
}

} // namespace

UpdateHost::UpdateHost(Logger logger, QObject *parent)
    : QObject(parent)
    , _logger(std::move(logger))
{
}

// The sockets are children of this object and their handlers use its members, so they must go
// before the members do.
UpdateHost::~UpdateHost() { stop(); }

quint16 UpdateHost::start()
{
    // A second call while running keeps the keys, the certificate and the port.
    if (_server)
        return _port;
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0 || !_folder.isValid())
        return 0;
    // New keys at each real start: after stop() and start() anything published before still
    // carries the old signature and port, and has to be published again.
    _publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    _secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(_publicKey.data()), reinterpret_cast<unsigned char *>(_secretKey.data()));

    QByteArray certificatePem, keyPem;
    if (!makeCertificate(&certificatePem, &keyPem))
        return 0;
    _caFile = _folder.filePath(QStringLiteral("update-ca.pem"));
    QFile ca(_caFile);
    // A short write counts as failure too. The server does not exist yet at this point, so start()
    // can simply be called again.
    if (!ca.open(QIODevice::WriteOnly) || ca.write(certificatePem) != certificatePem.size())
        return 0;
    ca.close();

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificatePem, QSsl::Pem));
    tls.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
    // The client is not asked for a certificate; it is the client that checks this side, against
    // the PEM file written above.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server = std::make_unique<QSslServer>();
    _server->setSslConfiguration(tls);
    connect(_server.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *next = _server->nextPendingConnection())
            _serve(static_cast<QSslSocket *>(next));
    });
    // Port 0 lets the system choose a free one. On failure the server is dropped again, or the
    // next start() would take it for running and return the port without listening.
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        _server.reset();
        return 0;
    }
    _port = _server->serverPort();
    return _port;
}

void UpdateHost::stop()
{
    const QList<QSslSocket *> sockets = findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly);
    for (QSslSocket *socket : sockets) {
        // Signals are cut first: abort() emits disconnected, and its handler would otherwise run
        // for a socket that is deleted right here.
        socket->disconnect();
        socket->abort();
        delete socket;
    }
    // The keys are pointers to the sockets just deleted, so no entry may outlive them.
    _pending.clear();
    if (_server) {
        _server->close();
        _server.reset();
    }
    _port = 0;
}

QString UpdateHost::publicKeyBase64() const { return QString::fromLatin1(_publicKey.toBase64()); }

QUrl UpdateHost::manifestUrl() const
{
    // _answer compares with this path as a literal of its own, so change both together. The port
    // is 0 while the server is not running.
    return QUrl(QStringLiteral("https://127.0.0.1:%1/download/owner/windows/owner-update.json").arg(_port));
}

QUrl UpdateHost::installerUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/download/owner/installer/velmora-owner-setup.exe").arg(_port));
}

Json UpdateHost::publish(const Json &request)
{
    // The error returns here and below come before any member is changed, so the version published
    // earlier stays available.
    if (!request.is_object() || !request.contains("build") || !request["build"].is_number_integer())
        return {{"error", "build must be an integer"}};
    const int build = request["build"].get<int>();
    const std::string version = request.value("version", std::string("4.2.0"));
    QList<PublishedFile> files;
    // Files given in the request win over the program folder, and the made-up version is used when
    // there is neither.
    if (request.contains("files") && request["files"].is_object()) {
        for (auto it = request["files"].begin(); it != request["files"].end(); ++it) {
            const QString path = QString::fromStdString(it.key());
            // The request carries no modes, so the prefix decides: "velmora-owner" is executable,
            // "modules/libvelmora-a.so" is not.
            files.append({path, QByteArray::fromStdString(it.value().get<std::string>()), path.startsWith(QLatin1String("velmora-"))});
        }
    } else if (!_programFolder.isEmpty()) {
        const QString failure = readProgramFolder(_programFolder, build, &files);
        if (!failure.isEmpty())
            return {{"error", failure.toStdString()}};
    } else {
        files = standInVersion(build, version);
    }
    const std::string tamper = request.value("tamper", std::string());
    // The manifest is built from `files` and the zip from this copy, so the extra entry is in the
    // archive but not in the list.
    QList<PublishedFile> archived = files;
    if (tamper == "extra_entry")
        archived.append({QStringLiteral("unlisted.txt"), "not in the manifest", false});
    _archive = zipOf(archived, tamper != "no_modes");
    _build = build;

    Json listed = Json::object();
    for (const PublishedFile &file : files)
        listed[file.path.toStdString()] = {{"size", file.content.size()}, {"sha256", sha256Hex(file.content).toStdString()}};
    // Changed before signing: the signature holds, while the listed digest does not match the file
    // in the zip.
    if (tamper == "file_digest")
        listed["velmora-owner"]["sha256"] = std::string(64, '0');
    // Size and digest describe the finished zip, so it has to be packed first. The URL path must
    // match archivePath in _answer.
    const Json payload = {{"schema", 1},
                          {"channel", "standard"},
                          {"build", build},
                          {"version", version},
                          {"size", _archive.size()},
                          {"url", QStringLiteral("https://127.0.0.1:%1/download/owner/windows/%2.zip").arg(_port).arg(build).toStdString()},
                          {"sha256", sha256Hex(_archive).toStdString()},
                          {"files", listed}};
    // Serialised once: these exact bytes are signed and sent as base64, so a client can verify
    // them without rebuilding the JSON.
    QByteArray payloadBytes = QByteArray::fromStdString(payload.dump());
    QByteArray signingKey = _secretKey;
    // A fresh pair whose public half is thrown away: the signatures are well formed but do not
    // verify with publicKeyBase64(). The installer below is signed with the same key.
    if (request.value("signer", std::string("current")) == "other") {
        QByteArray otherPublic(crypto_sign_PUBLICKEYBYTES, '\0');
        signingKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(otherPublic.data()), reinterpret_cast<unsigned char *>(signingKey.data()));
    }
    const QByteArray signature = signDetached(payloadBytes, signingKey);
    // Done after signing, so build 7 is sent as 8 under the signature made for 7. The search text
    // relies on dump() writing no space after the colon.
    if (tamper == "payload")
        payloadBytes.replace("\"build\":" + QByteArray::number(build), "\"build\":" + QByteArray::number(build + 1));
    const Json envelope = {{"payload", payloadBytes.toBase64().toStdString()}, {"signature", signature.toBase64().toStdString()}};
    _manifest = QByteArray::fromStdString(envelope.dump());

    _installer = request.contains("installer") ? QByteArray::fromStdString(request["installer"].get<std::string>())
                                               : QByteArray("#!/bin/sh\nexit 0\n");
    _installerSignature = signDetached(_installer, signingKey);
    // Returns the payload as it was signed; the "payload" tampering shows only in the served
    // manifest.
    return {{"payload", payload}, {"manifest_url", manifestUrl().toString().toStdString()},
            {"installer_url", installerUrl().toString().toStdString()}};
}

Json UpdateHost::setFault(const Json &request)
{
    // Every name but "none" is tested in _sendArchive; a new fault needs an entry here and a
    // branch there.
    static const QStringList modes{"none", "ignore_range", "wrong_start", "wrong_total", "cut_after", "extra_bytes",
                                   "bad_digest", "stall"};
    // A request that is not an object gives an empty mode, which is refused like an unknown one
    // and leaves the current fault in place.
    const QString mode = request.is_object() ? QString::fromStdString(request.value("mode", std::string())) : QString();
    if (!modes.contains(mode))
        return {{"error", "mode must be one of " + modes.join(QLatin1Char('|')).toStdString()}};
    // Stays in force for later downloads until the next call; the manifest and the installer's
    // signature are not affected.
    _fault = mode;
    _faultBytes = request.value("bytes", qint64(0));
    return {{"mode", mode.toStdString()}, {"bytes", _faultBytes}};
}

void UpdateHost::_serve(QSslSocket *socket)
{
    // Taking over the socket lets stop() find it among the children.
    socket->setParent(this);
    connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
        _pending.remove(socket);
        socket->deleteLater();
    });
    connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the head.
        QByteArray &buffer = _pending[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        // Lines are split at \n alone, and trimming removes the \r. value() yields an empty array
        // for a missing part, so a malformed request line ends in an error reply instead of an
        // index out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        QList<QPair<QByteArray, QByteArray>> headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const QString path = QString::fromUtf8(first.value(1)).section(QLatin1Char('?'), 0, 0);
        // Answering may close the socket and so remove its entry from _pending; `buffer` must not
        // be used after this call.
        _answer(socket, first.value(0), path, headers);
    });
}

void UpdateHost::_answer(QSslSocket *socket, const QByteArray &method, const QString &path,
                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    LoggedRequest logged;
    logged.method = method;
    logged.path = path;
    logged.headers = headers;
    logged.time = QDateTime::currentDateTimeUtc();
    // Logged before the reply is chosen, so refused and unknown requests are recorded too.
    if (_logger)
        _logger(logged);

    auto send = [socket](int status, const QByteArray &type, const QByteArray &body) {
        socket->write(statusLine(status) + "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the reply is not cut short.
        socket->disconnectFromHost();
    };
    // Only the latest build has an address: after publishing 7 and then 8, 7.zip answers 404.
    const QString archivePath = QStringLiteral("/download/owner/windows/%1.zip").arg(_build);
    if (method != "GET") {
        send(405, "text/plain", "GET only");
    } else if (path == QLatin1String("/download/owner/windows/owner-update.json") && !_manifest.isEmpty()) {
        send(200, "application/json", _manifest);
    } else if (path == archivePath && !_archive.isEmpty()) {
        _sendArchive(socket, logged.header("range"), _archive);
    } else if (path == installerUrl().path() && !_installer.isEmpty()) {
        _sendArchive(socket, logged.header("range"), _installer);
    } else if (path == installerUrl().path() + QStringLiteral(".sig") && !_installer.isEmpty()) {
        send(200, "application/octet-stream", _installerSignature);
    } else {
        send(404, "text/plain", "not published");
    }
}

// `archive` is taken by value, so a fault that changes it leaves the published bytes as they are.
void UpdateHost::_sendArchive(QSslSocket *socket, const QByteArray &range, QByteArray archive)
{
    if (_fault == QLatin1String("bad_digest"))
        archive[archive.size() / 2] = char(archive.at(archive.size() / 2) ^ 0x5a);
    const qint64 total = archive.size();
    qint64 start = 0;
    // Only the open form "bytes=N-" is honoured: "bytes=500-" has ten characters, and mid(6, 3)
    // gives 500. Other forms such as "bytes=0-99" get the whole file with 200, and so does
    // "bytes=0-".
    if (range.startsWith("bytes=") && range.endsWith("-") && _fault != QLatin1String("ignore_range"))
        start = range.mid(6, range.size() - 7).toLongLong();
    const bool partial = start > 0;
    if (start >= total && partial) {
        socket->write(statusLine(416) + "Content-Range: bytes */" + QByteArray::number(total)
                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    QByteArray body = archive.mid(start);
    QByteArray head = statusLine(partial ? 206 : 200) + "Content-Type: application/zip\r\nAccept-Ranges: bytes\r\n";
    if (partial) {
        // For 1000 bytes from 400 the header reads 400-999/1000; wrong_start makes it 0-999/1000
        // and wrong_total 400-999/1001, while the body stays the same 600 bytes. Without a range
        // neither fault shows.
        qint64 shownStart = _fault == QLatin1String("wrong_start") ? 0 : start;
        qint64 shownTotal = _fault == QLatin1String("wrong_total") ? total + 1 : total;
        head += "Content-Range: bytes " + QByteArray::number(shownStart) + "-" + QByteArray::number(total - 1) + "/"
                + QByteArray::number(shownTotal) + "\r\n";
    }
    // Added before Content-Length is computed, so the reply is consistent in itself but longer
    // than the published size, by at least one byte.
    if (_fault == QLatin1String("extra_bytes"))
        body += QByteArray(qMax<qint64>(_faultBytes, 1), 'x');
    // States the full body length even for the two faults below, which is how a client can tell
    // that bytes are missing.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    if (_fault == QLatin1String("cut_after")) {
        // The connection ends after that many body bytes, without the rest.
        socket->write(body.left(_faultBytes));
        socket->disconnectFromHost();
        return;
    }
    if (_fault == QLatin1String("stall")) {
        // Headers and the first bytes, then silence with the connection open.
        socket->write(body.left(_faultBytes));
        // Returns without disconnecting: the socket stays open until the client gives up or stop()
        // removes it.
        return;
    }
    socket->write(body);
    socket->disconnectFromHost();
}

} // namespace owner_sim
