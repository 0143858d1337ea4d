#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// Whether a setting holds an update public key at all (32 bytes of Ed25519 in Base64).
// Without one no manifest or installer is ever trusted, so no update can be installed.
[[nodiscard]] bool isUpdatePublicKey(const QString &base64);

// One file of an installed version: its length and SHA-256 (64 lower-case hex characters).
struct WindowsUpdateFile {
    qint64 size = 0;
    QString sha256;
    bool operator==(const WindowsUpdateFile &) const = default;
};

// A published version as its signed manifest describes it. Made only by verify(), so
// holding one means its signature and every rule held.
class WindowsUpdateManifest {
public:
    using FileList = QList<QPair<QString, WindowsUpdateFile>>;

    // The envelope text is verified against the update public key of the settings; the
    // first broken rule is thrown (UpdateFormatError, or the parser's own error for
    // input that is not even shaped like a manifest).
    static QCoro::Task<WindowsUpdateManifest> verify(QString text);
    // The same, at once; for the background workers and start-up's restore.
    [[nodiscard]] static WindowsUpdateManifest verifyNow(const QString &text, const QString &publicKeyBase64);

    // True exactly for 64 lower-case hexadecimal characters.
    [[nodiscard]] static bool _validHash(const QString &text);

    // The files every version must hold, looked up by exact key, in this order.
    [[nodiscard]] static const QStringList &requiredFiles();

    [[nodiscard]] int build() const { return _build; }
    [[nodiscard]] const QString &channel() const { return _channel; }
    [[nodiscard]] const QUrl &url() const { return _url; }
    [[nodiscard]] qint64 size() const { return _size; }
    [[nodiscard]] const QString &sha256() const { return _sha256; }
    // In payload order, keys exactly as written.
    [[nodiscard]] const FileList &files() const { return _files; }
    [[nodiscard]] std::optional<WindowsUpdateFile> file(const QString &path) const;
    // The envelope exactly as it was verified; stored as received, never re-encoded.
    [[nodiscard]] const QString &rawText() const { return _rawText; }

private:
    WindowsUpdateManifest() = default;

    int _build = 0;
    QString _channel;
    QUrl _url;
    qint64 _size = 0;
    QString _sha256;
    FileList _files;
    QHash<QString, int> _index;
    QString _rawText;
};

// Throws UpdateFormatError("Unsafe update path") unless the relative path (with "/" as
// its only separator) is safe to create on every desktop system.
void validateWindowsUpdatePath(const QString &path);

} // namespace velmora
