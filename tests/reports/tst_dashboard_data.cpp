/*
 * Follows the dashboard answer from JSON through DashboardRepositoryImpl to DashboardCubit,
 * without widgets. Bodies are either queued for the dashboard path or left to the simulator, whose
 * figures setDashboard and seedOrders steer. The repository tests pin which shapes are accepted
 * and which failure text comes out; the cubit tests pin the states, calls made during a load and
 * closing in the middle of one. Each test that talks to the simulator builds its own fixture, so
 * queued answers and seeded orders do not carry over.
 */
#include "reports_test_support.h"

#include "core/async/fire_and_forget.h"
#include "features/dashboard/bloc/dashboard_cubit.h"
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/dashboard/data/models.h"
#include "features/dashboard/domain/texts.h"

#include <limits>

using namespace reports_test;

namespace {

// A full answer whose summary carries `summaryExtra`, and `dataExtra` beside it.
QByteArray answer(const QByteArray &summaryExtra = {}, const QByteArray &dataExtra = {})
{
    // The summary object is left open so that extras can be spliced in before its brace. They must
    // be bare pairs without a leading comma: passing "monthly_sales": null gives a summary ending
    // in "yesterday_sales": 0, "monthly_sales": null}.
    return QByteArray(R"({"status": 1, "data": {"summary": {"today_sales": 150000, "yesterday_sales": 0)")
           + (summaryExtra.isEmpty() ? QByteArray() : ", " + summaryExtra) + "}"
           + (dataExtra.isEmpty() ? QByteArray() : ", " + dataExtra) + "}}";
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with the suffix _data supplies the
// rows for the slot of the same name.
class TestDashboardData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::newRow("summary only") << answer() << true;
        QTest::newRow("no summary") << QByteArray(R"({"status": 1, "data": {"chart": []}})") << false;
        QTest::newRow("no data") << QByteArray(R"({"status": 1})") << false;
        QTest::newRow("null data") << QByteArray(R"({"status": 1, "data": null})") << false;
        QTest::newRow("fractional sales") << answer(R"("monthly_sales": 1500.5)") << false;
        // Amounts must be JSON integers: 1500.0 is refused although its value is whole, because it
        // parses as a real number. The average further down is the field that may carry a
        // fraction.
        QTest::newRow("whole real sales") << answer(R"("monthly_sales": 1500.0)") << false;
        QTest::newRow("sales as text") << answer(R"("monthly_sales": "1500")") << false;
        QTest::newRow("sales as boolean") << answer(R"("monthly_sales": true)") << false;
        QTest::newRow("null sales is 0") << answer(R"("monthly_sales": null)") << true;
        QTest::newRow("fractional average") << answer(R"("average_order_value": 1500.5)") << true;
        QTest::newRow("point without label") << answer({}, R"("chart": [{"value": 1}])") << false;
        QTest::newRow("point without value") << answer({}, R"("chart": [{"label": "x"}])") << false;
        QTest::newRow("point value as text") << answer({}, R"("chart": [{"label": "x", "value": "1"}])") << false;
        QTest::newRow("chart not a list") << answer({}, R"("chart": {})") << false;
        // Null counts as an absent chart and passes, while an object in its place, as in the row
        // above, fails the whole answer.
        QTest::newRow("null chart") << answer({}, R"("chart": null)") << true;
        QTest::newRow("net sales fractional") << answer({}, R"("settlement": {"net_sales": 1.5})") << false;
        QTest::newRow("settlement a list") << answer({}, R"("settlement": [])") << false;
        QTest::newRow("date as number") << answer({}, R"("settlement": {"last_settlement_date": 5})") << false;
        QTest::newRow("products not a list") << answer({}, R"("top_products": {"products": 3})") << false;
        QTest::newRow("product count fractional")
            << answer({}, R"("top_products": {"products": [{"name": "x", "sales_count": 1.5}]})") << false;
        // The readers slot looks for this exact tag to expect the server's own message, so
        // renaming the row means changing the comparison there too.
        QTest::newRow("status 0") << QByteArray(R"({"status": 0, "message": "بسته است"})") << false;
    }
    void readers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        // The body goes out with HTTP 200 in every row, so a failure here comes from the content
        // and not from the transport.
        f.answerNext("GET", kDashboardPath, 200, body);
        const auto r = QCoro::waitFor(repo.fetchDashboard());
        QCOMPARE(r.isSuccess, success);
        if (!success) {
            // A body that cannot be read gives the fixed parse text, whereas a well-formed refusal
            // with status 0 passes the server's message through.
            const QString expected = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("status 0")
                ? QStringLiteral("بسته است") : texts::kParseFailure;
            QCOMPARE(r.message, std::optional<QString>(expected));
        }
    }

    void summaryOnlyDefaults()
    {
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        // Chart, settlement and top products are all left out here; the answer must still succeed,
        // with empty lists and zero values in their place.
        f.answerNext("GET", kDashboardPath, 200, answer(R"("average_order_value": 1500)"));
        const auto r = QCoro::waitFor(repo.fetchDashboard());
        QVERIFY(r.isSuccess);
        QCOMPARE(r.data->summary.todaySales, qint64(150000));
        QCOMPARE(r.data->summary.averageOrderValue, 1500.0);
        QVERIFY(r.data->chart.isEmpty());
        QCOMPARE(r.data->settlement, DashboardSettlementEntity{});
        QCOMPARE(r.data->topProducts.days, qint64(0));
        QVERIFY(r.data->topProducts.products.isEmpty());
    }

    void writesItselfBack()
    {
        // The comparison below covers the whole document, so a key added here must also be written
        // by toJson or the test fails. The payable amount is negative to show that the sign
        // survives into the entity.
        const Json data = Json::parse(R"({"summary": {"today_sales": 5, "yesterday_sales": 4, "monthly_sales": 3,
            "today_orders_count": 2, "average_order_value": 2.5}, "chart": [{"label": "a", "value": 1.5}],
            "settlement": {"gross_sales": 9, "net_sales": 8, "commission": 1, "payable_amount": -7, "order_count": 2,
            "last_settlement_date": "1403/01/01"}, "top_products": {"days": 30, "products": [{"name": "x",
            "sales_count": 3, "revenue": 30}]}})");
        const DashboardModel model = DashboardModel::fromJson(data);
        QVERIFY(model.toJson() == data);
        QCOMPARE(model.toEntity().settlement.payableAmount, qint64(-7));
    }

    // Whatever is thrown on the way reads "خطایی رخ داده است" without a status, the
    // server's message included.
    void thrownErrorsAreOneText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500 with message") << 500 << QByteArray(R"({"message": "پایگاه داده در دسترس نیست"})");
        QTest::newRow("html 502") << 502 << QByteArray("<html>bad gateway</html>");
        QTest::newRow("422") << 422 << QByteArray(R"({"message": "x", "errors": {"a": ["y"]}})");
    }
    void thrownErrorsAreOneText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        f.answerNext("GET", kDashboardPath, status, body);
        const auto r = QCoro::waitFor(repo.fetchDashboard());
        QVERIFY(!r.isSuccess);
        // Unlike a status 0 inside an HTTP 200 answer, an HTTP error does not let the server's
        // message reach the caller.
        QCOMPARE(r.message, std::optional<QString>(dashboard_texts::kRequestFailed));
        QCOMPARE(r.statusCode, std::nullopt);
    }

    void malformedAndUnauthorised()
    {
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        // The body is cut off inside the data object, so it is not valid JSON; this gives the same
        // text as a readable body of the wrong shape.
        f.answerNext("GET", kDashboardPath, 200, "{\"status\": 1, \"data\": {");
        QCOMPARE(QCoro::waitFor(repo.fetchDashboard()).message, std::optional<QString>(texts::kParseFailure));
        // This comes last because the refused request also clears the session's token, leaving the
        // fixture signed out.
        f.sim.expireToken();
        const auto r = QCoro::waitFor(repo.fetchDashboard());
        QCOMPARE(r.message, std::optional<QString>(dashboard_texts::kRequestFailed));
        QVERIFY(!f.session.hasToken());
    }

    void simulatorFigures()
    {
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        const auto seeded = QCoro::waitFor(repo.fetchDashboard());
        QVERIFY2(seeded.isSuccess, qPrintable(seeded.message.value_or(QString())));
        QCOMPARE(seeded.data->chart.size(), 7);
        QVERIFY(!seeded.data->settlement.lastSettlementDate.isEmpty());

        f.sim.setDashboard({{"chart", {{"points", 365}}}});
        QCOMPARE(QCoro::waitFor(repo.fetchDashboard()).data->chart.size(), 365);
        // The chart is given as explicit values here, with a fraction and a negative one, instead
        // of a number of points. The empty product list needs Json::array(), since empty braces
        // would not make a list.
        f.sim.setDashboard({{"chart", {{"values", {1, 2.5, -3}}}},
                            {"summary", {{"today_sales", 101}, {"yesterday_sales", 200}}},
                            {"top_products", {{"days", 7}, {"products", Json::array()}}}});
        const auto given = QCoro::waitFor(repo.fetchDashboard());
        QCOMPARE(given.data->chart.size(), 3);
        QCOMPARE(given.data->chart[1].value, 2.5);
        QCOMPARE(given.data->chart[2].value, -3.0);
        QCOMPARE(given.data->summary.todaySales, qint64(101));
        QCOMPARE(given.data->topProducts.days, qint64(7));
        f.sim.setDashboard({{"chart", {{"points", 5}, {"zero", true}}}});
        const auto zero = QCoro::waitFor(repo.fetchDashboard());
        for (const auto &p : zero.data->chart)
            QCOMPARE(p.value, 0.0);
    }

    // Orders of amounts too large to add up: the simulator's figures stop at the largest
    // amount there is, never wrap to a loss.
    void simulatorFiguresOfHugeOrders()
    {
        ReportsFixture f;
        // Half of this maximum plus one is 2^62, so the totals of two such orders add up to 2^63,
        // exactly one more than a qint64 holds. The product line overflows even within one order,
        // at 1000 times half the maximum, while its count stays small: 2 orders of 1000 make 2000.
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        const Json line{{"name", "زعفران"}, {"price", most / 2}, {"count", 1000}};
        QCOMPARE(f.sim.seedOrders(2, 101, Json{{"status", "delivered"}, {"total_price", most / 2 + 1}, {"products", Json::array({line})}}), 2);
        // Asking through the API client directly checks the simulator's raw figures before the
        // repository has read them.
        const HttpResponse r = QCoro::waitFor(f.api->get(QStringLiteral("v4/dashboard")));
        const Json &data = r.body["data"];
        QCOMPARE(data["summary"]["today_sales"].get<qint64>(), most);
        // Other products may be listed as well, so the line is found by name. The pointer refers
        // into the body of r and stays valid as long as r does.
        const Json *top = nullptr;
        for (const Json &product : data["top_products"]["products"])
            if (product.value("name", std::string()) == "زعفران")
                top = &product;
        QVERIFY(top);
        QCOMPARE((*top)["sales_count"].get<qint64>(), qint64(2000));
        QCOMPARE((*top)["revenue"].get<qint64>(), most);
        DashboardRepositoryImpl repo(*f.api);
        const auto read = QCoro::waitFor(repo.fetchDashboard());
        QVERIFY2(read.isSuccess, qPrintable(read.message.value_or(QString())));
        // A detour through double would round this amount up to 2^63, so equality shows that it
        // was read as an integer.
        QCOMPARE(read.data->summary.todaySales, most);
    }

    void holderStates()
    {
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        DashboardCubit cubit(repo);
        QCOMPARE(cubit.state().status, StateStatus::initial);
        QCoro::waitFor(cubit.fetchDashboard());
        QCOMPARE(cubit.state().status, StateStatus::success);
        // Kept from the successful load to compare with what the cubit holds after the failed one.
        const auto data = cubit.state().data;
        QVERIFY(data);
        f.answerNext("GET", kDashboardPath, 500, R"({"message": "x"})");
        QCoro::waitFor(cubit.fetchDashboard(true));
        QCOMPARE(cubit.state().status, StateStatus::failure);
        QCOMPARE(cubit.state().error, std::optional<QString>(dashboard_texts::kRequestFailed));
        QCOMPARE(cubit.state().data, data); // the old figures stay behind the failure
    }

    // An unforced call during a load sends nothing; a forced one asks again.
    void unforcedCallDuringLoad()
    {
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        DashboardCubit cubit(repo);
        // This answer has to stay pending past the 50 ms wait below, so that both later calls meet
        // a load that is still running.
        f.sim.pushAnswer("GET", kDashboardPath, SimFixture::answer(200, answer(), 200));
        int finished = 0;
        // The cubit and the counter are parameters rather than captures: a coroutine keeps its
        // parameters in its own frame, but captures live in the lambda object. Both references
        // point into this test, which waits for the two loads before it ends.
        auto load = [](DashboardCubit &c, bool force, int &done) -> QCoro::Task<void> {
            co_await c.fetchDashboard(force);
            ++done;
        };
        fireAndForget(load(cubit, false, finished), QStringLiteral("test.first"));
        // Checked with no event loop turn in between, so the cubit must switch to loading before
        // its first suspension.
        QCOMPARE(cubit.state().status, StateStatus::loading);
        QCoro::waitFor(cubit.fetchDashboard());
        // The request is logged only once the event loop has run, hence the retrying check. The
        // wait and second count then catch an extra request that arrives late.
        QTRY_COMPARE(f.requests("GET", kDashboardPath).size(), 1);
        QTest::qWait(50);
        QCOMPARE(f.requests("GET", kDashboardPath).size(), 1);
        fireAndForget(load(cubit, true, finished), QStringLiteral("test.forced"));
        // Both loads must finish, the overtaken first one included; a caller awaiting it may not
        // be left hanging.
        QTRY_COMPARE(finished, 2);
        QCOMPARE(f.requests("GET", kDashboardPath).size(), 2);
        QCOMPARE(cubit.state().status, StateStatus::success);
    }

    void closedHolderDropsTheAnswer()
    {
        ReportsFixture f;
        DashboardRepositoryImpl repo(*f.api);
        DashboardCubit cubit(repo);
        f.sim.pushAnswer("GET", kDashboardPath, SimFixture::answer(200, answer(), 100));
        bool done = false;
        auto load = [](DashboardCubit &c, bool &flag) -> QCoro::Task<void> {
            co_await c.fetchDashboard();
            flag = true;
        };
        fireAndForget(load(cubit, done), QStringLiteral("test.load"));
        // Closing happens while the answer is still on its way.
        cubit.close();
        // The awaiting caller still resumes after the close. Waiting for that first makes the next
        // check meaningful: the load is over, yet the state has not moved from loading.
        QTRY_VERIFY(done);
        QCOMPARE(cubit.state().status, StateStatus::loading);
        // Even a forced call sends nothing once the cubit is closed, so the log still holds the
        // single request from before.
        QCoro::waitFor(cubit.fetchDashboard(true));
        QCOMPARE(f.requests("GET", kDashboardPath).size(), 1);
    }
};

// A core application without a GUI is enough, since these tests need just an event loop. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDashboardData)
#include "tst_dashboard_data.moc"
