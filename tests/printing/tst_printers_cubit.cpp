// The printers holder over a real printer store: the switch that goes off with no printer,
// load errors that clear on the next load, ids that never collide, overlapping changes
// that all reach the state, the "printers." reports in the simulator's request log, and two
// copies of the program on one data folder, each keeping what the other saved.

#include "printing_test_support.h"
#include "support/event_waits.h"
#include "wait_or_throw.h"

#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/print_queue.h"
#include "features/printing/data/printer_service.h"
#include "features/printing/data/receipt_builder.h"
#include "features/printing/view/printers_screen.h"
#include "ui/router/app_router.h"
#include "core/session/auth_session.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace velmora;
using namespace printing_test;

namespace {

struct Fixture {
    LogSim log;
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store{std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")))};
    bool refuseWrites = false;
    PrinterStoragePrefs storage{*store, [this](PreferenceStore &s, const QString &k, const QString &t) {
                                    return !refuseWrites && s.setString(k, t);
                                }};
    PrinterRepositoryImpl repository{storage};
    FakeBridge bridge;
    PrintQueue queue;
    ReceiptBuilder builder{QString::fromLatin1(ReceiptBuilder::kFontResource), QStringLiteral("velmora.app")};
    PrinterService service{queue, bridge, builder, repository, &log.logger, &log.console};
    qint64 now = 1712345678901;

    std::unique_ptr<PrintersCubit> cubit()
    {
        return std::make_unique<PrintersCubit>(repository, service, log.logger, [this] { return now; });
    }
    bool waitForTags(int count)
    {
        return QTest::qWaitFor([this, count] { return log.tags().size() >= count; }, test_support::kEventWaitMs);
    }
};

// One copy of the program on a data folder it shares: its own preference store over the
// folder's file, its printers holder and the printers page built from it.
struct Copy {
    PreferenceStore store;
    PrinterStoragePrefs storage{store};
    PrinterRepositoryImpl repository{storage};
    FakeBridge bridge;
    PrintQueue queue;
    ReceiptBuilder builder{QString::fromLatin1(ReceiptBuilder::kFontResource), QStringLiteral("velmora.app")};
    PrinterService service;
    PrintersCubit cubit;
    AuthSession session;
    std::unique_ptr<AppRouter> router;

    Copy(const QString &path, LogSim &log, qint64 now)
        : store(path)
        , service(queue, bridge, builder, repository, &log.logger, &log.console)
        , cubit(repository, service, log.logger, [now] { return now; })
    {
        std::vector<RouteDefinition> routes(1);
        routes[0].pattern = QStringLiteral("/printers");
        routes[0].name = QStringLiteral("printers");
        routes[0].builder = [this](const RouteContext &c) -> QWidget * { return new PrintersScreen(cubit, c.router); };
        session.setHasToken(true); // else the router leads to the sign-in page
        router = std::make_unique<AppRouter>(session, std::move(routes), AppRouterOptions{{}, false});
        router->go(QStringLiteral("/printers"));
    }
    ~Copy() { router.reset(); }

    // The titles of the printer cards the page shows, in its order.
    [[nodiscard]] QStringList cardTitles() const
    {
        QStringList titles;
        if (!qobject_cast<PrintersScreen *>(router->currentPage()))
            return {QStringLiteral("not on the printers page: ") + router->location()};
        const auto cards = router->currentPage()->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^printer-card-")));
        for (const QWidget *card : cards)
            titles << card->findChild<QLabel *>(QStringLiteral("printer-section-title"))->text();
        return titles;
    }
};

QStringList titlesOf(const QList<PrinterModel> &printers)
{
    QStringList titles;
    for (const PrinterModel &p : printers)
        titles << p.title;
    return titles;
}

PrintProfile profile(int copies = 1)
{
    return PrintProfile{PaperSize::mm80, PrintTemplate::full, PrintRotation::portrait, copies};
}

} // namespace

class TestPrintersCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init_switchGoesOffWithoutPrinters()
    {
        Fixture f;
        waitOrThrow(f.repository.toggleAutoPrint(true));
        auto cubit = f.cubit();
        QVERIFY(QTest::qWaitFor([&] { return !cubit->state().loading; }, test_support::kEventWaitMs));
        QVERIFY(!cubit->state().autoPrint);
        QVERIFY(!f.repository.getAutoPrint());
        QVERIFY(!cubit->state().loadError);
    }

    void init_storedValuesAtOnce()
    {
        Fixture f;
        waitOrThrow(f.repository.add(printer("1", "صندوق", "Kitchen")));
        waitOrThrow(f.repository.toggleAutoPrint(true));
        auto cubit = f.cubit();
        // Both reads are synchronous: the new holder shows the stored values already.
        QCOMPARE(cubit->state().printers.size(), 1);
        QVERIFY(cubit->state().autoPrint);
        QVERIFY(!cubit->state().loading);
    }

