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

    void failingListenerDoesNotStopTheOnesAfterIt_data()
    {
        QTest::addColumn<bool>("standardException");
        QTest::newRow("std::exception") << true;
        QTest::newRow("anything else") << false;
    }
    void failingListenerDoesNotStopTheOnesAfterIt()
    {
        QFETCH(bool, standardException);
        QObject context;
        int firstCalls = 0;
        QList<RealtimeUIEvent> second;
        RealtimeUIEvents::listen(&context, [&firstCalls, standardException](const RealtimeUIEvent &) {
            ++firstCalls;
            if (standardException)
                throw std::runtime_error("listener broke");
            throw 42;
        });
        RealtimeUIEvents::listen(&context, [&second](const RealtimeUIEvent &e) { second.append(e); });

        QTest::ignoreMessage(QtWarningMsg, standardException ? "UI event listener failed: listener broke"
                                                             : "UI event listener failed: Unknown error");
        QTest::ignoreMessage(QtWarningMsg, standardException ? "UI event listener failed: listener broke"
                                                             : "UI event listener failed: Unknown error");
        const RealtimeUIEvent first{RealtimeUIEventType::newOrder, Json{{"store_id", 7}}};
        RealtimeUIEvents::emit(first);
        RealtimeUIEvents::emit({RealtimeUIEventType::refreshOrders, std::nullopt});

        QCOMPARE(firstCalls, 2);
        QCOMPARE(second.size(), 2);
        QCOMPARE(second[0], first);
        QVERIFY(second[1].type == RealtimeUIEventType::refreshOrders);
    }

    void listenerEndsWithItsContext()
    {
        int calls = 0;
        {
            QObject context;
            RealtimeUIEvents::listen(&context, [&calls](const RealtimeUIEvent &) { ++calls; });
            RealtimeUIEvents::emit({RealtimeUIEventType::refreshCategories, std::nullopt});
        }
        RealtimeUIEvents::emit({RealtimeUIEventType::refreshCategories, std::nullopt});
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestRealtimeUIEvents)
#include "tst_realtime_ui_events.moc"
