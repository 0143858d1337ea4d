/*
 * Drives the product form cubit through the real repository against the in-process simulator, then
 * checks the state it leaves and what the simulator received. Each test builds its own fixture, so
 * edits, queued answers and a moved clock stay inside it. The usual path is to prepare the
 * simulator, load the form with init, edit through the cubit, submit, and compare. Preparation has
 * to come before the call that reads it. Tasks are waited for to their end, except in the close
 * test, which needs one still running.
 */
#include "product_test_support.h"

#include "features/products/bloc/product_form_cubit.h"
#include "support/task_outcome.h"

#include <QImage>

using namespace products_test;

namespace {

// The cubit takes an add-on's id from this clock in milliseconds, so a fixed time makes the id
// predictable: 1765800000123.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1765800000123);

// Two clocks are in play: the cubit reads the fixed kNow, the cache reads the base fixture's
// movable now. Being a member of the derived struct, the cubit is destroyed before the base's
// repository.
struct FormFixture : ProductsFixture {
  std::unique_ptr<ProductFormCubit> cubit;

  // The base constructor has already signed in and created repo, so it can be dereferenced here.
  FormFixture() {
    cubit = std::make_unique<ProductFormCubit>(*repo, [] { return kNow; });
  }

  // A product as the list reads it from the simulator.
  Product listed(qint64 id) {
    // Kept in a named variable so that the list outlives the loop over it. The product is returned
    // as a copy, which the caller may change freely.
    const auto r = QCoro::waitFor(repo->getProducts(std::nullopt));
    for (const Product &p : *r.data)
      if (p.id == id)
        return p;
    // Ends the whole run, not just one test, and spares the function a return value for an unknown
    // id.
    qFatal("product not listed");
  }
  const ProductFormState &s() const { return cubit->state(); }
};

} // namespace

