// The campaign records: reading rules of every answer, the money split and the time rules.

#include "features/promotions/data/campaign_mapper.h"
#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"

#include <QTest>

#include <limits>

using namespace velmora;
using namespace velmora::campaign_mapper;

namespace {

// Builds one product record that reads without error and lays `overrides` over it key by key, so a
// test names just the field it is about. invitation() puts one such item in its list by default,
// and the tests nest the two calls to get an answer that differs from a readable one in one known
// place. That is what lets an error be pinned on the overridden field.
Json item(Json overrides = Json::object())
{
    // The shares are 7 + 5 = 12 percent, within the limit itemInvariants() checks.
    // per_customer_limit, product_name and offer_id are left out, so the base item also stands for
    // a record without them; invitationReading() relies on that when it expects no customer limit.
    Json j = {{"id", 11},           {"product_id", 1001},       {"version", 3},
              {"status", "offered"}, {"base_price", 9990},       {"store_funded_percentage", 7},
              {"platform_funded_percentage", 5}, {"stock_limit", 20}, {"per_order_limit", 2}};
    // An override replaces a whole value and may add a key the base lacks, but it cannot take a
    // key away: a null override leaves the key present with null in it. Tests that need a key to
    // be missing erase it from the result.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

Json invitation(Json overrides = Json::object())
{
    Json j = {{"id", 5},
              {"store_id", 101},
              {"title", "جشنواره"},
              {"minimum_discount_percentage", 10},
              {"starts_at", "2026-12-20T08:00:00.000000Z"},
              {"ends_at", "2026-12-27T20:00:00Z"},
              {"participation_deadline", "2026-12-18T12:00:00+03:30"},
              {"sent_at", "2026-12-15T10:00:00Z"},
              {"can_respond", true},
              {"items", Json::array({item()})}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

// Runs `read` and turns a std::exception into its text, so outcomes can be compared as strings.
// Empty means nothing was thrown; something not derived from std::exception passes through to the
// test.
QString failure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot by name, and a slot with a companion ending in `_data` once per
// row that the companion adds. The class keeps no state, so a case can be run alone or in another
// order.
class TestCampaignModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An integer is a number (a fraction truncated, a huge one refused) or a decimal integer text.
    void integerReader_data()
    {
        // The value is kept as JSON text and parsed in the test, because the rows must tell the
        // number 17 from the text "17".
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QByteArray("17") << true << qint64(17);
        QTest::newRow("text") << QByteArray("\"17\"") << true << qint64(17);
        QTest::newRow("fraction truncates") << QByteArray("17.9") << true << qint64(17);
        QTest::newRow("negative fraction toward zero") << QByteArray("-17.9") << true << qint64(-17);
        QTest::newRow("fraction text fails") << QByteArray("\"17.5\"") << false << qint64(0);
        QTest::newRow("huge double fails") << QByteArray("1e30") << false << qint64(0);
        // This is 2^64 - 1. It fits an unsigned 64-bit number, which is how the parser can hold
        // it, but not a qint64, where a plain conversion would make it -1.
        QTest::newRow("beyond 64 bits fails") << QByteArray("18446744073709551615") << false << qint64(0);
        QTest::newRow("blank text fails") << QByteArray("\" 17\"") << false << qint64(0);
        QTest::newRow("null fails") << QByteArray("null") << false << qint64(0);
        QTest::newRow("bool fails") << QByteArray("true") << false << qint64(0);
    }
    void integerReader()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        const Json object = {{"n", Json::parse(value.toStdString())}};
        // On a failing row the lambda throws before it assigns, so `read` stays 0 and is not
        // compared; the 0 in the `expected` column of those rows is a filler.
        qint64 read = 0;
        const QString error = failure([&] { read = readInteger(object, "n"); });
        QCOMPARE(error.isEmpty(), ok);
        if (ok)
            QCOMPARE(read, expected);
        // Holds for each row alike: a missing key throws as null does, so a caller gets no silent
        // 0.
        QVERIFY(!failure([] { (void)readInteger(Json::object(), "n"); }).isEmpty());
    }

    void invitationReading()
    {
        // The id comes as text here and as a number in the base record, so it has to go through
        // the same integer reading that integerReader() tests.
        const CampaignInvitation i = invitationFromJson(invitation({{"id", "17"}, {"origin", "seller"}}));
        QCOMPARE(i.id, 17);
        QVERIFY(i.isSellerRequest);
        // A zone is turned into UTC; the deadline at +03:30 is 08:30 UTC.
        QCOMPARE(i.participationDeadline, QDateTime(QDate(2026, 12, 18), QTime(8, 30), Qt::UTC));
        // QDateTime equality compares moments, so the check above would also pass for the same
        // instant kept at +03:30. The time spec is checked on its own to show that the value was
        // converted.
        QCOMPARE(i.participationDeadline.timeSpec(), Qt::UTC);
        QVERIFY(!i.viewedAt);
        QVERIFY(i.dailyWindows.isEmpty());
        QCOMPARE(i.items.size(), 1);
        QVERIFY(!i.items[0].perCustomerLimit);

        // Missing or null items: none; terms that are no object: no windows.
        QVERIFY(invitationFromJson(invitation({{"items", nullptr}, {"terms", "x"}})).items.isEmpty());
        Json noItems = invitation();
        noItems.erase("items");
        noItems["terms"] = 4;
        QVERIFY(invitationFromJson(noItems).items.isEmpty());
        // "sent_at" must be readable although it is not kept.
        QVERIFY(!failure([] { (void)invitationFromJson(invitation({{"sent_at", "yesterday"}})); }).isEmpty());
        // The minimum percentage has no fallback, unlike the items and the terms: without it the
        // invitation is unreadable.
        Json noMinimum = invitation();
        noMinimum.erase("minimum_discount_percentage");
        QVERIFY(!failure([&] { (void)invitationFromJson(noMinimum); }).isEmpty());
    }

    void dailyWindows_data()
    {
        QTest::addColumn<QByteArray>("windows");
        QTest::addColumn<QString>("expected"); // empty: the answer fails
        // Times are cut to hours and minutes: 10:00:00 is shown as 10:00, and 19:00 stays as it
        // is. The test joins the list with "|", so the number and order of the windows show in one
        // comparison.
        QTest::newRow("two") << QByteArray(R"([{"starts_at":"10:00:00","ends_at":"14:30:00"},{"starts_at":"19:00","ends_at":"23:00"}])")
                             << QStringLiteral("10:00 تا 14:30|19:00 تا 23:00");
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("four characters") << QByteArray(R"([{"starts_at":"9:00","ends_at":"14:00"}])") << QStringLiteral("!");
        // A wrong element inside the list fails the invitation, while `terms` itself may be a text
        // or a number and then just yields no windows.
        QTest::newRow("not an object") << QByteArray(R"(["10:00-12:00"])") << QStringLiteral("!");
    }
    void dailyWindows()
    {
        QFETCH(QByteArray, windows);
        QFETCH(QString, expected);
        const Json json = invitation({{"terms", {{"daily_windows", Json::parse(windows.toStdString())}}}});
        CampaignInvitation read;
        const QString error = failure([&] { read = invitationFromJson(json); });
        // "!" marks a row whose reading must throw. An empty `expected` means a reading that
        // succeeds with no windows, as in the "null" row.
        if (expected == QLatin1String("!")) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.dailyWindows.join(QLatin1Char('|')), expected);
    }

    // One item that breaks its terms fails the whole invitation and page.
    void itemInvariants_data()
    {
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<bool>("ok");
        // 60 + 40 = 100 is the largest sum that reads; 60 + 41 = 101 in the next row would
        // discount more than the whole price.
        QTest::newRow("60 + 40") << QByteArray(R"({"store_funded_percentage":60,"platform_funded_percentage":40})") << true;
        QTest::newRow("60 + 41") << QByteArray(R"({"store_funded_percentage":60,"platform_funded_percentage":41})") << false;
        QTest::newRow("version 0") << QByteArray(R"({"version":0})") << false;
        QTest::newRow("id 0") << QByteArray(R"({"id":0})") << false;
        QTest::newRow("negative share") << QByteArray(R"({"store_funded_percentage":-1})") << false;
        QTest::newRow("negative price") << QByteArray(R"({"base_price":-5})") << false;
        QTest::newRow("offer id unreadable") << QByteArray(R"({"offer_id":"x"})") << false;
        QTest::newRow("offer id null") << QByteArray(R"({"offer_id":null})") << true;
    }
    void itemInvariants()
    {
        QFETCH(QByteArray, overrides);
        QFETCH(bool, ok);
        const Json bad = item(Json::parse(overrides.toStdString()));
        // The changed item stands last in the second invitation, behind a good item and a good
        // invitation, so a failing row shows that one bad item is enough to refuse the page.
        const Json page = {{"invitations", Json::array({invitation(), invitation({{"id", 6}, {"items", Json::array({item(), bad})}})})},
                           {"pagination", {{"current_page", 1}, {"last_page", 1}}},
                           {"unseen_count", 0},
                           {"server_time", "2026-12-15T10:00:00Z"}};
        const QString error = failure([&] { (void)pageFromJson(page); });
        QCOMPARE(error.isEmpty(), ok);
        // The message is compared for rows about the percentages, the version and the item's own
        // id. The quotes around "id" keep the offer_id rows out of that match; the base_price row
        // is checked for failing alone.
        if (!ok && overrides.contains("percentage") | overrides.contains("version") | overrides.contains("\"id\""))
            QCOMPARE(error, QStringLiteral("Invalid participation terms"));
    }

    void itemTexts()
    {
        // Three readings at once: a null name gets a placeholder, blanks around the image address
        // are cut, and a status in capitals is not matched but becomes `unknown` instead of an
        // error. `p` is a copy, since the invitation it comes from is a temporary.
        CampaignProduct p = invitationFromJson(invitation({{"items", Json::array({item({{"product_name", nullptr},
                                                                                          {"product_image", "  http://x/a.png "},
                                                                                          {"status", "OFFERED"}})})}}))
                                .items[0];
        QCOMPARE(p.productName, campaign_texts::deletedProduct);
        QCOMPARE(p.productImage, QStringLiteral("http://x/a.png"));
        QCOMPARE(p.status, CampaignProductStatus::unknown);
        QCOMPARE(p.statusLabel(), QStringLiteral("وضعیت نامشخص"));
        // The fields are now set directly: statusLabel() works from `status` and `approvalSource`
        // at the time of the call, and an approved item reads differently depending on who
        // approved it.
        p.status = CampaignProductStatus::approved;
        p.approvalSource = QStringLiteral("management");
        QCOMPARE(p.statusLabel(), QStringLiteral("تایید توسط مدیریت"));
        p.approvalSource = QStringLiteral("seller");
        QCOMPARE(p.statusLabel(), QStringLiteral("توافق نهایی"));
        const CampaignProduct limited
            = invitationFromJson(invitation({{"items", Json::array({item({{"per_customer_limit", "4"}})})}})).items[0];
        QCOMPARE(limited.perCustomerLimit, std::optional<qint64>(4));
    }

    // Exact arithmetic with halves away from zero; the platform takes the remainder.
    void moneySplit_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("store");
        QTest::addColumn<qint64>("platform");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("storePart");
        QTest::addColumn<qint64>("platformPart");
        QTest::addColumn<qint64>("customer");
        // 9990 × 12 / 100 = 1198.8 gives a total of 1199. The store's part is 1199 × 7 / 12 =
        // 699.4, so 699, the platform gets 1199 - 699 = 500, and the customer pays 9990 - 1199 =
        // 8791.
        QTest::newRow("9990 at 7/5") << qint64(9990) << qint64(7) << qint64(5) << qint64(1199) << qint64(699) << qint64(500) << qint64(8791);
        // Shows that the store's part is taken from the rounded total and not from the price. The
        // total is 25 × 2 / 100 = 0.5, so 1; half of that is again 0.5, so 1 for the store and 0
        // left for the platform. One percent of 25 would be 0.25 and round to 0.
        QTest::newRow("25 at 1/1") << qint64(25) << qint64(1) << qint64(1) << qint64(1) << qint64(1) << qint64(0) << qint64(24);
        QTest::newRow("10005 at 10/0") << qint64(10005) << qint64(10) << qint64(0) << qint64(1001) << qint64(1001) << qint64(0) << qint64(9004);
        // With both shares at 0 a split by their ratio would divide by zero; the row expects plain
        // zeros and the full price.
        QTest::newRow("nothing") << qint64(5000) << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(5000);
        // Beyond what a double or a 64-bit product holds exactly.
        QTest::newRow("huge") << qint64(4611686018427387903) << qint64(60) << qint64(40) << qint64(4611686018427387903)
                              << qint64(2767011611056432742) << qint64(1844674407370955161) << qint64(0);
    }
    void moneySplit()
    {
        QFETCH(qint64, price);
        QFETCH(qint64, store);
        QFETCH(qint64, platform);
        CampaignProduct p;
        p.basePrice = price;
        p.storeFundedPercentage = store;
        p.platformFundedPercentage = platform;
        QTEST(p.totalDiscount(), "total");
        QTEST(p.storeDiscount(), "storePart");
        QTEST(p.platformDiscount(), "platformPart");
        QTEST(p.customerPrice(), "customer");
    }

