// Printing from the order details, end to end: the details surface of the orders pages,
// the printing subsystem as the registry gives it to them, and the private print server
// (cups-run.sh). Confirming with automatic printing on prints by itself and names the
// printer that failed on the orders page once the surface has closed; what prints right
// after a confirmation carries the minutes just chosen; print and PDF on a decided order
// reach the printers and the system print dialog.

#include "orders_ui/orders_ui_support.h"
#include "support/event_waits.h"

#include "core/di/service_registry.h"
#include "core/services/logging/console_logger.h"
#include "core/services/logging/logger_service.h"
#include "core/services/logging/remote_logger.h"
#include "features/orders/domain/order_printing.h"
#include "features/orders/view/order_details_surface.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/pdf_printer.h"
#include "features/printing/data/print_queue.h"
#include "features/printing/data/printer_repository_impl.h"
#include "features/printing/data/printer_service.h"
#include "features/printing/data/printer_storage.h"
#include "features/printing/data/receipt_builder.h"
#include "features/printing/view/order_print_actions.h"
#include "features/printing/view/system_print_dialog.h"
#include "receipt_text.h"
#include "wait_or_throw.h"

#include <QFileInfo>
#include <QPrintDialog>

#include "print_dialog_wait.h"
#include <QPushButton>

using namespace orders_ui_test;

namespace {

// The real bridge, keeping a copy of each document it sends to a printer: cups-pdf writes
// the text as Type 3 glyphs without their letters, so the words are read from the copy.
class KeepingBridge final : public PrinterInterface {
public:
    explicit KeepingBridge(PrinterInterface &real)
        : _real(real)
    {
    }
    QList<QByteArray> printed;

    QCoro::Task<void> printPdf(QByteArray pdf, QString documentName) override
    {
        return _real.printPdf(std::move(pdf), std::move(documentName));
    }
    QCoro::Task<void> directPrintPdf(QByteArray pdf, PaperSize paperSize, QString connectionName, PrintRotation rotation,
                                     bool usePrinterSettings) override
    {
        printed.append(pdf);
        return _real.directPrintPdf(std::move(pdf), paperSize, std::move(connectionName), rotation, usePrinterSettings);
    }
    QCoro::Task<QList<InstalledPrinter>> listPrinters() override { return _real.listPrinters(); }

private:
    PrinterInterface &_real;
};

// The printing subsystem over the fixture's simulator and preference store, as the
// registry builds it, with the order views' way in registered.
struct Printing {
    ConsoleLogger console{false};
    RemoteLogger remote;
    LoggerService logger{console, remote};
    PrinterStoragePrefs storage;
    PrinterRepositoryImpl repository{storage};
    PdfPrinter bridge{PdfPrinter::Options{showSystemPrintDialog, &console, QStringLiteral("velmora-order-test")}};
    KeepingBridge keeping{bridge};
    PrintQueue queue;
    ReceiptBuilder builder{QString::fromLatin1(ReceiptBuilder::kFontResource), QStringLiteral("velmora.app")};
    PrinterService service{queue, keeping, builder, repository, &logger, &console};
    PrintersCubit cubit{repository, service, logger};

    Printing(ApiService &api, PreferenceStore &store)
        : remote(api)
        , storage(store)
    {
        sl.registerInstance<OrderPrinting>(std::make_shared<PrinterOrderPrinting>(service, cubit));
    }
};

QPushButton *button(QWidget *root, const char *name)
{
    return find<QPushButton>(root, QString::fromLatin1(name));
}

// cups-pdf writes a job's file once the private print server has scheduled it and Ghostscript has
// converted it; on a busy machine that took over two minutes. Five minutes only a hang takes.
constexpr int kPrintedFileWaitMs = 300'000;

} // namespace

class TestOrderPrinting : public QObject {
    Q_OBJECT

    QDateTime _started;

