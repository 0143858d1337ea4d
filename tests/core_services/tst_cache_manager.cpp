/*
 * Checks the cache manager against a real preference file: expiry, the stored form, unreadable
 * records, and the version that guards the category lists. A settable clock stands in for time,
 * and a store with a gate can hold one write open while a version change overtakes it. Tests reach
 * the cache through the fixture's helpers, or write raw text to the preferences when they need a
 * record the cache wouldn't produce. Accepting a newer version raises a generation counter; a list
 * fetched under an earlier generation must not remain stored.
 */
#include "core/async/completion.h"
#include "core/platform/preference_store.h"
#include "core/services/cache/cache_codecs.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"

#include "task_helpers.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

using Categories = std::vector<CategoryModel>;

const Categories kPizza{{3, QStringLiteral("پیتزا")}, {4, QStringLiteral("نوشیدنی")}};

// Holds back the write of one key until the test opens the gate, so a version change can
// land while a write is under way.
class GatedStore : public CacheStore {
public:
    using CacheStore::CacheStore;

    // Writes of other keys pass straight through, so the version can still be stored while the
    // category list is held back. Without a gate this acts like the plain store.
    QCoro::Task<void> put(QString key, Json value) override
    {
        if (gate && key == gatedKey) {
            // The local copy keeps the completion alive in the suspended coroutine even if the
            // test replaces or resets the gate meanwhile.
            auto g = gate;
            co_await Completion::wait(g);
        }
        // Named with its class on purpose: an unqualified call would dispatch to this override
        // again.
        co_await CacheStore::put(key, std::move(value));
    }

    std::shared_ptr<Completion> gate;
    QString gatedKey;
};

struct Fixture {
    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    GatedStore store{prefs};
    // A fixed UTC start makes the expected expiry times exact and independent of the machine's
    // clock and time zone.
    QDateTime now = QDateTime(QDate(2024, 3, 20), QTime(10, 0), Qt::UTC);
    // The lambda reads now at each call, so assigning f.now moves the cache's time at once. It
    // holds this, so a copied or moved fixture would leave the cache reading the old object's
    // clock.
    CacheManager cache{store, [this] { return now; }};

    // Keeps two outcomes apart: an absent or expired entry comes back as nullopt, while a failed
    // read aborts the run. qFatal is used because QVERIFY returns without a value and can't stand
    // in a function that has one to return.
    std::optional<Categories> categories(CacheKey key = CacheKey::categories)
    {
        auto result = await(cache.get(categoryCodec(), key));
        if (auto *failure = std::get_if<QString>(&result))
            qFatal("unexpected cache failure: %s", qPrintable(*failure));
        return std::get<std::optional<Categories>>(result);
    }
    // Passes when the write task ends without an exception, which includes a write refused for an
    // old generation; a test must look at the preferences to learn whether the list was stored.
    // Leaving the generation out writes the list whatever the current generation is.
    void put(CacheKey key, std::chrono::seconds ttl = 3600s, std::optional<int> generation = std::nullopt)
    {
        QVERIFY(!awaitVoid(cache.set(categoryCodec(), key, ttl, kPizza, generation)));
    }
    // True when the version was accepted as new. A failed synchronization makes std::get throw, so
    // a test that expects failure calls the cache directly.
    bool sync(qint64 version)
    {
        auto result = await(cache.synchronizeCategoriesVersion(version));
        return std::get<bool>(result);
    }
    // Reads the preference text itself, past the cache, to show what was really written.
    std::optional<Json> storedVersion()
    {
        const auto text = prefs.getString(QStringLiteral("owner_categories_version"));
        return text ? parseJson(text->toUtf8()) : std::nullopt;
    }
};

} // namespace

class TestCacheManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An entry of one hour is served until its last millisecond, then absent, while its
    // text stays stored.
    void timeToLive_data()
    {
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<bool>("present");
        // The entry is written at 10:00 with 3600 s to live. At 11:00:00.000 it is still served,
        // at 11:00:00.001 it is not: the limit itself counts as valid.
        QTest::newRow("59 minutes") << qint64(59 * 60000) << true;
        QTest::newRow("exactly one hour") << qint64(3600000) << true;
        QTest::newRow("one hour and 1 ms") << qint64(3600001) << false;
        QTest::newRow("61 minutes") << qint64(61 * 60000) << false;
    }
    void timeToLive()
    {
        QFETCH(qint64, laterMs);
        QFETCH(bool, present);
        Fixture f;
        f.put(CacheKey::categories, 3600s);
        f.now = f.now.addMSecs(laterMs);
        const auto got = f.categories();
        QCOMPARE(got.has_value(), present);
        if (present)
            QVERIFY(*got == kPizza);
        QVERIFY(f.prefs.getString(QStringLiteral("categories")).has_value());
    }

    void storedFormKeepsKeyOrder()
    {
        Fixture f;
        QVERIFY(!awaitVoid(f.cache.set(unitCodec(), CacheKey::units, 2592000s,
                                       std::vector<UnitModel>{{9, QStringLiteral("عدد")}})));
        const auto record = parseJson(f.prefs.getString(QStringLiteral("units"))->toUtf8());
        QVERIFY(record);
        QCOMPARE(QString::fromUtf8(dumpJson((*record)["value"])), QStringLiteral(R"([{"id":9,"name":"عدد"}])"));
        // The time to live is given in seconds but stored as an absolute time in milliseconds:
        // 2592000 s, or 30 days, adds 2592000000, which is beyond a 32-bit int.
        QCOMPARE((*record)["expireAt"].get<qint64>(), f.now.toMSecsSinceEpoch() + 2592000000LL);
    }

    // A record written without "expireAt" never expires.
    void noExpiryNeverExpires()
    {
        Fixture f;
        // Written as raw text because the cache's set takes a time to live and so can't be used to
        // leave the expiry out.
        f.prefs.setString(QStringLiteral("productCategories"), QStringLiteral(R"({"value":[{"id":1,"name":"کباب"}]})"));
        f.now = f.now.addYears(30);
        const auto got = f.categories(CacheKey::productCategories);
        QVERIFY(got);
        QCOMPARE(got->size(), std::size_t(1));
        QCOMPARE(got->front().name, QStringLiteral("کباب"));
    }

    void missingEntryIsAbsent()
    {
        Fixture f;
        QVERIFY(!f.categories());
    }

    // A record that is not JSON, not an object, or holds something the codec cannot read
    // fails the read; the caller decides what to show.
    void unreadableEntryFails_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("units");
        QTest::newRow("not json") << QStringLiteral("{oops") << false;
        QTest::newRow("a list") << QStringLiteral("[1,2]") << false;
        QTest::newRow("value not a list") << QStringLiteral(R"({"value":{"id":1,"name":"a"}})") << false;
        // The expiry lies far ahead of the fixture's clock, so the read fails for the missing
        // value and not because the record is too old.
        QTest::newRow("no value") << QStringLiteral(R"({"expireAt":99999999999999})") << false;
        QTest::newRow("element not an object") << QStringLiteral(R"({"value":[1]})") << false;
        QTest::newRow("id as text") << QStringLiteral(R"({"value":[{"id":"1","name":"a"}]})") << false;
        QTest::newRow("id with a fraction") << QStringLiteral(R"({"value":[{"id":1.5,"name":"a"}]})") << false;
        // A whole number written with a decimal point parses as floating point, and the codec
        // takes integers alone.
        QTest::newRow("id 1.0") << QStringLiteral(R"({"value":[{"id":1.0,"name":"a"}]})") << false;
        QTest::newRow("name missing") << QStringLiteral(R"({"value":[{"id":1}]})") << false;
        QTest::newRow("name null") << QStringLiteral(R"({"value":[{"id":1,"name":null}]})") << false;
        // The empty list is readable in itself, which leaves the expiry as the sole reason to
        // fail.
        QTest::newRow("expireAt as text") << QStringLiteral(R"({"value":[],"expireAt":"soon"})") << false;
        QTest::newRow("unit id as text") << QStringLiteral(R"({"value":[{"id":"2","name":"کیلو"}]})") << true;
        QTest::newRow("unit name a number") << QStringLiteral(R"({"value":[{"id":2,"name":5}]})") << true;
    }
    void unreadableEntryFails()
    {
        QFETCH(QString, stored);
        QFETCH(bool, units);
        Fixture f;
        const CacheKey key = units ? CacheKey::units : CacheKey::categories;
        f.prefs.setString(cacheKeyName(key), stored);
        // The two codecs give differently typed results, so each branch reduces its own to whether
        // it holds the failure text. An entry merely treated as absent would be the other
        // alternative and fail the test.
        bool failed = false;
        if (units)
            failed = std::holds_alternative<QString>(await(f.cache.get(unitCodec(), key)));
        else
            failed = std::holds_alternative<QString>(await(f.cache.get(categoryCodec(), key)));
        QVERIFY(failed);
    }

    void emptyListIsAHit()
    {
        Fixture f;
        QVERIFY(!awaitVoid(f.cache.set(unitCodec(), CacheKey::units, 60s, std::vector<UnitModel>{})));
        auto got = await(f.cache.get(unitCodec(), CacheKey::units));
        // A reference into got, which therefore has to stay a named variable. The outer optional
        // tells a hit from a miss; the vector inside may be empty.
        const auto &units = std::get<std::optional<std::vector<UnitModel>>>(got);
        QVERIFY(units);
        QVERIFY(units->empty());
    }

    void freshInstallationAcceptsFirstVersion()
    {
        Fixture f;
        QVERIFY(f.sync(1));
        QCOMPARE(f.cache.categoriesGeneration(), 1);
        QVERIFY(*f.storedVersion() == Json({{"value", 1}}));
    }

    // 5 when 5 is stored changes nothing; 6 drops both category lists and is stored; a later 4 is ignored.
    void versionSequence()
    {
        Fixture f;
        QVERIFY(f.sync(5));
        f.put(CacheKey::categories);
        f.put(CacheKey::productCategories);
        f.put(CacheKey::units);
        // This is 1 here, raised from 0 by accepting version 5.
        const int generation = f.cache.categoriesGeneration();

        QVERIFY(!f.sync(5));
        QVERIFY(f.categories(CacheKey::categories));
        QVERIFY(f.categories(CacheKey::productCategories));
        QCOMPARE(f.cache.categoriesGeneration(), generation);

        QVERIFY(f.sync(6));
        QVERIFY(!f.prefs.contains(QStringLiteral("categories")));
        QVERIFY(!f.prefs.contains(QStringLiteral("productCategories")));
        // Units don't depend on the categories version and survive the change.
        QVERIFY(f.prefs.contains(QStringLiteral("units")));
        QVERIFY(*f.storedVersion() == Json({{"value", 6}}));
        QCOMPARE(f.cache.categoriesGeneration(), generation + 1);

        f.put(CacheKey::categories);
        QVERIFY(!f.sync(4));
        QVERIFY(f.categories(CacheKey::categories));
        QVERIFY(*f.storedVersion() == Json({{"value", 6}}));
        QCOMPARE(f.cache.categoriesGeneration(), generation + 1);
    }

    // A list fetched under the old version is refused once the generation has moved.
    void staleListIsNotWritten()
    {
        Fixture f;
        const int before = f.cache.categoriesGeneration();
        QVERIFY(f.sync(2));
        // Generation 0 was noted before version 2 raised it to 1, so both writes are turned away
        // without an error.
        f.put(CacheKey::categories, 2592000s, before);
        f.put(CacheKey::productCategories, 3600s, before);
        QVERIFY(!f.prefs.contains(QStringLiteral("categories")));
        QVERIFY(!f.prefs.contains(QStringLiteral("productCategories")));

        f.put(CacheKey::categories, 2592000s, f.cache.categoriesGeneration());
        QVERIFY(f.categories());
    }

    // The version moves while the write of a list fetched before it is under way: the
    // written list is removed again.
    void listWrittenDuringVersionChangeIsRemoved()
    {
        Fixture f;
        f.store.gatedKey = QStringLiteral("categories");
        f.store.gate = std::make_shared<Completion>();
        const int before = f.cache.categoriesGeneration();
        // A QCoro task starts running when it is created, so the write is already waiting at the
        // gate when the version changes on the next line. The generation still matches at this
        // point.
        auto write = catchingVoid(f.cache.set(categoryCodec(), CacheKey::categories, 2592000s, kPizza, before));
        QVERIFY(f.sync(3));
        // Opened after the version change, so the list reaches the store when its generation is
        // already out of date, and set has to notice that after writing.
        f.store.gate->finish();
        QVERIFY(!QCoro::waitFor(std::move(write)));
        QVERIFY(!f.prefs.contains(QStringLiteral("categories")));
    }

    // Clearing drops the five entries but keeps the version (and the generation).
    void clearKeepsVersion()
    {
        Fixture f;
        QVERIFY(f.sync(4));
        for (const QString &name : {QStringLiteral("categories"), QStringLiteral("units"), QStringLiteral("products"),
                                    QStringLiteral("profile"), QStringLiteral("productCategories")})
            f.prefs.setString(name, QStringLiteral(R"({"value":[]})"));
        f.prefs.setString(QStringLiteral("device_installation_uuid"), QStringLiteral("kept"));
        QVERIFY(!awaitVoid(f.cache.clear()));
        // Comparing the whole key list catches leftovers as well as lost keys; the unrelated
        // installation entry shows that clearing doesn't empty the preferences wholesale.
        QCOMPARE(f.prefs.keys(), (QStringList{QStringLiteral("device_installation_uuid"),
                                              QStringLiteral("owner_categories_version")}));
        QCOMPARE(f.cache.categoriesGeneration(), 1);
        // Version 4 is still known after clearing, so seeing it again is no change.
        QVERIFY(!f.sync(4));
    }

    void unreadableStoredVersionFails()
    {
        Fixture f;
        // The version is text instead of a number. The synchronization must fail and leave the
        // generation at 0, not take the record for a missing version and accept 6.
        f.prefs.setString(QStringLiteral("owner_categories_version"), QStringLiteral(R"({"value":"5"})"));
        QVERIFY(std::holds_alternative<QString>(await(f.cache.synchronizeCategoriesVersion(6))));
        QCOMPARE(f.cache.categoriesGeneration(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCacheManager)
#include "tst_cache_manager.moc"
