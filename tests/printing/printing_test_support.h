#pragma once

// Shared pieces of the printing tests: the owner API's log endpoint on an in-process
// simulator (the printing reports go there), a real preference store in a temporary
// folder under the printer storage and repository, and a printer bridge that records
// what it is handed (no package stands in for a printer that never answers).

#include "support/held_calls.h"
#include "support/sim_fixture.h"

#include "core/async/completion.h"
#include "core/platform/preference_store.h"
#include "core/services/logging/console_logger.h"
#include "core/services/logging/logger_service.h"
#include "core/services/logging/remote_logger.h"
#include "core/utils/error_info.h"
#include "features/printing/data/printer_repository_impl.h"
#include "features/printing/data/printer_storage.h"
#include "features/printing/domain/printer_interface.h"

#include <QSet>
#include <QTemporaryDir>

#include <memory>

// A test that prints needs the private print server of cups-run.sh: it skips without one,
// but under CI, which always has one, that is a failure.
#define VELMORA_REQUIRE_PRIVATE_CUPS()                                                                         \
    do {                                                                                                       \
        if (qEnvironmentVariable("VELMORA_TEST_CUPS") != QLatin1String("1")) {                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                               \
                QFAIL("no private print server: run the test through cups-run.sh with CUPS installed (scripts/setup)"); \
            QSKIP("no private print server (cups-run.sh needs cupsd, lpadmin and cups-pdf)");                 \
        }                                                                                                      \
    } while (false)

namespace printing_test {

using namespace velmora;

class RecordingConsole : public ConsoleLogger {
public:
    RecordingConsole()
        : ConsoleLogger(true)
    {
    }
    QStringList lines;

protected:
    void write(Level, const QString &text) override { lines << text; }
};

// The log reports the simulator received, with their tags.
struct LogSim : SimFixture {
    RemoteLogger remote{*api};
    RecordingConsole console;
    LoggerService logger{console, remote};

    LogSim() { signIn(); }

    [[nodiscard]] QList<Json> reports() const
    {
        QList<Json> out;
        for (const auto &r : requests("POST", QStringLiteral("/api/owner/v4/log")))
            out.append(Json::parse(r.body.toStdString()));
        return out;
    }
    [[nodiscard]] QStringList tags() const
    {
        QStringList out;
        for (const Json &r : reports())
            out.append(QString::fromStdString(r.value("tag", std::string())));
        return out;
    }
};

struct Prefs {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store{std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")))};
    PrinterStoragePrefs storage{*store};
    PrinterRepositoryImpl repository{storage};
};

// What the bridge was handed, in order.
struct BridgeCall {
    enum Kind { dialog, direct } kind;
    QByteArray pdf;
    PaperSize paper = PaperSize::mm80;
    QString connectionName;
    PrintRotation rotation = PrintRotation::portrait;
    bool usePrinterSettings = false;
    QString order; // the test's own label of the job the call belonged to
};

class FakeBridge final : public PrinterInterface {
public:
    QList<BridgeCall> calls;
    QSet<QString> failing;  // connection names whose direct prints fail
    QSet<QString> hanging;  // connection names whose direct prints never complete
    QString currentOrder;
    QList<InstalledPrinter> installed{InstalledPrinter{QStringLiteral("Kitchen")}};
    bool listFails = false;
    // While set, every call waits for it before it completes.
    std::shared_ptr<Completion> gate;

    QCoro::Task<void> printPdf(QByteArray pdf, QString) override
    {
        calls.append({BridgeCall::dialog, pdf, PaperSize::mm80, {}, PrintRotation::portrait, false, currentOrder});
        if (gate)
            co_await Completion::wait(gate);
    }
    QCoro::Task<void> directPrintPdf(QByteArray pdf, PaperSize paper, QString name, PrintRotation rotation,
                                     bool usePrinterSettings) override
    {
        calls.append({BridgeCall::direct, pdf, paper, name, rotation, usePrinterSettings, currentOrder});
        if (gate)
            co_await Completion::wait(gate);
        if (hanging.contains(name))
            co_await _hung.wait();
        if (failing.contains(name))
            throw AppError(QStringLiteral("printer refused"));
    }
    QCoro::Task<QList<InstalledPrinter>> listPrinters() override
    {
        if (listFails)
            throw AppError(QStringLiteral("print server unreachable"));
        co_return installed;
    }

private:
    velmora::test::HeldCalls _hung;
};

inline PrinterModel printer(const char *id, const char *title, const char *name, int copies = 1,
                            PaperSize paper = PaperSize::mm80, PrintTemplate tmpl = PrintTemplate::full,
                            PrintRotation rotation = PrintRotation::portrait, bool usePrinterSettings = false)
{
    return PrinterModel{QString::fromLatin1(id), QString::fromUtf8(title), QString::fromLatin1(name),
                        PrintProfile{paper, tmpl, rotation, copies}, usePrinterSettings};
}

} // namespace printing_test
