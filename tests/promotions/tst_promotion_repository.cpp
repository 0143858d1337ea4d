// The promotion repository against the simulator: the exact requests of the seven
// operations, the seed as the client reads it, the platform's refusals and the failures
// of the transport and the envelope.

#include "features/promotions/data/promotion_repository_impl.h"
#include "support/sim_fixture.h"

#include <QTest>

using namespace velmora;

namespace {

// Both paths are used for looking requests up in the log and for queuing scripted answers. Tests
// append the rest themselves, such as "/12" for one offer or "/active" for the discount list.
const QString kPromotions = QStringLiteral("/api/owner/v4/promotions");
const QString kDiscounts = QStringLiteral("/api/owner/v4/promotions/discounts");

// Each test builds its own fixture and then counts on the seed, for instance on exactly four
// discounts. The repository takes the api of the base class, which is constructed before this
// member.
struct PromotionFixture : SimFixture {
    PromotionRepositoryImpl repository{*api};

    PromotionFixture()
    {
        signIn();
        // Sign-in comes first and the log is cleared after it, so the exact request counts in the
        // tests cover only what the repository sends.
        sim.clearRequestLog();
    }

    // Parses the body of the latest matching request. When nothing was sent it returns a null
    // Json, so a comparison with an expected object fails in the test rather than reading the last
    // element of an empty list.
    [[nodiscard]] Json body(const QByteArray &method, const QString &path) const
    {
        const auto sent = requests(method, path);
        return sent.isEmpty() ? Json() : Json::parse(sent.last().body.toStdString());
    }

    // Reads the offer back through the repository, so what is checked is what the platform now
    // holds. Each call adds one GET of the promotions to the log. A failed fetch or an id that is
    // not listed gives a default-constructed entity.
    [[nodiscard]] StorePromotionEntity offer(qint64 id)
    {
        const auto list = QCoro::waitFor(repository.getStorePromotions());
        for (const StorePromotionEntity &p : list.data.value_or(QList<StorePromotionEntity>()))
            if (p.id == id)
                return p;
        return {};
    }

