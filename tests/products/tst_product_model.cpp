/*
 * Checks how product JSON becomes entities, and the small value types around it, with no server or
 * cache involved. The repository-style path runs a hand-made response through ApiResult and
 * ProductMapper, so a reading error shows up as a failed result with a message; other tests call
 * the readers directly. Most cases are table rows holding JSON as text, which keeps differences
 * such as 20 and 20.0 that a C++ value would lose. Broadly, a malformed product object fails the
 * whole answer, while list entries that are not objects are passed over.
 */
#include "core/network/api_result.h"
#include "features/products/data/product_model.h"

#include <QTest>

using namespace velmora;

namespace {

// A whole product object with every key; rows replace or remove one key.
Json baseProduct() {
  // Other tests rely on these values: the range mixes a text start with a number end, 1320 being
  // 22:00, and the add-on price has a fraction that is cut to 1500.
  return Json::parse(
      R"({"id": 7, "name": "پیتزا", "description": "", "price": 120000, )"
      R"("category": {"id": 1, "name": "پیتزا"}, "unit": {"id": 2, "name": "عدد"}, )"
      R"("image": "http://x/a.png", "pending_image": "", "is_image_pending": false, )"
      R"("is_active": true, "days": [1, 2], "times": [{"start": "09:00", "end": 1320}], )"
      R"("addons": [{"id": 5, "name": "پنیر", "price": 1500.9, "max": 1, "is_active": true}]})");
}

// The answer read the way the repository reads "products".
ApiResult<QList<Product>> readAnswer(const Json &body) {
  // A fixed status of 200 leaves the body as the one thing that decides between success and
  // failure.
  HttpResponse response;
  response.statusCode = 200;
  response.body = body;
  // A body without "products" reads as an empty list. An error raised while mapping comes back as
  // a failed result instead of leaving this function.
  return ApiResult<QList<Product>>::fromResponse(response, [](const Json &b) {
    return ProductMapper::fromJsonList(b.value("products", Json::array()));
  });
}

} // namespace

