// The product discount holders against the simulator: the list load and its single
// flight, side-by-side deletions, the product load, the date rules on an injected today,
// the form's checks in their order and what a submission sends.

#include "discount_test_support.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/bloc/create_discount_cubit.h"
#include "features/promotions/bloc/discounts_cubit.h"
#include "features/promotions/domain/discount_texts.h"

#include <QSignalSpy>
#include <QTest>

using namespace discount_test;
namespace T = velmora::discount_texts;

namespace {

// The simulator keeps only discounts that have not ended by its own clock.
const QDate kToday = QDate::currentDate();

// The date comes from kToday and the time is pinned to 15:30, so the cubit's today agrees with
// day() even when a run passes midnight. The afternoon hour matters: a start today at 09:45 or at
// midnight is already past by the clock, yet has to be accepted.
Clock fixedClock()
{
    return [] { return QDateTime(kToday, QTime(15, 30)); };
}

// Counts from kToday, not from a cubit's clock: day(-1) is yesterday at midnight, day(3, QTime(8,
// 0)) is three days ahead at 08:00.
QDateTime day(int offset, QTime time = QTime(0, 0))
{
    return QDateTime(kToday.addDays(offset), time);
}

// Keeps the list's order, so comparing the result checks the order of the discounts as well as
// which ones are there.
QList<qint64> idsOf(const QList<DiscountEntity> &discounts)
{
    QList<qint64> out;
    for (const DiscountEntity &d : discounts)
        out << d.id;
    return out;
}

// A form ready to send: products chosen, the days set.
void fill(CreateDiscountCubit &cubit, QList<qint64> ids)
{
    cubit.setSelectedProducts(std::move(ids));
    // The start has to go first: setEndDate refuses an end while no start is set, and the form
    // would be left without its end date.
    cubit.setStartDate(day(1));
    cubit.setEndDate(day(4));
}

} // namespace

