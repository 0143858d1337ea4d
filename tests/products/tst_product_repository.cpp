/*
 * Runs the product repository against a simulated server and checks two sides of each call: the
 * result the caller gets and the requests the simulator logged. Each test builds its own
 * ProductsFixture, which holds the repository, the simulator, the cache with its stored
 * preferences, and a clock the test moves by hand. An answer prepared with answerNextV4 must be
 * set before the call that is to receive it; otherwise the simulator answers from its own data.
 * QCoro::waitFor runs a call to its end, while test::start leaves it running so that something can
 * happen between request and answer.
 */
#include "product_test_support.h"

#include "features/products/data/product_model.h"
#include "support/task_outcome.h"

#include <QCoro/QCoroTask>

#include <QImage>

using namespace products_test;

namespace {

// Both texts can follow from the same lost connection: which one the caller sees depends on the
// method called, as offlineTexts spells out.
const QString kNoConnection = QStringLiteral("عدم دسترسی به اینترنت یا سرور");
const QString kGeneric = QStringLiteral("خطایی رخ داده است");

// A request for the worked example: sold every day, 10:00 to 15:00, one add-on,
// no new image.
ProductRequest workedExample() {
  ProductRequest r;
  r.name = QStringLiteral("پیتزا مخصوص");
  r.price = 390000;
  r.status = true;
  r.categoryId = 1;
  r.unitId = 1;
  r.description = QStringLiteral("با پنیر");
  // The whole week leaves no select_days[] field in the form, as the name list in
  // workedExampleForm shows. A single day, as in formEdges, does send one.
  r.selectDays = normalisedSelectDays({0, 1, 2, 3, 4, 5, 6});
  // Times are minutes since midnight: 10 * 60 = 600 and 15 * 60 = 900.
  r.times = {makeActivityTime(600, 900)};
  AddOnModel addOn;
  // The cast assigns the AddOnEntity part of the model and leaves anything AddOnModel adds at its
  // default.
  static_cast<AddOnEntity &>(addOn) =
      AddOnEntity{501, QStringLiteral("پنیر اضافه"), 45000, 1, true};
  r.addons = {addOn};
  return r;
}

} // namespace

