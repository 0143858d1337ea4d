// Version folders: unpacking a verified archive takes exactly the listed files, and a
// folder passes only when it holds exactly them. Unsafe archives leave nothing outside the
// target folder.

#include "update_test_support.h"

#include "core/services/windows_update/update_errors.h"
#include "core/services/windows_update/windows_update_folder.h"
#include "core/services/windows_update/windows_update_manifest.h"
#include "core_services/task_helpers.h"
#include "support/small_disk.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace update_test;

// Runs extraction, folder verification and removal on real files in a temporary sandbox. In the
// archive tests one list of files feeds both sides: it is packed into a zip and signed into a
// manifest, and a test breaks one side so that the two disagree. Errors come back as exceptions,
// which are turned into text and compared with the expected message, an empty text meaning
// success. The sandbox is rebuilt before each test, so no test relies on files of an earlier one.
// The metatype declaration lets lists of archive entries travel through the test data tables.
Q_DECLARE_METATYPE(QList<update_test::Entry>)

namespace {

// Signs the file list and checks it at once against the same signer's public key, so no configured
// key is involved. Several tests call this inside the work passed to failureOf, where a manifest
// error would show up as the failure text of the extraction.
WindowsUpdateManifest manifestOf(const Signer &signer, const Files &files, int build = 1234)
{
    return WindowsUpdateManifest::verifyNow(signedEnvelope(signer, payloadFor(build, files)), signer.publicKeyBase64());
}

// Turns the outcome of the work into a text that can be compared: empty when it returns normally,
// otherwise the exception's message read as UTF-8. Only exceptions derived from std::exception are
// caught; another type would escape into the test runner.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TestUpdateFolder : public QObject {
    Q_OBJECT

    Signer _signer;
    QTemporaryDir _sandbox; // holds the archive, the target and a bystander file outside it

    QString _archive() const { return _sandbox.filePath(QStringLiteral("a.zip")); }
    // Two levels below a root folder inside the sandbox, so that an escape such as "../x" would
    // land at root/versions/x, where a snapshot of the sandbox can still see it.
    QString _target() const { return _sandbox.filePath(QStringLiteral("root/versions/1234.preparing")); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so what one row
    // extracted cannot satisfy or disturb the next.
    void init()
    {
        QDir(_sandbox.path()).removeRecursively();
        // Removing the sandbox recursively also deletes the sandbox folder itself. Making the
        // target path brings both back, so it must come before the bystander file is opened.
        QDir().mkpath(_target());
        QFile bystander(_sandbox.filePath(QStringLiteral("x")));
        QVERIFY(bystander.open(QIODevice::WriteOnly));
        bystander.write("keep");
    }

    void extractsTheListedFilesWithFolderEntries()
    {
        const Files files = versionFiles(1234);
        // Folder entries are not in the manifest's file list, yet they must not count as
        // unexpected files.
        QList<Entry> entries{folder(QStringLiteral("data")), folder(QStringLiteral("data/assets"))};
        entries += entriesOf(files);
        writeZip(_archive(), entries);
        const auto manifest = manifestOf(_signer, files);
        QCOMPARE(failureOf([&] { extractWindowsUpdateArchive(_archive(), _target(), manifest); }), QString());
        for (const auto &[path, content] : files)
            QCOMPARE(readAll(_target() + QLatin1Char('/') + path), content);
    }

    // An unpack that runs out of room says so, as the system tells it: a file larger than the
    // whole of a small disk (and small once packed) is written as far as it fits.
    void anUnpackOutOfSpaceSaysSo()
    {
        VELMORA_REQUIRE_SMALL_DISK();
        velmora::test::SmallDisk disk;
        QVERIFY(disk.isValid());
        Files files = versionFiles(1234);
        // The same list goes into the archive and the manifest, so the 3,145,728 bytes are a
        // listed, correctly sized file and only the disk can refuse them. The archive itself stays
        // in the sandbox, off the small disk.
        files.append({QStringLiteral("data/assets/large.bin"), QByteArray(3 * 1024 * 1024, 'v')});
        writeZip(_archive(), entriesOf(files));
        const auto manifest = manifestOf(_signer, files);
        const QString target = disk.filePath(QStringLiteral("1234.preparing"));
        QVERIFY(QDir().mkpath(target));
        const QString failure = failureOf([&] { extractWindowsUpdateArchive(_archive(), target, manifest); });
        // Only part of the message is compared: the file's name followed by the system's own text
        // for a full disk.
        QVERIFY2(failure.contains(QStringLiteral("large.bin: No space left on device")), qPrintable(failure));
    }

    // The archive's modes on disk, whatever the process's umask: the executable bits and
    // nothing else of them.
    void extractionKeepsOnlyTheExecutableBits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("archived");
        QTest::addColumn<uint>("expected");
        // The expected modes follow 0644 | (archived & 0111): reading for everyone, writing for
        // the owner, and the executable bits as archived. For 06777 the executable bits are 0111,
        // giving 0755; for 0700 they are 0100, giving 0744; for 01666 there are none, giving 0644.
        QTest::newRow("a program") << "velmora-owner" << 0755u << 0755u;
        QTest::newRow("a program, set-user-ID and world-writable") << "velmora-owner" << 06777u << 0755u;
        QTest::newRow("a program, owner only") << "velmora-updater" << 0700u << 0744u;
        QTest::newRow("a data file") << "data/assets/logo.svg" << 0644u << 0644u;
        QTest::newRow("a private data file") << "data/assets/logo.svg" << 0600u << 0644u;
        QTest::newRow("a group-writable, sticky data file") << "data/assets/logo.svg" << 01666u << 0644u;
        QTest::newRow("an executable data file") << "data/empty.txt" << 0775u << 0755u;
    }