// A slot ending in _data supplies rows to the slot of the same name, which runs once per row with
// a new fixture.
class TstProductFormCubit : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void newProductLoadsChoices() {
    FormFixture f;
    QCoro::waitFor(f.cubit->init(std::nullopt));
    QVERIFY(!f.s().isEditMode);
    QVERIFY(!f.s().categoriesLoading && !f.s().unitsLoading);
    QCOMPARE(f.s().categories.size(), 8);
    QVERIFY(!f.s().units.isEmpty());
    // With no day chosen, normalizedDays spells out the full week. An empty list means every day,
    // a rule the toggleDay rows depend on.
    QCOMPARE(f.s().normalizedDays(), (QList<qint64>{0, 1, 2, 3, 4, 5, 6}));
  }

  // The edited product's category stays even when the server no longer lists
  // it; a new product's vanished choice is cleared.
  void vanishedCategory() {
    FormFixture f;
    // Category 50 exists only inside this product, not in the simulator's category list. The
    // change must precede listed(), which reads the product back with it.
    QVERIFY(f.sim.updateProduct(
        1003, Json::parse(R"({"category": {"id": 50, "name": "فصلی"}})")));
    QCoro::waitFor(f.cubit->init(f.listed(1003)));
    QCOMPARE(f.s().selectedCategory,
             std::optional<Category>(Category{50, QStringLiteral("فصلی")}));
    // Eight from the server plus the product's own, appended at the end.
    QCOMPARE(f.s().categories.size(), 9);
    QCOMPARE(f.s().categories.last().id, qint64(50));

    FormFixture fresh;
    // Chosen before init, so the choice meets the list when it arrives. No edited product backs id
    // 50 here, so it is cleared and the list stays at eight.
    fresh.cubit->selectCategory(Category{50, QStringLiteral("فصلی")});
    QCoro::waitFor(fresh.cubit->init(std::nullopt));
    QCOMPARE(fresh.s().selectedCategory, std::nullopt);
    QCOMPARE(fresh.s().categories.size(), 8);
    // Matching goes by id: 1 is in the list, so the choice survives, but the stale name gives way
    // to the one the list holds.
    fresh.cubit->selectCategory(Category{1, QStringLiteral("old name")});
    QCoro::waitFor(fresh.cubit->fetchCategories());
    QCOMPARE(fresh.s().selectedCategory->name,
             QStringLiteral("پیتزا")); // the list's record
  }

  void daysOutsideTheWeekDropped() {
    FormFixture f;
    QVERIFY(
        f.sim.updateProduct(1005, Json::parse(R"({"days": [9, 2, 4, -1]})")));
    QCoro::waitFor(f.cubit->init(f.listed(1005)));
    // The form keeps 2 and 4 in their given order and drops 9 and -1, while initialProduct still
    // holds the list as it was read.
    QCOMPARE(f.s().days, (QList<qint64>{2, 4}));
    QVERIFY(f.s().isEditMode);
    QCOMPARE(f.s().initialProduct->days, (QList<qint64>{9, 2, 4, -1}));
  }

  void reloadOverShownListIsQuiet() {
    FormFixture f;
    QCoro::waitFor(f.cubit->init(std::nullopt));
    QList<ProductFormState> states;
    // Connected after init, so the first load's own loading states are not recorded.
    QObject::connect(f.cubit.get(), &CubitBase::changed, f.cubit.get(),
                     [&] { states << f.cubit->state(); });
    // 2592001 seconds is thirty days and one second.
    f.now =
        f.now.addSecs(2592001); // past the cache: the reload asks the server
    // Both reloads now fail. Since lists are already on screen, the failure must leave them in
    // place and set no error.
    f.sim.stop();
    QCoro::waitFor(f.cubit->fetchCategories());
    QCoro::waitFor(f.cubit->fetchUnits());
    for (const auto &st : states)
      QVERIFY(!st.categoriesLoading && !st.unitsLoading);
    QCOMPARE(f.s().error, std::nullopt);
    QCOMPARE(f.s().categories.size(), 8);

    // The opposite case: nothing has been shown yet, so the failure has to appear as an error and
    // the loading flag has to fall.
    FormFixture offline;
    offline.sim.stop();
    QCoro::waitFor(offline.cubit->init(std::nullopt));
    QVERIFY(!offline.s().categoriesLoading);
    QCOMPARE(offline.s().error,
             std::optional<QString>(QStringLiteral("خطایی رخ داده است")));
  }

  void toggleDay_data() {
    QTest::addColumn<QList<qint64>>("days");
    QTest::addColumn<qint64>("day");
    QTest::addColumn<QList<qint64>>("expected");
    // Empty stands for all seven days, so switching off day 1 has to write out the other six.
    QTest::newRow("every day, Monday off")
        << QList<qint64>{} << qint64(1) << QList<qint64>{0, 2, 3, 4, 5, 6};
    // A complete week folds back into the empty list instead of being stored as seven days.
    QTest::newRow("Monday back is every day")
        << QList<qint64>{0, 2, 3, 4, 5, 6} << qint64(1) << QList<qint64>{};
    // Removing the last day would leave an empty list, which means every day, so the toggle
    // changes nothing.
    QTest::newRow("the only day stays")
        << QList<qint64>{3} << qint64(3) << QList<qint64>{3};
    QTest::newRow("removed")
        << QList<qint64>{3, 5} << qint64(3) << QList<qint64>{5};
    // A day switched on goes to the end; the list is not sorted.
    QTest::newRow("appended")
        << QList<qint64>{5} << qint64(0) << QList<qint64>{5, 0};
  }
  void toggleDay() {
    QFETCH(QList<qint64>, days);
    QFETCH(qint64, day);
    QFETCH(QList<qint64>, expected);
    FormFixture f;
    Product product = f.listed(1001);
    // Changes the local copy alone. init takes the days from the product it is given, so a row can
    // start from a list the simulator does not hold.
    product.days = days;
    QCoro::waitFor(f.cubit->init(product));
    QCOMPARE(f.s().days, days);
    f.cubit->toggleDay(day);
    QCOMPARE(f.s().days, expected);
  }

  void overlap_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("overlaps");
    QTest::newRow("starts where one ends")
        << qint64(720) << qint64(900) << false;
    QTest::newRow("ends where one starts")
        << qint64(480) << qint64(600) << false;
    // 719 is still before the existing end of 720, so the two share one minute. Starting at 720
    // itself shares none, because ranges may touch.
    QTest::newRow("one minute into it") << qint64(719) << qint64(900) << true;
    QTest::newRow("around it") << qint64(500) << qint64(800) << true;
    QTest::newRow("inside") << qint64(610) << qint64(620) << true;
  }
  void overlap() {
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, overlaps);
    FormFixture f;
    // The rows are compared with this range, 10:00 to 12:00.
    f.cubit->addTime(makeActivityTime(600, 720));
    QCOMPARE(f.cubit->hasOverlap(*makeActivityTime(start, end)), overlaps);
  }

  void rangesSortedAndRemovedByRecord() {
    FormFixture f;
    const auto afternoon = makeActivityTime(780, 900);
    const auto morning = makeActivityTime(540, 660);
    // Same minutes as morning but a separate record, so the removal below can tell them apart.
    const auto twin = makeActivityTime(540, 660);
    f.cubit->addTime(afternoon);
    f.cubit->addTime(morning);
    f.cubit->addTime(twin);
    // The afternoon was added first, yet 540 sorts ahead of 780; 540 / 60 gives 09:00.
    QCOMPARE(f.s().times.first()->label(), QStringLiteral("09:00 - 11:00"));
    QCOMPARE(f.s().times.last(), afternoon);
    // Takes out the record passed in, not the first one with equal minutes, so morning stays.
    f.cubit->removeTime(twin);
    QCOMPARE(f.s().times, (QList<ActivityTimePtr>{morning, afternoon}));
  }

  void addOns() {
    FormFixture f;
    f.cubit->addAddOn(QStringLiteral("   "), 1000);
    QCOMPARE(f.s().error,
             std::optional<QString>(QStringLiteral("نام یا قیمت معتبر نیست")));
    f.cubit->addAddOn(QStringLiteral("سس"), 0);
    QVERIFY(f.s().addOns.isEmpty());
    // The name is trimmed, the id comes from the clock, and a new add-on starts active with a max
    // of 1.
    f.cubit->addAddOn(QStringLiteral("  سس  "), 5000);
    QCOMPARE(f.s().addOns,
             (QList<AddOnEntity>{{kNow.toMSecsSinceEpoch(),
                                  QStringLiteral("سس"), 5000, 1, true}}));
    f.cubit->toggleAddOn(kNow.toMSecsSinceEpoch());
    QVERIFY(!f.s().addOns.first().isActive);
    f.cubit->removeAddOn(kNow.toMSecsSinceEpoch());
    QVERIFY(f.s().addOns.isEmpty());
  }

  // The checks run in this order and the first failing one speaks; nothing is
  // sent.
  void submitChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<QString>("error");
    // Each row passes the checks before its own and fails the later ones too, which pins the
    // order: name, price, unit, category. This row has everything wrong, and the name is what gets
    // reported.
    QTest::newRow("blank name first")
        << "  " << qint64(0) << false << "نام محصول را وارد کنید";
    QTest::newRow("price") << "x" << qint64(0) << false << "قیمت معتبر نیست";
    QTest::newRow("unit") << "x" << qint64(1000) << false
                          << "واحد را انتخاب کنید";
    QTest::newRow("category of a new product")
        << "x" << qint64(1000) << true
        << "یک دسته‌بندی انتخاب کنید";
  }
  void submitChecks() {
    QFETCH(QString, name);
    QFETCH(qint64, price);
    QFETCH(bool, unit);
    QFETCH(QString, error);
    FormFixture f;
    if (unit)
      f.cubit->selectUnit(Unit{1, QStringLiteral("عدد")});
    // init was not called, so the cubit treats this as a new product, for which a category is
    // required.
    QCoro::waitFor(f.cubit->submit(QString(), true, name, price));
    QCOMPARE(f.s().error, std::optional<QString>(error));
    QVERIFY(!f.s().isSubmitting);
    QVERIFY(f.sim.requestLog().isEmpty());
  }

  void editedProductSavesAndFailureKeepsValues() {
    FormFixture f;
    QCoro::waitFor(f.cubit->init(f.listed(1002)));
    f.cubit->toggleDay(3);
    // The queued answer serves one request. The first submit gets the 422, the second reaches the
    // simulator's normal handling.
    f.answerNextV4(
        "POST", QStringLiteral("products/1002"), 422,
        R"({"message":"نام تکراری است","errors":{"name":["نام تکراری است"]}})");
    QCoro::waitFor(f.cubit->submit(QStringLiteral("توضیح"), true,
                                   QStringLiteral(" کباب "), 330000));
    QCOMPARE(f.s().error,
             std::optional<QString>(QStringLiteral("نام تکراری است")));
    QVERIFY(!f.s().isSubmitting && !f.s().isSuccess);
    // The toggled day 3 is still off after the refusal, so the owner can submit again without
    // redoing the edit.
    QCOMPARE(f.s().days, (QList<qint64>{0, 1, 2, 4, 5, 6}));
    QCoro::waitFor(f.cubit->submit(QStringLiteral("توضیح"), true,
                                   QStringLiteral(" کباب "), 330000));
    QVERIFY(f.s().isSuccess && !f.s().isSubmitting);
    const Json saved = f.simProduct(1002);
    QVERIFY(saved["name"] == Json("کباب"));
    QVERIFY(saved["days"] == Json::parse("[0,1,2,4,5,6]"));
    // The range nobody touched survives the save; 660 minutes is 11:00.
    QVERIFY(saved["times"][0]["start"] == Json(660));
  }

  void newProductWithPhoto() {
    FormFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("product-5.jpg"));
    QImage square(300, 300, QImage::Format_RGB32);
    square.fill(Qt::darkGreen);
    QVERIFY(square.save(path, "JPEG", 85));
    // The lists must be loaded before a category and a unit can be picked from them by index.
    QCoro::waitFor(f.cubit->init(std::nullopt));
    f.cubit->selectCategory(f.s().categories[2]);
    f.cubit->selectUnit(f.s().units[0]);
    f.cubit->selectImage(path);
    f.cubit->addAddOn(QStringLiteral("نان"), 8000);
    QCoro::waitFor(f.cubit->submit(QString(), false,
                                   QStringLiteral("ساندویچ ویژه"), 150000));
    QVERIFY2(f.s().isSuccess, qPrintable(f.s().error.value_or(QString())));
    const auto req = f.calls("POST", QStringLiteral("products")).first();
    QCOMPARE(req.form.last().name, QStringLiteral("image"));
    // Equal sizes show that the file went out at its full length.
    QCOMPARE(req.form.last().data.size(), QFileInfo(path).size());
    QVERIFY(!formNames(req).contains(QStringLiteral("_method")));
    QCOMPARE(formValue(req, "addons[0][id]"),
             QString::number(kNow.toMSecsSinceEpoch()));
    QCOMPARE(formValue(req, "status"), QStringLiteral("false"));
  }

  void deleteImageAndProduct() {
    FormFixture f;
    QCoro::waitFor(f.cubit->init(f.listed(1001)));
    f.cubit->selectImage(QStringLiteral("/tmp/chosen.jpg"));
    // Success clears both the locally chosen path and the image on the server's record.
    QVERIFY(QCoro::waitFor(f.cubit->deleteImage(1001)));
    QCOMPARE(f.s().imagePath, std::nullopt);
    QVERIFY(f.simProduct(1001)["image"] == Json(""));
    f.cubit->selectImage(QStringLiteral("/tmp/chosen.jpg"));
    // With an empty body there is no server message to show, so the error text is built from the
    // status. The chosen path must stay.
    f.answerNextV4("DELETE", QStringLiteral("products/1001/image"), 500,
                   QByteArray());
    QVERIFY(!QCoro::waitFor(f.cubit->deleteImage(1001)));
    QCOMPARE(f.s().imagePath,
             std::optional<QString>(QStringLiteral("/tmp/chosen.jpg")));
    QCOMPARE(f.s().error,
             std::optional<QString>(QStringLiteral("خطای سرور با وضعیت 500")));
    QCoro::waitFor(f.cubit->deleteProduct(1001));
    QVERIFY(f.s().isSuccess);
    // The simulator marks a deleted product instead of dropping it, so its record can still be
    // looked up.
    QVERIFY(f.simProduct(1001)["_deleted"].get<bool>());
  }

  void nothingAfterClose() {
    FormFixture f;
    // The 200 ms delay keeps the categories request open while the cubit is closed.
    f.answerNextV4("GET", QStringLiteral("categories"), 200,
                   R"({"status":1,"categories":[]})", 200);
    auto init = startTask(f.cubit->init(std::nullopt));
    f.cubit->close();
    // Turns the event loop until init has finished, so the checks below see its final effect.
    QTRY_VERIFY(init->done);
    // The flag stays up because a closed cubit publishes no further state, and init stops before
    // asking for units.
    QVERIFY(f.s().categoriesLoading);
    QVERIFY(f.calls("GET", QStringLiteral("units")).isEmpty());
  }
};

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TstProductFormCubit)
#include "tst_product_form_cubit.moc"
