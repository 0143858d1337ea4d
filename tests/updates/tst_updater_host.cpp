// The Linux updater host: the channel's configuration and activation, and velmora-updater
// switching between versions. Every version folder is made by the program's own extraction
// from an archive packed as a release is (its programs executable); whatever happens, the
// old version stays runnable. The whole road, from a build the simulator publishes to the
// new build running, is tested here too.

#include "host/linux_updater_channel.h"
#include "core_services/task_helpers.h"
#include "update_test_support.h"
#include "updater_test_support.h"

#include "core/services/windows_update/windows_background_updater.h"
#include "core/services/windows_update/windows_update_folder.h"
#include "core/services/windows_update/windows_update_manifest.h"
#include "core/version.h"

#include <owner_sim/simulator.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace velmora;
using update_test::Files;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A version's velmora-owner: the stand-in program, which logs "<build> <mode>".
QByteArray ownerScript(int build, const char *mode)
{
    return "#!/bin/sh\nexec '" + QByteArray(FAKE_OWNER) + "' " + QByteArray::number(build) + " " + mode + "\n";
}

QByteArray iniOf(int build)
{
    return "Channel=standard\nBuild=" + QByteArray::number(build) + "\n";
}

// The value of an entry's key as a menu reads it: the string's escapes undone. Empty when the
// key is missing or an escape is unknown.
QString entryValue(const QByteArray &entry, const QByteArray &key)
{
    for (const QByteArray &line : entry.split('\n')) {
        if (!line.startsWith(key + '='))
            continue;
        const QString raw = QString::fromUtf8(line.mid(key.size() + 1));
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw.at(i) != QLatin1Char('\\')) {
                value += raw.at(i);
                continue;
            }
            const QChar next = ++i < raw.size() ? raw.at(i) : QChar();
            static const QHash<QChar, QChar> escapes{{QLatin1Char('s'), QLatin1Char(' ')}, {QLatin1Char('n'), QLatin1Char('\n')},
                                                     {QLatin1Char('t'), QLatin1Char('\t')}, {QLatin1Char('r'), QLatin1Char('\r')},
                                                     {QLatin1Char('\\'), QLatin1Char('\\')}};
            if (!escapes.contains(next))
                return QString();
            value += escapes.value(next);
        }
        return value;
    }
    return QString();
}

// The program an entry's Exec starts, read as a menu reads it: one quoted argument whose ",
// `, $ and \ are escaped, with %% for a percent sign. Empty when it is not written so.
QString execProgram(const QByteArray &entry)
{
    const QString exec = entryValue(entry, "Exec");
    if (!exec.startsWith(QLatin1Char('"')) || !exec.endsWith(QLatin1Char('"')) || exec.size() < 2)
        return QString();
    QString program;
    const QString quoted = exec.mid(1, exec.size() - 2);
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        QChar c = quoted.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            return QString(); // unescaped
        if (c == QLatin1Char('\\')) {
            c = ++i < quoted.size() ? quoted.at(i) : QChar();
            if (c != QLatin1Char('"') && c != QLatin1Char('`') && c != QLatin1Char('$') && c != QLatin1Char('\\'))
                return QString();
        } else if (c == QLatin1Char('%')) {
            if (++i >= quoted.size() || quoted.at(i) != QLatin1Char('%'))
                return QString(); // a field code
        }
        program += c;
    }
    return program;
}

bool validEntry(const QString &path, QByteArray *why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty() && !qEnvironmentVariableIsSet("CI"))
        return true;
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    if (!validate.waitForFinished(test_support::kEventWaitMs))
        return false;
    *why = validate.readAllStandardOutput() + validate.readAllStandardError();
    return validate.exitCode() == 0 && validate.exitStatus() == QProcess::NormalExit;
}

// Every line of an entry but its Exec and Icon.
QByteArrayList otherLines(const QByteArray &entry)
{
    QByteArrayList out;
    for (const QByteArray &line : entry.split('\n'))
        if (!line.startsWith("Exec=") && !line.startsWith("Icon="))
            out << line;
    return out;
}

// The background updater's settings for the simulator's update host.
WindowsBackgroundUpdater::Settings updaterSettings(owner_sim::Simulator &sim)
{
    WindowsBackgroundUpdater::Settings settings;
    settings.manifestUrl = sim.updateManifestUrl();
    settings.publicKey = sim.updatePublicKey();
    settings.client.caFile = sim.updateCaFile();
    return settings;
}