    // One product id per listed discount, in list order. A failed fetch yields an empty list, so
    // comparing the size with 4 also proves that the fetch worked.
    [[nodiscard]] QList<qint64> discountProducts()
    {
        QList<qint64> ids;
        // value_or returns a list by value, and the loop keeps that list alive. Looping over a
        // reference into the result of waitFor would dangle, because that temporary is gone before
        // the first pass.
        for (const DiscountEntity &d : QCoro::waitFor(repository.getDiscounts()).data.value_or(QList<DiscountEntity>()))
            ids.append(d.product.id);
        return ids;
    }
};

// Dates are offsets in days from today, so the tests do not age. With 1 and 7 the discount runs
// from tomorrow 00:00:00 to 23:59:59 on the seventh day from now. The order is not checked here: 3
// and 1 give an end before the start, which a refusal row needs.
DiscountRequest request(QList<qint64> products, int fromToday, int toToday, qint64 percent)
{
    DiscountRequest r;
    r.productIds = std::move(products);
    r.startDate = QDateTime(QDate::currentDate().addDays(fromToday), QTime(0, 0));
    r.endDate = QDateTime(QDate::currentDate().addDays(toToday), QTime(23, 59, 59));
    r.percent = percent;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// its namesake, which then runs once per row. A failed QVERIFY or QCOMPARE returns from the
// function at once, so size checks placed before indexed access protect it.
class TestPromotionRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offersOfTheSeed()
    {
        PromotionFixture f;
        const auto result = QCoro::waitFor(f.repository.getStorePromotions());
        QVERIFY2(result.isSuccess, qPrintable(result.toString()));
        QCOMPARE(f.requests("GET", kPromotions).size(), 1);
        QVERIFY(f.requests("GET", kPromotions)[0].query.isEmpty());
        QList<qint64> ids;
        for (const StorePromotionEntity &p : *result.data)
            ids.append(p.id);
        // 5, then the three 3s in the server's order, 1, and the one without a priority.
        QCOMPARE(ids, (QList<qint64>{11, 12, 13, 16, 15, 14}));
        // The indexes below rest on the id order just checked: offers[2] is 13, offers[3] is 16,
        // offers[4] is 15 and offers[5] is 14.
        const QList<StorePromotionEntity> &offers = *result.data;
        QCOMPARE(offers[0].type, PromotionType::percentageDiscount);
        QVERIFY(offers[0].isActive);
        QCOMPARE(offers[0].audience, QStringLiteral("first_order"));
        QCOMPARE(offers[1].type, PromotionType::freeShipping);
        QVERIFY(offers[1].settings.empty()); // saved as null
        QVERIFY(offers[1].conditions.empty()); // sent as a list
        // value() falls back to 0 when the key is missing, so a setting lost on the way fails the
        // comparison.
        QCOMPARE(offers[2].settings.value("reward_product_id", 0), 1004);
        // The platform's offer carries no "can_edit": not the owner's to change.
        QCOMPARE(offers[3].fundingSource, QStringLiteral("platform"));
        QVERIFY(!offers[3].canEdit);
        QVERIFY(!offers[3].canDeactivate);
        // A kind the client does not know stays in the list with its texts readable; it does not
        // make the whole list fail.
        QCOMPARE(offers[4].type, PromotionType::unknown);
        QCOMPARE(offers[4].description, QStringLiteral("پیشنهاد ویژه"));
        QCOMPARE(offers[5].type, PromotionType::spendXGetY);
        QCOMPARE(offers[5].settings.value("reward_product_id", 0), 1999); // no longer in the catalogue
    }

    void discountsOfTheSeed()
    {
        PromotionFixture f;
        const auto result = QCoro::waitFor(f.repository.getDiscounts());
        QVERIFY2(result.isSuccess, qPrintable(result.toString()));
        QCOMPARE(f.requests("GET", kDiscounts + QStringLiteral("/active")).size(), 1);
        // The size is checked before the at() calls below, which need indexes up to 3.
        QCOMPARE(result.data->size(), 4);
        const DiscountEntity shared = result.data->at(1);
        QCOMPARE(shared.fundingSource, QStringLiteral("shared"));
        // The two funded parts add up to the whole: 10 from the store and 5 from the platform make
        // 15 percent.
        QCOMPARE(shared.percent, 15);
        QCOMPARE(shared.storeFundedPercent, 10);
        QCOMPARE(shared.platformFundedPercent, 5);
        QCOMPARE(shared.product.name, QStringLiteral("چلوکباب کوبیده"));
        QCOMPARE(shared.product.price, std::optional<qint64>(320000));
        QVERIFY(!result.data->at(2).canManage);
        QCOMPARE(result.data->at(2).fundingSource, QStringLiteral("platform"));
        QVERIFY(result.data->at(3).startDate);
        // A discount may have no end, and that has to arrive as an empty optional, not as some
        // default date.
        QVERIFY(!result.data->at(3).endDate);
        QCOMPARE(result.data->at(3).storeFundedPercent, 10); // sent without a store part
    }

    // The short list is the catalogue's: active, not deleted, of the active store.
    void minimalProducts()
    {
        PromotionFixture f;
        auto result = QCoro::waitFor(f.repository.getMinimalProducts());
        QVERIFY2(result.isSuccess, qPrintable(result.toString()));
        const auto sent = f.requests("GET", QStringLiteral("/api/owner/v4/products"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query, QStringLiteral("mode=minimal"));
        QList<qint64> ids;
        for (const ProductMinimalEntity &p : *result.data)
            ids.append(p.id);
        // The inner parentheses are needed: without them the macro would split its arguments at
        // the commas inside the braces.
        QCOMPARE(ids, (QList<qint64>{1001, 1002, 1003, 1004}));
        QCOMPARE(result.data->at(0), (ProductMinimalEntity{1001, QStringLiteral("پیتزا مخصوص نارنج"), 385000}));

        // What the products pages change is what this list shows.
        QVERIFY(f.sim.updateProduct(1004, {{"is_active", false}, {"name", "ignored"}}));
        // 1005 is missing from the first list and must appear once it is active, while 1004,
        // switched off just above, must go.
        QVERIFY(f.sim.updateProduct(1005, {{"is_active", true}, {"price", 300000.0}}));
        const QList<qint64> added = f.sim.generateProducts(101, 5);
        result = QCoro::waitFor(f.repository.getMinimalProducts());
        QVERIFY(result.isSuccess);
        // The list is reused for the second answer, so the ids of the first have to be dropped.
        ids.clear();
        for (const ProductMinimalEntity &p : *result.data)
            ids.append(p.id);
        QVERIFY(!ids.contains(1004));
        QVERIFY(ids.contains(1005));
        // Five products are added, so only index 0 gives a remainder of 0 and is expected to be
        // missing; indexes 1 to 4 must be listed.
        for (qint64 id : added) // every fifth generated product is inactive
            QCOMPARE(ids.contains(id), added.indexOf(id) % 5 != 0);
    }

    void createAndDeleteDiscounts()
    {
        PromotionFixture f;
        // Both products already have a discount, so the refusal concerns the request as a whole
        // and the count must still be four afterwards.
        const DiscountRequest r = request({1003, 1004}, 1, 7, 20);
        // 1003 and 1004 carry discounts of the seed: refused, and nothing is stored.
        auto created = QCoro::waitFor(f.repository.createDiscounts(r));
        QVERIFY(!created.isSuccess);
        QCOMPARE(created.statusCode, std::optional<int>(422));
        QVERIFY2(created.message->contains(QStringLiteral("تخفیف فعال")), qPrintable(*created.message));
        QCOMPARE(f.discountProducts().size(), 4);

        // A fresh product: one POST for the whole request, the body as the client writes it.
        QVERIFY(f.sim.updateProduct(1005, {{"is_active", true}}));
        const DiscountRequest fresh = request({1005}, 1, 7, 20);
        created = QCoro::waitFor(f.repository.createDiscounts(fresh));
        QVERIFY2(created.isSuccess, qPrintable(created.toString()));
        // Two, because the refused POST above is in the log as well. body() takes the last one,
        // which is the accepted request.
        QCOMPARE(f.requests("POST", kDiscounts).size(), 2);
        QVERIFY(f.body("POST", kDiscounts) == fresh.toJson());
        const auto list = QCoro::waitFor(f.repository.getDiscounts());
        // The new discount is expected at the end of the list. Its id is read from here because
        // the deletion below needs it.
        const DiscountEntity added = list.data->last();
        QCOMPARE(added.product.id, 1005);
        QCOMPARE(added.percent, 20);
        QCOMPARE(added.startDate, std::optional<QDateTime>(fresh.startDate));
        // Only the day of the end is compared, whereas the start, a midnight, has to come back
        // exactly.
        QCOMPARE(added.endDate->date(), fresh.endDate.date());

        // Removing: the store's own goes, the platform's is refused, an unknown one is not found.
        auto removed = QCoro::waitFor(f.repository.deleteDiscount(503));
        QVERIFY(!removed.isSuccess);
        QCOMPARE(removed.statusCode, std::optional<int>(403));
        removed = QCoro::waitFor(f.repository.deleteDiscount(99999));
        QCOMPARE(removed.statusCode, std::optional<int>(404));
        // The successful deletion comes after the two refused ones and uses the id read back
        // above, so the test leaves the seed's own discounts alone.
        removed = QCoro::waitFor(f.repository.deleteDiscount(added.id));
        QVERIFY2(removed.isSuccess, qPrintable(removed.toString()));
        QCOMPARE(f.requests("DELETE", kDiscounts + QLatin1Char('/') + QString::number(added.id)).size(), 1);
        QVERIFY(!f.discountProducts().contains(1005));
    }

    // The platform's refusals of a discount, each with its own message.
    void discountRefusals_data()
    {
        // Column names and types must match the QFETCH calls in the test. Qt Test checks the type
        // of each streamed value, hence qint64(4) rather than a plain 4, which would be an int.
        QTest::addColumn<QList<qint64>>("products");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<bool>("accepted");
        // The four percent rows pin both limits as inclusive: 5 and 80 are accepted, 4 and 81 are
        // refused.
        QTest::newRow("percent 4") << QList<qint64>{1005} << 0 << 3 << qint64(4) << false;
        QTest::newRow("percent 5") << QList<qint64>{1005} << 0 << 3 << qint64(5) << true;
        QTest::newRow("percent 80") << QList<qint64>{1005} << 0 << 3 << qint64(80) << true;
        QTest::newRow("percent 81") << QList<qint64>{1005} << 0 << 3 << qint64(81) << false;
        QTest::newRow("unknown product") << QList<qint64>{4242} << 0 << 3 << qint64(20) << false;
        QTest::newRow("another store's product") << QList<qint64>{2001} << 0 << 3 << qint64(20) << false;
        QTest::newRow("deleted product") << QList<qint64>{1006} << 0 << 3 << qint64(20) << false;
        QTest::newRow("end before start") << QList<qint64>{1005} << 3 << 1 << qint64(20) << false;
        // Start and end fall on the same day, but request() puts them at 00:00:00 and 23:59:59, so
        // the end is still after the start.
        QTest::newRow("one day") << QList<qint64>{1005} << 2 << 2 << qint64(20) << true;
        // Repeating a product inside one request is refused even though 1005 has no discount yet.
        QTest::newRow("same product twice") << QList<qint64>{1005, 1005} << 0 << 3 << qint64(20) << false;
    }
    void discountRefusals()
    {
        QFETCH(QList<qint64>, products);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(qint64, percent);
        QFETCH(bool, accepted);
        PromotionFixture f;
        // 1005 starts inactive. Activating it first leaves the value under test as the reason for
        // a row's outcome.
        QVERIFY(f.sim.updateProduct(1005, {{"is_active", true}}));
        const auto result = QCoro::waitFor(f.repository.createDiscounts(request(products, from, to, percent)));
        QCOMPARE(result.isSuccess, accepted);
        if (!accepted) {
            QCOMPARE(result.statusCode, std::optional<int>(422));
            QVERIFY(result.message && !result.message->isEmpty());
            // A refusal must leave nothing behind, not even a discount for the first of two
            // products, so the seed's four are all there is.
            QCOMPARE(f.discountProducts().size(), 4);
        } else {
            QVERIFY(f.discountProducts().contains(1005));
        }
    }

    // The request names the last day by its midnight, as the form sends it; the platform keeps
    // the discount through that whole day and drops it the day after.
    void aDiscountLastsThroughItsLastDay_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("listed");
        QTest::newRow("one day, today") << 0 << QTime(0, 0) << 0 << true;
        // Here the start, 11:20, is later than the end, which is midnight of the same day.
        // Creation must still succeed, so the two have to be compared by day and not by time.
        QTest::newRow("one day, today, started at 11:20") << 0 << QTime(11, 20) << 0 << true;
        QTest::newRow("ends today") << -3 << QTime(0, 0) << 0 << true;
        QTest::newRow("ends tomorrow") << 0 << QTime(0, 0) << 1 << true;
        // Creating a discount that is already over is accepted as well; it just does not appear in
        // the list.
        QTest::newRow("ended yesterday") << -3 << QTime(0, 0) << -1 << false;
    }
    void aDiscountLastsThroughItsLastDay()
    {
        QFETCH(int, from);
        QFETCH(QTime, startTime);
        QFETCH(int, to);
        QFETCH(bool, listed);
        PromotionFixture f;
        QVERIFY(f.sim.updateProduct(1005, {{"is_active", true}}));
        // The dates set by request() are replaced in the next two lines, because it always uses
        // 00:00:00 and 23:59:59, while this test needs its own start time and an end at midnight.
        DiscountRequest r = request({1005}, from, to, 20);
        r.startDate = QDateTime(QDate::currentDate().addDays(from), startTime);
        r.endDate = QDateTime(QDate::currentDate().addDays(to), QTime(0, 0));
        const auto created = QCoro::waitFor(f.repository.createDiscounts(r));
        QVERIFY2(created.isSuccess, qPrintable(created.toString()));
        QCOMPARE(f.discountProducts().contains(1005), listed);
    }

    void saveAndSwitchOffOffers()
    {
        PromotionFixture f;
        // The sheet's map, with a stale "is_active" false: sent as a copy with true.
        const Json settings = {{"audience", "first_order"}, {"minimum_amount", 150000}, {"is_active", false}};
        // A snapshot for the check after the call: the repository must set "is_active" on a copy
        // and leave the caller's map as it was, still with false.
        const Json callers = settings;
        auto saved = QCoro::waitFor(f.repository.saveStorePromotion(12, settings));
        QVERIFY2(saved.isSuccess, qPrintable(saved.toString()));
        QVERIFY(settings == callers);
        const auto sent = f.requests("PUT", kPromotions + QStringLiteral("/12"));
        QCOMPARE(sent.size(), 1);
        // The whole body is compared, so an extra or a missing key fails as well as a wrong value.
        QVERIFY(Json::parse(sent[0].body.toStdString())
                == (Json{{"audience", "first_order"}, {"minimum_amount", 150000}, {"is_active", true}}));
        StorePromotionEntity offer = f.offer(12);
        QVERIFY(offer.isActive);
        QCOMPARE(offer.settings.value("minimum_amount", 0), 150000);
        QCOMPARE(offer.audience, QStringLiteral("first_order"));

        auto off = QCoro::waitFor(f.repository.deleteStorePromotion(12));
        QVERIFY2(off.isSuccess, qPrintable(off.toString()));
        QCOMPARE(f.requests("DELETE", kPromotions + QStringLiteral("/12")).size(), 1);
        offer = f.offer(12);
        QVERIFY(!offer.isActive);
        // Switching off also clears what was saved, so the amount of 150000 from above is gone.
        QVERIFY(offer.settings.empty());

        // The platform's own offer, and one that does not exist.
        saved = QCoro::waitFor(f.repository.saveStorePromotion(16, Json{{"audience", "all"}, {"minimum_amount", 1}}));
        // Expects 403 rather than 422: the offer is refused for whose it is, not for its settings.
        QCOMPARE(saved.statusCode, std::optional<int>(403));
        off = QCoro::waitFor(f.repository.deleteStorePromotion(16));
        QCOMPARE(off.statusCode, std::optional<int>(403));
        QVERIFY(f.offer(16).isActive);
        // An id that does not exist gives 404 and still carries a message that can be shown to the
        // user.
        saved = QCoro::waitFor(f.repository.saveStorePromotion(999, Json{{"audience", "all"}}));
        QCOMPARE(saved.statusCode, std::optional<int>(404));
        QVERIFY(saved.message && !saved.message->isEmpty());
    }

    // What each kind needs; the offer stays as it was when refused.
    void offerRefusals_data()
    {
        // Settings are kept as JSON text, so a row can leave a key out entirely, which differs
        // from sending it as 0. The test parses the text itself.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("discount, audience alone") << qint64(11) << QByteArray(R"({"audience":"all"})") << true;
        // For a kind the client cannot name, the audience is all that is required.
        QTest::newRow("unknown kind, audience alone") << qint64(15) << QByteArray(R"({"audience":"first_order"})") << true;
        QTest::newRow("shipping without amount") << qint64(12) << QByteArray(R"({"audience":"all"})") << false;
        QTest::newRow("shipping amount 0") << qint64(12) << QByteArray(R"({"audience":"all","minimum_amount":0})") << false;
        // The smallest accepted amount is 1; a missing amount and 0 are both refused in the rows
        // above.
        QTest::newRow("shipping amount 1") << qint64(12) << QByteArray(R"({"audience":"all","minimum_amount":1})") << true;
        QTest::newRow("bad audience") << qint64(11) << QByteArray(R"({"audience":"vip"})") << false;
        QTest::newRow("gift complete")
            << qint64(13)
            << QByteArray(R"({"audience":"all","qualifying_product_id":1002,"required_quantity":3,"reward_product_id":1003,"reward_quantity":2})")
            << true;
        QTest::newRow("gift without reward quantity")
            << qint64(13) << QByteArray(R"({"audience":"all","qualifying_product_id":1002,"required_quantity":3,"reward_product_id":1003})")
            << false;
        QTest::newRow("gift of another store's product")
            << qint64(13)
            << QByteArray(R"({"audience":"all","qualifying_product_id":1002,"required_quantity":1,"reward_product_id":2001,"reward_quantity":1})")
            << false;
        // 1999 is the reward the seed's offer 14 already holds. Saving it again is refused because
        // the product is gone, while the next row passes with 1004 and otherwise equal settings.
        QTest::newRow("spend with a product gone")
            << qint64(14) << QByteArray(R"({"audience":"all","minimum_amount":500000,"reward_product_id":1999,"reward_quantity":1})")
            << false;
        QTest::newRow("spend complete")
            << qint64(14) << QByteArray(R"({"audience":"all","minimum_amount":500000,"reward_product_id":1004,"reward_quantity":1})")
            << true;
    }
    void offerRefusals()
    {
        QFETCH(qint64, id);
        QFETCH(QByteArray, settings);
        QFETCH(bool, accepted);
        PromotionFixture f;
        // Taken before the save, so a refused one can be compared field by field with the state it
        // must leave untouched.
        const StorePromotionEntity before = f.offer(id);
        const auto result = QCoro::waitFor(f.repository.saveStorePromotion(id, Json::parse(settings.toStdString())));
        QCOMPARE(result.isSuccess, accepted);
        const StorePromotionEntity after = f.offer(id);
        if (accepted) {
            QVERIFY(after.isActive);
            Json expected = Json::parse(settings.toStdString());
            // The repository adds "is_active" to the body it sends, yet the settings read back
            // must equal the row's text without it; the state shows in isActive instead.
            QVERIFY(after.settings == expected);
        } else {
            QCOMPARE(result.statusCode, std::optional<int>(422));
            QVERIFY(result.message && !result.message->isEmpty());
            QVERIFY(after == before);
        }
    }

    // Each scripted answer is queued right before the call that consumes it. The expired token
    // comes last because it ends the session, and the earlier steps need a signed-in client.
    void failures()
    {
        PromotionFixture f;
        // 200 with "status" 0: the server's message.
        f.answerNext("GET", kPromotions, 200, R"({"status":0,"message":"دسترسی ندارید"})");
        auto offers = QCoro::waitFor(f.repository.getStorePromotions());
        QVERIFY(!offers.isSuccess);
        QCOMPARE(offers.message, std::optional<QString>(QStringLiteral("دسترسی ندارید")));
        // 200 without a message: the plain server error.
        f.answerNext("GET", kPromotions, 200, R"({"status":0})");
        offers = QCoro::waitFor(f.repository.getStorePromotions());
        QCOMPARE(offers.message, std::optional<QString>(QStringLiteral("خطای سرور")));
        // An unreadable element: the parse failure, no partial list.
        f.answerNext("GET", kPromotions, 200, R"({"status":1,"promotions":[{"id":1},{"name":"x"}]})");
        // The first element has an id and the second has none. That one bad element fails the
        // whole answer, so data stays empty instead of holding one offer.
        offers = QCoro::waitFor(f.repository.getStorePromotions());
        QVERIFY(!offers.isSuccess);
        QVERIFY(!offers.data);
        QCOMPARE(offers.message, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
        // 500 with an HTML body carries the status.
        f.answerNext("GET", kDiscounts + QStringLiteral("/active"), 500, "<html>oops</html>");
        const auto discounts = QCoro::waitFor(f.repository.getDiscounts());
        QVERIFY(!discounts.isSuccess);
        QCOMPARE(discounts.statusCode, std::optional<int>(500));
        QVERIFY(discounts.message && !discounts.message->isEmpty());
        // No answer at all.
        owner_sim::ScriptedAnswer dropped;
        dropped.drop = true;
        f.sim.pushAnswer("DELETE", kPromotions + QStringLiteral("/12"), dropped);
        const auto off = QCoro::waitFor(f.repository.deleteStorePromotion(12));
        QVERIFY(!off.isSuccess);
        // Without any answer there is no HTTP status to report, so a missing statusCode is how a
        // caller tells a transport failure from a refusal.
        QVERIFY(!off.statusCode);
        QVERIFY(off.message && !off.message->isEmpty());
        // Sent once: a delete is never sent again behind the caller's back.
        QTest::qWait(50);
        QCOMPARE(f.requests("DELETE", kPromotions + QStringLiteral("/12")).size(), 1);
        // A products answer whose "products" is an object.
        f.answerNext("GET", QStringLiteral("/api/owner/v4/products"), 200, R"({"status":1,"products":{"id":1}})");
        // The envelope reports success with "status" 1, but "products" has to be a list, so this
        // ends in the same parse failure as an unreadable offer.
        const auto products = QCoro::waitFor(f.repository.getMinimalProducts());
        QCOMPARE(products.message, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
        // Signed out: 401 ends the session.
        f.sim.expireToken();
        const auto unauthorised = QCoro::waitFor(f.repository.getStorePromotions());
        QVERIFY(!unauthorised.isSuccess);
        QCOMPARE(unauthorised.statusCode, std::optional<int>(401));
    }
};

// Creates a QCoreApplication, enough for the event loop that waitFor needs, without a display. The
// moc output is included below it because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestPromotionRepository)
#include "tst_promotion_repository.moc"
