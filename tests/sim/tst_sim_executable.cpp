// The owner-sim executable as the demo runs it: a process of its own, asked over HTTP. Its
// settlement statement carries the statement's text, with or without a platform named.

#include "sim_test_support.h"
#include "support/event_waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace sim_test;

class TestSimExecutable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row runs the whole test once in a fresh process. The null string of the first row makes
    // the test remove QT_QPA_PLATFORM instead of setting it to an empty value.
    void statementHasItsText_data()
    {
        QTest::addColumn<QString>("platform"); // "" = not set
        QTest::newRow("no platform named, no display") << QString();
        QTest::newRow("offscreen") << QStringLiteral("offscreen");
    }
    void statementHasItsText()
    {
        QFETCH(QString, platform);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // Without the text extractor the contents can't be checked. A developer's machine skips
        // the test, but CI fails, so the check can't silently drop out there.
        if (pdftotext.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("pdftotext missing (poppler-utils, scripts/setup)");
            QSKIP("pdftotext missing (poppler-utils)");
        }
        // This is a copy handed to the child, so the test's own environment stays as it was. Both
        // display variables are removed so that a desktop session can't lend the simulator a
        // display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (platform.isEmpty())
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // A failed check returns early from this function; the QProcess destructor then kills the
        // child, so no simulator outlives its row.
        QProcess sim;
        sim.setProcessEnvironment(env);
        // Errors pass straight to the test's output, which leaves standard output to carry the
        // port line alone.
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QStringLiteral(OWNER_SIM_EXECUTABLE), {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
        // Waiting for a whole line keeps a half-written port number from being read. A child that
        // exits early ends the wait at once; with nothing to read, toInt gives 0 and the port
        // check fails.
        QVERIFY(QTest::qWaitFor([&sim] { return sim.canReadLine() || sim.state() != QProcess::Running; }, test_support::kEventWaitMs));
        const int port = sim.readLine().trimmed().toInt();
        QVERIFY2(port > 0, "owner-sim printed no port");

        Http http(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        const Reply signIn = http.post(QStringLiteral("/__sim/sign-in"), Json::object());
        QCOMPARE(signIn.status, 200);
        // Sign-in goes through the control API, and the token must be set before the statement is
        // requested so that the request carries it.
        http.token = QString::fromStdString(signIn.json()["token"].get<std::string>());
        const Reply pdf = http.get(QStringLiteral("/api/owner/v4/settlement/1/pdf"));
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.contentType, QByteArray("application/pdf"));
        QVERIFY(pdf.body.startsWith("%PDF-"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("statement.pdf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf.body);
        // Closing flushes the buffered bytes to disk before the other process opens the file.
        out.close();
        QProcess reader;
        // The "-" sends the text to standard output, and "-layout" keeps words placed as on the
        // page, so the parts of a page number stay together on one line.
        reader.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(reader.exitCode(), 0);
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Velmora settlement statement #1")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Period: ")));
        QVERIFY(text.contains(QStringLiteral("Final payable: ")));
        QVERIFY(text.contains(QStringLiteral("Orders of the period, page 2 of 2")));
        // The page numbers at the foot of each page.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b1\\s*/\\s*2\\b")))
                     && text.contains(QRegularExpression(QStringLiteral("\\b2\\s*/\\s*2\\b"))),
                 qPrintable(text));

        // On Unix this sends SIGTERM, which by default would end the process as a crash exit. The
        // checks below thus require the simulator to catch it and leave with code 0.
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
    }
};

QTEST_MAIN(TestSimExecutable)
#include "tst_sim_executable.moc"
