// The signed update manifest and the path rule: every rule of the envelope and payload,
// in order, with keys made here.

#include "update_test_support.h"

#include "core/services/windows_update/update_errors.h"
#include "core/services/windows_update/windows_update_manifest.h"
#include "core_services/task_helpers.h"

#include <QTest>

using namespace velmora;
using namespace update_test;

// Tests the checks on a signed manifest by building payloads, signing them with keys made here and
// comparing the resulting text. Most tests go through the asynchronous verify(), which takes no
// key and relies on the configured one, so the class first makes its own signer the trusted key.
// Payload rows are signed again after each change, which gets them past the signature check to the
// rule they break; the signature rows do the opposite and keep the payload usable. The path and
// digest rules are also called directly. The metatype declaration lets JSON values travel through
// the data tables.
Q_DECLARE_METATYPE(Json)

namespace {

// A fresh valid payload on each call, so a row can change its copy without touching the others.
Json basePayload()
{
    return payloadFor(1234, versionFiles(1234));
}

// The manifest is made only by verify(), so the outcome is held as an optional.
QCoro::Task<std::optional<QString>> verifyInto(QString text, std::shared_ptr<std::optional<WindowsUpdateManifest>> out)
{
    // A refused manifest leaves the coroutine here as an exception, so out is filled only after a
    // complete success. The text is taken by value because the coroutine may still need it after
    // the caller's argument is gone.
    WindowsUpdateManifest manifest = co_await WindowsUpdateManifest::verify(text);
    out->emplace(std::move(manifest));
    co_return std::nullopt;
}

// Returns the manifest, or nothing when it was refused. The failure text is written only on an
// error; after a success the caller's string keeps what it held before.
std::optional<WindowsUpdateManifest> verified(const QString &text, QString *failure = nullptr)
{
    auto out = std::make_shared<std::optional<WindowsUpdateManifest>>();
    // Blocks until the coroutine has finished, with catching() turning an exception into a text.
    // The shared pointer keeps the result alive for both the coroutine and this function.
    const auto result = QCoro::waitFor(catching(verifyInto(text, out)));
    if (failure && std::holds_alternative<QString>(result))
        *failure = std::get<QString>(result);
    return *out;
}

// Does the same run but keeps only the error text; empty means the manifest was accepted.
QString failureOf(const QString &text)
{
    auto out = std::make_shared<std::optional<WindowsUpdateManifest>>();
    const auto result = QCoro::waitFor(catching(verifyInto(text, out)));
    if (std::holds_alternative<QString>(result))
        return std::get<QString>(result);
    return QString();
}

} // namespace

class TestUpdateManifest : public QObject {
    Q_OBJECT

    Signer _signer;
    // Makes well-formed signatures with a key that is not the configured one.
    Signer _other;

private Q_SLOTS:
    // Needed before any call of verify(), which reads the key from the configuration.
    void initTestCase() { _signer.trust(); }

    void validManifestKeepsItsFieldsAndRawText()
    {
        Json payload = basePayload();
        // An empty file is valid: size 0 with the digest of no bytes.
        payload["files"]["zeta.txt"] = {{"size", 0}, {"sha256", sha256("").toStdString()}};
        // An unknown key in the payload must neither fail the check nor disturb the other fields.
        payload["extra"] = "ignored";
        const QString text = signedEnvelope(_signer, payload);
        const std::optional<WindowsUpdateManifest> result = verified(text);
        QVERIFY2(result, qPrintable(failureOf(text)));
        const WindowsUpdateManifest &manifest = *result;
        QCOMPARE(manifest.build(), 1234);
        QCOMPARE(manifest.channel(), QStringLiteral("standard"));
        QCOMPARE(manifest.url(), QUrl(QStringLiteral("https://127.0.0.1/a.zip")));
        QCOMPARE(manifest.size(), 3);
        // The raw text is the whole envelope as received, not the payload inside it.
        QCOMPARE(manifest.rawText(), text);
        // Payload order, keys as written.
        QStringList keys;
        for (const auto &[path, file] : manifest.files())
            keys << path;
        // The order is that of the payload: sorting by name would put the data files first. The
        // modules follow the five fixed files, and zeta.txt comes last because it was added last.
        QStringList expected{"velmora-owner", "velmora-updater", "owner-update.ini", "data/assets/logo.svg", "data/empty.txt"};
        for (const auto &[path, content] : moduleFiles())
            expected << path;
        QCOMPARE(keys, expected << "zeta.txt");
        QCOMPARE(manifest.file(QStringLiteral("zeta.txt"))->size, 0);
    }

