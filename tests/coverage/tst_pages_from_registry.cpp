// The schedule and coverage pages made the way the shell makes them: from the registry as
// start-up fills it, against the simulator.

#include "support/whole_app.h"
#include "support/event_waits.h"

#include "../schedule/owner_sim_client.h"

#include "features/app_banner/data/app_banner_service.h"
#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/view/delivery_coverage_screen.h"
#include "features/stores/view/store_schedule_screen.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace velmora;

namespace {

// The app-wide registry, filled by start-up's own code and signed in to the simulator, its
// map tiles from the simulator too.
struct StartedRegistry : test_support::WholeApp {
    StartedRegistry()
        : WholeApp({.programRegistry = true, .config = [](AppConfig &config, const owner_sim::Simulator &sim) {
                        config.tileUrl = sim.baseUrl().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
                    }})
    {
    }
};

} // namespace

class TestPagesFromRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyAppTheme(*qApp); }

    void makesThePagesForTheActiveStore()
    {
        StartedRegistry r;
        std::unique_ptr<StoreScheduleScreen> schedule(StoreScheduleScreen::forStore(sim_client::kZoneStore, true));
        std::unique_ptr<DeliveryCoverageScreen> coverage(DeliveryCoverageScreen::forStore(sim_client::kZoneStore));
        schedule->resize(1000, 700);
        coverage->resize(1000, 700);
        schedule->show();
        coverage->show();
        QTRY_COMPARE_WITH_TIMEOUT(schedule->cubit().state().status, StoreScheduleStatus::ready, test_support::kEventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(coverage->cubit().state().coverage, test_support::kEventWaitMs);
        QCOMPARE(schedule->cubit().storeId(), sim_client::kZoneStore);
        QCOMPARE(coverage->cubit().state().coverage->storeId, sim_client::kZoneStore);
        // Both pages read the simulator through the registry's signed-in client.
        int schedules = 0, zones = 0;
        for (const owner_sim::LoggedRequest &q : r.sim.requestLog()) {
            if (q.method != "GET" || !q.header("authorization").startsWith("Bearer "))
                continue;
            schedules += q.path == QStringLiteral("/api/owner/v4/stores/101/schedule");
            zones += q.path == QStringLiteral("/api/owner/v4/stores/101/delivery-zones");
        }
        QCOMPARE(schedules, 1);
        QCOMPARE(zones, 1);
        // Each page has a holder of its own.
        auto other = sl.create<StoreScheduleCubit>(sim_client::kZoneStore);
        QVERIFY(other.get() != &schedule->cubit());
        QCOMPARE(&sl.get<AppBannerService>(), &sl.get<AppBannerService>());
        // A closed page closes its holder.
        QPointer<StoreScheduleCubit> held(&schedule->cubit());
        schedule.reset();
        QVERIFY(!held);
    }
};

QTEST_MAIN(TestPagesFromRegistry)
#include "tst_pages_from_registry.moc"