    // The files cups-pdf wrote for this test's jobs.
    static QStringList printed(const QDateTime &since)
    {
        const QDir out(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        QStringList files;
        for (const QFileInfo &f : out.entryInfoList({QStringLiteral("velmora-order-test*-job_*.pdf")}, QDir::Files))
            if (f.lastModified() >= since && f.size() > 0)
                files.append(f.filePath());
        return files;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("VELMORA_TEST_CUPS") != QLatin1String("1")) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("no private print server: run the test through cups-run.sh with CUPS installed (scripts/setup)");
            QSKIP("no private print server (cups-run.sh needs cupsd, lpadmin and cups-pdf)");
        }
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
        _started = QDateTime::currentDateTime().addSecs(-1);
    }
    void cleanup() { sl.reset(); }
    void cleanupTestCase()
    {
        QTest::qWait(1000);
        for (const QString &f : printed(_started))
            QFile::remove(f);
    }

    void confirmWithAutoPrint_printsAndNamesTheFailedPrinter()
    {
        UiFixture f;
        f.loadStores();
        f.loadToday();
        auto window = makeWindow(1300, 860);
        Printing p(*f.api, *f.prefs.store);
        QVERIFY(printing_test::waitOrThrow(p.cubit.addPrinter(QStringLiteral("Kitchen"), PrintProfile{PaperSize::mm58, PrintTemplate::compact, PrintRotation::portrait, 1},
                                                              QStringLiteral("آشپزخانه"), false)));
        QVERIFY(printing_test::waitOrThrow(p.cubit.addPrinter(QStringLiteral("Counter"), PrintProfile{}, QStringLiteral("صندوق"), false)));
        printing_test::waitOrThrow(p.cubit.toggleAutoPrint(true));

        OrderSummary order = f.cubit->state().pendingOrders->first();
        // A note would ask to be ticked first; this flow is about printing.
        order.description.reset();
        fireAndForget(openOrderDetails(window.get(), *f.cubit, order, OrderFilterType::today), QStringLiteral("test.details"));
        QApplication::processEvents();
        ModalSurface *surface = topSurface(window.get());
        QVERIFY(surface);
        // With automatic printing on there is one confirm button, and it prints.
        QVERIFY(!button(surface->content(), "confirm-print-button"));
        button(surface->content(), "confirm-order-button")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!topSurface(window.get()), test_support::kEventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(window.get()), QStringLiteral("چاپ فاکتور روی «صندوق» انجام نشد"), test_support::kEventWaitMs);
        save(window.get(), QStringLiteral("order-print-failed"));
        QTRY_VERIFY_WITH_TIMEOUT(printed(_started).size() == 1, kPrintedFileWaitMs);
        QVERIFY(QTest::qWaitFor([&f] { return f.requests("POST", QStringLiteral("log")).size() >= 1; }, test_support::kEventWaitMs));
        const Json report = Json::parse(f.requests("POST", QStringLiteral("log")).last().body.toStdString());
        QCOMPARE(QString::fromStdString(report.value("tag", std::string())), QStringLiteral("printers.print-failed"));
    }

    // Whatever prints right after a confirmation prints the order as confirmed: an order of
    // 25 minutes confirmed with the chip of 30 reads 30 on the customer receipt and on the
    // kitchen ticket, through confirm-and-print and through automatic printing. An order the
    // platform delivers is confirmed without minutes and prints the time the platform gave it
    // (35, which no chip offers), not the form's choice.
    void confirmationPrintsTheChosenMinutes_data()
    {
        QTest::addColumn<bool>("autoPrint");
        QTest::addColumn<bool>("byPlatform");
        QTest::newRow("confirm and print") << false << false;
        QTest::newRow("automatic printing after confirm") << true << false;
        QTest::newRow("platform delivery, confirm and print") << false << true;
        QTest::newRow("platform delivery, automatic printing") << true << true;
    }
    void confirmationPrintsTheChosenMinutes()
    {
        QFETCH(bool, autoPrint);
        QFETCH(bool, byPlatform);
        const int given = byPlatform ? 35 : 25;
        const int printedMinutes = byPlatform ? 35 : 30;
        UiFixture f;
        f.loadStores();
        const Json placed = f.sim.placeOrder(
            101, Json{{"delivery_time", given}, {"description", nullptr}, {"is_delivery_by_platform", byPlatform}});
        f.loadToday();
        auto window = makeWindow(1300, 860);
        Printing p(*f.api, *f.prefs.store);
        QVERIFY(printing_test::waitOrThrow(p.cubit.addPrinter(QStringLiteral("Kitchen"), PrintProfile{PaperSize::mm58, PrintTemplate::compact, PrintRotation::portrait, 1},
                                                              QStringLiteral("آشپزخانه"), false)));
        QVERIFY(printing_test::waitOrThrow(p.cubit.addPrinter(QStringLiteral("Kitchen"), PrintProfile{PaperSize::mm80, PrintTemplate::full, PrintRotation::portrait, 1},
                                                              QStringLiteral("صندوق"), false)));
        if (autoPrint)
            printing_test::waitOrThrow(p.cubit.toggleAutoPrint(true));

        std::optional<OrderSummary> order;
        for (const OrderSummary &o : *f.cubit->state().pendingOrders)
            if (o.id == QString::number(placed["id"].get<qint64>()))
                order = o;
        QVERIFY(order);
        QCOMPARE(order->deliveryTime, qint64(given));
        QCOMPARE(order->isDeliveryByPlatform, byPlatform);
        const QStringList before = printed(_started);
        fireAndForget(openOrderDetails(window.get(), *f.cubit, *order, OrderFilterType::today), QStringLiteral("test.details"));
        QApplication::processEvents();
        ModalSurface *surface = topSurface(window.get());
        QVERIFY(surface);
        if (byPlatform) {
            // The platform sets the time: no chip to choose it.
            QVERIFY(!button(surface->content(), "minutes-chip-30"));
        } else {
            QVERIFY(button(surface->content(), "minutes-chip-25")->isChecked());
            button(surface->content(), "minutes-chip-30")->click();
        }
        QApplication::processEvents();
        QPushButton *go = button(surface->content(), autoPrint ? "confirm-order-button" : "confirm-print-button");
        QVERIFY(go);
        go->click();
        QTRY_VERIFY_WITH_TIMEOUT(!topSurface(window.get()), test_support::kEventWaitMs);
        const QList<owner_sim::LoggedRequest> confirms = f.requests("PATCH", QStringLiteral("orders/%1/status").arg(order->id));
        QCOMPARE(confirms.size(), 1);
        const Json sent = Json::parse(confirms.first().body.toStdString());
        if (byPlatform)
            QVERIFY2(!sent.contains("minutes") || sent["minutes"].is_null(), confirms.first().body.constData());
        else
            QCOMPARE(sent.value("minutes", 0), 30);

        auto freshFiles = [&] {
            QStringList out;
            for (const QString &file : printed(_started))
                if (!before.contains(file))
                    out.append(file);
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(freshFiles().size() == 2, kPrintedFileWaitMs);
        QCOMPARE(p.keeping.printed.size(), 2);
        int receipts = 0, tickets = 0;
        for (int i = 0; i < 2; ++i) {
            const QString file = QStringLiteral(VELMORA_SCREENS_DIR "/receipts/confirmed-%1%2-%3.pdf")
                                     .arg(byPlatform ? "platform-" : "")
                                     .arg(autoPrint ? "auto" : "button")
                                     .arg(i);
            QDir().mkpath(QFileInfo(file).path());
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(p.keeping.printed[i]) == p.keeping.printed[i].size());
            out.close();
            const QList<printing_test::TextLine> lines = printing_test::pdfLines(file);
            QVERIFY2(printing_test::has(lines, QStringLiteral("velmora.app")), qPrintable(file));
            const bool receipt = printing_test::has(lines, QStringLiteral("وضعیت سفارش"));
            (receipt ? receipts : tickets) += 1;
            QString timeLine;
            for (const printing_test::TextLine &l : lines)
                if (l.text.contains(printing_test::squeezed(QStringLiteral("زمان آماده‌سازی"))))
                    timeLine = l.text;
            // Neither the time the order came with (when a chip changed it) nor any chip's.
            QStringList wrong;
            for (int minutes : kPreparationChoices)
                if (minutes != printedMinutes)
                    wrong << QString::number(minutes);
            bool clean = timeLine.contains(QString::number(printedMinutes));
            for (const QString &w : wrong)
                clean = clean && !timeLine.contains(w);
            QVERIFY2(clean, qPrintable(file + QStringLiteral(": ") + printing_test::allText(lines)));
        }
        QCOMPARE(receipts, 1);
        QCOMPARE(tickets, 1);
    }

    void decidedOrder_printAndPdf()
    {
        UiFixture f;
        f.loadStores();
        f.loadToday();
        auto window = makeWindow(1300, 860);
        Printing p(*f.api, *f.prefs.store);
        QVERIFY(printing_test::waitOrThrow(p.cubit.addPrinter(QStringLiteral("Kitchen"), PrintProfile{}, QStringLiteral("آشپزخانه"), false)));
        const int before = int(printed(_started).size());
        OrderSummary order = f.cubit->state().pendingOrders->first();
        order = order.copyWith(OrderStatus::delivered, std::nullopt, QStringLiteral("2026-12-15T10:00:00"));
        OrderDetailsOptions options;
        options.showActions = true;
        options.printingAvailable = true;
        options.actions = orderCardActions(*f.cubit, true);
        fireAndForget(showOrderDetailsSurface(window.get(), *f.cubit, order, std::move(options)), QStringLiteral("test.details"));
        QApplication::processEvents();
        ModalSurface *surface = topSurface(window.get());
        QVERIFY(surface);
        QPushButton *print = button(surface->content(), "print-order-button");
        QVERIFY(print);
        print->click();
        QTRY_VERIFY_WITH_TIMEOUT(int(printed(_started).size()) == before + 1, kPrintedFileWaitMs);
        QVERIFY(snackText(window.get()).isEmpty());

        // Print closes the surface; the PDF button leaves it open.
        QTRY_VERIFY_WITH_TIMEOUT(!topSurface(window.get()), test_support::kEventWaitMs);
        OrderDetailsOptions again;
        again.showActions = true;
        again.printingAvailable = true;
        again.actions = orderCardActions(*f.cubit, true);
        fireAndForget(showOrderDetailsSurface(window.get(), *f.cubit, order, std::move(again)), QStringLiteral("test.details"));
        QApplication::processEvents();
        surface = topSurface(window.get());
        QVERIFY(surface);
        QPushButton *pdf = button(surface->content(), "pdf-order-button");
        QVERIFY(pdf);
        pdf->click();
        QPrintDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&dialog] { return (dialog = printing_test::shownPrintDialog()) != nullptr; }, test_support::kEventWaitMs));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("receipt.pdf"));
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!p.service.isProcessing(), test_support::kEventWaitMs);
        QVERIFY(topSurface(window.get()));
        QVERIFY(snackText(window.get()).isEmpty());
        save(window.get(), QStringLiteral("order-details-printed"));
    }
};

QTEST_MAIN(TestOrderPrinting)
#include "tst_order_printing.moc"
