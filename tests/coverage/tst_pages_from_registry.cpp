// The schedule and coverage pages made the way the shell makes them: from the registry,
// with the entries the start-up registers for them.

#include "../schedule/owner_sim_client.h"

#include "core/config/app_config.h"
#include "core/di/service_registry.h"
#include "features/app_banner/data/app_banner_repository.h"
#include "features/app_banner/data/app_banner_service.h"
#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/data/delivery_coverage_repository_impl.h"
#include "features/stores/data/store_schedule_repository_impl.h"
#include "features/stores/view/delivery_coverage_screen.h"
#include "features/stores/view/store_schedule_screen.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QTest>

using namespace velmora;

class TestPagesFromRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyAppTheme(*qApp); }
    void cleanup() { sl.reset(); }

    void makesThePagesForTheActiveStore()
    {
        sim_client::SimClient client;
        AppConfig config = AppConfig::current();
        config.tileUrl = client.sim.baseUrl().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        AppConfig::setCurrent(config);
        ServiceRegistry *r = &sl;
        sl.registerInstance<ApiService>(std::shared_ptr<ApiService>(client.api.get(), [](ApiService *) {}));
        // The entries as start-up registers them.
        sl.registerLazySingleton<AppBannerRepository>(
            [r, config] { return std::make_unique<AppBannerRepository>(r->get<ApiService>(), config.apiRootUrl()); });
        sl.registerLazySingleton<AppBannerService>([r] { return std::make_unique<AppBannerService>(r->get<AppBannerRepository>()); });
        sl.registerLazySingleton<StoreScheduleRepository>(
            [r] { return std::make_unique<StoreScheduleRepositoryImpl>(r->get<ApiService>()); });
        sl.registerLazySingleton<DeliveryCoverageRepository>(
            [r] { return std::make_unique<DeliveryCoverageRepositoryImpl>(r->get<ApiService>()); });
        sl.registerFactoryParam<DeliveryCoverageCubit, qint64>([r](qint64 storeId) {
            return std::make_unique<DeliveryCoverageCubit>(r->get<DeliveryCoverageRepository>(), storeId);
        });
        sl.registerFactoryParam<StoreScheduleCubit, qint64>([r](qint64 storeId) {
            return std::make_unique<StoreScheduleCubit>(r->get<StoreScheduleRepository>(), storeId);
        });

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
