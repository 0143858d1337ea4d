#pragma once

// The platform's download host for desktop updates, over TLS on its own 127.0.0.1 port:
// the signed manifest, the version archives (with "Range"), an installer and its detached
// signature. Its Ed25519 key and its TLS certificate are made at each start, in memory; only
// the certificate (public) is written to a temporary file for the client to trust.

#include "owner_sim/simulator.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QSslServer;
class QSslSocket;

namespace owner_sim {

class UpdateHost final : public QObject {
    Q_OBJECT
public:
    using Logger = std::function<void(const LoggedRequest &)>;

    explicit UpdateHost(Logger logger, QObject *parent = nullptr);
    ~UpdateHost() override;

    quint16 start(); // a free port; 0 on failure
    // The installed program folder a build published without "files" carries (see Options).
    void setProgramFolder(const QString &folder) { _programFolder = folder; }
    void stop();
    [[nodiscard]] quint16 port() const { return _port; }
    [[nodiscard]] QString publicKeyBase64() const;
    [[nodiscard]] QString caFile() const { return _caFile; }
    [[nodiscard]] QUrl manifestUrl() const;
    [[nodiscard]] QUrl installerUrl() const;

    // {"build", "version"?, "files"? {path: text}, "signer"? "current"|"other",
    //  "tamper"? "payload"|"file_digest"|"extra_entry"|"no_modes", "installer"? text}. Gives the
    // published manifest's payload, or an error text in "error".
    Json publish(const Json &request);
    // {"mode": "none"|"ignore_range"|"wrong_start"|"wrong_total"|"cut_after"|"extra_bytes"|
    //  "bad_digest"|"stall", "bytes"?}; applies to archive and installer downloads and
    //  stays until the next call.
    Json setFault(const Json &request);

private:
    void _serve(QSslSocket *socket);
    void _answer(QSslSocket *socket, const QByteArray &method, const QString &path,
                 const QList<QPair<QByteArray, QByteArray>> &headers);
    // An archive or the installer, with the fault of the moment.
    void _sendArchive(QSslSocket *socket, const QByteArray &range, QByteArray body);

    Logger _logger;
    std::unique_ptr<QSslServer> _server;
    quint16 _port = 0;
    QByteArray _publicKey;
    QByteArray _secretKey;
    QTemporaryDir _folder;
    QString _caFile;
    QString _programFolder;
    QByteArray _manifest; // empty until published
    QByteArray _archive;
    int _build = 0;
    QByteArray _installer;
    QByteArray _installerSignature;
    QString _fault = QStringLiteral("none");
    qint64 _faultBytes = 0;
    QHash<QSslSocket *, QByteArray> _pending; // request bytes until the head is complete
};

} // namespace owner_sim
