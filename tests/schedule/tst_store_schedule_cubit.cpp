/*
 * Drives StoreScheduleCubit through its real repository and a signed-in API client against an
 * in-process simulator, and checks the state it holds and the requests it sends. Small builders
 * make the schedule JSON; a test either queues it as the next answer to the schedule path or lets
 * the simulator answer with its own data. A test that edits first loads through the Fixture, which
 * also empties the request log, so what it later finds there was sent by the calls under test.
 * Edits only change the held schedule; saving, adding and deleting closed days go over the
 * network. The last test covers answers that arrive after the cubit was closed or destroyed.
 */
#include "owner_sim_client.h"
#include "support/event_waits.h"

#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/data/store_schedule_repository_impl.h"
#include "features/stores/domain/store_schedule_texts.h"

#include "core/utils/jalali.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <map>

using namespace velmora;
using namespace sim_client;

namespace {

// The 101 is kZoneStore written out. It must stay the store the Fixture's cubit is built with, or
// queued answers and log lookups miss the cubit's requests.
const QString kSchedulePath = QStringLiteral("stores/101/schedule");

// Throws when the value is not a string, so a field missing from a request fails the test instead
// of comparing as empty text.
QString text(const Json &j) { return QString::fromStdString(j.get<std::string>()); }

// The flag is taken as given and never derived from the times: shift("23:00", "01:00") is a night
// shift whose flag is false. Tests also compare sent shifts with this whole object, so its four
// keys must be exactly the ones the repository writes.
Json shift(const char *start, const char *end, bool nextDay = false)
{
    return Json{{"start_time", start}, {"end_time", end}, {"ends_next_day", nextDay}, {"delivery_provider", "store"}};
}

// Neither the weekday nor the match between `closed` and `intervals` is checked, so a test can
// build days the app has to repair or drop, such as weekday 9.
Json day(int weekday, Json intervals, bool closed = false)
{
    return Json{{"weekday", weekday}, {"is_closed", closed}, {"intervals", std::move(intervals)}};
}

// A full week of one 10:00-18:00 shift a day, with `changes` merged over single days.
Json week(std::map<int, Json> changes = {}, int maxIntervals = 5)
{
    // A change replaces the whole day object, not single fields of it: a key left out of the
    // change is missing from the answer too. Changes under keys outside 0 to 6 are ignored.
    Json days = Json::array();
    for (int d = 0; d < 7; ++d)
        days.push_back(changes.count(d) ? changes[d] : day(d, Json::array({shift("10:00", "18:00")})));
    // `maxIntervals` is only announced, never applied to `days`, so a day may carry more shifts
    // than the limit. The exceptions start empty; a test that needs some sets them on the result.
    return Json{{"is_configured", true}, {"is_active", true}, {"can_seller_manage", true},
                {"max_intervals_per_day", maxIntervals}, {"days", days}, {"exceptions", Json::array()}};
}

Json envelope(Json data)
{
    return Json{{"status", 1}, {"message", "ok"}, {"data", std::move(data)}};
}

// The order of the members matters: the base signs in first, the repository then takes its API
// client, and the cubit takes the repository. Destruction runs the other way, so the cubit goes
// before what it uses.
struct Fixture : SimClient {
    StoreScheduleRepositoryImpl repository{*api};
    // A fixed day, whereas the simulator goes by the real date. A test whose closed day has to
    // pass both checks sets this to the real day first.
    QDateTime now{QDate(2026, 12, 15), QTime(10, 0)};
    // The clock reads `now` at each call instead of copying it, so a test can still move the time
    // after the cubit is built.
    StoreScheduleCubit cubit{repository, kZoneStore, [this] { return now; }};

    // Loads `schedule` (the simulator's own when none); the request log starts empty.
    void load(const std::optional<Json> &schedule = std::nullopt)
    {
        // Has to be queued before the load below, as it replaces only the next answer to this
        // path.
        if (schedule)
            answerNext("GET", kSchedulePath, envelope(*schedule));
        QCoro::waitFor(cubit.load());
        // A failed QVERIFY would only return from this helper and let the test go on without a
        // schedule, which held() then dereferences. qFatal ends the run instead.
        if (cubit.state().status != StoreScheduleStatus::ready)
            qFatal("the schedule did not load");
        // Drops the GET just made, so requests() afterwards sees only what the test itself causes.
        sim.clearRequestLog();
    }
    // Needs a loaded schedule and a weekday from 0 to 6, as both are dereferenced unchecked. The
    // reference points into the current schedule, and an edit replaces that, so call this again
    // after each edit rather than keeping the result.
    [[nodiscard]] const StoreScheduleDay &held(int weekday) const { return *cubit.state().schedule->day(weekday); }
};

} // namespace

