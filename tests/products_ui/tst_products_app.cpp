// The catalogue in the whole program: the registry as start-up fills it, the root application
// with its main shell and route table, against the simulator. The page comes from the route
// "/products", the form from "/products/form" pushed for its result. Writes pictures of the
// program with the catalogue open, wide and narrow (run it under Xvfb with
// QT_QPA_PLATFORM=xcb to see the real window system's rendering).

#include "support/whole_app.h"
#include "support/event_waits.h"

#include "core/session/auth_session.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/view/product_form_screen.h"
#include "features/products/view/products_screen.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

struct App : test_support::WholeApp {
    App()
    {
        // The guide has its own tests; here it would cover the pictures.
        registry.get<PreferenceStore>().setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
    }
    // After the pictures and the page's fade.
    void grab(const QString &name) { save(QStringLiteral("products-app-") + name, 400); }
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
        a.start({1400, 860});
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), test_support::kEventWaitMs);
        a.router().go(QStringLiteral("/products"));
        QTRY_VERIFY(a.shown<ProductsScreen>(QStringLiteral("products-screen")));
        QPointer<ProductsScreen> page = a.shown<ProductsScreen>(QStringLiteral("products-screen"));
        QPointer<ProductsCubit> holder = &page->cubit();
        QTRY_VERIFY_WITH_TIMEOUT(a.shown<QWidget>(QStringLiteral("product-row-1001")), test_support::kEventWaitMs);
        a.grab(QStringLiteral("wide"));

        QTest::mouseClick(a.shown<QWidget>(QStringLiteral("desktop-add-product-button")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products/form"));
        QTRY_VERIFY(a.shown<ProductFormScreen>(QStringLiteral("product-form-screen")));
        a.grab(QStringLiteral("form"));
        QTest::mouseClick(a.shown<QWidget>(QStringLiteral("product-form-back-button")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products"));
        QCOMPARE(a.shown<ProductsScreen>(QStringLiteral("products-screen")), page.data());
        QTRY_VERIFY(!holder->state().categoriesLoading && !holder->state().productsLoading);

        // Editing from the details: the form comes with the product.
        page->openDetails(*holder->state().product(1001));
        QTRY_VERIFY(a.shown<QWidget>(QStringLiteral("edit-product-button")));
        QTest::mouseClick(a.shown<QWidget>(QStringLiteral("edit-product-button")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products/form"));
        QTRY_VERIFY(a.shown<QLineEdit>(QStringLiteral("product-name-field")));
        QCOMPARE(a.shown<QLineEdit>(QStringLiteral("product-name-field"))->text(), QStringLiteral("پیتزا مخصوص نارنج"));
        QTest::keyClick(a.shown<ProductFormScreen>(QStringLiteral("product-form-screen")), Qt::Key_Escape);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/products"));

        // The page's back leads to the orders; its holder goes with it.
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/orders"));
        QTRY_VERIFY(!holder);
    }

    void narrowWindow()
    {
        App a;
        a.start({820, 860});
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), test_support::kEventWaitMs);
        a.router().go(QStringLiteral("/products"));
        QTRY_VERIFY_WITH_TIMEOUT(a.shown<QWidget>(QStringLiteral("product-row-1001")), test_support::kEventWaitMs);
        QVERIFY(a.shown<QWidget>(QStringLiteral("mobile-add-product-button")));
        a.grab(QStringLiteral("narrow"));
    }
};

QTEST_MAIN(TstProductsApp)
#include "tst_products_app.moc"
