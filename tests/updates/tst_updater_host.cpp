// The Linux updater host: the channel's configuration and activation, and velmora-updater
// switching between fake versions. Whatever happens, the old version stays runnable.

#include "host/linux_updater_channel.h"
#include "core_services/task_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace velmora;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TestUpdaterHost : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;
    QString root() const { return _folder.filePath(QStringLiteral("root")); }
    QString log() const { return _folder.filePath(QStringLiteral("log")); }

    void makeVersion(int build, const char *mode)
    {
        const QString folder = root() + QStringLiteral("/versions/") + QString::number(build);
        writeFile(folder + QStringLiteral("/owner-update.ini"), "Channel=standard\nBuild=" + QByteArray::number(build) + "\n");
        writeFile(folder + QStringLiteral("/velmora-owner"),
                  "#!/bin/sh\nexec '" + QByteArray(FAKE_OWNER) + "' " + QByteArray::number(build) + " " + mode + "\n", true);
        QFile::remove(folder + QStringLiteral("/velmora-updater"));
        QVERIFY(QFile::copy(QStringLiteral(UPDATER_RUNNER), folder + QStringLiteral("/velmora-updater")));
    }

    // Runs the runner for 410 -> 500 while a short-lived process plays the program.
    QProcess *startRunner(const QStringList &extra = {})
    {
        qint64 program = 0;
        QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("0.2")}, QString(), &program);
        auto *runner = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FAKE_OWNER_LOG"), log());
        runner->setProcessEnvironment(environment);
        runner->start(QStringLiteral(UPDATER_RUNNER),
                      QStringList{QStringLiteral("--root"), root(), QStringLiteral("--build"), QStringLiteral("500"),
                                  QStringLiteral("--previous"), QStringLiteral("410"), QStringLiteral("--wait-pid"),
                                  QString::number(program)}
                          + extra);
        runner->waitForStarted();
        return runner;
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
        QVERIFY(old.waitForFinished(5000));
        QCOMPARE(old.exitCode(), 0);
    }

private Q_SLOTS:
    void init()
    {
        QDir(root()).removeRecursively();
        QFile::remove(log());
        makeVersion(410, "ready");
    }

    void configurationOnlyFromAVersionFolder_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("updateRoot");
        QTest::addColumn<bool>("configured");
        QTest::newRow("its version folder") << "root/versions/410" << "root" << true;
        QTest::newRow("through the current link") << "root/current" << "root" << true;
        QTest::newRow("no update root") << "root/versions/410" << "" << false;
        QTest::newRow("elsewhere") << "elsewhere" << "root" << false;
        QTest::newRow("folder name not its build") << "root/versions/411" << "root" << false;
    }

    void configurationOnlyFromAVersionFolder()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, updateRoot);
        QFETCH(bool, configured);
        QFile::link(QStringLiteral("versions/410"), root() + QStringLiteral("/current"));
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
        writeFile(root() + QStringLiteral("/versions/410/velmora-updater"),
                  "#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(args) + "'\n", true);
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

    void switchesToABuildThatSaysReady()
    {
        makeVersion(500, "ready");
        QProcess *runner = startRunner();
        QVERIFY(runner->waitForFinished(20000));
        QCOMPARE(runner->exitCode(), 0);
        QCOMPARE(current(), root() + QStringLiteral("/versions/500"));
        QCOMPARE(readAll(root() + QStringLiteral("/active-build.txt")), QByteArray("500\n"));
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/failed-build.txt")));
        QCOMPARE(readAll(log()), QByteArray("500 ready\n"));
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
        QVERIFY(runner->waitForFinished(20000));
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
        QTRY_VERIFY_WITH_TIMEOUT((out += runner->readAllStandardOutput()).contains("step " + step + "\n"), 15000);
        ::kill(pid_t(runner->processId()), SIGKILL);
        QVERIFY(runner->waitForFinished(5000));
        checkRunnable();
    }
};

QTEST_GUILESS_MAIN(TestUpdaterHost)
#include "tst_updater_host.moc"
