// The program as it ships, end to end: the folder `cmake --install` lays out is build 410 of an
// update root, the simulator publishes the same folder as build 470, and the real program,
// on a display of its own, is updated by the owner's key press on the forced update's restart
// button. The build that comes up runs from versions/470 alone: after signing in with the keys,
// a new order plays its sound into the private sound server's null sink, "تایید و چاپ" prints its
// ticket to the private print server's kitchen queue, and the dashboard draws its chart, each
// through versions/470's own module, and no library of the build tree is mapped. Nothing but the
// keyboard, the mouse and the platform drives the program; the clicks land where the screens
// put their buttons in the program's first window size (1320x760), on a 1400x900 display.

#include "../alerts/alerts_test_support.h"
#include "core/program_modules.h"

#include <owner_sim/simulator.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>

namespace {

constexpr int kRate = 8000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of a folder, relative, sorted.
QStringList filesIn(const QString &folder)
{
    QStringList out;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        out << QDir(folder).relativeFilePath(walk.next());
    out.sort();
    return out;
}

// The process whose program is `path` (its /proc/PID/exe), 0 when none runs.
qint64 processOf(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted)
            return id;
    }
    return 0;
}

QByteArray mapsOf(qint64 pid) { return readFile(QStringLiteral("/proc/%1/maps").arg(pid)); }

// xdotool on the test's display; its standard output.
QByteArray xdotool(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput().trimmed();
}

// The visible window of a process, 0 while it has none.
qulonglong windowOf(const QString &display, qint64 pid)
{
    const QByteArray found =
        xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    return found.split('\n').value(0).toULongLong();
}

// Waits until the display's upper left part (where the order details slide in, above the order
// banner) shows the same picture twice in a row, a fifth of a second apart: a sliding panel
// has come to rest and its buttons are where a click expects them.
bool displayAtRest(const QString &display)
{
    const auto grab = [&display] {
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"),
                                                QStringLiteral("-crop"), QStringLiteral("760x630+40+70"), QStringLiteral("rgb:-")});
        import.waitForFinished(20000);
        return import.readAllStandardOutput();
    };
    QByteArray last = grab();
    return QTest::qWaitFor(
        [&] {
            QTest::qWait(200);
            const QByteArray now = grab();
            const bool still = !now.isEmpty() && now == last;
            last = now;
            return still;
        },
        30000);
}

// A click at a point of a process's window (window coordinates).
void clickIn(const QString &display, qint64 pid, QPoint at)
{
    const QString window = QString::number(windowOf(display, pid));
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                      QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Keys typed into a process's window, as a person types them.
void typeInto(const QString &display, qint64 pid, const QStringList &keys)
{
    const QString window = QString::number(windowOf(display, pid));
    xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1Char('<')))
            xdotool(display, {QStringLiteral("key"), key.mid(1, key.size() - 2)});
        else
            xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), key});
    }
}

bool requested(const owner_sim::Simulator &sim, const QString &pathEnd)
{
    for (const owner_sim::LoggedRequest &request : sim.requestLog())
        if (request.path.endsWith(pathEnd))
            return true;
    return false;
}

// Records the null sink's monitor from now on; sounded() is true once anything played.
class SinkRecording {
public:
    SinkRecording()
    {
        _parec.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), qEnvironmentVariable("VELMORA_TEST_PULSE_SINK") + QStringLiteral(".monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    }
    ~SinkRecording()
    {
        _parec.terminate();
        _parec.waitForFinished(3000);
    }
    bool started() { return _parec.waitForStarted(3000) && QTest::qWaitFor([this] { return _parec.bytesAvailable() > 0; }, 5000); }
    bool sounded()
    {
        const QByteArray raw = _rest + _parec.readAllStandardOutput();
        const qsizetype whole = raw.size() / 2 * 2;
        _rest = raw.mid(whole);
        const auto *pcm = reinterpret_cast<const qint16 *>(raw.constData());
        for (qsizetype i = 0; i < whole / 2 && !_loud; ++i)
            _loud = std::abs(pcm[i]) > 1600; // 0.05 of full scale: more than the sink's silence
        return _loud;
    }

private:
    QProcess _parec;
    QByteArray _rest;
    bool _loud = false;
};

// What the program was asked and what its display showed, when a step did not come about.
void tellWhatHappened(const owner_sim::Simulator &sim, const QString &display)
{
    for (const owner_sim::LoggedRequest &request : sim.requestLog())
        qInfo("request %s %s", qPrintable(request.path), request.body.constData());
    QProcess jobs;
    jobs.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")});
    jobs.waitForFinished(10000);
    qInfo("print jobs: %s", jobs.readAllStandardOutput().constData());
    QDir().mkpath(QStringLiteral(VELMORA_SCREENS_DIR));
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"),
                                                 QStringLiteral(VELMORA_SCREENS_DIR "/installed_program_failure.png")});
}

} // namespace

