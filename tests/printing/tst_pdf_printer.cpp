// The CUPS bridge against a private print server (tests/printing/cups-run.sh): the
// system's queues, a receipt sent unchanged on paper of the right width and height, a
// name the system lacks and a queue that refuses jobs, the dialog's file and cancel
// paths, and a print server that hangs while the event loop goes on.

#include "cups_pdf_files.h"
#include "printing_test_support.h"
#include "wait_or_throw.h"

#include "core/async/timeout.h"
#include "features/orders/data/models/order_summary.h"
#include "features/printing/data/cups_client.h"
#include "features/printing/data/pdf_printer.h"
#include "features/printing/data/print_queue.h"
#include "features/printing/data/printer_service.h"
#include "features/printing/data/receipt_builder.h"
#include "ui/theme/app_theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <csignal>

using namespace velmora;
using namespace printing_test;
using namespace std::chrono_literals;

namespace {

constexpr double kPt = 72.0 / 25.4;

OrderSummary orderWithLines(int lines)
{
    OrderSummary o;
    o.id = QStringLiteral("5150");
    o.storeName = QStringLiteral("رستوران نمونه");
    o.createdAt = QStringLiteral("1405/09/24 12:00");
    for (int i = 0; i < lines; ++i) {
        OrderProduct p;
        p.name = QStringLiteral("چلوکباب برگ مخصوص با برنج ایرانی و گوجه کبابی");
        p.price = 250000;
        p.count = 1;
        o.products.append(p);
    }
    o.totalPrice = 250000 * lines;
    return o;
}

QString uniqueTitle()
{
    return QStringLiteral("velmora-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

class TestPdfPrinter : public QObject {
    Q_OBJECT

    ReceiptBuilder _builder{QString::fromLatin1(ReceiptBuilder::kFontResource), QStringLiteral("velmora.app")};
    QStringList _outputs;
    QStringList _titles; // jobs whose file may come after the test that sent them

    // cups-pdf's file of one job, once it has been written completely.
    QString waitForOutput(const QString &title, int jobId)
    {
        const QDir out(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        const QString pattern = printing_test::cupsPdfFile(title, QString::number(jobId));
        QString found;
        // No file in time leaves `found` empty, which the caller checks.
        (void)QTest::qWaitFor(
            [&] {
                const QStringList files = out.entryList({pattern}, QDir::Files);
                if (files.isEmpty())
                    return false;
                found = out.filePath(files.first());
                QPdfDocument doc;
                return doc.load(found) == QPdfDocument::Error::None && doc.pageCount() > 0;
            },
            60000);
        if (!found.isEmpty())
            _outputs.append(found);
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        VELMORA_REQUIRE_PRIVATE_CUPS();
        registerAppFonts();
    }

    void cleanupTestCase()
    {
        QThreadPool::globalInstance()->waitForDone(30000);
        for (const QString &f : std::as_const(_outputs))
            QFile::remove(f);
        const QDir out(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        for (const QString &title : std::as_const(_titles)) {
            QTest::qWait(1000);
            for (const QString &f : out.entryList({title + QLatin1Char('*')}, QDir::Files))
                QFile::remove(out.filePath(f));
        }
    }

    void mediaOption_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<QByteArray>("media");
        QTest::newRow("80 portrait") << int(PaperSize::mm80) << int(PrintRotation::portrait) << 400.0 << QByteArray("Custom.80x297mm");
        QTest::newRow("58 landscape") << int(PaperSize::mm58) << int(PrintRotation::landscape) << 400.0 << QByteArray("Custom.297x58mm");
        QTest::newRow("taller than A4") << int(PaperSize::mm80) << int(PrintRotation::portrait) << 400 * kPt << QByteArray("Custom.80x400mm");
        QTest::newRow("taller, landscape") << int(PaperSize::mm58) << int(PrintRotation::landscape) << 350.2 * kPt << QByteArray("Custom.351x58mm");
    }
    void mediaOption()
    {
        QFETCH(int, paper);
        QFETCH(int, rotation);
        QFETCH(double, pageHeight);
        QTEST(PdfPrinter::mediaFor(PaperSize(paper), PrintRotation(rotation), pageHeight), "media");
    }

    void listsTheServersQueues()
    {
        PdfPrinter printer({});
        const QList<InstalledPrinter> list = waitOrThrow(printer.listPrinters());
        QCOMPARE(list, (QList<InstalledPrinter>{{QStringLiteral("Closed")}, {QStringLiteral("Kitchen")}}));
    }

    // The receipt reaches the queue as it was built, on paper 80 mm wide and at least as
    // tall as the receipt (a long one is not cut at 297 mm).
    void directPrint_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("short receipt") << 2;
        QTest::newRow("longer than A4") << 30;
    }
    void directPrint()
    {
        QFETCH(int, lines);
        PdfPrinter::Options options;
        // Named as the program names its jobs, after a file: the job's file carries the name.
        options.jobTitle = uniqueTitle() + QStringLiteral(".pdf");
        PdfPrinter printer(options);
        const ReceiptDocument doc = _builder.render(orderWithLines(lines), PaperSize::mm80, PrintTemplate::full);
        waitOrThrow(printer.directPrintPdf(doc.pdf, PaperSize::mm80, QStringLiteral("Kitchen"), PrintRotation::portrait, false));
        QVERIFY(printer.lastJobId() > 0);
        const QString out = waitForOutput(options.jobTitle, printer.lastJobId());
        QVERIFY2(!out.isEmpty(), "cups-pdf wrote no file for the job");
        QPdfDocument printed;
        QCOMPARE(printed.load(out), QPdfDocument::Error::None);
        const QSizeF page = printed.pagePointSize(0);
        QVERIFY2(qAbs(page.width() - 80 * kPt) <= 1.5, qPrintable(QString::number(page.width())));
        QVERIFY2(page.height() >= std::max(297 * kPt, doc.pagePoints.height()) - 1.5, qPrintable(QString::number(page.height())));
        if (lines == 30)
            QVERIFY(doc.pagePoints.height() > 297 * kPt);
    }

    // Another printer than the configured one would put a kitchen ticket on the counter's
    // paper: a name the system lacks is a failure, and so is a queue that refuses jobs.
    void directPrint_failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a name the system lacks") << QStringLiteral("Counter");
        QTest::newRow("a queue that refuses jobs") << QStringLiteral("Closed");
    }
    void directPrint_failures()
    {
        QFETCH(QString, name);
        RecordingConsole console;
        PdfPrinter::Options options;
        options.console = &console;
        PdfPrinter printer(options);
        const QByteArray pdf = _builder.render(orderWithLines(1), PaperSize::mm58, PrintTemplate::compact).pdf;
        QVERIFY_THROWS_EXCEPTION(AppError, waitOrThrow(printer.directPrintPdf(pdf, PaperSize::mm58, name, PrintRotation::portrait, false)));
        QCOMPARE(printer.lastJobId(), 0);
        QCOMPARE(console.lines.size(), 1);
    }

    void dialog_fileAndCancel()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("receipt.pdf"));
        int shown = 0;
        std::optional<PrintDialogChoice> answer;
        PdfPrinter::Options options;
        options.dialog = [&shown, &answer](QString documentName) -> QCoro::Task<std::optional<PrintDialogChoice>> {
            ++shown;
            if (documentName != QLatin1String("receipt.pdf"))
                throw AppError(QStringLiteral("unexpected document name"));
            return [](std::optional<PrintDialogChoice> a) -> QCoro::Task<std::optional<PrintDialogChoice>> { co_return a; }(answer);
        };
        PdfPrinter printer(options);
        const QByteArray pdf = _builder.render(orderWithLines(1), PaperSize::mm80, PrintTemplate::full).pdf;
        waitOrThrow(printer.printPdf(pdf)); // cancelled: completes normally, nothing written
        QCOMPARE(shown, 1);
        QVERIFY(!QFile::exists(file));
        answer = PrintDialogChoice{QStringLiteral("Kitchen"), 1, file};
        waitOrThrow(printer.printPdf(pdf));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), pdf);
    }

    // A print server that stops answering: libcups blocks on its worker, the window's loop
    // goes on, and the copy's time limit ends the wait.
    void hungServer_loopGoesOnAndTheLimitEndsTheWait()
    {
        const qint64 cupsd = qEnvironmentVariableIntValue("VELMORA_TEST_CUPSD_PID");
        QVERIFY(cupsd > 0);
        Prefs prefs;
        PrintQueue queue;
        PdfPrinter::Options options;
        options.jobTitle = uniqueTitle();
        _titles.append(options.jobTitle);
        PdfPrinter printer(options);
        PrinterService service(queue, printer, _builder, prefs.repository, nullptr, nullptr, PrinterService::Options{400ms});
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
        tick.start(20);
        ::kill(pid_t(cupsd), SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(TimeoutError, waitOrThrow(service.testPrint(QStringLiteral("Kitchen"), PrintProfile{}, false)));
        const qint64 waited = clock.elapsed();
        ::kill(pid_t(cupsd), SIGCONT);
        QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    }
};

QTEST_MAIN(TestPdfPrinter)
#include "tst_pdf_printer.moc"
