// The preference store's file: what it writes reads back the same in QSettings
// (earlier builds read and wrote the file with it) and the other way round;
// and, on a disk that fills up and is freed again (small-disk-run.sh), each
// write succeeds or fails on its own: a write that failed leaves the file and
// what the store gives as they were, is never written later, and the next write
// after space was freed succeeds. The same for each setting kept there. A file that
// cannot be read when a write comes is left as it is; values holding the file's own
// separators read back whole; and two stores on one file, as two copies of the program on
// one data folder, each keep what the other saved in a list they both change.

#include "printing/wait_or_throw.h"
#include "support/denied_opens.h"
#include "support/small_disk.h"

#include "core/data/seen_queue_storage.h"
#include "core/platform/preference_store.h"
#include "features/printing/data/printer_storage.h"
#include "features/products/view/texts.h"

#include <QCoro/QCoroTask>

#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace velmora;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPreferenceStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values as the program and earlier builds store them; each row in a file of
    // its own, so that QSettings never answers from what it read before.
    void format_sameAsQSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        const auto text = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
        QTest::newRow("printer list") << "printers"
                                      << text("[{\"id\":\"1700000000000\",\"title\":\"آشپزخانه "
                                              "۱\",\"connectionName\":\"Kitchen; \\\"A\\\"\"}]");
        QTest::newRow("settings") << "printer_settings" << text(R"({"autoPrint":true})");
        QTest::newRow("number") << "desktop_window_left" << QVariant(560.25);
        QTest::newRow("negative number") << "desktop_window_top" << QVariant(-20.0);
        QTest::newRow("flag") << "products.quick_price_guide_seen.v1" << text("true");
        QTest::newRow("key with a colon") << "campaign_notice_cursor:7:101" << QVariant(qint64(1234567890123));
        QTest::newRow("key in a group") << "cache/categories v2" << text("x");
        QTest::newRow("key in General") << "General/x" << text("y");
        QTest::newRow("key out of Latin") << "کلید" << text("مقدار");
        QTest::newRow("empty") << "empty" << text("");
        QTest::newRow("spaces at the ends") << "spaced" << text("  two spaces  ");
        QTest::newRow("separators") << "separators" << text("a,b;c=d");
        QTest::newRow("line breaks and tabs") << "lines" << text("one\ntwo\r\n\tthree");
        QTest::newRow("backslashes and quotes") << "escapes" << text("C:\\path\\\"quoted\" \\x41");
        QTest::newRow("control then digit")
            << "control" << QVariant(QString(QChar(1)) + QStringLiteral("9f") + QChar(0) + u'7');
        QTest::newRow("at sign") << "at" << text("@Invalid()");
        QTest::newRow("beyond the basic plane") << "emoji" << text("🙂 ok");
        QTest::newRow("list") << "seen"
                              << QVariant(QStringList{QStringLiteral("online:1"), QStringLiteral(" b, c "),
                                                      QStringLiteral("@x")});
        QTest::newRow("one-item list") << "one" << QVariant(QStringList{QStringLiteral("only")});
    }
    void format_sameAsQSettings()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // As the program gives the value back: what QSettings gives back after a
        // fresh read.
        const QString ours = dir.filePath(QStringLiteral("ours.ini"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.ini"));
        {
            PreferenceStore store(ours);
            const bool written = value.userType() == QMetaType::QStringList
                                     ? store.setStringList(key, value.toStringList())
                                 : value.userType() == QMetaType::Double   ? store.setDouble(key, value.toDouble())
                                 : value.userType() == QMetaType::LongLong ? store.setInt(key, value.toLongLong())
                                                                           : store.setString(key, value.toString());
            QVERIFY(written);
        }
        {
            QSettings settings(theirs, QSettings::IniFormat);
            settings.setValue(key, value);
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        QSettings readByQt(ours, QSettings::IniFormat);
        QVERIFY2(readByQt.contains(key), bytesOf(ours).constData());
        // Read from a copy: QSettings answers a file it wrote from what it holds in
        // memory.
        const QString theirsCopy = dir.filePath(QStringLiteral("theirs-copy.ini"));
        QVERIFY(QFile::copy(theirs, theirsCopy));
        const QVariant expected = QSettings(theirsCopy, QSettings::IniFormat).value(key);
        QCOMPARE(readByQt.value(key), expected);

        PreferenceStore readBack(ours);
        PreferenceStore readFromQt(theirs);
        QCOMPARE(readFromQt.keys(), QStringList{key});
        QCOMPARE(readBack.keys(), QStringList{key});
        for (PreferenceStore *store : {&readBack, &readFromQt}) {
            QCOMPARE(store->getString(key), std::optional<QString>(expected.toString()));
            QCOMPARE(store->getStringList(key).value_or(QStringList{}), expected.userType() == QMetaType::QStringList
                                                                            ? expected.toStringList()
                                                                            : QStringList{expected.toString()});
        }
        // What the store read is written again unchanged.
        QVERIFY(readFromQt.setString(QStringLiteral("zz_other"), QStringLiteral("1")));
        QVERIFY(QFile::copy(theirs, dir.filePath(QStringLiteral("rewritten.ini"))));
        QCOMPARE(QSettings(dir.filePath(QStringLiteral("rewritten.ini")), QSettings::IniFormat).value(key), expected);
    }

    // An earlier build's file as QSettings leaves it, with comments, a section of
    // its own and continued lines: each value as QSettings reads it.
    void format_readsAnEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xef\xbb\xbf; a "
                   "comment\n[General]\nprinters=\"[{\\\"id\\\":\\\"1\\\"}]\"\n"
                   "desktop_window_left=560 ; the left edge\nseen=a, \"b, c\" , d\n"
                   "long=one\\\ntwo\nspaced = \"  x  \"  "
                   "\n\n[group]\nsub%3Akey=@@at\nlist=@Invalid()\n");
        file.close();
        QSettings qt(path, QSettings::IniFormat);
        PreferenceStore store(path);
        QStringList qtKeys = qt.allKeys();
        qtKeys.sort();
        QCOMPARE(store.keys(), qtKeys);
        for (const QString &key : qtKeys)
            QCOMPARE(store.getString(key), std::optional<QString>(qt.value(key).toString()));
        QCOMPARE(store.getStringList(QStringLiteral("seen")),
                 std::optional<QStringList>(qt.value(QStringLiteral("seen")).toStringList()));
        QCOMPARE(store.getDouble(QStringLiteral("desktop_window_left")), std::optional<double>(560));
    }

    // Each of the file's separators alone in a value (a quoted value is read up to its
    // closing quote; an unquoted one up to a ";", which starts a comment, and split at each
    // ","): a new store reading the file, as after a restart, gives it whole.
    void restart_separatorsReadBackWhole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("semicolon") << QStringLiteral("Kitchen; A");
        QTest::newRow("semicolon first") << QStringLiteral(";x");
        QTest::newRow("semicolon last") << QStringLiteral("x;");
        QTest::newRow("semicolon alone") << QStringLiteral(";");
        QTest::newRow("comma") << QStringLiteral("a,b");
        QTest::newRow("equals") << QStringLiteral("a=b");
    }
    void restart_separatorsReadBackWhole()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.ini"));
        QVERIFY(PreferenceStore(path).setString(QStringLiteral("value"), value));
        PreferenceStore restarted(path);
        QVERIFY2(restarted.getString(QStringLiteral("value")) == value, bytesOf(path).constData());
        QCOMPARE(restarted.keys(), QStringList{QStringLiteral("value")});
    }

    // The file is there but cannot be opened when a write comes (refused to root too): the
    // write fails and the file is never replaced by one that holds only what was written.
    void unreadableAtWrite_fileKept_data()
    {
        QTest::addColumn<int>("write");
        QTest::newRow("text") << 0;
        QTest::newRow("list") << 1;
        QTest::newRow("numbers") << 2;
        QTest::newRow("removal") << 3;
        QTest::newRow("change from the stored value") << 4;
    }
    void unreadableAtWrite_fileKept()
    {
        QFETCH(int, write);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.ini"));
        PreferenceStore store(path);
        QVERIFY(store.setString(QStringLiteral("printers"), QStringLiteral(R"([{"id":"1"}])")));
        QVERIFY(store.setString(QStringLiteral("other"), QStringLiteral("kept")));
        const QByteArray before = bytesOf(path);
        {
            test::DeniedOpens denied(path);
            VELMORA_REQUIRE_DENIED_OPENS(denied);
            const QString key = QStringLiteral("new");
            bool changed = false;
            const bool written = write == 0   ? store.setString(key, QStringLiteral("x"))
                                 : write == 1 ? store.setStringList(key, {QStringLiteral("a"), QStringLiteral("b")})
                                 : write == 2 ? store.setDoubles({{key, 1.5}, {QStringLiteral("other"), 2}})
                                 : write == 3 ? store.remove(QStringLiteral("other"))
                                              : store.changeLocked([&] { changed = store.setString(key, QStringLiteral("x")); });
            QVERIFY(!written);
            QVERIFY(!changed);
            QVERIFY(denied.denied() > 0);
            QCOMPARE(store.getString(QStringLiteral("other")), QStringLiteral("kept"));
            QVERIFY(!store.contains(key));
        }
        QCOMPARE(bytesOf(path), before);
        PreferenceStore restarted(path);
        QCOMPARE(restarted.keys(), (QStringList{QStringLiteral("other"), QStringLiteral("printers")}));
    }

    // Two stores on one file, as two copies of the program on one data folder: each keeps
    // what the other queued or removed since it last read the list, and the printer list
    // with its copies likewise.
    void twoStores_listChangesKeepEachOthers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.ini"));
        PreferenceStore a(path);
        PreferenceStore b(path);
        SeenQueuePrefs queueA(a);
        SeenQueuePrefs queueB(b);
        const auto queued = [&path] {
            PreferenceStore restarted(path);
            return SeenQueuePrefs(restarted).read();
        };
        QVERIFY(queueA.read().isEmpty());
        QVERIFY(queueB.read().isEmpty());
        queueB.add(QStringLiteral("online:1"));
        queueA.add(QStringLiteral("online:2"));
        QCOMPARE(queued(),
                 (QStringList{QStringLiteral("online:1"), QStringLiteral("online:2")}));
        // B has not read online:2; it removes its own entry and queues another.
        queueB.remove(QStringLiteral("online:1"));
        queueB.add(QStringLiteral("online:3"));
        QCOMPARE(queued(),
                 (QStringList{QStringLiteral("online:2"), QStringLiteral("online:3")}));
        // A queues what B queued already: nothing changes.
        queueA.add(QStringLiteral("online:3"));
        QCOMPARE(queueA.read(), (QStringList{QStringLiteral("online:2"), QStringLiteral("online:3")}));

        // The printer list: A's change starts from the list B saved, pending and backup too.
        PrinterStoragePrefs printersA(a);
        PrinterStoragePrefs printersB(b);
        QVERIFY(!printersA.loadPrinters());
        printing_test::waitOrThrow(printersB.savePrinters(QStringLiteral(R"([{"id":"B"}])")));
        printing_test::waitOrThrow(printersA.changePrinters([](const std::optional<QString> &stored) {
            return stored ? std::optional<QString>(stored->chopped(1) + QStringLiteral(R"(,{"id":"A"}])")) : std::nullopt;
        }));
        PreferenceStore restarted(path);
        const QString both = QStringLiteral(R"([{"id":"B"},{"id":"A"}])");
        QCOMPARE(restarted.getString(QStringLiteral("printers")), both);
        QCOMPARE(restarted.getString(QStringLiteral("printers_backup")), both);
        QVERIFY(!restarted.contains(QStringLiteral("printers_pending")));
        QCOMPARE(printersA.loadPrinters(), both);
    }

    // While another process holds the file's lock (writing), a change from the stored value
    // neither reads nor writes: it would start from what that process is replacing.
    void changeLocked_waitsForTheLock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.ini"));
        PreferenceStore store(path);
        QVERIFY(store.setString(QStringLiteral("a"), QStringLiteral("1")));
        QLockFile other(path + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        bool ran = false;
        QVERIFY(!store.changeLocked([&] { ran = true; }));
        QVERIFY(!ran);
        other.unlock();
        QVERIFY(store.changeLocked([&] { ran = store.setString(QStringLiteral("a"), QStringLiteral("2")); }));
        QVERIFY(ran);
        QCOMPARE(PreferenceStore(path).getString(QStringLiteral("a")), QStringLiteral("2"));
    }

    // The disk fills: the write fails, the file and what the store gives stay as
    // stored. Space is freed: the next write succeeds, and the refused value is
    // not in it.
    void fullDisk_failedWriteNeverLands()
    {
        VELMORA_REQUIRE_SMALL_DISK();
        test::SmallDisk disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath(QStringLiteral("preferences.ini"));
        PreferenceStore store(path);
        QVERIFY(store.setString(QStringLiteral("a"), QStringLiteral("stored")));
        QVERIFY(store.setBool(QStringLiteral("flag"), true));
        const QByteArray before = bytesOf(path);

        QVERIFY(disk.fill());
        QVERIFY(!store.setString(QStringLiteral("a"), QStringLiteral("refused")));
        QVERIFY(!store.setBool(QStringLiteral("flag"), false));
        QVERIFY(!store.setString(QStringLiteral("new"), QStringLiteral("refused")));
        QVERIFY(!store.remove(QStringLiteral("a")));
        QCOMPARE(store.getString(QStringLiteral("a")), QStringLiteral("stored"));
        QCOMPARE(store.getBool(QStringLiteral("flag")), true);
        QVERIFY(!store.contains(QStringLiteral("new")));
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("preferences.ini")});

        disk.free();
        QVERIFY(store.setString(QStringLiteral("b"), QStringLiteral("after")));
        QVERIFY(store.setString(QStringLiteral("c"), QStringLiteral("again")));
        QCOMPARE(store.getString(QStringLiteral("a")), QStringLiteral("stored"));
        QCOMPARE(store.getBool(QStringLiteral("flag")), true);
        PreferenceStore restarted(path);
        QCOMPARE(restarted.keys(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("flag")}));
        QCOMPARE(restarted.getString(QStringLiteral("a")), QStringLiteral("stored"));
        QCOMPARE(restarted.getBool(QStringLiteral("flag")), true);
    }

    // Each setting kept in the store, changed while the disk is full: the change
    // fails, what its storage gives stays as stored, and it is still not stored
    // after a later write that succeeded, nor after a restart.
    void fullDisk_eachSettingKeepsWhatIsStored_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("printer list") << "printers";
        QTest::newRow("automatic printing") << "printer_settings";
        QTest::newRow("seen queue") << "seen_queue";
        QTest::newRow("quick price guide") << "guide";
    }
    void fullDisk_eachSettingKeepsWhatIsStored()
    {
        QFETCH(QString, setting);
        VELMORA_REQUIRE_SMALL_DISK();
        test::SmallDisk disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath(QStringLiteral("preferences.ini"));
        auto store = std::make_unique<PreferenceStore>(path);
        const QString before = QStringLiteral(R"([{"id":"1","title":"صندوق"}])");

        // Stores the setting's first value, tries the second, and reads it back.
        std::function<void()> first;
        std::function<bool()> change; // whether the change was reported as done
        std::function<QString()> read;
        const auto failed = [](const std::function<void()> &f) {
            try {
                f();
            } catch (const std::exception &) {
                return true;
            }
            return false;
        };
        if (setting == QLatin1String("printers") || setting == QLatin1String("printer_settings")) {
            const bool list = setting == QLatin1String("printers");
            first = [&, list] {
                PrinterStoragePrefs storage(*store);
                printing_test::waitOrThrow(list ? storage.savePrinters(before)
                                                : storage.saveSettings(QStringLiteral(R"({"autoPrint":true})")));
            };
            change = [&, list] {
                return !failed([&] {
                    PrinterStoragePrefs storage(*store);
                    printing_test::waitOrThrow(list ? storage.savePrinters(QStringLiteral(R"([{"id":"1"},{"id":"2"}])"))
                                                    : storage.saveSettings(QStringLiteral(R"({"autoPrint":false})")));
                });
            };
            read = [&, list] {
                PrinterStoragePrefs storage(*store);
                return (list ? storage.loadPrinters() : storage.loadSettings()).value_or(QStringLiteral("none"));
            };
        } else if (setting == QLatin1String("seen_queue")) {
            first = [&] { SeenQueuePrefs(*store).add(QStringLiteral("online:1")); };
            change = [&] { return !failed([&] { SeenQueuePrefs(*store).add(QStringLiteral("online:2")); }); };
            read = [&] { return SeenQueuePrefs(*store).read().join(u' '); };
        } else {
            first = [&] { QVERIFY(store->setString(QStringLiteral("other"), QStringLiteral("x"))); };
            change = [&] { return store->setBool(products_view_texts::kGuideSeenKey, true); };
            read
                = [&] { return store->getString(products_view_texts::kGuideSeenKey).value_or(QStringLiteral("none")); };
        }

        first();
        const QString stored = read();
        QVERIFY(disk.fill());
        QVERIFY(!change());
        QCOMPARE(read(), stored);
        disk.free();
        QVERIFY(store->setString(QStringLiteral("later"), QStringLiteral("written")));
        QCOMPARE(read(), stored);
        store = std::make_unique<PreferenceStore>(path);
        QCOMPARE(read(), stored);
        QCOMPARE(store->getString(QStringLiteral("later")), QStringLiteral("written"));
        // And once there is room, the change itself is taken.
        QVERIFY(change());
        QVERIFY(read() != stored);
    }
};

QTEST_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
