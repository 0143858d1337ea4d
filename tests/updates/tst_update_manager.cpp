// The installer road against the simulator's update host: progress reports, the signature
// check before anything starts, and the file name rule.

#include "core/config/app_config.h"
#include "core/services/windows_update/update_manager.h"
#include "core/services/windows_update/update_service.h"
#include "core_services/task_helpers.h"

#include <owner_sim/simulator.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

// Takes the update manager through download, signature check and start against a simulated update
// host, without running any installer. The manager under test gets the simulator's key and
// certificate file, and a start function that only records the program and its arguments. Progress
// reports are recorded in the same way, so a test compares the returned result, the reports in
// order and the recorded starts. The simulator is started once for the class, while the two
// records are emptied before each test and data row. Smaller tests cover the file extension rule
// and the memory of an available update.
class TestUpdateManager : public QObject {
    Q_OBJECT

    owner_sim::Simulator _sim;
    QTemporaryDir _temp;
    QList<QPair<QString, QStringList>> _started;
    QList<UpdateStatus> _statuses;

    // Makes a fresh manager for each call. Tests use it as a temporary, which lives until the end
    // of the full expression, so the await around handleUpdate has finished before the manager is
    // destroyed.
    UpdateManager manager()
    {
        UpdateManager::Settings settings;
        settings.publicKey = _sim.updatePublicKey();
        settings.client.caFile = _sim.updateCaFile();
        settings.temporaryFolder = _temp.path();
        settings.start = [this](const QString &program, const QStringList &arguments) {
            _started.append({program, arguments});
            // Reports a successful start although nothing was run, so the manager carries on as
            // after a real one.
            return true;
        };
        return UpdateManager(settings);
    }
    UpdateManager::ProgressCallback recorder()
    {
        return [this](UpdateStatus status) { _statuses.append(status); };
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the tests, as none of the downloads could work without the
    // host.
    void initTestCase() { QVERIFY(_sim.start(0) != 0); }
    void init()
    {
        _started.clear();
        _statuses.clear();
    }

    void extension_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("ZIP in capitals") << "https://h/a/SETUP.ZIP" << ".zip";
        QTest::newRow("dmg") << "https://h/a/setup.dmg" << ".dmg";
        QTest::newRow("pkg") << "https://h/a/setup.pkg" << ".pkg";
        // An extension outside the recognised ones falls back to .exe, as does an address without
        // any.
        QTest::newRow("another extension") << "https://h/a/setup.msi" << ".exe";
        // Only the path of the address counts; a file name in the query must not choose the
        // extension.
        QTest::newRow("extension only in the query") << "https://h/a/setup?f=a.zip" << ".exe";
        QTest::newRow("not an address") << "" << ".exe";
    }

    void extension()
    {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(UpdateManager::extensionFor(url), extension);
    }

    void noneDoesNothing()
    {
        // The address is a real one, so the update type alone stops the work. An error text in the
        // result would make std::get throw and fail the test.
        const auto result = await(manager().handleUpdate(recorder(), UpdateType::none, _sim.updateInstallerUrl().toString()));
        QCOMPARE(std::get<bool>(result), false);
        QVERIFY(_statuses.isEmpty());
    }

    void aSignedInstallerIsDownloadedAndStarted()
    {
        _sim.publishUpdate({{"build", 500}, {"installer", "#!/bin/sh\necho installer\n"}});
        const QString url = _sim.updateInstallerUrl().toString();
        const auto result = await(manager().handleUpdate(recorder(), UpdateType::optional, url));
        // Reads the error text first, so that a failed download is shown with its reason and not
        // as a wrong variant access.
        const QString failure = std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(std::get<bool>(result), true);
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(_statuses.first(), (UpdateStatus{UpdateStage::downloading, 0.0}));
        // Any number of partial reports may lie between the first and this one, so the end of the
        // sequence is checked from the back: the full download, then installing without a progress
        // value.
        QCOMPARE(_statuses.at(_statuses.size() - 2), (UpdateStatus{UpdateStage::downloading, 1.0}));
        QCOMPARE(_statuses.last(), (UpdateStatus{UpdateStage::installing, std::nullopt}));
        QCOMPARE(_started.size(), 1);
        QCOMPARE(_started.first().second, UpdateManager::installerArguments());
        const QFileInfo file(_started.first().first);
        QVERIFY(file.fileName().startsWith(QLatin1String("owner_update_")));
        QVERIFY(file.fileName().endsWith(QLatin1String(".exe")));
        QVERIFY(QFileInfo(file.path()).fileName().startsWith(QLatin1String("owner_update")));
        // Checks the folder and not the file: neither the group nor other users may list where the
        // installer lies.
        QCOMPARE(QFileInfo(file.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        QFile content(file.filePath());
        QVERIFY(content.open(QIODevice::ReadOnly));
        QCOMPARE(content.readAll(), QByteArray("#!/bin/sh\necho installer\n"));
    }

    void unsignedOrInsecureInstallersNeverStart_data()
    {
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<int>("installingReports");
        // The installing stage is reported before the signature is refused, hence one report; a
        // plain http address fails before that stage, hence none.
        QTest::newRow("another signer") << "other" << true << 1;
        QTest::newRow("plain http") << "current" << false << 0;
    }

    void unsignedOrInsecureInstallersNeverStart()
    {
        QFETCH(QString, signer);
        QFETCH(bool, secure);
        QFETCH(int, installingReports);
        _sim.publishUpdate({{"build", 500}, {"signer", signer.toStdString()}});
        QString url = _sim.updateInstallerUrl().toString();
        // Only the scheme changes; host, port and path still point to the published installer.
        if (!secure)
            url.replace(QStringLiteral("https://"), QStringLiteral("http://"));
        const auto result = await(manager().handleUpdate(recorder(), UpdateType::force, url));
        QVERIFY(std::holds_alternative<QString>(result));
        QVERIFY(_started.isEmpty());
        QCOMPARE(_statuses.last(), (UpdateStatus{UpdateStage::error, std::nullopt}));
        // Together with the check of the last report, this means the error is reported once and
        // nothing follows it.
        QCOMPARE(int(std::count_if(_statuses.begin(), _statuses.end(),
                                   [](const UpdateStatus &s) { return s.stage == UpdateStage::error; })),
                 1);
        QCOMPARE(int(std::count_if(_statuses.begin(), _statuses.end(),
                                   [](const UpdateStatus &s) { return s.stage == UpdateStage::installing; })),
                 installingReports);
    }

    void rememberedUpdates()
    {
        UpdateService service;
        QVERIFY(!service.availableUpdate());
        service.remember(UpdateType::optional, QStringLiteral("https://h/setup.exe"));
        QCOMPARE(service.availableUpdate(), (std::optional<AvailableUpdate>(AvailableUpdate{UpdateType::optional, QStringLiteral("https://h/setup.exe")})));
        // Remembering "none" clears the earlier update and is not kept as an entry of its own.
        service.remember(UpdateType::none, QString());
        QVERIFY(!service.availableUpdate());
    }
};

QTEST_GUILESS_MAIN(TestUpdateManager)
#include "tst_update_manager.moc"
