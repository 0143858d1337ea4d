/*
 * Checks how a store entry of the owner API becomes a Store, how a Store tells whether it is
 * closed, and what is sent back when settings are saved. The parsing tests start from one complete
 * entry, change or drop keys and pass the result to storeFromJson(), so a failure points to the
 * changed key. Functions ending in _data() fill the tables that the test of the same name reads
 * row by row with QFETCH. The closing tests build a Store directly and pass in a fixed time, so
 * the result does not depend on the clock.
 */
#include "features/stores/data/store_model.h"
#include "features/stores/domain/store.h"

#include <QTest>

using namespace velmora;

namespace {

// A store entry as the owner API sends it in the list; tests change one key at a time.
Json baseEntry()
{
    // Every value here has to be acceptable to storeFromJson(): the refusal rows rely on the
    // changed key being the only possible cause of the exception. readsEveryField() repeats these
    // values, so change both together.
    return Json{{"id", 12},
                {"name", "نارنج"},
                {"address", "تهران، ولیعصر"},
                {"phone", "02188776655"},
                {"emergency_phone", "09121234567"},
                {"logo", "https://cdn.example/logo.png"},
                {"status", 2},
                {"is_active", true},
                {"closed_until", nullptr},
                {"min_payment", 150000},
                {"is_delivery_by_platform", false},
                {"cash_on_delivery", true},
                {"pickup_available", false},
                {"add_order", true}};
}

// Works on a fresh copy, so rows cannot affect each other. A nullptr value leaves the key present
// with a JSON null, which is a different case from withoutKey().
Json withKey(const char *key, const Json &value)
{
    Json j = baseEntry();
    j[key] = value;
    return j;
}

Json withoutKey(const char *key)
{
    Json j = baseEntry();
    j.erase(key);
    return j;
}

} // namespace

// Lets Json be a column type for addColumn() and QFETCH. The macro has to stand outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(velmora::Json)

class TestStoreModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryField()
    {
        const Store s = storeFromJson(baseEntry());
        QCOMPARE(s.id, 12);
        QCOMPARE(s.name, QStringLiteral("نارنج"));
        QCOMPARE(s.address, QStringLiteral("تهران، ولیعصر"));
        QCOMPARE(s.phone, QStringLiteral("02188776655"));
        QCOMPARE(s.emergencyPhone, QStringLiteral("09121234567"));
        QCOMPARE(s.logo, std::optional<QString>(QStringLiteral("https://cdn.example/logo.png")));
        QCOMPARE(s.status, 2);
        QCOMPARE(s.isActive, std::optional<bool>(true));
        QVERIFY(!s.closeUntil);
        QCOMPARE(s.minPayment, 150000);
        QCOMPARE(s.isDeliveryByPlatform, false);
        QCOMPARE(s.isCod, true);
        QCOMPARE(s.isPickup, false);
        QCOMPARE(s.addOrder, true);
    }

    // Keys that may be null or missing, and what they give then.
    void nullableKeysDefault()
    {
        // Two rounds: the keys are first null, then erased from the same object, and both must
        // give the same defaults. The logo and is_active become empty optionals, so an unknown
        // is_active stays distinct from false.
        Json j = baseEntry();
        j["name"] = nullptr;
        j["emergency_phone"] = nullptr;
        j["min_payment"] = nullptr;
        j["logo"] = nullptr;
        j["is_active"] = nullptr;
        Store s = storeFromJson(j);
        QCOMPARE(s.name, QString());
        QCOMPARE(s.emergencyPhone, QString());
        QCOMPARE(s.minPayment, 0);
        QVERIFY(!s.logo);
        QVERIFY(!s.isActive);
        for (const char *key : {"name", "emergency_phone", "min_payment", "logo", "is_active", "closed_until"})
            j.erase(key);
        s = storeFromJson(j);
        QCOMPARE(s.name, QString());
        QCOMPARE(s.minPayment, 0);
        QVERIFY(!s.closeUntil);
    }

    // A type the API never sends for a key fails the record (and so the whole list).
    void wrongTypesAreRefused_data()
    {
        QTest::addColumn<Json>("entry");
        QTest::newRow("text id") << withKey("id", "12");
        // JSON keeps 12.0 as a floating-point number, so it is refused although its value is
        // whole.
        QTest::newRow("real id") << withKey("id", 12.0);
        QTest::newRow("missing id") << withoutKey("id");
        QTest::newRow("null address") << withKey("address", nullptr);
        QTest::newRow("missing address") << withoutKey("address");
        QTest::newRow("null phone") << withKey("phone", nullptr);
        QTest::newRow("numeric name") << withKey("name", 5);
        QTest::newRow("text status") << withKey("status", "2");
        QTest::newRow("missing status") << withoutKey("status");
        QTest::newRow("numeric logo") << withKey("logo", 5);
        QTest::newRow("text is_active") << withKey("is_active", "yes");
        QTest::newRow("text min_payment") << withKey("min_payment", "150000");
        QTest::newRow("real min_payment") << withKey("min_payment", 1500.5);
        // The number 1 does not pass for a boolean here, unlike in add_order, which accepts it.
        QTest::newRow("1 for cash_on_delivery") << withKey("cash_on_delivery", 1);
        QTest::newRow("missing pickup_available") << withoutKey("pickup_available");
        QTest::newRow("null is_delivery_by_platform") << withKey("is_delivery_by_platform", nullptr);
        QTest::newRow("not an object") << Json::array({1, 2});
    }
    void wrongTypesAreRefused()
    {
        QFETCH(Json, entry);
        // Only std::invalid_argument or a type derived from it passes. An exception of the JSON
        // library's own, let through by storeFromJson(), would fail the row.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, storeFromJson(entry));
    }

    // This key is read leniently: text, null or a missing key gives false where other keys would
    // fail the record. A number counts only when it equals one, so 1.0 gives true and 2 gives
    // false.
    void addOrderIsTrueOnlyForTrueOrOne_data()
    {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << withKey("add_order", true) << true;
        QTest::newRow("1") << withKey("add_order", 1) << true;
        QTest::newRow("1.0") << withKey("add_order", 1.0) << true;
        QTest::newRow("\"1\"") << withKey("add_order", "1") << false;
        QTest::newRow("false") << withKey("add_order", false) << false;
        QTest::newRow("0") << withKey("add_order", 0) << false;
        QTest::newRow("2") << withKey("add_order", 2) << false;
        QTest::newRow("null") << withKey("add_order", nullptr) << false;
        QTest::newRow("missing") << withoutKey("add_order") << false;
    }
    void addOrderIsTrueOnlyForTrueOrOne()
    {
        QFETCH(Json, entry);
        QFETCH(bool, expected);
        QCOMPARE(storeFromJson(entry).addOrder, expected);
    }

    void closedUntil_data()
    {
        // A default Json() is itself null, so the value alone could not tell a missing key from a
        // null one; this column does.
        QTest::addColumn<bool>("present");
        QTest::addColumn<Json>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid = no time
        QTest::newRow("missing") << false << Json() << QDateTime();
        QTest::newRow("null") << true << Json(nullptr) << QDateTime();
        QTest::newRow("empty") << true << Json("") << QDateTime();
        QTest::newRow("text null") << true << Json("null") << QDateTime();
        // Text that cannot be read as a date gives no time and does not fail the record.
        QTest::newRow("no date") << true << Json("soon") << QDateTime();
        QTest::newRow("utc instant") << true << Json("2025-03-21T10:00:00Z")
                                     << QDateTime(QDate(2025, 3, 21), QTime(10, 0), Qt::UTC);
        // 13:30 at +03:30 is 10:00 UTC, and the result is expected in UTC, not with its original
        // offset.
        QTest::newRow("offset") << true << Json("2025-03-21T13:30:00+03:30")
                                << QDateTime(QDate(2025, 3, 21), QTime(10, 0), Qt::UTC);
        QTest::newRow("date only is local midnight") << true << Json("2025-03-21")
                                                     << QDateTime(QDate(2025, 3, 21), QTime(0, 0), Qt::LocalTime);
        // Without a zone in the text the time is taken as local, as with the date alone.
        QTest::newRow("local time") << true << Json("2025-03-21T23:59:00")
                                    << QDateTime(QDate(2025, 3, 21), QTime(23, 59), Qt::LocalTime);
    }
    void closedUntil()
    {
        QFETCH(bool, present);
        QFETCH(Json, value);
        QFETCH(QDateTime, expected);
        const Store s = storeFromJson(present ? withKey("closed_until", value) : withoutKey("closed_until"));
        if (!expected.isValid()) {
            QVERIFY(!s.closeUntil);
            return;
        }
        QVERIFY(s.closeUntil);
        QCOMPARE(*s.closeUntil, expected);
        // QDateTime's == compares instants, so a UTC and a local value for the same moment would
        // be equal; the time spec needs its own check.
        QCOMPARE(s.closeUntil->timeSpec(), expected.timeSpec());
    }

    // isClosed and isClosedTemporarily against a fixed "now".
    void closedTests_data()
    {
        // Status 0 is closed whatever the time says, while another status is closed only as long
        // as the time is ahead. "Temporarily" needs a time ahead in both cases, so status 0 with a
        // time an hour past is closed but not temporarily.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("untilOffsetSecs"); // 0 = no closed-until time
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("temporarily");
        QTest::newRow("status 0") << 0 << 0 << true << false;
        QTest::newRow("status 0, time ahead") << 0 << 3600 << true << true;
        QTest::newRow("status 0, time past") << 0 << -3600 << true << false;
        QTest::newRow("status 2, an hour ahead") << 2 << 3600 << true << true;
        QTest::newRow("status 2, an hour ago") << 2 << -3600 << false << false;
        QTest::newRow("status 2, no time") << 2 << 0 << false << false;
        QTest::newRow("status 5 counts as open") << 5 << 0 << false << false;
    }
    void closedTests()
    {
        QFETCH(int, status);
        QFETCH(int, untilOffsetSecs);
        QFETCH(bool, closed);
        QFETCH(bool, temporarily);
        const QDateTime now(QDate(2025, 3, 21), QTime(12, 0));
        Store s;
        s.status = status;
        if (untilOffsetSecs != 0)
            s.closeUntil = now.addSecs(untilOffsetSecs);
        QCOMPARE(s.isClosed(now), closed);
        QCOMPARE(s.isClosedTemporarily(now), temporarily);
    }

    // The table cannot hold this case, because an offset of 0 there means no time at all. The
    // closing time itself already counts as open, so the comparison with now must be strict.
    void closedUntilExactlyNowIsOver()
    {
        const QDateTime now(QDate(2025, 3, 21), QTime(12, 0));
        Store s;
        s.status = 2;
        s.closeUntil = now;
        QVERIFY(!s.isClosed(now));
    }

    void copyWith()
    {
        Store s = storeFromJson(baseEntry());
        s.closeUntil = QDateTime(QDate(2025, 3, 21), QTime(0, 0));
        // Fields left out of the initializer keep their old value, the closing time included.
        const Store kept = s.copyWith({.name = QStringLiteral("نو")});
        QCOMPARE(kept.name, QStringLiteral("نو"));
        QCOMPARE(kept.closeUntil, s.closeUntil);
        QCOMPARE(kept.phone, s.phone);

        // Since leaving closeUntil out means "keep", removing the time takes a flag of its own,
        // and the flag wins even when a new time is given with it.
        const Store cleared = s.copyWith({.closeUntil = QDateTime(QDate(2026, 1, 1), QTime(0, 0)), .clearCloseUntil = true});
        QVERIFY(!cleared.closeUntil);

        const Store moved = s.copyWith({.status = 0, .closeUntil = QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
        QCOMPARE(moved.status, 0);
        QCOMPARE(moved.closeUntil, std::optional<QDateTime>(QDateTime(QDate(2026, 1, 1), QTime(0, 0))));
        // What a copy never changes.
        QCOMPARE(moved.id, s.id);
        QCOMPARE(moved.logo, s.logo);
        QCOMPARE(moved.isActive, s.isActive);
        QCOMPARE(moved.isDeliveryByPlatform, s.isDeliveryByPlatform);
        QCOMPARE(moved.addOrder, s.addOrder);
    }

    // The settings body: these keys in this order, and never the status or the closing time,
    // so that saving settings cannot open or close the store.
    void settingsBody()
    {
        // The store is given a closed status and a closing time first, so that either would show
        // up in the body if storeToJson() wrote it.
        Store s = storeFromJson(baseEntry());
        s.status = 0;
        s.closeUntil = QDateTime(QDate(2025, 3, 21), QTime(0, 0));
        const Json body = storeToJson(s);
        std::vector<std::string> keys;
        // Keys are collected in iteration order and compared as a sequence, so an extra, missing
        // or moved key fails. This relies on Json keeping insertion order; a type that sorts its
        // keys would put add_order first.
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.push_back(it.key());
        const std::vector<std::string> expected{"id", "name", "phone", "emergency_phone", "address", "min_payment",
                                                "cash_on_delivery", "pickup_available", "add_order"};
        QVERIFY(keys == expected);
        // Ids and amounts must go out as integers, since storeFromJson() itself refuses 12.0 as an
        // id. The phone stays text, which keeps its leading zero.
        QVERIFY(body["id"].is_number_integer());
        QVERIFY(body["min_payment"].is_number_integer());
        QVERIFY(body["add_order"] == true);
        QVERIFY(body["pickup_available"] == false);
        QVERIFY(body["phone"] == "02188776655");
    }
};

// Runs the private slots on a QCoreApplication, without a GUI. The .moc file is included below
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestStoreModel)
#include "tst_store_model.moc"
