/*
 * Drives ProductsCubit through the real repository against the simulated server, and checks the
 * states it publishes and the requests that result. CubitFixture puts a hand-fired timer in place
 * of the search delay and keeps a copy of the state at each change. Most tests call open() first,
 * which brings the first category's products on screen and then empties the request log and the
 * recorded states, so later counts start at zero. A task begun with startTask lets a test look at
 * the state before the answer arrives; a prepared delay holds that gap open.
 */
#include "product_test_support.h"

#include "features/products/bloc/products_cubit.h"
#include "support/manual_timer.h"
#include "support/task_outcome.h"

using namespace products_test;

namespace {

// The base is built first and destroyed last, so the repository the cubit refers to exists for the
// cubit's whole life.
struct CubitFixture : ProductsFixture {
  // Shared with the ManualTimer that the cubit owns, which lets a test count restarts, read the
  // interval and fire the callback from outside.
  std::shared_ptr<ManualTimer::Record> timer =
      std::make_shared<ManualTimer::Record>();
  std::unique_ptr<ProductsCubit> cubit;
  QList<ProductsState> states;

  CubitFixture() {
    cubit = std::make_unique<ProductsCubit>(
        *repo,
        ProductsCubit::Options{500ms, std::make_unique<ManualTimer>(timer)});
    // Each change stores a full copy, so a state that lasts for a moment, such as a message soon
    // cleared, can still be found afterwards.
    QObject::connect(cubit.get(), &CubitBase::changed, cubit.get(),
                     [this] { states << cubit->state(); });
  }

  // The first page as it opens: categories, the first selected, its products.
  void open() {
    QCoro::waitFor(cubit->fetchCategoriesFromProducts());
    // The categories call may end before the product list is in. Not loading is also true before
    // the list has started, so the list must be filled as well.
    QTRY_VERIFY(!cubit->state().productsLoading &&
                !cubit->state().products.isEmpty());
    sim.clearRequestLog();
    states.clear();
  }

  // Counts states, not messages: a text that stays up through another change is counted again. A
  // result of 1 therefore means it was shown once and nothing else changed while it stood.
  [[nodiscard]] int messagesShown(const QString &text) const {
    return int(std::count_if(
        states.cbegin(), states.cend(),
        [&](const ProductsState &s) { return s.uiMessage == text; }));
  }
  // The id must be in the current list, since the result is dereferenced unchecked. The copy does
  // not follow later changes, so call this again after each step.
  [[nodiscard]] Product listed(qint64 id) const {
    return *cubit->state().product(id);
  }
};

} // namespace

