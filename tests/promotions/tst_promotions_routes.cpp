// The promotions routes of the real route table: "/promotions" opens the page on the
// product discounts and "/promotions/campaigns" on the campaigns, each page with holders
// of its own from the registry.

#include "campaign_test_support.h"

#include "support/route_window.h"
#include "app/app_routes.h"
#include "core/di/service_registry.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/data/promotion_repository_impl.h"
#include "features/promotions/view/promotions_screen.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace campaign_test;

namespace {

const QString kPromotionsPath = QStringLiteral("/api/owner/v4/promotions");

// Wires the real router to a registry built by hand: repositories talk through the fixture's API
// client, holders are made on request by the lambdas below.
struct RoutesFixture : CampaignFixture {
    ServiceRegistry registry;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> window;
    // How many StorePromotionCubit objects the factory has made. The test reads it to see when the
    // offers holder comes into being: 0 after the page opens, 1 once the offers tab is shown.
    int offerHolders = 0;

    RoutesFixture()
    {
        // The lambdas capture raw pointers, so they work only as long as this fixture lives; the
        // registry that keeps them is a member and goes with it.
        ApiService *client = api.get();
        ServiceRegistry *r = &registry;
        ActiveStoreCubit *active = &stores;
        int *made = &offerHolders;
        registry.registerLazySingleton<CampaignRepository>([client] { return std::make_unique<CampaignRepositoryImpl>(*client); });
        // A new holder for each request over one shared repository, which is what lets two stacked
        // pages differ in their holders.
        registry.registerFactoryParam<CampaignCubit, std::optional<qint64>>([r, active](std::optional<qint64> id) {
            return std::make_unique<CampaignCubit>(r->get<CampaignRepository>(), *active, id, nullptr);
        });
        registry.registerLazySingleton<PromotionRepository>([client] { return std::make_unique<PromotionRepositoryImpl>(*client); });
        registry.registerFactory<StorePromotionCubit>([r, made] {
            ++*made;
            return std::make_unique<StorePromotionCubit>(r->get<PromotionRepository>());
        });
        router = test_support::ownerRouter(session, registry, &stores);
        window = test_support::showInWindow(router->view(), {1280, 860});
    }
    // The window goes before the router and the registry, which are destroyed after this body in
    // reverse order of declaration.
    ~RoutesFixture() { window.reset(); }

    // Null when the current page is of another type, so check the result before use.
    [[nodiscard]] PromotionsScreen *page() const { return qobject_cast<PromotionsScreen *>(router->currentPage()); }
};

} // namespace

class TestPromotionsRoutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void routesOpenTheirTabs()
    {
        RoutesFixture f;
        f.router->go(QStringLiteral("/promotions"));
        PromotionsScreen *discounts = f.page();
        QVERIFY(discounts);
        QCOMPARE(discounts->currentTab(), PromotionsScreen::kDiscountsTab);
        QCOMPARE(f.offerHolders, 0);

        // The campaigns route stacked above it: a second page with holders of its own.
        f.router->push(QStringLiteral("/promotions/campaigns"));
        PromotionsScreen *campaigns = f.page();
        QVERIFY(campaigns && campaigns != discounts);
        QCOMPARE(campaigns->currentTab(), PromotionsScreen::kCampaignsTab);
        // Both pages are alive here, so different addresses prove different holders.
        QVERIFY(&campaigns->campaignsHolder() != &discounts->campaignsHolder());
        // The campaigns arrive asynchronously; once they are in, the next check shows that loading
        // them asked for no offers.
        QTRY_VERIFY(!campaigns->campaignsHolder().state().list.isEmpty());
        QVERIFY(f.requests("GET", kPromotionsPath).isEmpty());
        campaigns->showTab(PromotionsScreen::kOffersTab);
        // The holder exists as soon as showTab returns, while its request still has to be waited
        // for.
        QCOMPARE(f.offerHolders, 1);
        QTRY_COMPARE(f.requests("GET", kPromotionsPath).size(), 1);

        // Back goes to the orders, not to the page below.
        campaigns->back();
        QTRY_COMPARE(f.router->location(), QStringLiteral("/orders"));
    }
};

QTEST_MAIN(TestPromotionsRoutes)
#include "tst_promotions_routes.moc"
