#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora {

// SHA-256 over a stream of chunks, through OpenSSL's EVP (it uses the processor's SHA
// instructions, several times the speed of QCryptographicHash here).
class Sha256Stream final {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream &) = delete;
    Sha256Stream &operator=(const Sha256Stream &) = delete;

    void add(const char *data, qsizetype size);
    void add(const QByteArray &chunk) { add(chunk.constData(), chunk.size()); }
    // 64 lower-case hexadecimal characters; the stream cannot be used afterwards.
    [[nodiscard]] QString finishHex();

private:
    struct Context;
    std::unique_ptr<Context> _context;
};

// The digest of a file read as a stream, never whole in memory. Throws AppError when the
// file cannot be read.
[[nodiscard]] QString sha256OfFile(const QString &path);

} // namespace velmora