// The cases share no state. Each builds its own fixture, so request counts start at zero, and
// declares it before the cubits, so that they are destroyed while the repository they use still
// exists.
class TestDiscountCubits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A load that succeeded is kept: a second plain fetchDiscounts() ends without a request, and a
    // call with true asks the server again.
    void loadsOnceAndReloadsOnlyWhenForced()
    {
        DiscountFixture f;
        DiscountsCubit cubit(f.repository);
        QCOMPARE(cubit.state().status, DiscountsStatus::initial);
        QCoro::waitFor(cubit.fetchDiscounts());
        QCOMPARE(cubit.state().status, DiscountsStatus::success);
        // The parentheses around the list are needed: the macro would split its arguments at the
        // commas inside the braces. A list of one id goes without them.
        QCOMPARE(idsOf(cubit.state().discounts), (QList<qint64>{501, 502, 503, 504}));
        QCOMPARE(cubit.state().discounts.at(0).product.name, QStringLiteral("پیتزا مخصوص نارنج"));
        QCoro::waitFor(cubit.fetchDiscounts());
        QCOMPARE(f.requests("GET", kActive).size(), 1);

        // A forced reload keeps the list in the state while it runs.
        f.answerNext("GET", kActive, 200, R"({"status":1,"discounts":[]})", 150);
        // The call runs up to its first wait before it returns, so the loading state can be read
        // at once. The 150 ms delay of the answer keeps the reload open for these checks.
        auto reload = cubit.fetchDiscounts(true);
        QCOMPARE(cubit.state().status, DiscountsStatus::loading);
        QCOMPARE(cubit.state().discounts.size(), 4);
        QCoro::waitFor(std::move(reload));
        QCOMPARE(cubit.state().status, DiscountsStatus::success);
        QVERIFY(cubit.state().discounts.isEmpty());
        // One request from the first load and one from the forced reload; the plain call in
        // between added none.
        QCOMPARE(f.requests("GET", kActive).size(), 2);
    }

    // Single flight wins over force: while a load runs, even fetchDiscounts(true) returns without
    // sending a request of its own.
    void forcedReloadDuringLoadDoesNothing()
    {
        DiscountFixture f;
        DiscountsCubit cubit(f.repository);
        // Id 7 is not in the simulator's own list of 501 to 504, so finding it at the end shows
        // that the state came from this one answer.
        f.answerNext("GET", kActive, 200, R"({"status":1,"discounts":[{"id":7,"product":{"id":1001,"name":"الف"},"percent":30}]})", 200);
        auto first = cubit.fetchDiscounts();
        // This wait ends long before the 200 ms answer, which the status still being loading
        // proves: the second call does not wait for the first.
        QCoro::waitFor(cubit.fetchDiscounts(true));
        QCOMPARE(cubit.state().status, DiscountsStatus::loading);
        QCoro::waitFor(std::move(first));
        QCOMPARE(f.requests("GET", kActive).size(), 1);
        QCOMPARE(idsOf(cubit.state().discounts), QList<qint64>{7});
        // The answer carries a plain percent of 30 and nothing about funding, and the whole 30 is
        // then counted as the store's share.
        QCOMPARE(cubit.state().discounts.at(0).storeFundedPercent, 30);
    }

    // A load failure goes to the state's error and leaves uiMessage empty; uiMessage is where a
    // refused deletion reports. The four discounts loaded before stay.
    void failedReloadKeepsTheList()
    {
        DiscountFixture f;
        DiscountsCubit cubit(f.repository);
        QCoro::waitFor(cubit.fetchDiscounts());
        f.answerNext("GET", kActive, 500, R"({"message":"سرور در دسترس نیست"})");
        QCoro::waitFor(cubit.fetchDiscounts(true));
        QCOMPARE(cubit.state().status, DiscountsStatus::failure);
        QCOMPARE(cubit.state().error, std::optional<QString>(QStringLiteral("سرور در دسترس نیست")));
        QVERIFY(!cubit.state().uiMessage);
        QCOMPARE(cubit.state().discounts.size(), 4);
        // The next load starts without the old error.
        f.answerNext("GET", kActive, 200, R"({"status":1,"discounts":[]})", 100);
        // Read before the delayed answer arrives, so it is the start of the load that clears the
        // error, not its success.
        auto again = cubit.fetchDiscounts(true);
        QVERIFY(!cubit.state().error);
        // Waited for so that the load ends while the cubit and the fixture are still alive.
        QCoro::waitFor(std::move(again));
    }

    // Deletions may overlap. Each is tracked in pendingIds under its own key, such as
    // discount_501, so that one ending leaves the mark of the other in place.
    void deletionsKeepTheirOwnKeys()
    {
        DiscountFixture f;
        DiscountsCubit cubit(f.repository);
        QCoro::waitFor(cubit.fetchDiscounts());
        // 501 answers late and fails; 502 goes through at once.
        f.answerNext("DELETE", kDiscounts + QStringLiteral("/501"), 422, R"({"message":"حذف این تخفیف ممکن نیست"})", 300);
        // Takes a copy of pendingIds at every change of state, so that steps between two checks
        // can be counted too.
        QList<QSet<QString>> seen;
        connect(&cubit, &CubitBase::changed, this, [&] { seen << cubit.state().pendingIds; });
        auto slow = cubit.deleteDiscount(501);
        auto fast = cubit.deleteDiscount(502);
        QCOMPARE(cubit.state().pendingIds, (QSet<QString>{QStringLiteral("discount_501"), QStringLiteral("discount_502")}));
        QCoro::waitFor(std::move(fast));
        // The quick deletion removes its own key and its own item while 501 is still waiting for
        // its answer; a success sets no message.
        QCOMPARE(cubit.state().pendingIds, QSet<QString>{QStringLiteral("discount_501")});
        QCOMPARE(idsOf(cubit.state().discounts), (QList<qint64>{501, 503, 504}));
        QVERIFY(!cubit.state().uiMessage);
        QVERIFY(cubit.state().isDeleting(501));
        QVERIFY(!cubit.state().isDeleting(502));
        QCoro::waitFor(std::move(slow));
        QVERIFY(cubit.state().pendingIds.isEmpty());
        // The refusal leaves 501 in the list and does not bring back 502, which went in the
        // meantime.
        QCOMPARE(idsOf(cubit.state().discounts), (QList<qint64>{501, 503, 504}));
        QCOMPARE(cubit.state().uiMessage, std::optional<QString>(QStringLiteral("حذف این تخفیف ممکن نیست")));
        // A failed deletion does not touch the load status, so the page keeps showing the list.
        QCOMPARE(cubit.state().status, DiscountsStatus::success);
        // The four changes are {501}, {501, 502}, {501} and the empty set. Taking an item out of
        // the list and dropping its key must therefore be one change; two separate ones would give
        // five.
        QCOMPARE(seen.size(), 4);

        // A discount the platform manages is refused by the server, with its message.
        QCoro::waitFor(cubit.deleteDiscount(503));
        QCOMPARE(idsOf(cubit.state().discounts), (QList<qint64>{501, 503, 504}));
        // The message left by 501 does not contain this word, so the check cannot pass on the old
        // text.
        QVERIFY(cubit.state().uiMessage && cubit.state().uiMessage->contains(QStringLiteral("ولمورا")));
    }

    // A deletion has to work on the list as it stands when the answer comes. Writing back the list
    // seen at the call would undo a reload that finished in between.
    void deletionAfterAReloadRemovesFromTheNewList()
    {
        DiscountFixture f;
        DiscountsCubit cubit(f.repository);
        QCoro::waitFor(cubit.fetchDiscounts());
        // The 250 ms delay lets the forced reload finish first.
        f.answerNext("DELETE", kDiscounts + QStringLiteral("/504"), 200, R"({"status":1})", 250);
        auto deleting = cubit.deleteDiscount(504);
        f.answerNext("GET", kActive, 200,
                     R"({"status":1,"discounts":[{"id":504,"product":{"id":1004},"percent":10},{"id":9,"product":{"id":1001},"percent":12}]})");
        QCoro::waitFor(cubit.fetchDiscounts(true));
        // The reload's answer still contains 504, since the deletion has not been answered, and
        // the holder shows it as received.
        QCOMPARE(idsOf(cubit.state().discounts), (QList<qint64>{504, 9}));
        QCoro::waitFor(std::move(deleting));
        // Only 9 is left: 504 is taken out of the reloaded list, and 501 to 503 of the earlier one
        // do not return.
        QCOMPARE(idsOf(cubit.state().discounts), QList<qint64>{9});
    }

    void answersAfterCloseAreDropped()
    {
        DiscountFixture f;
        DiscountsCubit cubit(f.repository);
        f.answerNext("GET", kActive, 200, R"({"status":1,"discounts":[]})", 150);
        auto load = cubit.fetchDiscounts();
        // Closed while the request is under way. The status then stays at loading, because the
        // late answer is no longer written to the state.
        cubit.close();
        QCoro::waitFor(std::move(load));
        QCOMPARE(cubit.state().status, DiscountsStatus::loading);
        // A closed holder sends nothing, even when forced: the count stays at the one request made
        // before close().
        QCoro::waitFor(cubit.fetchDiscounts(true));
        QCOMPARE(f.requests("GET", kActive).size(), 1);

        CreateDiscountCubit create(f.repository, fixedClock());
        create.close();
        // The product load of a closed holder gives an empty list and makes no request.
        QVERIFY(QCoro::waitFor(create.fetchMinimalProducts()).isEmpty());
        QVERIFY(f.requests("GET", kProducts).isEmpty());
    }

    // A failed product load is not remembered as loaded, so the next call asks again without any
    // force argument. A successful one is kept and returned from then on.
    void productsLoadOnceAndAgainAfterAFailure()
    {
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        // The prepared answer serves one request; the second load gets the simulator's own
        // products.
        f.answerNext("GET", kProducts, 500, R"({"message":"خطای موقت"})");
        QVERIFY(QCoro::waitFor(cubit.fetchMinimalProducts()).isEmpty());
        QCOMPARE(cubit.state().uiMessage, std::optional<QString>(QStringLiteral("خطای موقت")));
        QVERIFY(!cubit.state().isLoading);
        const QList<ProductMinimalEntity> products = QCoro::waitFor(cubit.fetchMinimalProducts());
        QCOMPARE(f.requests("GET", kProducts).size(), 2);
        QCOMPARE(f.requests("GET", kProducts).last().query, QStringLiteral("mode=minimal"));
        // Active and not deleted only: 1005 is switched off, 1006 deleted.
        QList<qint64> ids;
        for (const ProductMinimalEntity &p : products)
            ids << p.id;
        QCOMPARE(ids, (QList<qint64>{1001, 1002, 1003, 1004}));
        QCOMPARE(products.at(3).price, std::optional<qint64>(45000));
        QVERIFY(!cubit.state().uiMessage);
        // The third call returns an equal list while the request count stays at two.
        QCOMPARE(QCoro::waitFor(cubit.fetchMinimalProducts()), products);
        QCOMPARE(f.requests("GET", kProducts).size(), 2);
    }

    // start and end hold the expected offsets from today, with an empty optional where the form
    // must hold no date. An empty message means none is set.
    void dateRules_data()
    {
        QTest::addColumn<QList<int>>("starts"); // day offsets from today, in the order chosen
        QTest::addColumn<QList<int>>("ends");   // chosen after the starts; 999 = none chosen
        QTest::addColumn<std::optional<int>>("start");
        QTest::addColumn<std::optional<int>>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("start today") << QList<int>{0} << QList<int>{} << std::optional<int>(0) << std::optional<int>()
                                     << QString();
        // The start two days ahead is stored first; the refused date then clears it, so the form
        // does not keep a start the owner has moved away from.
        QTest::newRow("start yesterday clears the earlier start")
            << QList<int>{2, -1} << QList<int>{} << std::optional<int>() << std::optional<int>() << T::startBeforeToday;
        // The end is at 08:00 and the start at 09:45 of the same day, so this row passes only if
        // days are compared, not moments.
        QTest::newRow("end on the start's day") << QList<int>{3} << QList<int>{3} << std::optional<int>(3)
                                                << std::optional<int>(3) << QString();
        // The refused end is not stored, and the start stays as it was.
        QTest::newRow("end before the start") << QList<int>{3} << QList<int>{2} << std::optional<int>(3)
                                              << std::optional<int>() << T::endBeforeStart;
        QTest::newRow("end without a start") << QList<int>{} << QList<int>{5} << std::optional<int>()
                                             << std::optional<int>() << T::startFirst;
    }
    void dateRules()
    {
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, ends);
        QFETCH(std::optional<int>, start);
        QFETCH(std::optional<int>, end);
        QFETCH(QString, message);
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        for (int offset : starts)
            cubit.setStartDate(day(offset, QTime(9, 45)));
        for (int offset : ends)
            cubit.setEndDate(day(offset, QTime(8, 0)));
        const CreateDiscountState &s = cubit.state();
        // Presence is compared first: a mismatch ends the case here, so the dereference below
        // never meets an empty optional.
        QCOMPARE(s.startDate.has_value(), start.has_value());
        if (start)
            QCOMPARE(*s.startDate, day(*start, QTime(9, 45))); // stored as chosen, time of day and all
        QCOMPARE(s.endDate.has_value(), end.has_value());
        if (end)
            QCOMPARE(*s.endDate, day(*end, QTime(8, 0)));
        QCOMPARE(s.uiMessage.value_or(QString()), message);
        // Any other change drops the message.
        cubit.setSelectedProducts({1001});
        QVERIFY(!cubit.state().uiMessage);
    }

    // The cubit asks its clock at each choice of a start. A today remembered from construction
    // would still accept the second one.
    void todayFollowsTheClock()
    {
        DiscountFixture f;
        // Shared by the test and the clock handed to the cubit, so moving the time here moves it
        // for the cubit.
        auto now = std::make_shared<QDateTime>(QDateTime(kToday, QTime(23, 59)));
        CreateDiscountCubit cubit(f.repository, [now] { return *now; });
        cubit.setStartDate(day(0));
        QVERIFY(cubit.state().startDate);
        *now = QDateTime(kToday.addDays(1), QTime(0, 1));
        // The same date as before, two minutes later: at 23:59 it was today, at 00:01 it is
        // yesterday.
        cubit.setStartDate(day(0));
        QVERIFY(!cubit.state().startDate);
        QCOMPARE(cubit.state().uiMessage, std::optional<QString>(T::startBeforeToday));
    }

    // createDiscount checks the products, then the percent, then the dates, and stops at the first
    // failure. Rows with several faults show the order.
    void checksRunInOrder_data()
    {
        QTest::addColumn<bool>("products");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("message");
        // Percent 3 and the missing dates are wrong as well, but the products are checked first.
        QTest::newRow("nothing chosen reports only the products") << false << 3 << false << T::chooseProducts;
        // 4 and 81 lie just outside the accepted range of 5 to 80, with everything else in order.
        QTest::newRow("percent 4") << true << 4 << true << T::percentInvalid;
        QTest::newRow("percent 81") << true << 81 << true << T::percentInvalid;
        QTest::newRow("percent before dates") << true << 0 << false << T::percentInvalid;
        QTest::newRow("dates missing") << true << 20 << false << T::datesInvalid;
    }
    void checksRunInOrder()
    {
        QFETCH(bool, products);
        QFETCH(int, percent);
        QFETCH(bool, dates);
        QFETCH(QString, message);
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        if (products)
            cubit.setSelectedProducts({1001});
        if (dates) {
            cubit.setStartDate(day(0));
            cubit.setEndDate(day(2));
        }
        QCoro::waitFor(cubit.createDiscount(percent));
        QCOMPARE(cubit.state().uiMessage, std::optional<QString>(message));
        QVERIFY(!cubit.state().isSubmitting);
        // The checks run before anything is sent, so a form that fails one costs no request.
        QVERIFY(f.requests("POST", kDiscounts).isEmpty());
    }

    void boundaryPercentsAreSent_data()
    {
        QTest::addColumn<int>("percent");
        QTest::newRow("5") << 5;
        QTest::newRow("80") << 80;
    }
    void boundaryPercentsAreSent()
    {
        QFETCH(int, percent);
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        // Fresh products are needed because the server refuses a product that already has a
        // discount, as it does with 1001.
        const QList<qint64> ids = f.freshProducts(1);
        fill(cubit, ids);
        QCoro::waitFor(cubit.createDiscount(percent));
        // On failure this prints the message the cubit received, which tells why the submission
        // was refused.
        QVERIFY2(cubit.state().isSuccess, qPrintable(cubit.state().uiMessage.value_or(QString())));
        const auto posts = f.requests("POST", kDiscounts);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(DiscountFixture::bodyOf(posts.at(0))["percent"].get<int>(), percent);
    }

    void submissionSendsTheChoiceAsMade()
    {
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        const QList<qint64> fresh = f.freshProducts(3);
        // Chosen in an order of the owner's, not the catalogue's.
        const QList<qint64> chosen{fresh.at(2), fresh.at(0), fresh.at(1)};
        cubit.setSelectedProducts(chosen);
        cubit.setStartDate(day(0, QTime(11, 20)));
        cubit.setEndDate(day(6));
        QList<bool> submitting;
        connect(&cubit, &CubitBase::changed, this, [&] { submitting << cubit.state().isSubmitting; });
        QCoro::waitFor(cubit.createDiscount(25));
        // Two changes in all: one when sending begins, one when it ends. The success therefore
        // arrives in the same state that turns isSubmitting off.
        QCOMPARE(submitting, (QList<bool>{true, false}));
        QVERIFY(cubit.state().isSuccess);
        QVERIFY(!cubit.state().uiMessage);
        const Json body = DiscountFixture::bodyOf(f.requests("POST", kDiscounts).at(0));
        // The whole text is compared, which also fixes the order of the keys, the product order as
        // chosen, and dates with milliseconds and no zone offset.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"product_ids":[%1,%2,%3],"start_date":"%4T11:20:00.000","end_date":"%5T00:00:00.000","percent":25})")
                     .arg(chosen.at(0))
                     .arg(chosen.at(1))
                     .arg(chosen.at(2))
                     .arg(kToday.toString(Qt::ISODate), kToday.addDays(6).toString(Qt::ISODate)));
        // The list holder of the page sees the new discounts.
        DiscountsCubit list(f.repository);
        QCoro::waitFor(list.fetchDiscounts());
        // Four discounts from the start plus one for each of the three products makes seven.
        QCOMPARE(list.state().discounts.size(), 7);
        QCOMPARE(list.state().discounts.last().percent, 25);
    }

    // A discount of today only: the form sends today's midnight as its last day, and the
    // list the page reloads after the success still shows it.
    void aOneDayDiscountStaysListed()
    {
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        const QList<qint64> fresh = f.freshProducts(1);
        cubit.setSelectedProducts(fresh);
        cubit.setStartDate(day(0));
        // Start and end are the same midnight, which passes both the setter and the check at
        // submission.
        cubit.setEndDate(day(0));
        QCoro::waitFor(cubit.createDiscount(30));
        QVERIFY(cubit.state().isSuccess);
        const Json body = DiscountFixture::bodyOf(f.requests("POST", kDiscounts).at(0));
        QCOMPARE(QString::fromStdString(body["end_date"].get<std::string>()), kToday.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
        DiscountsCubit list(f.repository);
        QCoro::waitFor(list.fetchDiscounts());
        // The new discount is listed last, after the simulator's own.
        QCOMPARE(list.state().discounts.last().product.id, fresh.first());
        QCOMPARE(list.state().discounts.last().percent, 30);
    }

    void startAfterTheChosenEndIsRefusedAtSubmission()
    {
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        cubit.setSelectedProducts(f.freshProducts(1));
        cubit.setStartDate(day(1));
        cubit.setEndDate(day(3));
        // Each setter looks at its own date only, so both stay.
        cubit.setStartDate(day(5));
        // Moving the start to day 5 neither clears nor shifts the end on day 3; the pair is
        // compared at submission.
        QCOMPARE(cubit.state().startDate, std::optional<QDateTime>(day(5)));
        QCOMPARE(cubit.state().endDate, std::optional<QDateTime>(day(3)));
        QCoro::waitFor(cubit.createDiscount(20));
        QCOMPARE(cubit.state().uiMessage, std::optional<QString>(T::endBeforeStart));
        QVERIFY(!cubit.state().isSuccess);
        QVERIFY(f.requests("POST", kDiscounts).isEmpty());
        // The refusal keeps the end date, so the owner can correct either of the two.
        QCOMPARE(cubit.state().endDate, std::optional<QDateTime>(day(3)));
    }

    void refusedSubmissionKeepsTheForm()
    {
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        // 1001 carries a discount already.
        fill(cubit, {1001});
        // A copy, so that it still holds the form as it was once the submission has changed the
        // state.
        const CreateDiscountState before = cubit.state();
        QCoro::waitFor(cubit.createDiscount(20));
        QVERIFY(!cubit.state().isSuccess);
        QVERIFY(!cubit.state().isSubmitting);
        QVERIFY(cubit.state().uiMessage && cubit.state().uiMessage->contains(QStringLiteral("پیتزا مخصوص نارنج")));
        QCOMPARE(cubit.state().selectedProductIds, before.selectedProductIds);
        QCOMPARE(cubit.state().startDate, before.startDate);
        QCOMPARE(cubit.state().endDate, before.endDate);
        // The request went out, so the refusal came from the server and not from the form's own
        // checks.
        QCOMPARE(f.requests("POST", kDiscounts).size(), 1);
    }

    void repeatedCheckFailureIsOneState()
    {
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        QCoro::waitFor(cubit.createDiscount(20));
        QCOMPARE(cubit.state().uiMessage, std::optional<QString>(T::chooseProducts));
        // The same check failing again changes nothing, so the page shows its message once.
        QSignalSpy changed(&cubit, &CubitBase::changed);
        // The spy was made after the first failure, so that change is not counted. The second
        // failure leads to an equal state, for which changed is not emitted.
        QCoro::waitFor(cubit.createDiscount(20));
        QCOMPARE(changed.count(), 0);
    }

    void submissionIsSingleFlight()
    {
        DiscountFixture f;
        CreateDiscountCubit cubit(f.repository, fixedClock());
        fill(cubit, f.freshProducts(1));
        // The 150 ms delay keeps the first submission open while the second is tried.
        f.answerNext("POST", kDiscounts, 201, R"({"status":1})", 150);
        auto first = cubit.createDiscount(30);
        QVERIFY(cubit.state().isSubmitting);
        // Returns without sending while the first is under way, which the single request at the
        // end confirms.
        QCoro::waitFor(cubit.createDiscount(30));
        QCoro::waitFor(std::move(first));
        QVERIFY(cubit.state().isSuccess);
        QCOMPARE(f.requests("POST", kDiscounts).size(), 1);
    }
};

// The holders need no widgets, so an application without a GUI is enough; its event loop drives
// the waits.
QTEST_GUILESS_MAIN(TestDiscountCubits)
#include "tst_discount_cubits.moc"
