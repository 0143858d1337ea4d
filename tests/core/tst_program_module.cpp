// Modules load on first use: before it the process has not mapped their libraries, after it
// the entry points resolve; a missing module or symbol is an error naming it.
#include "core/platform/program_module.h"
#include "core/utils/error_info.h"
#include "features/printing/data/cups_client.h"

#include <QFile>
#include <QtTest>

using namespace velmora;

namespace {

QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class TestProgramModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void largeLibrariesWaitForFirstUse()
    {
        // Nothing of the sound stack or the print server's client comes with the core library.
        const QByteArray before = mappedFiles();
        QVERIFY(!before.isEmpty());
        for (const char *library : {"libcups.so", "libQt6Multimedia.so", "libpulse.so", "libvelmora-"})
            QVERIFY2(!before.contains(library), library);
        QVERIFY(!ProgramModule::isLoaded("cups"));

        // No print server answers here: the list fails with a reason, through the module.
        qputenv("CUPS_SERVER", QFile::encodeName(QDir::tempPath() + QStringLiteral("/no-print-server.sock")));
        const cups::PrinterList list = cups::listPrinters();
        QVERIFY2(!list.error.isEmpty(), "a server that is not there cannot list printers");
        QVERIFY(ProgramModule::isLoaded("cups"));
        const QByteArray after = mappedFiles();
        QVERIFY(after.contains("libvelmora-cups.so"));
        QVERIFY(after.contains("libcups.so"));
        QVERIFY(!after.contains("libQt6Multimedia.so"));
    }

    void missingModuleOrSymbolIsNamed()
    {
        try {
            ProgramModule::resolve("no-such-module", "entry");
            QFAIL("a missing module resolved");
        } catch (const AppError &error) {
            QVERIFY2(error.text().contains(QStringLiteral("no-such-module")), qPrintable(error.text()));
        }
        QVERIFY(!ProgramModule::isLoaded("no-such-module"));
        QVERIFY(ProgramModule::path("no-such-module").isEmpty());

        try {
            ProgramModule::resolve("cups", "no_such_entry");
            QFAIL("a missing symbol resolved");
        } catch (const AppError &error) {
            QVERIFY2(error.text().contains(QStringLiteral("no_such_entry")), qPrintable(error.text()));
        }
        QVERIFY(ProgramModule::resolve("cups", "velmora_cups_list_printers") != nullptr);
    }
};

QTEST_GUILESS_MAIN(TestProgramModule)
#include "tst_program_module.moc"
