// RealtimeEvent.fromMap: names and their types, "data" as an object or as a JSON text, and the
// frames it refuses.

#include "core/services/realtime/realtime_event.h"
#include "core/utils/error_info.h"

#include <QTest>

using namespace velmora;

namespace {
// The text as a JSON string value: how a frame carries "data" as a JSON text.
QString asJsonText(const QString &text)
{
    // dump() adds the outer quotes and escapes the inner ones: {"id":5} becomes "{\"id\":5}",
    // ready to be put after "data": in a frame.
    return QString::fromStdString(Json(text.toStdString()).dump());
}
} // namespace

// Lets the enum be stored in a test column and fetched again. The macro has to stand outside any
// namespace, hence the full type name.
Q_DECLARE_METATYPE(velmora::RealtimeEventType)

class TstRealtimeEvent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frameNames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<RealtimeEventType>("type");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<bool>("newOrder");
        QTest::newRow("new_order") << "new_order" << RealtimeEventType::newOrder << "newOrder" << true;
        QTest::newRow("order.placed") << "order.placed" << RealtimeEventType::orderPlaced << "orderPlaced" << true;
        QTest::newRow("phone order") << "owner.phone-order.placed" << RealtimeEventType::phoneOrderPlaced
                                     << "phoneOrderPlaced" << true;
        // Counts as a new order just like the placed events. The status, change, courier and
        // fulfillment rows below do not.
        QTest::newRow("order.confirm") << "order.confirm" << RealtimeEventType::orderConfirm << "orderConfirm" << true;
        QTest::newRow("status") << "order.status.updated" << RealtimeEventType::orderStatusUpdated
                                << "orderStatusUpdated" << false;
        QTest::newRow("changed") << "owner.order.changed" << RealtimeEventType::orderChanged << "orderChanged" << false;
        QTest::newRow("courier") << "order.courier.changed" << RealtimeEventType::orderCourierChanged
                                 << "orderCourierChanged" << false;
        QTest::newRow("fulfillment") << "order.courier.fulfillment.updated"
                                     << RealtimeEventType::orderFulfillmentUpdated << "orderFulfillmentUpdated" << false;
    }
    void frameNames()
    {
        QFETCH(QString, frame);
        QFETCH(RealtimeEventType, type);
        QFETCH(QString, valueName);
        QFETCH(bool, newOrder);
        Json map = Json::object();
        map["event"] = toStd(frame);
        // A C++ string literal, so the member holds a JSON text and not an object. The comparison
        // at the end therefore also proves that the text was decoded.
        map["data"] = R"({"id":5})";
        const RealtimeEvent event = RealtimeEvent::fromMap(map);
        QCOMPARE(event.type, type);
        QCOMPARE(realtimeEventTypeName(event.type), valueName);
        QCOMPARE(isNewOrderEvent(event.type), newOrder);
        QVERIFY(event.data == Json::parse(R"({"id":5})"));
    }

    void connectionRestoredHasNoFrame()
    {
        QCOMPARE(realtimeEventTypeName(RealtimeEventType::connectionRestored), QStringLiteral("connectionRestored"));
        // The realtime core raises this event itself after a reconnection. As the lookup finds no
        // type for the name, no server frame can be taken for it.
        QVERIFY(!realtimeEventTypeForFrame(QStringLiteral("connectionRestored")));
        QVERIFY(!isNewOrderEvent(RealtimeEventType::connectionRestored));
    }

    void data_data()
    {
        QTest::addColumn<QString>("frame");
        // Holds the expected data as JSON. It is parsed before comparing, so spacing and the order
        // of keys do not matter.
        QTest::addColumn<QString>("data");
        // The store_id stays the text "12". Turning it into an integer is left to the core, not
        // done by fromMap.
        QTest::newRow("object") << R"({"event":"order.placed","data":{"id":5,"store_id":"12"}})" << R"({"id":5,"store_id":"12"})";
        QTest::newRow("JSON text") << QStringLiteral(R"({"event":"order.placed","data":)") + asJsonText(R"({"id":5,"store_id":"12"})") + QLatin1Char('}')
                                   << R"({"id":5,"store_id":"12"})";
        // Valid JSON is not enough: the decoded text must be an object. Unusable data gives an
        // empty object and no exception, unlike an unusable name in refused().
        QTest::newRow("text of a list") << R"({"event":"order.placed","data":"[1,2]"})" << "{}";
        QTest::newRow("text that is no JSON") << R"({"event":"order.placed","data":"id=5 no json"})" << "{}";
        QTest::newRow("number") << R"({"event":"order.placed","data":7})" << "{}";
        // The object inside the list is not unwrapped.
        QTest::newRow("list") << R"({"event":"order.placed","data":[{"id":5}]})" << "{}";
        QTest::newRow("no data") << R"({"event":"order.placed"})" << "{}";
        // "type" is read as the name when there is no "event" member.
        QTest::newRow("type instead of event") << R"({"type":"owner.order.changed","data":{"id":1}})" << R"({"id":1})";
    }
    void data()
    {
        QFETCH(QString, frame);
        QFETCH(QString, data);
        const RealtimeEvent event = RealtimeEvent::fromMap(Json::parse(frame.toStdString()));
        QVERIFY2(event.data == Json::parse(data.toStdString()), event.data.dump().c_str());
        // Whatever the frame carried, receivers can look up members by key without checking for
        // null or a list first.
        QVERIFY(event.data.is_object());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown name") << R"({"event":"order.deleted","data":{}})" << "Unknown event type: order.deleted";
        QTest::newRow("name not a text") << R"({"event":5,"data":{}})" << "Realtime event without a name";
        // The fallback to "type" depends on "event" being absent, not on its being usable: a null
        // "event" is refused although "type" holds a known name.
        QTest::newRow("event not a text, type is") << R"({"event":null,"type":"order.placed"})"
                                                   << "Realtime event without a name";
        QTest::newRow("no name") << R"({"data":{}})" << "Realtime event without a name";
        // Frames of the socket protocol get no special treatment here; they fail like any other
        // unknown name, with that name in the message.
        QTest::newRow("pusher frame") << R"({"event":"pusher:ping"})" << "Unknown event type: pusher:ping";
    }
    void refused()
    {
        QFETCH(QString, frame);
        QFETCH(QString, error);
        // Stays empty when nothing is thrown. Each row expects a non-empty message, so a frame
        // that is accepted by mistake fails the comparison.
        QString thrown;
        try {
            (void)RealtimeEvent::fromMap(Json::parse(frame.toStdString()));
        } catch (const AppError &e) {
            // Only AppError is caught. An exception of another type would leave the test function
            // and fail it, so the kind of error is checked along with its text.
            thrown = e.text();
        }
        QCOMPARE(thrown, error);
    }
};

QTEST_GUILESS_MAIN(TstRealtimeEvent)
#include "tst_realtime_event.moc"
