/*
 * Checks the queue of seen order keys, which is kept in the preference store as a JSON list of
 * texts under one key. The tests cover order, duplicates, removal, values that cannot be read and
 * writes that fail. To prove that something was really stored, they reopen the preferences and
 * build a new queue on them.
 */
#include "orders_test_support.h"

#include <QTest>

using namespace orders_test;

namespace {

const QString kKey = QString::fromLatin1(SeenQueuePrefs::kKey);

} // namespace

class TestSeenQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshInstallationIsEmpty()
    {
        TempPreferences prefs;
        SeenQueuePrefs queue(*prefs.store);
        QCOMPARE(queue.read(), QStringList());
        // Removing from an empty queue must not create the key, which the check below would
        // notice.
        queue.remove(QStringLiteral("online:1")); // nothing queued: nothing written
        QVERIFY(!prefs.store->contains(kKey));
    }

    void addsOnceInOrderAndSurvivesARestart()
    {
        TempPreferences prefs;
        {
            SeenQueuePrefs queue(*prefs.store);
            queue.add(QStringLiteral("online:48301"));
            queue.add(QStringLiteral("phone:9101"));
            // The raw text is compared before and after the repeated add, so a duplicate may
            // neither grow the list nor move its entry.
            const QString stored = *prefs.store->getString(kKey);
            queue.add(QStringLiteral("online:48301"));
            QCOMPARE(*prefs.store->getString(kKey), stored);
        }
        prefs.reopen();
        SeenQueuePrefs queue(*prefs.store);
        QCOMPARE(queue.read(), (QStringList{QStringLiteral("online:48301"), QStringLiteral("phone:9101")}));
        // A one-element and an empty list read back as exactly that.
        queue.remove(QStringLiteral("online:48301"));
        prefs.reopen();
        SeenQueuePrefs afterOne(*prefs.store);
        QCOMPARE(afterOne.read(), QStringList{QStringLiteral("phone:9101")});
        afterOne.remove(QStringLiteral("phone:9101"));
        prefs.reopen();
        QCOMPARE(SeenQueuePrefs(*prefs.store).read(), QStringList());
    }

    void removesTheFirstEqualEntryOnly()
    {
        // Starting from three entries, removing "online:1" leaves the bare id and the second copy,
        // so duplicates go one call at a time.
        TempPreferences prefs;
        // Entries written by an earlier version: a bare id, and a key twice.
        prefs.store->setString(kKey, QStringLiteral(R"(["48301","online:1","online:1"])"));
        SeenQueuePrefs queue(*prefs.store);
        queue.remove(QStringLiteral("online:1"));
        QCOMPARE(queue.read(), (QStringList{QStringLiteral("48301"), QStringLiteral("online:1")}));
        queue.remove(QStringLiteral("48301"));
        QCOMPARE(queue.read(), QStringList{QStringLiteral("online:1")});
    }

    // The rows are text that is not JSON, a list with the wrong element type, and JSON that is not
    // a list.
    void storedValueThatIsNotAListOfTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain text") << QStringLiteral("online:1");
        QTest::newRow("numbers") << QStringLiteral("[1,2]");
        QTest::newRow("object") << QStringLiteral(R"({"a":"b"})");
    }

    void storedValueThatIsNotAListOfTexts()
    {
        QFETCH(QString, stored);
        TempPreferences prefs;
        prefs.store->setString(kKey, stored);
        SeenQueuePrefs queue(*prefs.store);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)queue.read());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, queue.add(QStringLiteral("online:2")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, queue.remove(QStringLiteral("online:1")));
        // Both add and remove must throw before they write, so an unreadable value stays as it was
        // and is not replaced by a new list.
        QCOMPARE(*prefs.store->getString(kKey), stored);
    }

    void failedWriteIsAnError()
    {
        // A store whose folder cannot exist: no write reaches a file, whoever runs the test.
        PreferenceStore unwritable(QStringLiteral("/dev/null/velmora/prefs.ini"));
        SeenQueuePrefs queue(unwritable);
        // A write that fails reaches the caller as an exception, so the key is not taken as
        // queued.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, queue.add(QStringLiteral("online:1")));
    }
};

QTEST_GUILESS_MAIN(TestSeenQueue)
#include "tst_seen_queue.moc"
