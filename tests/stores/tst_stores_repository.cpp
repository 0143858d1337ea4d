/*
 * Exercises the stores repository end to end: each test builds its own SimFixture, puts a
 * StoresRepositoryImpl on the fixture's api, and blocks on the returned coroutine until there is a
 * result to check. Some tests let the simulator answer by its own rules and then look at its state
 * and request log. Others queue a scripted answer, which has to happen before the repository call
 * it is meant for. The results share one shape, so the checks concentrate on success, data,
 * message and status code. Request paths carry the numeric ids 101 and 102 for the first and
 * second store.
 */
#include "store_test_support.h"

#include "core/utils/date_time_format.h"
#include "features/stores/domain/texts.h"

#include <QElapsedTimer>

using namespace stores_test;

namespace {

// An empty body gives a null Json. Text that can't be parsed gives a discarded value instead of an
// exception, because the last argument turns exceptions off, so a malformed request shows up as a
// failed comparison in the test.
Json bodyOf(const owner_sim::LoggedRequest &r)
{
    return r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString(), nullptr, false);
}

const QString kUnexpected = store_texts::kUnexpectedPrefix;

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data isn't a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestStoresRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheOwnersStoresInOrder()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        // waitFor spins an event loop until the coroutine finishes, so network replies are still
        // delivered while the test function waits here.
        const auto r = QCoro::waitFor(repo.getStores());
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        QCOMPARE(r.statusCode, std::optional<int>(200));
        // A failed QCOMPARE returns from the test, so this size check also keeps the at(0) and
        // at(1) calls below within range.
        QCOMPARE(r.data->size(), 2);
        QCOMPARE(r.data->at(0).id, kFirstStore);
        QCOMPARE(r.data->at(1).id, kSecondStore);
        QCOMPARE(r.data->at(0).name, QStringLiteral("کافه رستوران نارنج"));
        QCOMPARE(r.data->at(0).minPayment, 150000);
        QCOMPARE(r.data->at(1).isDeliveryByPlatform, true);
    }

    // The list's own success rule: HTTP 200 and "status" 1, nothing else.
    void listSuccessRule_data()
    {
        // Column names and types must match the QFETCH lines in listSuccessRule exactly, and each
        // row streams its values in this order.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message"); // expected text, or its start when it ends with "*"
        QTest::addColumn<int>("code");        // -1 = none
        // A complete entry that the list accepts, as the "status 1.0" row shows. Rows that use it
        // and still fail therefore fail for the reason in their name, not because of this entry.
        const QByteArray oneStore = R"({"id": 5, "address": "a", "phone": "0", "status": 2,
            "is_delivery_by_platform": false, "cash_on_delivery": true, "pickup_available": true})";
        // No stores is still a success: the test wants data to be present, merely with nothing in
        // it.
        QTest::newRow("empty list") << 200 << QByteArray(R"({"status": 1, "stores": []})") << true << QString() << 200;
        QTest::newRow("status 1.0") << 200 << QByteArray(R"({"status": 1.0, "stores": [)" + oneStore + "]}") << true
                                    << QString() << 200;
        QTest::newRow("status 0 with message") << 200 << QByteArray(R"({"status": 0, "message": "حساب مسدود است"})")
                                               << false << QStringLiteral("حساب مسدود است") << 200;
        QTest::newRow("status 0 without message") << 200 << QByteArray(R"({"status": 0, "message": null})") << false
                                                  << store_texts::kStoresLoadFailed << 200;
        // The body is the one a good list would have, so the HTTP status alone causes the failure.
        // With no message in the body, the fallback text is expected, and 201 is still reported.
        QTest::newRow("201 is not a list") << 201 << QByteArray(R"({"status": 1, "stores": [)" + oneStore + "]}")
                                           << false << store_texts::kStoresLoadFailed << 201;
        QTest::newRow("201 with message") << 201 << QByteArray(R"({"status": 1, "message": "بعدا"})") << false
                                          << QStringLiteral("بعدا") << 201;
        // A wrongly typed field counts as an unexpected failure, not as a refusal by the server.
        // The result then carries no status code, even though HTTP 200 arrived.
        QTest::newRow("message of another type") << 200 << QByteArray(R"({"status": 0, "message": 7})") << false
                                                 << kUnexpected + u'*' << -1;
        // The first entry is good and only the second is broken, which proves that no partial list
        // is returned.
        QTest::newRow("null address fails the whole list")
            << 200
            << QByteArray(R"({"status": 1, "stores": [)" + oneStore
                          + R"(, {"id": 6, "address": null, "phone": "0", "status": 2,
                "is_delivery_by_platform": false, "cash_on_delivery": true, "pickup_available": true}]})")
            << false << kUnexpected + u'*' << -1;
        QTest::newRow("entry not an object") << 200 << QByteArray(R"({"status": 1, "stores": [5]})") << false
                                             << kUnexpected + u'*' << -1;
        QTest::newRow("body not an object") << 200 << QByteArray(R"([1, 2])") << false << kUnexpected + u'*' << -1;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "خطای داخلی"})") << false
                                      << QStringLiteral("خطای داخلی") << 500;
        // The body isn't JSON, so no server message can be taken from it. The expected text is
        // built from the HTTP status instead, hence the 502 at its end.
        QTest::newRow("html error page") << 502 << QByteArray("<html>bad gateway</html>") << false
                                         << QStringLiteral("خطای سرور با وضعیت 502") << 502;
    }
    void listSuccessRule()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(int, code);
        SimFixture f;
        // Scripted answers are keyed by the path after the API prefix, whereas f.requests() in
        // other tests takes the full path starting with /api/owner/v4/.
        f.answerNext("GET", QStringLiteral("stores"), status, body);
        StoresRepositoryImpl repo(*f.api);
        const auto r = QCoro::waitFor(repo.getStores());
        QCOMPARE(r.isSuccess, success);
        QCOMPARE(r.isLoading, false);
        if (success) {
            QVERIFY(r.data);
        } else {
            QVERIFY(!r.data);
            // The trailing star is a marker of this table, not part of the message: chopped(1)
            // removes it and the rest is compared as a prefix. Rows without a star must match the
            // whole text.
            if (message.endsWith(u'*'))
                QVERIFY2(r.message.value_or(QString()).startsWith(message.chopped(1)), qPrintable(r.message.value_or(QString())));
            else
                QCOMPARE(r.message, std::optional<QString>(message));
        }
        // Translates the table's -1 into an absent status code, so -1 demands that there is none,
        // while 201 demands exactly 201.
        QCOMPARE(r.statusCode, code < 0 ? std::nullopt : std::optional<int>(code));
    }

    void switchAsksTheServer()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        const auto r = QCoro::waitFor(repo.switchStore(kSecondStore));
        QVERIFY(r.isSuccess);
        QCOMPARE(r.data, std::optional<qint64>(kSecondStore));
        const auto sent = f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/102/switch"));
        QCOMPARE(sent.size(), 1);
        // The store is named by the path alone, and the request has no body.
        QVERIFY(sent[0].body.isEmpty());
        // Checks the effect on the server's side too, since a matching id in the result doesn't
        // prove that the active store changed.
        QVERIFY(f.sim.state()["owners"][0]["active_store_id"] == kSecondStore);
    }

    void switchAnswers_data()
    {
        // Every row is answered with HTTP 200, so only the body decides the outcome. The id
        // matters for successful rows and the message for failed ones; the other value is a
        // filler.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("real number is truncated") << QByteArray(R"({"status": 1, "active_store_id": 102.0})") << true
                                                  << qint64(102) << QString();
        // Status 1 isn't enough for a switch: without a numeric active_store_id the result is a
        // parse failure, and the server's "ok" isn't shown as the message.
        QTest::newRow("no active_store_id") << QByteArray(R"({"status": 1, "message": "ok"})") << false << qint64(0)
                                            << texts::kParseFailure;
        QTest::newRow("text active_store_id") << QByteArray(R"({"status": 1, "active_store_id": "102"})") << false
                                              << qint64(0) << texts::kParseFailure;
        QTest::newRow("status 0") << QByteArray(R"({"status": 0, "message": "این فروشگاه غیرفعال است"})") << false
                                  << qint64(0) << QStringLiteral("این فروشگاه غیرفعال است");
    }
    void switchAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(qint64, id);
        QFETCH(QString, message);
        SimFixture f;
        f.answerNext("PATCH", QStringLiteral("stores/102/switch"), 200, body);
        StoresRepositoryImpl repo(*f.api);
        const auto r = QCoro::waitFor(repo.switchStore(kSecondStore));
        QCOMPARE(r.isSuccess, success);
        if (success)
            QCOMPARE(r.data, std::optional<qint64>(id));
        else
            QCOMPARE(r.message, std::optional<QString>(message));
    }

    void refusedSwitchCarriesTheServersMessage()
    {
        SimFixture f;
        QVERIFY(f.sim.refuseSwitch(int(kSecondStore), QStringLiteral("این فروشگاه موقتا غیرفعال شده است")));
        StoresRepositoryImpl repo(*f.api);
        const auto r = QCoro::waitFor(repo.switchStore(kSecondStore));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("این فروشگاه موقتا غیرفعال شده است")));
        QCOMPARE(r.statusCode, std::optional<int>(403));
        // A refused switch must leave the previously active store in place.
        QVERIFY(f.sim.state()["owners"][0]["active_store_id"] == kFirstStore);
    }

    // The switch has its own short limit; other calls keep the client's long one.
    void switchTimesOut()
    {
        SimFixture f;
        // The answer comes long after the switch's limit, so that only a machine stalled for
        // seconds could make the limit look missed.
        f.answerNext("PATCH", QStringLiteral("stores/102/switch"), 200, R"({"status": 1, "active_store_id": 102})", 20000);
        StoresRepositoryImpl repo(*f.api, 200ms);
        // Started after the fixture and repository exist, so that only the switch itself is
        // measured.
        QElapsedTimer clock;
        clock.start();
        const auto r = QCoro::waitFor(repo.switchStore(kSecondStore));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(texts::kTimeout));
        // The bound sits between the two outcomes: a call cut off at 200 ms passes with ample
        // room, while one that waited for the 20000 ms answer would fail.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    void closeBodiesAndAnswers()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        const QString path = QStringLiteral("/api/owner/v4/stores/101/close");

        const auto today = QCoro::waitFor(repo.closeStoreToday(kFirstStore));
        QVERIFY(today.isSuccess);
        // The data has two levels. The outer one says that the close succeeded with a result, the
        // inner one holds the reopening time and may be empty. Both are checked before the double
        // dereference below.
        QVERIFY(today.data && *today.data);
        // Closing for today lasts until the first moment of tomorrow: a store closed at any hour
        // on the 10th reopens on the 11th at 00:00.
        QCOMPARE(**today.data, QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));

        const QDateTime midnight(QDate::currentDate().addDays(3), QTime(0, 0));
        const auto until = QCoro::waitFor(repo.closeStoreUntil(kFirstStore, midnight));
        QVERIFY(until.isSuccess);
        QCOMPARE(**until.data, midnight);

        const auto forever = QCoro::waitFor(repo.closeStoreForever(kFirstStore));
        QVERIFY(forever.isSuccess);
        // Closing forever is a success whose reopening time is empty, which differs from having no
        // data at all.
        QVERIFY(forever.data && !*forever.data);
        QVERIFY(f.store(kFirstStore)["status"] == 0);

        // All three closes went to the same path, so the log holds them in call order, and the
        // indexes below depend on that order.
        const auto sent = f.requests("PATCH", path);
        QCOMPARE(sent.size(), 3);
        QVERIFY(bodyOf(sent[0]) == Json({{"type", "today"}}));
        // Local midnight without a zone, as the server reads the owner's own day.
        QVERIFY(bodyOf(sent[1]) == Json({{"type", "until"}, {"until", formatIsoDateTime(midnight).toStdString()}}));
        // Pins the format itself. The body check above uses formatIsoDateTime on both sides, so
        // alone it wouldn't notice a change such as an added zone offset or lost milliseconds.
        QCOMPARE(formatIsoDateTime(midnight), midnight.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000"));
        QVERIFY(bodyOf(sent[2]) == Json({{"type", "forever"}}));
    }

    void closeAnswerWithoutTimeIsASuccess()
    {
        SimFixture f;
        f.answerNext("PATCH", QStringLiteral("stores/101/close"), 200, R"({"status": 1, "message": "بسته شد"})");
        StoresRepositoryImpl repo(*f.api);
        const auto r = QCoro::waitFor(repo.closeStoreToday(kFirstStore));
        QVERIFY(r.isSuccess);
        // A missing closing time gives the same shape as closing forever: data present, time
        // empty.
        QVERIFY(r.data && !*r.data);
    }

    // A captive portal's page, or a body cut short, is no answer of the platform: the store is
    // not told closed.
    void closeAnswerThatCannotBeReadFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("portal page") << QByteArray("<html><body><form>Sign in to the network</form></body></html>");
        // The text breaks off inside a key, after a readable status of 1. The whole body must
        // parse before that status counts.
        QTest::newRow("cut short") << QByteArray("{\"status\": 1, \"closed_un");
    }
    void closeAnswerThatCannotBeReadFails()
    {
        QFETCH(QByteArray, body);
        SimFixture f;
        f.answerNext("PATCH", QStringLiteral("stores/101/close"), 200, body);
        StoresRepositoryImpl repo(*f.api);
        const auto r = QCoro::waitFor(repo.closeStoreToday(kFirstStore));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
    }

    void pastDateIsRefusedByTheServer()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        // The repository passes the past date on without a check of its own; the 422 and its text
        // come from the server's answer.
        const auto r = QCoro::waitFor(repo.closeStoreUntil(kFirstStore, QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.statusCode, std::optional<int>(422));
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("تاریخ بازگشایی باید در آینده باشد.")));
    }

    void openStore()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        // Closes the store first so that opening has something to change: the status goes from 0
        // back to 2.
        QVERIFY(QCoro::waitFor(repo.closeStoreForever(kFirstStore)).isSuccess);
        const auto r = QCoro::waitFor(repo.openStore(kFirstStore));
        QVERIFY(r.isSuccess);
        QVERIFY(f.store(kFirstStore)["status"] == 2);
        QVERIFY(f.store(kFirstStore)["closed_until"].is_null());
        QVERIFY(f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101/open")).value(0).body.isEmpty());
    }

    void updateSendsTheSettingsOnly()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        // Starts from the store as the server lists it, so that the fields not edited below keep
        // real values in the update.
        Store s = QCoro::waitFor(repo.getStores()).data->at(0);
        // Status 0 is set on purpose. The update has to leave it out of the request, which the
        // checks on the body and on the live store confirm.
        s = s.copyWith({.phone = QStringLiteral("02144556677"), .status = 0, .minPayment = 90000, .isPickup = false});
        const auto r = QCoro::waitFor(repo.update(s));
        QVERIFY(r.isSuccess);
        const auto sent = f.requests("PATCH", QStringLiteral("/api/owner/v4/stores/101"));
        QCOMPARE(sent.size(), 1);
        const Json body = bodyOf(sent[0]);
        QVERIFY(!body.contains("status"));
        QVERIFY(!body.contains("closed_until"));
        QVERIFY(body["phone"] == "02144556677");
        const Json live = f.store(kFirstStore);
        QVERIFY(live["phone"] == "02144556677");
        QVERIFY(live["min_payment"] == 90000);
        QVERIFY(live["pickup_available"] == false);
        QVERIFY(live["status"] == 2); // saving settings never closes the store
    }

    void refusedUpdateGivesTheFieldMessage()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        Store s = QCoro::waitFor(repo.getStores()).data->at(0);
        // Only the address is blanked, so the 422 and the required-field text can be traced to
        // that one field.
        const auto r = QCoro::waitFor(repo.update(s.copyWith({.address = QString()})));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.statusCode, std::optional<int>(422));
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("این فیلد الزامی است.")));
    }

    void otherOwnersStoreIsNotFound()
    {
        SimFixture f;
        StoresRepositoryImpl repo(*f.api);
        // Store 301 isn't among the two stores listed for this owner. The answer is 404, as for a
        // store that doesn't exist, unlike the 403 for a refused switch to an own store.
        const auto r = QCoro::waitFor(repo.openStore(301));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.statusCode, std::optional<int>(404));
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("فروشگاه یافت نشد.")));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestStoresRepository)
#include "tst_stores_repository.moc"
