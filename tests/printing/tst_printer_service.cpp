// The print queue and the printer service: one loop, first in first out, each printer
// with its own paper, template and copies, a time limit per copy, and an outcome per
// printer that the order views can show. Real receipts, a real printer store; the
// bridge records what it is handed.

#include "printing_test_support.h"
#include "support/event_waits.h"
#include "support/task_outcome.h"
#include "wait_or_throw.h"

#include "features/orders/data/models/order_summary.h"
#include "features/printing/data/print_queue.h"
#include "features/printing/data/printer_service.h"
#include "features/printing/data/receipt_builder.h"
#include "ui/theme/app_theme.h"

#include <QRegularExpression>
#include <QTest>

using namespace velmora;
using namespace printing_test;
using namespace std::chrono_literals;

namespace {

// Two builds of one document differ only in the second they were made at.
QByteArray undated(QByteArray pdf)
{
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
    return QString::fromLatin1(pdf).replace(date, QStringLiteral("/CreationDate ()")).toLatin1();
}

OrderSummary orderNo(const char *id)
{
    OrderSummary o;
    o.id = QString::fromLatin1(id);
    o.storeName = QStringLiteral("رستوران نمونه");
    OrderProduct p;
    p.name = QStringLiteral("چلوکباب");
    p.price = 100000;
    p.count = 1;
    o.products = {p};
    o.totalPrice = 100000;
    return o;
}

struct Fixture {
    LogSim log;
    Prefs prefs;
    FakeBridge bridge;
    PrintQueue queue;
    ReceiptBuilder builder{QString::fromLatin1(ReceiptBuilder::kFontResource), QStringLiteral("velmora.app")};
    PrinterService service;

    explicit Fixture(std::chrono::milliseconds copyTimeout = 60s)
        : service(queue, bridge, builder, prefs.repository, &log.logger, &log.console, PrinterService::Options{copyTimeout})
    {
    }
    void configure(std::initializer_list<PrinterModel> printers)
    {
        for (const PrinterModel &p : printers)
            printing_test::waitOrThrow(prefs.repository.add(p));
    }
    // The simulator's log requests arrive a moment after the reports were started.
    bool waitForTags(int count)
    {
        return QTest::qWaitFor([this, count] { return log.tags().size() >= count; }, test_support::kEventWaitMs);
    }
};

} // namespace

