#include "orders_ui_support.h"
#include "support/event_waits.h"

#include "core/session/user.h"
#include "features/orders/view/order_details_surface.h"
#include "features/orders/view/order_list_view.h"
#include "features/orders/view/order_widget.h"
#include "features/orders/view/orders_history_screens.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/orders/domain/texts.h"
#include "support/calendar_pick.h"
#include "support/drawn_texts.h"
#include "core/utils/digits.h"
#include "core/utils/money.h"
#include "ui/router/app_router.h"

#include <QPushButton>
#include <QScrollBar>

using namespace orders_ui_test;
namespace T = velmora::orders_view_texts;

namespace {

// Adds a window and a router with three routes to the base fixture. The pages take the base's
// cubit by reference and the results page its stores by pointer, so both must outlive the router.
struct HistoryFixture : UiFixture {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<AppRouter> router;

    // Height comes first and width second, the reverse of Qt's own order: HistoryFixture(860,
    // 1300) is a window 1300 wide and 860 high. The height matters most, since it decides whether
    // one page of orders fills the list.
    explicit HistoryFixture(int height = 800, int width = 800)
    {
        auto user = std::make_shared<User>();
        user->id = 7;
        user->role = QStringLiteral("owner");
        // The session gets its user before the stores load and before the router, which takes the
        // session, is built.
        session.setUser(user);
        loadStores();
        std::vector<RouteDefinition> routes;
        auto add = [&routes](const char *path, const char *name, PageBuilder builder) {
            RouteDefinition r;
            r.pattern = QString::fromLatin1(path);
            r.name = QString::fromLatin1(name);
            r.builder = std::move(builder);
            routes.push_back(std::move(r));
        };
        // A bare label is enough here: the dashboard serves as the place the filter page's back
        // button falls back to.
        add("/dashboard", "dashboard", [](const RouteContext &) -> QWidget * {
            auto *l = new QLabel(QStringLiteral("dashboard"));
            l->setObjectName(QStringLiteral("page-dashboard"));
            return l;
        });
        add("/orders/filter", "orders-filter",
            [this](const RouteContext &c) -> QWidget * { return new OrderFilterScreen(*cubit, c.router); });
        add("/orders/result", "orders-result",
            [this](const RouteContext &c) -> QWidget * { return new OrdersResultScreen(*cubit, &stores, c.router); });
        router = std::make_unique<AppRouter>(session, std::move(routes), AppRouterOptions{{}, false});
        window = makeWindow(width, height);
        place(window.get(), router->view());
    }
    // The router goes while the window, the cubit and the stores its pages refer to still exist.
    ~HistoryFixture() { router.reset(); }

    // The page numbers of the order requests, in the order they were sent, so a test can check
    // count and sequence at once: {1, 2} means one load of each page, {1, 1} a load that began
    // again. A request without a page number would count as 0.
    [[nodiscard]] QList<int> historyPages() const
    {
        QList<int> pages;
        for (const auto &r : requests("GET", QStringLiteral("orders")))
            pages << QUrlQuery(r.query).queryItemValue(QStringLiteral("page")).toInt();
        return pages;
    }
    // Null while another page is current. The tests use the result unchecked, so it is to be
    // called after the results route has opened.
    [[nodiscard]] OrdersResultScreen *results() const { return qobject_cast<OrdersResultScreen *>(router->currentPage()); }
    // Opens the results for whole days, by default from ten days ago at 00:00:00 to today at
    // 23:59:59, eleven calendar days in all. The dates go in before the filter type and the route,
    // so the page opens on a state that already holds the full range.
    void showResults(QDate from = QDate::currentDate().addDays(-10), QDate to = QDate::currentDate())
    {
        cubit->setFromDate(QDateTime(from, QTime(0, 0)));
        cubit->setToDate(QDateTime(to, QTime(23, 59, 59)));
        cubit->setFilters(OrderFilterType::history);
        router->go(QStringLiteral("/orders/result"));
        QApplication::processEvents();
    }
    void scrollToEnd()
    {
        QScrollBar *bar = results()->list()->verticalScrollBar();
        // Moves in steps of 40 pixels and lets events run after each, as a user's scrolling would.
        // The maximum is read anew every time, so the loop goes on if rows arrive meanwhile. A bar
        // already at its end does not move, so a second approach has to start from further up.
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + 40);
            QApplication::processEvents();
        }
    }
};

} // namespace

class TestOrdersHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. With animations off, surfaces need no extra time to open or
    // close.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    // Each refused press tells why again; the range stays on the filter page.
    void theFilterChecksTheRange()
    {
        HistoryFixture f;
        f.router->go(QStringLiteral("/orders/filter"));
        auto *page = qobject_cast<OrderFilterScreen *>(f.router->currentPage());
        QVERIFY(page);
        // Gives the range an end but no start, so the refusal must name the missing start.
        f.cubit->setToDate(QDateTime(QDate::currentDate(), QTime(23, 59)));
        for (int press = 0; press < 2; ++press) {
            // With the old bar gone, the text read after the click can come from this press alone.
            MySnackBar::hideCurrent(page);
            click(find<QPushButton>(page, QStringLiteral("orders-filter-submit")));
            QCOMPARE(snackText(page), order_texts::kFromMissing);
        }
        // Tomorrow at 00:00 lies after today's 23:59, so both ends are set and the order of the
        // days is what fails.
        f.cubit->setFromDate(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
        click(find<QPushButton>(page, QStringLiteral("orders-filter-submit")));
        QCOMPARE(snackText(page), order_texts::kFromAfterTo);
        QCOMPARE(f.router->location(), QStringLiteral("/orders/filter"));
        // Neither refusal may reach the backend.
        QVERIFY(f.historyPages().isEmpty());

        // A start and an end on the same day pass.
        f.cubit->setFromDate(QDateTime(QDate::currentDate(), QTime(18, 0)));
        // The start is 18:00 and the end 09:00 of the same day. By the clock the start is later,
        // yet the range passes, because the check compares days and not times.
        f.cubit->setToDate(QDateTime(QDate::currentDate(), QTime(9, 0)));
        click(find<QPushButton>(page, QStringLiteral("orders-filter-submit")));
        QCOMPARE(f.router->location(), QStringLiteral("/orders/result"));
        QCOMPARE(f.cubit->state().filterType, OrderFilterType::history);
        QTRY_COMPARE(f.historyPages(), QList<int>{1});
    }

    // A refused press tells why once: a reload of today's lists behind the page (a new order
    // comes) does not bring the message back.
    void aRefusedPressIsToldOnce()
    {
        HistoryFixture f;
        f.router->go(QStringLiteral("/orders/filter"));
        auto *page = qobject_cast<OrderFilterScreen *>(f.router->currentPage());
        QVERIFY(page);
        click(find<QPushButton>(page, QStringLiteral("orders-filter-submit")));
        QCOMPARE(snackText(page), order_texts::kFromMissing);
        MySnackBar::hideCurrent(page);
        QVERIFY(snackText(page).isEmpty());
        // Brings a new state to the cubit while the page is open. The page must not take that for
        // a new refusal.
        f.loadToday();
        QApplication::processEvents();
        QVERIFY2(snackText(page).isEmpty(), qPrintable(snackText(page)));
        // The silence above must not last: a real press still tells its reason.
        click(find<QPushButton>(page, QStringLiteral("orders-filter-submit")));
        QCOMPARE(snackText(page), order_texts::kFromMissing);
    }

    // Days picked on the calendars: the range runs from the first day's local midnight to
    // the last second of the last day, in local time.
    void pickedDaysAreWholeLocalDays_data()
    {
        QTest::addColumn<int>("fromDaysAgo");
        QTest::newRow("three days") << 3;
        // Zero days ago makes both ends the same day, the shortest range the calendars can give.
        QTest::newRow("one day") << 0;
    }
    void pickedDaysAreWholeLocalDays()
    {
        QFETCH(int, fromDaysAgo);
        HistoryFixture f;
        f.router->go(QStringLiteral("/orders/filter"));
        QWidget *page = f.router->currentPage();
        const QDate today = QDate::currentDate();
        velmora::test::pickDay(find<PersianDatePickerButton>(page, QStringLiteral("orders-filter-from")),
                               today.addDays(-fromDaysAgo));
        velmora::test::pickDay(find<PersianDatePickerButton>(page, QStringLiteral("orders-filter-to")), today);
        // The calendar must be gone before the click, or it would still lie over the submit
        // button.
        QTRY_VERIFY(!topSurface(f.window.get()));
        click(find<QPushButton>(page, QStringLiteral("orders-filter-submit")));
        QTRY_COMPARE(f.historyPages(), QList<int>{1});
        // The query carries the dates percent-encoded, so they are decoded in full before
        // comparing. With today as 2026-12-11 and three days back, from reads "2026-12-08
        // 00:00:00.000" and to reads "2026-12-11 23:59:59.000".
        const QUrlQuery q(f.requests("GET", QStringLiteral("orders")).last().query);
        QCOMPARE(q.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded),
                 today.addDays(-fromDaysAgo).toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000"));
        QCOMPARE(q.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded),
                 today.toString(Qt::ISODate) + QStringLiteral(" 23:59:59.000"));
    }

    // A date the button shows and the calendar it opens write their numbers in the same
    // digits, the Latin ones the button's date is written in: 20 Azar 1405 reads
    // "20 آذر 1405" on the button, and its calendar draws the day 20 and the year 1405.
    void theButtonAndItsCalendarShareTheirDigits()
    {
        HistoryFixture f;
        f.router->go(QStringLiteral("/orders/filter"));
        QWidget *page = f.router->currentPage();
        auto *from = find<PersianDatePickerButton>(page, QStringLiteral("orders-filter-from"));
        // A fixed day rather than today, so the Persian date expected below can be written out.
        const QDate day(2026, 12, 11);
        velmora::test::pickDay(from, day);
        QTRY_VERIFY(!topSurface(f.window.get()));
        QCOMPARE(f.cubit->state().from->date(), day);
        QCOMPARE(labelText(from, QStringLiteral("date-picker-text")), QStringLiteral("20 آذر 1405"));

        // Opens the calendar a second time, now with the picked day set.
        click(from);
        QTRY_VERIFY(topSurface(f.window.get()));
        auto *calendar = topSurface(f.window.get())->findChild<JalaliCalendarWidget *>();
        QVERIFY(calendar);
        save(f.window.get(), QStringLiteral("orders-filter-calendar-digits"));
        const QStringList drawn = velmora::test::drawnTextsOf(calendar);
        // Checked before the loop, which would pass on an empty list of texts.
        QVERIFY2(drawn.contains(QStringLiteral("20")) && drawn.contains(QStringLiteral("1405")),
                 qPrintable(drawn.join(QLatin1Char('|'))));
        // Converting to Latin digits changes a text that holds Persian ones, so an unchanged text
        // proves it has none.
        for (const QString &text : drawn)
            QVERIFY2(toLatinDigits(text) == text, qPrintable(text));
    }

    // The status chips act as one choice: pressing a chosen status again clears it, which leaves
    // the state without a status and checks the "all" chip.
    void statusChipsToggle()
    {
        HistoryFixture f;
        f.router->go(QStringLiteral("/orders/filter"));
        QWidget *page = f.router->currentPage();
        auto *pending = find<QPushButton>(page, QStringLiteral("orders-filter-status-pending"));
        auto *all = find<QPushButton>(page, QStringLiteral("orders-filter-status-all"));
        QVERIFY(all->isChecked());
        click(pending);
        QCOMPARE(f.cubit->state().orderStatus, std::optional<OrderStatus>(OrderStatus::pending));
        QVERIFY(pending->isChecked() && !all->isChecked());
        save(f.window.get(), QStringLiteral("orders-filter"));
        click(pending);
        QCOMPARE(f.cubit->state().orderStatus, std::nullopt);
        QVERIFY(all->isChecked() && !pending->isChecked());
        // The filter page offers no chip for delivered orders.
        QVERIFY(!find<QPushButton>(page, QStringLiteral("orders-filter-status-delivered")));
    }

    // Reached with nothing below it, the filter page goes back to the dashboard.
    void backWithoutAPreviousPageGoesToTheDashboard()
    {
        HistoryFixture f;
        // Opening the route with go leaves no earlier page to return to, so back has to use its
        // fallback.
        f.router->go(QStringLiteral("/orders/filter"));
        click(find<QPushButton>(f.router->currentPage(), QStringLiteral("orders-filter-title-bar-back")));
        QCOMPARE(f.router->location(), QStringLiteral("/dashboard"));
    }

    // One request per approach to the end, none while a page loads, none after the last.
    void pagesLoadOnePerApproach()
    {
        HistoryFixture f(800);
        QCOMPARE(f.sim.seedOrders(40, int(kOwnStore)), 40);
        f.showResults();
        QTRY_COMPARE(f.historyPages(), QList<int>{1});
        QTRY_VERIFY(f.results()->list()->model()->rowCount() == 20);
        // The first 20 rows must fill the view. Otherwise the list would ask for page 2 by itself
        // and the counts below would say nothing about scrolling.
        QVERIFY(f.results()->list()->fillsView());
        save(f.window.get(), QStringLiteral("orders-results"));

        // Holds page 2 open, so the second approach to the end happens while the load is surely
        // still running.
        f.repo.hold(GatedOrderRepository::Op::history);
        f.scrollToEnd();
        QTRY_VERIFY(f.repo.isWaiting(GatedOrderRepository::Op::history));
        f.results()->list()->verticalScrollBar()->setValue(0);
        f.scrollToEnd();
        // Going up and down again during the load sent no second request for page 2.
        QCOMPARE(f.historyPages(), (QList<int>{1, 2}));
        f.repo.release(GatedOrderRepository::Op::history);
        QTRY_COMPARE(f.results()->list()->model()->rowCount(), 40);

        f.scrollToEnd();
        QTRY_COMPARE(f.historyPages(), (QList<int>{1, 2, 3}));
        // Page 3 must be both the last and fully loaded, or the next scroll would be refused for
        // the wrong reason.
        QTRY_VERIFY(f.cubit->state().currentPage == f.cubit->state().lastPage && !f.cubit->state().isLoadingMore);
        f.scrollToEnd();
        // A request that must not come cannot be polled for, so the test gives it a short time to
        // show up.
        QTest::qWait(50);
        QCOMPARE(f.historyPages(), (QList<int>{1, 2, 3}));

        // History cards count as seen and open without actions.
        OrderWidget *card = f.results()->list()->cards().first();
        QVERIFY(card->isSeen());
        click(card->detailsButton());
        QTRY_VERIFY(topSurface(f.window.get()));
        QVERIFY(!find(topSurface(f.window.get()), QStringLiteral("order-sticky-actions")));
        // Opening a history order must not mark it as seen on the backend either.
        QCOMPARE(f.repo.calls(GatedOrderRepository::Op::seen), 0);
    }

    // Opened from the history, an order's details show its lines, its extras and its coupons
    // and offers: the card keeps none of them, so the details take the order from the list.
    void historyDetailsShowTheWholeOrder()
    {
        HistoryFixture f(860, 1300);
        // Builds one product line. The two lines differ in id and name, which is what the details
        // are checked for.
        auto line = [](int id, const char *name) {
            return Json{{"id", id},         {"name", name}, {"image", ""},   {"price", 120000}, {"discount", 0},
                        {"count", 1},       {"category", "غذا"}, {"unit", "عدد"}, {"details", Json::array()}};
        };
        const Json placed = f.sim.placeOrder(
            int(kOwnStore),
            {{"status", "delivered"},
             {"products", Json::array({line(9101, "کباب برگ ویژه"), line(9102, "دوغ محلی")})},
             {"extras", Json::array({{{"name", "نان سنگک"}, {"price", 8000}, {"quantity", 2}}})},
             {"auto_coupons", Json::array({{{"title", "کوپن خوش آمد"}, {"discount_amount", 5000}}})},
             {"promotions", Json::array({{{"name", "جشنواره پاییز"}, {"discount_amount", 20000}, {"funding_source", "platform"}}})}});
        // The list finds its cards by a key made of the order's kind and its id, so the key is
        // built from the id the simulator gave.
        const QString key = orderKey(QStringLiteral("online"), QString::number(placed["id"].get<qint64>()));
        f.showResults();
        QTRY_VERIFY(f.results()->list()->cardFor(key) && f.results()->list()->cardFor(key)->isVisible());
        click(f.results()->list()->cardFor(key)->detailsButton());
        QTRY_VERIFY(topSurface(f.window.get()));
        auto *live = qobject_cast<LiveOrderBuilder *>(topSurface(f.window.get())->content());
        QVERIFY(live);
        // The details build their body over time. Texts read before it is complete could be
        // missing.
        QTRY_VERIFY(live->shell() && live->shell()->isBodyComplete());
        auto texts = [live](const char *name) {
            QStringList out;
            for (const QLabel *label : live->findChildren<QLabel *>(QString::fromLatin1(name)))
                out << label->text();
            return out;
        };
        QCOMPARE(texts("order-product-name"), (QStringList{QStringLiteral("کباب برگ ویژه"), QStringLiteral("دوغ محلی")}));
        QVERIFY(find(live, QStringLiteral("order-extras")));
        QCOMPARE(texts("order-extra-quantity"), QStringList{QStringLiteral("2")});
        // The amount is price times quantity, 8000 × 2 = 16000, grouped and in Persian digits,
        // while the quantity beside it is in Latin ones.
        QCOMPARE(texts("order-extra-amount"), QStringList{formatGrouped(qint64(16000), DigitSet::persian)});
        QStringList extraTexts;
        for (const QLabel *label : find(live, QStringLiteral("order-extras"))->findChildren<QLabel *>())
            extraTexts << label->text();
        QVERIFY2(extraTexts.contains(QStringLiteral("نان سنگک")), qPrintable(extraTexts.join(u'|')));
        // Coupons and offers share one kind of notice, the coupon first.
        QCOMPARE(texts("notice-title"), (QStringList{QStringLiteral("کوپن خوش آمد"), QStringLiteral("جشنواره پاییز")}));
        QVERIFY(!find(live, QStringLiteral("order-sticky-actions")));
        save(f.window.get(), QStringLiteral("orders-history-details"));
    }

    // New orders shift the pages while the owner reads them: the next page begins with orders
    // the list already has. Each stays once, where it was, with the data read last, and no
    // row of the list is left without its card.
    void overlappingPagesListEachOrderOnce()
    {
        HistoryFixture f(800);
        QCOMPARE(f.sim.seedOrders(40, int(kOwnStore)), 40);
        f.showResults();
        QTRY_COMPARE(f.results()->list()->model()->rowCount(), 20);
        // Page one as first read, kept to compare positions once the further pages have been
        // merged in.
        const OrderList pageOne = f.results()->list()->model()->list();
        const OrderSummary lastOfPageOne = pageOne->at(19);
        // Two orders placed now come first and push every listed one two places on.
        f.sim.placeOrder(int(kOwnStore));
        // After these two, the orders at index 18 and 19 stand at 20 and 21 on the backend. Page 2
        // covers 20 to 39, so it begins with those two, which the list already shows.
        f.sim.placeOrder(int(kOwnStore));
        // Renames the customer of the order at index 19 after page one was read. The new name can
        // reach the list through page 2 alone.
        const Json changed = f.sim.updateOrder(QStringLiteral("online"), lastOfPageOne.id.toLongLong(),
                                               Json{{"customer", {{"name", "مشتری تازه"}, {"phone", "09120000000"}}}});
        QVERIFY(!changed.is_null());

        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Scrolls again on each poll, because every page that arrives moves the end
                // further down.
                f.scrollToEnd();
                return f.cubit->state().currentPage == 3 && !f.cubit->state().isLoadingMore;
            }(),
            test_support::kEventWaitMs);
        QCOMPARE(f.historyPages(), (QList<int>{1, 2, 3}));
        // Every order the platform lists now but the two newest, which came before the first page.
        const OrdersState &asked = f.cubit->state();
        // Asks the backend directly for the total over the same range. The page numbers were
        // compared before this, so the extra request does not disturb them.
        const auto listed = QCoro::waitFor(f.real.getOrders(1, asked.from, std::nullopt, asked.to, QStringLiteral("history")));
        QVERIFY(listed.isSuccess && listed.data && listed.data->total);
        const OrderList orders = f.results()->list()->model()->list();
        // The two newest orders belong to page 1, which is not read again, so the list is two
        // short of the total.
        QCOMPARE(orders->size(), *listed.data->total - 2);
        QSet<QString> keys;
        for (const OrderSummary &order : *orders)
            keys.insert(order.key());
        // A set drops repeated keys, so equal sizes mean that no order is listed twice.
        QCOMPARE(keys.size(), orders->size());
        QCOMPARE(orders->at(18).id, pageOne->at(18).id);
        QCOMPARE(orders->at(19).id, lastOfPageOne.id);
        // The row kept its place but took the data of the later page.
        QCOMPARE(orders->at(19).customer.name, QStringLiteral("مشتری تازه"));
        QCOMPARE(rowsWithoutTheirCard(f.results()->list()), QStringList());

        // Where the pages meet.
        QScrollBar *bar = f.results()->list()->verticalScrollBar();
        // Puts row 16 at the top of the view, so that row 19, the last of page one, and the first
        // rows of page 2 are on screen together.
        bar->setValue(OrderListView::kTop + 16 * f.results()->list()->rowHeight());
        QApplication::processEvents();
        QCOMPARE(rowsWithoutTheirCard(f.results()->list()), QStringList());
        OrderWidget *met = f.results()->list()->cardFor(lastOfPageOne.key());
        QVERIFY(met && met->isVisible());
        // The card itself must show the new data, not just the model behind it.
        QCOMPARE(met->order().customer.name, QStringLiteral("مشتری تازه"));
        save(f.window.get(), QStringLiteral("orders-results-overlap"));
    }

    // A first page that fits the window leaves nothing to scroll: the next pages load
    // until the view is filled.
    void aPageThatFitsLoadsTheNext()
    {
        // A window 2200 high, which 20 rows do not fill but 40 do.
        HistoryFixture f(2200, 700);
        QCOMPARE(f.sim.seedOrders(40, int(kOwnStore)), 40);
        f.showResults();
        QTRY_COMPARE(f.historyPages(), (QList<int>{1, 2}));
        QTRY_COMPARE(f.results()->list()->model()->rowCount(), 40);
        // Time for an unwanted page 3 to be requested; with the view filled, none may be.
        QTest::qWait(80);
        QCOMPARE(f.historyPages(), (QList<int>{1, 2}));
        // A taller window asks for the rest.
        f.window->resize(700, 4200);
        // At a height of 4200 the 40 rows no longer fill the view, so resizing alone, without a
        // scroll, must load page 3.
        QTRY_COMPARE(f.historyPages(), (QList<int>{1, 2, 3}));
    }

    void emptyAndFailedResults()
    {
        HistoryFixture f;
        // No order is that old, so the search succeeds with nothing in it, which is a different
        // page from a failure.
        f.showResults(QDate(2001, 1, 1), QDate(2001, 1, 2));
        QTRY_VERIFY(find(f.results(), QStringLiteral("orders-result-empty")));
        QCOMPARE(labelText(find(f.results(), QStringLiteral("orders-result-empty")), QStringLiteral("my-retry-message")), T::kNoMatch);
        save(f.window.get(), QStringLiteral("orders-results-empty"));
        click(find<QPushButton>(find(f.results(), QStringLiteral("orders-result-empty")), QStringLiteral("my-retry-button")));
        // The button on the empty page searches again, which makes a second request.
        QTRY_COMPARE(f.historyPages().size(), 2);
        // The retry has to be over before the failing answer is set up, so that the 500 meets the
        // next search.
        QTRY_COMPARE(f.cubit->state().stateStatus, StateStatus::success);

        f.answerNext("GET", QStringLiteral("orders"), 500, R"({"status": 0, "message": "سرور در دسترس نیست"})");
        f.showResults();
        QTRY_VERIFY(f.cubit->state().stateStatus == StateStatus::failure);
        QTRY_VERIFY(find(f.results(), QStringLiteral("orders-result-error")));
        // The page shows the backend's own message, not a general one.
        QCOMPARE(labelText(find(f.results(), QStringLiteral("orders-result-error")), QStringLiteral("my-retry-message")),
                 text("سرور در دسترس نیست"));
    }

    // A failed further page keeps the list and tells it once.
    void aFailedFurtherPageShowsItsMessageOnce()
    {
        HistoryFixture f(800);
        QCOMPARE(f.sim.seedOrders(40, int(kOwnStore)), 40);
        f.showResults();
        QTRY_COMPARE(f.results()->list()->model()->rowCount(), 20);
        // Set up after page one has arrived, so the failure falls on page 2.
        f.answerNext("GET", QStringLiteral("orders"), 500, R"({"status": 0, "message": "صفحه بعد دریافت نشد"})");
        f.scrollToEnd();
        QTRY_COMPARE(snackText(f.results()), text("صفحه بعد دریافت نشد"));
        MySnackBar::hideCurrent(f.results());
        f.cubit->setStatus(std::nullopt); // clears the message
        // The same text again, but after it was cleared, counts as a new message and is shown.
        f.cubit->emit(f.cubit->state().copyWith({.uiMessage = text("صفحه بعد دریافت نشد")}));
        QCOMPARE(snackText(f.results()), text("صفحه بعد دریافت نشد"));
        MySnackBar::hideCurrent(f.results());
        // Another field is emitted while the message still stands in the state. The bar must stay
        // away, since the message did not change.
        f.cubit->emit(f.cubit->state().copyWith({.isLoadingMore = false}));
        QVERIFY(snackText(f.results()).isEmpty());
        QCOMPARE(f.results()->list()->model()->rowCount(), 20);
    }

    void aNewActiveStoreLoadsPageOne()
    {
        HistoryFixture f;
        f.showResults();
        QTRY_COMPARE(f.historyPages(), QList<int>{1});
        QTRY_VERIFY(!f.cubit->state().orders->isEmpty());
        // A copy, taken before the switch changes the state it is read from.
        const Store other = *f.stores.state().findStoreById(kPlatformStore);
        QVERIFY(QCoro::waitFor(f.stores.switchStore(other)).isSuccess);
        // The switch starts the history over at page 1 instead of going on to page 2 with another
        // store's orders.
        QTRY_COMPARE(f.historyPages(), (QList<int>{1, 1}));
        QTRY_VERIFY(!f.cubit->state().orders->isEmpty());
        QCOMPARE(f.cubit->state().orders->first().storeName.isEmpty(), false);
    }
};

// Supplies main with an application object. The include after it brings in the moc code, needed
// here because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestOrdersHistory)
#include "tst_orders_history.moc"