// Each test builds its own Fixture, so held weeks, edits and clocks do not carry over from one
// test to the next.
class TestStoreScheduleCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Building the cubit does not load anything by itself; the schedule stays null until load() is
    // called.
    void startsEmpty()
    {
        Fixture f;
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::initial);
        QVERIFY(!f.cubit.state().schedule);
        QVERIFY(!f.cubit.state().hasUnsavedChanges);
    }

    void loadsTheSimulatorsSchedule()
    {
        Fixture f;
        QList<StoreScheduleStatus> seen;
        // Records the status at every change signal. The list is compared as a whole below, so an
        // additional emission fails the test just as a missing one does.
        connect(&f.cubit, &CubitBase::changed, this, [&] { seen << f.cubit.state().status; });
        QCoro::waitFor(f.cubit.load());
        QCOMPARE(seen, (QList<StoreScheduleStatus>{StoreScheduleStatus::loading, StoreScheduleStatus::ready}));
        const StoreScheduleRef s = f.cubit.state().schedule;
        QCOMPARE(s->days.size(), 7);
        QCOMPARE(s->maxIntervalsPerDay, 3);
        QCOMPARE(s->days[4].intervals[1].endsNextDay, true); // Thursday's late shift
        QCOMPARE(s->exceptions.size(), 1);
        // The simulator places its closed day relative to the real date, so the expected day comes
        // from the system clock and not from the Fixture's `now`.
        QCOMPARE(s->exceptions[0].date.date(), QDate::currentDate().addDays(12));
    }

    // Days missing from the answer become open days with one shift from 09:00 to 23:00.
    void completesTheWeek()
    {
        Fixture f;
        Json s = week();
        // The entries come as 5, 1, 9 and 1 again. Being out of order, they also show that the
        // held week is sorted: the loop below expects days[d] to be weekday d, which lets tests
        // index days by weekday.
        s["days"] = Json::array({day(5, Json::array({shift("12:00", "20:00")})), day(1, Json::array(), true),
                                 day(9, Json::array()), day(1, Json::array({shift("08:00", "12:00")}))});
        f.load(s);
        const StoreScheduleRef held = f.cubit.state().schedule;
        QCOMPARE(held->days.size(), 7);
        for (int d = 0; d < 7; ++d)
            QCOMPARE(held->days[d].weekday, d);
        // A later day with the same weekday replaces the earlier one; weekday 9 is dropped.
        QCOMPARE(held->days[1].isClosed, false);
        QCOMPARE(held->days[1].intervals[0].startTime, QStringLiteral("08:00"));
        QCOMPARE(held->days[5].intervals[0].startTime, QStringLiteral("12:00"));
        for (int d : {0, 2, 3, 4, 6}) {
            QCOMPARE(held->days[d].isClosed, false);
            QCOMPARE(held->days[d].intervals.size(), 1);
            QCOMPARE(held->days[d].intervals[0], defaultDayInterval());
        }
        // Filling in the missing days does not count as an edit, so a freshly loaded page has
        // nothing to save.
        QVERIFY(!f.cubit.state().hasUnsavedChanges);
    }

    // Two failures: one with nothing loaded yet, which leaves the schedule null, and one after a
    // good load, which must leave the earlier schedule in place.
    void failedLoadsKeepWhatWasLoaded()
    {
        Fixture f;
        f.answerNext("GET", kSchedulePath, 500, R"({"message": "سرور در دسترس نیست"})");
        QCoro::waitFor(f.cubit.load());
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::failure);
        QCOMPARE(f.cubit.state().error, std::optional<QString>(QStringLiteral("سرور در دسترس نیست")));
        QVERIFY(!f.cubit.state().schedule);

        f.load();
        const StoreScheduleRef loaded = f.cubit.state().schedule;
        // An unreadable answer: a day without its weekday.
        f.answerNext("GET", kSchedulePath, envelope(Json{{"days", Json::array({Json{{"is_closed", true}}})}}));
        // Calls the cubit directly, because the Fixture's load() aborts the run when the status is
        // not ready.
        QCoro::waitFor(f.cubit.load());
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::failure);
        // The answer came with HTTP 200, so the failure lies in reading it, and the error is a
        // fixed text instead of a message from the server.
        QCOMPARE(f.cubit.state().error, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
        QCOMPARE(f.cubit.state().schedule, loaded);
    }

    void editsTheHeldWeek()
    {
        Fixture f;
        // Day 3 arrives closed and without shifts, so opening it has nothing to restore and must
        // supply the default shift.
        f.load(week({{3, day(3, Json::array(), true)}}, 2));
        const StoreScheduleRef loaded = f.cubit.state().schedule;

        f.cubit.setDayClosed(3, false); // a closed day opens with one shift
        QCOMPARE(f.held(3).isClosed, false);
        QCOMPARE(f.held(3).intervals, QList<StoreScheduleInterval>{defaultDayInterval()});
        f.cubit.setDayClosed(1, true); // closing drops the shifts
        QCOMPARE(f.held(1).isClosed, true);
        QVERIFY(f.held(1).intervals.isEmpty());
        // Removing the only shift does not close the day. It stays open with none, a state that
        // editing allows and save() refuses.
        f.cubit.removeInterval(0, 0);
        QVERIFY(f.held(0).intervals.isEmpty());
        // Opening a day that is already open is no reset: the shift still starts at 10:00, not at
        // the default 09:00.
        f.cubit.setDayClosed(6, false); // an open day keeps its shifts
        QCOMPARE(f.held(6).intervals[0].startTime, QStringLiteral("10:00"));
        f.cubit.setActive(false);
        QVERIFY(!f.cubit.state().schedule->isActive);

        QVERIFY(f.cubit.state().hasUnsavedChanges);
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::ready);
        // Edits replace the schedule; the loaded one is untouched.
        QVERIFY(f.cubit.state().schedule != loaded);
        // Days 3 and 0 were both edited above, yet the earlier reference still shows day 3 closed
        // and day 0 with its one shift. Whoever holds an old schedule can rely on it not changing.
        QCOMPARE(loaded->day(3)->isClosed, true);
        QCOMPARE(loaded->day(0)->intervals.size(), 1);
        // The other days are as loaded.
        QCOMPARE(f.held(2), *loaded->day(2));
    }

    void addsShiftsUpToTheLimit()
    {
        Fixture f;
        // The limit is 2, but day 2 arrives with 3 shifts. Loading does not trim them; the limit
        // only applies to adding.
        f.load(week({{2, day(2, Json::array({shift("08:00", "10:00"), shift("11:00", "13:00"), shift("14:00", "16:00")}))}},
                    2));
        f.cubit.addInterval(0);
        QCOMPARE(f.held(0).intervals.size(), 2);
        QCOMPARE(f.held(0).intervals[1], defaultAddedInterval());
        QVERIFY(f.cubit.state().hasUnsavedChanges);
        // Created after the first, successful addition, so the count of 0 covers just the two
        // refused ones: a refusal emits nothing at all.
        QSignalSpy changes(&f.cubit, &CubitBase::changed);
        f.cubit.addInterval(0); // at the limit of 2
        f.cubit.addInterval(2); // came with 3 from the server: keeps them, gets no fourth
        QCOMPARE(changes.count(), 0);
        QCOMPARE(f.held(0).intervals.size(), 2);
        QCOMPARE(f.held(2).intervals.size(), 3);
    }

    // The end before the start makes a shift end on the next day, and back.
    void updatesShiftTimes()
    {
        Fixture f;
        f.load();
        // Persian digits are stored as ASCII, so ۲۲:۰۰ becomes 22:00. The end 02:00 is before that
        // start, which sets the next-day flag.
        f.cubit.updateInterval(1, 0, QStringLiteral("۲۲:۰۰"), QStringLiteral("02:00"));
        QCOMPARE(f.held(1).intervals[0].startTime, QStringLiteral("22:00"));
        QCOMPARE(f.held(1).intervals[0].endTime, QStringLiteral("02:00"));
        QVERIFY(f.held(1).intervals[0].endsNextDay);
        // A nullopt time keeps the held one. The flag is worked out again from the resulting pair:
        // 23:30 is after 22:00, so it goes back to false.
        f.cubit.updateInterval(1, 0, std::nullopt, QStringLiteral("23:30"));
        QCOMPARE(f.held(1).intervals[0].startTime, QStringLiteral("22:00"));
        QVERIFY(!f.held(1).intervals[0].endsNextDay);
        QCOMPARE(f.held(1).intervals[0].deliveryProvider, QStringLiteral("store"));

        const auto saved = QCoro::waitFor(f.cubit.save());
        QVERIFY2(saved.isSuccess, qPrintable(saved.message.value_or(QString())));
    }

    // The checks before saving, days in order, the first failure winning. Nothing is sent.
    void validatesBeforeSaving_data()
    {
        // JSON keys are strings, so the weekday is text here and the test turns it into a number.
        // Rows may leave fields out: a missing "is_closed" reads as open and a missing
        // "ends_next_day" as false.
        QTest::addColumn<QByteArray>("changes"); // {"weekday": day, ...}
        QTest::addColumn<QString>("message");
        QTest::newRow("equal times")
            << QByteArray(R"({"2": {"weekday": 2, "intervals": [{"start_time": "10:00", "end_time": "10:00"}]}})")
            << schedule_texts::kEqualTimes;
        // Closing a day does not exempt the shifts it still carries from the check for equal
        // times.
        QTest::newRow("equal times on a closed day")
            << QByteArray(R"({"6": {"weekday": 6, "is_closed": true, "intervals": [{"start_time": "10:00", "end_time": "10:00"}]}})")
            << schedule_texts::kEqualTimes;
        QTest::newRow("night shift without the next-day flag")
            << QByteArray(R"({"4": {"weekday": 4, "intervals": [{"start_time": "23:00", "end_time": "01:00", "ends_next_day": false}]}})")
            << schedule_texts::kNightShiftNeedsNextDay;
        QTest::newRow("open day without shifts")
            << QByteArray(R"({"3": {"weekday": 3, "is_closed": false, "intervals": []}})")
            << schedule_texts::kOpenDayWithoutShift;
        // The order of days decides, not the kind of failure: day 1 is reported although day 5 is
        // wrong as well. The next row turns the two kinds round.
        QTest::newRow("earlier day wins: empty day before equal times")
            << QByteArray(R"({"1": {"weekday": 1, "intervals": []},
                              "5": {"weekday": 5, "intervals": [{"start_time": "12:00", "end_time": "12:00"}]}})")
            << schedule_texts::kOpenDayWithoutShift;
        QTest::newRow("earlier day wins: night shift before empty day")
            << QByteArray(R"({"0": {"weekday": 0, "intervals": [{"start_time": "20:00", "end_time": "02:00"}]},
                              "1": {"weekday": 1, "intervals": []}})")
            << schedule_texts::kNightShiftNeedsNextDay;
        QTest::newRow("equal times checked before the night shift of the same day")
            << QByteArray(R"({"2": {"weekday": 2, "intervals": [{"start_time": "09:00", "end_time": "09:00"},
                                                               {"start_time": "23:00", "end_time": "01:00"}]}})")
            << schedule_texts::kEqualTimes;
    }
    void validatesBeforeSaving()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QString, message);
        Fixture f;
        std::map<int, Json> days;
        const Json parsed = Json::parse(changes.toStdString());
        // `parsed` has to be a named variable: items() only refers to the object, so looping over
        // the items() of a temporary would read a destroyed value.
        for (const auto &[key, value] : parsed.items())
            days[std::stoi(key)] = value;
        f.load(week(days));
        QSignalSpy states(&f.cubit, &CubitBase::changed);
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(message));
        // Not even the saving status is emitted. A refused save reports through its returned
        // result, so the caller has to show the message from there.
        QCOMPARE(states.count(), 0);
        QVERIFY(f.requests("PUT", kSchedulePath).isEmpty());
    }

    // A night shift read with "ends_next_day" false stays blocked until one of its times is edited.
    void nightShiftFromTheServerNeedsAnEdit()
    {
        Fixture f;
        f.load(week({{4, day(4, Json::array({shift("23:00", "01:00")}))}}));
        QCOMPARE(QCoro::waitFor(f.cubit.save()).message, std::optional<QString>(schedule_texts::kNightShiftNeedsNextDay));
        // The end is the same 01:00 as before, but any edit of a time recomputes the flag: 01:00
        // is before 23:00, so it becomes true and the save goes through.
        f.cubit.updateInterval(4, 0, std::nullopt, QStringLiteral("01:00"));
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        const Json sent = SimClient::bodyOf(f.requests("PUT", kSchedulePath).value(0));
        QVERIFY(sent["days"][4]["intervals"][0]["ends_next_day"] == true);
    }

    // Times sent by the server without a leading zero compare in clock order and are
    // saved in the two-digit form the server checks for.
    void oneDigitHoursAreNotNightShifts()
    {
        Fixture f;
        // Compared as plain text, "9:30" is greater than "10:00" because '9' sorts after '1', and
        // the shift would look like a night shift. Padded to "09:30" it sorts before "10:00".
        // Seconds are cut as well: "8:00:00" is held as "08:00".
        f.load(week({{0, day(0, Json::array({shift("9:00", "17:00"), shift("9:30", "10:00")}))},
                     {1, day(1, Json::array({shift("8:00:00", "9:45:00")}))}}));
        QCOMPARE(f.held(0).intervals[0].startTime, QStringLiteral("09:00"));
        QVERIFY(!f.held(0).intervals[1].endsNextDay);
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        const Json sent = SimClient::bodyOf(f.requests("PUT", kSchedulePath).value(0));
        QVERIFY(sent["days"][0]["intervals"][1] == shift("09:30", "10:00"));
        QVERIFY(sent["days"][1]["intervals"][0] == shift("08:00", "09:45"));
        // The simulator kept what it was sent.
        QCoro::waitFor(f.cubit.load());
        QCOMPARE(f.held(1).intervals[0].endTime, QStringLiteral("09:45"));
    }

    void savesTheWeek()
    {
        Fixture f;
        f.load();
        f.cubit.setActive(false);
        f.cubit.setDayClosed(5, true);
        QVERIFY(f.cubit.state().hasUnsavedChanges);
        QList<StoreScheduleStatus> seen;
        // Connected after the two edits, so the list holds only the statuses of the save.
        connect(&f.cubit, &CubitBase::changed, this, [&] { seen << f.cubit.state().status; });
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        QCOMPARE(seen, (QList<StoreScheduleStatus>{StoreScheduleStatus::saving, StoreScheduleStatus::ready}));
        QVERIFY(!f.cubit.state().hasUnsavedChanges);
        QVERIFY(!f.cubit.state().schedule->isActive);
        QVERIFY(f.held(5).isClosed);
        const Json sent = SimClient::bodyOf(f.requests("PUT", kSchedulePath).value(0));
        // The request names this field "activate", while the answer to a load calls it
        // "is_active".
        QVERIFY(sent["activate"] == false);
        QCOMPARE(int(sent["days"].size()), 7);
        // Closed days are saved through their own path, and the shift limit is the server's to
        // set, so the week's request carries neither.
        QVERIFY(!sent.contains("exceptions"));
        QVERIFY(!sent.contains("max_intervals_per_day"));
        QVERIFY(f.cubit.state().schedule->exceptions.size() == 1); // the answer's closed days
    }

    void failedSavesKeepTheEdits()
    {
        Fixture f;
        f.load();
        f.cubit.setDayClosed(2, true);
        const StoreScheduleRef edited = f.cubit.state().schedule;
        // The answer has both a general message and an error for a field; the field's text is the
        // one expected below.
        f.answerNext("PUT", kSchedulePath, 422, R"({"message": "برنامه نامعتبر است", "errors": {"days": ["بازه نامعتبر"]}})");
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("بازه نامعتبر")));
        // A failed save goes back to ready, unlike a failed load, so the week stays editable and
        // can be saved again.
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::ready);
        QCOMPARE(f.cubit.state().error, r.message);
        QCOMPARE(f.cubit.state().schedule, edited);
        QVERIFY(f.cubit.state().hasUnsavedChanges);
        // The next edit clears the error.
        f.cubit.setDayClosed(2, false);
        QVERIFY(!f.cubit.state().error);
    }

    // Without a loaded schedule, save() returns its message and leaves the status at initial.
    void savingNeedsASchedule()
    {
        Fixture f;
        QCOMPARE(QCoro::waitFor(f.cubit.save()).message, std::optional<QString>(schedule_texts::kNotReady));
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::initial);
    }

    void closedDaysFromTodayOn_data()
    {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QDateTime>("clock");
        // The simulator's day is the real one. Half past midnight in Tehran is still the day
        // before in UTC: a clock that gives its instant in UTC reads the same local day.
        const QDate today = QDate::currentDate();
        // One minute before midnight, "today" must still be accepted. The check therefore compares
        // calendar days: as an instant, the start of today lies almost 24 hours before this clock.
        const QDateTime lateEvening(today, QTime(23, 59));
        // With a local zone of UTC+3:30, 00:30 today is 21:00 UTC of the day before. A check that
        // took the date without converting to local time would see yesterday as today and accept
        // the "yesterday" row.
        const QDateTime afterMidnightInUtc = QDateTime(today, QTime(0, 30)).toUTC();
        QTest::newRow("yesterday") << -1 << false << lateEvening;
        QTest::newRow("today") << 0 << true << lateEvening;
        QTest::newRow("next week") << 7 << true << lateEvening;
        QTest::newRow("yesterday, at 00:30 in UTC") << -1 << false << afterMidnightInUtc;
        QTest::newRow("today, at 00:30 in UTC") << 0 << true << afterMidnightInUtc;
    }
    void closedDaysFromTodayOn()
    {
        QFETCH(int, daysFromToday);
        QFETCH(bool, accepted);
        QFETCH(QDateTime, clock);
        Fixture f;
        // Accepted days reach the simulator, which goes by the real date, so the cubit's clock is
        // set to the real day too.
        f.now = clock;
        f.load();
        f.cubit.setDayClosed(3, true); // an unsaved edit survives the closed day
        const StoreScheduleRef edited = f.cubit.state().schedule;
        const QDate date = QDate::currentDate().addDays(daysFromToday);
        const EmptyResult r = QCoro::waitFor(f.cubit.addClosedException(date, QStringLiteral("تعمیرات")));
        QCOMPARE(r.isSuccess, accepted);
        const auto sent = f.requests("PUT", kSchedulePath + QStringLiteral("/exceptions"));
        // A past day is refused before any request is made, and the held schedule stays the edited
        // one.
        if (!accepted) {
            QCOMPARE(r.message, std::optional<QString>(schedule_texts::kPastException));
            QVERIFY(sent.isEmpty());
            QCOMPARE(f.cubit.state().schedule, edited);
            return;
        }
        QCOMPARE(sent.size(), 1);
        // The day travels as a numeric Jalali date, so the expected text is built from the same
        // Gregorian date.
        QCOMPARE(text(SimClient::bodyOf(sent[0])["date_jalali"]), formatJalaliNumeric(date));
        const StoreScheduleRef held = f.cubit.state().schedule;
        // The simulator's own closed day is 12 days ahead and the accepted rows use 0 and 7, so
        // the new day never falls on it and the count goes from 1 to 2.
        QCOMPARE(held->exceptions.size(), 2);
        QVERIFY(std::any_of(held->exceptions.begin(), held->exceptions.end(),
                            [&](const StoreScheduleException &e) { return e.date.date() == date; }));
        // The answer updates the closed days only. The unsaved closing of day 3 and its flag must
        // remain, or adding a closed day would lose the user's edits.
        QVERIFY(f.held(3).isClosed);
        QVERIFY(f.cubit.state().hasUnsavedChanges);
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::ready);
    }

    void closedDayRefusedByTheServer()
    {
        Fixture f;
        f.load();
        f.answerNext("PUT", kSchedulePath + QStringLiteral("/exceptions"), 500, "<html>oops</html>");
        // The date is the clock's own day, so the check for past days lets it through and the
        // queued 500 is reached.
        const EmptyResult r = QCoro::waitFor(f.cubit.addClosedException(f.now.date(), std::nullopt));
        QVERIFY(!r.isSuccess);
        QCOMPARE(f.cubit.state().error, r.message);
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::ready);
    }

    // Every held closed day of that calendar day goes, also when the server listed it twice.
    void deletesEveryEntryOfTheDay()
    {
        Fixture f;
        Json s = week();
        // The 20th is listed twice, once as a bare date and once with a time, next to the 21st.
        // Matching by calendar day removes both, leaving one of three; matching the text would
        // leave one of the two behind.
        s["exceptions"] = Json::array({Json{{"date", "2026-12-20"}, {"date_jalali", "1405/09/29"}},
                                       Json{{"date", "2026-12-20T00:00:00"}, {"date_jalali", "1405/09/29"}},
                                       Json{{"date", "2026-12-21"}, {"date_jalali", "1405/09/30"}}});
        f.load(s);
        f.cubit.setActive(false);
        // This answer carries no data, so the remaining closed days have to come from the held
        // list with the deleted day taken out.
        f.answerNext("DELETE", kSchedulePath + QStringLiteral("/exceptions/2026-12-20"), Json{{"status", 1}});
        const EmptyResult r = QCoro::waitFor(f.cubit.deleteException(QDateTime(QDate(2026, 12, 20), QTime(0, 0))));
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        QCOMPARE(f.cubit.state().schedule->exceptions.size(), 1);
        QCOMPARE(f.cubit.state().schedule->exceptions[0].dateJalali, QStringLiteral("1405/09/30"));
        QVERIFY(f.cubit.state().hasUnsavedChanges);
    }

    void deletingAnUnknownDayFails()
    {
        Fixture f;
        f.load();
        // The simulator has no closed day on this date. The failure must also leave its one
        // existing entry in the held schedule.
        const EmptyResult r = QCoro::waitFor(f.cubit.deleteException(QDateTime(QDate(2030, 1, 1), QTime(0, 0))));
        QVERIFY(!r.isSuccess);
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("روز تعطیل یافت نشد.")));
        QCOMPARE(f.cubit.state().error, r.message);
        QCOMPARE(f.cubit.state().schedule->exceptions.size(), 1);
    }

    // Discarding does not bring the loaded week back: the edited schedule stays held and merely
    // stops counting as unsaved. Getting the server's week again takes a new load().
    void discardingClearsOnlyTheFlag()
    {
        Fixture f;
        f.load();
        f.cubit.setDayClosed(0, true);
        const StoreScheduleRef edited = f.cubit.state().schedule;
        f.cubit.discardUnsavedChanges();
        QVERIFY(!f.cubit.state().hasUnsavedChanges);
        QCOMPARE(f.cubit.state().schedule, edited);
    }

    // An answer that arrives after the page closed its holder changes nothing; one that
    // arrives after the holder is gone does not touch it.
    void lateAnswersAreDropped()
    {
        Fixture f;
        // The delay of 100 ms keeps the answer pending until close() has run; the same holds for
        // destroying the second cubit below.
        f.answerNext("GET", kSchedulePath, 200, QByteArray::fromStdString(envelope(week()).dump()), 100);
        bool done = false;
        // Takes pointers as parameters instead of capturing them: parameters are copied into the
        // coroutine's frame, while captures stay in the lambda object. After the wait it touches
        // only `flag`, since the cubit may be gone by then.
        auto run = [](StoreScheduleCubit *c, bool *flag) -> QCoro::Task<void> {
            co_await c->load();
            *flag = true;
        };
        // The task starts at once and runs up to its first wait, so the status is already loading
        // when close() is called.
        auto task = run(&f.cubit, &done);
        f.cubit.close();
        QTRY_VERIFY_WITH_TIMEOUT(done, test_support::kEventWaitMs);
        // The status stays as it was at close(): the answer, although valid, neither sets ready
        // nor stores a schedule. `done` shows that load() still runs to its end.
        QCOMPARE(f.cubit.state().status, StoreScheduleStatus::loading);
        QVERIFY(!f.cubit.state().schedule);

        auto doomed = std::make_unique<StoreScheduleCubit>(f.repository, kZoneStore);
        f.answerNext("GET", kSchedulePath, 200, QByteArray::fromStdString(envelope(week()).dump()), 100);
        bool doomedDone = false;
        auto task2 = run(doomed.get(), &doomedDone);
        // Destroys the cubit while its load() is suspended. The coroutine lives on in its own
        // frame and must finish without using the cubit's members. No state is left to compare, so
        // reaching `doomedDone` is the check.
        doomed.reset();
        QTRY_VERIFY_WITH_TIMEOUT(doomedDone, test_support::kEventWaitMs);
    }
};

// Runs with a QCoreApplication, which provides the event loop that the network answers and waits
// need, without a display. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestStoreScheduleCubit)
#include "tst_store_schedule_cubit.moc"
