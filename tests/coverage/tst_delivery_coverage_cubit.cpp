/*
 * Runs the delivery coverage cubit against the simulated server, through the real repository. A
 * test loads a coverage, either the simulator's own or one queued as the next answer, edits it
 * through the cubit, saves it, and then checks the state, the change notifications and the
 * requests sent. The held coverage is edited in place of the loaded one, and the dirty flag tells
 * whether the two differ. Queued answers have to be set before the call that fetches them.
 */
#include "../schedule/owner_sim_client.h"
#include "support/event_waits.h"

#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/data/delivery_coverage_repository_impl.h"
#include "features/stores/domain/delivery_coverage_texts.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace velmora;
using namespace sim_client;

namespace {

QString zonesPath(qint64 store) { return QStringLiteral("stores/%1/delivery-zones").arg(store); }

// The fee is Json so that a row can pass nullptr for a zone without a fee. The polygon is a fixed
// triangle, which is why three points are expected after an edit.
Json zone(qint64 id, bool enabled, Json fee, bool required = false)
{
    return Json{{"id", id},
                {"name", "منطقه " + std::to_string(id)},
                {"enabled", enabled},
                {"delivery_fee", std::move(fee)},
                {"is_required_for_delivery", required},
                {"polygon", Json::array({Json::array({35.7, 51.4}), Json::array({35.71, 51.41}), Json::array({35.7, 51.42})})}};
}

// Radius takes nullptr for "not set". Unless a test passes another number, one enabled zone is
// enough for the zone type.
Json coverage(const char *type, Json radius, Json zones, int minEnabled = 1)
{
    return Json{{"store_id", kZoneStore}, {"coverage_type", type}, {"radius", std::move(radius)},
                {"city", Json{{"name", "تهران"}}}, {"min_enabled_zones", minEnabled}, {"zones", std::move(zones)}};
}

Json envelope(Json data) { return Json{{"status", 1}, {"data", std::move(data)}}; }

struct Fixture : SimClient {
    DeliveryCoverageRepositoryImpl repository{*api};
    // Keeps using the repository above, so the order of these two members matters for construction
    // and destruction.
    DeliveryCoverageCubit cubit{repository, kZoneStore};

    void load(const std::optional<Json> &answer = std::nullopt)
    {
        // Queued before the load starts; without an answer the simulator replies with its own
        // zones.
        if (answer)
            answerNext("GET", zonesPath(kZoneStore), envelope(*answer));
        QCoro::waitFor(cubit.load());
        // Ends the program rather than failing one check, because held() would dereference null in
        // the steps that follow.
        if (!cubit.state().coverage)
            qFatal("the coverage did not load");
        // Later looks at the log then find the requests of the test itself, not this load.
        sim.clearRequestLog();
    }
    // Needs a loaded coverage: before the first successful load the state holds null.
    [[nodiscard]] const DeliveryCoverage &held() const { return *cubit.state().coverage; }
};

} // namespace

class TestDeliveryCoverageCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsTheSimulatorsZones()
    {
        Fixture f;
        QCOMPARE(f.cubit.state().coverage, nullptr);
        QList<bool> loading;
        // The slot reads the state at the moment of each notification, so the list shows the
        // order: loading on, then off, with no further change between or after.
        connect(&f.cubit, &CubitBase::changed, this, [&] { loading << f.cubit.state().loading; });
        QCoro::waitFor(f.cubit.load());
        QCOMPARE(loading, (QList<bool>{true, false}));
        QCOMPARE(f.held().storeId, kZoneStore);
        QCOMPARE(f.held().type, DeliveryCoverageType::zone);
        QCOMPARE(f.held().name, std::optional<QString>(QStringLiteral("تهران")));
        QCOMPARE(f.held().zones.size(), 4);
        QCOMPARE(f.held().zones[0].polygon.size(), 6);
        QVERIFY(!f.cubit.state().isDirty);
        QVERIFY(!f.cubit.state().error);
    }

    void failedLoadsKeepTheCoverage()
    {
        Fixture f;
        // The body is not JSON, and there is no earlier coverage to keep, so the state ends with
        // an error and still holds null.
        f.answerNext("GET", zonesPath(kZoneStore), 500, "<html>down</html>");
        QCoro::waitFor(f.cubit.load());
        QVERIFY(!f.cubit.state().loading);
        QVERIFY(f.cubit.state().error);
        QCOMPARE(f.cubit.state().coverage, nullptr);
        f.load();
        const DeliveryCoverageRef loaded = f.cubit.state().coverage;
        // The second failure arrives as a well-formed envelope, but its store id is text, which
        // the model refuses. The coverage loaded before has to survive it.
        f.answerNext("GET", zonesPath(kZoneStore), envelope(Json{{"store_id", "101"}}));
        QCoro::waitFor(f.cubit.load());
        QCOMPARE(f.cubit.state().error, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
        QCOMPARE(f.cubit.state().coverage, loaded);
    }

    // `isDirty` compares with the coverage last loaded, so undoing an edit makes it clean.
    void tracksChanges()
    {
        Fixture f;
        f.load(coverage("radius", 500, Json::array({zone(1, true, 20000), zone(2, false, nullptr)})));
        f.cubit.setRadius(600);
        QVERIFY(f.cubit.state().isDirty);
        f.cubit.setRadius(500);
        QVERIFY(!f.cubit.state().isDirty);
        // No radius is a value of its own and differs from the loaded 500.
        f.cubit.setRadius(std::nullopt);
        QVERIFY(f.cubit.state().isDirty);
        QCOMPARE(f.held().radius, std::nullopt);
        // Back to the loaded value, so that the zone edits below start from a clean state.
        f.cubit.setRadius(500);

        // The arguments after the id are enabled, fee, minimum order and delivery minutes.
        f.cubit.updateZone(1, true, 25000, std::nullopt, std::nullopt);
        QVERIFY(f.cubit.state().isDirty);
        QCOMPARE(f.held().zones[0].deliveryFee, std::optional<qint64>(25000));
        QCOMPARE(f.held().zones[0].name, QStringLiteral("منطقه 1")); // the rest of the zone stays
        QCOMPARE(f.held().zones[0].polygon.size(), 3);
        f.cubit.updateZone(1, true, 20000, std::nullopt, std::nullopt);
        QVERIFY(!f.cubit.state().isDirty);
        f.cubit.updateZone(2, false, std::nullopt, std::nullopt, 40);
        QVERIFY(f.cubit.state().isDirty);
        // Passing no minutes clears the 40 set above instead of leaving it, so the zone matches
        // the loaded one again.
        f.cubit.updateZone(2, false, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(!f.cubit.state().isDirty);

        f.cubit.setType(DeliveryCoverageType::zone);
        QVERIFY(f.cubit.state().isDirty);
        f.cubit.setType(DeliveryCoverageType::radius);
        QVERIFY(!f.cubit.state().isDirty);

        f.cubit.setRadius(900);
        // Clears the dirty flag without undoing anything: the radius stays at the edited 900.
        f.cubit.allowDiscard();
        QVERIFY(!f.cubit.state().isDirty);
        QCOMPARE(f.held().radius, std::optional<qint64>(900));
    }

    void editsNeedACoverage()
    {
        Fixture f;
        QSignalSpy changes(&f.cubit, &CubitBase::changed);
        f.cubit.setRadius(10);
        f.cubit.setType(DeliveryCoverageType::zone);
        f.cubit.updateZone(1, true, 1, 1, 1);
        // Without a coverage the edits do nothing at all, not even notify.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(QCoro::waitFor(f.cubit.save()).message, std::optional<QString>(coverage_texts::kNotLoaded));
    }

    // The checks of saving in their order, the first failure winning; nothing is sent.
    void checksBeforeSaving_data()
    {
        // The coverage travels as JSON text, since a table column needs a type known to Qt's
        // meta-type system, and is parsed again in the test.
        QTest::addColumn<QByteArray>("coverage");
        QTest::addColumn<QString>("message");
        QTest::newRow("radius missing") << QByteArray::fromStdString(coverage("radius", nullptr, Json::array()).dump())
                                        << coverage_texts::kRadiusRequired;
        // Zone 2 is required and off as well, but one enabled zone against a minimum of two is
        // reported first.
        QTest::newRow("too few enabled zones")
            << QByteArray::fromStdString(coverage("zone", nullptr, Json::array({zone(1, true, 1000), zone(2, false, nullptr, true)}), 2).dump())
            << QStringLiteral("برای پوشش منطقه‌ای حداقل 2 منطقه را فعال کنید (اکنون 1 منطقه فعال است)");
        // Zone 1 is enabled without a fee too; the required zone is reported before the fees are
        // looked at.
        QTest::newRow("required zone off")
            << QByteArray::fromStdString(coverage("zone", nullptr, Json::array({zone(1, true, nullptr), zone(2, false, 1, true)})).dump())
            << QStringLiteral("منطقه اجباری «منطقه 2» باید فعال باشد");
        QTest::newRow("enabled zone without fee")
            << QByteArray::fromStdString(coverage("zone", nullptr, Json::array({zone(1, true, 1000), zone(2, true, nullptr)})).dump())
            << coverage_texts::kFeesRequired;
        // The fees count whatever the type.
        QTest::newRow("radius with a zone without fee")
            << QByteArray::fromStdString(coverage("radius", 3000, Json::array({zone(1, true, nullptr)})).dump()) << coverage_texts::kFeesRequired;
        // A required zone that is off does not matter for the radius type.
        QTest::newRow("radius ignores zone rules")
            << QByteArray::fromStdString(coverage("radius", 0, Json::array({zone(1, false, nullptr, true)}), 3).dump()) << QString();
    }
    void checksBeforeSaving()
    {
        // This local hides the helper function of the same name for the rest of the test.
        QFETCH(QByteArray, coverage);
        QFETCH(QString, message);
        Fixture f;
        f.load(Json::parse(coverage.toStdString()));
        if (message.isEmpty()) {
            // Calls the check directly, because a save that passes it would go on to send a
            // request.
            QCOMPARE(DeliveryCoverageCubit::validate(f.held()), std::nullopt);
            return;
        }
        QSignalSpy changes(&f.cubit, &CubitBase::changed);
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QCOMPARE(r.message, std::optional<QString>(message));
        // The spy was made after the load, so it counts the save alone. A coverage that fails the
        // checks is reported in the result and leaves the state as it was, with no saving phase.
        QCOMPARE(changes.count(), 0);
        QVERIFY(f.requests("PUT", zonesPath(kZoneStore)).isEmpty());
    }

    void savesTheCoverage()
    {
        Fixture f;
        f.load();
        f.cubit.updateZone(14, true, 30000, std::nullopt, 50);
        f.cubit.setType(DeliveryCoverageType::zone);
        QList<bool> saving;
        // Connected after the edits, whose own notifications would otherwise be in the list.
        connect(&f.cubit, &CubitBase::changed, this, [&] { saving << f.cubit.state().saving; });
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
        QCOMPARE(saving, (QList<bool>{true, false}));
        QVERIFY(!f.cubit.state().isDirty);
        const Json sent = SimClient::bodyOf(f.requests("PUT", zonesPath(kZoneStore)).value(0));
        QVERIFY(sent["coverage_type"] == "zone");
        QCOMPARE(int(sent["zones"].size()), 4);
        // Compares the whole object: the unset minimum order is sent as null, not left out. Zone
        // 14 is the last of the simulator's four.
        QVERIFY(sent["zones"][3] == Json::parse(R"({"zone_id": 14, "enabled": true, "delivery_fee": 30000,
            "minimum_order_amount": null, "estimated_delivery_minutes": 50})"));
        QVERIFY(!sent["zones"][0].contains("polygon"));
        QVERIFY(f.held().zone(14)->enabled);
        // The platform kept it.
        QCoro::waitFor(f.cubit.load());
        // The load replaced the cubit's coverage, so these 50 minutes come from what the simulator
        // stored.
        QCOMPARE(f.held().zone(14)->estimatedDeliveryMinutes, std::optional<qint64>(50));
    }

    // The answer becomes the saved coverage, whatever order it lists its zones in.
    void savedAnswerInAnotherOrderIsClean()
    {
        Fixture f;
        const Json zones = Json::array({zone(1, true, 1000), zone(2, true, 2000)});
        f.load(coverage("zone", nullptr, zones));
        f.cubit.updateZone(2, true, 2500, std::nullopt, std::nullopt);
        // Carries the edited fee of 2500 but lists zone 2 first. Comparing zones by position with
        // the earlier order would show a difference where there is none.
        const Json reversed = Json::array({zone(2, true, 2500), zone(1, true, 1000)});
        f.answerNext("PUT", zonesPath(kZoneStore), envelope(coverage("zone", nullptr, reversed)));
        QVERIFY(QCoro::waitFor(f.cubit.save()).isSuccess);
        QVERIFY(!f.cubit.state().isDirty);
        // The held coverage takes over the order of the answer.
        QCOMPARE(f.held().zones[0].id, 2);
        // Zone 1 now sits at index 1, so the edit has to find it by id.
        f.cubit.updateZone(1, true, 1000, std::nullopt, std::nullopt); // no change against the answer
        QVERIFY(!f.cubit.state().isDirty);
    }

    void failedSavesKeepTheEdits()
    {
        Fixture f;
        f.load();
        f.cubit.updateZone(11, false, 25000, 150000, 35); // required: the platform refuses
        // With the radius type a required zone that is off passes the cubit's own checks, so the
        // save gets as far as the server and its refusal.
        f.cubit.setType(DeliveryCoverageType::radius);
        f.cubit.setRadius(5000);
        const DeliveryCoverageRef edited = f.cubit.state().coverage;
        f.answerNext("PUT", zonesPath(kZoneStore), 422, R"({"message": "شعاع بیش از حد مجاز است"})");
        const EmptyResult r = QCoro::waitFor(f.cubit.save());
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("شعاع بیش از حد مجاز است")));
        // A refusal by the server is kept in the state as well as returned, unlike a failed check
        // before sending.
        QCOMPARE(f.cubit.state().error, r.message);
        QVERIFY(f.cubit.state().isDirty);
        QVERIFY(!f.cubit.state().saving);
        QCOMPARE(f.cubit.state().coverage, edited);
    }

    void lateAnswersAfterCloseAreDropped()
    {
        Fixture f;
        // The answer has to be still on its way when the cubit is closed below.
        f.answerNext("GET", zonesPath(kZoneStore), 200,
                     QByteArray::fromStdString(envelope(coverage("radius", 1, Json::array())).dump()), 100);
        bool done = false;
        // The pointers are parameters, not captures: a coroutine copies its parameters into its
        // frame, while captures stay in the lambda object.
        auto run = [](DeliveryCoverageCubit *c, bool *flag) -> QCoro::Task<void> {
            co_await c->load();
            *flag = true;
        };
        // The task starts running at the call and stops at its first wait, so loading is already
        // on when close follows.
        auto task = run(&f.cubit, &done);
        f.cubit.close();
        // Waits for the coroutine to finish before the cubit and the flag it points to go out of
        // scope.
        QTRY_VERIFY_WITH_TIMEOUT(done, test_support::kEventWaitMs);
        // Loading stays on because a closed cubit no longer changes its state, even to end the
        // load.
        QVERIFY(f.cubit.state().loading);
        QCOMPARE(f.cubit.state().coverage, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryCoverageCubit)
#include "tst_delivery_coverage_cubit.moc"