class TstProductModel : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // One key of a product changed (a JSON text) or removed (""): readable or
  // not.
  void productKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // "" removes the key
    QTest::addColumn<bool>("readable");
    QTest::newRow("description null fails") << "description"
                                            << "null" << false;
    QTest::newRow("description missing fails") << "description"
                                               << "" << false;
    // Parsed as a floating-point number, so it is refused even though its value is whole.
    QTest::newRow("id 20.0 is not an integer") << "id"
                                               << "20.0" << false;
    QTest::newRow("id as text fails") << "id"
                                      << "\"7\"" << false;
    // This is 2^64, one past the largest unsigned 64-bit value, so the parser cannot keep it as an
    // integer.
    QTest::newRow("id above 64 bits fails") << "id"
                                            << "18446744073709551616" << false;
    // Fits an unsigned 64-bit integer but not the signed one an id is stored in; the next row is
    // the largest id that fits.
    QTest::newRow("id 2^63 fails") << "id"
                                   << "9223372036854775808" << false;
    QTest::newRow("id 2^63-1 reads") << "id"
                                     << "9223372036854775807" << true;
    // Stricter than an add-on's price, where a fraction is cut off instead of refused.
    QTest::newRow("price with fraction fails") << "price"
                                               << "1200.5" << false;
    QTest::newRow("price missing fails") << "price"
                                         << "" << false;
    QTest::newRow("category missing fails") << "category"
                                            << "" << false;
    QTest::newRow("category without name fails") << "category"
                                                 << R"({"id": 1})" << false;
    QTest::newRow("unit null fails") << "unit"
                                     << "null" << false;
    QTest::newRow("is_active missing fails") << "is_active"
                                             << "" << false;
    QTest::newRow("is_active as 1 fails") << "is_active"
                                          << "1" << false;
    // The image may be null, while the description above may not.
    QTest::newRow("image null reads") << "image"
                                      << "null" << true;
    QTest::newRow("image a number fails") << "image"
                                          << "3" << false;
    QTest::newRow("pending_image null reads") << "pending_image"
                                              << "null" << true;
    QTest::newRow("days null reads") << "days"
                                     << "null" << true;
    QTest::newRow("days with a text fails") << "days"
                                            << R"([1, "2"])" << false;
    QTest::newRow("days with 2.0 fails") << "days"
                                         << "[2.0]" << false;
    // Reading does not check the range of a day; the product form drops values outside 0 to 6 when
    // it loads.
    QTest::newRow("days outside the week read") << "days"
                                                << "[9]" << true;
    // A text time needs a colon with a number on both sides. "9" has no minutes, and the next
    // row's "x" is not a number.
    QTest::newRow("times start 9 fails")
        << "times"
        << R"([{"start": "9", "end": 600}])" << false;
    QTest::newRow("times start 9:x fails")
        << "times"
        << R"([{"start": "9:x", "end": 600}])" << false;
    // A value that is neither text nor an integer counts as minute 0 instead of failing.
    QTest::newRow("times start true reads")
        << "times"
        << R"([{"start": true, "end": 600}])" << true;
    QTest::newRow("times element not an object fails") << "times"
                                                       << "[600]" << false;
    // max and is_active are the two keys an add-on must have; the row with just those two reads.
    QTest::newRow("addon without max fails")
        << "addons"
        << R"([{"is_active": true}])" << false;
    QTest::newRow("addon without is_active fails")
        << "addons"
        << R"([{"max": 1}])" << false;
    // Fractions in max are cut, but 1e300 is far beyond a 64-bit integer and has to be refused
    // before conversion.
    QTest::newRow("addon max 1e300 fails")
        << "addons"
        << R"([{"max": 1e300, "is_active": true}])" << false;
    QTest::newRow("addon only max and flag reads")
        << "addons"
        << R"([{"max": 2, "is_active": false}])" << true;
    // A wrong container fails; it is not taken for an empty list.
    QTest::newRow("addons an object fails") << "addons"
                                            << R"({"max": 2})" << false;
  }
  void productKeys() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, readable);
    Json product = baseProduct();
    // An empty string is not valid JSON, so it is free to serve as the mark for removing the key.
    if (value.isEmpty())
      product.erase(key.toStdString());
    else
      product[key.toStdString()] = Json::parse(value.toStdString());
    Json body = Json::object();
    body["status"] = 1;
    // An intact product stands ahead of the changed one, so an unreadable row proves that one bad
    // product fails the whole list and is not quietly skipped.
    body["products"] = Json::array({baseProduct(), product});
    const auto result = readAnswer(body);
    QCOMPARE(result.isSuccess, readable);
    // The message is a general one and does not name the key that failed.
    if (!readable)
      QCOMPARE(result.message.value_or(QString()),
               QStringLiteral("خطا در پردازش پاسخ سرور"));
    else
      QCOMPARE(result.data->size(), 2);
  }

  void defaultsOfOptionalKeys() {
    Json product = baseProduct();
    // These six keys may be absent. Those left in place are needed for the product to read.
    for (const char *key : {"image", "pending_image", "is_image_pending",
                            "days", "times", "addons"})
      product.erase(key);
    // Calls the reader directly, without ApiResult, so an error here would surface as an exception
    // and not as a failed result.
    const Product p = ProductMapper::toEntity(ProductModel::fromJson(product));
    QCOMPARE(p.image, QString());
    QCOMPARE(p.pendingImage, QString());
    QVERIFY(!p.isImagePending);
    QVERIFY(p.days.isEmpty());
    QVERIFY(p.times.isEmpty());
    QVERIFY(p.addOns.isEmpty());
    QCOMPARE(p.category, (Category{1, QStringLiteral("پیتزا")}));
    QCOMPARE(p.unit, (Unit{2, QStringLiteral("عدد")}));
  }

  void timeValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("minutes");
    QTest::newRow("08:30") << "\"08:30\"" << qint64(510);
    // Digits need no padding: 8 * 60 + 5 = 485.
    QTest::newRow("8:5") << "\"8:5\"" << qint64(485);
    // The first two pieces count, 10 * 60 + 15 = 615; the seconds are dropped without rounding.
    QTest::newRow("extra pieces ignored") << "\"10:15:59\"" << qint64(615);
    QTest::newRow("integer") << "1320" << qint64(1320);
    QTest::newRow("true") << "true" << qint64(0);
    QTest::newRow("null") << "null" << qint64(0);
    // A fractional number is not cut to 600 but falls back to 0, unlike the fractions in add-ons.
    QTest::newRow("fraction") << "600.5" << qint64(0);
  }
  void timeValues() {
    QFETCH(QString, value);
    QFETCH(qint64, minutes);
    Json range = Json::object();
    range["start"] = Json::parse(value.toStdString());
    // A valid plain end, so the start is the one value under test.
    range["end"] = 1440;
    QCOMPARE(activityTimeFromJson(range)->start, minutes);
  }

  void labels_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QString>("label");
    // 510 is 8 hours and 30 minutes, and both parts are padded to two digits.
    QTest::newRow("morning") << qint64(510) << qint64(840) << "08:30 - 14:00";
    QTest::newRow("midnight") << qint64(0) << qint64(5) << "00:00 - 00:05";
    // 1440 / 60 gives 24, which is kept, so a range ending at midnight does not look as if it
    // ended at 00:00.
    QTest::newRow("not wrapped")
        << qint64(540) << qint64(1440) << "09:00 - 24:00";
  }
  void labels() {
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QString, label);
    QCOMPARE(makeActivityTime(start, end)->label(), label);
  }

  void addOnFractionsAndDefaults() {
    // Fractions are cut, not rounded: 9.7 becomes 9, 1500.9 becomes 1500 and 2.2 becomes 2.
    const AddOnModel cut = AddOnModel::fromJson(Json::parse(
        R"({"id": 9.7, "price": 1500.9, "max": 2.2, "is_active": true})"));
    QCOMPARE(cut.id, qint64(9));
    QCOMPARE(cut.price, qint64(1500));
    QCOMPARE(cut.max, qint64(2));
    const AddOnModel bare =
        AddOnModel::fromJson(Json::parse(R"({"max": 2, "is_active": false})"));
    // The cast compares the entity part of the model: a missing id and price read as 0 and a
    // missing name as an empty string.
    QCOMPARE(static_cast<const AddOnEntity &>(bare),
             (AddOnEntity{0, QString(), 0, 2, false}));
    // Comparing the dumped text also fixes the order of the keys, and shows that the absent name
    // is written out as an empty string.
    QCOMPARE(
        QString::fromStdString(cut.toJson().dump()),
        QStringLiteral(
            R"({"id":9,"name":"","price":1500,"max":2,"is_active":true})"));
  }

  void listSkipsNonObjects() {
    Json body = Json::object();
    // Of the five entries one is an object. The number, null, text and inner array are skipped
    // without failing the answer, and the body needs no "status" key.
    body["products"] =
        Json::array({3, baseProduct(), nullptr, "x", Json::array()});
    const auto result = readAnswer(body);
    QVERIFY(result.isSuccess);
    QCOMPARE(result.data->size(), 1);
    const Product &p = result.data->first();
    QCOMPARE(p.times.size(), 1);
    // Text "09:00" and number 1320 end up in the same form, minutes, before the label is made.
    QCOMPARE(p.times.first()->label(), QStringLiteral("09:00 - 22:00"));
    QCOMPARE(p.addOns.first().price, qint64(1500));
  }

  void copyWithKeepsTheRest() {
    const Product p =
        ProductMapper::toEntity(ProductModel::fromJson(baseProduct()));
    // Arguments go by position and the third is the price; std::nullopt keeps the old value.
    const Product priced = p.copyWith(std::nullopt, std::nullopt, 99000);
    QCOMPARE(priced.price, qint64(99000));
    // Putting the old price back lets one comparison cover the whole product, so a field lost by
    // copyWith shows without being listed here.
    Product back = priced;
    back.price = p.price;
    QCOMPARE(back, p); // same add-ons, same range records, same availability
    QVERIFY(priced.times.first() == p.times.first());
  }

  void weekDays() {
    // Valid values run from 0 to 6; 7 and -1, just outside, give no day.
    QCOMPARE(weekDayFromValue(6),
             std::optional<WeekDayEnum>(WeekDayEnum::saturday));
    QCOMPARE(weekDayLabel(WeekDayEnum::saturday), QStringLiteral("شنبه"));
    QCOMPARE(weekDayLabel(WeekDayEnum::tuesday),
             QStringLiteral("سه\u200cشنبه"));
    QVERIFY(!weekDayFromValue(7));
    QVERIFY(!weekDayFromValue(-1));
    // This text is what goes to the server, so it must not follow a renamed enum value.
    QCOMPARE(wireText(ProductStatusAction::deactivateToday),
             QStringLiteral("deactivate_today"));
  }
};

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TstProductModel)
#include "tst_product_model.moc"
