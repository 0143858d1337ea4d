// A day at the counter: the whole program, as start-up builds it (registry, holders, views,
// realtime client, banner window, sounds, printers), against the simulator on a compressed
// clock, with the owner's part played through the program's own controls. The day runs on
// its own clock, real time less what a busy machine withheld from the program (see
// DayClock), so that load stretches the day rather than failing it; a stalled event loop
// still fails it.
//
// The simulator runs on a thread of its own in this process, so that its work neither
// delays the program's event loop nor counts in the program's CPU time; the program talks
// to it over 127.0.0.1 as to the platform. Orders arrive at random (seeded) moments of the
// simulated day: online and phone orders of both stores, some pre-orders, bursts of several
// within one second. The owner opens each order from its card, confirms it with minutes
// (automatic printing on: two printers, one of them with 2 copies) or rejects it with a
// reason, switches store mid-day, visits every section now and then, and signs in again
// when the platform ends the session. Faults: socket close codes, dropped TCP connections,
// an outage of the whole platform (orders placed meanwhile), a printer refusing jobs for a
// simulated hour, the token expiring mid-day.
//
// At the end every figure is printed and checked: each placed order listed; each order whose
// event reached a subscribed socket of a signed-in session, and each whose event reached none (a
// close, a drop, the outage, the session's end) that the next read of its store's pending list
// tells (the first read of a store lists only; unless the owner had decided it from a list read
// meanwhile), alerted exactly once (sound and banner) and none twice;
// each confirmation printed once per copy (the refusing printer's failures shown to the
// owner, per printer); no order decided twice; no 4xx answer outside the expired session;
// no unhandled error. Also: resident memory after the first simulated hour and at the end,
// CPU time per order, order placed -> banner shown on the live road (median, p99), the caught-up
// orders' wait from the reconnection to their banner apart, and the machine's load.
//
// Run it beside a sound server and a print server of its own:
//   sh tests/support/pulse-run.sh sh tests/printing/cups-run.sh build/bench/bench_day [options]
// Options: --hours H (12)  --hour-seconds S (seconds of the day's clock per simulated hour, 25)
//          --orders-per-hour N (14)  --outage-seconds S (30, on the day's clock)  --seed N (1)
// Exit code 0 when every check holds, 1 when one fails, 2 when the run could not start, 77
// (skipped) without the private servers outside CI.

#include "support/app_fixture.h"

#include "core/config/app_config.h"
#include "app/app_window.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "core/di/service_registry.h"
#include "core/services/audio/audio_service.h"
#include "core/services/logging/console_logger.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/services/websocket/websocket_manager.h"
#include "core/services/websocket/websocket_service.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/orders/view/order_details_surface.h"
#include "features/orders/view/order_list_view.h"
#include "features/orders/view/order_widget.h"
#include "features/orders/view/orders_screen.h"
#include "features/orders/view/orders_tabs.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/print_queue.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/whats_new/data/secure_whats_new_storage.h"
#include "features/whats_new/domain/whats_new_release.h"
#include "host/order_banner_host.h"
#include "host/order_banner_window.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include "owner_sim/simulator.h"

#include "bench_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace velmora;
using namespace velmora::bench;
using Json = owner_sim::Json;

namespace {

// ---- time and waiting ---------------------------------------------------------------------

QElapsedTimer g_clock;

// Real time since the start, for what is measured: latencies, CPU time, the day's length.
qint64 nowNs()
{
    return g_clock.nsecsElapsed();
}

// CPU time the calling thread has used (ns): what a hold cost the program, whatever share of
// a CPU a busy machine gave it meanwhile.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The bench's own work on the program's thread (asking the print server, reading and
// emptying the simulator's log, measuring memory): the watch for long holds leaves it out,
// as the program does none of it.
qint64 g_benchOwnNs = 0;
qint64 g_benchOwnCpuNs = 0;
class BenchOwnWork {
public:
    BenchOwnWork()
        : _start(_depth++ == 0 ? nowNs() : -1)
        , _startCpu(_start >= 0 ? threadCpuNs() : -1)
    {
    }
    ~BenchOwnWork()
    {
        if (--_depth == 0) {
            g_benchOwnNs += nowNs() - _start;
            g_benchOwnCpuNs += threadCpuNs() - _startCpu;
        }
    }
    BenchOwnWork(const BenchOwnWork &) = delete;
    BenchOwnWork &operator=(const BenchOwnWork &) = delete;

private:
    static inline int _depth = 0;
    const qint64 _start;
    const qint64 _startCpu;
};

// How long a thread of this process has waited, runnable, for a CPU (ns), or 0 where the
// kernel keeps no such figure.
qint64 runQueueNs(const QString &tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toLongLong();
}

// The day's own clock: real time less the time the program's thread or the simulator's
// waited for a CPU that other work of the machine held (the larger of the two). The day's
// events and every wait of the owner run on it, so that a busy machine stretches the day
// instead of crowding its events and failing the owner's waits; a program that hangs or
// spins still uses up the waits, as the clock then runs on. Safe from any thread.
class DayClock {
public:
    void start(const QString &simulatorTid)
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _tids = {QString::number(getpid()), simulatorTid};
        _base.clear();
        for (const QString &tid : std::as_const(_tids))
            _base.push_back(runQueueNs(tid));
        _waitedNs = 0;
        _sampledAtNs = ::nowNs();
    }
    [[nodiscard]] qint64 nowNs() const
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        const qint64 real = ::nowNs();
        // Read the kernel's figures at most every 5 ms: the clock is asked many times a turn.
        if (!_tids.isEmpty() && real - _sampledAtNs >= 5000000) {
            _sampledAtNs = real;
            qint64 waited = 0;
            for (int i = 0; i < _tids.size(); ++i)
                waited = std::max(waited, runQueueNs(_tids[i]) - _base[size_t(i)]);
            _waitedNs = std::max(_waitedNs, waited);
        }
        return real - _waitedNs;
    }
    // Real time the machine's other work took from the day so far.
    [[nodiscard]] qint64 waitedNs() const
    {
        (void)nowNs();
        const std::lock_guard<std::mutex> lock(_mutex);
        return _waitedNs;
    }

private:
    mutable std::mutex _mutex;
    QStringList _tids;
    std::vector<qint64> _base;
    mutable qint64 _waitedNs = 0;
    mutable qint64 _sampledAtNs = 0;
};

DayClock g_day;

qint64 dayNs()
{
    return g_day.nowNs();
}

// Runs the event loop as the program does until the condition holds or ms of the day's
// clock pass (checked every pollMs, so that the owner's waiting costs the program next to
// nothing).
bool waitFor(const std::function<bool()> &condition, int ms, int pollMs = 10)
{
    if (condition())
        return true;
    const qint64 until = dayNs() + qint64(ms) * 1000000;
    QEventLoop loop;
    QTimer poll;
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            met = true;
            loop.quit();
        } else if (dayNs() > until) {
            loop.quit();
        }
    });
    poll.start(pollMs);
    loop.exec();
    return met;
}

// The owner does nothing for ms of the day's clock: one timer, set again for what is left
// when the machine's load stretched the wait.
void idle(int ms)
{
    const qint64 until = dayNs() + qint64(ms) * 1000000;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 left = until - dayNs();
        if (left <= 0)
            loop.quit();
        else
            timer.start(int(std::max<qint64>(1, left / 1000000)));
    });
    timer.start(std::max(1, ms));
    loop.exec();
}

// The day's events, each at its moment of the day's clock, in order.
class DaySchedule {
public:
    DaySchedule()
    {
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, [this] { _runDue(); });
        _tick.start(10);
    }
    void at(qint64 dayNsWhen, std::function<void()> event) { _events.emplace(dayNsWhen, std::move(event)); }
    void after(qint64 ms, std::function<void()> event) { at(dayNs() + ms * 1000000, std::move(event)); }

private:
    void _runDue()
    {
        // An event may add others (the outage places its orders): take one at a time.
        while (!_events.empty() && _events.begin()->first <= dayNs()) {
            std::function<void()> event = std::move(_events.begin()->second);
            _events.erase(_events.begin());
            event();
        }
    }
    std::multimap<qint64, std::function<void()>> _events;
    QTimer _tick;
};

