// The printer records, the crash-safe printer storage and the repository's change chain,
// on a real preference store in a temporary folder.

#include "core/platform/preference_store.h"
#include "features/printing/data/printer_records.h"
#include "features/printing/data/printer_repository_impl.h"
#include "features/printing/data/printer_storage.h"
#include "wait_or_throw.h"

#include <QCoro/QCoroTask>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;

namespace {

// Thrown by the test's own writer to stand for a power cut. It is a type apart from
// PrinterPersistError, so save_interrupted can tell that the exception came through savePrinters
// as it was thrown and was not turned into an ordinary save failure.
struct Interrupted : std::runtime_error {
    Interrupted()
        : std::runtime_error("power lost")
    {
    }
};

// Builds the stored text of a list with one printer per title. Ids count up from the position
// alone, so {"new", "second"} gets 1700000000000 and 1700000000001, and equal titles give equal
// text on every call. The tests rely on that when they compare stored lists as whole strings.
QString listOf(std::initializer_list<const char *> titles)
{
    Json list = Json::array();
    int n = 0;
    for (const char *t : titles) {
        PrinterModel p;
        p.id = QString::number(1700000000000 + n++);
        p.title = QString::fromUtf8(t);
        p.connectionName = QStringLiteral("Kitchen");
        list.push_back(p.toJson());
    }
    return QString::fromUtf8(dumpJson(list));
}

} // namespace

