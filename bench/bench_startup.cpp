// Start-up cost of the client against an empty Qt Widgets window, on one X server.
//
// Run through bench/bench_startup, which gives this program an X server (Xvfb) and a Secret
// Service of its own. The simulator runs in this process; the client and the empty window
// (bench_empty_window) are started in turn, alternating which goes first in each pair:
//
// 1. Time to the main window mapped (a MapNotify seen on the X server's root) and to the
//    first frame (the paint each program reports with VELMORA_REPORT_FIRST_FRAME), counted
//    from just before the process is started; the CPU time used by then (all threads, from
//    /proc/<pid>/task/*/schedstat, read as the report arrives), and the resident memory at
//    the mapping.
//    The client runs signed out (secure_store=memory): the login screen.
// 2. Resident memory signed in: a token from the simulator saved in the Secret Service, the
//    client started, the shell shown (profile and stores answered), then the process left
//    alone until its memory settles; once with every order list answered empty (before any
//    order is loaded), once with the simulator's seeded orders of today on the page.
//
// Usage: bench_startup [--pairs N] [--signed-in-runs N] [--client PATH] [--empty PATH] [--no-signed-in]
//                      [--only-signed-in] [--smaps FILE] [--empty-text]

#include "core/platform/secure_store.h"
#include "core/session/token_storage.h"

#include "owner_sim/simulator.h"

#include "bench_support.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

using namespace velmora;
using namespace velmora::bench;

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU time a process has used so far, all its threads, in milliseconds (schedstat).
std::optional<double> cpuMs(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return std::nullopt;
    double total = 0;
    for (const QString &id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
}

// Resident set of a process, in MiB.
std::optional<double> residentMiB(qint64 pid)
{
    const std::optional<qint64> kib = residentKiB(pid);
    return kib ? std::optional<double>(double(*kib) / 1024.0) : std::nullopt;
}

// Sees top-level windows being mapped on the X server.
class MapWatcher {
public:
    MapWatcher()
    {
        _connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_connection))
            qFatal("bench_startup: no X server (DISPLAY=%s)", qgetenv("DISPLAY").constData());
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(_connection);
        _notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(_connection), QSocketNotifier::Read);
        QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] { _drain(); });
    }
    ~MapWatcher() { xcb_disconnect(_connection); }

    void reset()
    {
        _drain();
        _mappedAt.reset();
    }
    [[nodiscard]] std::optional<qint64> mappedAt()
    {
        _drain();
        return _mappedAt;
    }

private:
    void _drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(_connection)) {
            if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Tooltips and menus are override-redirect; the main window is not.
                if (!map->override_redirect && !_mappedAt)
                    _mappedAt = monotonicNs();
            }
            std::free(event);
        }
    }

    xcb_connection_t *_connection = nullptr;
    std::unique_ptr<QSocketNotifier> _notifier;
    std::optional<qint64> _mappedAt;
};

struct Run {
    double mappedMs = 0;
    double firstFrameMs = 0;
    double cpuAtFrameMs = 0;
    double residentAtMapMiB = 0;
};

class Bench {
public:
    Bench(QString client, QString empty)
        : _client(std::move(client))
        , _empty(std::move(empty))
    {
        if (_sim.start(0) == 0)
            qFatal("bench_startup: the simulator did not start");
        _data.setAutoRemove(true);
    }

