#include "core/services/realtime/realtime_ui_events.h"

#include <QTest>

#include <stdexcept>

using namespace velmora;

class TestRealtimeUIEvents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lateListenerMissesEarlierEvents()
    {
        RealtimeUIEvents::emit({RealtimeUIEventType::refreshOrders, Json{{"reason", "reconnected"}}});
        QList<RealtimeUIEvent> seen;
        const auto c = connect(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted, this,
                               [&seen](const RealtimeUIEvent &e) { seen.append(e); });
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        RealtimeUIEvents::emit({RealtimeUIEventType::refreshCategories, std::nullopt});
        disconnect(c);
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.front().type == RealtimeUIEventType::refreshCategories);
        QVERIFY(!seen.front().data);
    }

    void everyListenerGetsTheSameEventInOrder()
    {
        QList<const RealtimeUIEvent *> first;
        QList<const RealtimeUIEvent *> second;
        QList<RealtimeUIEventType> order;
        const auto a = connect(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted, this,
                               [&](const RealtimeUIEvent &e) {
                                   first.append(&e);
                                   order.append(e.type);
                               });
        const auto b = connect(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted, this,
                               [&](const RealtimeUIEvent &e) { second.append(&e); });
        const RealtimeUIEvent order1{RealtimeUIEventType::newOrder, Json{{"store_id", 7}, {"source", "app"}}};
        RealtimeUIEvents::emit(order1);
        RealtimeUIEvents::emit({RealtimeUIEventType::openPendingOrders, std::nullopt});
        disconnect(a);
        disconnect(b);
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 2);
        QCOMPARE(first[0], second[0]);
        QCOMPARE(first[0], &order1);
        QCOMPARE(order, (QList<RealtimeUIEventType>{RealtimeUIEventType::newOrder, RealtimeUIEventType::openPendingOrders}));
    }

    void failingListenerDoesNotReachTheSender()
    {
        const auto c = connect(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted, this,
                               [](const RealtimeUIEvent &) { throw std::runtime_error("listener broke"); });
        bool returned = false;
        try {
            RealtimeUIEvents::emit({RealtimeUIEventType::refreshOrders, std::nullopt});
            returned = true;
        } catch (...) {
        }
        disconnect(c);
        QVERIFY(returned);
    }

};

QTEST_GUILESS_MAIN(TestRealtimeUIEvents)
#include "tst_realtime_ui_events.moc"
