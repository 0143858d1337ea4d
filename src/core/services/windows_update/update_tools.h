#pragma once

#include <QString>

#include <cstddef>
#include <memory>

class QIODevice;

namespace velmora {

// The libraries the updater alone uses (OpenSSL's digest, libsodium's signatures, QuaZip's
// archives) live in the "update-tools" module (see ProgramModule) and load with the first
// update step instead of with the program.

// One entry of an update archive as the archive lists it.
struct ZipEntryInfo {
    QString name; // decoded: UTF-8 when flagged, else CP437 as the format defines
    qint64 uncompressedSize = 0;
    bool symbolicLink = false;
    // The Unix mode the archive records for the entry (its permission and type bits), or 0
    // when the archive was made where there are none.
    quint32 unixMode = 0;
};

// Reads a ZIP archive entry by entry. Errors are the archive library's codes (0 is none).
class ZipReader {
public:
    ZipReader() = default;
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;
    virtual ~ZipReader() = default;

    [[nodiscard]] virtual int error() const = 0;
    virtual bool first() = 0;
    virtual bool next() = 0;
    virtual bool current(ZipEntryInfo *info) = 0;
    // The current entry, opened for reading; null when it cannot be opened (see entryError).
    virtual QIODevice *openEntry() = 0;
    // Closes the open entry, which checks its CRC.
    virtual void closeEntry() = 0;
    [[nodiscard]] virtual int entryError() const = 0;
};

struct UpdateTools {
    // SHA-256; the context is freed by sha256Free.
    void *(*sha256New)();
    void (*sha256Add)(void *context, const char *data, std::size_t size);
    // 32 bytes into `digest`; false when the digest could not be made.
    bool (*sha256Finish)(void *context, unsigned char *digest);
    void (*sha256Free)(void *context);

    // libsodium: ready (true) or not; strict RFC 4648 Base64 with padding (0 on success,
    // `end` where decoding stopped); Ed25519 detached signatures (0 when valid).
    bool (*sodiumReady)();
    int (*base64Decode)(unsigned char *out, std::size_t outCapacity, const char *text, std::size_t textLength,
                        std::size_t *length, const char **end);
    int (*verifyDetached)(const unsigned char *signature, const unsigned char *message, std::size_t length,
                          const unsigned char *publicKey);
    std::size_t signatureBytes;
    std::size_t publicKeyBytes;

    // An archive opened for reading, or null with the library's code in `error`.
    ZipReader *(*openZip)(const QString &path, int *error);
};

// The module's table, loaded on first use; throws AppError when the module is missing.
[[nodiscard]] const UpdateTools &updateTools();

inline constexpr const char kUpdateToolsModule[] = "update-tools";
inline constexpr const char kUpdateToolsEntry[] = "velmora_update_tools";

} // namespace velmora
