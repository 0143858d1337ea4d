// The program as it ships, end to end: the folder `cmake --install` lays out is build 42 of an
// update root, the simulator publishes the same folder as build 47 and later as 48, and the
// real program, on a display of its own, is updated twice in a row: by the owner's key press on
// the forced update's restart button, then by a click on the sidebar's update card. Each build
// that comes up runs as the build it was published as (it registers its device so and offers
// the next one), from its own version folder alone: after signing in with the keys, a new order
// plays its sound into the private sound server's null sink; in 47 "تایید و چاپ" also prints
// its ticket to the private print server's kitchen queue and the dashboard draws its chart,
// each through the version's own module, and no library of the build tree is mapped. The
// owner's menu entry starts the build that runs, and passes Debian's validator. Nothing but
// the keyboard, the mouse and the platform drives the program; the clicks land where the
// screens put their buttons in the program's first window size (1320x760), on a 1400x900
// display. A second run adds the first printer in the installed program through its form.

#include "../alerts/alerts_test_support.h"
#include "support/event_waits.h"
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
        test_support::kEventWaitMs);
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
    bool started() { return _parec.waitForStarted(3000) && QTest::qWaitFor([this] { return _parec.bytesAvailable() > 0; }, test_support::kEventWaitMs); }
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

// The desktop entry as Debian's validator takes it; true without the validator outside CI.
bool validDesktopEntry(const QString &entry)
{
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty() && !qEnvironmentVariableIsSet("CI"))
        return true;
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    if (!validate.waitForFinished(30000))
        return false;
    const QByteArray said = validate.readAll();
    if (!said.isEmpty())
        qWarning("desktop-file-validate %s: %s", qPrintable(entry), said.constData());
    return validate.exitStatus() == QProcess::NormalExit && validate.exitCode() == 0;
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
                 QByteArray("[update]\nChannel=standard\nBuild=42\n"));
        const QByteArray entry = readFile(QStringLiteral(VELMORA_PROGRAM_FOLDER "/share/applications/app.velmora.owner.desktop"));
        // The icon by its file: a menu finds it wherever the folder is.
        QVERIFY(entry.contains("\nIcon=" + QFile::encodeName(QStringLiteral(VELMORA_PROGRAM_FOLDER))
                               + "/share/icons/hicolor/scalable/apps/app.velmora.owner.svg\n"));
        QVERIFY(entry.contains("\nExec=\"" + QFile::encodeName(QStringLiteral(VELMORA_PROGRAM_FOLDER)) + "/velmora-owner\"\n"));
        QVERIFY(validDesktopEntry(QStringLiteral(VELMORA_PROGRAM_FOLDER "/share/applications/app.velmora.owner.desktop")));
        // Nothing in it names the machine it was built on as a place to load code from.
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(VELMORA_PROGRAM_FOLDER "/velmora-owner")});
        QVERIFY(readelf.waitForFinished(10000));
        QVERIFY(!readelf.readAllStandardOutput().contains(QByteArray(VELMORA_BUILD_TREE)));
    }

    void twoUpdatesInARowEachCarryTheWholeFolderAndSound()
    {
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK"), "a private PulseAudio server");
        VELMORA_REQUIRE_SERVICE(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
                                    && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                                "Xvfb and xdotool");

        // Build 42 as the updater installed it: the program folder, whole.
        const QString root = path(QStringLiteral("root"));
        QVERIFY(installBuild42(root));
        // The owner put the program folder's menu entry in the menu.
        const QString menuEntry = path(QStringLiteral("home/.local/share/applications/app.velmora.owner.desktop"));
        QVERIFY(QDir().mkpath(QFileInfo(menuEntry).path()));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRAM_FOLDER "/share/applications/app.velmora.owner.desktop"), menuEntry));

        // The platform publishes the same folder as 47 and requires it.
        owner_sim::Options options;
        options.updateProgramFolder = QStringLiteral(VELMORA_PROGRAM_FOLDER);
        owner_sim::Simulator sim(options);
        const quint16 port = sim.start(0);
        QVERIFY(port != 0);
        const owner_sim::Json published = sim.publishUpdate({{"build", 47}});
        QVERIFY2(!published.contains("error"), published.dump().c_str());
        qInfo("published archive: %lld bytes, %zu files", (long long)published["payload"]["size"].get<qint64>(),
              published["payload"]["files"].size());
        sim.setAppInfo({{"latest_version", 47}, {"force_update", true}});

        QVERIFY(startDisplay());
        QProcessEnvironment environment = programEnvironment(sim, port, root);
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

        // The forced update offers the restart once 47 is prepared; the owner presses it. The
        // rule stays: the build that comes up runs as 47, the build it was published as.
        QVERIFY(QTest::qWaitFor([&] { return readFile(root + QStringLiteral("/pending.json")).size() > 0; }, 120000));
        QVERIFY(QTest::qWaitFor([&] { return windowOf(_display, old.processId()) != 0; }, test_support::kEventWaitMs));
        QElapsedTimer tap;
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
        const qint64 build47 = switchedTo(root, 47, 42, tap);
        QVERIFY(build47 != 0);

        // The new build opens at the sign-in; the owner signs in with the keys. It tells the
        // platform the build it runs as.
        sim.clearRequestLog();
        QVERIFY(signIn(sim, build47));
        QVERIFY2(QTest::qWaitFor([&] { return registeredBuild(sim) == "47"; }, test_support::kEventWaitMs), registeredBuild(sim).c_str());

        // A new order: its sound plays from 47's own audio module.
        QVERIFY(orderSounds(sim, root, 47, build47));

        // The owner closes the campaign notice, opens the newest order (the first card's
        // "جزئیات") and presses "تایید و چاپ": the ticket reaches the kitchen queue. A click
        // that lands elsewhere (the panel not yet at rest on a loaded machine) confirms the order
        // without a ticket or not at all: the owner then tries again with the next new order.
        // cups-pdf names a file after the job's title and number, which start again with each
        // print server: a ticket may write over a file an earlier run left, so it is told by its
        // time.
        QElapsedTimer placed;
        placed.start();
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
        qint64 order = _lastOrder;
        bool ticket = false;
        for (int attempt = 0; attempt < 5 && !ticket; ++attempt) {
            if (attempt > 0) {
                order = sim.placeOrder(0, {{"description", nullptr}}).value("id", qint64(0));
                QVERIFY(order > 0);
            }
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             typeInto(_display, build47, {QStringLiteral("<Escape>")});
                             if (!displayAtRest(_display))
                                 return false;
                             clickIn(_display, build47, {150, 127});
                             if (!displayAtRest(_display))
                                 return false;
                             clickIn(_display, build47, {195, 663});
                             return QTest::qWaitFor([&] { return confirmed(order); }, test_support::kEventWaitMs);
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
        qInfo("the ticket printed, %lld ms after the order", placed.elapsed());
        // The dashboard draws its chart.
        const QByteArray charts = QFile::encodeName(root + QStringLiteral("/versions/47/modules/libvelmora-charts.so"));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         clickIn(_display, build47, {1225, 182});
                         return QTest::qWaitFor([&] { return mapsOf(build47).contains(charts); }, test_support::kEventWaitMs);
                     },
                     60000)
                     || (tellWhatHappened(sim, _display), false),
                 "the dashboard's chart did not load");
        qInfo("the dashboard's chart loaded, %lld ms after the order", placed.elapsed());
        QDir().mkpath(QStringLiteral(VELMORA_SCREENS_DIR));
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), _display, QStringLiteral("-window"), QStringLiteral("root"),
                                                     QStringLiteral(VELMORA_SCREENS_DIR "/installed_program_dashboard.png")});
        QVERIFY(mapsOf(build47).contains(QFile::encodeName(root + QStringLiteral("/versions/47/modules/libvelmora-cups.so"))));
        onlyFrom(root, 47, build47);

        // The second update: the platform publishes 48. The running 47 checks, downloads and
        // prepares it, and its sidebar offers it; the owner taps the card.
        const owner_sim::Json next = sim.publishUpdate({{"build", 48}});
        QVERIFY2(!next.contains("error"), next.dump().c_str());
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(root + QStringLiteral("/versions/48/velmora-owner")); }, 120000),
                 "the running 47 did not prepare 48");
        QVERIFY(QTest::qWaitFor([&] { return pendingBuild(root) == 48; }, test_support::kEventWaitMs));
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), _display, QStringLiteral("-window"), QStringLiteral("root"),
                                                     QStringLiteral(VELMORA_SCREENS_DIR "/installed_program_update_card.png")});
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (!processOf(root + QStringLiteral("/versions/47/velmora-owner")))
                             return true;
                         clickIn(_display, build47, kUpdateCard);
                         tap.start();
                         return QTest::qWaitFor([&] { return !processOf(root + QStringLiteral("/versions/47/velmora-owner")); }, test_support::kEventWaitMs);
                     },
                     60000)
                     || (tellWhatHappened(sim, _display), false),
                 "the update card did not restart the program");
        const qint64 build48 = switchedTo(root, 48, 47, tap);
        QVERIFY(build48 != 0);
        sim.clearRequestLog();
        QVERIFY(signIn(sim, build48));
        QVERIFY2(QTest::qWaitFor([&] { return registeredBuild(sim) == "48"; }, test_support::kEventWaitMs), registeredBuild(sim).c_str());
        QVERIFY(orderSounds(sim, root, 48, build48));
        onlyFrom(root, 48, build48);
    }

    // The owner adds the first printer in the installed program, run from an update root and
    // started outside the build tree as a menu starts it: Settings, "چاپگرها", "افزودن اولین
    // چاپگر", a title, the first of the system's printers in the form's list, "ذخیره چاپگر".
    // The printer saved names a queue of the private print server.
    void theFormListsTheSystemsPrinters()
    {
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariable("VELMORA_TEST_CUPS") == QLatin1String("1"), "a private print server");
        VELMORA_REQUIRE_SERVICE(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
                                    && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                                "Xvfb and xdotool");
        const QString root = path(QStringLiteral("printers-root"));
        QVERIFY(installBuild42(root));
        owner_sim::Simulator sim;
        const quint16 port = sim.start(0);
        QVERIFY(port != 0);
        QVERIFY(startDisplay());
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        QProcess program;
        program.setProcessEnvironment(programEnvironment(sim, port, root));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // Not a folder of the build tree, whose folders carry a link to its modules.
        program.setWorkingDirectory(path(QStringLiteral("home")));
        program.start(root + QStringLiteral("/current/velmora-owner"), {});
        QVERIFY(program.waitForStarted(10000));
        _started << program.processId();
        QVERIFY(QTest::qWaitFor([&] { return windowOf(_display, program.processId()) != 0; }, test_support::kEventWaitMs));
        QVERIFY(signIn(sim, program.processId()));

        const qint64 pid = program.processId();
        const QString preferences = path(QStringLiteral("data/preferences.ini"));
        const auto savedQueue = [&preferences] {
            const QSettings stored(preferences, QSettings::IniFormat);
            const owner_sim::Json printers =
                owner_sim::Json::parse(stored.value(QStringLiteral("printers")).toString().toStdString(), nullptr, false);
            if (!printers.is_array() || printers.empty() || !printers[0].is_object())
                return std::string();
            return printers[0].value("connectionName", std::string());
        };
        const auto clickAtRest = [&](QPoint at) {
            (void)displayAtRest(_display);
            clickIn(_display, pid, at);
        };
        // Build 42's release notes and the campaign invitation close; each step waits for the
        // screen it leads to to come to rest.
        for (int i = 0; i < 2; ++i) {
            (void)displayAtRest(_display);
            typeInto(_display, pid, {QStringLiteral("<Escape>")});
        }
        clickAtRest({660, 614});                                  // "متوجه شدم" of the release notes
        typeInto(_display, pid, {QStringLiteral("<Escape>")});
        clickAtRest({1225, 463});                                 // the sidebar's "تنظیمات"
        clickAtRest({528, 139});                                  // "چاپگرها"
        clickAtRest({1123, 399});                                 // "افزودن اولین چاپگر"
        clickAtRest({936, 224});                                  // "عنوان چاپگر"
        typeInto(_display, pid, {QStringLiteral("Counter")});
        clickAtRest({936, 343});                                  // "انتخاب چاپگر" opens its list
        (void)displayAtRest(_display);
        typeInto(_display, pid, {QStringLiteral("<Down>"), QStringLiteral("<Return>")});
        clickAtRest({572, 717});                                  // "ذخیره چاپگر"
        std::string queue;
        QVERIFY2(QTest::qWaitFor([&] { return !(queue = savedQueue()).empty(); }, test_support::kEventWaitMs)
                     || (tellWhatHappened(sim, _display), false),
                 "no printer was saved");
        QVERIFY2(queue == "Closed" || queue == "Kitchen", queue.c_str());
        QVERIFY(mapsOf(pid).contains(QFile::encodeName(root + QStringLiteral("/versions/42/modules/libvelmora-cups.so"))));
        program.kill();
        program.waitForFinished(10000);
    }