    QProcessEnvironment environment(bool keychain) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("VELMORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELMORA_API_HOST"), _sim.baseUrl().toString());
        env.insert(QStringLiteral("VELMORA_SOCKET_URL"), _sim.socketUrl().toString());
        env.insert(QStringLiteral("VELMORA_SOCKET_APP_KEY"), _sim.appKey());
        env.insert(QStringLiteral("VELMORA_TILE_URL"), _sim.baseUrl().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), _data.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("LOCALAPPDATA"), _data.filePath(QStringLiteral("local")));
        env.insert(QStringLiteral("VELMORA_SECURE_STORE"), keychain ? QStringLiteral("keychain") : QStringLiteral("memory"));
        // No user settings file: only what is set here.
        env.insert(QStringLiteral("VELMORA_CONFIG"), _data.filePath(QStringLiteral("none.ini")));
        return env;
    }

    // Starts `program`, waits for its window and first frame, then ends it.
    std::optional<Run> runOnce(const QString &program, bool keychain, const QStringList &arguments = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment(keychain));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        std::optional<qint64> frameAt;
        std::optional<double> cpuAtFrame;
        QByteArray errors;
        QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
            errors += process.readAllStandardError();
            const qsizetype at = errors.indexOf("velmora-first-frame ");
            if (at >= 0 && !frameAt) {
                const qsizetype end = errors.indexOf('\n', at);
                if (end > at) {
                    frameAt = errors.mid(at + 20, end - at - 20).toLongLong();
                    cpuAtFrame = cpuMs(process.processId());
                }
            }
        });
        _watcher.reset();
        const qint64 start = monotonicNs();
        process.start(program, arguments);
        if (!process.waitForStarted(5000))
            return std::nullopt;
        std::optional<double> resident;
        const bool mapped = waitUntil([&] { return _watcher.mappedAt().has_value(); }, 20000);
        if (mapped)
            resident = residentMiB(process.processId());
        const bool painted = waitUntil([&] { return frameAt.has_value(); }, 20000);
        _stop(process);
        if (!mapped || !painted || !resident || !cpuAtFrame) {
            std::fprintf(stderr, "bench_startup: %s did not show a window\n%s\n", qPrintable(program), errors.constData());
            return std::nullopt;
        }
        return Run{double(*_watcher.mappedAt() - start) / 1e6, double(*frameAt - start) / 1e6, *cpuAtFrame, *resident};
    }

    // The client signed in, its shell shown; its resident memory once it settles. With
    // `smaps` set, the process's memory map at that moment is copied there.
    // Without `orders`, every order list is answered empty: the store has none yet.
    std::optional<double> signedInResident(bool orders, const QString &smaps = {})
    {
        KeychainSecureStore keychain;
        QCoro::waitFor(keychain.write(QString::fromLatin1(TokenStorage::kTokenKey), _sim.signIn()));
        _sim.clearRequestLog();
        _sim.clearAnswers();
        if (!orders) {
            owner_sim::ScriptedAnswer none;
            none.body = R"({"status":1,"message":"","data":[]})";
            for (int i = 0; i < 50; ++i)
                _sim.pushAnswer("GET", QStringLiteral("/api/owner/v4/orders"), none);
        }
        QProcess process;
        process.setProcessEnvironment(environment(true));
        process.start(_client, {});
        if (!process.waitForStarted(5000))
            return std::nullopt;
        const auto asked = [this](const QString &path) {
            for (const owner_sim::LoggedRequest &r : _sim.requestLog())
                if (r.method == "GET" && r.path == path)
                    return true;
            return false;
        };
        // The shell's entry asks for the profile, then for the stores.
        const bool shell = waitUntil([&] { return asked(QStringLiteral("/api/owner/v4/stores")); }, 30000);
        std::optional<double> settled;
        if (shell) {
            // Until two readings a second apart differ by less than 0.2 MiB (at most 10 s).
            std::optional<double> last;
            for (int i = 0; i < 10; ++i) {
                waitUntil([] { return false; }, 1000);
                const std::optional<double> now = residentMiB(process.processId());
                if (now && last && std::abs(*now - *last) < 0.2) {
                    settled = now;
                    break;
                }
                last = now;
                settled = now;
            }
            if (!smaps.isEmpty()) {
                QFile from(QStringLiteral("/proc/%1/smaps").arg(process.processId()));
                QFile to(smaps);
                if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly))
                    to.write(from.readAll());
            }
        }
        _stop(process);
        _sim.clearAnswers();
        if (!shell)
            std::fprintf(stderr, "bench_startup: the signed-in client never asked for its stores (is a Secret Service running?)\n");
        return settled;
    }

    [[nodiscard]] const QString &client() const { return _client; }
    [[nodiscard]] const QString &empty() const { return _empty; }

private:
    void _stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        // Give the X server and the simulator a moment between runs.
        waitUntil([] { return false; }, 300);
    }

    QString _client;
    QString _empty;
    owner_sim::Simulator _sim;
    QTemporaryDir _data;
    MapWatcher _watcher;
};

