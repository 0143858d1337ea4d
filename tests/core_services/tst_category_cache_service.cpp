#include "core/platform/preference_store.h"
#include "core/services/cache/cache_codecs.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/category_cache_service.h"
#include "core/services/realtime/realtime_ui_events.h"

#include "support/sim_fixture.h"
#include "task_helpers.h"

#include <QTemporaryDir>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

const QString kBootstrap = QStringLiteral("/api/owner/v4/bootstrap");
const QString kCategories = QStringLiteral("/api/owner/v4/categories");

struct Fixture : SimFixture {
    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    CacheStore store{prefs};
    CacheManager cache{store};
    CategoryCacheService service{*api, cache};
    int refreshes = 0;
    QMetaObject::Connection listening;

    Fixture()
    {
        signIn();
        listening = QObject::connect(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted,
                                     [this](const RealtimeUIEvent &e) {
                                         if (e.type == RealtimeUIEventType::refreshCategories && !e.data)
                                             ++refreshes;
                                     });
    }
    ~Fixture() { QObject::disconnect(listening); }

    void sync(std::optional<qint64> version = std::nullopt) { QVERIFY(!awaitVoid(service.synchronize(version))); }

    std::optional<qint64> storedVersion() const
    {
        const auto text = prefs.getString(QStringLiteral("owner_categories_version"));
        if (!text)
            return std::nullopt;
        return parseJson(text->toUtf8())->at("value").get<qint64>();
    }
};

QCoro::Task<void> noteWhenDone(QCoro::Task<void> step, QList<int> *finished, int index)
{
    co_await std::move(step);
    finished->append(index);
}

// What the catalogue's repository does: note the generation, fetch, store with that generation.
QCoro::Task<void> fetchAndCacheCategories(ApiService *api, CacheManager *cache)
{
    const int generation = cache->categoriesGeneration();
    const HttpResponse response = co_await api->get(QStringLiteral("v4/categories"));
    std::vector<CategoryModel> list = categoryCodec().decode(response.body.at("categories"));
    co_await cache->set(categoryCodec(), CacheKey::categories, 2592000s, std::move(list), generation);
}

} // namespace