// Three layers are tested from the bottom up: the JSON form of a record, PrinterStoragePrefs with
// its main, pending and backup keys, and PrinterRepositoryImpl on top. Failures are produced
// through the writer that PrinterStoragePrefs accepts, which sees each text on its way to the
// store. A restart of the program is played by reopen(), so that what is checked afterwards comes
// from a newly opened store.
class TestPrinterStorage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // Declared after the folder so that it is destroyed first, while the folder its file lies in
    // still exists.
    std::unique_ptr<PreferenceStore> _store;

    // Opens the same prefs.ini with a new store object. The new store is built before the
    // assignment destroys the old one, and a reference to the old one must not be used after this
    // call.
    PreferenceStore &reopen()
    {
        _store = std::make_unique<PreferenceStore>(_dir->filePath(QStringLiteral("prefs.ini")));
        return *_store;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so every row starts
    // with an empty folder and no stored keys.
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        reopen();
    }

    // The JSON is compared as text, so a changed key order, a renamed key or a number written as a
    // string fails here even if the program could still read it back.
    void records_keepKeyOrderAndRoundTrip()
    {
        PrinterModel p;
        p.id = QStringLiteral("1712345678901");
        p.title = QStringLiteral("آشپزخانه");
        p.connectionName = QStringLiteral("Kitchen");
        // Compact and landscape are not what unknown names fall back to (see
        // records_reading_data), so a template or rotation name that is written but not recognised
        // on reading would show up in the round trip.
        p.profile = PrintProfile{PaperSize::mm58, PrintTemplate::compact, PrintRotation::landscape, 3};
        p.usePrinterSettings = true;
        QCOMPARE(QString::fromUtf8(dumpJson(p.toJson())),
                 QStringLiteral(R"({"id":"1712345678901","title":"آشپزخانه","connectionName":"Kitchen",)"
                                R"("profile":{"paperSize":"mm58","template":"compact","rotation":"landscape","copies":3},)"
                                R"("usePrinterSettings":true})"));
        QCOMPARE(PrinterModel::fromJson(p.toJson()), p);
        QCOMPARE(QString::fromUtf8(dumpJson(PrinterSettings{true}.toJson())), QStringLiteral(R"({"autoPrint":true})"));
    }

    // The enum columns are plain ints holding the enumerator values: paper mm58 is 0 and mm80 is
    // 1, template full is 0 and compact is 1, rotation portrait is 0 and landscape is 1.
    // Reordering an enum therefore breaks these rows. Where "reads" is false, the remaining
    // columns are only filler and are not compared.
    void records_reading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("tmpl");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("usePrinterSettings");
        // %4 has no quotes around it, so a row can put a number or a quoted text there. %5 comes
        // after the profile's closing brace, so a tail such as ,"usePrinterSettings":true becomes
        // a key of the record itself, and an empty tail leaves the flag out.
        const char *base = R"({"id":"1","title":"t","connectionName":"c","profile":{"paperSize":"%1","template":"%2","rotation":"%3","copies":%4}%5})";
        auto j = [base](const char *paper, const char *tmpl, const char *rot, const char *copies, const char *tail) {
            return QString::fromLatin1(base).arg(QLatin1String(paper), QLatin1String(tmpl), QLatin1String(rot),
                                                 QLatin1String(copies), QLatin1String(tail));
        };
        QTest::newRow("known names") << j("mm58", "compact", "landscape", "2", R"(,"usePrinterSettings":true)") << true << 0 << 1 << 1 << true;
        QTest::newRow("100 mm paper reads as 80") << j("mm100", "full", "portrait", "1", "") << true << 1 << 0 << 0 << false;
        // Unknown names do not make the record unreadable: the template falls back to full and the
        // rotation to portrait. Wrong JSON types, in the rows further down, do.
        QTest::newRow("unknown template and rotation") << j("mm80", "receipt", "sideways", "1", "") << true << 1 << 0 << 0 << false;
        QTest::newRow("null flag reads false") << j("mm80", "full", "portrait", "1", R"(,"usePrinterSettings":null)") << true << 1 << 0 << 0 << false;
        // 1.0 has the value of a whole number but is a real number in JSON, and the reader goes by
        // the type, so the record is refused rather than converted.
        QTest::newRow("copies as a real number") << j("mm80", "full", "portrait", "1.0", "") << false << 0 << 0 << 0 << false;
        QTest::newRow("copies as a text") << j("mm80", "full", "portrait", "\"1\"", "") << false << 0 << 0 << 0 << false;
        // Written out in full because the pattern above always contains a copies key.
        QTest::newRow("without copies")
            << QStringLiteral(R"({"id":"1","title":"t","connectionName":"c","profile":{"paperSize":"mm80","template":"full","rotation":"portrait"}})")
            << false << 0 << 0 << 0 << false;
        QTest::newRow("id as a number")
            << QStringLiteral(R"({"id":1,"title":"t","connectionName":"c","profile":{"paperSize":"mm80","template":"full","rotation":"portrait","copies":1}})")
            << false << 0 << 0 << 0 << false;
        QTest::newRow("without a profile") << QStringLiteral(R"({"id":"1","title":"t","connectionName":"c"})") << false << 0 << 0 << 0 << false;
        // The replacement works on the finished text and takes the quotes along, so "mm80" turns
        // into the bare number 80.
        QTest::newRow("paper size as a number") << j("mm80", "full", "portrait", "1", "").replace(QStringLiteral("\"mm80\""), QStringLiteral("80"))
                                                << false << 0 << 0 << 0 << false;
    }
    void records_reading()
    {
        QFETCH(QString, json);
        QFETCH(bool, reads);
        // The result is dereferenced unchecked, so every row must hold well-formed JSON. These
        // rows test what a record may contain, not the parser.
        const Json parsed = *parseJson(json.toUtf8());
        if (!reads) {
            QVERIFY_THROWS_EXCEPTION(PrinterRecordError, PrinterModel::fromJson(parsed));
            return;
        }
        const PrinterModel p = PrinterModel::fromJson(parsed);
        // QTEST compares with the named column of the current row and needs the same type on both
        // sides, hence the casts to int.
        QTEST(int(p.profile.paperSize), "paper");
        QTEST(int(p.profile.printTemplate), "tmpl");
        QTEST(int(p.profile.rotation), "rotation");
        QTEST(p.usePrinterSettings, "usePrinterSettings");
    }

    // "none" and "corrupt" are different outcomes: the first means that none of the three keys
    // exists, the second that at least one exists but none holds a valid list.
    void load_fallsBackInKeyOrder_data()
    {
        QTest::addColumn<QVariantList>("stored"); // printers, pending, backup; null = absent
        QTest::addColumn<QString>("expected");    // "none", "corrupt" or the text
        const QString a = listOf({"a"});
        const QString b = listOf({"b"});
        const QVariant absent;
        QTest::newRow("nothing stored") << QVariantList{absent, absent, absent} << QStringLiteral("none");
        // "{}" is well-formed JSON but not a list, so it counts as damaged. The pending key is
        // absent, and the load goes on to the backup.
        QTest::newRow("main an object, backup valid") << QVariantList{QStringLiteral("{}"), absent, b} << b;
        QTest::newRow("main damaged, pending before backup") << QVariantList{QStringLiteral("[{"), a, b} << a;
        // Pending and backup agree with each other here and still lose: a valid main list is taken
        // without regard to the others.
        QTest::newRow("main wins over a different pending") << QVariantList{b, a, a} << b;
        QTest::newRow("all damaged") << QVariantList{QStringLiteral("[{"), QStringLiteral("x"), QStringLiteral("")}
                                     << QStringLiteral("corrupt");
        // A single damaged key is enough for "corrupt"; the absent main key does not turn this
        // into "nothing stored".
        QTest::newRow("only a damaged backup") << QVariantList{absent, absent, QStringLiteral("null")} << QStringLiteral("corrupt");
    }
    void load_fallsBackInKeyOrder()
    {
        QFETCH(QVariantList, stored);
        QFETCH(QString, expected);
        // The order must match the order of the values in the "stored" column, since both are
        // walked with the same index.
        const char *keys[] = {PrinterStoragePrefs::kPrintersKey, PrinterStoragePrefs::kPendingKey, PrinterStoragePrefs::kBackupKey};
        for (int i = 0; i < 3; ++i)
            if (stored[i].isValid())
                QVERIFY(_store->setString(QString::fromLatin1(keys[i]), stored[i].toString()));
        // The load runs on a reopened store, so it sees the keys as a newly started program would.
        PrinterStoragePrefs storage(reopen());
        if (expected == QLatin1String("corrupt")) {
            QVERIFY_THROWS_EXCEPTION(PrinterDataFormatError, (void)storage.loadPrinters());
            return;
        }
        const std::optional<QString> loaded = storage.loadPrinters();
        if (expected == QLatin1String("none"))
            QVERIFY(!loaded);
        else
            QCOMPARE(loaded.value_or(QStringLiteral("<none>")), expected);
    }

    // The second save is the interesting one, as it finds an old list to protect. On the way the
    // backup holds list "a" again, then main and backup both become "[]" and the pending key is
    // removed. "[]" is a valid list, so removing the last printer can be saved too.
    void save_completeLeavesMainAndBackupEqual()
    {
        PrinterStoragePrefs storage(*_store);
        printing_test::waitOrThrow(storage.savePrinters(listOf({"a"})));
        printing_test::waitOrThrow(storage.savePrinters(QStringLiteral("[]")));
        PreferenceStore &store = reopen();
        QCOMPARE(store.getString(QStringLiteral("printers")), QStringLiteral("[]"));
        QCOMPARE(store.getString(QStringLiteral("printers_backup")), QStringLiteral("[]"));
        QVERIFY(!store.contains(QStringLiteral("printers_pending")));
        QVERIFY_THROWS_EXCEPTION(PrinterDataFormatError, printing_test::waitOrThrow(storage.savePrinters(QStringLiteral("{}"))));
        QCOMPARE(store.getString(QStringLiteral("printers")), QStringLiteral("[]"));
    }

    // A save cut off at each of its writes (the write itself lands new, damaged or not at
    // all), then the program starts again: the load finds a valid list, old or new.
    void save_interrupted_data()
    {
        // The expected result follows from the load order of main, pending, backup. Until write 3
        // the old main list is intact and wins, even over a complete new pending list. From write
        // 3 on, the new list is either in main or still in pending.
        QTest::addColumn<int>("write");   // 1-based write of the save: 1 pending, 2 backup(old), 3 main, 4 backup(new)
        QTest::addColumn<QString>("lands"); // "new", "damaged", "nothing"
        QTest::addColumn<QString>("loads"); // "old" or "new"
        QTest::newRow("pending lands new") << 1 << "new" << "old";
        QTest::newRow("pending damaged") << 1 << "damaged" << "old";
        QTest::newRow("old backup damaged") << 2 << "damaged" << "old";
        QTest::newRow("old backup not written") << 2 << "nothing" << "old";
        QTest::newRow("main lands new") << 3 << "new" << "new";
        // Main is now unreadable, the pending key holds the new list from write 1 and the backup
        // the old one from write 2. Pending is asked first, so the new list is found.
        QTest::newRow("main damaged") << 3 << "damaged" << "new";
        QTest::newRow("main not written") << 3 << "nothing" << "old";
        QTest::newRow("new backup damaged") << 4 << "damaged" << "new";
        QTest::newRow("new backup not written") << 4 << "nothing" << "new";
    }
    // Saves the old list in full, cuts the save of the new list off at the given write, then loads
    // through a reopened store.
    void save_interrupted()
    {
        QFETCH(int, write);
        QFETCH(QString, lands);
        QFETCH(QString, loads);
        const QString oldList = listOf({"old"});
        const QString newList = listOf({"new", "second"});
        {
            PrinterStoragePrefs storage(*_store);
            printing_test::waitOrThrow(storage.savePrinters(oldList));
        }
        int n = 0;
        // Counts the writes of one save. Those before the chosen one go through normally: with
        // write = 3, pending and the old backup are stored as usual and the third call is the one
        // cut off.
        PrinterStoragePrefs::Writer cut = [&](PreferenceStore &s, const QString &key, const QString &text) -> bool {
            if (++n < write)
                return s.setString(key, text);
            // "nothing" matches neither branch, so the key keeps what it held before. Half of the
            // text is a list whose closing bracket is lost, which no longer parses.
            if (lands == QLatin1String("new"))
                s.setString(key, text);
            else if (lands == QLatin1String("damaged"))
                s.setString(key, text.left(text.size() / 2));
            // Throwing, unlike returning false, gives the save no refusal to react to; it ends as
            // it would if the program stopped at that point. If the save made fewer writes than
            // the row asks for, nothing would be thrown and the check below would fail.
            throw Interrupted();
        };
        PrinterStoragePrefs interrupted(*_store, cut);
        QVERIFY_THROWS_EXCEPTION(Interrupted, printing_test::waitOrThrow(interrupted.savePrinters(newList)));
        // reopen() destroys the store that the interrupted storage was built on, so it has to come
        // after that storage's last use.
        PrinterStoragePrefs restarted(reopen());
        QCOMPARE(restarted.loadPrinters().value_or(QString()), loads == QLatin1String("new") ? newList : oldList);
    }

    // A save must not rely on the store's return value alone: it also has to compare what the
    // store holds afterwards with what it handed over.
    void save_refusedOrNotReadBack_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("store refuses") << true;
        QTest::newRow("store reports success, keeps other text") << false;
    }
    void save_refusedOrNotReadBack()
    {
        QFETCH(bool, refuse);
        PrinterStoragePrefs storage(*_store, [refuse](PreferenceStore &s, const QString &key, const QString &text) {
            if (refuse)
                return false;
            // With a space added, the text is still a valid JSON list with the same content, so
            // only an exact comparison of the text notices the difference.
            s.setString(key, text + QLatin1Char(' '));
            return true;
        });
        // Written as try and catch, not with the Qt Test macro, because the message is checked as
        // well as the type.
        try {
            printing_test::waitOrThrow(storage.savePrinters(listOf({"a"})));
            QFAIL("the save reported success");
        } catch (const PrinterPersistError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Failed to persist printer preferences"));
        }
        // The failure comes at the pending write, the first of the save, so the main key must not
        // have been touched.
        QVERIFY(!_store->contains(QStringLiteral("printers")));
    }

    // The store refuses one write of a save (a full disk): the save is told as failed exactly
    // when a restart does not find the new list, so a list told as not saved never turns up.
    void save_refusedAtOneWrite_data()
    {
        // The fourth write is the only one that may fail without failing the save: main already
        // holds the new list by then and a restart finds it. When write 2 is refused, the new list
        // may be in pending, but the old main list is still read first.
        QTest::addColumn<int>("write"); // 1 pending, 2 backup(old), 3 main, 4 backup(new)
        QTest::addColumn<bool>("saved");
        QTest::newRow("pending") << 1 << false;
        QTest::newRow("old backup") << 2 << false;
        QTest::newRow("main") << 3 << false;
        QTest::newRow("new backup") << 4 << true;
    }
    void save_refusedAtOneWrite()
    {
        QFETCH(int, write);
        QFETCH(bool, saved);
        const QString oldList = listOf({"old"});
        const QString newList = listOf({"new", "second"});
        {
            PrinterStoragePrefs storage(*_store);
            printing_test::waitOrThrow(storage.savePrinters(oldList));
        }
        int n = 0;
        PrinterStoragePrefs refusing(*_store, [&](PreferenceStore &s, const QString &key, const QString &text) {
            // Only the chosen write is refused. Any later call goes through, so the save is free
            // to write again after the refusal, unlike in save_interrupted.
            return ++n == write ? false : s.setString(key, text);
        });
        bool told = true;
        try {
            printing_test::waitOrThrow(refusing.savePrinters(newList));
        } catch (const PrinterPersistError &) {
            // Only PrinterPersistError counts as being told of the failure; another exception
            // would leave the test function and fail it.
            told = false;
        }
        QCOMPARE(told, saved);
        PrinterStoragePrefs restarted(reopen());
        QCOMPARE(restarted.loadPrinters().value_or(QString()), saved ? newList : oldList);
    }

    // The result says whether a valid backup exists at the end, not whether one was written: it is
    // true both for a backup that was already valid and for one newly copied from main.
    void ensureBackup_data()
    {
        // An invalid QVariant stands for an absent key. The column type is QVariant itself, so
        // each text in the rows must be wrapped explicitly.
        QTest::addColumn<QVariant>("main");
        QTest::addColumn<QVariant>("backup");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariant>("backupAfter");
        const QString a = listOf({"a"});
        const QString b = listOf({"b"});
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << QVariant();
        QTest::newRow("main damaged") << QVariant(QStringLiteral("[")) << QVariant() << false << QVariant();
        // The two lists differ on purpose: a valid backup must stay as it is and not be replaced
        // by the current main list.
        QTest::newRow("backup valid already") << QVariant(a) << QVariant(b) << true << QVariant(b);
        QTest::newRow("backup missing") << QVariant(a) << QVariant() << true << QVariant(a);
        QTest::newRow("backup damaged") << QVariant(a) << QVariant(QStringLiteral("{}")) << true << QVariant(a);
    }
    void ensureBackup()
    {
        QFETCH(QVariant, main);
        QFETCH(QVariant, backup);
        if (main.isValid())
            _store->setString(QStringLiteral("printers"), main.toString());
        if (backup.isValid())
            _store->setString(QStringLiteral("printers_backup"), backup.toString());
        PrinterStoragePrefs storage(*_store);
        QTEST(printing_test::waitOrThrow(storage.ensureBackup()), "result");
        QFETCH(QVariant, backupAfter);
        const std::optional<QString> after = reopen().getString(QStringLiteral("printers_backup"));
        QCOMPARE(after.has_value(), backupAfter.isValid());
        if (after)
            QCOMPARE(*after, backupAfter.toString());
    }

    // Absent keys are a normal first start, not an error: the list is empty and the switch is off.
    // The first toggle creates the settings record.
    void repository_nothingStored()
    {
        PrinterStoragePrefs storage(*_store);
        PrinterRepositoryImpl repo(storage);
        QVERIFY(repo.getAll().isEmpty());
        QVERIFY(!repo.getAutoPrint());
        printing_test::waitOrThrow(repo.toggleAutoPrint(true));
        QVERIFY(repo.getAutoPrint());
        QCOMPARE(_store->getString(QStringLiteral("printer_settings")), QStringLiteral(R"({"autoPrint":true})"));
    }

    // The switch is changed in the settings as stored: what else they hold (written by
    // another copy of the program, or a later build) stays.
    void repository_switchKeepsTheOtherSettings()
    {
        // "later" is a key that the toggle has no business with. The result is compared as text,
        // so both its value and its place in the record must survive.
        QVERIFY(_store->setString(QStringLiteral("printer_settings"), QStringLiteral(R"({"autoPrint":false,"later":[1]})")));
        PrinterStoragePrefs storage(*_store);
        PrinterRepositoryImpl repo(storage);
        printing_test::waitOrThrow(repo.toggleAutoPrint(true));
        QCOMPARE(reopen().getString(QStringLiteral("printer_settings")), QStringLiteral(R"({"autoPrint":true,"later":[1]})"));
    }

    // Changes started without waiting in between run one after another in call order; a
    // failing one neither stops the next nor loses an earlier one.
    void repository_changesAreChained()
    {
        // Counts every text the storage hands to its writer, so that a change that should store
        // nothing can be recognised further down.
        int writes = 0;
        PrinterStoragePrefs storage(*_store, [&writes](PreferenceStore &s, const QString &k, const QString &t) {
            ++writes;
            return s.setString(k, t);
        });
        PrinterRepositoryImpl repo(storage);
        PrinterModel a{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Kitchen"), {}, false};
        PrinterModel b{QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Counter"), {}, true};
        PrinterModel missing{QStringLiteral("9"), QStringLiteral("X"), QStringLiteral("X"), {}, false};
        // A QCoro task starts running when it is called, so all three changes are under way before
        // the first is waited for. The middle one fails, which shows that the chain goes on after
        // an error.
        QCoro::Task<void> first = repo.add(a);
        QCoro::Task<void> second = repo.update(missing);
        QCoro::Task<void> third = repo.add(b);
        printing_test::waitOrThrow(std::move(first));
        // The error must arrive at the caller of the failing change, and not at that of the first
        // or third.
        try {
            printing_test::waitOrThrow(std::move(second));
            QFAIL("an update of an unknown id succeeded");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Printer 9 was not found"));
        }
        printing_test::waitOrThrow(std::move(third));
        const QList<PrinterModel> all = repo.getAll();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0], a);
        QCOMPARE(all[1], b);
        // Removing an unknown id is no error, unlike updating one, and since the list stays the
        // same it must not cause a single write.
        const int before = writes;
        printing_test::waitOrThrow(repo.remove(QStringLiteral("unknown")));
        QCOMPARE(writes, before);
        printing_test::waitOrThrow(repo.remove(QStringLiteral("1")));
        QCOMPARE(repo.getAll(), QList<PrinterModel>{b});
    }

    // Both texts are valid JSON lists, so the storage layer accepts them and the error comes from
    // reading the records. That is why PrinterRecordError is expected and not
    // PrinterDataFormatError.
    void repository_unreadableList_data()
    {
        QTest::addColumn<QString>("stored");
        // The first record is good. The list is refused as a whole all the same: returning only
        // the readable part would let the next change store the list without the broken record.
        QTest::newRow("a list with a broken record")
            << QStringLiteral(R"([{"id":"1","title":"t","connectionName":"c","profile":{"paperSize":"mm80","template":"full","rotation":"portrait","copies":1}},{"id":"2"}])");
        QTest::newRow("a list with a text") << QStringLiteral(R"(["printer"])");
    }
    void repository_unreadableList()
    {
        QFETCH(QString, stored);
        _store->setString(QStringLiteral("printers"), stored);
        PrinterStoragePrefs storage(*_store);
        PrinterRepositoryImpl repo(storage);
        QVERIFY_THROWS_EXCEPTION(PrinterRecordError, (void)repo.getAll());
        // A change fails with the read, and writes nothing over the unreadable list.
        QVERIFY_THROWS_EXCEPTION(PrinterRecordError, printing_test::waitOrThrow(repo.add(PrinterModel{})));
        // The stored text must be unchanged to the letter, so that the records in it are not lost
        // through a failed change.
        QCOMPARE(_store->getString(QStringLiteral("printers")), stored);
    }
};

// These tests need an event loop for the coroutines but no windows or fonts, so a QCoreApplication
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestPrinterStorage)
#include "tst_printer_storage.moc"