class TestPrinterService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerAppFonts(); }

    // Each printer gets its own build, all of its copies of identical bytes, in stored
    // order; a printer with copies 0 gets none.
    void printOrder_eachPrinterItsProfileAndCopies()
    {
        Fixture f;
        f.configure({printer("1", "صندوق", "Counter", 3, PaperSize::mm80, PrintTemplate::full, PrintRotation::landscape, true),
                     printer("2", "هیچ", "Nowhere", 0),
                     printer("3", "آشپزخانه", "Kitchen", 1, PaperSize::mm58, PrintTemplate::compact)});
        const PrintReport report = printing_test::waitOrThrow(f.service.printOrder(orderNo("1")));
        QCOMPARE(f.bridge.calls.size(), 4);
        for (int i = 0; i < 3; ++i) {
            const BridgeCall &c = f.bridge.calls[i];
            QCOMPARE(c.kind, BridgeCall::direct);
            QCOMPARE(c.connectionName, QStringLiteral("Counter"));
            QCOMPARE(c.rotation, PrintRotation::landscape);
            QVERIFY(c.usePrinterSettings);
            QCOMPARE(undated(c.pdf), undated(f.bridge.calls[0].pdf));
        }
        const BridgeCall &kitchen = f.bridge.calls[3];
        QCOMPARE(kitchen.connectionName, QStringLiteral("Kitchen"));
        QCOMPARE(kitchen.paper, PaperSize::mm58);
        // Rendered again here, perhaps in the next second: the same bytes but the creation time.
        QCOMPARE(undated(kitchen.pdf), undated(f.builder.render(orderNo("1"), PaperSize::mm58, PrintTemplate::compact).pdf));
        QVERIFY(!report.failed());
        QVERIFY(!report.viaDialog);
        QCOMPARE(report.printers.size(), 3);
        QVERIFY(!f.service.isProcessing());
    }

    void printOrder_dialog_data()
    {
        QTest::addColumn<bool>("printPdf");
        QTest::addColumn<bool>("withPrinters");
        QTest::newRow("PDF button with printers configured") << true << true;
        QTest::newRow("no printer configured") << false << false;
    }
    void printOrder_dialog()
    {
        QFETCH(bool, printPdf);
        QFETCH(bool, withPrinters);
        Fixture f;
        if (withPrinters)
            f.configure({printer("1", "صندوق", "Counter", 2, PaperSize::mm58, PrintTemplate::compact)});
        const PrintReport report = printing_test::waitOrThrow(f.service.printOrder(orderNo("8"), printPdf));
        QCOMPARE(f.bridge.calls.size(), 1);
        QCOMPARE(f.bridge.calls[0].kind, BridgeCall::dialog);
        // Always the 80 mm customer receipt.
        QCOMPARE(undated(f.bridge.calls[0].pdf), undated(f.builder.render(orderNo("8"), PaperSize::mm80, PrintTemplate::full).pdf));
        QVERIFY(report.viaDialog);
        QVERIFY(!report.failed());
    }

    // Two orders in quick succession: the second job starts only after every printer and
    // copy of the first; the callers complete in call order.
    void printOrder_fifo()
    {
        Fixture f;
        f.configure({printer("1", "صندوق", "Counter", 2), printer("2", "آشپزخانه", "Kitchen", 1)});
        f.bridge.gate = std::make_shared<Completion>();
        f.bridge.currentOrder = QStringLiteral("A");
        auto first = test::start(f.service.printOrder(orderNo("A")));
        auto second = test::start(f.service.printOrder(orderNo("B")));
        QCOMPARE(f.queue.size(), 2);
        QCOMPARE(f.bridge.calls.size(), 1); // the first copy of A, held by the gate
        QVERIFY(f.service.isProcessing());
        f.bridge.gate->finish();
        f.bridge.gate.reset();
        QVERIFY(QTest::qWaitFor([&] { return first->done; }, test_support::kEventWaitMs));
        f.bridge.currentOrder = QStringLiteral("B");
        QVERIFY(QTest::qWaitFor([&] { return second->done; }, test_support::kEventWaitMs));
        QCOMPARE(f.bridge.calls.size(), 6);
        const QByteArray a = undated(f.bridge.calls[0].pdf);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(undated(f.bridge.calls[i].pdf), a);
        for (int i = 3; i < 6; ++i)
            QVERIFY(undated(f.bridge.calls[i].pdf) != a);
        QVERIFY(!f.service.isProcessing());
        QVERIFY(!f.queue.hasJobs());
    }

    // Orders B and C come while A's first printer call is held: once it is let go, the jobs
    // go out oldest first, A, B, C, each whole.
    void printOrder_jobsQueuedMeanwhileGoOutOldestFirst()
    {
        Fixture f;
        f.configure({printer("1", "صندوق", "Counter", 1)});
        f.bridge.gate = std::make_shared<Completion>();
        const QStringList ids{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QList<std::shared_ptr<test::Outcome<PrintReport>>> outcomes;
        for (const QString &id : ids)
            outcomes.append(test::start(f.service.printOrder(orderNo(qPrintable(id)))));
        QCOMPARE(f.queue.size(), 3);
        QCOMPARE(f.bridge.calls.size(), 1); // A, held by the gate
        f.bridge.gate->finish();
        f.bridge.gate.reset();
        QVERIFY(QTest::qWaitFor([&] { return outcomes.last()->done; }, 60000));
        QCOMPARE(f.bridge.calls.size(), 3);
        for (int i = 0; i < ids.size(); ++i) {
            const QByteArray expected = f.builder.render(orderNo(qPrintable(ids[i])), PaperSize::mm80, PrintTemplate::full).pdf;
            QVERIFY2(undated(f.bridge.calls[i].pdf) == undated(expected), qPrintable(QStringLiteral("call %1 is not order %2").arg(i).arg(ids[i])));
            QVERIFY(outcomes[i]->done);
        }
        QVERIFY(!f.queue.hasJobs());
    }

    // The first printer fails: logged under its tag, its later copies skipped, the second
    // printer still prints; the caller's report names the failed printer.
    void printOrder_failingPrinterDoesNotStopTheNext()
    {
        Fixture f;
        f.configure({printer("1", "صندوق", "Counter", 3), printer("2", "آشپزخانه", "Kitchen", 2)});
        f.bridge.failing.insert(QStringLiteral("Counter"));
        const PrintReport report = printing_test::waitOrThrow(f.service.printOrder(orderNo("1")));
        QCOMPARE(f.bridge.calls.size(), 3);
        QCOMPARE(f.bridge.calls[0].connectionName, QStringLiteral("Counter"));
        QCOMPARE(f.bridge.calls[1].connectionName, QStringLiteral("Kitchen"));
        QVERIFY(report.failed());
        QCOMPARE(report.failedTitles(), QStringList{QStringLiteral("صندوق")});
        QCOMPARE(printFailureMessage(report), QStringLiteral("چاپ فاکتور روی «صندوق» انجام نشد"));
        QVERIFY(f.waitForTags(1));
        QCOMPARE(f.log.tags(), QStringList{QStringLiteral("printers.print-failed")});
        QVERIFY(QString::fromStdString(f.log.reports()[0].value("error", std::string())).contains(QStringLiteral("printer refused")));
    }

    // A copy not done within the limit is that printer's failure; its later copies are not
    // attempted and the loop moves on.
    void printOrder_copyTimeLimit()
    {
        Fixture f(40ms);
        f.configure({printer("1", "صندوق", "Counter", 3), printer("2", "آشپزخانه", "Kitchen", 1)});
        f.bridge.hanging.insert(QStringLiteral("Counter"));
        auto outcome = test::start(f.service.printOrder(orderNo("1")));
        QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, test_support::kEventWaitMs));
        QCOMPARE(f.bridge.calls.size(), 2);
        QCOMPARE(f.bridge.calls[1].connectionName, QStringLiteral("Kitchen"));
        QCOMPARE(outcome->value->failedTitles(), QStringList{QStringLiteral("صندوق")});
    }

    // Stored printers that cannot be read: nothing is printed, not even through the
    // dialog, and the caller learns it.
    void printOrder_unreadablePrinters()
    {
        Fixture f;
        f.prefs.store->setString(QStringLiteral("printers"), QStringLiteral("[{\"id\":1}]"));
        const PrintReport report = printing_test::waitOrThrow(f.service.printOrder(orderNo("1")));
        QVERIFY(f.bridge.calls.isEmpty());
        QVERIFY(report.failed());
        QVERIFY(report.error.has_value());
        QCOMPARE(printFailureMessage(report), QStringLiteral("چاپ فاکتور انجام نشد"));
        QVERIFY(f.waitForTags(1));
        QCOMPARE(f.log.tags(), QStringList{QStringLiteral("printers.print-failed")});
        QVERIFY(!f.service.isProcessing());
    }

    void testPrint_oncePastTheQueue()
    {
        Fixture f;
        f.configure({printer("1", "صندوق", "Counter", 3)});
        PrintProfile profile{PaperSize::mm58, PrintTemplate::compact, PrintRotation::landscape, 3};
        printing_test::waitOrThrow(f.service.testPrint(QStringLiteral("Kitchen"), profile, true));
        QCOMPARE(f.bridge.calls.size(), 1);
        QCOMPARE(f.bridge.calls[0].connectionName, QStringLiteral("Kitchen"));
        QCOMPARE(f.bridge.calls[0].paper, PaperSize::mm58);
        QCOMPARE(f.bridge.calls[0].rotation, PrintRotation::landscape);
        QCOMPARE(undated(f.bridge.calls[0].pdf), undated(f.builder.renderTest(profile).pdf));

        f.bridge.failing.insert(QStringLiteral("Kitchen"));
        QVERIFY_THROWS_EXCEPTION(AppError, printing_test::waitOrThrow(f.service.testPrint(QStringLiteral("Kitchen"), profile, false)));
    }
};

QTEST_MAIN(TestPrinterService)
#include "tst_printer_service.moc"