private:
    qint64 _lastOrder = 0;

    // Build 42 in an update root as the updater installs it: the program folder, whole, in
    // versions/42, with current pointing at it.
    static bool installBuild42(const QString &root)
    {
        return QDir().mkpath(root + QStringLiteral("/versions"))
            && QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(VELMORA_PROGRAM_FOLDER),
                                                        root + QStringLiteral("/versions/42")})
            == 0
            && QFile::link(QStringLiteral("versions/42"), root + QStringLiteral("/current"));
    }

    // A display of its own, 1400x900.
    bool startDisplay()
    {
        _xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp")});
        if (!QTest::qWaitFor([this] { return _xvfb.canReadLine(); }, test_support::kEventWaitMs))
            return false;
        _display = QLatin1Char(':') + QString::fromLatin1(_xvfb.readLine().trimmed());
        return true;
    }

    // The program's settings: the simulator as its platform and update host, the update root,
    // and its own home, data and log folders in the test's folder.
    QProcessEnvironment programEnvironment(const owner_sim::Simulator &sim, quint16 port, const QString &root) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString apiHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const QList<QPair<QString, QString>> settings{
            {"DISPLAY", _display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", path(QStringLiteral("home"))},
            {"XDG_DATA_HOME", path(QStringLiteral("home/.local/share"))},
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
        return environment;
    }

    // Where the sidebar's card "بروزرسانی جدید" stands in the window (above the store's status
    // card, the sign-out tile and the version line at the foot of the sidebar).
    static constexpr QPoint kUpdateCard{1190, 547};

    // The build of the version the updater recorded as prepared, 0 when none.
    static int pendingBuild(const QString &root)
    {
        const owner_sim::Json envelope = owner_sim::Json::parse(readFile(root + QStringLiteral("/pending.json")).toStdString(), nullptr, false);
        if (!envelope.is_object() || !envelope.contains("payload") || !envelope["payload"].is_string())
            return 0;
        const QByteArray payload = QByteArray::fromBase64(QByteArray::fromStdString(envelope["payload"].get<std::string>()));
        const owner_sim::Json manifest = owner_sim::Json::parse(payload.toStdString(), nullptr, false);
        return manifest.is_object() && manifest.contains("build") && manifest["build"].is_number_integer() ? manifest["build"].get<int>() : 0;
    }

    // The build's velmora-updater switched the link to versions/<build>, the new build runs
    // from there with its window, and once it said "ready" the runner kept it and the build
    // before it; the menu entry starts the current link. The new build's process, 0 when
    // something of it did not come.
    qint64 switchedTo(const QString &root, int build, int previous, const QElapsedTimer &tap)
    {
        const QString folder = root + QStringLiteral("/versions/") + QString::number(build);
        qint64 pid = 0;
        if (!QTest::qWaitFor([&] { return (pid = processOf(folder + QStringLiteral("/velmora-owner"))) != 0; }, test_support::kEventWaitMs)) {
            qWarning("build %d did not start", build);
            return 0;
        }
        _started << pid;
        if (!QTest::qWaitFor([&] { return windowOf(_display, pid) != 0; }, 60000)) {
            qWarning("build %d showed no window", build);
            return 0;
        }
        qInfo("tap to build %d's window: %lld ms", build, tap.elapsed());
        const auto check = [&](bool ok, const char *what) {
            if (!ok)
                qWarning("after the switch to %d: %s", build, what);
            return ok;
        };
        const QString runner = root + QStringLiteral("/versions/") + QString::number(previous) + QStringLiteral("/velmora-updater");
        QStringList versions;
        const bool tidied = QTest::qWaitFor(
            [&] {
                versions = QDir(root + QStringLiteral("/versions")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
                versions.sort();
                return !processOf(runner) && versions == QStringList{QString::number(previous), QString::number(build)};
            },
            test_support::kEventWaitMs);
        const QByteArray entry = readFile(path(QStringLiteral("home/.local/share/applications/app.velmora.owner.desktop")));
        if (!check(QFileInfo(root + QStringLiteral("/current")).symLinkTarget() == folder, "current names another folder")
            || !check(readFile(root + QStringLiteral("/active-build.txt")) == QByteArray::number(build) + '\n', "active-build.txt")
            || !check(tidied, qPrintable(versions.join(QLatin1Char(' '))))
            || !check(!QFileInfo(root + QStringLiteral("/current.next")).isSymLink(), "current.next left")
            || !check(filesIn(root + QStringLiteral("/downloads")).isEmpty(), "downloads left")
            || !check(entry.contains("\nExec=\"" + QFile::encodeName(root) + "/current/velmora-owner\"\n"), entry.constData())
            || !check(entry.contains("\nIcon=" + QFile::encodeName(root) + "/current/share/icons/hicolor/scalable/apps/app.velmora.owner.svg\n"),
                      entry.constData())
            || !check(validDesktopEntry(path(QStringLiteral("home/.local/share/applications/app.velmora.owner.desktop"))),
                      "the menu entry does not validate"))
            return 0;
        return pid;
    }

    // The owner signs in with the keys: the number, then the one-time code.
    bool signIn(owner_sim::Simulator &sim, qint64 pid)
    {
        const bool sent = QTest::qWaitFor(
            [&] {
                typeInto(_display, pid, {QStringLiteral("<ctrl+a>"), QStringLiteral("<BackSpace>"), QStringLiteral("09121234567"), QStringLiteral("<Return>")});
                return QTest::qWaitFor([&] { return requested(sim, QStringLiteral("/auth/send-otp")); }, test_support::kEventWaitMs);
            },
            60000);
        const bool in = sent && QTest::qWaitFor(
            [&] {
                typeInto(_display, pid, {QStringLiteral("<ctrl+a>"), QStringLiteral("<BackSpace>"), sim.otpCode(QStringLiteral("09121234567")), QStringLiteral("<Return>")});
                return QTest::qWaitFor([&] { return requested(sim, QStringLiteral("/orders/today/pending")); }, test_support::kEventWaitMs);
            },
            60000);
        if (!in)
            tellWhatHappened(sim, _display);
        return in && QTest::qWaitFor([&] { return sim.channelsOf().join(QLatin1Char(',')).contains(QLatin1String("private-orders.")); }, test_support::kEventWaitMs);
    }

    // The build number the program registered its device with, as the platform received it.
    static std::string registeredBuild(const owner_sim::Simulator &sim)
    {
        std::string build;
        for (const owner_sim::LoggedRequest &request : sim.requestLog()) {
            if (request.method == "PUT" && request.path.endsWith(QLatin1String("/devices/current"))) {
                const owner_sim::Json body = owner_sim::Json::parse(request.body.toStdString(), nullptr, false);
                if (body.is_object())
                    build = body.value("build_number", std::string());
            }
        }
        return build;
    }

    // A new order (without a note, which a confirmation would first ask the owner to tick)
    // plays its sound into the null sink, through the build's own audio module.
    bool orderSounds(owner_sim::Simulator &sim, const QString &root, int build, qint64 pid)
    {
        SinkRecording sink;
        if (!sink.started())
            return false;
        QElapsedTimer placed;
        placed.start();
        _lastOrder = sim.placeOrder(0, {{"description", nullptr}}).value("id", qint64(0));
        if (_lastOrder <= 0 || !QTest::qWaitFor([&] { return sink.sounded(); }, test_support::kEventWaitMs)) {
            qWarning("the new order made no sound in build %d", build);
            return false;
        }
        qInfo("build %d: order placed to its sound in the sink: %lld ms", build, placed.elapsed());
        return mapsOf(pid).contains(QFile::encodeName(root + QStringLiteral("/versions/%1/modules/libvelmora-audio.so").arg(build)));
    }

    // Every module the build loaded came from its own folder; not one library of the build
    // tree, nor of the build it replaced.
    void onlyFrom(const QString &root, int build, qint64 pid)
    {
        const QByteArray maps = mapsOf(pid);
        const QByteArray own = QFile::encodeName(root + QStringLiteral("/versions/%1/").arg(build));
        for (const QByteArray &line : maps.split('\n')) {
            const qsizetype at = line.indexOf("libvelmora-");
            if (at >= 0)
                QVERIFY2(line.contains(own + "modules/"), line.constData());
        }
        QVERIFY(!maps.contains(QByteArray(VELMORA_BUILD_TREE "/")));
        const QStringList versions = QDir(root + QStringLiteral("/versions")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &other : versions)
            if (other != QString::number(build))
                QVERIFY2(!maps.contains(QFile::encodeName(root + QStringLiteral("/versions/") + other + QLatin1Char('/'))), qPrintable(other));
    }
};

QTEST_MAIN(TestInstalledProgram)
#include "tst_installed_program.moc"
