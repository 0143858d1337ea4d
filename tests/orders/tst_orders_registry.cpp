#include "support/whole_app.h"
#include "core/data/seen_queue_storage.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/domain/order_repository.h"
#include "features/phone_orders/domain/phone_order_repository.h"
#include "features/stores/bloc/active_store_cubit.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace velmora;

// The registry as start-up fills it, against the simulator; the socket wanted, as start-up
// does for a session, so a switch's channel follow-up completes.
struct Registry : test_support::WholeApp {
    Registry()
        : WholeApp({.socket = true})
    {
    }
};

class TestOrdersRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entries()
    {
        Registry r;
        QCOMPARE(&r.registry.get<OrderRepository>(), &r.registry.get<OrderRepository>());
        QCOMPARE(&r.registry.get<PhoneOrderRepository>(), &r.registry.get<PhoneOrderRepository>());
        SeenQueueStorage &queue = r.registry.get<SeenQueueStorage>();
        queue.add(QStringLiteral("online:1"));
        QVERIFY(r.registry.get<PreferenceStore>().contains(QString::fromLatin1(SeenQueuePrefs::kKey)));
        const auto a = r.registry.create<OrdersCubit>();
        const auto b = r.registry.create<OrdersCubit>();
        QVERIFY(a.get() != b.get());

        // The factory's holder loads on its real 150 ms timer.
        a->requestRealtimeRefresh();
        QVERIFY(a->hasPendingRefresh());
        QTRY_COMPARE(a->state().stateStatus, StateStatus::success);
        QCOMPARE(a->state().pendingCount(), 4);
    }

    // The holder follows the app-wide store holder: a history page answered after a switch
    // began is not shown, and the next one is the new store's.
    void historyFollowsTheActiveStore()
    {
        Registry r;
        ActiveStoreCubit &stores = r.registry.get<ActiveStoreCubit>();
        QVERIFY(QCoro::waitFor(stores.fetchStores()).isSuccess);
        QCOMPARE(stores.state().active->id, 101);
        const auto cubit = r.registry.create<OrdersCubit>();
        auto page = cubit->fetch(true);
        auto switched = stores.switchStore(*stores.state().findStoreById(qint64(102)));
        QCoro::waitFor(std::move(page));
        QCOMPARE(cubit->state().stateStatus, StateStatus::initial);
        QVERIFY(cubit->state().orders->isEmpty());
        QVERIFY(QCoro::waitFor(std::move(switched)).isSuccess);
        QCoro::waitFor(cubit->fetch(true));
        QCOMPARE(cubit->state().stateStatus, StateStatus::success);
        QVERIFY(!cubit->state().orders->isEmpty());
        for (const OrderSummary &o : *cubit->state().orders)
            QCOMPARE(o.storeName, QStringLiteral("برگرلند شعبه سعادت‌آباد"));
    }
};

QTEST_MAIN(TestOrdersRegistry)
#include "tst_orders_registry.moc"