// Fails the run when the program's event loop has not turned for `limitMs` of the day's
// clock: a hang that no wait of the owner would notice (one inside a call that never
// returns to the loop) still ends the day, with its reason, well before the test's limit.
class StallDetector {
public:
    explicit StallDetector(int limitMs)
        : _limitNs(qint64(limitMs) * 1000000)
    {
        _lastTurnNs = dayNs();
        _thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(_mutex);
            while (!_stop) {
                _wake.wait_for(lock, std::chrono::milliseconds(500));
                const qint64 quiet = dayNs() - _lastTurnNs.load();
                if (!_stop && quiet > _limitNs) {
                    std::fprintf(stderr, "bench_day: stalled: the program's event loop has not turned for %.1f s of the day's clock\n",
                                 double(quiet) / 1e9);
                    std::fflush(stderr);
                    std::_Exit(1);
                }
            }
        });
    }
    ~StallDetector()
    {
        {
            const std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    // Called from the event loop at each turn it takes.
    void turned() { _lastTurnNs = dayNs(); }

private:
    const qint64 _limitNs;
    std::atomic<qint64> _lastTurnNs{0};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

// ---- what the program logs -----------------------------------------------------------------

// Only the lines the checks count are kept: the whole log of a day would grow this
// process's memory, which is measured.
std::mutex g_logMutex;
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;
const char *const kCountedLines[] = {"error report", "Printing the order on", "QSocketNotifier"};

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    for (const char *part : kCountedLines)
        if (text.contains(QLatin1String(part))) {
            const std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.append(text);
            break;
        }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

int logLinesWith(const QString &part)
{
    const std::lock_guard<std::mutex> lock(g_logMutex);
    int n = 0;
    for (const QString &line : std::as_const(g_log))
        if (line.contains(part))
            ++n;
    return n;
}

// ---- the simulator on its own thread -------------------------------------------------------

class SimHost {
public:
    explicit SimHost(owner_sim::Options options)
    {
        _thread.start();
        _context.moveToThread(&_thread);
        run([this, options](owner_sim::Simulator *&sim) {
            sim = new owner_sim::Simulator(options);
            _port = sim->start(0);
        });
    }
    ~SimHost()
    {
        run([](owner_sim::Simulator *&sim) {
            delete sim;
            sim = nullptr;
        });
        _thread.quit();
        _thread.wait();
    }
    [[nodiscard]] quint16 port() const { return _port; }

    // Runs f on the simulator's thread and waits for it.
    void run(const std::function<void(owner_sim::Simulator *&)> &f)
    {
        const BenchOwnWork own;
        QMetaObject::invokeMethod(&_context, [this, &f] { f(_sim); }, Qt::BlockingQueuedConnection);
    }
    template <typename R>
    R get(const std::function<R(owner_sim::Simulator &)> &f)
    {
        R out{};
        run([&out, &f](owner_sim::Simulator *&sim) { out = f(*sim); });
        return out;
    }

    void stop()
    {
        run([](owner_sim::Simulator *&sim) { sim->stop(); });
    }
    bool restart()
    {
        const quint16 port = _port;
        quint16 got = 0;
        run([port, &got](owner_sim::Simulator *&sim) { got = sim->start(port); });
        return got == port;
    }

private:
    QThread _thread;
    QObject _context;
    owner_sim::Simulator *_sim = nullptr;
    quint16 _port = 0;
};

// ---- the day's bookkeeping -----------------------------------------------------------------

enum class Plan { confirm, reject };

struct Placed {
    QString key;      // store:source:id, the banner's order id
    QString id;
    int store = 0;
    QString source;
    bool preOrder = false;
    bool upcoming = false;   // a pre-order whose preparation starts later: silent by rule
    bool inBurst = false;    // one of several orders within one second
    QString ownerDoing;      // what the owner was doing in the window when it was placed
    bool delivered = false;  // the simulator published its event to a subscribed socket
    // Its event lost with the socket (a close, a drop, the outage) while its store was the
    // active one until the socket came back: the pending list read then tells it. Its wait
    // runs from that reconnection, not from the moment it was placed.
    bool caughtUp = false;
    qint64 caughtUpFromNs = 0; // the read that told it
    QString during;          // the fault under way when it was placed, if any
    qint64 placedNs = 0;
    double placedSimSeconds = 0; // on the day's clock
    Plan plan = Plan::confirm;
    bool listed = false;
    bool decided = false;
    qint64 decidedNs = 0; // when the platform took the owner's decision
    bool confirmed = false;
    QString problem;
};

struct Day {
    std::deque<Placed> orders; // stable references: orders arrive while the owner handles one
    std::map<QString, int> banners;            // order key -> times shown
    std::map<QString, qint64> firstBannerNs;
    int sounds = 0;
    int bannersShown = 0;
    struct Answer {
        QByteArray method;
        QString path;
        int status = 0;
        qint64 atNs = 0;
    };
    std::vector<Answer> answers;
    // While set, 401 answers are the platform's ended session (until the owner signs in again).
    qint64 tokenExpiredNs = -1;
    qint64 signedInAgainNs = -1;
    QSet<QWidget *> snacks;
    QStringList snackTexts;
    QStringList snacksElsewhere; // the windows other than the main one that showed a snack bar
    // The faults under way (an order placed meanwhile may miss its event, by design).
    bool outage = false;
    // The store that was active when the socket came back after the outage: its pending list
    // is read then, so the orders placed meanwhile in that store are alerted once.
    std::optional<qint64> storeAtReconnect;
    bool reconnectedAfterOutage = false;
    // The session had ended when the outage began or ended: the owner signs in again after it, the
    // socket starts anew rather than coming back, and the orders placed meanwhile are on the lists
    // the sign-in loads, as every order waiting at a start is, without an alert.
    bool sessionOverInOutage = false;
    // Every time the socket came back after losing its connection, with the store then active.
    struct Reconnection {
        qint64 atNs = 0;
        std::optional<qint64> store;
    };
    std::vector<Reconnection> reconnections;
    // The active store as it changed (none while switching or signed out), from the start.
    std::vector<std::pair<qint64, std::optional<qint64>>> activeStores;
    // When the session was signed out (its clean-up began) and signed in again, in turn: no
    // session hears an event in between, whatever socket still holds the channel.
    std::vector<std::pair<qint64, qint64>> sessionGaps; // [signed out, signed in again or -1)
    [[nodiscard]] bool noSessionAt(qint64 atNs) const
    {
        for (const auto &[from, to] : sessionGaps)
            if (atNs >= from && (to < 0 || atNs < to))
                return true;
        return false;
    }
    // The reads of the active store's pending list that tell the orders the program had not
    // heard: each time the session settles on a store (the start, a switch, a sign-in again)
    // and each reconnection. The first of a store counts all it lists as heard; so the read
    // that tells an order is the first of its store after its placing, if one came before it.
    [[nodiscard]] std::optional<qint64> readTelling(int store, qint64 placedNs) const
    {
        std::vector<std::pair<qint64, std::optional<qint64>>> reads = activeStores;
        for (const Reconnection &r : reconnections)
            reads.emplace_back(r.atNs, r.store);
        std::sort(reads.begin(), reads.end());
        bool listedBefore = false;
        for (const auto &[atNs, s] : reads) {
            if (s != store)
                continue;
            if (atNs < placedNs)
                listedBefore = true;
            else if (listedBefore)
                return atNs;
        }
        return std::nullopt;
    }
    qint64 socketFaultUntilNs = -1;
    QString socketFault;
    std::vector<qint64> faultStartsNs; // a frame sent just before one may be cut off with its connection
    static constexpr qint64 kCutOffNs = 500000000LL; // how long before a fault a frame may be lost with it
    [[nodiscard]] QString fault() const
    {
        if (outage)
            return QStringLiteral("outage");
        if (tokenExpiredNs >= 0 && signedInAgainNs < tokenExpiredNs)
            return QStringLiteral("session ended");
        if (nowNs() < socketFaultUntilNs)
            return socketFault;
        return {};
    }
    QString ownerDoing; // the owner's action under way, if any
    int signIns = 0;
    int storeSwitches = 0;
    int sectionVisits = 0;
    std::optional<double> rssFirstHourMiB;
    // From the platform's request log, read and emptied every simulated hour.
    std::map<QString, int> statusChanges; // PATCH .../status per order path
    int seenReports = 0;
    std::map<QString, int> reportedMessages; // error reports that reached the platform, by message
};

// The heap in use (every arena), in MiB: what the process holds, apart from freed memory the
// allocator keeps.
double heapInUseMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The resident set's anonymous and file-backed parts, in MiB (/proc/self/status): pages of
// the libraries and fonts in use count in the second.
std::pair<double, double> residentAnonFileMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {0, 0};
    double anon = 0;
    double file = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "RssAnon:")
            anon = fields[1].toDouble() / 1024.0;
        else if (fields[0] == "RssFile:" || fields[0] == "RssShmem:")
            file += fields[1].toDouble() / 1024.0;
    }
    return {anon, file};
}

double residentMiBNow()
{
    const std::optional<qint64> kib = residentKiB();
    return kib ? double(*kib) / 1024.0 : 0;
}

// CPU time of each of this process's threads (name -> ms), the simulator's apart.
std::map<QString, double> threadCpuMs(const QSet<QString> &simulator)
{
    std::map<QString, double> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(id + QStringLiteral("/schedstat")));
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = simulator.contains(id) ? QStringLiteral("(simulator)") : QString::fromLatin1(comm.readAll().trimmed());
        out[name] += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return out;
}

// CPU time of this process's threads except the simulator's, in ms.
double programCpuMs(const QSet<QString> &excluded)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    double total = 0;
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (excluded.contains(id))
            continue;
        QFile stat(tasks.filePath(id + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
}

// How long the main thread has waited, runnable, for a CPU (ms): the machine's share of a delay.
double mainThreadRunQueueMs()
{
    QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(getpid()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toDouble() / 1e6;
}

QString runTool(const QString &program, const QStringList &arguments)
{
    const BenchOwnWork own;
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// The allocator's arenas: the memory each holds from the system (KiB), in glibc's order.
std::vector<qint64> arenaKiB()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return {};
    malloc_info(0, out);
    std::fclose(out);
    const QString xml = QString::fromLatin1(text, qsizetype(size));
    std::free(text);
    std::vector<qint64> arenas;
    // Each <heap> ends with its <system type="current" size="..."/>; the last one is the total.
    static const QRegularExpression current(QStringLiteral("<system type=\"current\" size=\"(\\d+)\"/>"));
    for (auto it = current.globalMatch(xml); it.hasNext();)
        arenas.push_back(it.next().captured(1).toLongLong() / 1024);
    if (!arenas.empty())
        arenas.pop_back();
    return arenas;
}

// Job ids the print server holds per queue; its history keeps the last 500 jobs only, so
// they are gathered as the day goes.
void collectJobs(std::map<QString, std::set<int>> &jobs)
{
    const QString out = runTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")});
    static const QRegularExpression line(QStringLiteral("^(\\w+)-(\\d+)\\s"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        jobs[m.captured(1)].insert(m.captured(2).toInt());
    }
}

int queueJobs(const QString &queue, const char *which)
{
    const QString out = runTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QString::fromLatin1(which), QStringLiteral("-o"), queue});
    int n = 0;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(queue + u'-'))
            ++n;
    return n;
}

// ---- the program -----------------------------------------------------------------------------

struct Program {
    QTemporaryDir dir;
    OrderBannerHost banner;
    std::unique_ptr<AppWindow> window = std::make_unique<AppWindow>();
    std::unique_ptr<Startup> startup;