    void init_failureShownThenCleared()
    {
        Fixture f;
        f.store->setString(QStringLiteral("printers"), QStringLiteral("[{"));
        auto cubit = f.cubit();
        QCOMPARE(cubit->state().loadError, QString::fromUtf8(PrintersCubit::kLoadError));
        QVERIFY(!cubit->state().loading);
        QVERIFY(f.waitForTags(1));
        QCOMPARE(f.log.tags(), QStringList{QStringLiteral("printers.load-failed")});
        QCOMPARE(QString::fromStdString(f.log.reports()[0]["message"].get<std::string>()),
                 QStringLiteral("Loading printer preferences failed"));
        f.store->setString(QStringLiteral("printers"), QStringLiteral("[]"));
        waitOrThrow(cubit->init());
        QVERIFY(!cubit->state().loadError);
    }

    // Adds started within one millisecond, without waiting in between: distinct ids, both
    // stored and both in the state, in call order.
    void addPrinter_overlappingAddsKeepDistinctIds()
    {
        Fixture f;
        auto cubit = f.cubit();
        QCoro::Task<bool> first = cubit->addPrinter(QStringLiteral("Kitchen"), profile(), QStringLiteral("آشپزخانه"), false);
        QCoro::Task<bool> second = cubit->addPrinter(QStringLiteral("Counter"), profile(2), QStringLiteral("صندوق"), true);
        QVERIFY(waitOrThrow(std::move(first)));
        QVERIFY(waitOrThrow(std::move(second)));
        const QList<PrinterModel> stored = f.repository.getAll();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].id, QStringLiteral("1712345678901"));
        QCOMPARE(stored[1].id, QStringLiteral("1712345678902"));
        QCOMPARE(cubit->state().printers, stored);
        // The clock going back (a corrected system time) still gives a new id.
        f.now -= 5000;
        QVERIFY(waitOrThrow(cubit->addPrinter(QStringLiteral("Bar"), profile(), QStringLiteral("بار"), false)));
        QCOMPARE(f.repository.getAll().last().id, QStringLiteral("1712345678903"));
    }

    void addPrinter_emptyTextsRefused_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("no title") << QString() << QStringLiteral("Kitchen");
        QTest::newRow("no system printer") << QStringLiteral("آشپزخانه") << QString();
    }
    void addPrinter_emptyTextsRefused()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        Fixture f;
        auto cubit = f.cubit();
        QVERIFY(!waitOrThrow(cubit->addPrinter(name, profile(), title, false)));
        QVERIFY(!f.store->contains(QStringLiteral("printers")));
        QTest::qWait(50);
        QVERIFY(f.log.tags().isEmpty());
    }

    void changes_failuresReportedUnderTheirTags()
    {
        Fixture f;
        waitOrThrow(f.repository.add(printer("1", "صندوق", "Kitchen")));
        auto cubit = f.cubit();
        // An update with an empty title is stored as given; one of an unknown id fails.
        QVERIFY(waitOrThrow(cubit->updatePrinter(QStringLiteral("Kitchen"), QStringLiteral("1"), profile(3), QString(), true)));
        QCOMPARE(f.repository.getAll()[0].title, QString());
        QVERIFY(!waitOrThrow(cubit->updatePrinter(QStringLiteral("Kitchen"), QStringLiteral("9"), profile(), QStringLiteral("x"), false)));
        f.refuseWrites = true;
        QVERIFY(!waitOrThrow(cubit->addPrinter(QStringLiteral("Kitchen"), profile(), QStringLiteral("بار"), false)));
        QVERIFY(!waitOrThrow(cubit->removePrinter(QStringLiteral("1"))));
        QCOMPARE(cubit->state().printers.size(), 1);
        // A refused switch keeps its value and reports nothing.
        waitOrThrow(cubit->toggleAutoPrint(true));
        QVERIFY(!cubit->state().autoPrint);
        f.bridge.listFails = true;
        waitOrThrow(cubit->loadInstalledPrinters());
        QVERIFY(f.waitForTags(4));
        QTest::qWait(50);
        QCOMPARE(f.log.tags(), (QStringList{QStringLiteral("printers.update-failed"), QStringLiteral("printers.save-failed"),
                                            QStringLiteral("printers.delete-failed"), QStringLiteral("printers.enumeration-failed")}));
        for (const Json &r : f.log.reports())
            QCOMPARE(QString::fromStdString(r["level"].get<std::string>()), QStringLiteral("error"));
    }

    // The last printer goes, and the switch with it: no confirmed order then opens the
    // print dialog behind a switch nobody can see or change.
    void removePrinter_warnsAndTheLastTakesTheSwitch()
    {
        Fixture f;
        waitOrThrow(f.repository.add(printer("1", "صندوق", "Kitchen")));
        waitOrThrow(f.repository.add(printer("2", "آشپزخانه", "Kitchen")));
        auto cubit = f.cubit();
        waitOrThrow(cubit->toggleAutoPrint(true));
        QVERIFY(waitOrThrow(cubit->removePrinter(QStringLiteral("1"))));
        QVERIFY(cubit->state().autoPrint);
        QVERIFY(waitOrThrow(cubit->removePrinter(QStringLiteral("2"))));
        QVERIFY(cubit->state().printers.isEmpty());
        QVERIFY(!cubit->state().autoPrint);
        QVERIFY(!f.repository.getAutoPrint());
        QVERIFY(f.waitForTags(2));
        const QList<Json> reports = f.log.reports();
        QCOMPARE(QString::fromStdString(reports[0]["tag"].get<std::string>()), QStringLiteral("printers.deleted"));
        QCOMPARE(QString::fromStdString(reports[0]["level"].get<std::string>()), QStringLiteral("warning"));
        QCOMPARE(QString::fromStdString(reports[0]["message"].get<std::string>()), QStringLiteral("Printer configuration deleted"));
        QVERIFY(reports[0]["context"]["printer_id"] == Json("1"));
        QVERIFY(reports[0]["context"]["remaining_count"] == Json(1));
        QVERIFY(reports[1]["context"]["remaining_count"] == Json(0));
    }

    // Two copies of the program on one data folder, both on the printers page: what one
    // saves, the other's next change keeps, and the page of the copy that changed the list
    // shows the list as stored, the other copy's printers with it.
    void twoCopiesOnOneFolder_keepEachOthersPrinters()
    {
        LogSim log;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.ini"));
        {
            PreferenceStore first(path);
            PrinterStoragePrefs storage(first);
            PrinterRepositoryImpl repository(storage);
            waitOrThrow(repository.add(printer("1", "P1", "Kitchen")));
            waitOrThrow(repository.add(printer("2", "P2", "Kitchen")));
        }
        Copy a(path, log, 1712345670000);
        Copy b(path, log, 1712345680000);
        const QStringList both{QStringLiteral("P1"), QStringLiteral("P2")};
        QCOMPARE(a.cardTitles(), both);
        QCOMPARE(b.cardTitles(), both);
        const auto onDisk = [&path] {
            PreferenceStore restarted(path);
            PrinterStoragePrefs storage(restarted);
            return titlesOf(PrinterRepositoryImpl(storage).getAll());
        };

        QVERIFY(waitOrThrow(b.cubit.addPrinter(QStringLiteral("Kitchen"), profile(), QStringLiteral("PB"), false)));
        QCOMPARE(b.cardTitles(), (QStringList{"P1", "P2", "PB"}));
        QVERIFY(waitOrThrow(a.cubit.addPrinter(QStringLiteral("Kitchen"), profile(), QStringLiteral("PA"), false)));
        const QStringList all{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("PB"), QStringLiteral("PA")};
        QCOMPARE(onDisk(), all);
        QCOMPARE(titlesOf(a.cubit.state().printers), all);
        QCOMPARE(a.cardTitles(), all);

        // B, which has not seen PA yet, changes and deletes printers: PA stays, and B's page
        // shows it from then on.
        const QString pb = b.cubit.state().printers.last().id;
        QVERIFY(waitOrThrow(b.cubit.updatePrinter(QStringLiteral("Kitchen"), pb, profile(2), QStringLiteral("PB2"), false)));
        QCOMPARE(onDisk(), (QStringList{"P1", "P2", "PB2", "PA"}));
        QCOMPARE(b.cardTitles(), (QStringList{"P1", "P2", "PB2", "PA"}));
        QVERIFY(waitOrThrow(b.cubit.removePrinter(QStringLiteral("1"))));
        QCOMPARE(onDisk(), (QStringList{"P2", "PB2", "PA"}));
        QCOMPARE(b.cardTitles(), (QStringList{"P2", "PB2", "PA"}));
        // A deletes PB2, which it still shows as PB: the others stay, among them what B changed.
        QVERIFY(waitOrThrow(a.cubit.removePrinter(pb)));
        QCOMPARE(onDisk(), (QStringList{"P2", "PA"}));
        QCOMPARE(a.cardTitles(), (QStringList{"P2", "PA"}));
        // Each copy's backup holds the last list saved, not one of its own memory.
        QCOMPARE(PreferenceStore(path).getString(QStringLiteral("printers_backup")),
                 PreferenceStore(path).getString(QStringLiteral("printers")));
    }

    void loadInstalledPrinters_inTheBridgesOrder()
    {
        Fixture f;
        const QList<InstalledPrinter> installed{InstalledPrinter{QStringLiteral("Kitchen")},
                                                InstalledPrinter{QStringLiteral("Counter")},
                                                InstalledPrinter{QStringLiteral("Kitchen")}};
        f.bridge.installed = installed;
        auto cubit = f.cubit();
        waitOrThrow(cubit->loadInstalledPrinters());
        QCOMPARE(cubit->state().installedPrinters, installed);
    }
};

QTEST_MAIN(TestPrintersCubit)
#include "tst_printers_cubit.moc"