class TestCategoryCacheService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutVersionAsksTheBootstrap()
    {
        Fixture f;
        f.sync();
        const auto asked = f.requests("GET", kBootstrap);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.front().query, QStringLiteral("platform=windows"));
        QVERIFY(asked.front().header("Authorization").startsWith("Bearer "));
        const qint64 seeded = f.sim.state()["cache"]["categories_version"].get<qint64>();
        QVERIFY(seeded > 0);
        QCOMPARE(f.storedVersion(), std::optional<qint64>(seeded));
        QCOMPARE(f.refreshes, 1);

        f.sync();
        QCOMPARE(f.refreshes, 1);

        const qint64 bumped = f.sim.bumpCategoriesVersion();
        QCOMPARE(bumped, seeded + 1);
        f.sync();
        QCOMPARE(f.storedVersion(), std::optional<qint64>(bumped));
        QCOMPARE(f.refreshes, 2);
    }

    // How the bootstrap answer's version is read, and which answers change nothing.
    void bootstrapAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("stored"); // 0 = nothing stored
        QTest::newRow("integer") << 200 << QByteArray(R"({"status":1,"data":{"cache":{"categories_version":12}}})") << qint64(12);
        QTest::newRow("text 7") << 200 << QByteArray(R"({"status":1,"data":{"cache":{"categories_version":"7"}}})") << qint64(7);
        QTest::newRow("no cache") << 200 << QByteArray(R"({"status":1,"data":{"user":null}})") << qint64(1);
        QTest::newRow("no data") << 200 << QByteArray(R"({"status":1})") << qint64(1);
        QTest::newRow("not an integer text") << 200 << QByteArray(R"({"status":1,"data":{"cache":{"categories_version":"v7"}}})") << qint64(1);
        QTest::newRow("fraction") << 200 << QByteArray(R"({"status":1,"data":{"cache":{"categories_version":7.5}}})") << qint64(1);
        QTest::newRow("zero") << 200 << QByteArray(R"({"status":1,"data":{"cache":{"categories_version":0}}})") << qint64(0);
        QTest::newRow("negative") << 200 << QByteArray(R"({"status":1,"data":{"cache":{"categories_version":-3}}})") << qint64(0);
        QTest::newRow("status 0") << 200 << QByteArray(R"({"status":0,"data":{"cache":{"categories_version":9}}})") << qint64(0);
        QTest::newRow("status as text") << 200 << QByteArray(R"({"status":"1","data":{"cache":{"categories_version":9}}})") << qint64(0);
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})") << qint64(0);
        QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>") << qint64(0);
        QTest::newRow("data is a list") << 200 << QByteArray(R"({"status":1,"data":[1]})") << qint64(0);
    }
    void bootstrapAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, stored);
        Fixture f;
        f.sim.pushAnswer("GET", kBootstrap, SimFixture::answer(status, body));
        f.sync();
        QCOMPARE(f.requests("GET", kBootstrap).size(), 1);
        QCOMPARE(f.storedVersion(), stored > 0 ? std::optional<qint64>(stored) : std::nullopt);
        QCOMPARE(f.refreshes, stored > 0 ? 1 : 0);
    }

    void givenVersionSendsNoRequest()
    {
        Fixture f;
        f.sync(5);
        f.sync(0);
        f.sync(5);
        QVERIFY(f.requests("GET", kBootstrap).isEmpty());
        QCOMPARE(f.storedVersion(), std::optional<qint64>(5));
        QCOMPARE(f.refreshes, 1);
    }

    // Three quick calls: the later two wait for the slow first one and run in call order.
    void stepsRunInCallOrder()
    {
        Fixture f;
        f.sim.pushAnswer("GET", kBootstrap,
                         SimFixture::answer(200, R"({"status":1,"data":{"cache":{"categories_version":3}}})", 150));
        QList<int> finished;
        auto first = noteWhenDone(f.service.synchronize(), &finished, 1);
        auto second = noteWhenDone(f.service.synchronize(2), &finished, 2);
        auto third = noteWhenDone(f.service.synchronize(4), &finished, 3);
        QCOMPARE(f.service.pendingSteps(), 3);
        QVERIFY(finished.isEmpty());
        QVERIFY(!f.storedVersion());

        QCoro::waitFor(std::move(third));
        QCOMPARE(finished, (QList<int>{1, 2, 3}));
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        // 3 accepted, 2 ignored as older, 4 accepted.
        QCOMPARE(f.refreshes, 2);
        QCOMPARE(f.storedVersion(), std::optional<qint64>(4));
        QCOMPARE(f.service.pendingSteps(), 0);
    }

    void failedStepLetsTheNextRun()
    {
        Fixture f;
        owner_sim::ScriptedAnswer dropped;
        dropped.drop = true;
        // The network layer sends a GET again once when the connection drops.
        f.sim.pushAnswer("GET", kBootstrap, dropped);
        f.sim.pushAnswer("GET", kBootstrap, dropped);
        auto failing = f.service.synchronize();
        f.sync(9);
        QVERIFY(!awaitVoid(std::move(failing)));
        QCOMPARE(f.storedVersion(), std::optional<qint64>(9));
        QCOMPARE(f.refreshes, 1);
    }

    // A category list whose request was under way while a newer version was accepted is
    // not left in the cache; one fetched afterwards is.
    void listFetchedDuringVersionChangeIsNotCached()
    {
        Fixture f;
        f.sim.pushAnswer("GET", kCategories,
                         SimFixture::answer(200, R"({"status":1,"categories":[{"id":1,"name":"پیتزا"}]})", 150));
        auto fetch = catchingVoid(fetchAndCacheCategories(f.api.get(), &f.cache));
        f.sync(50);
        QVERIFY(!QCoro::waitFor(std::move(fetch)));
        QVERIFY(!f.prefs.contains(QStringLiteral("categories")));

        QVERIFY(!awaitVoid(fetchAndCacheCategories(f.api.get(), &f.cache)));
        auto cached = await(f.cache.get(categoryCodec(), CacheKey::categories));
        const auto &list = std::get<std::optional<std::vector<CategoryModel>>>(cached);
        QVERIFY(list);
        QVERIFY(!list->empty());
    }
};

QTEST_GUILESS_MAIN(TestCategoryCacheService)
#include "tst_category_cache_service.moc"
