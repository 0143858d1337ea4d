/*
 * Checks how a delivery coverage is read from the platform's JSON, how the save body is written,
 * and how zone colours and the number fields of the zone sheet are interpreted. Reading is lenient
 * in some places and strict in others: unknown types, odd flags and stray list items fall back or
 * are dropped, while a wrongly typed number or a missing id refuses the whole coverage with an
 * exception. Most tests are tables, with one row for each form of input.
 */
#include "features/stores/data/delivery_coverage_model.h"
#include "features/stores/domain/delivery_coverage_texts.h"
#include "features/stores/domain/zone_settings_validation.h"

#include <QPointF>
#include <QTest>

#include <stdexcept>

using namespace velmora;

namespace {

DeliveryCoverage read(const QByteArray &json)
{
    return DeliveryCoverageModel::fromJson(Json::parse(json.toStdString()));
}

// Counts std::invalid_argument alone as a refusal. Another exception type leaves this function and
// fails the test instead of passing as a refusal.
bool unreadable(const QByteArray &json)
{
    try {
        (void)read(json);
    } catch (const std::invalid_argument &) {
        return true;
    }
    return false;
}

} // namespace

class TestDeliveryCoverageModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheType_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("zone");
        QTest::newRow("zone") << QByteArray(R"({"store_id": 1, "coverage_type": "zone"})") << true;
        QTest::newRow("radius") << QByteArray(R"({"store_id": 1, "coverage_type": "radius"})") << false;
        // The text has to match "zone" in full; other values, a number or a missing field read as
        // radius.
        QTest::newRow("other text") << QByteArray(R"({"store_id": 1, "coverage_type": "zones"})") << false;
        QTest::newRow("number") << QByteArray(R"({"store_id": 1, "coverage_type": 2})") << false;
        QTest::newRow("missing") << QByteArray(R"({"store_id": 1})") << false;
    }
    void readsTheType()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, zone);
        QCOMPARE(read(json).type, zone ? DeliveryCoverageType::zone : DeliveryCoverageType::radius);
    }

    void readsDefaults()
    {
        // Fractions are cut, not rounded: 7.8 gives store 7. The 3 in the zones is not an object
        // and is dropped, which leaves the zone with id 4.
        const DeliveryCoverage c = read(R"({"store_id": 7.8, "city": "تهران", "zones": [3, {"id": 4}]})");
        QCOMPARE(c.storeId, 7);
        QCOMPARE(c.radius, std::nullopt);
        QCOMPARE(c.name, std::nullopt); // the city is not an object
        QCOMPARE(c.minEnabledZones, 1);
        QCOMPARE(c.zones.size(), 1);
        const DeliveryZone &z = c.zones[0];
        QCOMPARE(z.id, 4);
        QCOMPARE(z.name, QString());
        QCOMPARE(z.enabled, false);
        QCOMPARE(z.color, std::nullopt);
        QCOMPARE(z.priority, 0);
        QCOMPARE(z.deliveryFee, std::nullopt);
        QCOMPARE(z.isRequiredForDelivery, false);
        QVERIFY(z.polygon.isEmpty());

        // The same cut applies to the radius, 2500.9 giving 2500, and here the city is an object,
        // so its name is read.
        const DeliveryCoverage named = read(R"({"store_id": 1, "radius": 2500.9, "min_enabled_zones": 3,
            "city": {"name": "شیراز"}})");
        QCOMPARE(named.radius, std::optional<qint64>(2500));
        QCOMPARE(named.name, std::optional<QString>(QStringLiteral("شیراز")));
        QCOMPARE(named.minEnabledZones, 3);
    }

    void readsFlags_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        // Text is not converted, so "1" is off although the number 1 is on.
        QTest::newRow("text 1") << QByteArray(R"("1")") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void readsFlags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        // Puts the value into both flags of one zone, so they are held to the same reading.
        const DeliveryCoverage c = read(R"({"store_id": 1, "zones": [{"id": 1, "enabled": )" + value
                                        + R"(, "is_required_for_delivery": )" + value + "}]}");
        QCOMPARE(c.zones[0].enabled, on);
        QCOMPARE(c.zones[0].isRequiredForDelivery, on);
    }

    void readsPolygons_data()
    {
        // The points expected, as (latitude, longitude).
        QTest::addColumn<QByteArray>("polygon");
        // QPointF serves as a plain pair here: x holds the latitude and y the longitude.
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("pairs") << QByteArray("[[35.7, 51.4], [35.8, 51.5], [35.9, 51.3]]")
                               << QList<QPointF>{{35.7, 51.4}, {35.8, 51.5}, {35.9, 51.3}};
        QTest::newRow("objects with lon") << QByteArray(R"([{"lat": 35.7, "lon": 51.4}, {"lat": 35.8, "lng": 51.5}])")
                                          << QList<QPointF>{{35.7, 51.4}, {35.8, 51.5}};
        // A null "lng" counts as missing, so "lon" is looked at next.
        QTest::newRow("lng null falls back to lon") << QByteArray(R"([{"lat": 35.7, "lng": null, "lon": 51.4}])")
                                                    << QList<QPointF>{{35.7, 51.4}};
        // A list with one number is dropped as a point, and a third number such as the 1200 is
        // ignored.
        QTest::newRow("short pair dropped") << QByteArray("[[35.7], [35.8, 51.4, 1200]]") << QList<QPointF>{{35.8, 51.4}};
        QTest::newRow("other items dropped") << QByteArray(R"([3, "x", null, [35.7, 51.4]])") << QList<QPointF>{{35.7, 51.4}};
        // A polygon that is not a list gives no points and is no error, even when it looks like a
        // point itself.
        QTest::newRow("not a list") << QByteArray(R"({"lat": 35.7, "lng": 51.4})") << QList<QPointF>{};
    }
    void readsPolygons()
    {
        QFETCH(QByteArray, polygon);
        QFETCH(QList<QPointF>, points);
        const DeliveryCoverage c = read(R"({"store_id": 1, "zones": [{"id": 1, "polygon": )" + polygon + "}]}");
        // Compared first, so that the loop does not index past a shorter polygon.
        QCOMPARE(c.zones[0].polygon.size(), points.size());
        for (int i = 0; i < points.size(); ++i) {
            QCOMPARE(c.zones[0].polygon[i].lat, points[i].x());
            QCOMPARE(c.zones[0].polygon[i].lng, points[i].y());
        }
    }

    void bothPolygonFormsReadAlike()
    {
        const DeliveryCoverage a = read(R"({"store_id": 1, "zones": [{"id": 1, "polygon": [[35.7, 51.4], [35.71, 51.42]]}]})");
        const DeliveryCoverage b = read(
            R"({"store_id": 1, "zones": [{"id": 1, "polygon": [{"lat": 35.7, "lon": 51.4}, {"lat": 35.71, "lng": 51.42}]}]})");
        // The two forms must give equal points, so code after the reading need not know which one
        // was sent.
        QCOMPARE(a.zones[0].polygon, b.zones[0].polygon);
    }

    void refusesWrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no store id") << QByteArray(R"({"coverage_type": "zone"})");
        QTest::newRow("store id as text") << QByteArray(R"({"store_id": "1"})");
        QTest::newRow("radius as text") << QByteArray(R"({"store_id": 1, "radius": "500"})");
        QTest::newRow("zone without id") << QByteArray(R"({"store_id": 1, "zones": [{"name": "x"}]})");
        QTest::newRow("fee as text") << QByteArray(R"({"store_id": 1, "zones": [{"id": 1, "delivery_fee": "5000"}]})");
        // Text inside a pair refuses the whole coverage, while a pair that is too short only loses
        // that point.
        QTest::newRow("coordinate as text") << QByteArray(R"({"store_id": 1, "zones": [{"id": 1, "polygon": [["35.7", 51.4]]}]})");
        // An object without a longitude is refused too, unlike the list with a single number.
        QTest::newRow("missing longitude") << QByteArray(R"({"store_id": 1, "zones": [{"id": 1, "polygon": [{"lat": 35.7}]}]})");
    }
    void refusesWrongTypes()
    {
        QFETCH(QByteArray, json);
        QVERIFY(unreadable(json));
    }

    void writesTheSaveBody()
    {
        DeliveryCoverage c;
        c.storeId = 101;
        c.type = DeliveryCoverageType::zone;
        c.name = QStringLiteral("تهران");
        // The values go by position: id, name, enabled, colour, priority, fee, minimum order,
        // minutes, required, polygon. A field moved in the struct would shift them.
        c.zones.append({11, QStringLiteral("ونک"), true, QStringLiteral("#4CAF50"), 1, 25000, std::nullopt, 35, true,
                        {{35.7, 51.4}}});
        c.zones.append({12, QStringLiteral("یوسف‌آباد"), false, std::nullopt, 2, std::nullopt, 200000, std::nullopt, false, {}});
        const Json body = DeliveryCoverageModel::updateBody(c);
        // The body holds what can be edited: the id goes out as "zone_id", unset values as null,
        // and the name, colour, priority, required flag and polygon are left out.
        const Json expected = Json::parse(R"({"coverage_type": "zone", "radius": null, "zones": [
            {"zone_id": 11, "enabled": true, "delivery_fee": 25000, "minimum_order_amount": null, "estimated_delivery_minutes": 35},
            {"zone_id": 12, "enabled": false, "delivery_fee": null, "minimum_order_amount": 200000, "estimated_delivery_minutes": null}]})");
        QVERIFY2(body == expected, body.dump().c_str());
        c.type = DeliveryCoverageType::radius;
        // Zero is a radius that is set, so it must be sent as 0 and not as null.
        c.radius = 0;
        QVERIFY(DeliveryCoverageModel::updateBody(c)["coverage_type"] == "radius");
        QVERIFY(DeliveryCoverageModel::updateBody(c)["radius"] == 0);
    }

    void readsZoneColours_data()
    {
        QTest::addColumn<QString>("text"); // "<none>" = no colour
        QTest::addColumn<uint>("argb");
        // Six digits carry no alpha, so FF is put in front: 1E88E5 becomes FF1E88E5.
        QTest::newRow("hash and six digits") << QStringLiteral("#1E88E5") << 0xFF1E88E5u;
        QTest::newRow("six digits") << QStringLiteral("FF9800") << 0xFFFF9800u;
        // With eight digits the first two are the alpha, here 80, and are kept.
        QTest::newRow("eight digits keep alpha") << QStringLiteral("801E88E5") << 0x801E88E5u;
        QTest::newRow("lower case") << QStringLiteral("#4caf50") << 0xFF4CAF50u;
        // Text that cannot be read, empty text and no colour share one opaque fallback.
        QTest::newRow("not hexadecimal") << QStringLiteral("#GREENS") << 0xFFFD5E63u;
        QTest::newRow("empty") << QString() << 0xFFFD5E63u;
        QTest::newRow("none") << QStringLiteral("<none>") << 0xFFFD5E63u;
        // Short texts read as numbers with a transparent alpha, as they read on the platform.
        QTest::newRow("three digits") << QStringLiteral("#FFF") << 0x00000FFFu;
    }
    void readsZoneColours()
    {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        const std::optional<QString> color = text == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(text);
        QCOMPARE(deliveryZoneColor(color), argb);
    }

    // The number fields of the zone sheet.
    void checksZoneFields_data()
    {
        // An index into the array of fields in the test, so the two orders must stay the same.
        QTest::addColumn<int>("field"); // 0 fee, 1 minimum order, 2 minutes
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // empty = none
        const QString fee = coverage_texts::kFeeLabel;
        // Spaces alone count as empty. The fee is required, so the message is its label with the
        // suffix, while the two optional fields below accept empty text.
        QTest::newRow("fee empty") << 0 << QStringLiteral("  ") << fee + coverage_texts::kFieldRequiredSuffix;
        QTest::newRow("fee negative") << 0 << QStringLiteral("-5") << coverage_texts::kInvalidNumber;
        QTest::newRow("fee fractional") << 0 << QStringLiteral("12.5") << coverage_texts::kInvalidNumber;
        QTest::newRow("fee persian digits") << 0 << QStringLiteral("۲۵۰۰۰") << QString();
        QTest::newRow("fee zero") << 0 << QStringLiteral("0") << QString();
        QTest::newRow("minimum empty") << 1 << QString() << QString();
        QTest::newRow("minimum letters") << 1 << QStringLiteral("abc") << coverage_texts::kInvalidNumber;
        QTest::newRow("minutes 0") << 2 << QStringLiteral("0") << QStringLiteral("حداقل مقدار 1 است");
        // Letters in the minutes give the message about the minimum, not the one about an invalid
        // number that the minimum order gives.
        QTest::newRow("minutes letters") << 2 << QStringLiteral("ده") << QStringLiteral("حداقل مقدار 1 است");
        QTest::newRow("minutes 1") << 2 << QStringLiteral("1") << QString();
        QTest::newRow("minutes 1440") << 2 << QStringLiteral("1440") << QString();
        // Both ends of the range are allowed: 1 and 1440 pass, 0 and 1441 do not.
        QTest::newRow("minutes 1441") << 2 << QStringLiteral("1441") << QStringLiteral("حداکثر مقدار 1440 است");
        QTest::newRow("minutes empty") << 2 << QString() << QString();
    }
    void checksZoneFields()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        // For each field: the label, whether it is required, the smallest value and the largest,
        // if there is one.
        const ZoneNumberField fields[] = {
            {coverage_texts::kFeeLabel, true, 0, std::nullopt},
            {coverage_texts::kMinimumLabel, false, 0, std::nullopt},
            {coverage_texts::kMinutesLabel, false, 1, 1440},
        };
        const auto got = zoneNumberFieldError(fields[field], text);
        // No error and an empty message compare as equal, which lets the table use empty text for
        // valid input.
        QCOMPARE(got.value_or(QString()), error);
    }

    void readsZoneFieldValues()
    {
        // Spaces around the number are ignored and Persian digits are read as 120.
        QCOMPARE(zoneNumberValue(QStringLiteral(" ۱۲۰ ")), std::optional<qint64>(120));
        QCOMPARE(zoneNumberValue(QString()), std::nullopt);
        // A typed fraction gives no value, whereas a fraction in the platform's JSON is cut to a
        // whole number.
        QCOMPARE(zoneNumberValue(QStringLiteral("12.5")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryCoverageModel)
#include "tst_delivery_coverage_model.moc"
