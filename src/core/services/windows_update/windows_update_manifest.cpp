/*
 * Turns the text of a signed update envelope into a WindowsUpdateManifest, or throws at the first
 * broken rule. verify() takes the public key from the settings and hands over to verifyNow(),
 * which decodes the payload and the signature, checks the signature, and only then parses the
 * payload and reads its members. A broken rule of the format ends in an UpdateFormatError, wrongly
 * shaped input in an AppError or the parser's own error. The file list fills two members that must
 * agree: _files keeps the entries and _index maps each path to its position there.
 */
#include "core/services/windows_update/windows_update_manifest.h"

#include "core/config/app_config.h"
#include "core/json/json.h"
#include "core/program_modules.h"
#include "core/services/windows_update/update_errors.h"
#include "core/services/windows_update/update_tools.h"

#include <QRegularExpression>
#include <QSet>

#include <string>

namespace velmora {
namespace {

// Counted in UTF-16 units of the text, before it is converted or parsed.
constexpr qsizetype kMaxEnvelopeLength = 1'048'576;
// The largest 32-bit signed value, so verifyNow() can narrow the build to int without loss.
constexpr qint64 kMaxBuild = 2'147'483'647;
constexpr qint64 kMaxArchiveSize = 1'073'741'824;
constexpr qint64 kMaxTotalFileSize = 2'147'483'648;
constexpr int kMaxFiles = 20'000;

[[noreturn]] void fail(const QString &message) { throw UpdateFormatError(message); }

// RFC 4648 Base64 with padding and nothing else: no white space, no URL alphabet, nothing
// after the last quantum.
QByteArray decodeBase64Strict(const std::string &text, const char *what)
{
    const UpdateTools &tools = updateTools();
    if (!tools.sodiumReady())
        throw AppError(QStringLiteral("libsodium could not start"));
    // Four characters decode to three bytes, and the extra three leave room for an incomplete last
    // group: 88 characters reserve 69 bytes, enough for a 64-byte signature.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char *end = nullptr;
    // Given an end pointer, libsodium's decoder may stop at a foreign character and still report
    // success, so the end must also be the end of the text.
    if (tools.base64Decode(reinterpret_cast<unsigned char *>(out.data()), out.size(), text.data(), text.size(), &length,
                           &end)
            != 0
        || end != text.data() + text.size())
        throw AppError(QStringLiteral("update manifest: %1 is not valid Base64").arg(QLatin1String(what)));
    return QByteArray(out.data(), qsizetype(length));
}

const Json &requiredMember(const Json &object, const char *key)
{
    // at() throws the parser's out_of_range error for a missing key.
    return object.at(key);
}

std::string textMember(const Json &object, const char *key)
{
    const Json &value = requiredMember(object, key);
    if (!value.is_string())
        throw AppError(QStringLiteral("update manifest: %1 is not a text").arg(QLatin1String(key)));
    return value.get<std::string>();
}

// An integer as written, range-checked before any narrowing; fractions and texts are type errors.
std::optional<qint64> integerMember(const Json &object, const char *key)
{
    const Json &value = requiredMember(object, key);
    if (!value.is_number_integer())
        throw AppError(QStringLiteral("update manifest: %1 is not an integer").arg(QLatin1String(key)));
    // A value above the signed range, such as 9223372036854775808, comes back empty instead of
    // wrapping to a negative number; the callers treat empty as out of range.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    return value.get<std::int64_t>();
}

// Both bounds are allowed, and an empty value is never in range.
bool inRange(const std::optional<qint64> &value, qint64 low, qint64 high)
{
    return value && *value >= low && *value <= high;
}

const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
    return pattern;
}

const QRegularExpression &reservedName()
{
    // Matches a device name alone or before a dot, in either case: "nul" and "COM1.txt" match,
    // "console" does not.
    static const QRegularExpression pattern(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?:\\.|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

const QStringList &WindowsUpdateManifest::requiredFiles()
{
    // On this platform the host runs the client binary and the updater runner from the
    // version folder; "owner-update.ini" tells it the channel and the build. The modules are
    // loaded from the folder too: a version without one would run, but without its sound,
    // printing or charts.
    static const QStringList files = [] {
        QStringList list{QStringLiteral("velmora-owner"), QStringLiteral("velmora-updater"),
                         QStringLiteral("owner-update.ini")};
        for (const std::string_view name : kProgramModuleNames)
            list << QStringLiteral("modules/libvelmora-%1.so").arg(QLatin1String(name.data(), qsizetype(name.size())));
        return list;
    }();
    return files;
}

// Upper-case digits are refused, so a digest has just one spelling.
bool WindowsUpdateManifest::_validHash(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

std::optional<WindowsUpdateFile> WindowsUpdateManifest::file(const QString &path) const
{
    // The hash gives the position in _files; the lookup is case-sensitive, unlike the duplicate
    // check in verifyNow().
    const auto found = _index.constFind(path);
    if (found == _index.constEnd())
        return std::nullopt;
    return _files.at(*found).second;
}

QCoro::Task<WindowsUpdateManifest> WindowsUpdateManifest::verify(QString text)
{
    // Nothing is awaited here, so the whole check runs on the calling thread; a failure is thrown
    // when the task is awaited.
    const QString key = AppConfig::current().updatePublicKey;
    co_return verifyNow(text, key);
}

WindowsUpdateManifest WindowsUpdateManifest::verifyNow(const QString &text, const QString &publicKeyBase64)
{
    if (text.size() > kMaxEnvelopeLength)
        fail(QStringLiteral("Update manifest is too large"));

    const Json envelope = Json::parse(text.toStdString());
    if (!envelope.is_object())
        throw AppError(QStringLiteral("update manifest: the envelope is not an object"));
    const QByteArray payload = decodeBase64Strict(textMember(envelope, "payload"), "payload");
    const QByteArray publicKey = decodeBase64Strict(publicKeyBase64.toStdString(), "the update public key");
    const QByteArray signature = decodeBase64Strict(textMember(envelope, "signature"), "signature");

    const UpdateTools &tools = updateTools();
    // verifyDetached() gets the key and the signature as bare pointers without lengths, so a short
    // buffer must be refused before the call or it would be read past its end.
    if (size_t(publicKey.size()) != tools.publicKeyBytes || size_t(signature.size()) != tools.signatureBytes)
        fail(QStringLiteral("Invalid update signature"));
    // The signature covers the decoded payload bytes, so the same buffer is parsed below, not a
    // re-encoded form.
    if (tools.verifyDetached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(payload.constData()),
                                    size_t(payload.size()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()))
        != 0)
        fail(QStringLiteral("Invalid update signature"));

    // The parser rejects bytes that are not UTF-8.
    const Json body = Json::parse(payload.constData(), payload.constData() + payload.size());
    if (!body.is_object())
        throw AppError(QStringLiteral("update manifest: the payload is not an object"));
    const std::optional<qint64> build = integerMember(body, "build");
    const std::optional<qint64> size = integerMember(body, "size");
    const QString urlText = QString::fromStdString(textMember(body, "url"));
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid())
        throw AppError(QStringLiteral("update manifest: url is not a valid address"));
    const QString sha256 = QString::fromStdString(textMember(body, "sha256"));
    const QString version = QString::fromStdString(textMember(body, "version"));

    // A missing schema or channel becomes null here and ends as "Unsupported update manifest", not
    // as the parser's missing-key error.
    const Json schema = body.value("schema", Json());
    const Json channel = body.value("channel", Json());
    // The order matters: each type test stands before the get() that relies on it, and && stops at
    // the first failure.
    const bool supported = schema.is_number_integer() && schema.get<std::int64_t>() == 1 && channel.is_string()
                           && channel.get<std::string>() == "standard" && inRange(build, 1, kMaxBuild)
                           && versionPattern().match(version).hasMatch() && inRange(size, 1, kMaxArchiveSize)
                           && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
                           && url.userInfo().isEmpty() && _validHash(sha256);
    if (!supported)
        fail(QStringLiteral("Unsupported update manifest"));

    const Json &files = requiredMember(body, "files");
    if (!files.is_object())
        throw AppError(QStringLiteral("update manifest: files is not an object"));
    if (files.empty() || files.size() > size_t(kMaxFiles))
        fail(QStringLiteral("Invalid update files"));

    WindowsUpdateManifest manifest;
    // Lower-cased paths, because "Modules/a" and "modules/A" would be one file on a
    // case-insensitive file system.
    QSet<QString> seen;
    qint64 total = 0;
    for (auto entry = files.begin(); entry != files.end(); ++entry) {
        const QString path = QString::fromStdString(entry.key());
        validateWindowsUpdatePath(path);
        const QString folded = path.toLower();
        if (seen.contains(folded))
            fail(QStringLiteral("Duplicate update file"));
        seen.insert(folded);
        const Json &value = entry.value();
        if (!value.is_object())
            throw AppError(QStringLiteral("update manifest: a file entry is not an object"));
        const std::optional<qint64> fileSize = integerMember(value, "size");
        const QString digest = QString::fromStdString(textMember(value, "sha256"));
        // Comparing with what is left of the limit avoids adding an unchecked size to the total,
        // which could overflow. After 2,000,000,000 bytes, the next file may have at most
        // 147,483,648. An empty file is allowed.
        if (!fileSize || *fileSize < 0 || *fileSize > kMaxTotalFileSize - total || !_validHash(digest))
            fail(QStringLiteral("Invalid update file metadata"));
        total += *fileSize;
        // Must come before the append: the current length of _files is the position the new entry
        // is about to take, 0 for the first.
        manifest._index.insert(path, int(manifest._files.size()));
        manifest._files.append({path, WindowsUpdateFile{*fileSize, digest}});
    }
    for (const QString &required : requiredFiles()) {
        if (!manifest._index.contains(required))
            fail(QStringLiteral("Missing update file: ") + required);
    }

    // Both optionals hold a value here, since inRange() fails on an empty one.
    manifest._build = int(*build);
    manifest._channel = QStringLiteral("standard");
    manifest._url = url;
    manifest._size = *size;
    manifest._sha256 = sha256;
    manifest._rawText = text;
    return manifest;
}

bool isUpdatePublicKey(const QString &base64)
{
    // Without the abort option Qt skips invalid characters and decodes the rest, so a damaged key
    // could still yield bytes.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32;
}

void validateWindowsUpdatePath(const QString &path)
{
    // fail() throws, so no check below continues after a call to this.
    auto unsafe = [] { fail(QStringLiteral("Unsafe update path")); };
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        unsafe();
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u <= 0x1F || u == '\\' || u == ':' || u == '<' || u == '>' || u == '"' || u == '|' || u == '?' || u == '*')
            unsafe();
    }
    // Empty parts are kept by split(), so "a//b" and "a/" are refused through their empty segment.
    // Windows drops a trailing dot or space, which would make "a." and "a" the same file. Device
    // names are tested per segment, so "modules/nul.txt" is refused too.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")
            || segment.endsWith(QLatin1Char('.')) || segment.endsWith(QLatin1Char(' '))
            || reservedName().match(segment).hasMatch())
            unsafe();
    }
}

} // namespace velmora