    // Amounts in thousands groups from the right, in Persian digits: a count of digits that
    // divides by three starts with a digit, never with a separator.
    void moneyIsGroupedInThousands_data()
    {
        QTest::addColumn<qint64>("toman");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << qint64(0) << QStringLiteral("۰ تومان");
        QTest::newRow("3 digits") << qint64(100) << QStringLiteral("۱۰۰ تومان");
        QTest::newRow("4 digits") << qint64(1000) << QStringLiteral("۱,۰۰۰ تومان");
        QTest::newRow("6 digits") << qint64(120000) << QStringLiteral("۱۲۰,۰۰۰ تومان");
        QTest::newRow("7 digits") << qint64(1000000) << QStringLiteral("۱,۰۰۰,۰۰۰ تومان");
        QTest::newRow("9 digits") << qint64(999999999) << QStringLiteral("۹۹۹,۹۹۹,۹۹۹ تومان");
        // The minus sign is no digit: -100 has three digits and gets no separator after the sign.
        QTest::newRow("-3 digits") << qint64(-100) << QStringLiteral("-۱۰۰ تومان");
        QTest::newRow("-6 digits") << qint64(-120000) << QStringLiteral("-۱۲۰,۰۰۰ تومان");
        // The smallest qint64 has no positive counterpart, so a formatter that negates the value
        // first would overflow here.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << QStringLiteral("-۹,۲۲۳,۳۷۲,۰۳۶,۸۵۴,۷۷۵,۸۰۸ تومان");
    }
    void moneyIsGroupedInThousands()
    {
        QFETCH(qint64, toman);
        QTEST(campaignMoney(toman), "shown");
    }