    // `speed`: simulated seconds per real second, so that the program's own day-long rhythms
    // (the allocator's trim) keep their place in the compressed day.
    Program(quint16 port, const QString &token, double speed)
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppConfig config;
        config.apiHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
        config.socketUrl = QStringLiteral("ws://127.0.0.1:%1/app/").arg(port);
        config.socketAppKey = QString::fromLatin1(owner_sim::kDefaultAppKey);
        config.dataDir = dir.filePath(QStringLiteral("data"));
        config.secureStore = QStringLiteral("memory");
        AppConfig::setCurrent(config);
        WindowsOrderBanner::attachChannel(&banner);
        StartupOptions options;
        options.dependencies = test_support::preferencesIn(dir);
        options.dependencies.secureStore = [token]() -> std::unique_ptr<SecureStore> {
            auto store = std::make_unique<MemorySecureStore>();
            store->values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
            // The owner of the day saw the release notes on an earlier day.
            store->values[QString::fromLatin1(SecureWhatsNewStorage::kKey)] = ownerAppRelease().id;
            return store;
        };
        options.allocatorTrimInterval = std::chrono::milliseconds(
            std::max<qint64>(1000, qint64(double(std::chrono::milliseconds(options.allocatorTrimInterval).count()) / speed)));
        window->resize(1280, 820);
        startup = std::make_unique<Startup>(*window, sl, std::move(options));
    }
    ~Program()
    {
        WindowsOrderBanner::attachChannel(nullptr);
        window.reset();
        startup.reset();
        sl.reset();
    }

    [[nodiscard]] MyApp *app() const { return qobject_cast<MyApp *>(window->root()); }
    [[nodiscard]] QString location() const { return app() ? app()->router().location() : QString(); }
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    [[nodiscard]] ModalSurface *topSurface() const
    {
        const QList<ModalSurface *> open = ModalSurface::openSurfaces(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    // The owner's click in the window makes it the active one, as a window manager does (the
    // offscreen platform activates each window it shows, the order banner too).
    void focus() const
    {
        if (QApplication::activeWindow() != window.get()) {
            window->activateWindow();
            QApplication::setActiveWindow(window.get());
        }
    }
    [[nodiscard]] int surfaces() const { return int(ModalSurface::openSurfaces(window.get()).size()); }
    [[nodiscard]] std::optional<qint64> activeStore() const
    {
        if (!sl.isRegistered<ActiveStoreCubit>())
            return std::nullopt;
        const ActiveStoreState &s = sl.get<ActiveStoreCubit>().state();
        return s.active && !s.isSwitchLoading ? std::optional<qint64>(s.active->id) : std::nullopt;
    }
    [[nodiscard]] bool subscribed(int store) const
    {
        WebSocketService &socket = sl.get<WebSocketService>();
        return socket.isSubscribed(WebSocketManager::channelName(QString::number(store)));
    }
};

// What the owner does, on stderr beside the program's own log.
void note(const QString &text)
{
    std::fprintf(stderr, "[owner %.1f s] %s\n", double(nowNs()) / 1e9, qPrintable(text));
}

// The owner's last tap, named for the event loop's long holds that follow it.
QString g_lastTap;
// With BENCH_DAY_HOLDS set, each tap, long hold and slow banner goes to stderr.
const bool g_traceHolds = qEnvironmentVariableIsSet("BENCH_DAY_HOLDS");

// Now on the monotonic clock, in seconds, for matching with a profiler's samples.
double monotonicS(qint64 ns)
{
    return double(g_clock.msecsSinceReference()) / 1e3 + double(ns) / 1e9;
}

void click(QAbstractButton *button)
{
    if (!button)
        return;
    g_lastTap = button->objectName().isEmpty() ? QString::fromLatin1(button->metaObject()->className()) : button->objectName();
    const qint64 start = nowNs();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    if (g_traceHolds)
        std::fprintf(stderr, "tap %s %.1f ms\n", qPrintable(g_lastTap), double(nowNs() - start) / 1e6);
}

void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// ---- the owner -------------------------------------------------------------------------------

class Owner {
public:
    Owner(Program &program, Day &day, std::mt19937 &random)
        : _p(program)
        , _day(day)
        , _random(random)
    {
    }

    // Notices a snack bar the program shows (a print failure names its printer there).
    void lookAtSnacks()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            QWidget *bar = MySnackBar::current(top);
            if (!bar || _day.snacks.contains(bar))
                continue;
            auto *label = bar->findChild<QLabel *>(QStringLiteral("snack-bar-message"));
            if (!label)
                continue;
            _day.snacks.insert(bar);
            _day.snackTexts.append(label->text());
            if (top != _p.window.get())
                _day.snacksElsewhere.append(QStringLiteral("%1 «%2»").arg(QString::fromLatin1(top->metaObject()->className()), label->text()));
        }
    }

    [[nodiscard]] bool onLoginPage() const { return _p.find<QLineEdit>(QStringLiteral("login-phone")) != nullptr
                                                   && _p.location().startsWith(QLatin1String("/login")); }

    // The platform ended the session: the owner types the phone number and the code again.
    bool signInAgain(const QString &code)
    {
        _p.focus();
        auto *phone = _p.find<QLineEdit>(QStringLiteral("login-phone"));
        if (!phone)
            return false;
        phone->setFocus();
        phone->clear();
        typeText(phone, QStringLiteral("09121234567"));
        QTest::keyClick(phone, Qt::Key_Return);
        if (!waitFor([this] { return _p.find<QLineEdit>(QStringLiteral("otp-code")) != nullptr; }, 10000))
            return false;
        QPointer<QLineEdit> input = _p.find<QLineEdit>(QStringLiteral("otp-code"));
        idle(200);
        if (!input)
            return false;
        typeText(input, code);
        const bool back = waitFor([this] { return _p.location() == QLatin1String("/orders") && _p.activeStore(); }, 20000);
        note(QStringLiteral("signed in again: %1").arg(back ? "yes" : "no"));
        if (back) {
            ++_day.signIns;
            _day.signedInAgainNs = nowNs();
        }
        return back;
    }

    bool goToOrders()
    {
        if (_p.location() != QLatin1String("/orders"))
            click(_p.find<QPushButton>(QStringLiteral("navigation-orders")));
        if (!waitFor([this] { return _p.location() == QLatin1String("/orders") && _p.find<OrdersScreen>(QStringLiteral("orders-screen")); }, 5000))
            return false;
        if (auto *page = _p.find<OrdersScreen>(QStringLiteral("orders-screen")); page->currentTab() != 0)
            click(page->findChild<QPushButton *>(QStringLiteral("orders-tab-pending")));
        return waitFor([this] {
            auto *page = _p.find<OrdersScreen>(QStringLiteral("orders-screen"));
            return page && page->currentTab() == 0 && page->gate() == OrdersScreen::Gate::orders;
        }, 5000);
    }

    // Every section of the side bar once, then back to the orders.
    bool visitSections()
    {
        _p.focus();
        _day.ownerDoing = QStringLiteral("visiting the sections");
        const bool done = _visitSections();
        _day.ownerDoing.clear();
        return done;
    }
    bool _visitSections()
    {
        static const char *const routes[] = {"dashboard", "products", "promotions", "comments", "support", "settings", "orders"};
        for (const char *route : routes) {
            auto *tile = _p.find<QPushButton>(QStringLiteral("navigation-") + QString::fromLatin1(route));
            if (!tile)
                return false;
            click(tile);
            const QString path = QStringLiteral("/") + QString::fromLatin1(route);
            if (!waitFor([this, &path] { return _p.location().startsWith(path); }, 5000))
                return false;
            idle(150);
            // The products page shows its guide to the quick price once, over the whole
            // window and taking every tap until it is answered: the owner closes it.
            if (auto *dismiss = _p.find<QPushButton>(QStringLiteral("dismiss-quick-price-guide")); dismiss && dismiss->isVisible()) {
                click(dismiss);
                idle(100);
            }
            ++_day.sectionVisits;
        }
        return goToOrders();
    }

    bool switchStore(int to)
    {
        _p.focus();
        auto *card = _p.find<QPushButton>(QStringLiteral("store-identity-card"));
        if (!card)
            return false;
        click(card);
        QPointer<QPushButton> row;
        if (!waitFor([&] { return (row = _p.find<QPushButton>(QStringLiteral("switch-store-%1").arg(to))) != nullptr; }, 5000))
            return false;
        idle(200);
        if (!row)
            return false;
        click(row);
        const bool done = waitFor([this, to] { return _p.activeStore() == to && _p.surfaces() == 0; }, 15000);
        note(QStringLiteral("switch to store %1: %2").arg(to).arg(done ? "done" : "failed"));
        if (done)
            ++_day.storeSwitches;
        return done && goToOrders();
    }

    // Opens the order from its card and confirms it with minutes, or rejects it with a reason.
    // False when the order could not be decided (its problem is noted).
    bool decide(Placed &order)
    {
        _p.focus();
        _day.ownerDoing = QStringLiteral("deciding an order");
        const bool done = _decide(order);
        _day.ownerDoing.clear();
        note(QStringLiteral("%1 %2: %3").arg(order.plan == Plan::confirm ? QStringLiteral("confirm") : QStringLiteral("reject"), order.key,
                                             done ? QStringLiteral("done") : order.problem));
        return done;
    }