class TstProductsCubit : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void firstLoadSelectsFirstCategory() {
    CubitFixture f;
    QCoro::waitFor(f.cubit->fetchCategoriesFromProducts());
    const auto &s = f.cubit->state();
    QCOMPARE(s.categories.size(), 4);
    QCOMPARE(s.selectedCategoryId, std::optional<qint64>(1));
    QTRY_COMPARE(f.cubit->state().products.size(), 1);
    QCOMPARE(f.cubit->state().products.first().id, qint64(1001));
    QCOMPARE(f.calls("GET", QStringLiteral("products")).first().query,
             QStringLiteral("category_id=1&search"));
    // A second load with a selection selects nothing new and loads no list.
    f.sim.clearRequestLog();
    f.cubit->selectCategory(7);
    QCoro::waitFor(f.cubit->fetchCategoriesFromProducts());
    QCOMPARE(f.cubit->state().selectedCategoryId, std::optional<qint64>(7));
    // A request that must not come cannot be waited for, so the loop gets 50 ms in which one would
    // show up.
    QTest::qWait(50);
    QVERIFY(f.calls("GET", QStringLiteral("products")).isEmpty());
  }

  // Each keystroke restarts the wait and shows in the state at once, but the request leaves when
  // the timer fires, with the last text.
  void threeKeystrokesOneRequest() {
    CubitFixture f;
    f.open();
    f.cubit->search(QStringLiteral("س"));
    f.cubit->search(QStringLiteral("سا"));
    f.cubit->search(QStringLiteral("سال"));
    QCOMPARE(f.timer->restarts, 3);
    QCOMPARE(f.timer->interval, 500ms);
    QCOMPARE(f.cubit->state().searchQuery, QStringLiteral("سال"));
    QTest::qWait(20);
    QVERIFY(f.calls("GET", QStringLiteral("products")).isEmpty());
    QVERIFY(fire(f.timer));
    QTRY_VERIFY(!f.cubit->state().productsLoading);
    const auto logged = f.calls("GET", QStringLiteral("products"));
    QCOMPARE(logged.size(), 1);
    // The search goes over all categories: category_id is empty although category 1 is still
    // selected.
    QCOMPARE(logged.first().query,
             QStringLiteral("category_id&search=%D8%B3%D8%A7%D9%84"));
    QCOMPARE(f.cubit->state().products.first().id, qint64(1003));

    // Clearing the search loads the selected category again.
    f.sim.clearRequestLog();
    f.cubit->clearSearch();
    // Nothing is left to fire, so the reload comes straight from clearSearch and not after another
    // wait.
    QVERIFY(!fire(f.timer));
    QTRY_COMPARE(f.calls("GET", QStringLiteral("products")).size(), 1);
    QCOMPARE(f.calls("GET", QStringLiteral("products")).first().query,
             QStringLiteral("category_id=1&search"));
  }

  void selectCategoryAndViews() {
    CubitFixture f;
    f.open();
    f.cubit->search(QStringLiteral("x"));
    // Selecting a category drops the typed text together with its waiting request, and loads no
    // list by itself; the caller has to fetch.
    f.cubit->selectCategory(7);
    QVERIFY(!f.timer->fire); // the wait is cancelled
    QCOMPARE(f.cubit->state().searchQuery, QString());
    QTest::qWait(20);
    QVERIFY(f.calls("GET", QStringLiteral("products")).isEmpty());

    auto shown = startTask(f.cubit->showDeleted(true));
    QVERIFY(f.cubit->state().products.isEmpty()); // emptied at once
    QTRY_VERIFY(shown->done);
    QCOMPARE(f.calls("GET", QStringLiteral("products")).first().query,
             QStringLiteral("category_id&search&deleted=1"));
    QCOMPARE(f.cubit->state().products.first().id, qint64(1006));
    QCOMPARE(f.cubit->state().selectedCategoryId,
             std::optional<qint64>(7)); // the selection stays
    // Asking for the view already shown publishes no state at all.
    const int before = int(f.states.size());
    QCoro::waitFor(f.cubit->showDeleted(true));
    QCOMPARE(int(f.states.size()), before);
  }

  void availabilityRefusedRollsBackOnce() {
    CubitFixture f;
    f.open();
    // The 100 ms before the refusal leave time to see the product already switched off and marked
    // as pending; the refusal then undoes both.
    f.answerNextV4("PATCH", QStringLiteral("products/1001/toggle-status"), 500,
                   R"({"status":0,"message":"تغییر وضعیت ممکن نیست"})", 100);
    auto running = startTask(
        f.cubit->toggleStatus(1001, ProductStatusAction::deactivateToday));
    QVERIFY(!f.listed(1001).isActive);
    QVERIFY(f.cubit->state().pendingToggle(1001));
    QTRY_VERIFY(running->done);
    QVERIFY(f.listed(1001).isActive);
    QVERIFY(!f.cubit->state().pendingToggle(1001));
    QCOMPARE(f.messagesShown(QStringLiteral("تغییر وضعیت ممکن نیست")), 1);
    f.cubit->clearUiMessage();
    QCOMPARE(f.cubit->state().uiMessage, std::nullopt);

    // With no prepared answer the simulator accepts the change, so list and platform must agree
    // and no pending mark may remain.
    QCoro::waitFor(
        f.cubit->toggleStatus(1001, ProductStatusAction::deactivateAlways));
    QVERIFY(!f.listed(1001).isActive);
    QVERIFY(!f.simProduct(1001)["is_active"].get<bool>());
    QVERIFY(f.cubit->state().pendingToggles.empty());
  }

  // Both bounds are inclusive: 1,000 and 10,000,000 are sent, and one beyond either is refused
  // with a message before any request.
  void priceBounds_data() {
    QTest::addColumn<qint64>("price");
    QTest::addColumn<bool>("sent");
    QTest::newRow("999") << qint64(999) << false;
    QTest::newRow("1,000") << qint64(1000) << true;
    QTest::newRow("10,000,000") << qint64(10000000) << true;
    QTest::newRow("10,000,001") << qint64(10000001) << false;
  }
  void priceBounds() {
    QFETCH(qint64, price);
    QFETCH(bool, sent);
    CubitFixture f;
    f.open();
    const bool result = QCoro::waitFor(f.cubit->updatePrice(1001, price));
    QCOMPARE(result, sent);
    QCOMPARE(f.calls("POST", QStringLiteral("products/1001")).size(),
             sent ? 1 : 0);
    if (sent) {
      QCOMPARE(f.listed(1001).price, price);
      QCOMPARE(f.simProduct(1001)["price"].get<qint64>(), price);
      const auto req = f.calls("POST", QStringLiteral("products/1001")).first();
      // The form carries the whole product, so the name must go along unchanged. The image field
      // stays out, as no new picture was chosen.
      QCOMPARE(formValue(req, "name"), QStringLiteral("پیتزا مخصوص نارنج"));
      QVERIFY(!formNames(req).contains(QStringLiteral("image")));
    } else {
      QCOMPARE(
          f.cubit->state().uiMessage,
          std::optional<QString>(QStringLiteral("مبلغ وارد شده معتبر نیست")));
    }
  }

  // A listed product may carry days the week does not have; a price change
  // sends only its real days, each once, as the form does.
  void priceChangeSendsOnlyRealDays_data() {
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("9 and 2") << QByteArray("[9,2]") << QStringList{"2"};
    // Days run from 0 to 6, so -1 and 7 fall out and 0 and 6 remain, in the order listed.
    QTest::newRow("out of the week both ways")
        << QByteArray("[-1,0,7,6]") << QStringList{"0", "6"};
    QTest::newRow("twice") << QByteArray("[3,3]") << QStringList{"3"};
    // With no real day left the field is missing altogether, the same form as for the full week in
    // the next row, where dropping the 9 leaves all seven days.
    QTest::newRow("only 9") << QByteArray("[9]") << QStringList{};
    QTest::newRow("the week and 9")
        << QByteArray("[0,1,2,3,4,5,6,9]") << QStringList{};
  }
  void priceChangeSendsOnlyRealDays() {
    QFETCH(QByteArray, listed);
    QFETCH(QStringList, sent);
    CubitFixture f;
    // The simulator's product has to change before open(), because the price change takes the days
    // from the list loaded there.
    QVERIFY(f.sim.updateProduct(1001, Json{{"days", *parseJson(listed)}}));
    f.open();
    QVERIFY(QCoro::waitFor(f.cubit->updatePrice(1001, 400000)));
    const auto requests = f.calls("POST", QStringLiteral("products/1001"));
    QCOMPARE(requests.size(), 1);
    QStringList days;
    for (const auto &part : requests.first().form)
      if (part.name == QStringLiteral("select_days[]"))
        days << QString::fromUtf8(part.data);
    QCOMPARE(days, sent);
    QCOMPARE(f.simProduct(1001)["price"].get<qint64>(), qint64(400000));
  }

  // A price change resends the product whole: its availability goes back as it
  // is, so an inactive product stays inactive on the platform.
  void priceChangeKeepsAvailability_data() {
    QTest::addColumn<bool>("active");
    QTest::newRow("inactive") << false;
    QTest::newRow("active") << true;
  }
  void priceChangeKeepsAvailability() {
    QFETCH(bool, active);
    CubitFixture f;
    // Set before open() so that the list shows the availability the price change is expected to
    // send back.
    QVERIFY(f.sim.updateProduct(1001, Json{{"is_active", active}}));
    f.open();
    QCOMPARE(f.listed(1001).isActive, active);
    QVERIFY(QCoro::waitFor(f.cubit->updatePrice(1001, 400000)));
    QCOMPARE(f.calls("POST", QStringLiteral("products/1001")).size(), 1);
    const Json onPlatform = f.simProduct(1001);
    QCOMPARE(onPlatform["price"].get<qint64>(), qint64(400000));
    QCOMPARE(onPlatform["is_active"].get<bool>(), active);
    QCOMPARE(f.listed(1001).isActive, active);
  }

  void priceUnchangedAndRefused() {
    CubitFixture f;
    f.open();
    // 385000 is the price already listed, so the call succeeds without a request.
    QVERIFY(QCoro::waitFor(f.cubit->updatePrice(1001, 385000)));
    QVERIFY(f.calls("POST", QStringLiteral("products/1001")).isEmpty());
    // The refusal brings no message of its own, so the caller sees the general server text, and
    // the old price is back in the list.
    f.answerNextV4("POST", QStringLiteral("products/1001"), 200,
                   R"({"status":0})");
    QVERIFY(!QCoro::waitFor(f.cubit->updatePrice(1001, 400000)));
    QCOMPARE(f.listed(1001).price, qint64(385000));
    QVERIFY(f.cubit->state().pendingPriceUpdates.isEmpty());
    QCOMPARE(f.messagesShown(QStringLiteral("خطای سرور")), 1);
  }

  // A refused add-on switch puts back that flag only: a price change that
  // succeeded meanwhile stays.
  void refusedAddonKeepsOtherChanges() {
    CubitFixture f;
    f.open();
    // The refusal takes 300 ms, long enough for the price change below to finish while the switch
    // is still pending.
    f.answerNextV4("PATCH", QStringLiteral("products/1001/addons/502/status"),
                   500, QByteArray(), 300);
    auto addon = startTask(f.cubit->toggleAddon(502, 1001, true));
    QVERIFY(f.listed(1001).addOns[1].isActive);
    QVERIFY(QCoro::waitFor(f.cubit->updatePrice(1001, 400000)));
    QTRY_VERIFY(addon->done);
    const Product p = f.listed(1001);
    // Putting back the whole product as it was before the switch would bring back the old price of
    // 385000 here.
    QCOMPARE(p.price, qint64(400000));
    QVERIFY(!p.addOns[1].isActive);
    QVERIFY(p.addOns[0].isActive);
    // The refusal has an empty body, so the text is built from the status code.
    QCOMPARE(f.messagesShown(QStringLiteral("خطای سرور با وضعیت 500")), 1);
  }

  void restoreTwiceOneRequest() {
    CubitFixture f;
    f.open();
    QCoro::waitFor(f.cubit->showDeleted(true));
    f.sim.clearRequestLog();
    f.states.clear();
    auto first = startTask(f.cubit->restoreProduct(1006));
    // The second call starts while the first is pending and has to end without a request or a
    // message of its own.
    auto second = startTask(f.cubit->restoreProduct(1006));
    QTRY_VERIFY(first->done && second->done);
    QCOMPARE(f.calls("POST", QStringLiteral("products/1006/restore")).size(),
             1);
    QCOMPARE(f.messagesShown(QStringLiteral("محصول بازگردانده شد")), 1);
    QVERIFY(f.cubit->state().pendingRestores.isEmpty());
    QVERIFY(f.cubit->state().products.isEmpty());
    // The restore is followed by one reload of the product categories and one of the list, which
    // is now empty because 1006 was the one deleted product.
    QCOMPARE(f.calls("GET", QStringLiteral("products/categories")).size(), 1);
    QCOMPARE(f.calls("GET", QStringLiteral("products")).size(), 1);
  }

  void nothingAfterClose() {
    CubitFixture f;
    f.open();
    // The empty answer arrives after close(). Had it been taken, the list would be empty, while
    // the check below still finds the one product from open().
    f.answerNextV4("GET", QStringLiteral("products"), 200,
                   R"({"status":1,"products":[]})", 200);
    auto loading = startTask(f.cubit->fetch(7, std::nullopt));
    f.cubit->search(QStringLiteral("x"));
    f.cubit->close();
    QVERIFY(!f.timer->fire);
    const int before = int(f.states.size());
    QTRY_VERIFY(loading->done);
    QTest::qWait(50);
    QCOMPARE(int(f.states.size()), before);
    QCOMPARE(f.cubit->state().products.size(), 1);
    QCoro::waitFor(f.cubit->fetch(7, std::nullopt));
    // The single request is the one begun before close(); the fetch after it sends nothing.
    QCOMPARE(f.calls("GET", QStringLiteral("products")).size(), 1);
  }

  // A failed reload empties the list and sets the error, so old products do not stay on screen
  // beside it.
  void listFailureClearsList() {
    CubitFixture f;
    f.open();
    f.sim.stop();
    QCoro::waitFor(f.cubit->refresh());
    QVERIFY(f.cubit->state().products.isEmpty());
    QCOMPARE(f.cubit->state().productError,
             std::optional<QString>(
                 QStringLiteral("عدم دسترسی به اینترنت یا سرور")));
    // The server is still stopped, so the four categories can come from nowhere but the entry
    // stored during open().
    QCoro::waitFor(f.cubit->fetchCategoriesFromProducts()); // from the cache
    QCOMPARE(f.cubit->state().categories.size(), 4);
  }
};

QTEST_GUILESS_MAIN(TstProductsCubit)
#include "tst_products_cubit.moc"
