// The schedule and coverage pages made the way the shell makes them: from the registry as
// start-up fills it, against the simulator.

#include "support/app_fixture.h"

#include "../schedule/owner_sim_client.h"

#include "app/dependencies.h"
#include "core/config/app_config.h"
#include "core/di/service_registry.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/app_banner/data/app_banner_service.h"
#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/view/delivery_coverage_screen.h"
#include "features/stores/view/store_schedule_screen.h"
#include "ui/theme/app_theme.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace velmora;

namespace {

// The app-wide registry, filled by start-up's own code and signed in to the simulator.
struct StartedRegistry {
    owner_sim::Simulator sim;
    QTemporaryDir dir;

    StartedRegistry()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        test_support::useSimulatorConfig(sim, dir);
        AppConfig config = AppConfig::current();
        config.tileUrl = sim.baseUrl().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        AppConfig::setCurrent(config);
        QCoro::waitFor(initDependencies(sl, test_support::preferencesIn(dir)));
        QCoro::waitFor(sl.get<SecureStore>().write(QString::fromLatin1(TokenStorage::kTokenKey), sim.signIn()));
        sl.get<AuthSession>().setHasToken(true);
    }
    ~StartedRegistry() { sl.reset(); }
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
        QTRY_COMPARE_WITH_TIMEOUT(schedule->cubit().state().status, StoreScheduleStatus::ready, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(coverage->cubit().state().coverage, 5000);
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
