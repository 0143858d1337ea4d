// The background updater against the simulator's TLS update host: preparing a version,
// resuming and refusing downloads, the lock, failed builds, reuse and repair of version
// folders, restarts and the timers between checks.

#include "updater_test_support.h"

#include "core/services/windows_update/update_root_lock.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace velmora;
using namespace update_test;
using Stage = WindowsBackgroundUpdateStage;
using std::chrono::milliseconds;

class TestBackgroundUpdater : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unusableConfigurationsLeaveTheUpdaterUnconfigured_data()
    {
        QTest::addColumn<QVariant>("answer");
        auto map = [](const char *channel, int build, const char *root) {
            return QVariant(QVariantMap{{QStringLiteral("channel"), QString::fromLatin1(channel)},
                                        {QStringLiteral("build"), build},
                                        {QStringLiteral("root"), QString::fromLatin1(root)}});
        };
        QTest::newRow("null") << QVariant();
        QTest::newRow("another channel") << map("beta", 42, "/tmp/velmora-x");
        QTest::newRow("another build") << map("standard", 41, "/tmp/velmora-x");
        QTest::newRow("empty root") << map("standard", 42, "");
        QTest::newRow("not a map") << QVariant(QStringLiteral("standard"));
    }

    void unusableConfigurationsLeaveTheUpdaterUnconfigured()
    {
        QFETCH(QVariant, answer);
        UpdaterFixture f;
        f.channel.configuration = answer;
        f.make();
        int notes = 0;
        connect(f.updater.get(), &WindowsBackgroundUpdater::changed, this, [&] { ++notes; });
        QVERIFY(f.updater->configured());
        QCOMPARE(f.initialize(), std::nullopt);
        QVERIFY(!f.updater->configured());
        QCOMPARE(notes, 1);
        QCOMPARE(f.manifestRequests(), 0);
        QVERIFY(!f.updater->nextCheckIn());
    }

    void preparesAPublishedVersionAndActivatesIt()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.make();
        QList<Stage> stages;
        connect(f.updater.get(), &WindowsBackgroundUpdater::changed, this, [&] {
            if (stages.isEmpty() || stages.last() != f.updater->stage())
                stages << f.updater->stage();
        });
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), QString());
        QCOMPARE(stages, (QList<Stage>{Stage::checking, Stage::downloading, Stage::ready}));
        QCOMPARE(f.updater->progress(), 1.0);
        QCOMPARE(f.updater->preparedManifest()->build(), 500);
        QVERIFY(f.updater->hasOfferedVersion());
        QCOMPARE(readAll(f.path(QStringLiteral("versions/500/owner-update.ini"))),
                 QByteArray("[update]\nChannel=standard\nBuild=500\n"));
        // The programs can be started, as the archive has them; nothing else can.
        for (const char *program : {"velmora-owner", "velmora-updater"})
            QVERIFY2(QFileInfo(f.path(QStringLiteral("versions/500/") + QLatin1String(program))).isExecutable(), program);
        QVERIFY(!QFileInfo(f.path(QStringLiteral("versions/500/owner-update.ini"))).isExecutable());
        QCOMPARE(f.updater->failedUpdateBuild(), 0);
        // The envelope as served, byte for byte.
        QCOMPARE(QString::fromUtf8(readAll(f.path(QStringLiteral("pending.json")))), f.updater->preparedManifest()->rawText());
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("downloads/500.zip.part"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("versions/500.preparing"))));
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(1'800'000)));
        QCOMPARE(f.archiveRequests().size(), 1);
        QVERIFY(f.archiveRequests().first().header("range").isEmpty());

        QCOMPARE(awaitVoid(f.updater->restart()), std::nullopt);
        QCOMPARE(f.channel.activations(), QList<int>{500});
        QCOMPARE(f.updater->stage(), Stage::restarting);
        QVERIFY(!f.updater->nextCheckIn());
        // No check while the host takes over.
        f.check();
        QCOMPARE(f.manifestRequests(), 1);
    }

    void aCutDownloadResumesWithRange()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.fault("cut_after", 100);
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), QStringLiteral("Update download is incomplete"));
        QCOMPARE(f.updater->stage(), Stage::error);
        QCOMPARE(f.partSize(500), 100);
        QVERIFY(f.updater->progress() > 0 && f.updater->progress() < 1);
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(120'000)));

        f.fault("none");
        f.check();
        QCOMPARE(f.lastError(), QString());
        QCOMPARE(f.updater->stage(), Stage::ready);
        QCOMPARE(f.archiveRequests().last().header("range"), QByteArray("bytes=100-"));
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("versions/500/velmora-owner"))));
    }

    // Each row first leaves 100 bytes of the archive (a cut), then answers the resumed
    // request with the row's fault.
    void resumedAnswersAreChecked_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("partAfter");
        QTest::newRow("200 truncates and succeeds") << "ignore_range" << QString() << qint64(-1);
        QTest::newRow("wrong start") << "wrong_start" << "Invalid resumed update response" << qint64(100);
        QTest::newRow("wrong total") << "wrong_total" << "Invalid resumed update response" << qint64(100);
        QTest::newRow("oversized body") << "extra_bytes" << "Update download exceeds declared size" << qint64(-2);
        QTest::newRow("bad digest") << "bad_digest" << "Update archive checksum mismatch" << qint64(0);
    }

    void resumedAnswersAreChecked()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(qint64, partAfter);
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.fault("cut_after", 100);
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.partSize(500), 100);
        f.fault(fault.toLatin1().constData(), 7);
        f.check();
        QCOMPARE(f.lastError(), message);
        QCOMPARE(f.archiveRequests().last().header("range"), QByteArray("bytes=100-"));
        if (partAfter == -1) {
            QCOMPARE(f.updater->stage(), Stage::ready);
        } else if (partAfter == -2) {
            // Never more than the declared size on disk.
            QVERIFY(f.partSize(500) <= f.updater->progress() * 1e9);
            QCOMPARE(f.updater->stage(), Stage::error);
        } else {
            QCOMPARE(f.partSize(500), partAfter);
            QCOMPARE(f.updater->stage(), Stage::error);
        }
        if (fault == QLatin1String("bad_digest"))
            QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("downloads/500.zip.part"))));
    }

    void partFilesOfTheFullSizeOrLargerAreNotFetchedAgainOrDeleted()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.fault("bad_digest");
        QCOMPARE(f.initialize(), std::nullopt);
        // A full-size part file with the wrong digest was deleted; a full one is only tested.
        QCOMPARE(f.lastError(), QStringLiteral("Update archive checksum mismatch"));
        f.fault("cut_after", 1 << 30); // whole archive, then the part file is kept by a later failure
        f.updater->dispose();
        f.updater.reset();

        // A part file larger than the archive starts over without "Range" (the build published
        // anew).
        f.publish({{"build", 500}, {"version", "4.2.1"}});
        QDir().mkpath(f.path(QStringLiteral("downloads")));
        QFile big(f.path(QStringLiteral("downloads/500.zip.part")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(1 << 20, 'x'));
        big.close();
        f.fault("none");
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), QString());
        QVERIFY(f.archiveRequests().last().header("range").isEmpty());
    }

    void aStallEndsAfterTheIdleLimit()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.fault("stall", 50);
        f.make(UpdaterFixture::stallSettings());
        QElapsedTimer clock;
        clock.start();
        // Every other limit is one only a hang reaches: the silence limit ended it.
        QCOMPARE(f.initialize(), std::nullopt);
        // A coarse timer, as the download's silence timer is, may fire up to 5 % early.
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= UpdaterFixture::kStallLimit.count() * 95 / 100, qPrintable(QString::number(waited)));
        QCOMPARE(f.lastError(), QStringLiteral("Update download is incomplete"));
        QCOMPARE(f.partSize(500), 50);
    }

    // Another process holding the update root (velmora-updater while it switches to this
    // build) puts the check off: the log says it waits, not that it failed.
    void theLockHeldElsewhereFailsTheCheck()
    {
        UpdaterFixture f;
        UpdateLog log;
        f.publish({{"build", 500}});
        QDir().mkpath(f.root());
        // Another open of the file is another holder, as another process would be.
        const int fd = ::open(QFile::encodeName(f.path(QStringLiteral("download.lock"))).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(f.initialize(), std::nullopt);
        QVERIFY(!f.lastError().isEmpty());
        QCOMPARE(f.manifestRequests(), 0);
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(120'000)));
        const QStringList told = log.holding(QStringLiteral("Another process is preparing an update"));
        QVERIFY2(told.size() == 1 && told.first().startsWith(QStringLiteral("the update check waits for another process: ")),
                 qPrintable(told.join(QLatin1Char('\n'))));
        QVERIFY(log.holding(QStringLiteral("failed")).isEmpty());
        ::close(fd);
        f.check();
        QCOMPARE(f.updater->stage(), Stage::ready);
    }

    void manifestsThatFailLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("signer");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("message");
        QTest::newRow("another signer") << "other" << "" << "Invalid update signature";
        QTest::newRow("tampered payload") << "current" << "payload" << "Invalid update signature";
        QTest::newRow("wrong file digest") << "current" << "file_digest" << "Prepared update file is invalid: velmora-owner";
        QTest::newRow("unlisted archive entry") << "current" << "extra_entry" << "Unexpected update archive file";
        QTest::newRow("an archive without Unix modes")
            << "current" << "no_modes" << "Prepared update program is not executable: velmora-owner";
    }

    void manifestsThatFailLeaveNothingBehind()
    {
        QFETCH(QString, signer);
        QFETCH(QString, tamper);
        QFETCH(QString, message);
        UpdaterFixture f;
        Json request{{"build", 500}, {"signer", signer.toStdString()}};
        if (!tamper.isEmpty())
            request["tamper"] = tamper.toStdString();
        f.publish(request);
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), message);
        QCOMPARE(f.updater->stage(), Stage::error);
        QVERIFY(!f.updater->preparedManifest());
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("versions/500"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("versions/500.preparing"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("pending.json"))));
        // A refused archive is refused again at every attempt: it is not kept either.
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("downloads/500.zip.part"))));
    }

    // An archive refused for what it holds is downloaded once; one that arrives with another
    // digest is fetched afresh once (a byte may change on the way) and refused when the fresh
    // copy differs too. Later checks of the same manifest, by this updater or by the next
    // start's, ask only for the manifest (counted on the update host's request log). Whatever
    // the platform publishes next is fetched. A cut download is no refusal: it resumes
    // (aCutDownloadResumesWithRange).
    void aRefusedArchiveIsDownloadedOnce_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("fetches"); // downloads before the archive is refused
        QTest::addColumn<int>("next");    // the build published afterwards, correct
        QTest::newRow("wrong archive digest, twice") << "" << "bad_digest" << "Update archive checksum mismatch" << 2 << 501;
        QTest::newRow("wrong file digest")
            << "file_digest" << "none" << "Prepared update file is invalid: velmora-owner" << 1 << 501;
        QTest::newRow("unlisted archive entry") << "extra_entry" << "none" << "Unexpected update archive file" << 1 << 501;
        QTest::newRow("the same archive, its manifest mended")
            << "file_digest" << "none" << "Prepared update file is invalid: velmora-owner" << 1 << 500;
        QTest::newRow("without Unix modes")
            << "no_modes" << "none" << "Prepared update program is not executable: velmora-owner" << 1 << 501;
    }

    void aRefusedArchiveIsDownloadedOnce()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(int, fetches);
        QFETCH(int, next);
        UpdaterFixture f;
        Json request{{"build", 500}};
        if (!tamper.isEmpty())
            request["tamper"] = tamper.toStdString();
        f.publish(request);
        f.fault(fault.toLatin1().constData());
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), message);
        for (int fetch = 1; fetch < fetches; ++fetch) {
            f.check();
            QCOMPARE(f.lastError(), message);
        }
        QCOMPARE(f.archiveRequests().size(), fetches);
        f.check();
        f.check();
        QCOMPARE(f.manifestRequests(), fetches + 2);
        QCOMPARE(f.archiveRequests().size(), fetches);
        QCOMPARE(f.updater->stage(), Stage::error);
        QVERIFY2(f.lastError().endsWith(message), qPrintable(f.lastError()));
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(120'000)));
        QVERIFY(!f.updater->preparedManifest());

        // The next start remembers it too: the memory is in the update root.
        f.updater->dispose();
        f.updater.reset();
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.manifestRequests(), fetches + 3);
        QCOMPARE(f.archiveRequests().size(), fetches);

        f.fault("none");
        f.publish({{"build", next}});
        f.check();
        QCOMPARE(f.lastError(), QString());
        QCOMPARE(f.archiveRequests().size(), fetches + 1);
        QCOMPARE(f.updater->stage(), Stage::ready);
        QCOMPARE(f.updater->preparedManifest()->build(), next);
    }

    // One archive that arrived with another digest refuses nothing: the next check fetches
    // it afresh, also after a restart, and the whole copy is prepared. Only a second copy of
    // the same manifest that differs too refuses it; a mismatch of another manifest counts
    // anew.
    void aChangedByteIsFetchedAfresh_data()
    {
        QTest::addColumn<bool>("restart");     // the program starts again between the two copies
        QTest::addColumn<int>("republished");  // a build published between them, 0 for none
        QTest::addColumn<QString>("second");   // the fault of the second copy
        QTest::newRow("the next copy is whole") << false << 0 << "none";
        QTest::newRow("the next copy is whole, after a restart") << true << 0 << "none";
        QTest::newRow("the next copy differs too") << false << 0 << "bad_digest";
        QTest::newRow("the next copy differs too, after a restart") << true << 0 << "bad_digest";
        QTest::newRow("another manifest's copy differs") << false << 501 << "bad_digest";
    }

    void aChangedByteIsFetchedAfresh()
    {
        QFETCH(bool, restart);
        QFETCH(int, republished);
        QFETCH(QString, second);
        const QString mismatch = QStringLiteral("Update archive checksum mismatch");
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.fault("bad_digest");
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), mismatch);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("refused-build.txt"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("downloads/500.zip.part"))));
        if (republished)
            f.publish({{"build", republished}});
        if (restart) {
            f.updater->dispose();
            f.updater.reset();
        }
        f.fault(second.toLatin1().constData());
        if (restart)
            QCOMPARE(f.initialize(), std::nullopt);
        else
            f.check();
        QCOMPARE(f.archiveRequests().size(), 2);
        // Fetched afresh, from its first byte.
        QVERIFY(f.archiveRequests().last().header("range").isEmpty());
        if (second == QLatin1String("none")) {
            QCOMPARE(f.lastError(), QString());
            QCOMPARE(f.updater->stage(), Stage::ready);
            QCOMPARE(f.updater->preparedManifest()->build(), 500);
            QStringList left = QDir(f.root()).entryList(QDir::Files);
            left.sort();
            QCOMPARE(left, (QStringList{"download.lock", "pending.json"}));
            return;
        }
        QCOMPARE(f.lastError(), mismatch);
        f.check();
        if (republished) {
            // The first mismatch of 501: fetched once more.
            QCOMPARE(f.archiveRequests().size(), 3);
            QCOMPARE(f.lastError(), mismatch);
            QVERIFY(readAll(f.path(QStringLiteral("refused-build.txt"))).startsWith("501\n"));
            return;
        }
        QCOMPARE(f.archiveRequests().size(), 2);
        QCOMPARE(f.lastError(), QStringLiteral("The published version was refused: ") + mismatch);
        QVERIFY(readAll(f.path(QStringLiteral("refused-build.txt"))).startsWith("500\n"));
    }

    // An unpack that fails for a reason of this machine's (here a write refused, as on a full
    // disk) refuses nothing: the archive stays whole, is not fetched again, and the next check
    // unpacks it once the machine lets it.
    void aLocalUnpackFailureIsTriedAgain()
    {
        UpdaterFixture f;
        Files files = versionFiles(500);
        files.append({QStringLiteral("data/large.bin"), QByteArray(4 << 20, 'a')}); // a small archive
        Json published = Json::object();
        for (const auto &[path, content] : files)
            published[path.toStdString()] = content.toStdString();
        f.publish({{"build", 500}, {"files", published}});
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 1 << 20;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::optional<QString> initialized = f.initialize();
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
        QCOMPARE(initialized, std::nullopt);
        QVERIFY2(f.lastError().startsWith(QStringLiteral("Cannot write")), qPrintable(f.lastError()));
        QCOMPARE(f.updater->stage(), Stage::error);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("refused-build.txt"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("versions/500.preparing"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("versions/500"))));
        QVERIFY(f.partSize(500) > 0);
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(120'000)));

        f.check();
        QCOMPARE(f.lastError(), QString());
        QCOMPARE(f.updater->stage(), Stage::ready);
        QCOMPARE(QFileInfo(f.path(QStringLiteral("versions/500/data/large.bin"))).size(), qint64(4 << 20));
        QCOMPARE(f.archiveRequests().size(), 1);
    }

    // Why an update never came is in the log, once for each manifest and reason however often
    // the checks repeat it: a manifest refused, an archive's answer refused, a stall.
    void failuresAreLoggedOncePerManifest_data()
    {
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("outsidePath");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another signer") << "other" << false << "none" << "Invalid update signature";
        QTest::newRow("a path outside the folder") << "current" << true << "none" << "Unsafe update path";
        QTest::newRow("a resumed answer from 0") << "current" << false << "wrong_start" << "Invalid resumed update response";
        QTest::newRow("a stall") << "current" << false << "stall" << "Update download is incomplete";
    }

    void failuresAreLoggedOncePerManifest()
    {
        QFETCH(QString, signer);
        QFETCH(bool, outsidePath);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        UpdaterFixture f;
        UpdateLog log;
        const auto publish = [&](const char *version) {
            Json request{{"build", 500}, {"version", version}, {"signer", signer.toStdString()}};
            if (outsidePath)
                request["files"] = Json{{"velmora-owner", "#!/bin/sh\n"}, {"../velmora-owner", "#!/bin/sh\n"}};
            f.publish(request);
        };
        publish("4.2.0");
        if (fault == QLatin1String("stall"))
            f.make(UpdaterFixture::stallSettings());
        // A part of the archive first, so that the next request resumes.
        f.fault("cut_after", 100);
        QCOMPARE(f.initialize(), std::nullopt);
        f.fault(fault.toLatin1().constData(), 50);
        for (int i = 0; i < 3; ++i)
            f.check();
        QCOMPARE(f.lastError(), reason);
        QStringList lines = log.holding(reason);
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.first().startsWith(QStringLiteral("the update check failed")), qPrintable(lines.first()));

        // Another manifest that fails for the same reason is told too.
        publish("4.2.1");
        f.check();
        f.check();
        QCOMPARE(f.lastError(), reason);
        lines = log.holding(reason);
        QVERIFY2(lines.size() == 2 && lines.first() != lines.last(), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // What a build that will never be started left behind goes: the part of a superseded or
    // failed build, and the folder of a prepared version that a newer one replaced (unless the
    // host runs it). The running build's folder and the new one stay.
    void leftoversOfBuildsThatWillNotRunAreRemoved()
    {
        UpdaterFixture f;
        QVERIFY(QDir().mkpath(f.path(QStringLiteral("versions/42"))));
        f.publish({{"build", 500}});
        f.fault("cut_after", 100);
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.partSize(500), 100);

        // 510 is published before 500 came whole.
        f.fault("none");
        f.publish({{"build", 510}});
        f.check();
        QCOMPARE(f.lastError(), QString());
        QCOMPARE(f.updater->preparedManifest()->build(), 510);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("downloads/500.zip.part"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("downloads/510.zip.part"))));

        // 520 replaces the prepared 510.
        f.publish({{"build", 520}});
        f.check();
        QCOMPARE(f.updater->preparedManifest()->build(), 520);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("versions/510"))));
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("versions/520/velmora-owner"))));
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("versions/42"))));

        // The folder the host runs stays, even when a newer version replaces it as prepared.
        QFile active(f.path(QStringLiteral("active-build.txt")));
        QVERIFY(active.open(QIODevice::WriteOnly));
        active.write("520\n");
        active.close();
        f.publish({{"build", 530}});
        f.check();
        QCOMPARE(f.updater->preparedManifest()->build(), 530);
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("versions/520/velmora-owner"))));

        // The part of a build that failed to start goes with it.
        f.publish({{"build", 540}});
        f.fault("cut_after", 100);
        f.check();
        QCOMPARE(f.partSize(540), 100);
        QFile failed(f.path(QStringLiteral("failed-build.txt")));
        QVERIFY(failed.open(QIODevice::WriteOnly));
        failed.write("540\n");
        failed.close();
        f.check();
        QCOMPARE(f.lastError(), QStringLiteral("Published version previously failed to start"));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("downloads/540.zip.part"))));
    }

    // An answer without a published build (404) and one with it: neither check makes Qt warn
    // (an error status read from a finished reply is not aborted a second time), and nothing
    // published is no failure: the log says so once, however often the check repeats it.
    void checksWarnNothing()
    {
        UpdaterFixture f;
        UpdateLog log;
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QCOMPARE(f.initialize(), std::nullopt);
        QVERIFY2(f.lastError().contains(QStringLiteral("Not Found")), qPrintable(f.lastError()));
        QCOMPARE(f.updater->stage(), Stage::error);
        f.check();
        const QStringList told = log.holding(QStringLiteral("Not Found"));
        QVERIFY2(told.size() == 1 && told.first().startsWith(QStringLiteral("no update is published: ")),
                 qPrintable(told.join(QLatin1Char('\n'))));
        QVERIFY(log.holding(QStringLiteral("failed")).isEmpty());
        f.publish({{"build", 500}});
        f.check();
        QCOMPARE(f.lastError(), QString());
        QCOMPARE(f.updater->stage(), Stage::ready);
    }

    // Only a manifest address that answers 404 publishes nothing yet; one that refuses the
    // updater (403) or fails (5xx) is a check that failed, and support reads it as one.
    void aRefusedManifestIsAFailedCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::newRow("404") << 404 << QStringLiteral("no update is published: ");
        QTest::newRow("403") << 403 << QStringLiteral("the update check failed: ");
        QTest::newRow("500") << 500 << QStringLiteral("the update check failed: ");
        QTest::newRow("503") << 503 << QStringLiteral("the update check failed: ");
    }

    void aRefusedManifestIsAFailedCheck()
    {
        QFETCH(int, status);
        QFETCH(QString, told);
        UpdaterFixture f;
        UpdateLog log;
        // The manifest from the simulator's own port, which answers as told.
        const QString manifestPath = QStringLiteral("/download/owner/windows/owner-update.json");
        WindowsBackgroundUpdater::Settings s = UpdaterFixture::settings();
        s.manifestUrl = f.sim.baseUrl().resolved(QUrl(manifestPath));
        owner_sim::ScriptedAnswer answer;
        answer.status = status;
        answer.body = "refused";
        answer.contentType = "text/plain";
        for (int i = 0; i < 2; ++i)
            f.sim.pushAnswer("GET", manifestPath, answer);
        f.make(s);
        QCOMPARE(f.initialize(), std::nullopt);
        f.check();
        QCOMPARE(f.updater->stage(), Stage::error);
        QVERIFY(!f.lastError().isEmpty());
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(120'000)));
        const QStringList lines = log.holding(f.lastError());
        QVERIFY2(lines.size() == 1 && lines.first().startsWith(told), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    void aFailedBuildIsNeverFetched()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        QDir().mkpath(f.root());
        QFile failed(f.path(QStringLiteral("failed-build.txt")));
        QVERIFY(failed.open(QIODevice::WriteOnly));
        failed.write(" 500\n");
        failed.close();
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), QStringLiteral("Published version previously failed to start"));
        QCOMPARE(f.archiveRequests().size(), 0);
        // Known to the shell and the splash, which tell the owner and take the installer road.
        QCOMPARE(f.updater->failedUpdateBuild(), 500);
        QVERIFY(!f.updater->hasOfferedVersion());
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(120'000)));
    }

    void nothingNewerEndsAtRest()
    {
        UpdaterFixture f;
        f.publish({{"build", 42}});
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.updater->stage(), Stage::idle);
        QCOMPARE(f.archiveRequests().size(), 0);
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(1'800'000)));
    }

    void pendingVersionIsRestoredAtStartAndIntactFoldersReused()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.updater->stage(), Stage::ready);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(f.path(QStringLiteral("versions/500"))).constData(), &before), 0);
        f.updater.reset();

        // Start-up restores the prepared version before its check; the same build is not fetched again.
        f.sim.clearRequestLog();
        QCOMPARE(f.initialize(), std::nullopt);
        QVERIFY(f.updater->preparedManifest());
        QCOMPARE(f.updater->preparedManifest()->build(), 500);
        QCOMPARE(f.updater->stage(), Stage::ready);
        QCOMPARE(f.archiveRequests().size(), 0);
        f.updater.reset();

        // Without the pending record the archive comes again, but the intact folder stays as it is.
        QFile::remove(f.path(QStringLiteral("pending.json")));
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.updater->stage(), Stage::ready);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(f.path(QStringLiteral("versions/500"))).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    void aDamagedFolderIsRebuiltUnlessTheHostRunsIt()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        QCOMPARE(f.initialize(), std::nullopt);
        f.updater.reset();
        QFile::remove(f.path(QStringLiteral("pending.json")));
        QFile extra(f.path(QStringLiteral("versions/500/planted.txt")));
        QVERIFY(extra.open(QIODevice::WriteOnly));
        extra.close();

        QFile active(f.path(QStringLiteral("active-build.txt")));
        QVERIFY(active.open(QIODevice::WriteOnly));
        active.write("500\n");
        active.close();
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), QStringLiteral("The active version needs repair"));
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("versions/500/planted.txt"))));
        f.updater.reset();

        QFile::remove(f.path(QStringLiteral("active-build.txt")));
        QCOMPARE(f.initialize(), std::nullopt);
        QCOMPARE(f.lastError(), QString());
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("versions/500/planted.txt"))));
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("versions/500/velmora-owner"))));
    }

    void restartFailures()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        QCOMPARE(f.initialize(), std::nullopt);

        // The host refuses: the version stays and can be activated again. Support reads why once.
        UpdateLog log;
        f.channel.activateFails = true;
        QCOMPARE(awaitVoid(f.updater->restart()), std::optional<QString>(QStringLiteral("the host could not switch")));
        QCOMPARE(f.updater->stage(), Stage::ready);
        QCOMPARE(awaitVoid(f.updater->restart()), std::optional<QString>(QStringLiteral("the host could not switch")));
        const QStringList told = log.holding(QStringLiteral("the host could not switch"));
        QVERIFY2(told.size() == 1 && told.first().startsWith(QStringLiteral("the switch to build 500 failed")),
                 qPrintable(told.join(QLatin1Char('\n'))));
        f.channel.activateFails = false;

        // The lock held elsewhere: nothing is handed over, the version stays.
        const int fd = ::open(QFile::encodeName(f.path(QStringLiteral("download.lock"))).constData(), O_WRONLY);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        QVERIFY(awaitVoid(f.updater->restart()));
        QCOMPARE(f.updater->stage(), Stage::ready);
        ::close(fd);

        // The folder changed since it was prepared: the version is dropped and a check comes in 120 s.
        QFile owner(f.path(QStringLiteral("versions/500/velmora-owner")));
        QVERIFY(owner.open(QIODevice::Append));
        owner.write("#");
        owner.close();
        QCOMPARE(awaitVoid(f.updater->restart()),
                 std::optional<QString>(QStringLiteral("Prepared update file is invalid: velmora-owner")));
        QCOMPARE(f.updater->stage(), Stage::error);
        QVERIFY(!f.updater->preparedManifest());
        QCOMPARE(f.updater->nextCheckIn(), std::optional<milliseconds>(milliseconds(120'000)));
        QCOMPARE(f.channel.activations(), (QList<int>{500, 500}));
        QCOMPARE(awaitVoid(f.updater->restart()), std::optional<QString>(QStringLiteral("No prepared update")));
    }

    void restartWhileDownloadingAndDisposeMidway()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.fault("stall", 10);
        WindowsBackgroundUpdater::Settings s = UpdaterFixture::settings();
        s.client.idleTimeout = milliseconds(20'000);
        f.make(s);
        bool done = false;
        auto run = [](WindowsBackgroundUpdater *u, int build, bool *flag) -> QCoro::Task<void> {
            co_await catchingVoid(u->initialize(build));
            *flag = true;
        };
        fireAndForget(run(f.updater.get(), f.running, &done), QStringLiteral("test.initialize"));
        QTRY_VERIFY(f.updater->progress() > 0);
        QCOMPARE(f.updater->stage(), Stage::downloading);
        QCOMPARE(awaitVoid(f.updater->restart()), std::optional<QString>(QStringLiteral("No prepared update")));
        int notes = 0;
        connect(f.updater.get(), &WindowsBackgroundUpdater::changed, this, [&] { ++notes; });
        f.updater->dispose();
        QTRY_VERIFY(done);
        QCOMPARE(notes, 0);
        QVERIFY(!f.updater->nextCheckIn());
        QCOMPARE(f.partSize(500), 10);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundUpdater)
#include "tst_background_updater.moc"
