// What only the updater needs of OpenSSL, libsodium and QuaZip, kept out of the program's
// start (see ProgramModule and UpdateTools).
#include "core/services/windows_update/update_tools.h"

#include <QTextCodec>

#include <openssl/evp.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <sodium.h>

#include <memory>

namespace velmora {
namespace {

// The caller sees only an opaque pointer and must release it with sha256Free. A context whose
// setup fails is freed here, so null is the one sign of failure.
void *sha256New()
{
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    if (md && EVP_DigestInit_ex(md, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(md);
        md = nullptr;
    }
    return md;
}

void sha256Add(void *context, const char *data, std::size_t size)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(context), data, size);
}

// Writes exactly 32 bytes to `digest`, and only on success; on failure the caller's buffer stays
// untouched.
bool sha256Finish(void *context, unsigned char *digest)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(context), out, &length) != 1 || length != 32)
        return false;
    std::copy(out, out + 32, digest);
    return true;
}

void sha256Free(void *context) { EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(context)); }

// sodium_init returns 1 when the library is already set up, so repeated calls still count as
// ready; only -1 is a failure.
bool sodiumReady() { return sodium_init() >= 0; }

// With `end` given, libsodium reports success even if it stopped before the end of the text, so a
// caller that wants the whole text decoded has to compare `*end` with `text + textLength`. No
// characters are skipped, line breaks included.
int base64Decode(unsigned char *out, std::size_t outCapacity, const char *text, std::size_t textLength,
                 std::size_t *length, const char **end)
{
    return sodium_base642bin(out, outCapacity, text, textLength, nullptr, length, end, sodium_base64_VARIANT_ORIGINAL);
}

// Returns 0 for a valid signature and -1 otherwise, the reverse of the bool functions here.
int verifyDetached(const unsigned char *signature, const unsigned char *message, std::size_t length,
                   const unsigned char *publicKey)
{
    return crypto_sign_verify_detached(signature, message, length, publicKey);
}

// Names without the UTF-8 flag are CP437, as the ZIP format defines; flagged ones QuaZip
// reads as UTF-8 itself.
QTextCodec *cp437()
{
    static QTextCodec *codec = QTextCodec::codecForName("IBM437");
    return codec;
}

class QuaZipReader final : public ZipReader {
public:
    explicit QuaZipReader(const QString &path)
        : _zip(path)
    {
        if (cp437())
            _zip.setFileNameCodec(cp437());
    }
    ~QuaZipReader() override
    {
        // The entry works through `_zip`, so it has to go before the archive is closed.
        _entry.reset();
        if (_zip.isOpen())
            _zip.close();
    }

    bool open() { return _zip.open(QuaZip::mdUnzip); }
    int error() const override { return _zip.getZipError(); }
    bool first() override { return _zip.goToFirstFile(); }
    bool next() override { return _zip.goToNextFile(); }
    bool current(ZipEntryInfo *info) override
    {
        QuaZipFileInfo64 entry;
        if (!_zip.getCurrentFileInfo(&entry))
            return false;
        info->name = entry.name;
        info->uncompressedSize = qint64(entry.uncompressedSize);
        info->symbolicLink = entry.isSymbolicLink();
        // Only archives made on Unix (3) or macOS (19) keep a Unix mode in the upper half of
        // the external attributes; elsewhere those bits mean nothing.
        const int madeOn = entry.versionCreated >> 8;
        // For example, versionCreated 0x0314 gives 3 (Unix), and externalAttr 0x81A40000 then
        // gives 0x81A4, a regular file with mode 0644.
        info->unixMode = madeOn == 3 || madeOn == 19 ? entry.externalAttr >> 16 : 0;
        return true;
    }
    QIODevice *openEntry() override
    {
        // The returned device stays owned by the reader, and opening the next entry destroys it.
        // An entry that fails to open is kept for entryError.
        _entry = std::make_unique<QuaZipFile>(&_zip);
        if (!_entry->open(QIODevice::ReadOnly))
            return nullptr;
        return _entry.get();
    }
    void closeEntry() override
    {
        // The object outlives its closing, so entryError can still report a checksum mismatch
        // found by the close.
        if (_entry)
            _entry->close();
    }
    int entryError() const override { return _entry ? _entry->getZipError() : UNZ_OK; }

private:
    QuaZip _zip;
    std::unique_ptr<QuaZipFile> _entry;
};

// On success the caller owns the reader; on failure the error is copied out before the reader is
// destroyed.
ZipReader *openZip(const QString &path, int *error)
{
    auto reader = std::make_unique<QuaZipReader>(path);
    if (!reader->open()) {
        *error = reader->error();
        return nullptr;
    }
    *error = UNZ_OK;
    return reader.release();
}

const UpdateTools kTools{sha256New,      sha256Add,      sha256Finish,          sha256Free,
                         sodiumReady,    base64Decode,   verifyDetached,        crypto_sign_BYTES,
                         crypto_sign_PUBLICKEYBYTES,     openZip};

} // namespace
} // namespace velmora

// C linkage keeps the symbol unmangled, so it can be looked up by name. The table is static and
// stays valid while the module is loaded.
extern "C" Q_DECL_EXPORT const velmora::UpdateTools *velmora_update_tools()
{
    return &velmora::kTools;
}