constexpr char kIcon[] = "share/icons/hicolor/scalable/apps/app.velmora.owner.svg";

} // namespace

class TestUpdaterHost : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;
    QString root() const { return _folder.filePath(QStringLiteral("root")); }
    QString log() const { return _folder.filePath(QStringLiteral("log")); }

    update_test::Signer _signer;

    // Installs a version as the updater does: its archive unpacked by the program's own
    // extraction, which gives the programs their executable bit.
    void makeVersion(int build, const QByteArray &owner, QByteArray updater = QByteArray())
    {
        if (updater.isNull())
            updater = readAll(QStringLiteral(UPDATER_RUNNER));
        const Files files = Files{{QStringLiteral("velmora-owner"), owner},
                                  {QStringLiteral("velmora-updater"), updater},
                                  {QStringLiteral("owner-update.ini"), iniOf(build)}}
                            + update_test::moduleFiles();
        const QString archive = _folder.filePath(QStringLiteral("version.zip"));
        update_test::writeZip(archive, update_test::entriesOf(files));
        const QString folder = root() + QStringLiteral("/versions/") + QString::number(build);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const auto manifest = WindowsUpdateManifest::verifyNow(
            update_test::signedEnvelope(_signer, update_test::payloadFor(build, files)), _signer.publicKeyBase64());
        try {
            extractWindowsUpdateArchive(archive, folder, manifest);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
    void makeVersion(int build, const char *mode) { makeVersion(build, ownerScript(build, mode)); }

    QString dataHome() const { return _folder.filePath(QStringLiteral("data-home")); }
    QString menuEntry() const { return dataHome() + QStringLiteral("/applications/app.velmora.owner.desktop"); }
    QString runnerPidFile() const { return _folder.filePath(QStringLiteral("runner.pid")); }
    QString releaseFile() const { return _folder.filePath(QStringLiteral("release")); }

    // Runs the runner for 410 -> 500 while a short-lived process plays the program. The
    // owner's menu lives in the test's folder.
    QProcess *startRunner(const QStringList &extra = {}, QString at = QString())
    {
        if (at.isEmpty())
            at = root();
        qint64 program = 0;
        QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("0.2")}, QString(), &program);
        auto *runner = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FAKE_OWNER_LOG"), log());
        environment.insert(QStringLiteral("FAKE_OWNER_RUNNER_PID_FILE"), runnerPidFile());
        environment.insert(QStringLiteral("FAKE_OWNER_RELEASE"), releaseFile());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        runner->setProcessEnvironment(environment);
        runner->start(QStringLiteral(UPDATER_RUNNER),
                      QStringList{QStringLiteral("--root"), at, QStringLiteral("--build"), QStringLiteral("500"),
                                  QStringLiteral("--previous"), QStringLiteral("410"), QStringLiteral("--wait-pid"),
                                  QString::number(program)}
                          + extra);
        runner->waitForStarted(test_support::kEventWaitMs);
        writeFile(runnerPidFile(), QByteArray::number(runner->processId()));
        return runner;
    }

    bool lockIsFree() const
    {
        const int fd = ::open(QFile::encodeName(root() + QStringLiteral("/download.lock")).constData(), O_WRONLY | O_CREAT, 0644);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd);
        return free;
    }

    QString current() const { return QFileInfo(root() + QStringLiteral("/current")).symLinkTarget(); }

    // The link names a whole version folder (or is not made yet) and the old version still runs.
    void checkRunnable()
    {
        const QString target = current();
        if (!target.isEmpty())
            QVERIFY2(QFileInfo(target + QStringLiteral("/velmora-owner")).isExecutable(), qPrintable(target));
        QProcess old;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FAKE_OWNER_LOG"), log());
        old.setProcessEnvironment(environment);
        old.start(root() + QStringLiteral("/versions/410/velmora-owner"), {});
        QVERIFY(old.waitForFinished(test_support::kEventWaitMs));
        QCOMPARE(old.exitCode(), 0);
    }