QString sibling(const QString &relative)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("pairs"), QStringLiteral("Client and empty-window runs to pair."), QStringLiteral("N"),
                      QStringLiteral("15")});
    parser.addOption({QStringLiteral("signed-in-runs"), QStringLiteral("Signed-in memory readings."), QStringLiteral("N"),
                      QStringLiteral("3")});
    parser.addOption({QStringLiteral("client"), QStringLiteral("The client executable."), QStringLiteral("PATH"),
                      sibling(QStringLiteral("../src/app/velmora-owner"))});
    parser.addOption({QStringLiteral("empty"), QStringLiteral("The empty-window executable."), QStringLiteral("PATH"),
                      sibling(QStringLiteral("bench_empty_window"))});
    parser.addOption({QStringLiteral("no-signed-in"), QStringLiteral("Skip the signed-in memory readings.")});
    parser.addOption({QStringLiteral("smaps"), QStringLiteral("Copy the signed-in client's memory map (/proc/<pid>/smaps) to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("only-signed-in"), QStringLiteral("Skip the start-up timing runs.")});
    parser.addOption({QStringLiteral("empty-text"),
                      QStringLiteral("The empty window shows one line of Persian and Latin text, so that it loads the "
                                     "fonts as any window with text must.")});
    parser.addHelpOption();
    parser.process(app);

    Bench bench(parser.value(QStringLiteral("client")), parser.value(QStringLiteral("empty")));
    const int pairs = std::max(1, parser.value(QStringLiteral("pairs")).toInt());
    QStringList emptyArguments;
    if (parser.isSet(QStringLiteral("empty-text")))
        emptyArguments << QStringLiteral("--text");

    QList<double> clientMapped, emptyMapped, clientFrame, emptyFrame, clientCpu, emptyCpu, clientResident, emptyResident;
    if (!parser.isSet(QStringLiteral("only-signed-in"))) {
        // One run of each, not counted: the page cache and the font cache warm up.
        bench.runOnce(bench.client(), false);
        bench.runOnce(bench.empty(), false, emptyArguments);
        for (int i = 0; i < pairs; ++i) {
            const bool clientFirst = i % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                const bool isClient = (k == 0) == clientFirst;
                const std::optional<Run> run =
                    isClient ? bench.runOnce(bench.client(), false) : bench.runOnce(bench.empty(), false, emptyArguments);
                if (!run)
                    return 1;
                (isClient ? clientMapped : emptyMapped).append(run->mappedMs);
                (isClient ? clientFrame : emptyFrame).append(run->firstFrameMs);
                (isClient ? clientCpu : emptyCpu).append(run->cpuAtFrameMs);
                (isClient ? clientResident : emptyResident).append(run->residentAtMapMiB);
            }
            std::fprintf(stderr, "pair %d: client %.0f ms / %.0f ms, empty %.0f ms / %.0f ms\n", i + 1, clientMapped.last(),
                         clientFrame.last(), emptyMapped.last(), emptyFrame.last());
        }

        const double cm = median(clientMapped), em = median(emptyMapped);
        const double cf = median(clientFrame), ef = median(emptyFrame);
        std::printf("start-up over %d pairs (medians)\n", pairs);
        std::printf("  window mapped:  client %.1f ms, empty window %.1f ms, ratio %.2f\n", cm, em, cm / em);
        std::printf("  first frame:    client %.1f ms, empty window %.1f ms, ratio %.2f\n", cf, ef, cf / ef);
        // CPU time is the steadier figure on a loaded machine: other work does not count in it.
        std::printf("  CPU to first frame: client %.1f ms, empty window %.1f ms, ratio %.2f\n", median(clientCpu),
                    median(emptyCpu), median(clientCpu) / median(emptyCpu));
        std::printf("  resident at mapping: client %.1f MiB, empty window %.1f MiB\n", median(clientResident),
                    median(emptyResident));
    }

    if (!parser.isSet(QStringLiteral("no-signed-in"))) {
        const int runs = std::max(1, parser.value(QStringLiteral("signed-in-runs")).toInt());
        for (const bool orders : {false, true}) {
            QList<double> signedIn;
            for (int i = 0; i < runs; ++i) {
                const QString smaps = i == 0 && !orders ? parser.value(QStringLiteral("smaps")) : QString();
                if (const std::optional<double> r = bench.signedInResident(orders, smaps))
                    signedIn.append(*r);
            }
            if (signedIn.isEmpty()) {
                std::printf("  resident signed in, shell shown: not measured\n");
                return 1;
            }
            std::printf("  resident signed in, shell shown, %s: %.1f MiB (median of %lld)\n",
                        orders ? "today's seeded orders on the page" : "no orders", median(signedIn),
                        (long long)signedIn.size());
        }
    }
    return 0;
}
