/*
 * Answers each owner list call with an HTTP 200 whose body can't be read, and checks that the
 * repository reports a parse failure instead of an empty list. A table maps an endpoint name to
 * its path, its call and its cache entry; the data function crosses it with the bad bodies. One
 * row then builds a new fixture, queues the scripted answer, runs the call and counts the requests
 * that reached the simulator. Endpoints with a cache entry are called a second time to prove that
 * nothing was kept from the bad answer.
 */
#include "core/network/api_result.h"
#include "core/platform/preference_store.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"
#include "features/comments/data/comment_repository_impl.h"
#include "features/employees/data/employee_repository.h"
#include "features/orders/data/order_repository_impl.h"
#include "features/products/data/product_repository_impl.h"
#include "features/promotions/data/campaign_repository_impl.h"
#include "features/promotions/data/promotion_repository_impl.h"
#include "features/settlements/data/settlement_repository_impl.h"
#include "features/support/data/feedback_repository_impl.h"
#include "support/sim_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

using namespace velmora;

namespace {

// The owner API's list endpoints, each behind its repository, against the simulator and the
// real cache in a temporary folder.
struct Fixture : SimFixture {
    // Declaration order matters from here on: the file path needs the folder, the store needs the
    // preferences, the cache needs the store and the products need the cache. Destruction runs the
    // other way, so the folder goes after the members that use it.
    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    CacheStore store{prefs};
    CacheManager cache{store, [] { return QDateTime::currentDateTime(); }};
    ProductRepositoryImpl products{*api, cache};
    PromotionRepositoryImpl promotions{*api};
    CampaignRepositoryImpl campaigns{*api};
    SettlementRepositoryImpl settlements{*api};
    OrderRepositoryImpl orders{*api};
    CommentRepositoryImpl comments{*api};
    EmployeeRepository employees{*api};
    FeedbackRepositoryImpl feedback{*api};

    Fixture() { signIn(); }

