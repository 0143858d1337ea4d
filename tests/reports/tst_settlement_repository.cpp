/*
 * Checks how server answers become settlement results: single documents, pages, the preview of a
 * date range and the PDF statement. A test either queues a hand-written body for one path or lets
 * the simulator answer from its seed, waits for the repository call and compares the result's
 * success flag, message, status code or data. Two ways of reading numbers are kept apart:
 * documents turn unreadable values into 0, while the preview's payable amount must be a whole JSON
 * number or null. A queued body has to be in place before the call it is meant for.
 */
#include "reports_test_support.h"

#include "core/network/api_result.h"
#include "features/settlements/data/settlement_repository_impl.h"
#include "features/settlements/domain/texts.h"

#include <QBuffer>
#include <QPdfDocument>

#include <limits>

using namespace reports_test;

namespace {

// Puts raw JSON members after the id and adds the comma only when there are some: empty fields
// give {"id": 9}, while "order_count": 3 gives {"id": 9, "order_count": 3}.
QByteArray detailBody(const QByteArray &fields)
{
    return QByteArray(R"({"status": 1, "settlement": {"id": 9)") + (fields.isEmpty() ? "" : ", ") + fields + "}}";
}

// payable goes in as raw JSON, so the caller picks its type: 12 is a number, "12" with its quotes
// a text. Without the coupon its key is left out altogether, not sent as null.
QByteArray summaryBody(const QByteArray &payable, bool withCoupon = true)
{
    return QByteArray(R"({"status": 1, "settlement": {"gross_sales": 1000, "order_count": 3, "delivery_by_store": 10,
        "collected_by_store": 200, "discount_by_store": 5, )")
           + (withCoupon ? QByteArray(R"("auto_coupon": 7, )") : QByteArray()) + R"("payable_amount": )" + payable + "}}";
}

} // namespace

class TestSettlementRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tolerant whole-number reader: a number gives its integer part, a text is parsed as a
    // whole number, everything unreadable (or outside 64 bits) is 0.
    void tolerantIntegers_data()
    {
        // The values are raw JSON, quotes included, so "-1500" arrives as a text and -1500.7 as a
        // number.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text -1500") << QByteArray(R"("-1500")") << qint64(-1500);
        QTest::newRow("fraction dropped") << QByteArray("1500.7") << qint64(1500);
        // The fraction is cut toward zero: -1500.7 becomes -1500, where rounding down would give
        // -1501.
        QTest::newRow("negative fraction") << QByteArray("-1500.7") << qint64(-1500);
        // A text is not cut the way a number is: "12.5" does not parse as a whole number, so it
        // gives 0 and not 12.
        QTest::newRow("text with fraction") << QByteArray(R"("12.5")") << qint64(0);
        QTest::newRow("word") << QByteArray(R"("هزار")") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("empty text") << QByteArray(R"("")") << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << qint64(0);
        // Casting a double outside the range of qint64 is undefined in C++, so the 0 expected here
        // cannot be left to the cast; the range has to be checked first.
        QTest::newRow("huge real") << QByteArray("1e30") << qint64(0);
        // This is 2^64 - 1: it fits an unsigned 64-bit number but not a signed one, and a plain
        // cast to qint64 would turn it into -1.
        QTest::newRow("past 64 bits") << QByteArray("18446744073709551615") << qint64(0);
        QTest::newRow("text past 64 bits") << QByteArray(R"("99999999999999999999")") << qint64(0);
        QTest::newRow("whole real") << QByteArray("25000.0") << qint64(25000);
    }
    void tolerantIntegers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        // The same value is sent for an amount and for a count, so a change that reads one of them
        // by another rule shows up.
        f.answerNext("GET", detailPath(9), 200, detailBody(R"("final_payable": )" + value + R"(, "order_count": )" + value));
        const auto r = QCoro::waitFor(repo.getSettlement(9));
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        QCOMPARE(r.data->finalPayable, expected);
        QCOMPARE(r.data->orderCount, expected);
    }

    // Texts: the Jalali key when it is there and not null, else the plain key, else "".
    void periodTextsFallBack_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("from");
        QTest::newRow("jalali preferred") << QByteArray(R"("period_from_jalali": "1403/01/01", "period_from": "2024-03-20")")
                                          << QStringLiteral("1403/01/01");
        QTest::newRow("null jalali") << QByteArray(R"("period_from_jalali": null, "period_from": "2024-03-20")")
                                     << QStringLiteral("2024-03-20");
        // Only null or a missing key falls back; an empty text counts as being there, so the plain
        // date is not used.
        QTest::newRow("empty jalali stays") << QByteArray(R"("period_from_jalali": "", "period_from": "2024-03-20")")
                                            << QString();
        QTest::newRow("both absent") << QByteArray() << QString();
        QTest::newRow("a number as text") << QByteArray(R"("period_from": 14030101)") << QStringLiteral("14030101");
    }
    void periodTextsFallBack()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, from);
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        f.answerNext("GET", detailPath(9), 200, detailBody(fields));
        const auto r = QCoro::waitFor(repo.getSettlement(9));
        QVERIFY(r.isSuccess);
        QCOMPARE(r.data->periodFrom, from);
        // No row sends a direction or a payment reference: the first then reads as "balanced", the
        // second as no value at all rather than an empty text.
        QCOMPARE(r.data->direction, QStringLiteral("balanced"));
        QCOMPARE(r.data->paymentReference, std::nullopt);
    }

    void breakdownCases_data()
    {
        QTest::addColumn<QByteArray>("breakdown");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("deliveryKeys");
        QTest::addColumn<qint64>("byStore"); // -1: the key is missing
        QTest::newRow("absent") << QByteArray() << false << 0 << qint64(-1);
        // A breakdown that is not an object is dropped, yet the document around it still loads.
        QTest::newRow("a list") << QByteArray(R"("breakdown": [1, 2])") << false << 0 << qint64(-1);
        QTest::newRow("a text") << QByteArray(R"("breakdown": "none")") << false << 0 << qint64(-1);
        // A delivery that is not an object leaves an empty map inside a breakdown that is still
        // present.
        QTest::newRow("null delivery") << QByteArray(R"("breakdown": {"gross_sales": 10, "delivery": null})") << true << 0
                                       << qint64(-1);
        QTest::newRow("delivery a list") << QByteArray(R"("breakdown": {"delivery": [5]})") << true << 0 << qint64(-1);
        QTest::newRow("by_store as text") << QByteArray(R"("breakdown": {"delivery": {"by_store": "25000", "by_platform": 3}})")
                                          << true << 2 << qint64(25000);
        QTest::newRow("by_store a word") << QByteArray(R"("breakdown": {"delivery": {"by_store": "x"}})") << true << 1
                                         << qint64(0);
    }
    void breakdownCases()
    {
        QFETCH(QByteArray, breakdown);
        QFETCH(bool, present);
        QFETCH(int, deliveryKeys);
        QFETCH(qint64, byStore);
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        f.answerNext("GET", detailPath(9), 200, detailBody(breakdown));
        const auto r = QCoro::waitFor(repo.getSettlement(9));
        QVERIFY(r.isSuccess);
        QCOMPARE(r.data->breakdown.has_value(), present);
        // Without a breakdown there is nothing to look into, and the optional must not be
        // dereferenced below.
        if (!present)
            return;
        QCOMPARE(int(r.data->breakdown->delivery.size()), deliveryKeys);
        // 0 and -1 differ here: 0 means the key was sent but could not be read, as with "x", and
        // must still be in the map; -1 means it must not be there.
        QCOMPARE(r.data->breakdown->delivery.contains(QStringLiteral("by_store")), byStore >= 0);
        if (byStore >= 0)
            QCOMPARE(r.data->breakdown->delivery.value(QStringLiteral("by_store")), byStore);
    }

    // The simulator's seed: every quirk a document can have, read from its real answers.
    void seedDocuments()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        // The lambda returns a record, so QVERIFY, which leaves a function with a bare return,
        // does not fit in it. A failed load is logged with its id and gives an empty record
        // instead.
        auto doc = [&](qint64 id) {
            const auto r = QCoro::waitFor(repo.getSettlement(id));
            if (!r.isSuccess)
                qWarning() << "document" << id << r.message.value_or(QString());
            return r.data.value_or(SettlementRecord{});
        };
        // The sign carries the direction: below zero the store pays the platform, and
        // absoluteFinalPayable() gives the same amount without the sign.
        QCOMPARE(doc(10).finalPayable, qint64(-1500));
        QCOMPARE(doc(10).absoluteFinalPayable(), qint64(1500));
        QVERIFY(doc(10).storePaysPlatform());
        QCOMPARE(doc(4).direction, QStringLiteral("on_hold"));
        QVERIFY(!doc(4).storePaysPlatform() && !doc(4).platformPaysStore());
        QVERIFY(!doc(5).breakdown);
        QVERIFY(!doc(6).breakdown->delivery.contains(QStringLiteral("by_store")));
        // The default of -1 tells a stored 0 from a missing key, for which value() would otherwise
        // return 0 as well.
        QCOMPARE(doc(7).breakdown->delivery.value(QStringLiteral("by_store"), -1), qint64(0));
        QCOMPARE(doc(8).breakdown->delivery.value(QStringLiteral("by_store")), qint64(25000));
        QCOMPARE(doc(11).difference, qint64(-5000));
        QVERIFY(!doc(11).adjustmentReason->isEmpty());
        // An empty text from the server stays a set but empty optional, so testing only whether
        // there is a value would take it for a real reason.
        QCOMPARE(doc(12).adjustmentReason, std::optional<QString>(QString()));
        QCOMPARE(doc(13).paymentReference, std::optional<QString>(QString()));
        QCOMPARE(doc(14).totalOrderCount(), qint64(15));
        QVERIFY(doc(15).periodFrom.contains(u'-')); // the plain date, as the Jalali one is null
        QVERIFY(doc(1).periodFrom.contains(u'/'));
        QCOMPARE(doc(3).finalPayable, qint64(0));
    }

    void unknownAndForeignDocuments()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        // Another store's document gets the same 404 as one that does not exist.
        for (qint64 id : {qint64(999), qint64(24)}) { // 24 is the second store's
            const auto r = QCoro::waitFor(repo.getSettlement(id));
            QVERIFY(!r.isSuccess);
            QCOMPARE(r.statusCode, std::optional<int>(404));
            QVERIFY(r.message->size() > 0);
        }
        // HTTP 200 alone is not success: a body without the settlement object ends as a parse
        // failure.
        f.answerNext("GET", detailPath(9), 200, R"({"status": 1})");
        const auto missing = QCoro::waitFor(repo.getSettlement(9));
        QCOMPARE(missing.message, std::optional<QString>(texts::kParseFailure));
        // A status of 0 inside the body is a failure too, even under HTTP 200, and the server's
        // own message is passed on unchanged.
        f.answerNext("GET", detailPath(9), 200, R"({"status": 0, "message": "سند بسته است"})");
        QCOMPARE(QCoro::waitFor(repo.getSettlement(9)).message, std::optional<QString>(QStringLiteral("سند بسته است")));
    }

    void pages()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        const auto first = QCoro::waitFor(repo.getSettlements(1));
        QVERIFY(first.isSuccess);
        QCOMPARE(first.data->data.size(), 10);
        QCOMPARE(first.data->data.first().id, qint64(23));
        QCOMPARE(first.data->currentPage, std::optional<qint64>(1));
        // At ten a page, 23 documents make three pages, the last one holding 23 - 20 = 3.
        QCOMPARE(first.data->lastPage, std::optional<qint64>(3));
        QCOMPARE(first.data->total, std::optional<qint64>(23));
        const auto last = QCoro::waitFor(repo.getSettlements(3));
        QCOMPARE(last.data->data.size(), 3);
        QCOMPARE(f.decoded(f.requests("GET", kSettlementPath).last(), QStringLiteral("page")), QStringLiteral("3"));

        // A missing list and missing meta are no error here: the page is empty and both page
        // numbers are unset. Callers must cope with that; the cubit takes unset numbers as the end
        // of paging.
        f.answerNext("GET", kSettlementPath, 200, R"({"status": 1})");
        const auto bare = QCoro::waitFor(repo.getSettlements(2));
        QVERIFY(bare.isSuccess);
        QVERIFY(bare.data->data.isEmpty());
        QCOMPARE(bare.data->currentPage, std::nullopt);
        QCOMPARE(bare.data->lastPage, std::nullopt);
    }

    void summaryIsStrict_data()
    {
        QTest::addColumn<QByteArray>("payable");
        QTest::addColumn<bool>("success");
        QTest::addColumn<qint64>("payableRead");
        QTest::newRow("whole") << QByteArray("-350000") << true << qint64(-350000);
        QTest::newRow("real 12.5") << QByteArray("12.5") << false << qint64(0);
        // Turned down although its value is whole: the JSON type decides, and 12.0 is a real. The
        // tolerant document reader, in contrast, accepts 25000.0.
        QTest::newRow("real 12.0") << QByteArray("12.0") << false << qint64(0);
        QTest::newRow("text 12") << QByteArray(R"("12")") << false << qint64(0);
        // Null is the one value other than a whole number that passes, and it reads as 0.
        QTest::newRow("null counts 0") << QByteArray("null") << true << qint64(0);
    }
    void summaryIsStrict()
    {
        QFETCH(QByteArray, payable);
        QFETCH(bool, success);
        QFETCH(qint64, payableRead);
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        f.answerNext("GET", kSummaryPath, 200, summaryBody(payable));
        const QDateTime day(QDate(2024, 3, 20), QTime(0, 0));
        const auto r = QCoro::waitFor(repo.getSummarySettlement(day, day));
        QCOMPARE(r.isSuccess, success);
        // A failed read hands over no partly filled summary, so the field checks further down
        // apply to the successful rows only.
        if (!success) {
            QCOMPARE(r.message, std::optional<QString>(texts::kParseFailure));
            QVERIFY(!r.data);
            return;
        }
        // Every field from its own key of the body, each value distinct, so that a field read
        // from its neighbour's key shows.
        QCOMPARE(r.data->grossSales, qint64(1000));
        QCOMPARE(r.data->orderCount, qint64(3));
        QCOMPARE(r.data->deliveryByStore, qint64(10));
        QCOMPARE(r.data->collectedByStore, qint64(200));
        QCOMPARE(r.data->discountByStore, qint64(5));
        QCOMPARE(r.data->autoCoupon, qint64(7));
        QCOMPARE(r.data->payableAmount, payableRead);
    }

    void summaryWithoutCouponReadsZero()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        // The coupon is the optional field: with its key absent the strict reader still succeeds,
        // gives 0 for it and reads the payable amount as usual.
        f.answerNext("GET", kSummaryPath, 200, summaryBody("5", false));
        const QDateTime day(QDate(2024, 3, 20), QTime(0, 0));
        const auto r = QCoro::waitFor(repo.getSummarySettlement(day, day));
        QVERIFY(r.isSuccess);
        QCOMPARE(r.data->autoCoupon, qint64(0));
        QCOMPARE(r.data->payableAmount, qint64(5));
    }

    // The range goes out as local date-time texts; the blank travels as %20, never "+".
    void summaryRangeOnTheWire()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        const QDateTime from(QDate(2024, 3, 20), QTime(0, 0));
        const QDateTime to(QDate(2024, 3, 25), QTime(0, 0));
        const auto r = QCoro::waitFor(repo.getSummarySettlement(from, to));
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        const auto logged = f.requests("GET", kSummaryPath);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(f.decoded(logged[0], QStringLiteral("from")), QStringLiteral("2024-03-20 00:00:00.000"));
        QCOMPARE(f.decoded(logged[0], QStringLiteral("to")), QStringLiteral("2024-03-25 00:00:00.000"));
        // Looks at the raw query, since the decoded text above would hide how the blank was
        // written. A "+" in a query is a blank to some servers and a plus sign to others, while
        // %20 has one meaning.
        QVERIFY(logged[0].query.contains(QStringLiteral("%20")));
        QVERIFY(!logged[0].query.contains(u'+'));
    }

    // The simulator computes the preview from finished orders: cash orders the store took
    // itself can leave it owing the platform.
    void summaryFromOrders()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(f.sim.seedOrders(6, 101, {{"payment_method", "cod"}, {"status", "delivered"}}, 0) == 6);
        const QDateTime today(now.date(), QTime(0, 0));
        const auto r = QCoro::waitFor(repo.getSummarySettlement(today, today));
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        // At least six, not exactly six: the simulator's seed may have finished orders of its own
        // today, and they are counted too.
        QVERIFY(r.data->orderCount >= 6);
        QVERIFY(r.data->collectedByStore > 0);
        QVERIFY(r.data->payableAmount < 0);

        // The repository call does not throw on a reversed range; it ends in a failure with status
        // 422 and a specific message instead of the general kServerError. The cubit's
        // validateFilters catches such a range earlier.
        const auto reversed = QCoro::waitFor(repo.getSummarySettlement(today, today.addDays(-1)));
        QVERIFY(!reversed.isSuccess);
        QCOMPARE(reversed.statusCode, std::optional<int>(422));
        QVERIFY(!reversed.message->isEmpty());
        QVERIFY(*reversed.message != texts::kServerError);
    }

    // Orders of amounts too large to add up, cash the store took itself and delivered by the
    // store: every total of the preview holds at the end of the range it ran past, the largest
    // amount or the most negative one, never wrapped round to the other sign, and what is
    // payable is worked out from those ends without running past the range itself.
    void summaryOfHugeOrders_data()
    {
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("end");
        // Here most / 2 is 4611686018427387903. Two such orders add up to 9223372036854775806, one
        // below the maximum, and a third runs past it; the negative row does the same at the other
        // end. The doubled discount of a single order is also 9223372036854775806, so it still
        // fits in a qint64 before anything is added.
        QTest::newRow("largest") << most / 2 << most;
        QTest::newRow("most negative") << -most / 2 << std::numeric_limits<qint64>::min();
    }
    void summaryOfHugeOrders()
    {
        QFETCH(qint64, amount);
        QFETCH(qint64, end);
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        // Four of them: past the end whatever the seed's own finished orders of today add.
        const Json huge{{"payment_method", "cod"},   {"status", "delivered"},     {"is_delivery_by_platform", false},
                        {"total_price", amount},     {"delivery_price", amount},  {"total_discount", 2 * amount},
                        {"auto_coupon", amount}};
        // The returned count is checked first, since with fewer than three of these orders the
        // totals could stay inside the range and the checks below would fail for another reason.
        QCOMPARE(f.sim.seedOrders(4, 101, huge), 4);
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        const auto r = QCoro::waitFor(repo.getSummarySettlement(today, today));
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        // All five totals must stop at exactly the same end. The payable amount is only bounded:
        // for the largest row it lies between -4611686018427387903 and 0, for the most negative
        // one between 0 and 4611686018427387904, so a wrapped sum or a wrong sign falls outside.
        QCOMPARE(r.data->grossSales, end);
        QCOMPARE(r.data->collectedByStore, end);
        QCOMPARE(r.data->deliveryByStore, end);
        QCOMPARE(r.data->discountByStore, end);
        QCOMPARE(r.data->autoCoupon, end);
        // All of it taken in cash: the platform's commission is what changes hands, owed by the
        // store on sales, to it on the negative ones.
        QVERIFY2(end > 0 ? r.data->payableAmount < 0 && r.data->payableAmount > end / -2
                         : r.data->payableAmount > 0 && r.data->payableAmount < end / -2,
                 qPrintable(QString::number(r.data->payableAmount)));
        // The dashboard's card of the open period adds them up alike.
        const HttpResponse dashboard = QCoro::waitFor(f.api->get(QStringLiteral("v4/dashboard")));
        // Read as a 64-bit integer on purpose of exactness: a double cannot hold
        // 9223372036854775807 and would round it to 2^63.
        QCOMPARE(dashboard.body["data"]["settlement"]["gross_sales"].get<qint64>(), end);
    }

    void statementFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A statement without bytes is a failure even under a success status, so callers never
        // receive an empty PDF as data; 200 and 204 give the same message.
        QTest::newRow("empty 200") << 200 << QByteArray() << settlement_texts::kPdfEmpty;
        QTest::newRow("204") << 204 << QByteArray() << settlement_texts::kPdfEmpty;
        // For the statement the server's own message is not used: the text is the fixed
        // kServerErrorWithStatus prefix followed by the number, here 500.
        QTest::newRow("500 with a message") << 500 << QByteArray(R"({"message": "خرابی"})")
                                            << texts::kServerErrorWithStatus + QStringLiteral("500");
    }
    void statementFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        f.answerNext("GET", pdfPath(1), status, body);
        const auto r = QCoro::waitFor(repo.getSettlementPdf(1));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(message));
    }

    void statementUnknownIs404()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        // No answer is queued, so the simulator itself refuses the unknown id, and the message is
        // again put together from the prefix and the status.
        const auto r = QCoro::waitFor(repo.getSettlementPdf(999));
        QCOMPARE(r.message, std::optional<QString>(texts::kServerErrorWithStatus + QStringLiteral("404")));
    }

    void statementIsTheServersPdf()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        const auto r = QCoro::waitFor(repo.getSettlementPdf(12));
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        QVERIFY(r.data->startsWith("%PDF"));
        // A successful statement carries no status code, so success has to be read from isSuccess
        // and not from a 200.
        QCOMPARE(r.statusCode, std::nullopt);
        // The document reads from this buffer while it is in use, so the buffer is declared first
        // and therefore destroyed last; it must also be open before load() is called.
        QBuffer buffer;
        buffer.setData(*r.data);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        QCOMPARE(pdf.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.pageCount(), 2);
        // Finding the number on the first page ties the file to the settlement that was asked for,
        // which the %PDF header alone could not show.
        QVERIFY(pdf.getAllText(0).text().contains(QStringLiteral("#12")));
        const QImage page = pdf.render(0, QSize(300, 424));
        QVERIFY(!page.isNull());

        // Bytes that are no PDF still count as a statement: the viewer decides.
        f.answerNext("GET", pdfPath(12), 200, "<html>not a pdf</html>");
        const auto html = QCoro::waitFor(repo.getSettlementPdf(12));
        QVERIFY(html.isSuccess);
        QCOMPARE(*html.data, QByteArray("<html>not a pdf</html>"));
    }

    void unauthorisedSignsOut()
    {
        ReportsFixture f;
        SettlementRepositoryImpl repo(*f.api);
        // Makes sure that there is a token to lose; without this the last check would also pass
        // for a session that never had one.
        QVERIFY(f.session.hasToken());
        // Only the simulator's side changes here. The session keeps its token until the 401 comes
        // back, and the failed statement call is what clears it.
        f.sim.expireToken();
        const auto r = QCoro::waitFor(repo.getSettlementPdf(1));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(texts::kServerErrorWithStatus + QStringLiteral("401")));
        QVERIFY(!f.session.hasToken());
    }
};

// Unlike the cubit's tests, which run on a core application only, this suite renders a PDF page to
// an image and runs under QTEST_MAIN, which sets up a GUI application where Qt GUI is linked in.
QTEST_MAIN(TestSettlementRepository)
#include "tst_settlement_repository.moc"
