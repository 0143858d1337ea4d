// The catalogue in the whole program: the registry as start-up fills it, the root application
// with its main shell and route table, against the simulator. The page comes from the route
// "/products", the form from "/products/form" pushed for its result. Writes pictures of the
// program with the catalogue open, wide and narrow (run it under Xvfb with
// QT_QPA_PLATFORM=xcb to see the real window system's rendering).

#include "support/app_fixture.h"

#include "app/app_window.h"
#include "app/dependencies.h"
#include "app/my_app.h"
#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/network/api_service.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/theme/theme_bloc.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/view/product_form_screen.h"
#include "features/products/view/products_screen.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

struct App {
    owner_sim::Simulator sim;
    QTemporaryDir dir;
    ServiceRegistry registry;
    std::unique_ptr<AppWindow> window;
    QPointer<MyApp> app;

    App()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        test_support::useSimulatorConfig(sim, dir);
        DependencyOptions options = test_support::preferencesIn(dir);
        QCoro::waitFor(initDependencies(registry, options));
        ServiceRegistry *r = &registry;
        if (!registry.isRegistered<StoresRepository>())
            registry.registerLazySingleton<StoresRepository>(
                [r] { return std::make_unique<StoresRepositoryImpl>(r->get<ApiService>()); });
        if (!registry.isRegistered<ActiveStoreCubit>())
            registry.registerLazySingleton<ActiveStoreCubit>(
                [r] { return std::make_unique<ActiveStoreCubit>(r->get<StoresRepository>()); });
        // The guide has its own tests; here it would cover the pictures.
        registry.get<PreferenceStore>().setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
        QCoro::waitFor(registry.get<SecureStore>().write(QString::fromLatin1(TokenStorage::kTokenKey), sim.signIn()));
        registry.get<AuthSession>().setHasToken(true);
    }
    ~App()
    {
        window.reset();
        registry.reset();
    }

    void start(int width, int height)
    {
        window = std::make_unique<AppWindow>();
        window->resize(width, height);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MyApp::Holders holders;
        holders.theme = std::make_unique<ThemeBloc>();
        holders.auth = registry.create<AuthBloc>();
        holders.profile = registry.create<ProfileCubit>();
        holders.activeStore = &registry.get<ActiveStoreCubit>();
        app = new MyApp(std::move(holders), registry, MyAppOptions{});
        window->setRoot(app);
    }
    AppRouter &router() { return app->router(); }
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void grab(const QString &name)
    {
        QDir().mkpath(kScreens);
        QTest::qWait(400); // pictures and the page's fade
        window->grab().save(kScreens + QStringLiteral("/products-app-") + name + QStringLiteral(".png"));
    }
};

} // namespace

class TstProductsApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    // The section opens with a new holder per showing; the form pushed from its add button
    // comes back to the page, which reloads; leaving the page closes its holder.
    void catalogueThroughTheRoutes()
    {
        App a;
        a.start(1400, 860);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), 10000);
        a.router().go(QStringLiteral("/products"));
        QTRY_VERIFY(a.find<ProductsScreen>(QStringLiteral("products-screen")));
        QPointer<ProductsScreen> page = a.find<ProductsScreen>(QStringLiteral("products-screen"));
        QPointer<ProductsCubit> holder = &page->cubit();
        QTRY_VERIFY_WITH_TIMEOUT(a.find<QWidget>(QStringLiteral("product-row-1001")), 5000);
        a.grab(QStringLiteral("wide"));

        QTest::mouseClick(a.find<QWidget>(QStringLiteral("desktop-add-product-button")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products/form"));
        QTRY_VERIFY(a.find<ProductFormScreen>(QStringLiteral("product-form-screen")));
        a.grab(QStringLiteral("form"));
        QTest::mouseClick(a.find<QWidget>(QStringLiteral("product-form-back-button")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products"));
        QCOMPARE(a.find<ProductsScreen>(QStringLiteral("products-screen")), page.data());
        QTRY_VERIFY(!holder->state().categoriesLoading && !holder->state().productsLoading);

        // Editing from the details: the form comes with the product.
        page->openDetails(*holder->state().product(1001));
        QTRY_VERIFY(a.find<QWidget>(QStringLiteral("edit-product-button")));
        QTest::mouseClick(a.find<QWidget>(QStringLiteral("edit-product-button")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products/form"));
        QTRY_VERIFY(a.find<QLineEdit>(QStringLiteral("product-name-field")));
        QCOMPARE(a.find<QLineEdit>(QStringLiteral("product-name-field"))->text(), QStringLiteral("پیتزا مخصوص نارنج"));
        QTest::keyClick(a.find<ProductFormScreen>(QStringLiteral("product-form-screen")), Qt::Key_Escape);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products"));

        // The page's back leads to the orders; its holder goes with it.
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/orders"));
        QTRY_VERIFY(!holder);
    }

    void narrowWindow()
    {
        App a;
        a.start(820, 860);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), 10000);
        a.router().go(QStringLiteral("/products"));
        QTRY_VERIFY_WITH_TIMEOUT(a.find<QWidget>(QStringLiteral("product-row-1001")), 5000);
        QVERIFY(a.find<QWidget>(QStringLiteral("mobile-add-product-button")));
        a.grab(QStringLiteral("narrow"));
    }
};

QTEST_MAIN(TstProductsApp)
#include "tst_products_app.moc"