    void timeRules()
    {
        CampaignInvitation i = invitationFromJson(invitation());
        const QDateTime deadline = i.participationDeadline;
        // The deadline itself is already too late: 1 ms before it an answer is allowed, at that
        // very moment no longer.
        QVERIFY(i.canRespondAt(deadline.addMSecs(-1)));
        QVERIFY(!i.canRespondAt(deadline));
        i.canAddProduct = true;
        QVERIFY(i.canAddAt(deadline.addSecs(-60)));
        // Fills the list to exactly kMaxItems, the point at which adding must stop. Copies of the
        // first item do, as the count is what is tested.
        while (i.items.size() < CampaignInvitation::kMaxItems)
            i.items.append(i.items[0]);
        QVERIFY(!i.canAddAt(deadline.addSecs(-60)));
        i.items.removeLast();
        // canRespondAt() held even 1 ms before the deadline above, so the refusal 60 s before it
        // comes from the decline and not from the time.
        i.declinedAt = deadline.addDays(-1);
        QVERIFY(!i.canRespondAt(deadline.addSecs(-60)));
        QVERIFY(!i.hasAgreement());
        // One approved item makes an agreement, even on a declined invitation. Index 3 needs a
        // kMaxItems of at least 5, since one item was just removed.
        i.items[3].status = CampaignProductStatus::approved;
        QVERIFY(i.hasAgreement());
    }