    // The count covers the fixture's whole life and isn't reset between calls, so a second request
    // to the same path shows as 2.
    [[nodiscard]] qsizetype arrivals(const QString &path) const
    {
        return requests("GET", QStringLiteral("/api/owner/") + path).size();
    }
};

// One plain shape for the results of differently typed repositories, so that they fit a single
// table. Zero items can mean an empty list or no data at all, so isSuccess has to be looked at
// first.
struct Outcome {
    bool isSuccess = false;
    QString message;
    qsizetype items = 0;
};

// Both parameters are taken by value because a coroutine keeps its own copies of them across
// suspension; references to the caller's temporaries would dangle once the task has been returned.
// Without data the count function isn't called and the items stay 0.
template <typename T, typename Count>
QCoro::Task<Outcome> outcomeOf(QCoro::Task<ApiResult<T>> call, Count count)
{
    const ApiResult<T> result = co_await std::move(call);
    co_return Outcome{result.isSuccess, result.message.value_or(QString()), result.data ? count(*result.data) : 0};
}

const auto listSize = [](const auto &list) { return qsizetype(list.size()); };
// Counts the rows held by this page, not a total over all pages.
const auto pageSize = [](const auto &page) { return qsizetype(page.data.size()); };

struct Endpoint {
    QString path; // below /api/owner/, without the query
    // Takes the fixture as an argument because the table is shared by the rows while each row
    // brings its own fixture.
    std::function<QCoro::Task<Outcome>(Fixture &)> call;
    QString cacheEntry; // the cache entry its list is kept in; empty for none
};

// The key is a readable name and not the path, since products, deleted products and products for a
// discount share v4/products. Keys must differ: a map built from an initializer list silently
// drops a repeated one, and its rows would vanish.
const std::map<QString, Endpoint> &endpoints()
{
    static const std::map<QString, Endpoint> all{
        {QStringLiteral("units"),
         {QStringLiteral("v4/units"), [](Fixture &f) { return outcomeOf(f.products.getUnits(), listSize); },
          QStringLiteral("units")}},
        {QStringLiteral("categories"),
         {QStringLiteral("v4/categories"), [](Fixture &f) { return outcomeOf(f.products.getCategories(), listSize); },
          QStringLiteral("categories")}},
        {QStringLiteral("categories of products"),
         {QStringLiteral("v4/products/categories"),
          [](Fixture &f) { return outcomeOf(f.products.getCategoriesFromProducts(), listSize); },
          QStringLiteral("productCategories")}},
        {QStringLiteral("products"),
         {QStringLiteral("v4/products"),
          [](Fixture &f) { return outcomeOf(f.products.getProducts(std::nullopt), listSize); }, {}}},
        {QStringLiteral("deleted products"),
         {QStringLiteral("v4/products"),
          [](Fixture &f) { return outcomeOf(f.products.getDeletedProducts(std::nullopt), listSize); }, {}}},
        {QStringLiteral("store promotions"),
         {QStringLiteral("v4/promotions"), [](Fixture &f) { return outcomeOf(f.promotions.getStorePromotions(), listSize); },
          {}}},
        {QStringLiteral("discounts"),
         {QStringLiteral("v4/promotions/discounts/active"),
          [](Fixture &f) { return outcomeOf(f.promotions.getDiscounts(), listSize); }, {}}},
        {QStringLiteral("products for a discount"),
         {QStringLiteral("v4/products"), [](Fixture &f) { return outcomeOf(f.promotions.getMinimalProducts(), listSize); },
          {}}},
        {QStringLiteral("campaign invitations"),
         {QStringLiteral("v4/campaign-invitations"),
          [](Fixture &f) {
              // This page keeps its rows in invitations, so pageSize, which reads data, doesn't
              // fit.
              return outcomeOf(f.campaigns.list(1), [](const CampaignPage &p) { return qsizetype(p.invitations.size()); });
          },
          {}}},
        {QStringLiteral("settlements"),
         {QStringLiteral("v4/settlement"), [](Fixture &f) { return outcomeOf(f.settlements.getSettlements(1), pageSize); },
          {}}},
        {QStringLiteral("pending orders"),
         {QStringLiteral("v4/orders/today/pending"),
          [](Fixture &f) { return outcomeOf(f.orders.getOrdersTodayPending(), listSize); }, {}}},
        {QStringLiteral("accepted orders"),
         {QStringLiteral("v4/orders/today/accepted"),
          [](Fixture &f) { return outcomeOf(f.orders.getOrdersTodayAccepted(), listSize); }, {}}},
        {QStringLiteral("order history"),
         {QStringLiteral("v4/orders"),
          [](Fixture &f) {
              return outcomeOf(f.orders.getOrders(1, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("online")),
                               pageSize);
          },
          {}}},
        {QStringLiteral("comments"),
         {QStringLiteral("v4/comments"),
          [](Fixture &f) {
              // The rows sit one level deeper here, in the inner page's data.
              return outcomeOf(f.comments.getComments(1), [](const CommentPage &p) { return qsizetype(p.page.data.size()); });
          },
          {}}},
        {QStringLiteral("employees"),
         {QStringLiteral("v4/employees"), [](Fixture &f) { return outcomeOf(f.employees.getEmployees(), listSize); }, {}}},
        {QStringLiteral("support tickets"),
         {QStringLiteral("v4/feedback"),
          [](Fixture &f) {
              return outcomeOf(f.feedback.fetch(1, OwnerFeedbackScope::active),
                               [](const OwnerFeedbackPage &p) { return qsizetype(p.items.size()); });
          },
          {}}},
    };
    return all;
}

// A depth of 2 gives {"status":1,"data":[[]]}. The brackets balance, so the text is well-formed
// JSON and its depth alone is what makes it unreadable.
QByteArray deeplyNested(int depth)
{
    return "{\"status\":1,\"data\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

} // namespace

class TestUnreadableAnswers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An HTTP 200 whose body cannot be read as the platform's answer: a captive portal's page,
    // a text, a body cut short, one nested deeper than any answer. Never an empty list, never
    // kept in the cache.
    void unreadableListAnswers_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // The cut JSON holds one complete unit before it breaks off inside the second, so a reader
        // that kept what it had understood so far would wrongly succeed with 1 item.
        const QList<std::tuple<const char *, QByteArray, QByteArray>> bodies{
            {"portal page", "text/html; charset=utf-8",
             "<!DOCTYPE html><html><head><title>Wi-Fi</title></head><body><form>Sign in to the network</form></body></html>"},
            {"text", "text/plain", "OK"},
            {"JSON cut short", "application/json", "{\"status\":1,\"units\":[{\"id\":1,\"name\":\"عدد\"},{\"id\":2,\"na"},
            {"10,000 deep", "application/json", deeplyNested(10000)},
        };
        // Sixteen endpoints times four bodies make 64 rows, named like "units, text".
        for (const auto &[name, _] : endpoints())
            for (const auto &[kind, contentType, body] : bodies)
                QTest::newRow(qPrintable(name + QStringLiteral(", ") + QLatin1String(kind))) << name << contentType << body;
    }
    void unreadableListAnswers()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const Endpoint &e = endpoints().at(endpoint);
        // A new folder and simulator state for the row: no list cached by an earlier row can
        // answer the call, and the request count starts from nothing.
        Fixture f;
        owner_sim::ScriptedAnswer answer = SimFixture::answer(200, body);
        answer.contentType = contentType;
        // Must be queued before the call starts. It serves one request; later ones get the
        // simulator's regular answer.
        f.sim.pushAnswer("GET", QStringLiteral("/api/owner/") + e.path, answer);

        const Outcome unreadable = QCoro::waitFor(e.call(f));
        // On a wrong success the message tells the item count; "read as 0 items" is the unreadable
        // answer passing for an empty list.
        QVERIFY2(!unreadable.isSuccess, qPrintable(QStringLiteral("read as %1 items").arg(unreadable.items)));
        QCOMPARE(unreadable.message, texts::kParseFailure);
        // Exactly one request also means that a parse failure isn't retried.
        QCOMPARE(f.arrivals(e.path), 1);
        if (e.cacheEntry.isEmpty())
            return;
        // Nothing was kept: the next call asks the platform again and gets its list.
        QVERIFY(!f.prefs.contains(e.cacheEntry));
        const Outcome next = QCoro::waitFor(e.call(f));
        QVERIFY(next.isSuccess);
        QVERIFY(next.items > 0);
        QCOMPARE(f.arrivals(e.path), 2);
        // Finding the entry after a good answer proves that the table names the right key; with a
        // misspelt one the absence check above would pass for nothing.
        QVERIFY(f.prefs.contains(e.cacheEntry));
    }
};

QTEST_GUILESS_MAIN(TestUnreadableAnswers)
#include "tst_unreadable_answers.moc"