    // Each row changes one thing of a valid payload; the row's message is the first rule it breaks.
    void payloadRules_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("message");
        const QString unsupported = QStringLiteral("Unsupported update manifest");
        const QString metadata = QStringLiteral("Invalid update file metadata");
        // Replaces or adds one top-level key in a fresh payload, leaving the rest valid, so the
        // row's message can only come from that key.
        auto with = [](const char *key, Json value) {
            Json p = basePayload();
            p[key] = std::move(value);
            return p;
        };
        auto withFile = [](const char *path, Json entry) {
            Json p = basePayload();
            p["files"][path] = std::move(entry);
            return p;
        };
        const std::string zeroHash = sha256("").toStdString();

        // 2147483647 is 2^31 - 1, the largest build allowed; the row "build 2^31" is one more and
        // fails.
        QTest::newRow("build max passes") << with("build", 2147483647) << QString();
        // 1073741824 bytes are exactly 1 GiB, and the limit is inclusive; one byte more fails in a
        // row below.
        QTest::newRow("archive size max passes") << with("size", 1073741824) << QString();
        QTest::newRow("schema 2") << with("schema", 2) << unsupported;
        QTest::newRow("schema missing") << [] { Json p = basePayload(); p.erase("schema"); return p; }() << unsupported;
        QTest::newRow("other channel") << with("channel", "beta") << unsupported;
        QTest::newRow("build 0") << with("build", 0) << unsupported;
        QTest::newRow("build 2^31") << with("build", 2147483648LL) << unsupported;
        // 2^64 - 1 fits only an unsigned 64-bit number and would read as -1 in a signed one; it
        // gets the ordinary rule text.
        QTest::newRow("build beyond 64 bits") << with("build", 18446744073709551615ULL) << unsupported;
        QTest::newRow("two-part version") << with("version", "4.2") << unsupported;
        QTest::newRow("version suffix") << with("version", "4.2.0-beta") << unsupported;
        // The first character is a digit by its Unicode class, so a test that accepts any Unicode
        // digit would let it pass.
        QTest::newRow("version with Persian digits") << with("version", "۴.2.0") << unsupported;
        QTest::newRow("archive size 0") << with("size", 0) << unsupported;
        QTest::newRow("archive size over 1 GiB") << with("size", 1073741825) << unsupported;
        QTest::newRow("http address") << with("url", "http://127.0.0.1/a.zip") << unsupported;
        QTest::newRow("address without host") << with("url", "https:///a.zip") << unsupported;
        QTest::newRow("address with user") << with("url", "https://u:p@127.0.0.1/a.zip") << unsupported;
        QTest::newRow("upper-case archive digest")
            << with("sha256", QString::fromStdString(basePayload()["sha256"].get<std::string>()).toUpper().toStdString())
            << unsupported;
        QTest::newRow("no files") << with("files", Json::object()) << QStringLiteral("Invalid update files");
        // More than 20,000 entries cannot fit into the envelope's 1 MiB (64 hex characters
        // each), so the size limit speaks first; the count rule stays for smaller digests.
        QTest::newRow("unsafe path") << withFile("a/../b", {{"size", 0}, {"sha256", zeroHash}})
                                     << QStringLiteral("Unsafe update path");
        // The two names would be one file on a file system that ignores case. The manifest calls
        // this a duplicate, while an archive entry spelled this way is an unexpected file.
        QTest::newRow("case twin") << withFile("Velmora-Owner", {{"size", 0}, {"sha256", zeroHash}})
                                   << QStringLiteral("Duplicate update file");
        QTest::newRow("negative size") << withFile("x", {{"size", -1}, {"sha256", zeroHash}}) << metadata;
        QTest::newRow("upper-case file digest")
            << withFile("x", {{"size", 0}, {"sha256", QString::fromStdString(zeroHash).toUpper().toStdString()}})
            << metadata;
        // Fills the total up to exactly 2147483648 bytes: if the listed files used 100 bytes, the
        // added one would claim 2147483548. The limit is inclusive, so this passes, and the next
        // row adds one byte. The sum needs 64 bits, as 2^31 no longer fits a signed 32-bit number.
        QTest::newRow("sizes add up to 2 GiB") << [&] {
            Json p = payloadFor(1234, versionFiles(1234));
            qint64 used = 0;
            for (auto &[k, v] : p["files"].items())
                used += v["size"].get<qint64>();
            p["files"]["big"] = {{"size", 2147483648LL - used}, {"sha256", zeroHash}};
            return p;
        }() << QString();
        QTest::newRow("one byte over 2 GiB") << [&] {
            Json p = payloadFor(1234, versionFiles(1234));
            qint64 used = 0;
            for (auto &[k, v] : p["files"].items())
                used += v["size"].get<qint64>();
            p["files"]["big"] = {{"size", 2147483649LL - used}, {"sha256", zeroHash}};
            return p;
        }() << metadata;
        // The entry is moved and not copied, so there is no case twin to report; the required name
        // is simply absent, because it is looked up with its exact case.
        QTest::newRow("OWNER in capitals only") << [] {
            Json p = basePayload();
            Json entry = p["files"]["velmora-owner"];
            p["files"].erase("velmora-owner");
            p["files"]["VELMORA-OWNER"] = entry;
            return p;
        }() << QStringLiteral("Missing update file: velmora-owner");
        QTest::newRow("updater missing") << [] {
            Json p = basePayload();
            p["files"].erase("velmora-updater");
            return p;
        }() << QStringLiteral("Missing update file: velmora-updater");
        // A version without a module would run without its sound, printing or charts.
        QTest::newRow("a module missing") << [] {
            Json p = basePayload();
            p["files"].erase("modules/libvelmora-audio.so");
            return p;
        }() << QStringLiteral("Missing update file: modules/libvelmora-audio.so");
        // The same entry under its bare name does not count: a module is required at its full
        // path.
        QTest::newRow("a module outside its folder") << [] {
            Json p = basePayload();
            Json entry = p["files"]["modules/libvelmora-cups.so"];
            p["files"].erase("modules/libvelmora-cups.so");
            p["files"]["libvelmora-cups.so"] = entry;
            return p;
        }() << QStringLiteral("Missing update file: modules/libvelmora-cups.so");
    }

    void payloadRules()
    {
        QFETCH(Json, payload);
        QFETCH(QString, message);
        // The changed payload is signed with the trusted key, so the signature holds and the
        // payload rule gets to speak.
        QCOMPARE(failureOf(signedEnvelope(_signer, payload)), message);
    }

    void malformedInputFailsWithTheParsersError_data()
    {
        QTest::addColumn<QString>("text");
        const QByteArray payload = QByteArray::fromStdString(basePayload().dump());
        const QString signature = QString::fromLatin1(_signer.sign(payload).toBase64());
        QTest::newRow("not JSON") << QStringLiteral("{");
        QTest::newRow("a list") << QStringLiteral("[]");
        QTest::newRow("no payload") << QStringLiteral("{\"signature\":\"%1\"}").arg(signature);
        QTest::newRow("payload not a text") << QStringLiteral("{\"payload\":1,\"signature\":\"%1\"}").arg(signature);
        // Base64 needs padding only when the length is no multiple of three. Spaces after the JSON
        // are harmless, so up to two are added until one byte is left over: 300 bytes become 301,
        // whose encoding ends in "==". The longer text is signed anew, leaving the missing padding
        // as the only fault.
        QByteArray unpadded = payload;
        while (unpadded.size() % 3 != 1)
            unpadded += ' ';
        QTest::newRow("Base64 without padding")
            << QStringLiteral("{\"payload\":\"%1\",\"signature\":\"%2\"}")
                   .arg(QString::fromLatin1(unpadded.toBase64(QByteArray::OmitTrailingEquals)),
                        QString::fromLatin1(_signer.sign(unpadded).toBase64()));
        // The doubled backslash puts an escape into the envelope's JSON, so the line break appears
        // inside the Base64 text only after the JSON is parsed.
        QTest::newRow("Base64 with a line break")
            << QStringLiteral("{\"payload\":\"%1\\n\",\"signature\":\"%2\"}").arg(QString::fromLatin1(payload.toBase64()), signature);
        // A signature may by chance contain neither of the two characters in which the alphabets
        // differ, so "_-" is appended to be sure that they occur.
        QTest::newRow("URL-safe alphabet")
            << QStringLiteral("{\"payload\":\"%1\",\"signature\":\"%2\"}")
                   .arg(QString::fromLatin1(payload.toBase64()), QString::fromLatin1(_signer.sign(payload).toBase64(QByteArray::Base64UrlEncoding)) + QStringLiteral("_-"));
        // The byte 0xff never occurs in UTF-8. The signature covers these raw bytes and is valid,
        // so the error comes from reading the payload.
        const QByteArray notUtf8 = "{\"schema\":1,\"channel\":\"\xff\"}";
        QTest::newRow("payload not UTF-8") << envelope(notUtf8, _signer.sign(notUtf8));
        // Equal in value to the valid build, but written as 1234.0; the type of the number is
        // checked, not only its value.
        Json fractional = basePayload();
        fractional["build"] = 1234.0;
        QTest::newRow("build written as a fraction") << signedEnvelope(_signer, fractional);
        Json textBuild = basePayload();
        textBuild["build"] = "1234";
        QTest::newRow("build as a text") << signedEnvelope(_signer, textBuild);
    }

    void malformedInputFailsWithTheParsersError()
    {
        QFETCH(QString, text);
        const QString failure = failureOf(text);
        // The wording belongs to the parser and may vary, so the test asks only for some text that
        // is none of the rule messages below.
        QVERIFY(!failure.isEmpty());
        // None of the rule texts: the parser or type test speaks.
        for (const char *rule : {"Invalid update signature", "Unsupported update manifest", "Invalid update files"})
            QVERIFY2(failure != QLatin1String(rule), qPrintable(failure));
    }

    void signatureRules_data()
    {
        QTest::addColumn<QString>("text");
        const QByteArray payload = QByteArray::fromStdString(basePayload().dump());
        QByteArray tampered = payload;
        // Keeps the length and the JSON valid, so nothing but the signature can notice the change.
        tampered.replace("1234", "1235");
        QTest::newRow("another signer") << envelope(payload, _other.sign(payload));
        QTest::newRow("tampered payload") << envelope(tampered, _signer.sign(payload));
        // The key is the right one, but the signature must cover the decoded payload bytes and not
        // their Base64 form.
        QTest::newRow("signed over the Base64 text") << envelope(payload, _signer.sign(payload.toBase64()));
        QTest::newRow("short signature") << envelope(payload, _signer.sign(payload).left(63));
        QTest::newRow("long signature") << envelope(payload, _signer.sign(payload) + "x");
    }

    void signatureRules()
    {
        QFETCH(QString, text);
        QCOMPARE(failureOf(text), QStringLiteral("Invalid update signature"));
    }

    void aKeyOfTheWrongLengthOrNoneTrustsNothing()
    {
        const QString text = signedEnvelope(_signer, basePayload());
        // The second key is valid Base64 but decodes to 31 bytes. The envelope is a good one in
        // both rounds, so the configured key alone decides the outcome.
        for (const QString &key : {QString(), QString::fromLatin1(QByteArray(31, 'k').toBase64())}) {
            AppConfig config = AppConfig::current();
            config.updatePublicKey = key;
            AppConfig::setCurrent(config);
            QCOMPARE(failureOf(text), QStringLiteral("Invalid update signature"));
        }
        // The configuration is shared by the whole process, and the tests after this one need the
        // trusted key back.
        _signer.trust();
    }

    void sizeLimitCountsTheWholeEnvelope()
    {
        const QString valid = signedEnvelope(_signer, basePayload());
        // Other envelope keys are ignored, so padding makes a valid text of any length.
        auto padded = [&](qsizetype length) {
            QString text = valid;
            // Takes off the closing brace, adds a "pad" key and closes again; the 2 in the length
            // stands for the final quote and brace. For a valid text of 5000 characters: 4999
            // remain, the key's opening adds 8, the filling is 1043567 and the end adds 2, which
            // makes 1048576.
            text.chop(1);
            text += QStringLiteral(",\"pad\":\"");
            text += QString(length - text.size() - 2, QLatin1Char('x'));
            text += QStringLiteral("\"}");
            return text;
        };
        // Checks the helper itself first, since an error of one character would make the limit
        // tests below meaningless.
        QCOMPARE(padded(1048576).size(), 1048576);
        QCOMPARE(failureOf(padded(1048576)), QString());
        QCOMPARE(failureOf(padded(1048577)), QStringLiteral("Update manifest is too large"));
        // Before any parsing: not even JSON.
        QCOMPARE(failureOf(QString(1048577, QLatin1Char('{'))), QStringLiteral("Update manifest is too large"));
    }

    void pathRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        // Several of these only resemble reserved names: CONSOLE is longer than CON, and neither
        // COM10 nor the names with the digit 0 are refused. Letters outside ASCII and a leading
        // dot are allowed.
        for (const char *safe : {"a", "a/b/c.txt", "CONSOLE", "COM10", "COM0", "LPT0.txt", "a.b", ".hidden", "آ/ب.txt"})
            QTest::newRow(safe) << QString::fromUtf8(safe) << true;
        // Rules apply to each segment, as "a/b." and "a /b" show, and a device name counts with
        // any extension, as in nul.tar.gz. The last literal is split so that the hex escape does
        // not take the "b" as another digit.
        for (const char *unsafe : {"", "/x", "a//b", "a/", "./x", "a/./b", "..", "../x", "a/../b", "a\\b", "C:/x", "a:b",
                                   "a.", "a/b.", "a ", "a /b", "AUX.TXT", "aux", "nul.tar.gz", "COM1", "lpt9", "a<b",
                                   "a>b", "a\"b", "a|b", "a?b", "a*b", "a\tb", "a\x1f" "b"})
            QTest::newRow(unsafe[0] ? unsafe : "(empty)") << QString::fromLatin1(unsafe) << false;
    }

    void pathRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QString failure;
        try {
            validateWindowsUpdatePath(path);
        } catch (const UpdateFormatError &e) {
            // Only this exception type counts as a refusal; another one would escape and fail the
            // test.
            failure = e.text();
        }
        QCOMPARE(failure, safe ? QString() : QStringLiteral("Unsafe update path"));
    }

    void validHash()
    {
        // A digest is exactly 64 lower-case hex characters. The rows below break this by case, by
        // length and by "g", the first letter past the hex digits.
        QVERIFY(WindowsUpdateManifest::_validHash(QString(64, QLatin1Char('a'))));
        QVERIFY(!WindowsUpdateManifest::_validHash(QString(64, QLatin1Char('A'))));
        QVERIFY(!WindowsUpdateManifest::_validHash(QString(63, QLatin1Char('0'))));
        QVERIFY(!WindowsUpdateManifest::_validHash(QString(63, QLatin1Char('0')) + QLatin1Char('g')));
    }
};

QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_update_manifest.moc"
