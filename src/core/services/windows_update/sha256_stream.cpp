#include "core/services/windows_update/sha256_stream.h"

#include "core/utils/error_info.h"

#include <QFile>

#include <openssl/evp.h>

#include <vector>

namespace velmora {

struct Sha256Stream::Context {
    EVP_MD_CTX *md = nullptr;
};

Sha256Stream::Sha256Stream()
    : _context(std::make_unique<Context>())
{
    _context->md = EVP_MD_CTX_new();
    if (!_context->md || EVP_DigestInit_ex(_context->md, EVP_sha256(), nullptr) != 1)
        throw AppError(QStringLiteral("SHA-256 is not available"));
}

Sha256Stream::~Sha256Stream()
{
    EVP_MD_CTX_free(_context->md);
}

void Sha256Stream::add(const char *data, qsizetype size)
{
    if (size > 0)
        EVP_DigestUpdate(_context->md, data, size_t(size));
}

QString Sha256Stream::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(_context->md, digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

QString sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    Sha256Stream sha;
    // Large reads keep the system calls few; the buffer is reused for the whole file.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        if (got == 0)
            break;
        sha.add(buffer.data(), got);
    }
    return sha.finishHex();
}

} // namespace velmora
