// The printers pages on a computer whose print server is stopped (cups-run.sh --stopped): an
// ordinary state, not a failure. The pages show that there is no printer, the log says so once
// at info level, and nothing is reported to the platform. A print server that answers with an
// error is a failure: the form says the listing failed, not that there is no printer.

#include "support/app_fixture.h"
#include "support/route_window.h"

#include "app/app_routes.h"
#include "app/dependencies.h"
#include "core/di/service_registry.h"
#include "core/platform/secure_store.h"
#include "core/services/logging/console_logger.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/session/user.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/view/printer_add_screen.h"
#include "features/printing/view/printers_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"
#include "wait_or_throw.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace velmora;

namespace {

// Every entry the program hands its console logger, with its level. The logger is the seam:
// a release build's console writes nothing, while what the program logs, and at which level,
// is the same in every build. Each entry still reaches Qt Test's output where the console writes.
class RecordingConsole final : public ConsoleLogger {
public:
    RecordingConsole()
        : ConsoleLogger(true)
    {
    }
    static inline QStringList lines;

    [[nodiscard]] static QStringList with(const QString &part)
    {
        QStringList out;
        for (const QString &line : lines)
            if (line.contains(part))
                out.append(line);
        return out;
    }

protected:
    void write(Level level, const QString &text) override
    {
        const char *name = level == Level::info      ? "info"
                           : level == Level::debug   ? "debug"
                           : level == Level::warning ? "warning"
                                                     : "error";
        lines.append(QString::fromLatin1(name) + QStringLiteral(": ") + text);
        ConsoleLogger::write(level, text);
    }
};

} // namespace

class TestPrintersNoServer : public QObject {
    Q_OBJECT

    owner_sim::Simulator _sim;
    QTemporaryDir _dir;
    ServiceRegistry &_registry = sl;
    std::unique_ptr<AppRouter> _router;
    std::unique_ptr<QWidget> _window;

    PrintersCubit &cubit() { return _registry.get<PrintersCubit>(); }
    QWidget *page() const { return _router->currentPage(); }

    [[nodiscard]] int reportsSent() const
    {
        int n = 0;
        for (const auto &r : _sim.requestLog())
            n += r.path == QLatin1String("/api/owner/v4/log") ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("VELMORA_TEST_CUPS_STOPPED"), QStringLiteral("1"));
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
        QVERIFY(_sim.start(0) != 0);
        test_support::useSimulatorConfig(_sim, _dir);
        DependencyOptions options = test_support::preferencesIn(_dir);
        options.console = [] { return std::make_unique<RecordingConsole>(); };
        printing_test::waitOrThrow(initDependencies(_registry, std::move(options)));
        // Signed in, so that a report would reach the simulator's log.
        auto &secure = dynamic_cast<MemorySecureStore &>(_registry.get<SecureStore>());
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = _sim.signIn();
        auto &session = _registry.get<AuthSession>();
        session.setHasToken(true);
        auto user = std::make_shared<User>();
        user->role = QStringLiteral("owner");
        session.setUser(user);
        _router = std::make_unique<AppRouter>(session, appRoutes(_registry, AppRouteHolders{}), AppRouterOptions{{}, false});
        _window = test_support::showInWindow(_router->view(), QSize(1000, 760));
        _window->setLayoutDirection(Qt::RightToLeft);
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanupTestCase()
    {
        _window.reset();
        _router.reset();
    }

    void noPrintServerIsNoPrinter()
    {
        const QString told = QStringLiteral("No print server is running");
        _router->go(QStringLiteral("/printers"));
        QVERIFY(qobject_cast<PrintersScreen *>(page()));
        // The first listing ends with the one info line.
        QTRY_COMPARE(RecordingConsole::with(told).size(), 1);
        QVERIFY(RecordingConsole::with(told).first().startsWith(QStringLiteral("info: ")));

        // More visits of both pages, each listing the printers again.
        for (int visit = 0; visit < 3; ++visit) {
            QTest::mouseClick(page()->findChild<QPushButton *>(QStringLiteral("printers-add-fab")), Qt::LeftButton);
            auto *form = qobject_cast<PrinterAddScreen *>(page());
            QVERIFY(form);
            auto *note = form->findChild<QLabel *>(QStringLiteral("printer-none-note"));
            QVERIFY(note && note->isVisibleTo(form));
            QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("printer-connection-dropdown"))->count(), 0);
            QVERIFY(_router->pop());
            _router->go(QStringLiteral("/printers"));
        }
        printing_test::waitOrThrow(cubit().loadInstalledPrinters());
        // Must not happen: a report or an error line. A listing against a socket nobody listens
        // on ends within a millisecond, a report reaches the simulator within a few; one second
        // leaves a wide margin.
        QTest::qWait(1000);
        QCOMPARE(RecordingConsole::with(told).size(), 1);
        QCOMPARE(RecordingConsole::with(QStringLiteral("Listing")), QStringList());
        QCOMPARE(reportsSent(), 0);
        QVERIFY(cubit().state().installedPrinters.isEmpty());
        QVERIFY(!cubit().state().loadError);
        QVERIFY(qobject_cast<PrintersScreen *>(page()));
        QVERIFY(page()->findChild<QWidget *>(QStringLiteral("printers-empty")));
    }

    void aServerAnsweringAnErrorIsAFailedListing()
    {
        // A print server that refuses every request as malformed.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        const QByteArray stopped = qgetenv("CUPS_SERVER");
        // The print server's client keeps the address it read in each thread: the listings run
        // on threads started after the change.
        const auto useServer = [](const QByteArray &address) {
            qputenv("CUPS_SERVER", address);
            QThreadPool::globalInstance()->waitForDone();
        };
        useServer("127.0.0.1:" + QByteArray::number(server.serverPort()));
        const auto openForm = [this]() -> PrinterAddScreen * {
            _router->go(QStringLiteral("/printers"));
            QTest::mouseClick(page()->findChild<QPushButton *>(QStringLiteral("printers-add-fab")), Qt::LeftButton);
            return qobject_cast<PrinterAddScreen *>(page());
        };
        PrinterAddScreen *form = openForm();
        QVERIFY(form);
        auto *note = form->findChild<QLabel *>(QStringLiteral("printer-none-note"));
        QTRY_VERIFY(cubit().state().installedListFailed);
        QVERIFY(note->isVisibleTo(form));
        QVERIFY2(note->text().startsWith(QStringLiteral("فهرست چاپگرهای دستگاه دریافت نشد")), qPrintable(note->text()));
        QVERIFY(!RecordingConsole::with(QStringLiteral("Listing installed printers failed")).isEmpty());
        QTRY_VERIFY(reportsSent() > 0);

        // The server gone again: no printer, said as such.
        QVERIFY(_router->pop());
        useServer(stopped);
        form = openForm();
        QVERIFY(form);
        QTRY_VERIFY(!cubit().state().installedListFailed);
        note = form->findChild<QLabel *>(QStringLiteral("printer-none-note"));
        QVERIFY(note->isVisibleTo(form));
        QVERIFY2(note->text().startsWith(QStringLiteral("چاپگری در دستگاه پیدا نشد")), qPrintable(note->text()));
    }
};

QTEST_MAIN(TestPrintersNoServer)
#include "tst_printers_no_server.moc"
