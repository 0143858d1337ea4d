// owner-sim: the platform simulator as a process. The first stdout line is the port.

#include "owner_sim/simulator.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Socket pair between the signal handler and the event loop: the handler writes to end 1, the
// notifier in main reads end 0. Both stay -1 until main has created the pair.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where just async-signal-safe calls are allowed. write() is one of them;
// printf and Qt calls are not, so the real work waits for the event loop.
void onSignal(int)
{
    // The value carries no meaning; its arrival alone wakes the notifier.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing the settlement statement's text needs a GUI application; with no display
    // named, it runs on Qt's offscreen platform, so the simulator stays a console program.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is loaded during this construction, so QT_QPA_PLATFORM has to be set
    // before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("owner-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the Velmora platform (owner API, realtime, tiles)."));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 = a free one)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dataOpt(QStringLiteral("data"), QStringLiteral("Seed fixture (JSON); default: the built-in seed."), QStringLiteral("FILE"));
    const QCommandLineOption keyOpt(QStringLiteral("app-key"), QStringLiteral("Realtime application key."), QStringLiteral("K"), QString::fromLatin1(owner_sim::kDefaultAppKey));
    const QCommandLineOption secretOpt(QStringLiteral("app-secret"), QStringLiteral("Realtime application secret."), QStringLiteral("S"), QString::fromLatin1(owner_sim::kDefaultAppSecret));
    const QCommandLineOption latencyOpt(QStringLiteral("latency"), QStringLiteral("Delay before every API answer."), QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption otpOpt(QStringLiteral("otp"), QStringLiteral("The one-time code every sign-in accepts."), QStringLiteral("CODE"), QString::fromLatin1(owner_sim::kDefaultOtpCode));
    const QCommandLineOption randomOtpOpt(QStringLiteral("random-otp"), QStringLiteral("A new random code for each send-otp (printed on stderr)."));
    const QCommandLineOption demoOpt(QStringLiteral("demo-orders"), QStringLiteral("Place a random order every 30-60 s."));
    const QCommandLineOption demoIntervalOpt(QStringLiteral("demo-interval"), QStringLiteral("Demo order interval in seconds, MIN-MAX."), QStringLiteral("MIN-MAX"), QStringLiteral("30-60"));
    const QCommandLineOption pingOpt(QStringLiteral("ping-interval"), QStringLiteral("Server pings, in ms (0 = none)."), QStringLiteral("MS"), QStringLiteral("60000"));
    const QCommandLineOption activityOpt(QStringLiteral("activity-timeout"), QStringLiteral("activity_timeout sent in the handshake, in s."), QStringLiteral("S"), QStringLiteral("120"));
    const QCommandLineOption updateFilesOpt(QStringLiteral("update-programs"),
                                            QStringLiteral("Installed program folder that a build published without files carries whole."),
                                            QStringLiteral("DIR"));
    const QCommandLineOption verboseOpt(QStringLiteral("verbose"), QStringLiteral("Log every request and frame on stderr."));
    parser.addOptions({portOpt, dataOpt, keyOpt, secretOpt, latencyOpt, otpOpt, randomOtpOpt, demoOpt, demoIntervalOpt, pingOpt,
                       activityOpt, verboseOpt, updateFilesOpt});
    // On --help or an unknown option this ends the process itself, so nothing below runs and no
    // port is printed.
    parser.process(app);

    // Signals first, so that a SIGTERM right after start still stops cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        // Runs on the event loop, so printing and quitting are allowed here. The byte must be
        // read: while it is pending the descriptor stays readable and the notifier would fire
        // again. A signal that comes before exec() leaves its byte in the socket, and it is
        // handled once the loop starts.
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&] {
            char c = 0;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
            std::fprintf(stderr, "[owner-sim] stopping\n");
            QCoreApplication::quit();
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        // System calls interrupted by the signal are resumed where possible instead of failing
        // with EINTR.
        sa.sa_flags = SA_RESTART;
        // Installed after the pair exists, so the handler has a valid end to write to. If
        // socketpair fails, the default action stays and a signal ends the process at once.
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    owner_sim::Options options;
    options.dataFile = parser.value(dataOpt);
    options.appKey = parser.value(keyOpt);
    options.appSecret = parser.value(secretOpt);
    options.latencyMs = parser.value(latencyOpt).toInt();
    // An empty code stands for random codes, and the start message below tests the same emptiness.
    // --random-otp wins over --otp.
    options.otpCode = parser.isSet(randomOtpOpt) ? QString() : parser.value(otpOpt);
    options.demoOrders = parser.isSet(demoOpt);
    // "30-60" gives 30000 and 60000 ms. A single "5" has no second piece, so the maximum falls
    // back to the first and both become 5000. Fractions work too: "0.5-2" gives 500 and 2000.
    const QStringList interval = parser.value(demoIntervalOpt).split(QLatin1Char('-'));
    options.demoMinMs = int(interval.value(0).toDouble() * 1000);
    options.demoMaxMs = int(interval.value(1, interval.value(0)).toDouble() * 1000);
    options.pingIntervalMs = parser.value(pingOpt).toInt();
    options.activityTimeoutSec = parser.value(activityOpt).toInt();
    options.verbose = parser.isSet(verboseOpt);
    options.updateProgramFolder = parser.value(updateFilesOpt);

    owner_sim::Simulator sim(options);
    sim.seedCampaigns();
    // Returns the port actually bound, which differs from the request when 0 was asked for; a
    // result of 0 means failure.
    const quint16 port = sim.start(quint16(parser.value(portOpt).toUInt()));
    if (port == 0) {
        std::fprintf(stderr, "owner-sim: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOpt)));
        return 1;
    }
    std::printf("%u\n", unsigned(port));
    // A piped stdout is block-buffered, so without the flush a parent process waiting for the port
    // line would not see it. Everything after it goes to stderr.
    std::fflush(stdout);
    std::fprintf(stderr,
                 "[owner-sim] listening on http://127.0.0.1:%u (API /api/owner/, socket ws://127.0.0.1:%u/app/%s, control /__sim/)\n"
                 "[owner-sim] sign in with the seed owner's phone; one-time code: %s\n",
                 unsigned(port), unsigned(port), qPrintable(options.appKey),
                 options.otpCode.isEmpty() ? "random, printed at each send-otp" : qPrintable(options.otpCode));

    // Returns after quit(), so stop() runs while the application object still exists.
    const int rc = QCoreApplication::exec();
    sim.stop();
    return rc;
}
