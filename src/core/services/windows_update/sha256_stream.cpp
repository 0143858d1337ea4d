/*
 * Computes SHA-256 digests chunk by chunk through the functions that updateTools() supplies,
 * holding the digest state as an opaque pointer. The constructor creates the state, add() feeds
 * it, finishHex() reads the result once and the destructor frees it. sha256OfFile() runs that
 * sequence over a file.
 */
#include "core/services/windows_update/sha256_stream.h"

#include "core/services/windows_update/update_tools.h"
#include "core/utils/error_info.h"

#include <QFile>

#include <vector>

namespace velmora {

struct Sha256Stream::Context {
    const UpdateTools &tools;
    void *md = nullptr;
};

Sha256Stream::Sha256Stream()
    : _context(std::make_unique<Context>(Context{updateTools()}))
{
    _context->md = _context->tools.sha256New();
    // A throw here skips the destructor, so sha256Free is not reached with a null state.
    if (!_context->md)
        throw AppError(QStringLiteral("SHA-256 is not available"));
}

Sha256Stream::~Sha256Stream()
{
    _context->tools.sha256Free(_context->md);
}

void Sha256Stream::add(const char *data, qsizetype size)
{
    // Also keeps a negative size from turning into a huge size_t.
    if (size > 0)
        _context->tools.sha256Add(_context->md, data, size_t(size));
}

QString Sha256Stream::finishHex()
{
    unsigned char digest[32];
    if (!_context->tools.sha256Finish(_context->md, digest))
        throw AppError(QStringLiteral("SHA-256 is not available"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(sizeof digest)).toHex());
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
        // A negative count is a read error and zero is the end of the file; mixing them up would
        // return the digest of a truncated file.
        if (got < 0)
            throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        if (got == 0)
            break;
        sha.add(buffer.data(), got);
    }
    return sha.finishHex();
}

} // namespace velmora