    void extractionKeepsOnlyTheExecutableBits()
    {
        QFETCH(QString, path);
        QFETCH(uint, archived);
        QFETCH(uint, expected);
        const Files files = versionFiles(1234);
        QList<Entry> entries = entriesOf(files);
        // Changes one entry's mode and leaves the others as entriesOf made them, so the programs
        // not under test still pass the executable check.
        for (Entry &entry : entries)
            if (entry.name == path)
                entry.mode = archived;
        writeZip(_archive(), entries);
        // With a common umask of 022 the system itself would strip group and world writing, and a
        // wrong mode could pass unnoticed. The umask belongs to the whole process, so it is put
        // back before the first comparison: a failing QCOMPARE returns from the function and would
        // leave it at 0.
        const mode_t previous = ::umask(0);
        const QString failure = failureOf([&] { extractWindowsUpdateArchive(_archive(), _target(), manifestOf(_signer, files)); });
        ::umask(previous);
        QCOMPARE(failure, QString());
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(_target() + QLatin1Char('/') + path).constData(), &status), 0);
        // The mask 07777 drops the file type but keeps the set-user-ID, set-group-ID and sticky
        // bits, so a leftover special bit fails the comparison too.
        QCOMPARE(uint(status.st_mode & 07777), expected);
        // No row touches this file's mode, so it shows that an ordinary file also stays at 0644
        // when the umask removes nothing.
        QCOMPARE(::stat(QFile::encodeName(_target() + QStringLiteral("/owner-update.ini")).constData(), &status), 0);
        QCOMPARE(uint(status.st_mode & 07777), 0644u);
    }

    // A version whose programs cannot be started is no prepared version: an archive made
    // without Unix modes, or one whose program lacks the executable bit.
    void anArchiveWithoutExecutablesFailsPreparation_data()
    {
        QTest::addColumn<bool>("unixModes");
        QTest::addColumn<QString>("plainProgram");
        QTest::addColumn<QString>("message");
        // The empty program name matches no entry, so the modes are left alone and the archive is
        // simply written without them. Both programs then lack the executable bit and the message
        // names velmora-owner, which is therefore reported before velmora-updater.
        QTest::newRow("made without Unix modes") << false << QString()
                                                 << QStringLiteral("Prepared update program is not executable: velmora-owner");
        QTest::newRow("the runner not executable") << true << QStringLiteral("velmora-updater")
                                                   << QStringLiteral("Prepared update program is not executable: velmora-updater");
    }

    void anArchiveWithoutExecutablesFailsPreparation()
    {
        QFETCH(bool, unixModes);
        QFETCH(QString, plainProgram);
        QFETCH(QString, message);
        const Files files = versionFiles(1234);
        QList<Entry> entries = entriesOf(files);
        for (Entry &entry : entries)
            if (entry.name == plainProgram)
                entry.mode = 0644;
        writeZip(_archive(), entries, unixModes);
        // The message comes from the extraction itself; no separate verification of the folder is
        // needed to find it.
        QCOMPARE(failureOf([&] { extractWindowsUpdateArchive(_archive(), _target(), manifestOf(_signer, files)); }), message);
    }

    void namesWithoutTheUtf8FlagAreCp437()
    {
        // 0x82 is "é" in CP437; the same byte is no UTF-8 at all.
        Files files = versionFiles(1234);
        // The manifest lists the name in Unicode, so the extraction has to decode the archive's
        // single byte to "é" before it can find the file in the list.
        files.append({QStringLiteral("caf\u00e9.txt"), "x"});
        QList<Entry> entries = entriesOf(versionFiles(1234));
        // Writes the ordinary files first, without the extra one; the block below appends that to
        // the same archive with another name encoding.
        writeZip(_archive(), entries);
        {
            QuaZip zip(_archive());
            QVERIFY(zip.open(QuaZip::mdAdd));
            QuaZipFile out(&zip);
            // Must be set before the entry is opened, because the entry's name is encoded with the
            // codec in force at that point.
            zip.setFileNameCodec("IBM437");
            QVERIFY(out.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("caf\u00e9.txt"))));
            out.write("x");
            out.close();
            // Closing writes the zip's central directory, without which the appended entry could
            // not be found by the extraction.
            zip.close();
        }
        QCOMPARE(failureOf([&] { extractWindowsUpdateArchive(_archive(), _target(), manifestOf(_signer, files)); }),
                 QString());
        QCOMPARE(readAll(_target() + QStringLiteral("/caf\u00e9.txt")), QByteArray("x"));
    }

    // Each row is the listed version plus one bad entry (or a changed one); each must fail
    // and leave everything outside the target as it was.
    void unsafeArchives_data()
    {
        QTest::addColumn<QList<Entry>>("extra");
        QTest::addColumn<QString>("message");
        const QString unsafe = QStringLiteral("Unsafe update path");
        const QString unexpected = QStringLiteral("Unexpected update archive file");
        // Besides absolute and climbing paths, the names include ones Windows treats specially:
        // drive letters, device names such as COM1 with or without an extension, and trailing dots
        // or spaces. The literal "a\x01" "b" is split because a hex escape takes every hex digit
        // that follows, so "\x01b" would be the single character 0x1b.
        const QStringList unsafeNames{"/x", "../x", "a/../b", "C:/x", "a\\b", "a//b", "a.", "a ", "aux.txt", "COM1",
                                      "a\x01" "b", "a*b", "a?b", "a|b", "data/../../x", "./velmora-owner", "lpt1/x"};
        for (const QString &name : unsafeNames)
            QTest::newRow(qPrintable(QStringLiteral("name %1").arg(name))) << QList<Entry>{file(name, "bad")} << unsafe;
        QTest::newRow("folder ../") << QList<Entry>{folder(QStringLiteral(".."))} << unsafe;
        // The name is harmless and the content is the link's target, so only the entry's type can
        // refuse it. Followed from data, the target would be root/versions/x, outside the version
        // folder.
        QTest::newRow("a link") << QList<Entry>{Entry{QStringLiteral("data/l"), "../../x", true}}
                                << QStringLiteral("Update contains a link");
        QTest::newRow("an unlisted file") << QList<Entry>{file(QStringLiteral("extra.txt"), "x")} << unexpected;
        // With this entry in front, the path occurs twice in the archive while the manifest lists
        // it once.
        QTest::newRow("a duplicate") << QList<Entry>{file(QStringLiteral("data/empty.txt"), QByteArray())} << unexpected;
        // Listed names are matched with their exact case, so this spelling is an unlisted file and
        // not a second velmora-owner.
        QTest::newRow("a case twin") << QList<Entry>{file(QStringLiteral("Velmora-Owner"), "x")} << unexpected;
        // The length does not break the path rule; the name is refused because it is unlisted. The
        // test of a listed long name covers the other half.
        QTest::newRow("a 300-byte segment") << QList<Entry>{file(QString(300, QLatin1Char('n')), "x")} << unexpected;
    }

    void unsafeArchives()
    {
        QFETCH(QList<Entry>, extra);
        QFETCH(QString, message);
        QList<Entry> entries = entriesOf(versionFiles(1234));
        // The bad entry first, so that nothing listed is written before it.
        entries = extra + entries;
        writeZip(_archive(), entries);
        // Taken after the archive is written, so that the archive is part of both snapshots and
        // does not show up as a difference.
        const QStringList before = snapshot(_sandbox.path());
        const QString failure =
            failureOf([&] { extractWindowsUpdateArchive(_archive(), _target(), manifestOf(_signer, versionFiles(1234))); });
        QCOMPARE(failure, message);
        QStringList after = snapshot(_sandbox.path());
        // Files inside the target may remain after a failure and are left out of the comparison.
        // The prefix ends in a slash, so an entry for the target folder itself would still be
        // compared.
        after.erase(std::remove_if(after.begin(), after.end(),
                                   [](const QString &e) { return e.startsWith(QLatin1String("root/versions/1234.preparing/")); }),
                    after.end());
        QCOMPARE(after, before);
    }

    // A 300-byte name that the manifest does list gets past the path rule and the list check, then
    // exceeds the 255 bytes common Linux file systems allow for one name. The message depends on
    // the system, so the test asks only for some failure and an untouched bystander.
    void aListedLongNameFailsInTheFileSystemAlone()
    {
        Files files = versionFiles(1234);
        files.append({QString(300, QLatin1Char('n')), "x"});
        writeZip(_archive(), entriesOf(files));
        const QString failure = failureOf([&] { extractWindowsUpdateArchive(_archive(), _target(), manifestOf(_signer, files)); });
        QVERIFY(!failure.isEmpty());
        QCOMPARE(readAll(_sandbox.filePath(QStringLiteral("x"))), QByteArray("keep"));
    }

    void sizesAndCountsAreExact_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("message");
        Files files = versionFiles(1234);
        QList<Entry> missing = entriesOf(files);
        missing.removeLast();
        QTest::newRow("a listed file missing") << missing << QStringLiteral("Update archive is missing files");
        QList<Entry> otherSize = entriesOf(files);
        // Index 3 is data/assets/logo.svg. One more byte is enough for the archive's size to
        // differ from the listed one.
        otherSize[3].data += "!";
        QTest::newRow("a listed path of another size") << otherSize << QStringLiteral("Unexpected update archive file");
        // The directory claims the listed size, the stored data run on: never more than
        // the listed size plus one byte reaches the disk.
        QList<Entry> inflating = entriesOf(files);
        // The declared size is taken before the data grow; in the other order it would include the
        // extra 1,048,576 bytes and the entry would be honest about its size.
        inflating[3].declaredSize = inflating[3].data.size();
        inflating[3].data += QByteArray(1 << 20, 'z');
        // The empty message does not mean success here: the test then accepts any failure text and
        // checks how much was written.
        QTest::newRow("an entry inflating past its size") << inflating << QString();
        QList<Entry> changed = entriesOf(files);
        // The size stays the same, so the size check passes and only the digest can tell the
        // difference.
        changed[3].data[0] = '!';
        QTest::newRow("one changed byte")
            << changed << QStringLiteral("Prepared update file is invalid: data/assets/logo.svg");
    }

    void sizesAndCountsAreExact()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, message);
        writeZip(_archive(), entries);
        const QString failure =
            failureOf([&] { extractWindowsUpdateArchive(_archive(), _target(), manifestOf(_signer, versionFiles(1234))); });
        if (message.isEmpty()) {
            QVERIFY(!failure.isEmpty());
            // The bound is the listed size of this file plus one byte, so it has to follow if the
            // content in versionFiles changes. A file that was never written or was removed has
            // size 0 and passes as well.
            QVERIFY(QFileInfo(_target() + QStringLiteral("/data/assets/logo.svg")).size() <= 7);
        } else {
            QCOMPARE(failure, message);
        }
    }

    void folderVerification_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("intact") << "none" << QString();
        // In this row and the next the altered configuration is also what gets signed, so its size
        // and digest are right and only the check of its content can fail.
        QTest::newRow("CRLF configuration") << "crlf" << QStringLiteral("Prepared update configuration mismatch");
        QTest::newRow("another build") << "build" << QStringLiteral("Prepared update configuration mismatch");
        QTest::newRow("unlisted file") << "extra" << QStringLiteral("Prepared update file is invalid: data/new.txt");
        QTest::newRow("unlisted empty folder") << "folder" << QStringLiteral("Prepared update file is invalid: data/x");
        QTest::newRow("listed file as a link") << "link" << QStringLiteral("Prepared update file is invalid: velmora-updater");
        QTest::newRow("listed parent as a link") << "parentlink" << QStringLiteral("Prepared update file is invalid: data");
        // Opening a fifo for reading waits for a writer, so a check that opened it without looking
        // at its type first would hang.
        QTest::newRow("a fifo") << "fifo" << QStringLiteral("Prepared update file is invalid: data/pipe");
        QTest::newRow("missing file") << "missing" << QStringLiteral("Prepared update file is invalid: data/empty.txt");
        QTest::newRow("a program not executable")
            << "plain" << QStringLiteral("Prepared update program is not executable: velmora-owner");
    }

    void folderVerification()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        Files files = versionFiles(1234);
        if (change == QLatin1String("crlf"))
            files[2].second = "Channel=standard\r\nBuild=1234\r\n";
        // The manifest is still signed for build 1234, so the file names another build than the
        // one it is checked against.
        if (change == QLatin1String("build"))
            files[2].second = iniFor(1235);
        const QString root = _target();
        for (const auto &[path, content] : files) {
            QDir().mkpath(QFileInfo(root + QLatin1Char('/') + path).path());
            QFile out(root + QLatin1Char('/') + path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
            // The folder under test is the input here: its programs as a release leaves them.
            const bool program = path.startsWith(QLatin1String("velmora-")) && !(change == QLatin1String("plain") && path == QLatin1String("velmora-owner"));
            QVERIFY(out.setPermissions(program ? out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser : out.permissions()));
        }
        const QString elsewhere = _sandbox.filePath(QStringLiteral("elsewhere"));
        if (change == QLatin1String("extra"))
            QFile(root + QStringLiteral("/data/new.txt")).open(QIODevice::WriteOnly);
        if (change == QLatin1String("folder"))
            QDir().mkpath(root + QStringLiteral("/data/x"));
        if (change == QLatin1String("link")) {
            // The link leads to a copy with the same content, so the file's being a link is the
            // only thing wrong with it.
            QFile::copy(root + QStringLiteral("/velmora-updater"), elsewhere);
            QFile::remove(root + QStringLiteral("/velmora-updater"));
            QFile::link(elsewhere, root + QStringLiteral("/velmora-updater"));
        }
        if (change == QLatin1String("parentlink")) {
            // The listed files below data remain reachable through the link with the right
            // content, so checking the files alone would find nothing; the message names the
            // linked folder.
            QDir().rename(root + QStringLiteral("/data"), elsewhere);
            QFile::link(elsewhere, root + QStringLiteral("/data"));
        }
        if (change == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(root + QStringLiteral("/data/pipe")).constData(), 0600), 0);
        if (change == QLatin1String("missing"))
            QFile::remove(root + QStringLiteral("/data/empty.txt"));
        // Signed from the list and not from the disk, so the changes made to the folder above are
        // unknown to the manifest.
        const auto manifest = manifestOf(_signer, files);
        QCOMPARE(failureOf([&] { verifyWindowsUpdateDirectory(root, manifest); }), message);
        // The worker gives the same answer without blocking the loop.
        const std::optional<QString> inWorker = awaitVoid(_verifyInBackground(root, manifest));
        // No value from the worker means no failure, which is compared as an empty text.
        QCOMPARE(inWorker.value_or(QString()), message);
    }

    void removalNeverFollowsLinksNorLeavesTheRoot()
    {
        const QString root = _sandbox.filePath(QStringLiteral("root"));
        const QString outside = _sandbox.filePath(QStringLiteral("outside"));
        QDir().mkpath(outside + QStringLiteral("/inner"));
        QFile(outside + QStringLiteral("/inner/keep")).open(QIODevice::WriteOnly);
        QDir().mkpath(root + QStringLiteral("/versions/7/data"));
        // This link lies inside the tree to be removed, while versions/8 is itself a link; the two
        // removals below take one case each.
        QFile::link(outside, root + QStringLiteral("/versions/7/data/link"));
        QFile::link(outside, root + QStringLiteral("/versions/8"));

        QCOMPARE(failureOf([&] { removeUpdatePath(root + QStringLiteral("/versions/7"), root); }), QString());
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/versions/7")));
        // A link as the folder itself goes, its target stays.
        QCOMPARE(failureOf([&] { removeUpdatePath(root + QStringLiteral("/versions/8"), root); }), QString());
        // Asks about the link itself, because exists() would follow it and answer for the target.
        QVERIFY(!QFileInfo(root + QStringLiteral("/versions/8")).isSymLink());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/inner/keep")));
        // Through a link on the way, or outside the root: refused.
        QFile::link(outside, root + QStringLiteral("/versions/9"));
        // The path lies below the root as text, but versions/9 leads outside, to a folder that
        // really exists.
        QVERIFY(!failureOf([&] { removeUpdatePath(root + QStringLiteral("/versions/9/inner"), root); }).isEmpty());
        // Starts with the root's own path and leaves it through "..", so comparing prefixes alone
        // would let it pass.
        QVERIFY(!failureOf([&] { removeUpdatePath(root + QStringLiteral("/../outside"), root); }).isEmpty());
        // The root itself is no valid target either; only paths below it can be removed.
        QVERIFY(!failureOf([&] { removeUpdatePath(root, root); }).isEmpty());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/inner/keep")));
    }
};

QTEST_GUILESS_MAIN(TestUpdateFolder)
#include "tst_update_folder.moc"