    void attention()
    {
        QVERIFY(!attentionFromJson(Json{{"attention", nullptr}}));
        QVERIFY(!attentionFromJson(Json::object()));
        const Json a = {{"invitation_id", 5}, {"store_id", 101},  {"unseen_count", 2},
                        {"store_name", "نارنج"}, {"title", "دعوت"}, {"updated_at", "2026-12-15T10:00:00.5Z"}};
        const std::optional<CampaignAttention> read = attentionFromJson(Json{{"attention", a}});
        QVERIFY(read);
        QCOMPARE(read->notificationId, 0);
        // The key begins with the invitation id and the update time, written with milliseconds:
        // ".5Z" becomes ".500Z", so two spellings of one moment give one key. The two zeros stand
        // for numbers this record does not give.
        QCOMPARE(read->key(), QStringLiteral("5:2026-12-15T10:00:00.500Z:0:0"));
        Json none = a;
        // An attention with nothing unseen is refused as invalid, not read as "no attention" the
        // way null is.
        none["unseen_count"] = 0;
        QCOMPARE(failure([&] { (void)attentionFromJson(Json{{"attention", none}}); }),
                 QStringLiteral("Invalid campaign attention"));
    }

    void otherAnswers()
    {
        const CampaignNotices n = noticesFromJson(Json{
            {"notifications", Json::array({{{"id", 9}, {"invitation_id", 5}, {"store_id", "101"}, {"title", "t"}, {"body", "b"}}})},
            {"next_cursor", 9}});
        QCOMPARE(n.notifications[0].storeId, 101);
        QVERIFY(!n.hasMore);
        // The answer above lacked has_more as well and was read, so what fails here is the missing
        // next_cursor.
        QVERIFY(!failure([] { (void)noticesFromJson(Json{{"notifications", Json::array()}}); }).isEmpty());

        const Json products = {{"id", 1}, {"name", "پیتزا"}, {"price", 12000.0}};
        QCOMPARE(requestProductsFromJson(Json{{"store_id", 101.7}, {"products", Json::array({products})}}).storeId, 101);
        QCOMPARE(requestProductsFromJson(Json{{"store_id", 101}, {"products", Json::array({products})}}).products[0].price,
                 std::optional<qint64>(12000));
        // Unlike every other id, a text store id fails.
        QVERIFY(!failure([&] { (void)requestProductsFromJson(Json{{"store_id", "101"}, {"products", Json::array()}}); })
                     .isEmpty());
        QVERIFY(!failure([] { (void)availableProductsFromJson(Json{{"products", Json::array({{{"id", "1"}}})}}); }).isEmpty());

        // The windows stand in two places with different contents. For an open campaign the
        // top-level list counts, while an invitation takes its windows from `terms`.
        const Json campaign = {{"id", 51}, {"store_id", 101}, {"minimum_discount_percentage", 10}, {"title", "شام"},
                               {"starts_at", "2026-12-20T08:00:00Z"}, {"ends_at", "2026-12-27T08:00:00Z"},
                               {"participation_deadline", "2026-12-19T08:00:00Z"},
                               {"daily_windows", Json::array({{{"starts_at", "11:00:00"}, {"ends_at", "15:00:00"}}})},
                               {"terms", {{"daily_windows", Json::array()}}}};
        const CampaignOpportunities o = opportunitiesFromJson(Json{{"campaigns", Json::array({campaign})},
                                                                   {"pagination", {{"current_page", 1}, {"last_page", 2}}},
                                                                   {"server_time", "2026-12-15T10:00:00Z"}});
        QCOMPARE(o.campaigns[0].dailyWindows, QStringList{QStringLiteral("11:00 تا 15:00")});
        QCOMPARE(o.lastPage, 2);
    }
};

// Plain data needs no window system, so a QCoreApplication is enough. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCampaignModel)
#include "tst_campaign_model.moc"