private Q_SLOTS:
    void init()
    {
        QDir(root()).removeRecursively();
        QFile::remove(log());
        QFile::remove(runnerPidFile());
        QFile::remove(releaseFile());
        QDir(dataHome()).removeRecursively();
        makeVersion(410, "ready");
        QVERIFY(QFile::link(QStringLiteral("versions/410"), root() + QStringLiteral("/current")));
        qputenv("FAKE_OWNER_LOG", QFile::encodeName(log()));
    }

    void configurationOnlyFromAVersionFolder_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("updateRoot");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QByteArray>("ini"); // the folder's owner-update.ini, when not its own
        QTest::newRow("its version folder") << "root/versions/410" << "root" << true << QByteArray();
        QTest::newRow("through the current link") << "root/current" << "root" << true << QByteArray();
        QTest::newRow("no update root") << "root/versions/410" << "" << false << QByteArray();
        QTest::newRow("elsewhere") << "elsewhere" << "root" << false << QByteArray();
        QTest::newRow("folder name not its build") << "root/versions/411" << "root" << false << QByteArray();
        QTest::newRow("build 0") << "root/versions/0" << "root" << false << QByteArray("Channel=standard\nBuild=0\n");
        QTest::newRow("a negative build") << "root/versions/-410" << "root" << false << QByteArray("Channel=standard\nBuild=-410\n");
        QTest::newRow("a build not a number") << "root/versions/410" << "root" << false << QByteArray("Channel=standard\nBuild=410a\n");
    }

    void configurationOnlyFromAVersionFolder()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, updateRoot);
        QFETCH(bool, configured);
        QFETCH(QByteArray, ini);
        if (!ini.isNull())
            writeFile(_folder.filePath(programFolder) + QStringLiteral("/owner-update.ini"), ini);
        QDir().mkpath(_folder.filePath(QStringLiteral("elsewhere")));
        QDir().mkpath(root() + QStringLiteral("/versions/411"));
        QFile::copy(root() + QStringLiteral("/versions/410/owner-update.ini"), root() + QStringLiteral("/versions/411/owner-update.ini"));
        LinuxUpdaterChannel::Settings settings;
        settings.programFolder = _folder.filePath(programFolder);
        settings.updateRoot = updateRoot.isEmpty() ? QString() : _folder.filePath(updateRoot);
        LinuxUpdaterChannel channel(settings);
        const auto answer = await(channel.invokeMethod(QStringLiteral("configuration"), QVariant()));
        QVERIFY(std::holds_alternative<QVariant>(answer));
        const QVariant value = std::get<QVariant>(answer);
        QCOMPARE(value.isValid(), configured);
        if (configured) {
            const QVariantMap map = value.toMap();
            QCOMPARE(map.value(QStringLiteral("channel")).toString(), QStringLiteral("standard"));
            QCOMPARE(map.value(QStringLiteral("build")).toInt(), 410);
            QCOMPARE(map.value(QStringLiteral("root")).toString(), root());
        }
    }

    void activateStartsTheRunnerAndQuits()
    {
        // This version's runner is a script that records what it was given.
        const QString args = _folder.filePath(QStringLiteral("args"));
        makeVersion(410, ownerScript(410, "ready"), "#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(args) + "'\n");
        bool quit = false;
        LinuxUpdaterChannel::Settings settings;
        settings.programFolder = root() + QStringLiteral("/versions/410");
        settings.updateRoot = root();
        settings.processId = 4242;
        settings.quit = [&quit] { quit = true; };
        LinuxUpdaterChannel channel(settings);
        QVERIFY(std::holds_alternative<QVariant>(await(channel.invokeMethod(QStringLiteral("activate"), 500))));
        QTRY_VERIFY(quit);
        QTRY_COMPARE(readAll(args), "--root " + QFile::encodeName(root()) + " --build 500 --previous 410 --wait-pid 4242\n");
    }

    // Once the new build said "ready", versions/ keeps it and the build before it; older
    // versions go, and what is not a version folder of the updater's is left alone.
    void switchesToABuildThatSaysReady()
    {
        makeVersion(300, "ready");
        makeVersion(400, "ready");
        makeVersion(500, "ready");
        writeFile(root() + QStringLiteral("/versions/notes/kept.txt"), "not a version");
        const QString elsewhere = _folder.filePath(QStringLiteral("elsewhere"));
        writeFile(elsewhere + QStringLiteral("/kept.txt"), "not the updater's");
        QVERIFY(QFile::link(elsewhere, root() + QStringLiteral("/versions/200")));
        QProcess *runner = startRunner();
        QVERIFY(runner->waitForFinished(test_support::kEventWaitMs));
        QCOMPARE(runner->exitCode(), 0);
        QCOMPARE(current(), root() + QStringLiteral("/versions/500"));
        QCOMPARE(readAll(root() + QStringLiteral("/active-build.txt")), QByteArray("500\n"));
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/failed-build.txt")));
        QCOMPARE(readAll(log()), QByteArray("500 ready\n"));
        QStringList versions = QDir(root() + QStringLiteral("/versions")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        versions.sort();
        QCOMPARE(versions, (QStringList{"200", "410", "500", "notes"}));
        QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/kept.txt")));
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/versions/notes/kept.txt")));
        QVERIFY(!QFileInfo(root() + QStringLiteral("/current.next")).isSymLink());
    }

    // The new build says "ready" and ends at once (the stand-in does; so may an owner who
    // closes it): its word counts, even when the runner sees it end before it has read what
    // it said. Held still at that moment, the runner finds both at once.
    void aBuildThatEndsRightAfterSayingReadyHasStarted()
    {
        makeVersion(500, "ready-held");
        QProcess *runner = startRunner();
        QVERIFY(runner->waitForFinished(test_support::kEventWaitMs));
        QByteArray out = runner->readAllStandardOutput();
        QCOMPARE(runner->exitCode(), 0);
        QVERIFY2(out.contains("step ready\n"), out.constData());
        QCOMPARE(current(), root() + QStringLiteral("/versions/500"));
        QCOMPARE(readAll(root() + QStringLiteral("/active-build.txt")), QByteArray("500\n"));
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/failed-build.txt")));
        QCOMPARE(readAll(log()), QByteArray("500 ready-held\n"));
    }

    // The owner's menu entry of the program, as the program folder installs it, names the
    // folder it was installed to; once the runner moved the link it starts the build that
    // runs and shows its icon, both through the link (in a root whose name needs quoting, a
    // dollar, a blank, a percent sign), as a menu reads them. Its other lines stay. An entry
    // linked from a version folder becomes a file of its own, the version's copy untouched; a
    // version without the icon leaves the entry's icon as it was; without an entry in the menu
    // none is made.
    void theMenuEntryStartsTheCurrentBuild_data()
    {
        QTest::addColumn<QString>("entry"); // "file", "link" or "none"
        QTest::addColumn<QString>("rootName");
        QTest::addColumn<bool>("icon");      // the new version carries the icon
        QTest::newRow("an entry in the menu") << "file" << "odd $root" << true;
        QTest::newRow("a root with a percent sign") << "file" << "100%d root" << true;
        QTest::newRow("an entry linked into a version folder") << "link" << "odd $root" << true;
        QTest::newRow("a version without the icon") << "file" << "odd $root" << false;
        QTest::newRow("no entry") << "none" << "odd $root" << true;
    }

    void theMenuEntryStartsTheCurrentBuild()
    {
        QFETCH(QString, entry);
        QFETCH(QString, rootName);
        QFETCH(bool, icon);
        const QByteArray installed = "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Velmora Owner\n"
                                     "Exec=\"/opt/velmora/velmora-owner\"\nIcon=app.velmora.owner\nTerminal=false\n"
                                     "Categories=Office;\nStartupWMClass=velmora-owner\n";
        makeVersion(500, "ready");
        if (icon)
            writeFile(root() + QStringLiteral("/versions/500/") + QLatin1String(kIcon), "<svg/>");
        // The root moved to a folder whose name needs quoting (its link is relative).
        const QString oddRoot = _folder.filePath(rootName);
        QDir(oddRoot).removeRecursively();
        QVERIFY(QDir().rename(root(), oddRoot));
        const QString versionEntry = oddRoot + QStringLiteral("/versions/410/share/applications/app.velmora.owner.desktop");
        if (entry == QLatin1String("file")) {
            writeFile(menuEntry(), installed);
        } else if (entry == QLatin1String("link")) {
            writeFile(versionEntry, installed);
            QDir().mkpath(QFileInfo(menuEntry()).path());
            QVERIFY(QFile::link(versionEntry, menuEntry()));
        }
        QProcess *runner = startRunner({}, oddRoot);
        QVERIFY(runner->waitForFinished(test_support::kEventWaitMs));
        QCOMPARE(runner->exitCode(), 0);
        if (entry == QLatin1String("none")) {
            QVERIFY(!QFileInfo::exists(menuEntry()));
            QVERIFY(!QFileInfo::exists(dataHome()));
            return;
        }
        const QByteArray written = readAll(menuEntry());
        QCOMPARE(execProgram(written), oddRoot + QStringLiteral("/current/velmora-owner"));
        QCOMPARE(entryValue(written, "Icon"),
                 icon ? oddRoot + QStringLiteral("/current/") + QLatin1String(kIcon) : QStringLiteral("app.velmora.owner"));
        QCOMPARE(otherLines(written), otherLines(installed));
        QVERIFY(!QFileInfo(menuEntry()).isSymLink());
        if (entry == QLatin1String("link"))
            QCOMPARE(readAll(versionEntry), installed);
        QByteArray why;
        QVERIFY2(validEntry(menuEntry(), &why), why.constData());
    }

    // The program folder's own entry names the program and its icon where the folder was
    // installed, whatever that folder is called.
    void theInstalledEntryNamesTheFolderItWasInstalledTo()
    {
        const QString prefix = QStringLiteral("/opt/100%d $odd \"velmora\" `q`");
        const QString destination = _folder.filePath(QStringLiteral("destination"));
        QDir(destination).removeRecursively();
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), destination);
        install.setProcessEnvironment(environment);
        install.start(QStringLiteral(CMAKE_COMMAND_PATH), {QStringLiteral("--install"), QStringLiteral(BUILD_TREE),
                                                           QStringLiteral("--component"), QStringLiteral("menu_entry"),
                                                           QStringLiteral("--prefix"), prefix});
        QVERIFY(install.waitForFinished(test_support::kEventWaitMs));
        QVERIFY2(install.exitCode() == 0, (install.readAllStandardOutput() + install.readAllStandardError()).constData());
        const QString path = destination + prefix + QStringLiteral("/share/applications/app.velmora.owner.desktop");
        const QByteArray written = readAll(path);
        QVERIFY2(!written.isEmpty(), qPrintable(path));
        QCOMPARE(execProgram(written), prefix + QStringLiteral("/velmora-owner"));
        QCOMPARE(entryValue(written, "Icon"), prefix + QLatin1Char('/') + QLatin1String(kIcon));
        QByteArray why;
        QVERIFY2(validEntry(path, &why), why.constData());
    }

    // The program runs as the build its folder's owner-update.ini names only when that is a
    // build number (1 or more); else as the build it was compiled as.
    void theRunningBuildIsTheFoldersOnlyWhenItIsOne_data()
    {
        QTest::addColumn<QByteArray>("ini"); // null: none beside the program
        QTest::addColumn<QByteArray>("runsAs");
        const QByteArray compiled(velmora::kBuildNumber);
        QTest::newRow("build 47") << QByteArray("[update]\nChannel=standard\nBuild=47\n") << QByteArray("47");
        QTest::newRow("no file") << QByteArray() << compiled;
        QTest::newRow("build 0") << QByteArray("[update]\nChannel=standard\nBuild=0\n") << compiled;
        QTest::newRow("a negative build") << QByteArray("[update]\nChannel=standard\nBuild=-47\n") << compiled;
        QTest::newRow("not a number") << QByteArray("[update]\nChannel=standard\nBuild=4x7\n") << compiled;
        QTest::newRow("empty") << QByteArray("[update]\nChannel=standard\nBuild=\n") << compiled;
    }

    void theRunningBuildIsTheFoldersOnlyWhenItIsOne()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, runsAs);
        QVERIFY(runsAs != "0");
        const QString folder = _folder.filePath(QStringLiteral("program"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(FAKE_OWNER), folder + QStringLiteral("/velmora-owner")));
        if (!ini.isNull())
            writeFile(folder + QStringLiteral("/owner-update.ini"), ini);
        QProcess program;
        program.start(folder + QStringLiteral("/velmora-owner"), {QStringLiteral("build")});
        QVERIFY(program.waitForFinished(test_support::kEventWaitMs));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput().trimmed(), runsAs);
    }

    void aBuildThatQuitsOrStaysSilentIsRolledBack_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("quits before ready") << "quit";
        QTest::newRow("stays silent") << "silent";
    }

    void aBuildThatQuitsOrStaysSilentIsRolledBack()
    {
        QFETCH(QString, mode);
        makeVersion(500, mode.toLatin1().constData());
        QProcess *runner = startRunner({QStringLiteral("--ready-timeout"), QStringLiteral("800")});
        QVERIFY(runner->waitForFinished(test_support::kEventWaitMs));
        QCOMPARE(runner->exitCode(), 1);
        QCOMPARE(readAll(root() + QStringLiteral("/failed-build.txt")), QByteArray("500\n"));
        QCOMPARE(current(), root() + QStringLiteral("/versions/410"));
        QCOMPARE(readAll(root() + QStringLiteral("/active-build.txt")), QByteArray("410\n"));
        // The old build was started again.
        QTRY_VERIFY(readAll(log()).contains("410 ready\n"));
        checkRunnable();
    }

    void theRunnerKilledAtAnyStepLeavesARunnableVersion_data()
    {
        QTest::addColumn<QByteArray>("step");
        for (const char *step : {"exited", "locked", "switched", "restored"})
            QTest::newRow(step) << QByteArray(step);
    }

    void theRunnerKilledAtAnyStepLeavesARunnableVersion()
    {
        QFETCH(QByteArray, step);
        makeVersion(500, step == "restored" ? "quit" : "ready");
        QProcess *runner = startRunner({QStringLiteral("--step-pause"), QStringLiteral("1500")});
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += runner->readAllStandardOutput()).contains("step " + step + "\n"), test_support::kEventWaitMs);
        ::kill(pid_t(runner->processId()), SIGKILL);
        QVERIFY(runner->waitForFinished(test_support::kEventWaitMs));
        checkRunnable();
    }

    // A switch the runner refuses leaves the old build running and records the build as
    // failed, so the program does not offer it again.
    void aRefusedSwitchIsRecordedAsFailed_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("its program not executable") << "plain";
        QTest::newRow("a link") << "link";
        QTest::newRow("not a folder") << "file";
        QTest::newRow("the link cannot be moved") << "current-folder";
    }

    void aRefusedSwitchIsRecordedAsFailed()
    {
        QFETCH(QString, folder);
        const QString version = root() + QStringLiteral("/versions/500");
        if (folder == QLatin1String("plain")) {
            // Written as files are by default, the way the archive's modes used to be lost.
            writeFile(version + QStringLiteral("/velmora-owner"), ownerScript(500, "ready"));
            writeFile(version + QStringLiteral("/owner-update.ini"), iniOf(500));
        } else if (folder == QLatin1String("link")) {
            QVERIFY(QFile::link(root() + QStringLiteral("/versions/410"), version));
        } else if (folder == QLatin1String("current-folder")) {
            makeVersion(500, "ready");
            // A current that is a real folder (as a copy by hand leaves it): no link renames over it.
            QVERIFY(QFile::remove(root() + QStringLiteral("/current")));
            writeFile(root() + QStringLiteral("/current/velmora-owner"), ownerScript(410, "ready"));
        } else {
            writeFile(version, "not a folder");
        }
        QProcess *runner = startRunner();
        QVERIFY(runner->waitForFinished(test_support::kEventWaitMs));
        QCOMPARE(runner->exitCode(), 1);
        QVERIFY(runner->readAllStandardOutput().contains("step kept\n"));
        QCOMPARE(readAll(root() + QStringLiteral("/failed-build.txt")), QByteArray("500\n"));
        // The runner leaves no link of its own behind.
        QVERIFY(!QFileInfo(root() + QStringLiteral("/current.next")).isSymLink());
        if (folder == QLatin1String("current-folder")) {
            QVERIFY(QFileInfo(root() + QStringLiteral("/current")).isDir());
            QTRY_VERIFY(readAll(log()).contains("410 ready\n"));
            return;
        }
        QCOMPARE(current(), root() + QStringLiteral("/versions/410"));
        QTRY_VERIFY(readAll(log()).contains("410 ready\n"));
        QVERIFY(!readAll(log()).contains("500"));
        checkRunnable();
    }

    // While velmora-updater switches to a build it holds the update root, until that build
    // says it runs: the first check of the build it started, right after its first frame,
    // finds the root held and waits for the next, telling so; nothing failed.
    void theFirstCheckDuringTheSwitchWaitsForTheRunner()
    {
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        makeVersion(500, "held");
        QProcess *runner = startRunner({QStringLiteral("--ready-timeout"), QStringLiteral("300000")});
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log()).contains("500 held\n"), test_support::kEventWaitMs);
        QVERIFY(!lockIsFree());

        update_test::UpdateLog told;
        LinuxUpdaterChannel::Settings host;
        host.updateRoot = root();
        host.programFolder = root() + QStringLiteral("/versions/500");
        LinuxUpdaterChannel channel(host);
        WindowsBackgroundUpdater updater(channel, updaterSettings(sim));
        QCOMPARE(awaitVoid(updater.initialize(500)), std::nullopt);
        QVERIFY(updater.configured());
        // The runner held the root throughout.
        QCOMPARE(runner->state(), QProcess::Running);
        QVERIFY(!lockIsFree());
        const QStringList lines = told.holding(QStringLiteral("Another process is preparing an update"));
        QVERIFY2(lines.size() == 1 && lines.first().startsWith(QStringLiteral("the update check waits for another process: ")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(told.holding(QStringLiteral("failed")).isEmpty(), qPrintable(told.holding(QStringLiteral("failed")).join(QLatin1Char('\n'))));
        // The build ends without a word; the runner puts 410 back.
        writeFile(releaseFile(), "go");
        QVERIFY(runner->waitForFinished(test_support::kEventWaitMs));
        QCOMPARE(runner->exitCode(), 1);
        QTRY_VERIFY(readAll(log()).contains("410 ready\n"));
    }

    // The whole road: the simulator publishes 470, the updater of the running 410 downloads
    // and prepares it, the owner's restart hands over to 410's real velmora-updater, and 470
    // is the build that starts.
    void aPublishedBuildIsPreparedAndSwitchedTo()
    {
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        const QByteArray runnerWrapper = "#!/bin/sh\nexec '" + QByteArray(UPDATER_RUNNER) + "' \"$@\"\n";
        update_test::Json files{{"velmora-owner", ownerScript(470, "ready").toStdString()},
                                {"velmora-updater", runnerWrapper.toStdString()},
                                {"owner-update.ini", iniOf(470).toStdString()}};
        for (const auto &[path, content] : update_test::moduleFiles())
            files[path.toStdString()] = content.toStdString();
        QVERIFY(!sim.publishUpdate({{"build", 470}, {"files", files}}).contains("error"));

        // The running program: a process the runner waits for, ended by the channel's quit.
        QProcess program;
        program.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(program.waitForStarted(test_support::kEventWaitMs));
        LinuxUpdaterChannel::Settings host;
        host.updateRoot = root();
        host.programFolder = root() + QStringLiteral("/current");
        host.processId = program.processId();
        QElapsedTimer clock;
        qint64 quitAt = -1;
        host.quit = [&program, &clock, &quitAt] {
            quitAt = clock.elapsed();
            program.kill();
        };
        LinuxUpdaterChannel channel(host);
        WindowsBackgroundUpdater updater(channel, updaterSettings(sim));
        QCOMPARE(awaitVoid(updater.initialize(410)), std::nullopt);
        QCOMPARE(updater.lastError().value_or(QString()), QString());
        QVERIFY(updater.hasOfferedVersion());
        QCOMPARE(updater.preparedManifest()->build(), 470);

        // What the restart button runs, to the new build's first words.
        clock.start();
        QCOMPARE(awaitVoid(updater.restart()), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log()).contains("470 ready\n"), test_support::kEventWaitMs);
        const qint64 started = clock.elapsed();
        qInfo("restart() to the new build running: %lld ms (the program told to quit after %lld ms)", started, quitAt);
        QTRY_COMPARE(readAll(root() + QStringLiteral("/active-build.txt")), QByteArray("470\n"));
        QCOMPARE(current(), root() + QStringLiteral("/versions/470"));
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/failed-build.txt")));
        QCOMPARE(readAll(log()), QByteArray("470 ready\n"));
        // The runner has let go of the root once the new build said "ready".
        QTRY_VERIFY_WITH_TIMEOUT(lockIsFree(), test_support::kEventWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestUpdaterHost)
#include "tst_updater_host.moc"
