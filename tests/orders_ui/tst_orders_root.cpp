// The root's way into the orders page: a new order opened at once (a banner click) goes to
// "/orders" and, 300 ms later, asks the page for today's pending orders.

#include "support/whole_app.h"
#include "support/event_waits.h"

#include "app/app_window.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "core/async/fire_and_forget.h"
#include "core/platform/secure_store.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/services/order_banner/windows_order_banner.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/view/orders_screen.h"
#include "ui/router/app_router.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

class TestOrdersRoot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingPendingOrdersDirectly()
    {
        ModalSurface::setAnimationsEnabled(false);
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        QTemporaryDir dir;
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        test_support::useSimulatorConfig(sim, dir);
        WindowsOrderBanner::attachChannel(nullptr);
        ServiceRegistry registry;
        auto window = std::make_unique<AppWindow>();
        StartupOptions options = test_support::savedSessionStartup(sim);
        window->resize(1100, 720);
        auto startup = std::make_unique<Startup>(*window, registry, std::move(options));
        QCoro::waitFor(startup->run());
        auto *app = qobject_cast<MyApp *>(window->root());
        QVERIFY(app);
        QTRY_VERIFY_WITH_TIMEOUT(app->router().location() == QLatin1String("/orders")
                                     && window->findChild<OrdersScreen *>(QStringLiteral("orders-screen")), test_support::kEventWaitMs);
        auto *page = window->findChild<OrdersScreen *>(QStringLiteral("orders-screen"));
        QTRY_COMPARE_WITH_TIMEOUT(page->gate(), OrdersScreen::Gate::orders, test_support::kEventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChildren<QWidget *>(QStringLiteral("order-card-48301")).isEmpty(), test_support::kEventWaitMs);
        QTest::qWait(300);
        // The orders page inside the program's own frame, wide and narrow.
        QDir().mkpath(QStringLiteral(VELMORA_SCREENS_DIR));
        window->grab().save(QStringLiteral(VELMORA_SCREENS_DIR "/orders-app-wide.png"));
        window->resize(820, 720);
        QTest::qWait(300);
        window->grab().save(QStringLiteral(VELMORA_SCREENS_DIR "/orders-app-narrow.png"));
        window->resize(1100, 720);
        page->setCurrentTab(1);
        QTest::qWait(400);

        auto pendingGetsSince = [&sim](const QDateTime &from) {
            int n = 0;
            for (const auto &r : sim.requestLog())
                if (r.method == "GET" && r.path == QLatin1String("/api/owner/v4/orders/today/pending") && r.time >= from)
                    ++n;
            return n;
        };
        // The page's own loads are over: one still on its way when the page is asked would
        // answer for it, sent before the page was asked.
        QPointer<OrdersCubit> cubit = page->cubit();
        QVERIFY(cubit);
        QTRY_VERIFY(!cubit->hasPendingRefresh() && cubit->state().stateStatus == StateStatus::success);
        // When the page is asked, and what it asks the server after that.
        QDateTime asked;
        QObject context;
        RealtimeUIEvents::listen(&context, [&asked](const RealtimeUIEvent &e) {
            if (e.type == RealtimeUIEventType::openPendingOrders)
                asked = QDateTime::currentDateTime();
        });
        const QDateTime start = QDateTime::currentDateTime();
        fireAndForget(app->handleNewOrderUI(Json{{"store_id", 101}}, true), QStringLiteral("test.open-pending"));
        QTRY_VERIFY(asked.isValid());
        QVERIFY(start.msecsTo(asked) >= 300);
        QTRY_VERIFY(pendingGetsSince(asked) >= 1);
        QTest::qWait(300);
        page = window->findChild<OrdersScreen *>(QStringLiteral("orders-screen"));
        QVERIFY(page);
        QCOMPARE(page->currentTab(), 0);
        QVERIFY(!page->newOrderDialogOpen());
        QVERIFY(ModalSurface::openSurfaces(window.get()).isEmpty());
        // The page asks once; a refresh still waiting from the page's own start may add one.
        QVERIFY(pendingGetsSince(asked) <= 2);

        window.reset();
        startup.reset();
        registry.reset();
    }
};

QTEST_MAIN(TestOrdersRoot)
#include "tst_orders_root.moc"
