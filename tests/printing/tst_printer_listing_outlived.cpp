// A printer listing that the print server answers only after the bridge and its log went
// (sign-out, the program closing): the listing ends without touching the log. Beside a
// private print server (tests/printing/cups-run.sh) that is held up, then dies.

#include "printing_test_support.h"

#include "core/async/fire_and_forget.h"
#include "features/printing/data/pdf_printer.h"

#include <QThreadPool>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <new>

using namespace velmora;
using namespace printing_test;

class TestPrinterListingOutlived : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        VELMORA_REQUIRE_PRIVATE_CUPS();
    }

    void listingEndsAfterTheBridgeAndItsLogWent()
    {
        const qint64 cupsd = qEnvironmentVariableIntValue("VELMORA_TEST_CUPSD_PID");
        QVERIFY(cupsd > 0);
        // The log lives in memory the test keeps: once gone, it is overwritten as freed
        // memory may be (here every byte 1: the log still reads as switched on and its
        // functions lie nowhere), so that a late write through it ends the program.
        constexpr unsigned char poison = 0x01;
        alignas(RecordingConsole) unsigned char storage[sizeof(RecordingConsole)];
        auto *console = new (storage) RecordingConsole;
        PdfPrinter::Options options;
        options.console = console;
        auto printer = std::make_unique<PdfPrinter>(options);

        ::kill(pid_t(cupsd), SIGSTOP);
        auto ended = std::make_shared<bool>(false);
        fireAndForget(
            [](QCoro::Task<QList<InstalledPrinter>> listing, std::shared_ptr<bool> ended) -> QCoro::Task<void> {
                try {
                    co_await std::move(listing);
                } catch (...) {
                }
                *ended = true;
            }(printer->listPrinters(), ended),
            QStringLiteral("test.listing"));
        QVERIFY(!*ended);

        printer.reset();
        console->~RecordingConsole();
        std::memset(storage, poison, sizeof storage);
        // The server goes for good: the listing ends in a failure, which it would report.
        ::kill(pid_t(cupsd), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(*ended, 60000);
        QThreadPool::globalInstance()->waitForDone(30000);
        QCoreApplication::processEvents();
        for (unsigned char byte : storage)
            QCOMPARE(byte, poison);
    }
};

QTEST_MAIN(TestPrinterListingOutlived)
#include "tst_printer_listing_outlived.moc"