private:
    bool _decide(Placed &order)
    {
        order.problem.clear();
        if (!goToOrders()) {
            order.problem = QStringLiteral("the orders page did not open");
            return false;
        }
        // The page is found anew at every look: a store switch or a new sign-in builds it again.
        auto currentList = [this]() -> OrderListView * {
            auto *page = _p.find<OrdersScreen>(QStringLiteral("orders-screen"));
            return page && page->tab(0) ? page->tab(0)->list() : nullptr;
        };
        const QString key = orderKey(order.source, order.id);
        auto row = [&currentList, &key]() -> int {
            OrderListView *list = currentList();
            if (!list)
                return -1;
            const OrderList &orders = list->model()->list();
            for (int i = 0; i < int(orders->size()); ++i)
                if (orderKey(orders->at(i).source, orders->at(i).id) == key)
                    return i;
            return -1;
        };
        if (!waitFor([&] { return row() >= 0; }, 20000)) {
            order.problem = QStringLiteral("never listed");
            return false;
        }
        order.listed = true;
        // The list makes cards for the rows in view only: the owner scrolls to the order.
        QPointer<QWidget> card;
        auto cardInView = [&] {
            OrderListView *list = currentList();
            card = list ? list->cardFor(key) : nullptr;
            return card && card->isVisible();
        };
        if (!cardInView()) {
            if (OrderListView *list = currentList())
                list->verticalScrollBar()->setValue(0);
            while (!waitFor(cardInView, 300)) {
                OrderListView *list = currentList();
                QScrollBar *bar = list ? list->verticalScrollBar() : nullptr;
                if (!bar || bar->value() >= bar->maximum())
                    break;
                bar->setValue(bar->value() + bar->pageStep());
            }
        }
        if (!cardInView()) {
            order.problem = QStringLiteral("listed, but no card when scrolled to");
            return false;
        }
        auto *details = card->findChild<QPushButton *>(QStringLiteral("order-details-button"));
        if (!details) {
            order.problem = QStringLiteral("card without a details button");
            return false;
        }
        click(details);
        QPointer<LiveOrderBuilder> live;
        if (!waitFor([&] {
                ModalSurface *s = _p.topSurface();
                live = s ? qobject_cast<LiveOrderBuilder *>(s->content()) : nullptr;
                // The body is built over a few turns: the owner reads it whole (its note to
                // tick among it) before acting.
                return live && live->shell() && live->shell()->isBodyComplete()
                       && live->findChild<QPushButton *>(QStringLiteral("confirm-order-button"));
            }, 10000)) {
            order.problem = QStringLiteral("the details did not open with their actions");
            closeSurfaces();
            return false;
        }
        idle(std::uniform_int_distribution<int>(80, 300)(_random));
        if (!live) {
            order.problem = QStringLiteral("the details closed before the owner acted");
            closeSurfaces();
            return false;
        }
        if (auto *note = live->findChild<QAbstractButton *>(QStringLiteral("description-acknowledgement-check")))
            if (note->isVisible() && !note->isChecked())
                click(note);
        if (order.plan == Plan::confirm) {
            QList<QPushButton *> chips;
            for (QPushButton *b : live->findChildren<QPushButton *>())
                if (b->objectName().startsWith(QLatin1String("minutes-chip-")) && b->isEnabled())
                    chips.append(b);
            if (!chips.isEmpty())
                click(chips.at(std::uniform_int_distribution<int>(0, int(chips.size()) - 1)(_random)));
            const qint64 clickedAt = nowNs();
            click(live->findChild<QPushButton *>(QStringLiteral("confirm-order-button")));
            if (!waitFor([&] { return _p.surfaces() == 0 || refused(order, clickedAt); }, 15000) || !accepted(order, clickedAt)) {
                lookAtSnacks();
                if (order.problem.isEmpty())
                    order.problem = QStringLiteral("the confirmation did not close the details") + stillShown(live);
                closeSurfaces();
                return false;
            }
            order.confirmed = true;
        } else {
            click(live->findChild<QPushButton *>(QStringLiteral("reject-order-button")));
            QPointer<QAbstractButton> reason;
            static const int reasons[] = {1, 3, 5}; // the platform's reason ids
            const QString reasonName = QStringLiteral("reject-reason-%1").arg(reasons[std::uniform_int_distribution<int>(0, 2)(_random)]);
            if (!waitFor([&] {
                    ModalSurface *s = _p.surfaces() == 2 ? _p.topSurface() : nullptr;
                    reason = s ? s->content()->findChild<QAbstractButton *>(reasonName) : nullptr;
                    return reason != nullptr;
                }, 5000)) {
                order.problem = QStringLiteral("the reject sheet did not open");
                closeSurfaces();
                return false;
            }
            idle(350); // the sheet's entrance
            ModalSurface *sheet = _p.surfaces() == 2 ? _p.topSurface() : nullptr;
            if (!reason || !sheet) {
                order.problem = QStringLiteral("the reject sheet closed before the owner chose");
                closeSurfaces();
                return false;
            }
            click(reason);
            const qint64 clickedAt = nowNs();
            click(sheet->content()->findChild<QPushButton *>(QStringLiteral("reject-sheet-submit")));
            if (!waitFor([&] { return _p.surfaces() == 0 || refused(order, clickedAt); }, 15000) || !accepted(order, clickedAt)) {
                lookAtSnacks();
                if (order.problem.isEmpty())
                    order.problem = QStringLiteral("the rejection did not close the details");
                closeSurfaces();
                return false;
            }
        }
        order.decided = true;
        order.decidedNs = nowNs();
        return true;
    }

    // The status change sent since then came back refused or not at all (a fault under way):
    // the details stay open with the failure, and the owner tries again later.
    bool refused(const Placed &order, qint64 since) const
    {
        const QString path = QStringLiteral("/orders/%1/status").arg(order.id);
        for (auto it = _day.answers.rbegin(); it != _day.answers.rend() && it->atNs >= since; ++it)
            if (it->method == "PATCH" && it->path.endsWith(path))
                return it->status != 200;
        return false;
    }

    // What the details still show when they did not close, for the problem's text.
    static QString stillShown(const QPointer<LiveOrderBuilder> &live)
    {
        if (!live || !live->shell())
            return {};
        if (live->shell()->showsDescriptionError())
            return QStringLiteral(" (they ask for the note to be ticked)");
        return QStringLiteral(" (they still show the order)");
    }

    // The platform took the status change sent since then (the details also close when the
    // session ends under them).
    bool accepted(Placed &order, qint64 since)
    {
        const QString path = QStringLiteral("/orders/%1/status").arg(order.id);
        for (auto it = _day.answers.rbegin(); it != _day.answers.rend() && it->atNs >= since; ++it)
            if (it->method == "PATCH" && it->path.endsWith(path)) {
                if (it->status == 200)
                    return true;
                order.problem = QStringLiteral("the status change was answered %1").arg(it->status);
                return false;
            }
        order.problem = QStringLiteral("the details closed without a status change");
        return false;
    }

    void closeSurfaces()
    {
        while (ModalSurface *s = _p.topSurface()) {
            s->done();
            if (!waitFor([this, s] { return _p.topSurface() != s; }, 3000))
                break;
        }
    }

    Program &_p;
    Day &_day;
    std::mt19937 &_random;
};

// ---- the schedule ----------------------------------------------------------------------------

struct Arrival {
    double simSeconds = 0; // from the start of the day
    int store = 101;
    QString source = QStringLiteral("online");
    bool preOrder = false;
    bool upcoming = false;
    bool inBurst = false;
    Plan plan = Plan::confirm;
};