class TestInstalledProgram : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QProcess _xvfb;
    QString _display;
    QList<qint64> _started;

    QString path(const QString &relative) const { return _dir.filePath(relative); }

private Q_SLOTS:
    void cleanup()
    {
        for (qint64 pid : std::as_const(_started))
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        _started.clear();
        _xvfb.kill();
        _xvfb.waitForFinished(3000);
    }

    // What `cmake --install` lays out is the whole program and nothing of the build tree.
    void theProgramFolderHoldsTheWholeProgram()
    {
        const QStringList files = filesIn(QStringLiteral(VELMORA_PROGRAM_FOLDER));
        QStringList expected{QStringLiteral("owner-update.ini"),
                             QStringLiteral("share/applications/app.velmora.owner.desktop"),
                             QStringLiteral("share/icons/hicolor/scalable/apps/app.velmora.owner.svg"),
                             QStringLiteral("velmora-owner"), QStringLiteral("velmora-updater")};
        for (const std::string_view name : velmora::kProgramModuleNames)
            expected << QStringLiteral("modules/libvelmora-%1.so").arg(QLatin1String(name.data(), qsizetype(name.size())));
        QStringList others;
        for (const QString &file : files) {
            if (!expected.contains(file))
                others << file;
        }
        for (const QString &file : expected)
            QVERIFY2(files.contains(file), qPrintable(file));
        // A build with shared project libraries carries them in lib/, and only them.
        for (const QString &file : std::as_const(others))
            QVERIFY2(file.startsWith(QLatin1String("lib/libvelmora_")) && file.endsWith(QLatin1String(".so")), qPrintable(file));
        QCOMPARE(readFile(QStringLiteral(VELMORA_PROGRAM_FOLDER "/owner-update.ini")),
                 QByteArray("[update]\nChannel=standard\nBuild=410\n"));
        const QByteArray entry = readFile(QStringLiteral(VELMORA_PROGRAM_FOLDER "/share/applications/app.velmora.owner.desktop"));
        QVERIFY(entry.contains("\nIcon=app.velmora.owner\n"));
        QVERIFY(entry.contains("\nExec=\"" + QFile::encodeName(QStringLiteral(VELMORA_PROGRAM_FOLDER)) + "/velmora-owner\"\n"));
        // Nothing in it names the machine it was built on as a place to load code from.
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(VELMORA_PROGRAM_FOLDER "/velmora-owner")});
        QVERIFY(readelf.waitForFinished(10000));
        QVERIFY(!readelf.readAllStandardOutput().contains(QByteArray(VELMORA_BUILD_TREE)));
    }

    void anUpdateCarriesTheWholeFolderAndTheNewBuildSounds()
    {
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK"), "a private PulseAudio server");
        VELMORA_REQUIRE_SERVICE(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
                                    && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                                "Xvfb and xdotool");

        // Build 410 as the updater installed it: the program folder, whole.
        const QString root = path(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/versions")));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(VELMORA_PROGRAM_FOLDER),
                                                          root + QStringLiteral("/versions/410")}),
                 0);
        QVERIFY(QFile::link(QStringLiteral("versions/410"), root + QStringLiteral("/current")));

        // The platform publishes the same folder as 470 and requires it.
        owner_sim::Options options;
        options.updateProgramFolder = QStringLiteral(VELMORA_PROGRAM_FOLDER);
        owner_sim::Simulator sim(options);
        const quint16 port = sim.start(0);
        QVERIFY(port != 0);
        const owner_sim::Json published = sim.publishUpdate({{"build", 470}});
        QVERIFY2(!published.contains("error"), published.dump().c_str());
        qInfo("published archive: %lld bytes, %zu files", (long long)published["payload"]["size"].get<qint64>(),
              published["payload"]["files"].size());
        sim.setAppInfo({{"latest_version", 470}, {"force_update", true}});

        // A display of its own.
        _xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp")});
        QVERIFY(QTest::qWaitFor([this] { return _xvfb.canReadLine(); }, 20000));
        _display = QLatin1Char(':') + QString::fromLatin1(_xvfb.readLine().trimmed());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString apiHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const QList<QPair<QString, QString>> settings{
            {"DISPLAY", _display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", path(QStringLiteral("home"))},
            {"LOCALAPPDATA", path(QStringLiteral("localappdata"))},
            {"VELMORA_CONFIG", path(QStringLiteral("no-config.ini"))},
            {"VELMORA_DATA_DIR", path(QStringLiteral("data"))},
            {"VELMORA_SECURE_STORE", "memory"},
            {"VELMORA_API_HOST", apiHost},
            {"VELMORA_SOCKET_URL", QStringLiteral("ws://127.0.0.1:%1/app/").arg(port)},
            {"VELMORA_TILE_URL", apiHost + QStringLiteral("/tiles/{z}/{x}/{y}.png")},
            {"VELMORA_MANIFEST_URL", sim.updateManifestUrl().toString()},
            {"VELMORA_UPDATE_PUBLIC_KEY", sim.updatePublicKey()},
            {"VELMORA_UPDATE_CA_FILE", sim.updateCaFile()},
            {"VELMORA_UPDATE_ROOT", root},
            {"VELMORA_UPDATE_CHECK_INTERVAL", "2"}};
        for (const auto &[name, value] : settings)
            environment.insert(name, value);
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        // The owner's printer, as the printers page saves it: the private print server's
        // kitchen queue, printed to by hand.
        {
            QSettings preferences(path(QStringLiteral("data/preferences.ini")), QSettings::IniFormat);
            preferences.setValue(QStringLiteral("printers"),
                                 QStringLiteral(R"([{"id":"kitchen-1","title":"آشپزخانه","connectionName":"Kitchen",)"
                                                R"("profile":{"paperSize":"mm80","template":"full","rotation":"portrait","copies":1},)"
                                                R"("usePrinterSettings":false}])"));
            preferences.setValue(QStringLiteral("printer_settings"), QStringLiteral(R"({"autoPrint":false})"));
        }

        QProcess old;
        old.setProcessEnvironment(environment);
        old.setProcessChannelMode(QProcess::ForwardedChannels);
        old.start(root + QStringLiteral("/current/velmora-owner"), {});
        QVERIFY(old.waitForStarted(10000));
        _started << old.processId();

        // The forced update offers the restart once 470 is prepared; the owner presses it.
        QVERIFY(QTest::qWaitFor([&] { return readFile(root + QStringLiteral("/pending.json")).size() > 0; }, 120000));
        QVERIFY(QTest::qWaitFor([&] { return windowOf(_display, old.processId()) != 0; }, 30000));
        // The folder carries the same program, whose build number is compiled in: the new
        // build would count itself 410 and be forced again. The rule is lifted once the old
        // build has shown its dialog, so the new one starts as any updated build does.
        sim.setAppInfo({{"latest_version", 410}, {"force_update", false}});
        QElapsedTimer tap;
        qint64 newBuild = 0;
        const QString newProgram = root + QStringLiteral("/versions/470/velmora-owner");
        // The restart button takes the keyboard when the version is offered; until the dialog
        // has caught up with the prepared version a key press does nothing.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (old.state() == QProcess::NotRunning)
                    return true;
                typeInto(_display, old.processId(), {QStringLiteral("<space>")});
                tap.start();
                return old.waitForFinished(1000);
            },
            60000));
        QVERIFY(QTest::qWaitFor([&] { return (newBuild = processOf(newProgram)) != 0; }, 30000));
        _started << newBuild;
        QVERIFY(QTest::qWaitFor([&] { return windowOf(_display, newBuild) != 0; }, 60000));
        qInfo("tap to the new build's window: %lld ms", tap.elapsed());
        QCOMPARE(QFileInfo(root + QStringLiteral("/current")).symLinkTarget(), root + QStringLiteral("/versions/470"));
        QCOMPARE(readFile(root + QStringLiteral("/active-build.txt")), QByteArray("470\n"));
        // The runner heard "ready" and tidied: the running build and the one before it stay.
        QVERIFY(QTest::qWaitFor([&] { return !processOf(root + QStringLiteral("/versions/410/velmora-updater")); }, 30000));
        QStringList versions = QDir(root + QStringLiteral("/versions")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        versions.sort();
        QCOMPARE(versions, (QStringList{"410", "470"}));
        QVERIFY(!QFileInfo(root + QStringLiteral("/current.next")).isSymLink());
        QVERIFY(filesIn(root + QStringLiteral("/downloads")).isEmpty());

        // The new build opens at the sign-in; the owner signs in with the keys.
        sim.clearRequestLog();
        QVERIFY(QTest::qWaitFor(
            [&] {
                typeInto(_display, newBuild, {QStringLiteral("<ctrl+a>"), QStringLiteral("<BackSpace>"), QStringLiteral("09121234567"), QStringLiteral("<Return>")});
                return QTest::qWaitFor([&] { return requested(sim, QStringLiteral("/auth/send-otp")); }, 3000);
            },
            60000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                typeInto(_display, newBuild, {QStringLiteral("<ctrl+a>"), QStringLiteral("<BackSpace>"), sim.otpCode(QStringLiteral("09121234567")), QStringLiteral("<Return>")});
                return QTest::qWaitFor([&] { return requested(sim, QStringLiteral("/orders/today/pending")); }, 5000);
            },
            60000) || (tellWhatHappened(sim, _display), false));
        QVERIFY(QTest::qWaitFor([&] { return sim.channelsOf().join(QLatin1Char(',')).contains(QLatin1String("private-orders.")); }, 30000));

        // A new order: its sound plays from 470's own audio module.
        SinkRecording sink;
        QVERIFY(sink.started());
        QElapsedTimer placed;
        placed.start();
        // Without a note, which the confirmation would first ask the owner to tick.
        const qint64 orderId = sim.placeOrder(0, {{"description", nullptr}}).value("id", qint64(0));
        QVERIFY(orderId > 0);
        QVERIFY2(QTest::qWaitFor([&] { return sink.sounded(); }, 30000), "the new order made no sound");
        qInfo("order placed to its sound in the sink: %lld ms", placed.elapsed());
        QVERIFY(mapsOf(newBuild).contains(QFile::encodeName(root + QStringLiteral("/versions/470/modules/libvelmora-audio.so"))));

        // The owner closes the campaign notice, opens the newest order (the first card's
        // "جزئیات") and presses "تایید و چاپ": the ticket reaches the kitchen queue. A click
        // that lands elsewhere (the panel not yet at rest on a loaded machine) confirms the order
        // without a ticket or not at all: the owner then tries again with the next new order.
        // cups-pdf names a file after the job's title and number, which start again with each
        // print server: a ticket may write over a file an earlier run left, so it is told by its
        // time.
        const QDir printed(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        const QDateTime since = QDateTime::currentDateTime().addMSecs(-1);
        const auto tickets = [&printed, since] {
            qsizetype n = 0;
            for (const QFileInfo &f : printed.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
                n += f.lastModified() >= since && f.size() > 0;
            return n;
        };
        const auto confirmed = [&sim](qint64 id) {
            for (const owner_sim::LoggedRequest &request : sim.requestLog())
                if (request.method == "PATCH" && request.path.endsWith(QStringLiteral("/orders/%1/status").arg(id)))
                    return true;
            return false;
        };
        qint64 order = orderId;
        bool ticket = false;
        for (int attempt = 0; attempt < 5 && !ticket; ++attempt) {
            if (attempt > 0) {
                order = sim.placeOrder(0, {{"description", nullptr}}).value("id", qint64(0));
                QVERIFY(order > 0);
            }
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             typeInto(_display, newBuild, {QStringLiteral("<Escape>")});
                             if (!displayAtRest(_display))
                                 return false;
                             clickIn(_display, newBuild, {96, 127});
                             if (!displayAtRest(_display))
                                 return false;
                             clickIn(_display, newBuild, {195, 663});
                             return QTest::qWaitFor([&] { return confirmed(order); }, 5000);
                         },
                         90000)
                         || (tellWhatHappened(sim, _display), false),
                     "the new order was not confirmed");
            ticket = QTest::qWaitFor([&] { return tickets() > 0; }, 60000);
            if (!ticket)
                tellWhatHappened(sim, _display);
        }
        if (!ticket)
            tellWhatHappened(sim, _display);
        QVERIFY2(ticket, "no ticket reached the kitchen queue");
        qInfo("the ticket printed, %lld ms after the first order", placed.elapsed());
        // The dashboard draws its chart.
        const QByteArray charts = QFile::encodeName(root + QStringLiteral("/versions/470/modules/libvelmora-charts.so"));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         clickIn(_display, newBuild, {1225, 182});
                         return QTest::qWaitFor([&] { return mapsOf(newBuild).contains(charts); }, 5000);
                     },
                     60000)
                     || (tellWhatHappened(sim, _display), false),
                 "the dashboard's chart did not load");
        qInfo("the dashboard's chart loaded, %lld ms after the first order", placed.elapsed());
        QDir().mkpath(QStringLiteral(VELMORA_SCREENS_DIR));
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), _display, QStringLiteral("-window"), QStringLiteral("root"),
                                                     QStringLiteral(VELMORA_SCREENS_DIR "/installed_program_dashboard.png")});

        const QByteArray all = mapsOf(newBuild);
        QVERIFY(all.contains(QFile::encodeName(root + QStringLiteral("/versions/470/modules/libvelmora-cups.so"))));
        // Every module of the program, where it was loaded, came from 470's folder.
        for (const QByteArray &line : all.split('\n')) {
            const qsizetype at = line.indexOf("libvelmora-");
            if (at >= 0)
                QVERIFY2(line.contains(QFile::encodeName(root + QStringLiteral("/versions/470/modules/"))), line.constData());
        }
        const QByteArray maps = all;
        // Not one library of the build tree, nor of the build it replaced.
        QVERIFY(!maps.contains(QByteArray(VELMORA_BUILD_TREE "/")));
        QVERIFY(!maps.contains(QFile::encodeName(root + QStringLiteral("/versions/410/"))));
    }
};

QTEST_MAIN(TestInstalledProgram)
#include "tst_installed_program.moc"
