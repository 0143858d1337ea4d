/*
 * Checks how StoreScheduleModel maps between JSON and StoreSchedule in both directions. Rows of
 * JSON text are parsed and read with time() or fromJson(), and the result is compared field by
 * field; request bodies and path dates are built from values and compared with the expected JSON
 * or text. A missing or null optional key falls back to a default, while a wrong type in a number,
 * list or date ends in std::invalid_argument. The test functions share no state, so they can run
 * in any order or alone.
 */
#include "features/stores/data/store_schedule_model.h"

#include <QTest>

#include <stdexcept>

using namespace velmora;

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// Only std::invalid_argument counts as a refusal. An exception of another type is not caught here
// and fails the test, so callers of fromJson can rely on that one type.
bool unreadable(const Json &json)
{
    try {
        (void)StoreScheduleModel::fromJson(json);
    } catch (const std::invalid_argument &) {
        return true;
    }
    return false;
}

} // namespace

class TestStoreScheduleModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A shift time as the client holds it.
    void readsTimes_data()
    {
        QTest::addColumn<QByteArray>("value"); // JSON text; empty = key missing
        QTest::addColumn<QString>("expected");
        QTest::newRow("seconds cut") << QByteArray(R"("09:00:00")") << QStringLiteral("09:00");
        QTest::newRow("persian digits with seconds") << QByteArray(R"("۰۹:۳۰:۰۰")") << QStringLiteral("09:30");
        // Arabic-Indic digits have other code points than the Persian ones in the row above, so
        // both ranges need converting to Latin digits.
        QTest::newRow("arabic-indic digits") << QByteArray(R"("٢٢:٤٥")") << QStringLiteral("22:45");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("00:00");
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("00:00");
        // One-digit hours are padded, so that "9:00" sorts before "10:00".
        QTest::newRow("one-digit hour") << QByteArray(R"("9:00")") << QStringLiteral("09:00");
        QTest::newRow("one-digit hour with seconds") << QByteArray(R"("9:05:00")") << QStringLiteral("09:05");
        QTest::newRow("one-digit persian hour") << QByteArray(R"("۹:۱۵")") << QStringLiteral("09:15");
        // Without a colon the text is not taken for a time: "900" is neither padded nor cut.
        QTest::newRow("no colon passes through") << QByteArray(R"("900")") << QStringLiteral("900");
        // A JSON number is turned into text first; "9" has no colon, so it is not padded to "09".
        QTest::newRow("number as text") << QByteArray("9") << QStringLiteral("9");
    }
    void readsTimes()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        Json shift = Json::object();
        // An empty value leaves the key out altogether, which keeps the "missing" row apart from
        // the "null" row; both must read as 00:00.
        if (!value.isEmpty())
            shift["start_time"] = Json::parse(value.toStdString());
        QCOMPARE(StoreScheduleModel::time(member(shift, "start_time")), expected);
    }

    void readsScheduleDefaults()
    {
        // One input covers several rules: items that are not objects (1 among the days, "x" among
        // the intervals) are skipped, null exceptions give an empty list, and absent keys take
        // their defaults.
        const StoreSchedule s = StoreScheduleModel::fromJson(parse(R"({"days": [1, {"weekday": 2.9, "intervals": [
            {"start_time": "10:00", "end_time": "18:00"}, "x"]}], "exceptions": null})"));
        QCOMPARE(s.isConfigured, false);
        QCOMPARE(s.isActive, false);
        QCOMPARE(s.canSellerManage, true);
        QCOMPARE(s.maxIntervalsPerDay, 5);
        QCOMPARE(s.days.size(), 1); // the number item is skipped
        // 2.9 is cut to 2, not rounded to 3.
        QCOMPARE(s.days[0].weekday, 2);
        QCOMPARE(s.days[0].isClosed, false);
        QCOMPARE(s.days[0].intervals.size(), 1);
        QCOMPARE(s.days[0].intervals[0].deliveryProvider, QStringLiteral("store"));
        QCOMPARE(s.days[0].intervals[0].endsNextDay, false);
        QVERIFY(s.exceptions.isEmpty());
    }

    void readsFlags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<int>("maxIntervals");
        QTest::newRow("all set") << QByteArray(R"({"is_active": true, "can_seller_manage": false, "max_intervals_per_day": 2})")
                                 << true << false << 2;
        // A text in place of a flag is not refused but ignored, so the flag keeps its default:
        // "true" leaves is_active false and "false" leaves can_seller_manage true.
        QTest::newRow("texts are not booleans")
            << QByteArray(R"({"is_active": "true", "can_seller_manage": "false"})") << false << true << 5;
        QTest::newRow("null max") << QByteArray(R"({"max_intervals_per_day": null, "can_seller_manage": null})") << false
                                  << true << 5;
        QTest::newRow("fractional max truncated") << QByteArray(R"({"max_intervals_per_day": 3.7})") << false << true << 3;
    }
    void readsFlags()
    {
        QFETCH(QByteArray, json);
        const StoreSchedule s = StoreScheduleModel::fromJson(Json::parse(json.toStdString()));
        // QTEST looks up the expected value by column name in the current row, so these names must
        // match those in readsFlags_data.
        QTEST(s.isActive, "active");
        QTEST(s.canSellerManage, "manage");
        QTEST(s.maxIntervalsPerDay, "maxIntervals");
    }

    void readsExceptions()
    {
        const StoreSchedule s = StoreScheduleModel::fromJson(parse(R"({"exceptions": [
            {"date": "2025-03-21", "date_jalali": "1404/01/01", "reason": "نوروز", "is_closed": true},
            {"date": "2025-03-22T00:00:00.000000Z", "reason": null}]})"));
        QCOMPARE(s.exceptions.size(), 2);
        QCOMPARE(s.exceptions[0].date, QDateTime(QDate(2025, 3, 21), QTime(0, 0)));
        QCOMPARE(s.exceptions[0].dateJalali, QStringLiteral("1404/01/01"));
        QCOMPARE(s.exceptions[0].reason, std::optional<QString>(QStringLiteral("نوروز")));
        // Only the day is compared, since this text carries a UTC instant. Turned into local time
        // west of UTC, midnight on March 22 would fall on March 21.
        QCOMPARE(s.exceptions[1].date.date(), QDate(2025, 3, 22));
        // A missing text reads as an empty string, while a null reason becomes nullopt.
        QCOMPARE(s.exceptions[1].dateJalali, QString());
        QCOMPARE(s.exceptions[1].reason, std::nullopt);
    }

    // A wrong type where a number, a list or a date is required makes the answer unreadable.
    void refusesWrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("max as text") << QByteArray(R"({"max_intervals_per_day": "5"})");
        QTest::newRow("days not a list") << QByteArray(R"({"days": {"weekday": 1}})");
        // weekday has no default, unlike is_closed: a day that does not say which day it is cannot
        // be placed in the week.
        QTest::newRow("day without weekday") << QByteArray(R"({"days": [{"is_closed": true}]})");
        QTest::newRow("weekday as text") << QByteArray(R"({"days": [{"weekday": "1"}]})");
        QTest::newRow("exception without date") << QByteArray(R"({"exceptions": [{"reason": "x"}]})");
        QTest::newRow("exception date not a date") << QByteArray(R"({"exceptions": [{"date": "فردا"}]})");
    }
    void refusesWrongTypes()
    {
        QFETCH(QByteArray, json);
        // The row's text is parsed before unreadable() is entered, so a typing error in the JSON
        // fails the test instead of passing for a refusal.
        QVERIFY(unreadable(Json::parse(json.toStdString())));
    }

    void writesBodies()
    {
        StoreSchedule s;
        s.isActive = true;
        s.maxIntervalsPerDay = 3;
        // The exception and the limit of 3 are set to show that updateBody leaves both out of the
        // body.
        s.exceptions.append({QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QStringLiteral("1403/10/12"), std::nullopt});
        // The Persian digits of the start time must come out as "22:00".
        s.days.append({0, false, {{QStringLiteral("۲۲:۰۰"), QStringLiteral("02:00"), true, QStringLiteral("platform")}}});
        s.days.append({1, true, {}});
        const Json body = StoreScheduleModel::updateBody(s);
        const Json expected = parse(R"({"activate": true, "days": [
            {"weekday": 0, "is_closed": false, "intervals": [
                {"start_time": "22:00", "end_time": "02:00", "ends_next_day": true, "delivery_provider": "platform"}]},
            {"weekday": 1, "is_closed": true, "intervals": []}]})");
        // The whole objects are compared, so an extra key fails as well; dump() prints the body
        // that was built.
        QVERIFY2(body == expected, body.dump().c_str());

        const Json exception = StoreScheduleModel::closedExceptionBody(QDate(2025, 3, 21), std::nullopt);
        // Without a reason the key is still sent, with null. March 21, 2025 is the first day of
        // 1404 in the Jalali calendar.
        QVERIFY2(exception == parse(R"({"date_jalali": "1404/01/01", "is_closed": true, "reason": null, "intervals": []})"),
                 exception.dump().c_str());
        const Json withReason = StoreScheduleModel::closedExceptionBody(QDate(2026, 4, 5), QStringLiteral("تعمیرات"));
        // 1405 begins on March 21, 2026, so April 5, fifteen days later, is 01/16.
        QVERIFY(withReason["date_jalali"] == "1405/01/16");
        QVERIFY(withReason["reason"] == "تعمیرات");
    }

    void namesExceptionDaysInPaths()
    {
        QCOMPARE(StoreScheduleModel::exceptionPathDate(QDateTime(QDate(2025, 3, 21), QTime(0, 0))),
                 QStringLiteral("2025-03-21"));
        // The year is padded to four digits: 999 becomes 0999.
        QCOMPARE(StoreScheduleModel::exceptionPathDate(QDateTime(QDate(999, 1, 2), QTime(23, 0))),
                 QStringLiteral("0999-01-02"));
        // The date's own day, without turning a UTC instant into local time.
        QCOMPARE(StoreScheduleModel::exceptionPathDate(QDateTime(QDate(2025, 3, 21), QTime(23, 30), Qt::UTC)),
                 QStringLiteral("2025-03-21"));
    }
};

// These tests need no widgets, so a QCoreApplication is enough and no display is required.
QTEST_GUILESS_MAIN(TestStoreScheduleModel)
#include "tst_store_schedule_model.moc"