std::vector<Arrival> makeArrivals(std::mt19937 &random, double hours, double perHour, double speed)
{
    std::vector<Arrival> out;
    std::exponential_distribution<double> gap(perHour / 3600.0);
    std::uniform_real_distribution<double> unit(0, 1);
    double t = 60;
    const double end = hours * 3600 - 120;
    while (t < end) {
        // Now and then several orders at once (a lunch rush): 3 to 4 within one second.
        const int burst = unit(random) < 0.08 ? std::uniform_int_distribution<int>(3, 4)(random) : 1;
        for (int i = 0; i < burst; ++i) {
            Arrival a;
            a.simSeconds = t + i * 0.25 * speed; // a quarter of a real second apart
            a.store = unit(random) < 0.6 ? 101 : 102;
            a.source = unit(random) < 0.2 ? QStringLiteral("phone") : QStringLiteral("online");
            if (a.source == QLatin1String("online") && unit(random) < 0.08) {
                a.preOrder = true;
                a.upcoming = unit(random) < 0.5;
            }
            a.plan = unit(random) < 0.18 ? Plan::reject : Plan::confirm;
            a.inBurst = burst > 1;
            out.push_back(a);
        }
        t += std::max(20.0, gap(random));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Velmora Owner"));
    app.setOrganizationName(QStringLiteral("Velmora"));
    applyAppTheme(app);
    g_clock.start();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("hours"), QStringLiteral("Simulated hours of the day, at least 2."), QStringLiteral("H"),
                        QStringLiteral("12")});
    parser.addOption({QStringLiteral("hour-seconds"), QStringLiteral("Seconds of the day's clock per simulated hour."), QStringLiteral("S"),
                      QStringLiteral("25")});
    parser.addOption({QStringLiteral("orders-per-hour"), QStringLiteral("Mean orders per simulated hour."), QStringLiteral("N"),
                      QStringLiteral("14")});
    parser.addOption({QStringLiteral("outage-seconds"), QStringLiteral("Seconds of the day's clock the platform is unreachable."), QStringLiteral("S"),
                      QStringLiteral("30")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the day's random choices."), QStringLiteral("N"), QStringLiteral("1")});
    parser.process(app);
    // In a shorter day the faults overlap: the store switch would fall in the ended session.
    const double hours = std::max(2.0, parser.value(QStringLiteral("hours")).toDouble());
    const double hourSeconds = std::max(5.0, parser.value(QStringLiteral("hour-seconds")).toDouble());
    const double perHour = std::max(1.0, parser.value(QStringLiteral("orders-per-hour")).toDouble());
    const int outageSeconds = std::max(3, parser.value(QStringLiteral("outage-seconds")).toInt());
    const unsigned seed = parser.value(QStringLiteral("seed")).toUInt();
    const double speed = 3600.0 / hourSeconds; // simulated seconds per real second
    auto realMs = [speed](double simSeconds) { return qint64(simSeconds / speed * 1000.0); };

    if (qEnvironmentVariable("VELMORA_TEST_CUPS") != QLatin1String("1") || !qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK")) {
        std::fprintf(stderr, "bench_day: needs the private print and sound servers: run it through "
                             "tests/support/pulse-run.sh and tests/printing/cups-run.sh\n");
        return qEnvironmentVariableIsSet("CI") ? 2 : 77; // CTest counts 77 as skipped
    }
    g_previousHandler = qInstallMessageHandler(recordMessage);

    // The simulator; the program's settings point at it (the control calls below go to its thread).
    owner_sim::Options simOptions;
    SimHost sim(simOptions);
    if (sim.port() == 0) {
        std::fprintf(stderr, "bench_day: the simulator did not start\n");
        return 2;
    }
    QSet<QString> simThreads;
    {
        QString tid;
        sim.run([&tid](owner_sim::Simulator *&) { tid = QString::number(gettid()); });
        simThreads.insert(tid);
        g_day.start(tid);
    }
    const QString token = sim.get<QString>([](owner_sim::Simulator &s) { return s.signIn(); });
    const QString otp = sim.get<QString>([](owner_sim::Simulator &s) { return s.otpCode(); });

    std::mt19937 random(seed);
    Day day;
    auto program = std::make_unique<Program>(sim.port(), token, speed);
    Program &p = *program;

    // The printers, as the owner set them up: the kitchen with 2 copies, the counter with 1.
    runTool(QStringLiteral("cupsaccept"), {QStringLiteral("Closed")});
    QCoro::waitFor(p.startup->run());
    if (!waitFor([&p] { return p.location() == QLatin1String("/orders") && p.activeStore() == 101 && p.subscribed(101) && p.subscribed(102); },
                 20000)) {
        std::fprintf(stderr, "bench_day: the program did not reach the orders with both stores subscribed\n");
        return 2;
    }
    // The owner works in the program's window: it is the active one.
    p.window->activateWindow();
    QApplication::setActiveWindow(p.window.get());
    PrintersCubit &printers = sl.get<PrintersCubit>();
    const QString kitchen = QStringLiteral("آشپزخانه");
    const QString counter = QStringLiteral("صندوق");
    QCoro::waitFor(printers.addPrinter(QStringLiteral("Kitchen"), PrintProfile{PaperSize::mm80, PrintTemplate::full, PrintRotation::portrait, 2},
                                       kitchen, false));
    QCoro::waitFor(printers.addPrinter(QStringLiteral("Closed"), PrintProfile{PaperSize::mm80, PrintTemplate::compact, PrintRotation::portrait, 1},
                                       counter, false));
    QCoro::waitFor(printers.toggleAutoPrint(true));
    // The platform's side of the day, read and forgotten hour by hour so that its logs do
    // not grow in this process's memory.
    std::map<QString, std::set<int>> jobs;
    collectJobs(jobs);
    const std::set<int> kitchenBeforeIds = jobs[QStringLiteral("Kitchen")];
    const std::set<int> counterBeforeIds = jobs[QStringLiteral("Closed")];
    auto drainSimLog = [&sim, &day, &jobs] {
        const BenchOwnWork own;
        collectJobs(jobs);
        QList<owner_sim::LoggedRequest> requests;
        sim.run([&requests](owner_sim::Simulator *&s) {
            requests = s->requestLog();
            s->clearRequestLog();
            s->clearFrameLog();
        });
        for (const owner_sim::LoggedRequest &r : std::as_const(requests)) {
            if (r.method == "PATCH" && r.path.endsWith(QLatin1String("/status")))
                ++day.statusChanges[r.path];
            if (r.method == "POST" && r.path.endsWith(QLatin1String("/seen")))
                ++day.seenReports;
            if (r.method == "POST" && r.path.endsWith(QLatin1String("/v4/log"))) {
                const Json body = Json::parse(r.body.toStdString(), nullptr, false);
                if (body.is_object() && body.value("level", "") == "error")
                    ++day.reportedMessages[QString::fromStdString(body.value("message", ""))];
            }
        }
    };
    drainSimLog();
    // Each failed printer of a job is one error line of the program's log, which a release
    // build does not write; there it is counted from the reports the platform received
    // (one made while the platform is away is lost with it).
    auto printFailures = [&day](const QString &printer) {
        const QString message = QStringLiteral("Printing the order on \"%1\" failed").arg(printer);
        return sl.get<ConsoleLogger>().isEnabled() ? logLinesWith(message) : day.reportedMessages[message];
    };

    // What reached the owner.
    QObject::connect(&sl.get<AudioService>().alertPlayer(), &SoundPlayer::started, [&day] { ++day.sounds; });
    bool outageEnded = false;
    QObject busListener;
    RealtimeUIEvents::listen(&busListener, [&day, &p, &outageEnded](const RealtimeUIEvent &e) {
        const bool reconnected = e.type == RealtimeUIEventType::refreshOrders && e.data
                                 && e.data->value("reason", std::string()) == "reconnected";
        if (!reconnected)
            return;
        day.reconnections.push_back({nowNs(), p.activeStore()});
        if (outageEnded && !day.sessionOverInOutage && !day.reconnectedAfterOutage) {
            day.reconnectedAfterOutage = true;
            day.storeAtReconnect = day.reconnections.back().store;
        }
    });
    day.activeStores.push_back({nowNs(), p.activeStore()});
    QObject::connect(&sl.get<AuthSession>(), &AuthSession::changed, &busListener, [&day] {
        const bool signedIn = sl.get<AuthSession>().hasToken();
        const bool inGap = !day.sessionGaps.empty() && day.sessionGaps.back().second < 0;
        if (!signedIn && !inGap) {
            day.sessionGaps.emplace_back(nowNs(), -1);
            day.faultStartsNs.push_back(nowNs()); // an event sent just before may reach no session
        } else if (signedIn && inGap) {
            day.sessionGaps.back().second = nowNs();
        }
    });
    QObject::connect(&sl.get<ActiveStoreCubit>(), &CubitBase::changed, &busListener, [&day, &p] {
        if (const std::optional<qint64> store = p.activeStore(); store != day.activeStores.back().second)
            day.activeStores.push_back({nowNs(), store});
    });
    QObject::connect(&p.banner, &OrderBannerHost::bannerShown, [&day](const QString &orderId) {
        ++day.bannersShown;
        if (++day.banners[orderId] == 1)
            day.firstBannerNs[orderId] = nowNs();
    });
    QObject::connect(&sl.get<QNetworkAccessManager>(), &QNetworkAccessManager::finished, [&day](QNetworkReply *reply) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray method;
        switch (reply->operation()) {
        case QNetworkAccessManager::GetOperation: method = "GET"; break;
        case QNetworkAccessManager::PostOperation: method = "POST"; break;
        case QNetworkAccessManager::PutOperation: method = "PUT"; break;
        case QNetworkAccessManager::DeleteOperation: method = "DELETE"; break;
        default: method = reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        }
        day.answers.push_back({method, reply->url().path(), status, nowNs()});
        // What follows an ended session (the program signs out and shows the sign-in) is no
        // tap of the owner's.
        if (status == 401)
            g_lastTap = QStringLiteral("answer-401");
    });

    Owner owner(p, day, random);
    // A look every 2 ms: which orders pass through the program's print queue (a job stays
    // first in it while its receipts are built and handed over, far longer than that), and
    // the event loop's long holds (a look that came more than 30 ms late) with the owner's
    // last tap.
    struct Hold {
        qint64 startNs;
        double ms;
        double cpuMs; // of the program's thread meanwhile
        QString afterTap;
    };
    std::vector<Hold> holds;
    std::set<QString> queuedOrders;
    qint64 lastLookNs = nowNs();
    qint64 ownAtLastLook = g_benchOwnNs;
    qint64 cpuAtLastLook = threadCpuNs();
    qint64 ownCpuAtLastLook = g_benchOwnCpuNs;
    StallDetector stall(30000);
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        stall.turned();
        if (const std::shared_ptr<PrintJob> job = sl.get<PrintQueue>().peek())
            queuedOrders.insert(orderKey(job->order.source, job->order.id));
        const qint64 now = nowNs();
        const qint64 cpu = threadCpuNs();
        const double late = double(now - lastLookNs - (g_benchOwnNs - ownAtLastLook)) / 1e6 - 2;
        if (late > 30)
            holds.push_back({lastLookNs + 2000000, late, double(cpu - cpuAtLastLook - (g_benchOwnCpuNs - ownCpuAtLastLook)) / 1e6, g_lastTap});
        lastLookNs = now;
        ownAtLastLook = g_benchOwnNs;
        cpuAtLastLook = cpu;
        ownCpuAtLastLook = g_benchOwnCpuNs;
    });
    watch.start(2);

    // ---- the day's events ------------------------------------------------------------------
    std::vector<Arrival> arrivals = makeArrivals(random, hours, perHour, speed);
    const double daySeconds = hours * 3600;
    // Faults at fixed parts of the day, so that a short day has every one of them.
    const double expireAt = daySeconds * 0.42;
    const double outageAt = daySeconds * 0.62;
    const double refuseFrom = daySeconds * 0.25;
    // An hour, ending before the outage on a short day (a report of a failure is lost with
    // the platform away).
    const double refuseUntil = refuseFrom + std::min(3600.0, daySeconds * 0.3);
    const double switchAt = daySeconds * 0.5;
    const bool shortDay = hours < 6;
    const std::vector<std::pair<double, int>> closes =
        shortDay ? std::vector<std::pair<double, int>>{{daySeconds * 0.12, 4200}, {daySeconds * 0.85, 4009}}
                 : std::vector<std::pair<double, int>>{{daySeconds * 0.12, 4200}, {daySeconds * 0.33, 4100},
                                                       {daySeconds * 0.71, 4009}, {daySeconds * 0.88, 4001}};
    const std::vector<double> drops = shortDay ? std::vector<double>{daySeconds * 0.3}
                                               : std::vector<double>{daySeconds * 0.2, daySeconds * 0.55, daySeconds * 0.8};
    std::vector<double> sectionRounds;
    for (double h = 0.5; h < hours; h += std::max(1.0, hours / 4))
        sectionRounds.push_back(h * 3600);

    const qint64 dayStart = nowNs();
    const qint64 dayClockStart = dayNs();
    const qint64 waitedBefore = g_day.waitedNs();
    // Simulated seconds since the day began, on the day's clock.
    auto simNow = [&] { return double(dayNs() - dayClockStart) / 1e9 * speed; };
    // The moment of the day's clock a simulated second of the day falls on.
    auto dayAt = [&](double simSeconds) { return dayClockStart + realMs(simSeconds) * 1000000; };
    std::vector<size_t> waiting; // orders placed, not yet decided by the owner

    auto place = [&](const Arrival &a) {
        Placed o;
        o.store = a.store;
        o.source = a.source;
        o.preOrder = a.preOrder;
        o.upcoming = a.upcoming;
        o.plan = a.plan;
        o.inBurst = a.inBurst;
        o.ownerDoing = day.ownerDoing;
        o.during = day.fault();
        Json overrides = Json::object();
        if (a.preOrder) {
            // Preparation later today (silent until then) or already started (alerted).
            const QDateTime at = QDateTime::currentDateTime().addSecs(a.upcoming ? 3 * 3600 : -600);
            overrides["delivery_method"] = "pre_order";
            overrides["preparation_starts_at"] = at.toString(Qt::ISODate).toStdString();
        }
        Json placed;
        bool delivered = false;
        qint64 at = 0;
        sim.run([&](owner_sim::Simulator *&s) {
            const QString channel = QStringLiteral("private-orders.%1").arg(a.store);
            delivered = s->channelsOf().contains(channel);
            at = nowNs();
            placed = s->placeOrder(a.store, overrides, a.source);
        });
        if (!placed.is_object()) {
            std::fprintf(stderr, "bench_day: the simulator placed no order\n");
            return;
        }
        o.id = QString::number(placed["id"].get<qint64>());
        o.key = QStringLiteral("%1:%2:%3").arg(a.store).arg(a.source, o.id);
        o.placedNs = at;
        o.placedSimSeconds = simNow();
        o.delivered = delivered;
        day.orders.push_back(o);
        waiting.push_back(day.orders.size() - 1);
    };

    DaySchedule events;
    for (const Arrival &a : arrivals)
        events.at(dayAt(a.simSeconds), [&place, a] { place(a); });
    for (const auto &[at, code] : closes)
        events.at(dayAt(at), [&sim, &day, code = code] {
            day.socketFault = QStringLiteral("close %1").arg(code);
            day.socketFaultUntilNs = nowNs() + 4000000000LL;
            day.faultStartsNs.push_back(nowNs());
            sim.run([code](owner_sim::Simulator *&s) { s->closeAllSockets(code, QStringLiteral("bench")); });
        });
    for (double at : drops)
        events.at(dayAt(at), [&sim, &day] {
            day.socketFault = QStringLiteral("TCP drop");
            day.socketFaultUntilNs = nowNs() + 4000000000LL;
            day.faultStartsNs.push_back(nowNs());
            sim.run([](owner_sim::Simulator *&s) { s->dropAllSockets(); });
        });
    events.at(dayAt(refuseFrom), [] { runTool(QStringLiteral("cupsreject"), {QStringLiteral("Closed")}); });
    events.at(dayAt(refuseUntil), [] { runTool(QStringLiteral("cupsaccept"), {QStringLiteral("Closed")}); });
    events.at(dayAt(expireAt), [&sim, &day] {
        day.tokenExpiredNs = nowNs();
        sim.run([](owner_sim::Simulator *&s) { s->expireToken(); });
    });
    bool outageOver = false;
    events.at(dayAt(outageAt), [&, outageSeconds] {
        day.outage = true;
        day.sessionOverInOutage = day.tokenExpiredNs >= 0 && day.signedInAgainNs < day.tokenExpiredNs;
        day.faultStartsNs.push_back(nowNs());
        sim.stop();
        // Three orders while the platform is away; then it comes back on the same port.
        for (int i = 1; i <= 3; ++i) {
            Arrival a;
            a.store = i == 2 ? 102 : 101;
            events.after(qint64(outageSeconds) * 1000 * i / 4, [&place, a] { place(a); });
        }
        events.after(qint64(outageSeconds) * 1000, [&] {
            if (!sim.restart())
                std::fprintf(stderr, "bench_day: the simulator did not come back on its port\n");
            day.outage = false;
            day.sessionOverInOutage =
                day.sessionOverInOutage || (day.tokenExpiredNs >= 0 && day.signedInAgainNs < day.tokenExpiredNs);
            outageOver = true;
            outageEnded = true;
        });
    });

    // ---- the owner's day -------------------------------------------------------------------
    const qint64 firstHourEnd = dayAt(3600);
    const qint64 dayEnd = dayAt(daySeconds);
    const double cpuStart = programCpuMs(simThreads);
    const double runQueueStart = mainThreadRunQueueMs();
    size_t nextRound = 0;
    bool switched = false;
    std::uniform_real_distribution<double> thinking(60, 300); // simulated seconds before the owner acts
    std::map<size_t, double> actAt;
    std::map<size_t, int> attempts;

    auto ownerStep = [&](bool closing) {
        owner.lookAtSnacks();
        if (owner.onLoginPage()) {
            if (!owner.signInAgain(otp))
                idle(200);
            return;
        }
        if (!closing && nextRound < sectionRounds.size() && simNow() >= sectionRounds[nextRound]) {
            ++nextRound;
            owner.visitSections();
            return;
        }
        if (!closing && !switched && simNow() >= switchAt) {
            switched = true;
            owner.switchStore(102);
            return;
        }
        const std::optional<qint64> active = p.activeStore();
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            Placed &o = day.orders[*it];
            if (!active || o.store != *active)
                continue;
            auto [slot, fresh] = actAt.try_emplace(*it, o.placedSimSeconds + thinking(random));
            if (!closing && simNow() < slot->second)
                continue;
            const size_t index = *it;
            waiting.erase(it);
            // A failed try is tried again a simulated minute later, three times at most (the
            // page may have been reloading after a fault); a try the platform's outage or the
            // ended session refused does not count, as the owner tries again once it is back.
            // The problem of the last try stays.
            const bool faultBefore = !day.fault().isEmpty();
            if (!owner.decide(day.orders[index])) {
                const bool underFault = faultBefore || !day.fault().isEmpty();
                if (underFault || ++attempts[index] < 3) {
                    waiting.push_back(index);
                    actAt[index] = simNow() + 60;
                }
                idle(300);
            }
            return;
        }
        idle(50);
    };

    int drainedHours = 0;
    std::vector<double> hourlyMiB;
    std::vector<double> hourlyTrimmedMiB;
    std::vector<std::pair<double, double>> hourlyAnonFileMiB;
    std::vector<qint64> arenasFirstHour;
    std::vector<double> hourlyHeapMiB;
    std::vector<double> hourlySimKiB; // the platform's data as JSON text
    std::vector<int> hourlyQueue; // print jobs waiting in the program's queue
    while (dayNs() < dayEnd) {
        ownerStep(false);
        if (int(simNow() / 3600) > drainedHours) {
            const BenchOwnWork own;
            ++drainedHours;
            drainSimLog();
            hourlyMiB.push_back(residentMiBNow());
            // The same once the allocator's free pages are returned, as the program itself does
            // every 10 simulated minutes: the hour's figure without the phase of that beat.
            malloc_trim(0);
            hourlyTrimmedMiB.push_back(residentMiBNow());
            hourlyAnonFileMiB.push_back(residentAnonFileMiB());
            if (drainedHours == 1)
                arenasFirstHour = arenaKiB();
            hourlyHeapMiB.push_back(heapInUseMiB());
            hourlySimKiB.push_back(double(sim.get<Json>([](owner_sim::Simulator &s) { return s.state(); }).dump().size()) / 1024.0);
            hourlyQueue.push_back(int(sl.get<PrintQueue>().size()));
        }
        if (!day.rssFirstHourMiB && dayNs() >= firstHourEnd)
            day.rssFirstHourMiB = residentMiBNow();
    }
    // Closing time: the owner decides what is left, in both stores.
    waitFor([&] { return outageOver; }, 60000);
    // The socket comes back on its back-off; the outage orders of the store then active are
    // alerted from its pending list, which a store switch of the closing round would replace.
    if (!day.sessionOverInOutage)
        waitFor([&] { return day.reconnectedAfterOutage; }, 90000);
    waitFor([&] {
        return std::all_of(day.orders.begin(), day.orders.end(), [&](const Placed &o) {
            return o.during != QLatin1String("outage") || o.upcoming || !day.storeAtReconnect
                   || o.store != *day.storeAtReconnect || day.banners.count(o.key);
        });
    }, 10000);
    for (int store : {int(p.activeStore().value_or(102)), p.activeStore() == 101 ? 102 : 101}) {
        if (p.activeStore() != store)
            owner.switchStore(store);
        const qint64 until = dayNs() + 60LL * 1000000000LL;
        while (dayNs() < until && std::any_of(waiting.begin(), waiting.end(), [&](size_t i) { return day.orders[i].store == store; }))
            ownerStep(true);
    }
    const double cpuMs = programCpuMs(simThreads) - cpuStart;
    const double runQueueMs = mainThreadRunQueueMs() - runQueueStart;
    const double dayRealMs = double(nowNs() - dayStart) / 1e6;
    const std::map<QString, double> threadCpu = threadCpuMs(simThreads);
    const double rssEnd = residentMiBNow();
    const double heapEnd = heapInUseMiB();
    const std::vector<qint64> arenasEnd = arenaKiB();

    // The print queue works off the last confirmations, and the print server its jobs.
    const qint64 closedAt = nowNs();
    const int queuedAtClose = int(sl.get<PrintQueue>().size());
    const int confirmedCount = int(std::count_if(day.orders.begin(), day.orders.end(), [](const Placed &o) { return o.confirmed; }));
    waitFor([&] {
        owner.lookAtSnacks();
        drainSimLog();
        collectJobs(jobs);
        const int kitchenAll = int(jobs[QStringLiteral("Kitchen")].size() - kitchenBeforeIds.size());
        const int counterAll = int(jobs[QStringLiteral("Closed")].size() - counterBeforeIds.size());
        const int counterFailures = printFailures(counter);
        return kitchenAll >= 2 * confirmedCount && counterAll + counterFailures >= confirmedCount
               && queueJobs(QStringLiteral("Kitchen"), "not-completed") == 0 && queueJobs(QStringLiteral("Closed"), "not-completed") == 0;
    }, 90000, 500);
    const double drainS = double(nowNs() - closedAt) / 1e9;
    const int queuedAtEnd = int(sl.get<PrintQueue>().size());
    idle(1000);
    owner.lookAtSnacks();

    // ---- figures and checks ----------------------------------------------------------------
    bool ok = true;
    auto check = [&ok](bool holds, const char *what) {
        std::printf("  %-4s %s\n", holds ? "ok" : "FAIL", what);
        if (!holds)
            ok = false;
    };
    int placed = int(day.orders.size());
    int listed = 0, expectAlert = 0, alertedOnce = 0, alertedTwice = 0, silentUpcoming = 0, missedAlerts = 0, confirmed = 0,
        rejected = 0, notDecided = 0, lateAlerts = 0;
    QStringList problems;
    for (Placed &o : day.orders) {
        const bool sent = o.delivered;
        for (qint64 fault : day.faultStartsNs)
            if (o.delivered && fault >= o.placedNs && fault - o.placedNs < Day::kCutOffNs) {
                o.delivered = false;
                o.during = QStringLiteral("just before a fault");
            }
        // Sent to a socket that still held the channel while no session was signed in: nobody heard it.
        if (o.delivered && day.noSessionAt(o.placedNs)) {
            o.delivered = false;
            o.during = QStringLiteral("session ended");
        }
        // An order whose event reached no session (placed while the socket was away or no session
        // was signed in, or sent just before the socket or the session went) is told by the next
        // read of its store's pending list; an event sent before the fault may have alerted it first.
        if (!o.delivered && !o.upcoming)
            if (const std::optional<qint64> read = day.readTelling(o.store, o.placedNs);
                // Decided from a list the page read meanwhile, it is no news to that read.
                read && !(o.decided && o.decidedNs < *read)) {
                const auto banner = day.firstBannerNs.find(o.key);
                if (sent && banner != day.firstBannerNs.end() && banner->second < *read) {
                    o.delivered = true;
                } else {
                    o.caughtUp = true;
                    o.caughtUpFromNs = *read;
                }
            }
        const int shown = day.banners.count(o.key) ? day.banners.at(o.key) : 0;
        listed += o.listed;
        if (shown > 1) {
            ++alertedTwice;
            problems << QStringLiteral("%1 alerted %2 times").arg(o.key).arg(shown);
        }
        if (o.upcoming) {
            silentUpcoming += shown == 0;
            if (shown)
                problems << QStringLiteral("%1: an upcoming pre-order alerted").arg(o.key);
        } else if (o.delivered || o.caughtUp) {
            ++expectAlert;
            if (shown == 1)
                ++alertedOnce;
            else if (shown == 0) {
                ++missedAlerts;
                problems << QStringLiteral("%1 (placed during \"%2\") never alerted").arg(o.key, o.during);
            }
        } else if (shown) {
            ++lateAlerts;
        }
        if (!o.listed)
            problems << QStringLiteral("%1 (placed during \"%2\"): %3").arg(o.key, o.during, o.problem);
        if (o.decided) {
            (o.confirmed ? confirmed : rejected) += 1;
        } else {
            ++notDecided;
            if (o.listed)
                problems << QStringLiteral("%1 (placed during \"%2\") not decided: %3").arg(o.key, o.during, o.problem);
        }
    }
    drainSimLog();
    // The platform's final word on each order matches the owner's decision.
    const Json platform = sim.get<Json>([](owner_sim::Simulator &s) { return s.state(); });
    std::map<QString, std::string> finalStatus;
    for (const Json &o : platform.value("orders", Json::array()))
        if (o.contains("id"))
            finalStatus[QStringLiteral("%1:%2").arg(QString::fromStdString(o.value("source", std::string("online"))))
                            .arg(o["id"].get<qint64>())] = o.value("status", std::string());
    int mismatched = 0;
    for (const Placed &o : day.orders) {
        if (!o.decided)
            continue;
        const std::string status = finalStatus[o.source + u':' + o.id];
        const bool matches = o.confirmed ? (status == "accepted" || status == "sent") : status == "rejected";
        if (!matches) {
            ++mismatched;
            problems << QStringLiteral("%1 decided %2, the platform says %3").arg(o.key, o.confirmed ? "confirmed" : "rejected",
                                                                                 QString::fromStdString(status));
        }
    }
    // A status change the platform took twice; one refused for the ended session is sent again.
    std::map<QString, int> tookStatus;
    for (const Day::Answer &a : day.answers)
        if (a.method == "PATCH" && a.path.endsWith(QLatin1String("/status")) && a.status == 200)
            ++tookStatus[a.path];
    int decidedTwice = 0;
    for (const auto &[path, n] : tookStatus)
        if (n > 1) {
            ++decidedTwice;
            problems << QStringLiteral("%1 taken %2 times").arg(path).arg(n);
        }
    int notQueued = 0;
    for (const Placed &o : day.orders)
        if (o.confirmed && !queuedOrders.count(orderKey(o.source, o.id))) {
            ++notQueued;
            problems << QStringLiteral("%1 (%2%3, placed during \"%4\") confirmed, never in the print queue")
                            .arg(o.key, o.preOrder ? QStringLiteral("pre-order") : QStringLiteral("order"),
                                 o.upcoming ? QStringLiteral(", upcoming") : QString(), o.during);
        }
    int expected401 = 0, wrong4xx = 0;
    for (const Day::Answer &a : day.answers) {
        if (a.status < 400 || a.status >= 500)
            continue;
        const bool sessionOver = a.status == 401 && day.tokenExpiredNs >= 0 && a.atNs >= day.tokenExpiredNs
                                 && (day.signedInAgainNs < 0 || a.atNs <= day.signedInAgainNs);
        if (sessionOver) {
            ++expected401;
        } else {
            ++wrong4xx;
            problems << QStringLiteral("%1 %2 answered %3").arg(QString::fromLatin1(a.method), a.path).arg(a.status);
        }
    }
    collectJobs(jobs);
    const int kitchenJobs = int(jobs[QStringLiteral("Kitchen")].size() - kitchenBeforeIds.size());
    const int counterJobs = int(jobs[QStringLiteral("Closed")].size() - counterBeforeIds.size());
    const int printFailureReports = printFailures(counter);
    const int kitchenFailureReports = printFailures(kitchen);
    int counterSnacks = 0;
    for (const QString &t : std::as_const(day.snackTexts))
        counterSnacks += t.contains(counter) && t.contains(QStringLiteral("انجام نشد"));
    const int unhandled = logLinesWith(QStringLiteral("error report"));
    const int outageOrders = int(std::count_if(day.orders.begin(), day.orders.end(), [](const Placed &o) { return o.during == QLatin1String("outage"); }));
    // The orders a later read of their store's pending list told (the outage's among them): their
    // wait runs from that read, apart from the live road's.
    int caughtUp = 0, caughtUpOnce = 0, outageCaughtUp = 0, outageCaughtUpOnce = 0;
    std::vector<double> caughtUpWaitMs;
    for (const Placed &o : day.orders) {
        if (!o.caughtUp)
            continue;
        const bool outage = o.during == QLatin1String("outage");
        const bool once = day.banners.count(o.key) && day.banners.at(o.key) == 1;
        ++caughtUp;
        caughtUpOnce += once;
        outageCaughtUp += outage;
        outageCaughtUpOnce += outage && once;
        if (day.firstBannerNs.count(o.key))
            caughtUpWaitMs.push_back(double(day.firstBannerNs.at(o.key) - o.caughtUpFromNs) / 1e6);
    }
    // The live road: from the order's placing to its banner, for those whose event reached the socket.
    auto liveMs = [&day](const Placed &o) -> std::optional<double> {
        const auto banner = day.firstBannerNs.find(o.key);
        if (!o.delivered || banner == day.firstBannerNs.end())
            return std::nullopt;
        return double(banner->second - o.placedNs) / 1e6;
    };

    std::printf("\nA day at the counter: %.0f simulated hours, %.0f s of its clock per hour (x%.0f), seed %u, %.0f real s\n", hours, hourSeconds,
                speed, seed, double(nowNs() - dayStart) / 1e9);
    std::printf("machine load: %s", qPrintable(runTool(QStringLiteral("uptime"), {})));
    std::printf("the day's clock ran %.1f s; the machine's other work held the program's or the simulator's thread from a CPU "
                "for %.1f s more, which stretched the day\n",
                double(dayNs() - dayClockStart) / 1e9, double(g_day.waitedNs() - waitedBefore) / 1e9);
    std::printf("the program's thread waited %.0f ms for a CPU while runnable (%.2f%% of the day)\n", runQueueMs,
                100.0 * runQueueMs / dayRealMs);
    std::printf("orders placed %d (%d during the outage, %d upcoming pre-orders); listed %d\n", placed, outageOrders, silentUpcoming, listed);
    std::printf("alerts: %d orders whose event reached a subscribed socket or that a later read of their store's pending list told, "
                "%d alerted once, %d never, %d alerted twice or more; %d others alerted; sounds %d, banners %d\n",
                expectAlert, alertedOnce, missedAlerts, alertedTwice, lateAlerts, day.sounds, day.bannersShown);
    std::printf("caught up by reads of a pending list (%d reconnections, %d store or session changes): %d orders whose events "
                "were lost with the socket or the session, %d of them alerted once; read -> banner: median %.1f ms, p99 %.1f ms, "
                "max %.1f ms (not in the figures of placed -> banner below)\n",
                int(day.reconnections.size()), int(day.activeStores.size()), caughtUp, caughtUpOnce, percentile(caughtUpWaitMs, 0.5), percentile(caughtUpWaitMs, 0.99),
                caughtUpWaitMs.empty() ? 0.0 : *std::max_element(caughtUpWaitMs.begin(), caughtUpWaitMs.end()));
    std::printf("  of them the outage's: %d orders (store active when the socket came back: %s), %d of them alerted once\n",
                outageCaughtUp,
                day.storeAtReconnect    ? qPrintable(QString::number(*day.storeAtReconnect))
                : day.sessionOverInOutage ? "(none: the session had ended, the owner signed in again after the outage)"
                                          : "(none: no reconnection seen)",
                outageCaughtUpOnce);
    std::printf("decisions: %d confirmed, %d rejected, %d left; status requests %d, orders decided twice %d; seen reports %d\n", confirmed,
                rejected, notDecided, int(day.statusChanges.size()), decidedTwice, day.seenReports);
    std::printf("prints: kitchen (2 copies) %d jobs for %d confirmed (%d failure reports); counter %d jobs, %d failure reports, "
                "%d failure snack bars naming it\n",
                kitchenJobs, confirmed, kitchenFailureReports, counterJobs, printFailureReports, counterSnacks);
    if (queueJobs(QStringLiteral("Kitchen"), "not-completed") + queueJobs(QStringLiteral("Closed"), "not-completed") > 0)
        std::printf("print server: jobs not completed:\n%s",
                    qPrintable(runTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-l"), QStringLiteral("-o")})));
    std::printf("4xx answers: %d 401 of the expired session, %d others; sign-ins again %d; store switches %d; section visits %d\n",
                expected401, wrong4xx, day.signIns, day.storeSwitches, day.sectionVisits);
    std::printf("unhandled errors logged: %d\n", unhandled);
    std::printf("resident memory: %.1f MiB after the first simulated hour, %.1f MiB at the end (%+.1f MiB)\n",
                day.rssFirstHourMiB.value_or(0), rssEnd, rssEnd - day.rssFirstHourMiB.value_or(0));
    std::printf("resident memory at the end of each simulated hour (MiB):");
    for (double mib : hourlyMiB)
        std::printf(" %.1f", mib);
    std::printf("\n");
    std::printf("  the same once the allocator had returned its free memory (MiB):");
    for (double mib : hourlyTrimmedMiB)
        std::printf(" %.1f", mib);
    if (hourlyTrimmedMiB.size() > 1)
        std::printf(" (%+.1f MiB from the first hour to the last)", hourlyTrimmedMiB.back() - hourlyTrimmedMiB.front());
    std::printf("\n");
    std::printf("  of which anonymous / the libraries' and fonts' file pages (MiB):");
    for (const auto &[anon, file] : hourlyAnonFileMiB)
        std::printf(" %.1f/%.1f", anon, file);
    if (hourlyAnonFileMiB.size() > 1)
        std::printf(" (%+.1f / %+.1f MiB)", hourlyAnonFileMiB.back().first - hourlyAnonFileMiB.front().first,
                    hourlyAnonFileMiB.back().second - hourlyAnonFileMiB.front().second);
    std::printf("\n");
    malloc_trim(0);
    std::printf("at the end: heap in use %.1f MiB; resident %.1f MiB once the allocator has returned its free memory (malloc_trim)\n",
                heapEnd, residentMiBNow());
    std::printf("the allocator's arenas, KiB from the system after the first hour -> at the end:");
    for (size_t i = 0; i < arenasEnd.size(); ++i)
        std::printf(" %lld->%lld", qlonglong(i < arenasFirstHour.size() ? arenasFirstHour[i] : 0), qlonglong(arenasEnd[i]));
    std::printf("\n");
    std::printf("heap in use at the end of each simulated hour (MiB):");
    for (double mib : hourlyHeapMiB)
        std::printf(" %.1f", mib);
    std::printf("\nthe simulator's data at the end of each simulated hour (KiB of JSON):");
    for (double kib : hourlySimKiB)
        std::printf(" %.0f", kib);
    std::printf("\n");
    std::printf("print jobs in the program's queue at the end of each simulated hour:");
    for (int n : hourlyQueue)
        std::printf(" %d", n);
    std::printf("; %d at closing, %d after %.1f s more\n", queuedAtClose, queuedAtEnd, drainS);
    std::printf("CPU time of the program (simulator's thread excluded): %.0f ms, %.1f ms per order; by thread:", cpuMs,
                placed ? cpuMs / placed : 0.0);
    for (const auto &[name, ms] : threadCpu)
        if (ms >= 50)
            std::printf(" %s %.0f", qPrintable(name), ms);
    std::printf(" ms\n");
    if (!day.snacksElsewhere.isEmpty())
        std::printf("snack bars shown outside the main window: %s\n", qPrintable(day.snacksElsewhere.join(QStringLiteral(", "))));
    std::vector<double> latencyMs, alone, together;
    std::map<QString, std::pair<int, int>> slowByDoing; // what the owner did -> (orders over 50 ms, all orders)
    for (const Placed &o : day.orders) {
        const std::optional<double> ms = liveMs(o);
        if (!ms)
            continue;
        latencyMs.push_back(*ms);
        (o.inBurst ? together : alone).push_back(*ms);
        auto &[slow, all] = slowByDoing[o.ownerDoing.isEmpty() ? QStringLiteral("nothing") : o.ownerDoing];
        ++all;
        slow += *ms > 50;
        if (g_traceHolds && *ms > 50)
            std::fprintf(stderr, "slow banner %.6f %.6f %s %s\n", monotonicS(o.placedNs), monotonicS(day.firstBannerNs.at(o.key)),
                         qPrintable(o.key), qPrintable(o.ownerDoing));
    }
    std::printf("order placed -> banner shown, on the live road: median %.1f ms, p99 %.1f ms, max %.1f ms over %d\n",
                percentile(latencyMs, 0.5), percentile(latencyMs, 0.99),
                latencyMs.empty() ? 0.0 : *std::max_element(latencyMs.begin(), latencyMs.end()), int(latencyMs.size()));
    std::printf("  orders alone: median %.1f ms, p99 %.1f ms over %d; orders in bursts: median %.1f ms, p99 %.1f ms over %d\n",
                percentile(alone, 0.5), percentile(alone, 0.99), int(alone.size()), percentile(together, 0.5), percentile(together, 0.99),
                int(together.size()));
    std::printf("  over 50 ms, by what the owner was doing in the window meanwhile:");
    for (const auto &[doing, counts] : slowByDoing)
        std::printf(" %s %d of %d;", qPrintable(doing), counts.first, counts.second);
    std::printf("\n");
    {
        struct TapHolds {
            int count = 0;
            double longestMs = 0;
            double mostCpuMs = 0;
        };
        std::map<QString, TapHolds> byTap;
        int overCpu = 0;
        for (const Hold &h : holds) {
            TapHolds &t = byTap[h.afterTap];
            ++t.count;
            t.longestMs = std::max(t.longestMs, h.ms);
            t.mostCpuMs = std::max(t.mostCpuMs, h.cpuMs);
            overCpu += h.cpuMs > 30;
        }
        std::printf("event loop held over 30 ms (the bench's own %.1f s on its thread left out): %d times, %d of them with over 30 ms "
                    "of the thread's CPU;",
                    double(g_benchOwnNs) / 1e9, int(holds.size()), overCpu);
        for (const auto &[tap, t] : byTap)
            std::printf(" after %s %d (longest %.0f ms, most CPU %.0f ms);", qPrintable(tap.isEmpty() ? QStringLiteral("no tap") : tap),
                        t.count, t.longestMs, t.mostCpuMs);
        std::printf("\n");
        if (g_traceHolds)
            for (const Hold &h : holds)
                std::fprintf(stderr, "hold %.6f %.1f %.1f %s\n", monotonicS(h.startNs), h.ms, h.cpuMs, qPrintable(h.afterTap));
    }
    std::printf("checks:\n");
    check(listed == placed, "every placed order was listed");
    check(alertedOnce == expectAlert && alertedTwice == 0, "every delivered or caught-up order alerted exactly once, none twice");
    // A busy machine may hold the owner's sign-in again past the outage's start: then no socket of
    // that session comes back, and the new session's first read tells the outage's orders.
    check(outageCaughtUp > 0 && outageCaughtUpOnce == outageCaughtUp && (day.sessionOverInOutage || day.storeAtReconnect),
          "the orders placed during the outage alerted once at the next read of their store");
    check(day.sounds == day.bannersShown, "a sound with every banner");
    check(notDecided == 0, "the owner decided every order");
    check(decidedTwice == 0, "no order confirmed or rejected twice");
    check(notQueued == 0, "every confirmed order went to the print queue");
    check(mismatched == 0, "the platform holds every decision as the owner made it");
    check(wrong4xx == 0, "no 4xx answer outside the expired session");
    check(kitchenJobs == 2 * confirmed && kitchenFailureReports == 0, "the kitchen printed every confirmed order twice");
    check(counterJobs + printFailureReports == confirmed && printFailureReports > 0 && counterSnacks > 0,
          "the counter printed every confirmed order once, except while refusing, and its failures were shown");
    check(day.signIns == 1 && day.storeSwitches >= 1 && day.sectionVisits > 0, "sign-in again, store switch and sections done");
    check(unhandled == 0, "no unhandled error logged");
    check(logLinesWith(QStringLiteral("QSocketNotifier")) == 0, "no socket warning from Qt");
    if (!problems.isEmpty()) {
        std::printf("problems:\n");
        for (const QString &line : std::as_const(problems).mid(0, 40))
            std::printf("  %s\n", qPrintable(line));
    }
    program.reset();
    qInstallMessageHandler(g_previousHandler);
    return ok ? 0 : 1;
}