// Qt Test runs the private slots one by one and feeds a slot from the one with the same name plus
// _data, so the two names of a pair must be changed together.
class TstProductRepository : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // The list query, as the simulator received it: bare names, the search
  // form-encoded and untrimmed.
  void listQueries_data() {
    // A marker text is needed because an absent search and an empty one are different inputs, and
    // listQueries turns the marker into nullopt.
    QTest::addColumn<QString>("search");  // "<none>" = absent
    QTest::addColumn<qint64>("category"); // 0 = none
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("found");
    // Without a value the parameter stays in the query as a bare name, with no equals sign.
    QTest::newRow("nothing")
        << "<none>" << qint64(0) << false << "category_id&search" << 5;
    QTest::newRow("category 1")
        << "<none>" << qint64(1) << false << "category_id=1&search" << 1;
    QTest::newRow("deleted")
        << "<none>" << qint64(0) << true << "category_id&search&deleted=1" << 1;
    // The spaces at both ends become a plus each, and every Persian letter becomes its two UTF-8
    // bytes, so the first letter reads %D9%BE. The search still finds its one product.
    QTest::newRow("space as plus, untrimmed")
        << " پیتزا " << qint64(0) << false
        << "category_id&search=+%D9%BE%DB%8C%D8%AA%D8%B2%D8%A7+" << 1;
    // A literal plus has to go out as %2B, since a bare one means a space, and the ampersand as
    // %26, since a bare one would start the next parameter.
    QTest::newRow("plus and ampersand escaped")
        << "a+b&c" << qint64(0) << false << "category_id&search=a%2Bb%26c" << 0;
  }
  void listQueries() {
    QFETCH(QString, search);
    QFETCH(qint64, category);
    QFETCH(bool, deleted);
    QFETCH(QString, query);
    QFETCH(int, found);
    ProductsFixture f;
    const std::optional<QString> s = search == QLatin1String("<none>")
                                         ? std::nullopt
                                         : std::optional<QString>(search);
    // The deleted list takes no category, so the category column counts just for the other branch,
    // where 0 becomes nullopt.
    const auto result = QCoro::waitFor(
        deleted
            ? f.repo->getDeletedProducts(s)
            : f.repo->getProducts(s, category ? std::optional<qint64>(category)
                                              : std::nullopt));
    QVERIFY2(result.isSuccess, qPrintable(result.message.value_or(QString())));
    const auto logged = f.calls("GET", QStringLiteral("products"));
    QCOMPARE(logged.size(), 1);
    // The query is compared as raw text, so the order of the parameters and their escaping are
    // part of the check.
    QCOMPARE(logged.first().query, query);
    QCOMPARE(int(result.data->size()), found);
  }

  // A newer list request replaces the one still waiting: the older call ends at once as a failure
  // with the message "cancelled", and its late answer reaches nobody.
  void twoRapidListsFirstCancelled() {
    ProductsFixture f;
    f.answerNextV4("GET", QStringLiteral("products"), 200,
                   R"({"status":1,"products":[]})", 500);
    auto first = test::start(f.repo->getProducts(std::nullopt, 1));
    // The second call may start after this point only, because the prepared answer goes to
    // whichever request arrives first.
    QTRY_COMPARE(f.calls("GET", QStringLiteral("products")).size(),
                 1); // the slow one is with the server
    const auto second = QCoro::waitFor(f.repo->getProducts(std::nullopt, 7));
    QTRY_VERIFY(first->done);
    QVERIFY(!first->value->isSuccess);
    QCOMPARE(first->value->message,
             std::optional<QString>(QStringLiteral("cancelled")));
    QVERIFY(second.isSuccess);
    // Two products prove that this came from the simulator's own data and not from the empty list
    // prepared for the first call.
    QCOMPARE(second.data->size(), 2);
    QCOMPARE(second.data->first().id, qint64(1002));
  }

  // A present entry, an empty list too, answers without a request until it
  // expires.
  void unitsCacheHitsUntilExpiry() {
    ProductsFixture f;
    // The prepared list is empty while the simulator's own is not, so the content alone tells
    // whether a later answer came from the cache or from a new request.
    f.answerNextV4("GET", QStringLiteral("units"), 200,
                   R"({"status":1,"units":[]})");
    QVERIFY(QCoro::waitFor(f.repo->getUnits()).isSuccess);
    // The entry is written in the background, after the caller has its answer, so the next call
    // has to wait for it or it might ask the server again.
    QTRY_VERIFY(f.prefs.contains(QStringLiteral("units")));
    const auto hit = QCoro::waitFor(f.repo->getUnits());
    QVERIFY(hit.isSuccess);
    QVERIFY(hit.data->isEmpty());
    QCOMPARE(f.calls("GET", QStringLiteral("units")).size(), 1);
    // The entry lives 30 days, 30 * 86400 = 2592000 seconds; one second more puts the clock past
    // it.
    f.now = f.now.addSecs(2592000 + 1);
    const auto fresh = QCoro::waitFor(f.repo->getUnits());
    QCOMPARE(f.calls("GET", QStringLiteral("units")).size(), 2);
    QVERIFY(!fresh.data->isEmpty());
  }

  // The limit is inclusive: at exactly 3600 seconds the entry still answers and the request count
  // stays 1, at 3601 it has expired and the count becomes 2.
  void productCategoriesLiveOneHour() {
    ProductsFixture f;
    QVERIFY(QCoro::waitFor(f.repo->getCategoriesFromProducts()).isSuccess);
    QTRY_VERIFY(f.prefs.contains(QStringLiteral("productCategories")));
    f.now = f.now.addSecs(3600);
    QVERIFY(QCoro::waitFor(f.repo->getCategoriesFromProducts()).isSuccess);
    QCOMPARE(f.calls("GET", QStringLiteral("products/categories")).size(), 1);
    f.now = f.now.addSecs(1);
    QVERIFY(QCoro::waitFor(f.repo->getCategoriesFromProducts()).isSuccess);
    QCOMPARE(f.calls("GET", QStringLiteral("products/categories")).size(), 2);
  }

  // The categories generation noted before the request decides whether the
  // answer lands.
  void generationGuard_data() {
    QTest::addColumn<bool>("versionMoves");
    QTest::newRow("version moves while waiting: not stored") << true;
    QTest::newRow("version stays: stored") << false;
  }
  void generationGuard() {
    QFETCH(bool, versionMoves);
    ProductsFixture f;
    f.answerNextV4("GET", QStringLiteral("categories"), 200,
                   R"({"status":1,"categories":[{"id":1,"name":"پیتزا"}]})",
                   300);
    // The call is started and not waited for, because the version has to move after the request
    // has left and before the answer comes 300 ms later.
    auto pending = test::start(f.repo->getCategories());
    QTRY_COMPARE(f.calls("GET", QStringLiteral("categories")).size(), 1);
    if (versionMoves)
      QVERIFY(QCoro::waitFor(f.cache.synchronizeCategoriesVersion(99)));
    QTRY_VERIFY(pending->done);
    QVERIFY(pending->value->isSuccess); // the caller still gets the answer
    QCOMPARE(pending->value->data->size(), 1);
    // The answer goes to the cache in the background: waited for when it must come; when it
    // must not, a write started with the answer would have landed within a few turns of the
    // loop, and 50 ms is many.
    if (versionMoves) {
      QTest::qWait(50);
      QVERIFY(!f.prefs.contains(QStringLiteral("categories")));
    } else {
      QTRY_VERIFY(f.prefs.contains(QStringLiteral("categories")));
    }
    // The second read shows the effect on the next caller: with a stored entry the count stays 1,
    // without one the server is asked again and it becomes 2.
    QVERIFY(QCoro::waitFor(f.repo->getCategories()).isSuccess);
    QCOMPARE(f.calls("GET", QStringLiteral("categories")).size(),
             versionMoves ? 2 : 1);
  }

  void offlineTexts() {
    ProductsFixture f;
    // The server is stopped before the first call, so no cache entry exists yet and every call
    // below has to fail on the connection.
    f.sim.stop();
    const auto units = QCoro::waitFor(f.repo->getUnits());
    QCOMPARE(units.message, std::optional<QString>(kGeneric));
    const auto categories = QCoro::waitFor(f.repo->getCategories());
    QCOMPARE(categories.message, std::optional<QString>(kGeneric));
    const auto fromProducts =
        QCoro::waitFor(f.repo->getCategoriesFromProducts());
    QCOMPARE(fromProducts.message, std::optional<QString>(kNoConnection));
    const auto restore = QCoro::waitFor(f.repo->restoreProduct(1001));
    QCOMPARE(restore.message, std::optional<QString>(kNoConnection));
  }

  // One entry that cannot be parsed fails the whole list; the caller gets no shortened list that
  // would pass for a full one.
  void unreadableAnswerFailsWhole() {
    ProductsFixture f;
    f.answerNextV4(
        "GET", QStringLiteral("products"), 200,
        R"({"status":1,"products":[{"id":1,"name":"x","description":null,"price":1,
                           "category":{"id":1,"name":"a"},"unit":{"id":1,"name":"b"},"is_active":true}]})");
    const auto r = QCoro::waitFor(f.repo->getProducts(std::nullopt));
    QCOMPARE(r.message,
             std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
    // A 200 with status 0 counts as a failure too, and its message reaches the caller word for
    // word. Nothing is stored, so the refusal cannot be served again from the cache.
    f.answerNextV4("GET", QStringLiteral("units"), 200,
                   R"({"status":0,"message":"واحدها در دسترس نیست"})");
    QCOMPARE(QCoro::waitFor(f.repo->getUnits()).message,
             std::optional<QString>(QStringLiteral("واحدها در دسترس نیست")));
    QVERIFY(!f.prefs.contains(QStringLiteral("units")));
  }

  void toggleStatusTimesOut() {
    // The limit of 200 ms is far below the 1500 ms the answer takes, so the call ends on its own
    // timeout and the test need not wait for the real one.
    ProductsFixture f({.toggleStatusTimeout = 200ms});
    f.answerNextV4("PATCH", QStringLiteral("products/1001/toggle-status"), 200,
                   R"({"status":1})", 1500);
    const auto slow = QCoro::waitFor(f.repo->toggleProductAvailability(
        1001, ProductStatusAction::deactivateToday));
    QCOMPARE(slow.message, std::optional<QString>(QStringLiteral(
                               "اتصال به سرور برقرار نشد (Timeout)")));
    // No answer is prepared for this one, so the simulator carries out the change itself and the
    // result shows the product as inactive.
    const auto ok = QCoro::waitFor(f.repo->toggleProductAvailability(
        1001, ProductStatusAction::deactivateAlways));
    QVERIFY(ok.isSuccess);
    QVERIFY(!ok.data->isActive);
    // The timed-out request was logged as well, so the body to check is that of the last entry.
    QCOMPARE(f.calls("PATCH", QStringLiteral("products/1001/toggle-status"))
                 .last()
                 .body,
             QByteArray(R"({"action":"deactivate_always"})"));
  }

  // Saves and deletes drop the product categories before they ask; a restore
  // after its success.
  void productCategoriesDroppedBySavesAndRestore() {
    ProductsFixture f;
    // The expected number is the total since the fixture was built. A number equal to the one
    // before means the cache answered; one higher means the entry had been dropped.
    auto cachedThenAsk = [&f](int expectedCalls) {
      QVERIFY(QCoro::waitFor(f.repo->getCategoriesFromProducts()).isSuccess);
      QTRY_VERIFY(f.prefs.contains(QStringLiteral("productCategories")));
      QCOMPARE(f.calls("GET", QStringLiteral("products/categories")).size(),
               expectedCalls);
    };
    cachedThenAsk(1);
    QVERIFY(QCoro::waitFor(f.repo->deleteProduct(1001)).isSuccess);
    cachedThenAsk(2);
    // Repeating the same number shows that the answer fetched after the delete was stored again,
    // so the steps below start from a filled cache.
    cachedThenAsk(2);
    QVERIFY(!QCoro::waitFor(f.repo->restoreProduct(1002))
                 .isSuccess); // not deleted: refused, entry stays
    cachedThenAsk(2);
    // This restore is accepted because the product was deleted a few steps above; the order of the
    // steps matters.
    QVERIFY(QCoro::waitFor(f.repo->restoreProduct(1001)).isSuccess);
    cachedThenAsk(3);
  }

  // Pins the exact form of an update. The list comparison covers the order of the fields too, and
  // also proves that select_days[] and image are left out when there is nothing to send in them.
  void workedExampleForm() {
    ProductsFixture f;
    const auto r = QCoro::waitFor(f.repo->updateProduct(1001, workedExample()));
    QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
    const auto logged = f.calls("POST", QStringLiteral("products/1001"));
    QCOMPARE(logged.size(), 1);
    QCOMPARE(formNames(logged.first()),
             QStringList({"name", "price", "status", "category_id", "unit_id",
                          "description", "times[0][start]", "times[0][end]",
                          "clear_times", "addons[0][id]", "addons[0][name]",
                          "addons[0][price]", "addons[0][max]",
                          "addons[0][is_active]", "_method"}));
    const auto &req = logged.first();
    QCOMPARE(formValue(req, "times[0][start]"), QStringLiteral("600"));
    QCOMPARE(formValue(req, "times[0][end]"), QStringLiteral("900"));
    QCOMPARE(formValue(req, "clear_times"), QStringLiteral("false"));
    QCOMPARE(formValue(req, "status"), QStringLiteral("true"));
    // The update travels as a POST, and this field names the method that is meant.
    QCOMPARE(formValue(req, "_method"), QStringLiteral("PATCH"));
    QCOMPARE(formValue(req, "addons[0][name]"), QStringLiteral("پنیر اضافه"));
    QCOMPARE(r.data->times.first()->start, qint64(600));
  }

  // Edges of the form, each a change of the worked example sent as a create.
  void formEdges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // A create carries no _method, unlike the update above, and without a chosen picture no image
    // field.
    QTest::newRow("one day") << "one-day" << QStringList{"select_days[]"}
                             << QStringList{"_method", "image"};
    // An empty list of ranges cannot be told from a missing one in a form, so clear_times says it
    // outright: true here, false as soon as there is a range.
    QTest::newRow("no ranges") << "no-times" << QStringList{"clear_times"}
                               << QStringList{"times[0][start]"};
    QTest::newRow("no add-ons")
        << "no-addons" << QStringList{} << QStringList{"addons[0][id]"};
    // The status goes out as the text false and is not dropped. The days are still the full week
    // of the worked example, hence no select_days[].
    QTest::newRow("switched off")
        << "off" << QStringList{"status"} << QStringList{"select_days[]"};
  }
  void formEdges() {
    QFETCH(QString, change);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ProductsFixture f;
    ProductRequest req = workedExample();
    if (change == QLatin1String("one-day"))
      req.selectDays = {3};
    else if (change == QLatin1String("no-times"))
      req.times.clear();
    else if (change == QLatin1String("no-addons"))
      req.addons.clear();
    else if (change == QLatin1String("off"))
      req.status = false;
    const auto r = QCoro::waitFor(f.repo->createProduct(req));
    QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
    const auto logged = f.calls("POST", QStringLiteral("products")).first();
    const QStringList names = formNames(logged);
    for (const QString &n : present)
      QVERIFY2(names.contains(n), qPrintable(n));
    for (const QString &n : absent)
      QVERIFY2(!names.contains(n), qPrintable(n));
    if (change == QLatin1String("one-day"))
      QCOMPARE(names.count(QStringLiteral("select_days[]")), 1);
    if (change == QLatin1String("no-times"))
      QCOMPARE(formValue(logged, "clear_times"), QStringLiteral("true"));
    if (change == QLatin1String("off"))
      QCOMPARE(formValue(logged, "status"), QStringLiteral("false"));
  }

  void updateWithImageSendsFileLast() {
    ProductsFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("product-1.jpg"));
    // The picture has to be a real JPEG, because the simulator refuses content it cannot decode,
    // as uploadChecks shows.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path, "JPEG"));
    ProductRequest req = workedExample();
    req.imagePath = path;
    const auto r = QCoro::waitFor(f.repo->updateProduct(1001, req));
    QVERIFY2(r.isSuccess, qPrintable(r.message.value_or(QString())));
    const auto logged =
        f.calls("POST", QStringLiteral("products/1001")).first();
    const auto &last = logged.form.last();
    QCOMPARE(last.name, QStringLiteral("image"));
    QCOMPARE(last.fileName, QStringLiteral("product-1.jpg"));
    QCOMPARE(last.contentType, QByteArray("image/jpeg"));
    // With the file last, _method moves to the place before it, so all text fields come ahead of
    // the file.
    QCOMPARE(logged.form[logged.form.size() - 2].name,
             QStringLiteral("_method"));
    // A successful save does not mean the picture is in place yet: the product comes back marked
    // as pending, together with the image being waited for.
    QVERIFY(r.data->isImagePending);
    QVERIFY(!r.data->pendingImage.isEmpty());
  }

  // A file that cannot be read fails on this side, with the generic text and before any request.
  // Files that can be read but are no good go out and are refused by the platform, see
  // uploadChecks.
  void unreadableImageSendsNothing() {
    ProductsFixture f;
    ProductRequest req = workedExample();
    req.imagePath = QStringLiteral("/nonexistent/product-9.jpg");
    const auto r = QCoro::waitFor(f.repo->createProduct(req));
    QVERIFY(!r.isSuccess);
    QCOMPARE(r.message, std::optional<QString>(kGeneric));
    QVERIFY(f.calls("POST", QStringLiteral("products")).isEmpty());
  }

  // The platform refuses what is not a decodable JPEG or PNG of at most 2 MB,
  // naming the image.
  void uploadChecks_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // The file is called x.jpg in every row, so this refusal shows that the content decides the
    // type and not the name.
    QTest::newRow("not a picture") << QByteArray("GIF89a not really")
                                   << "تصویر باید از نوع JPEG یا PNG باشد.";
    // The JPEG marker at the start gets this past the type check, and decoding is what fails.
    QTest::newRow("broken jpeg")
        << QByteArray("\xFF\xD8\xFF\xE0 broken", 12) << "فایل تصویر خراب است.";
    // 3 + 2 * 1024 * 1024 = 2097155 bytes, three above the limit. These bytes would not decode
    // either, so the message also shows that the size is checked before the decoding.
    QTest::newRow("above 2 MB")
        << QByteArray("\xFF\xD8\xFF", 3) + QByteArray(2 * 1024 * 1024, 'x')
        << "حجم تصویر نباید بیشتر از ۲ مگابایت باشد.";
  }
  void uploadChecks() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    ProductsFixture f;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("x.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out what QFile still buffers; without it the upload could read a shorter
    // file.
    file.close();
    ProductRequest req = workedExample();
    req.imagePath = file.fileName();
    const auto r = QCoro::waitFor(f.repo->updateProduct(1001, req));
    QVERIFY(!r.isSuccess);
    QCOMPARE(r.statusCode, std::optional<int>(422));
    QCOMPARE(r.message, std::optional<QString>(message));
    // The default of true makes a missing field fail the check as well, so the platform must say
    // outright that no image is pending.
    QVERIFY(!f.simProduct(1001).value("is_image_pending", true));
  }

  // Category 999 is unknown to the simulator. Its refusal arrives with status code and message
  // unchanged, with no generic text in their place.
  void refusedUpdateGivesServerMessage() {
    ProductsFixture f;
    ProductRequest req = workedExample();
    req.categoryId = 999;
    const auto r = QCoro::waitFor(f.repo->updateProduct(1001, req));
    QCOMPARE(r.statusCode, std::optional<int>(422));
    QCOMPARE(
        r.message,
        std::optional<QString>(QStringLiteral(
            "دسته‌بندی انتخاب‌شده معتبر نیست.")));
  }

  void addonSwitchAndImageDelete() {
    ProductsFixture f;
    QVERIFY(QCoro::waitFor(f.repo->toggleAddon(502, true, 1001)).isSuccess);
    QCOMPARE(f.calls("PATCH", QStringLiteral("products/1001/addons/502/status"))
                 .first()
                 .body,
             QByteArray(R"({"is_active":true})"));
    // The add-on switched above, 502, is the second of the product, hence index 1.
    QVERIFY(f.simProduct(1001)["addons"][1]["is_active"].get<bool>());
    QVERIFY(QCoro::waitFor(f.repo->deleteProductImage(1001)).isSuccess);
    // A deleted image leaves an empty string on the platform, not a null or a missing field.
    QVERIFY(f.simProduct(1001)["image"] == Json(""));
    QCOMPARE(QCoro::waitFor(f.repo->toggleAddon(9999, true, 1001)).message,
             std::optional<QString>(QStringLiteral("افزودنی یافت نشد.")));
  }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included at
// the end, after the class.
QTEST_MAIN(TstProductRepository)
#include "tst_product_repository.moc"
