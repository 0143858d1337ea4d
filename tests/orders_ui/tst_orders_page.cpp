#include "orders_ui_support.h"
#include "support/loop_hold.h"
#include "support/pull_clock.h"

#include "core/services/realtime/realtime_ui_events.h"
#include "features/orders/view/order_list_view.h"
#include "features/orders/view/order_widget.h"
#include "features/orders/view/orders_screen.h"
#include "features/orders/view/orders_tabs.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/domain/texts.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/text_limits.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace orders_ui_test;
namespace T = velmora::orders_view_texts;

namespace {

// One order of the seed as the API sends it, with fields replaced.
OrderSummary sampleOrder(const Json &overrides = Json::object())
{
    Json o = R"({"id": "48301", "store_name": "نارنج", "created_at": "1404/01/01 - 12:34:56", "items_count": 2,
                 "products": [], "customer": {"name": "علی احمدی", "phone": "09120000000"}, "address": {"text": "تهران"},
                 "total_price": 245000, "total_discount": 0, "delivery_price": 0, "payment_method": "online", "payment_status": "paid",
                 "status": "pending", "delivery_method": "delivery", "is_delivery_by_platform": false,
                 "delivery_time": 25, "source": "online"})"_json;
    o.update(overrides);
    return OrderSummary::fromJson(o);
}

QCoro::Task<void> switchTo(ActiveStoreCubit &stores, Store store)
{
    co_await stores.switchStore(store);
}

struct PageFixture : UiFixture {
    std::unique_ptr<QWidget> window;
    OrdersScreen *page = nullptr;
    QDateTime now{QDate(2025, 3, 21), QTime(10, 0)};
    int quits = 0;

    void open(int width = 1300, int height = 800)
    {
        window = makeWindow(width, height);
        OrdersScreenOptions options;
        options.clock = [this] { return now; };
        options.quit = [this] { ++quits; };
        page = new OrdersScreen(*cubit, stores, options);
        place(window.get(), page);
    }
    // Stores loaded, the page open, both today lists on screen.
    void openLoaded(int width = 1300, int height = 800)
    {
        loadStores();
        open(width, height);
        QTRY_VERIFY(cubit->state().stateStatus == StateStatus::success && !cubit->state().pendingOrders->isEmpty());
        QTRY_VERIFY(!cubit->hasPendingRefresh());
        QApplication::processEvents();
    }
    // The page open with `data` as today's pending list at every read, and that list shown.
    void openWithPending(const Json &data)
    {
        for (int i = 0; i < 4; ++i)
            answerNext("GET", QStringLiteral("orders/today/pending"), Json{{"status", 1}, {"data", data}});
        open();
        QTRY_VERIFY(cubit->state().stateStatus == StateStatus::success && !cubit->state().pendingOrders->isEmpty());
        QTRY_VERIFY(!cubit->hasPendingRefresh() && cubit->state().stateStatus == StateStatus::success);
    }
    [[nodiscard]] OrderListView *pendingList() const { return page->tab(0)->list(); }
    [[nodiscard]] int pendingGets() const { return count("GET", QStringLiteral("orders/today/pending")); }
};

// Two cards of a list, one above the other, in a shown window.
struct TwoCards {
    std::unique_ptr<QWidget> window = makeWindow(1300, 300);
    OrderWidget *first = nullptr;
    OrderWidget *second = nullptr;

    TwoCards()
    {
        auto *rows = new QWidget;
        auto *column = new QVBoxLayout(rows);
        first = new OrderWidget(rows);
        second = new OrderWidget(rows);
        for (OrderWidget *card : {first, second}) {
            card->setFixedSize(1200, 110);
            column->addWidget(card);
        }
        place(window.get(), rows);
    }
};

} // namespace

class TestOrdersPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }
    void cleanup() { RealtimeUIEvents::stream()->disconnect(); }

    // ---- the card ----

    void cardSeenRule_data()
    {
        QTest::addColumn<QString>("seenAt"); // "null": absent
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("seen");
        QTest::newRow("history, never seen") << "null" << true << true;
        QTest::newRow("today, empty seen time") << "\"\"" << false << false;
        QTest::newRow("today, no seen time") << "null" << false << false;
        QTest::newRow("today, seen by the server") << "\"2025-03-21 10:00:00\"" << false << true;
    }
    void cardSeenRule()
    {
        QFETCH(QString, seenAt);
        QFETCH(bool, history);
        QFETCH(bool, seen);
        const OrderSummary order = sampleOrder(Json{{"seen_at", Json::parse(seenAt.toStdString())}});
        const OrderFilterType type = history ? OrderFilterType::history : OrderFilterType::today;
        QCOMPARE(OrderWidget::treatAsSeen(order, type), seen);
        auto window = makeWindow(1100, 200);
        auto *card = new OrderWidget;
        card->setOrder(order, 3, type, OrderWidget::treatAsSeen(order, type));
        place(window.get(), card);
        QCOMPARE(find<QLabel>(card, QStringLiteral("new-order-badge"))->isVisible(), !seen);
    }

    // A card handed to another row shows that row's status in its colours: the pill and its
    // text as a card made for that order has them.
    void aReusedCardShowsTheStatusOfItsNewOrder()
    {
        const TwoCards cards;
        OrderWidget *reused = cards.first;
        OrderWidget *made = cards.second;
        const OrderSummary rejected = sampleOrder(Json{{"status", "rejected"}});
        reused->setOrder(sampleOrder(), 1, OrderFilterType::today, true);
        made->setOrder(rejected, 1, OrderFilterType::today, true);
        QApplication::processEvents();
        const auto look = [](OrderWidget *card) {
            auto *pill = find<QWidget>(card, QStringLiteral("order-status-pill"));
            auto *text = find<QLabel>(card, QStringLiteral("order-status-badge"));
            const QImage image = pill->grab().toImage();
            // The pill's fill above its text, and the colour its text is drawn in.
            return QList<QRgb>{image.pixel(image.width() / 2, 2), text->palette().color(QPalette::WindowText).rgb()};
        };
        const QList<QRgb> pending = look(reused);
        QVERIFY(pending != look(made));
        reused->setOrder(rejected, 2, OrderFilterType::today, true);
        QApplication::processEvents();
        QCOMPARE(look(reused), look(made));
        QCOMPARE(find<QLabel>(reused, QStringLiteral("order-status-badge"))->text(), find<QLabel>(made, QStringLiteral("order-status-badge"))->text());
    }

    // Every status has a pill of its own: filled with a light tint of the status's colour over
    // the card, its text in that colour. A card that showed an order of another colour before
    // takes the new status's fill as well as its text colour.
    void statusPillsAreTintedWithTheirStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("before"); // what the reused card showed first, in another colour
        QTest::newRow("pending") << "pending" << "rejected";
        QTest::newRow("accepted") << "accepted" << "delivered";
        QTest::newRow("rejected") << "rejected" << "pending";
        QTest::newRow("sent") << "sent" << "rejected";
        QTest::newRow("delivered") << "delivered" << "sent";
        QTest::newRow("unknown") << "on_hold" << "accepted";
    }
    void statusPillsAreTintedWithTheirStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, before);
        const TwoCards cards;
        OrderWidget *made = cards.first;
        OrderWidget *reused = cards.second;
        const OrderSummary order = sampleOrder(Json{{"status", status.toStdString()}});
        const OrderSummary earlier = sampleOrder(Json{{"status", before.toStdString()}});
        const QRgb colour = orderStatusVisual(order.status).colour;
        QVERIFY(orderStatusVisual(earlier.status).colour != colour);
        made->setOrder(order, 1, OrderFilterType::today, true);
        reused->setOrder(earlier, 2, OrderFilterType::today, true);
        QApplication::processEvents();
        reused->setOrder(order, 1, OrderFilterType::today, true);
        QApplication::processEvents();
        for (OrderWidget *card : {made, reused}) {
            const QString which = card == made ? QStringLiteral("made") : QStringLiteral("reused");
            auto *pill = find<QWidget>(card, QStringLiteral("order-status-pill"));
            auto *text = find<QLabel>(card, QStringLiteral("order-status-badge"));
            QCOMPARE(text->text(), orderStatusVisual(order.status).label);
            QCOMPARE(text->palette().color(QPalette::WindowText).rgb(), QColor::fromRgba(colour).rgb());
            // The fill in the middle of the pill's top, and the card just above the pill.
            const QImage image = card->grab().toImage();
            const QPoint top = pill->mapTo(card, QPoint(pill->width() / 2, 3));
            const QColor fill = image.pixelColor(top);
            const QColor ground = image.pixelColor(top - QPoint(0, 6));
            const QColor tint = QColor::fromRgba(colour);
            const auto near = [](int value, double expected) { return std::abs(value - expected) <= 3; };
            const double a = qAlpha(colour) / 255.0 * 0.09;
            QVERIFY2(near(fill.red(), ground.red() + (tint.red() - ground.red()) * a)
                         && near(fill.green(), ground.green() + (tint.green() - ground.green()) * a)
                         && near(fill.blue(), ground.blue() + (tint.blue() - ground.blue()) * a),
                     qPrintable(QStringLiteral("%1 card: fill %2 over %3 for %4").arg(which, fill.name(), ground.name(), tint.name())));
            QVERIFY2(fill != ground, qPrintable(which));
        }
    }

    // A card is built for every row that comes into view, inside the shown, styled list: each
    // of its widgets goes where it belongs before it is filled, so the style sheet is applied
    // to it about once. Built apart and moved in, every move styled the moved part again,
    // nearly three times per widget.
    void aCardIsStyledInPlace()
    {
        orders_ui_test::StyleChanges changes;
        auto window = makeWindow(1300, 300);
        auto *list = new QWidget;
        place(window.get(), list);
        qApp->installEventFilter(&changes);
        auto *card = new OrderWidget(list);
        qApp->removeEventFilter(&changes);
        card->setOrder(sampleOrder(), 1, OrderFilterType::today, false);
        card->setGeometry(0, 0, 1200, 110);
        card->show();
        const int widgets = int(card->findChildren<QWidget *>().size()) + 1;
        QVERIFY2(changes.count < 2 * widgets, qPrintable(QStringLiteral("%1 style changes for %2 widgets").arg(changes.count).arg(widgets)));
        QVERIFY(find<QLabel>(card, QStringLiteral("order-customer-name"))->isVisible());
        QVERIFY(card->detailsButton()->isVisible());
    }

    // The wide form from 1000 px (its button narrower below 1100); the narrow one steps
    // its amount box at 420 and 360, and grows it rather than cut an amount.
    void cardWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("amountWidth"); // the narrow box at least
        QTest::addColumn<int>("buttonWidth");
        QTest::addColumn<qint64>("amount");
        QTest::newRow("1400") << 1400 << true << 0 << 180 << qint64(245000);
        QTest::newRow("1100") << 1100 << true << 0 << 180 << qint64(99999999);
        QTest::newRow("1000") << 1000 << true << 0 << 132 << qint64(245000);
        QTest::newRow("1000, 8 digits") << 1000 << true << 0 << 132 << qint64(99999999);
        QTest::newRow("999") << 999 << false << 104 << 96 << qint64(245000);
        QTest::newRow("420") << 420 << false << 104 << 96 << qint64(245000);
        QTest::newRow("419") << 419 << false << 86 << 76 << qint64(245000);
        QTest::newRow("419, 8 digits") << 419 << false << 86 << 76 << qint64(99999999);
        QTest::newRow("359") << 359 << false << 72 << 68 << qint64(245000);
        QTest::newRow("359, 8 digits") << 359 << false << 72 << 68 << qint64(99999999);
    }
    void cardWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, amountWidth);
        QFETCH(int, buttonWidth);
        QFETCH(qint64, amount);
        auto window = makeWindow(width + 40, 200);
        // The widest of each kind: every badge on the second line, the accepted status, a
        // preparation time with its end.
        const QList<Json> orders{
            Json{{"order_number", 17}, {"total_price", amount}, {"source", "phone"}, {"status", "accepted"},
                 {"is_delivery_by_platform", true}, {"confirmed_at", "2025-03-21T10:20:00+03:30"}},
            Json{{"order_number", 17}, {"total_price", amount}, {"status", "accepted"}, {"delivery_method", "in_person_pickup"}},
            Json{{"order_number", 17}, {"total_price", amount}},
        };
        for (int i = 0; i < orders.size(); ++i) {
            auto *card = new OrderWidget;
            card->setOrder(sampleOrder(orders[i]), 7, OrderFilterType::today, false);
            window->layout()->setContentsMargins(20, 20, 20, 20);
            place(window.get(), card);
            card->setFixedSize(width, wide ? OrderWidget::kWideHeight : OrderWidget::kNarrowHeight);
            QApplication::processEvents();
            QCOMPARE(card->isWide(), wide);
            QCOMPARE(find(card, QStringLiteral("mobile-order-identity"))->isVisible(), !wide);
            QCOMPARE(find(card, QStringLiteral("order-identity"))->isVisible(), wide);
            QCOMPARE(card->detailsButton()->width(), buttonWidth);
            const QString amountKey = wide ? QStringLiteral("order-amount") : QStringLiteral("mobile-order-amount");
            QCOMPARE(labelText(card, amountKey), QLocale(QLocale::English).toString(amount) + text(" تومان"));
            // What must be read whole is drawn whole, and nothing leaves the card.
            QStringList whole{amountKey};
            if (wide)
                whole << QStringLiteral("order-preparation") << QStringLiteral("order-placed-at") << QStringLiteral("order-delivery")
                      << QStringLiteral("order-status-badge") << QStringLiteral("order-number-text") << QStringLiteral("phone-order-badge")
                      << QStringLiteral("new-order-badge");
            for (const QString &key : std::as_const(whole)) {
                auto *label = find<QLabel>(card, key);
                QVERIFY2(label, qPrintable(key));
                if (!label->isVisible())
                    continue;
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                         qPrintable(QStringLiteral("%1 \"%2\": %3 px in %4").arg(key, label->text())
                                        .arg(label->fontMetrics().horizontalAdvance(label->text()))
                                        .arg(label->contentsRect().width())));
                const QRect inCard(label->mapTo(card, QPoint()), label->size());
                QVERIFY2(card->rect().contains(inCard), qPrintable(key));
            }
            if (!wide)
                QVERIFY(find<QLabel>(card, QStringLiteral("mobile-order-amount"))->width() >= amountWidth);
            if (i == 0 && (width == 1000 || width == 1400 || width == 419 || width == 359))
                save(card, QStringLiteral("order-card-%1%2").arg(width).arg(amount > 999999 ? QStringLiteral("-8-digits") : QString()));
            delete card;
        }
    }

    // ---- the page ----

    // Answers far larger than anything the page shows at once, as today's lists: one accepted
    // order of 100,000 product lines (about 29 MB), 20,000 pending orders, and the accepted
    // one cut short at its end. The window keeps answering while they load, and the page then
    // lists them, or says the answer could not be read. "Keeps answering" is measured against
    // the same page loading an answer of the same shape that is small (at most 20 orders of two
    // lines): filling a screen with cards holds the loop for a while of its own, longer on a
    // slow or busy machine and under the sanitizers, and the size of the answer must add
    // nothing to it. The longest hold stays under 150 ms or, where the small answer alone held
    // the loop longer, under twice that. (The Release build holds it about 5 ms; the sanitizers'
    // memory manager, freeing and mapping tens of megabytes for the workers on a busy machine,
    // has stopped the loop's thread for 80 ms of the kernel's time by itself.)
    void aLargeAnswerHoldsNoWindow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one accepted order of 100,000 lines") << QStringLiteral("accepted") << 1 << 100000 << false;
        QTest::newRow("20,000 pending orders") << QStringLiteral("pending") << 20000 << 2 << false;
        QTest::newRow("the accepted order of 100,000 lines cut short")
            << QStringLiteral("accepted") << 1 << 100000 << true;
    }
    void aLargeAnswerHoldsNoWindow()
    {
        QFETCH(QString, list);
        QFETCH(int, orders);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        PageFixture f;
        f.openLoaded();
        const bool accepted = list == QLatin1String("accepted");
        f.page->setCurrentTab(accepted ? 1 : 0);
        // The platform's own order, grown: written before the clock starts.
        const HttpResponse seed = QCoro::waitFor(f.api->get(QStringLiteral("v4/orders/today/") + list));
        QVERIFY(seed.body.contains("data") && !seed.body["data"].empty() && !seed.body["data"][0]["products"].empty());
        const Json order = seed.body["data"][0];
        const Json line = order["products"][0];
        auto answer = [&](int count, int linesEach, int firstId) {
            Json data = Json::array();
            for (int i = 0; i < count; ++i) {
                Json o = order;
                o["id"] = firstId + i;
                Json products = Json::array();
                for (int k = 0; k < linesEach; ++k) {
                    Json l = line;
                    l["id"] = 500000 + k;
                    l["name"] = "پیتزا مخصوص با قارچ و پنیر اضافه شماره " + std::to_string(k);
                    products.push_back(std::move(l));
                }
                o["products"] = std::move(products);
                data.push_back(std::move(o));
            }
            return QByteArray::fromStdString(Json{{"status", 1}, {"data", std::move(data)}}.dump());
        };
        // The longest hold of the loop while the page loads one answer.
        auto load = [&](QByteArray body, double *held) {
            f.answerNext("GET", QStringLiteral("orders/today/") + list, 200, body);
            body.clear();
            const test_support::LoopHoldProbe probe(f.window.get());
            bool loaded = false;
            fireAndForget([](OrdersCubit *cubit, bool *done) -> QCoro::Task<void> {
                co_await cubit->fetchTodayOrders();
                *done = true;
            }(f.cubit.get(), &loaded), QStringLiteral("test.load"));
            QTRY_VERIFY_WITH_TIMEOUT(loaded, 120000);
            if (f.cubit->state().stateStatus == StateStatus::success) {
                const OrderList &now = accepted ? f.cubit->state().acceptedOrders : f.cubit->state().pendingOrders;
                OrderListView *shown = f.page->tab(accepted ? 1 : 0)->list();
                QTRY_VERIFY(!now->isEmpty() && shown->cardFor(now->first().key())
                            && shown->cardFor(now->first().key())->isVisible());
            }
            *held = probe.longestMs();
        };

        double small = 0;
        load(answer(std::min(orders, 20), 2, 800000), &small);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.cubit->state().stateStatus, StateStatus::success);

        QByteArray body = answer(orders, lines, 900000);
        if (cut)
            body.chop(3);
        QVERIFY(body.size() > 5'000'000);
        double held = 0;
        load(std::move(body), &held);
        if (QTest::currentTestFailed())
            return;
        if (cut) {
            QCOMPARE(f.cubit->state().stateStatus, StateStatus::failure);
            QCOMPARE(f.cubit->state().uiMessage.value_or(QString()), velmora::texts::kParseFailure);
        } else {
            const OrderList &now = accepted ? f.cubit->state().acceptedOrders : f.cubit->state().pendingOrders;
            QCOMPARE(now->size(), qsizetype(orders));
            QCOMPARE(now->first().products.size(), qsizetype(lines));
        }
        const double bound = std::max(150.0, 2 * small);
        qInfo("the window was held %.1f ms at most (a small answer: %.1f ms)", held, small);
        QVERIFY2(held < bound, qPrintable(QStringLiteral("the window was held %1 ms (a small answer: %2 ms)")
                                              .arg(held, 0, 'f', 1)
                                              .arg(small, 0, 'f', 1)));
    }

    void tabsListTodayWithCountsAndNumbers()
    {
        PageFixture f;
        f.openLoaded(1300);
        QCOMPARE(f.page->gate(), OrdersScreen::Gate::orders);
        QCOMPARE(labelText(f.page, QStringLiteral("orders-tab-pending-count")), QStringLiteral("4"));
        QCOMPARE(labelText(f.page, QStringLiteral("orders-tab-accepted-count")), QString::number(f.cubit->state().acceptedCount()));
        const QList<OrderWidget *> cards = f.pendingList()->cards();
        QCOMPARE(cards.size(), 4);
        QList<int> numbers;
        for (OrderWidget *c : cards)
            numbers << c->number();
        QCOMPARE(numbers, (QList<int>{4, 3, 2, 1}));
        QVERIFY(find(f.page, QStringLiteral("phone-order-button"))->isVisible());
        save(f.window.get(), QStringLiteral("orders-tabs-wide"));
        f.window->resize(760, 800);
        QApplication::processEvents();
        QVERIFY(!f.pendingList()->cards().first()->isWide());
        save(f.window.get(), QStringLiteral("orders-tabs-narrow"));

        // A tap on the other tab shows it and reloads it.
        const int before = f.count("GET", QStringLiteral("orders/today/accepted"));
        click(find<QPushButton>(f.page, QStringLiteral("orders-tab-accepted")));
        QCOMPARE(f.page->currentTab(), 1);
        QTRY_COMPARE(f.count("GET", QStringLiteral("orders/today/accepted")), before + 1);
        save(f.window.get(), QStringLiteral("orders-tab-accepted-narrow"));
    }

    // At the end of a list the floating phone-order button leaves the last card's details
    // button free.
    void phoneButtonClearsTheLastCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1320") << 1320;
        QTest::newRow("1000") << 1000;
        QTest::newRow("760") << 760;
    }
    void phoneButtonClearsTheLastCard()
    {
        QFETCH(int, width);
        PageFixture f;
        f.openLoaded(width, 360);
        auto *phone = find<QWidget>(f.page, QStringLiteral("phone-order-button"));
        QVERIFY(phone->isVisible());
        OrderListView *list = f.pendingList();
        QVERIFY(list->fillsView());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End);
        QScrollBar *bar = list->verticalScrollBar();
        if (bar->value() != bar->maximum()) // the list may not take End: scroll as a wheel would
            bar->setValue(bar->maximum());
        QApplication::processEvents();
        if (width != 1000)
            save(f.window.get(), QStringLiteral("orders-list-end-%1").arg(width));
        const QList<OrderWidget *> cards = list->cards();
        OrderWidget *last = nullptr;
        for (OrderWidget *card : cards)
            if (card->number() == 1)
                last = card;
        QVERIFY(last && last->isVisible());
        const QPushButton *details = last->detailsButton();
        const QRect detailsRect(details->mapTo(f.window.get(), QPoint()), details->size());
        const QRect phoneRect(phone->mapTo(f.window.get(), QPoint()), phone->size());
        QVERIFY2(!detailsRect.intersects(phoneRect), qPrintable(QStringLiteral("details %1,%2 %3x%4; phone %5,%6")
                                                               .arg(detailsRect.x()).arg(detailsRect.y()).arg(detailsRect.width())
                                                               .arg(detailsRect.height()).arg(phoneRect.x()).arg(phoneRect.y())));
        QVERIFY(QRect(last->mapTo(f.window.get(), QPoint()), last->size()).bottom() < phoneRect.top());
    }

    // A new order first in the list takes the highest number; the others keep theirs.
    void aNewOrderTakesTheHighestNumber()
    {
        PageFixture f;
        f.openLoaded();
        f.sim.placeOrder(int(kOwnStore));
        QCoro::waitFor(f.cubit->fetchTodayPending());
        QApplication::processEvents();
        const QList<OrderWidget *> cards = f.pendingList()->cards();
        QCOMPARE(cards.size(), 5);
        QCOMPARE(cards.first()->number(), 5);
        QCOMPARE(cards.last()->number(), 1);
    }

    void openingAnUnseenCardTwiceReportsItOnce()
    {
        PageFixture f;
        f.openLoaded();
        OrderWidget *card = f.pendingList()->cards().first();
        QVERIFY(!card->isSeen());
        const QString key = card->order().key();
        for (int i = 0; i < 2; ++i) {
            click(card->detailsButton());
            QTRY_VERIFY(topSurface(f.window.get()));
            QVERIFY(f.pendingList()->isSeen(key));
            topSurface(f.window.get())->done();
            QTRY_VERIFY(!topSurface(f.window.get()));
            card = f.pendingList()->cardFor(key);
        }
        QTRY_COMPARE(f.repo.calls(GatedOrderRepository::Op::seen), 1);
        // Reloaded without a server seen time, the card that was opened stays seen.
        QTRY_VERIFY(f.cubit->state().pendingSeenIds.isEmpty());
        QCOMPARE(f.count("POST", QStringLiteral("orders/") + key.section(u':', 1) + QStringLiteral("/seen")), 1);
        QCoro::waitFor(f.cubit->fetchTodayPending());
        QVERIFY(f.pendingList()->isSeen(key));
    }

    void aSeenTimeFromTheServerMarksTheCard()
    {
        PageFixture f;
        f.openLoaded();
        OrderWidget *card = f.pendingList()->cards().first();
        const OrderSummary order = card->order();
        QVERIFY(!card->isSeen());
        f.sim.updateOrder(order.source, order.id.toLongLong(), Json{{"seen_at", "2025-03-21 10:05:00"}});
        QCoro::waitFor(f.cubit->fetchTodayPending());
        QApplication::processEvents();
        QVERIFY(f.pendingList()->isSeen(order.key()));
        QVERIFY(f.pendingList()->cardFor(order.key())->isSeen());
        QCOMPARE(f.repo.calls(GatedOrderRepository::Op::seen), 0);
    }

    // The same failed seen report twice shows once; the holder's message shows on the tab
    // only while no details surface is open.
    void oneShotTextsShowOncePerChange()
    {
        PageFixture f;
        f.openLoaded();
        const QList<OrderWidget *> cards = f.pendingList()->cards();
        QList<OrderWidget *> unseen;
        for (OrderWidget *c : cards)
            if (!c->isSeen())
                unseen << c;
        QVERIFY(unseen.size() >= 2);
        const QByteArray failure = R"({"status": 0, "message": "ثبت مشاهده ممکن نشد"})";
        for (int i = 0; i < 2; ++i) {
            const OrderSummary order = unseen[i]->order();
            f.answerNext("POST", QStringLiteral("orders/") + order.id + QStringLiteral("/seen"), 500, failure);
            click(unseen[i]->detailsButton());
            QTRY_VERIFY(topSurface(f.window.get()));
            topSurface(f.window.get())->done();
            QTRY_VERIFY(!topSurface(f.window.get()));
            QTRY_VERIFY(f.cubit->state().failedSeenIds.contains(order.key()));
            if (i == 0) {
                QCOMPARE(snackText(f.page), text("ثبت مشاهده ممکن نشد"));
                MySnackBar::hideCurrent(f.page);
            } else {
                QVERIFY(snackText(f.page).isEmpty());
            }
        }
        QVERIFY(!QCoro::waitFor(f.cubit->orderStatus(OrderAction::reject, QStringLiteral("48301"), QStringLiteral("online"))));
        QCOMPARE(snackText(f.page), order_texts::kChooseRejectReason);
        MySnackBar::hideCurrent(f.page);
        f.cubit->setStatus(std::nullopt);
        click(f.pendingList()->cards().first()->detailsButton());
        QTRY_VERIFY(topSurface(f.window.get()));
        QVERIFY(!QCoro::waitFor(f.cubit->orderStatus(OrderAction::reject, QStringLiteral("48301"), QStringLiteral("online"))));
        QVERIFY(snackText(f.page).isEmpty());
    }

    // A seen report that fails while the details are open shows its text inside the panel,
    // above its footer: "رد سفارش" stays in sight.
    void failedSeenReportLeavesTheFooterFree()
    {
        PageFixture f;
        f.openLoaded(1320, 760);
        OrderWidget *card = nullptr;
        for (OrderWidget *c : f.pendingList()->cards())
            if (!c->isSeen())
                card = c;
        QVERIFY(card);
        const OrderSummary order = card->order();
        f.answerNext("POST", QStringLiteral("orders/") + order.id + QStringLiteral("/seen"), 500,
                     R"({"status": 0, "message": "ثبت مشاهده ممکن نشد"})");
        click(card->detailsButton());
        QTRY_VERIFY(topSurface(f.window.get()));
        ModalSurface *surface = topSurface(f.window.get());
        QTRY_VERIFY(f.cubit->state().failedSeenIds.contains(order.key()));
        QTRY_VERIFY(!snackText(surface->content()).isEmpty() || !snackText(f.page).isEmpty());
        save(f.window.get(), QStringLiteral("order-details-seen-failed"));
        QCOMPARE(snackText(surface->content()), text("ثبت مشاهده ممکن نشد"));
        QVERIFY(!MySnackBar::current(f.page)); // not a second one over the whole window
        QWidget *bar = MySnackBar::current(surface->content());
        auto *reject = find<QWidget>(surface, QStringLiteral("reject-order-button"));
        QVERIFY(reject && reject->isVisible());
        auto *footer = find<QWidget>(surface, QStringLiteral("order-sticky-actions"));
        const QRect barRect(bar->mapTo(f.window.get(), QPoint()), bar->size());
        QVERIFY(QRect(surface->panel()->mapTo(f.window.get(), QPoint()), surface->panel()->size()).contains(barRect));
        QVERIFY(!barRect.intersects(QRect(footer->mapTo(f.window.get(), QPoint()), footer->size())));
        surface->done();
        QTRY_VERIFY(!topSurface(f.window.get()));
    }

    // ---- the gate ----

    void gateWithoutAStore()
    {
        PageFixture f;
        f.answerNext("GET", QStringLiteral("stores"), 200, R"({"status": 1, "stores": []})");
        QCoro::waitFor(f.stores.fetchStores());
        f.open(800);
        QCOMPARE(f.page->gate(), OrdersScreen::Gate::noStore);
        auto *retry = find(f.page, QStringLiteral("orders-gate-no-store"));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(labelText(retry, QStringLiteral("my-retry-title")), T::kNoStoreTitle);
        QCOMPARE(labelText(retry, QStringLiteral("my-retry-message")), T::kNoStoreMessage);
        save(f.window.get(), QStringLiteral("orders-gate-no-store"));
        // No back rule without a store.
        QTest::keyClick(f.page, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(f.page, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(f.quits, 0);
        QVERIFY(snackText(f.page).isEmpty());
        // No store: the first-frame synchronisation marks a switch as under way, so nothing loads.
        QTest::qWait(80);
        QCOMPARE(f.pendingGets(), 0);
        QVERIFY(f.cubit->storeSwitchInProgress());
    }

    // The list came but the platform refused to answer for the store shown (its own record
    // names one it does not list): the gate says the switch failed, in the platform's words,
    // not that the stores did not come. A list that then fails to load says so.
    void gateAfterARefusedSwitch()
    {
        PageFixture f;
        QVERIFY(f.sim.updateOwner(Json{{"active_store_id", 999}}));
        const QString refusal = QStringLiteral("این فروشگاه موقتا غیرفعال شده است");
        QVERIFY(f.sim.refuseSwitch(101, refusal));
        QVERIFY(!QCoro::waitFor(f.stores.fetchStores(999)).isSuccess);
        QCOMPARE(f.stores.state().stores.size(), 2);
        f.open(800);
        QCOMPARE(f.page->gate(), OrdersScreen::Gate::noStore);
        auto *retry = find(f.page, QStringLiteral("orders-gate-no-store"));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(labelText(retry, QStringLiteral("my-retry-title")), T::kSwitchFailedTitle);
        QCOMPARE(labelText(retry, QStringLiteral("my-retry-message")), refusal);
        save(f.window.get(), QStringLiteral("orders-gate-switch-refused"));

        f.answerNext("GET", QStringLiteral("stores"), 500, R"({"status": 0, "message": "سرور در دسترس نیست"})");
        click(find<QPushButton>(retry, QStringLiteral("my-retry-button")));
        QTRY_COMPARE(labelText(find(f.page, QStringLiteral("orders-gate-no-store")), QStringLiteral("my-retry-title")),
                     T::kStoresFailedTitle);
        QCOMPARE(labelText(find(f.page, QStringLiteral("orders-gate-no-store")), QStringLiteral("my-retry-message")),
                 QStringLiteral("سرور در دسترس نیست"));
    }

    // The last day closed, from the platform's own answer: closing "until the end of today"
    // ends at the next local midnight, which belongs to the day before; so does a reopening
    // day chosen on the calendar (its midnight). 2025-12-16 is 25 Azar 1404.
    void closedUntilNamesTheLastDay_data()
    {
        QTest::addColumn<QDateTime>("now");   // the platform's and the page's clock
        QTest::addColumn<QDateTime>("until"); // invalid: "until the end of today"
        QTest::addColumn<QString>("message");
        QTest::newRow("today, at 23:50") << QDateTime(QDate(2025, 12, 16), QTime(23, 50)) << QDateTime()
                                         << QStringLiteral("فروشگاه تا پایان تاریخ 25 آذر بسته است");
        QTest::newRow("today, at 00:10") << QDateTime(QDate(2025, 12, 17), QTime(0, 10)) << QDateTime()
                                         << QStringLiteral("فروشگاه تا پایان تاریخ 26 آذر بسته است");
        QTest::newRow("reopening on 29 Azar") << QDateTime(QDate(2025, 12, 16), QTime(10, 0))
                                              << QDateTime(QDate(2025, 12, 20), QTime(0, 0))
                                              << QStringLiteral("فروشگاه تا پایان تاریخ 28 آذر بسته است");
        QTest::newRow("until 23:00 of 28 Azar") << QDateTime(QDate(2025, 12, 16), QTime(10, 0))
                                                << QDateTime(QDate(2025, 12, 19), QTime(23, 0))
                                                << QStringLiteral("فروشگاه تا پایان تاریخ 28 آذر بسته است");
        QTest::newRow("until one minute past midnight") << QDateTime(QDate(2025, 12, 16), QTime(10, 0))
                                                        << QDateTime(QDate(2025, 12, 20), QTime(0, 1))
                                                        << QStringLiteral("فروشگاه تا پایان تاریخ 29 آذر بسته است");
    }
    void closedUntilNamesTheLastDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, until);
        QFETCH(QString, message);
        PageFixture f;
        f.now = now;
        f.sim.setStoreClockOffset(QDateTime::currentDateTime().secsTo(now));
        f.loadStores();
        const EmptyResult closed = QCoro::waitFor(until.isValid() ? f.stores.closeStoreUntil(until) : f.stores.closeStoreToday());
        QVERIFY(closed.isSuccess);
        f.open(1000);
        QCOMPARE(f.page->gate(), OrdersScreen::Gate::closed);
        QCOMPARE(labelText(find(f.page, QStringLiteral("orders-gate-closed")), QStringLiteral("my-retry-message")), message);
    }

    void gateOfAClosedStore()
    {
        PageFixture f;
        f.sim.setStoreClockOffset(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2025, 12, 16), QTime(10, 0))));
        f.loadStores();
        QVERIFY(QCoro::waitFor(f.stores.closeStoreUntil(QDateTime(QDate(2025, 12, 19), QTime(23, 0)))).isSuccess);
        f.open(1000);
        QCOMPARE(f.page->gate(), OrdersScreen::Gate::closed);
        auto *retry = find(f.page, QStringLiteral("orders-gate-closed"));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(labelText(retry, QStringLiteral("my-retry-message")), QStringLiteral("فروشگاه تا پایان تاریخ 28 آذر بسته است"));
        save(f.window.get(), QStringLiteral("orders-gate-closed-until"));
        QVERIFY(!find(f.page, QStringLiteral("new-orders-tab"))->isVisible());

        // A refused reopening tells the owner why, and the notice stays.
        f.answerNext("PATCH", QStringLiteral("stores/101/open"), 422, R"({"status": 0, "message": "ساعت کاری فروشگاه به پایان رسیده است"})");
        click(find<QPushButton>(retry, QStringLiteral("my-retry-button")));
        QTRY_COMPARE(snackText(f.page), text("ساعت کاری فروشگاه به پایان رسیده است"));
        QCOMPARE(f.page->gate(), OrdersScreen::Gate::closed);

        // Closed without a time; then opened, the orders show.
        QVERIFY(QCoro::waitFor(f.stores.closeStoreForever()).isSuccess);
        QTRY_COMPARE(labelText(find(f.page, QStringLiteral("orders-gate-closed")), QStringLiteral("my-retry-message")),
                     T::kClosedTemporarily);
        save(f.window.get(), QStringLiteral("orders-gate-closed"));
        click(find<QPushButton>(find(f.page, QStringLiteral("orders-gate-closed")), QStringLiteral("my-retry-button")));
        QTRY_COMPARE(f.page->gate(), OrdersScreen::Gate::orders);
    }

    // Two presses 2.0 s apart quit; 2.1 s apart the hint shows again and the second
    // press becomes the new reference.
    void backRule()
    {
        PageFixture f;
        f.openLoaded();
        f.page->back();
        QCOMPARE(snackText(f.page), T::kPressBackAgain);
        f.now = f.now.addMSecs(2100);
        MySnackBar::hideCurrent(f.page);
        QTest::keyClick(f.page, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(f.quits, 0);
        QCOMPARE(snackText(f.page), T::kPressBackAgain);
        f.now = f.now.addMSecs(2000);
        QTest::keyClick(f.page, Qt::Key_Back);
        QCOMPARE(f.quits, 1);

        // With the focus in the list, whose arrow keys scroll: Alt+Left is still the page's back.
        f.now = f.now.addMSecs(2100);
        MySnackBar::hideCurrent(f.page);
        f.pendingList()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), f.pendingList());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(snackText(f.page), T::kPressBackAgain);
        QCOMPARE(f.quits, 1);
        // The mouse's back button over the list: the second press, and no order opens.
        f.now = f.now.addMSecs(1000);
        QWidget *viewport = f.pendingList()->viewport();
        QTest::mouseClick(viewport, Qt::BackButton, Qt::NoModifier, QPoint(viewport->width() / 2, 60));
        QCOMPARE(f.quits, 2);
        QCOMPARE(topSurface(f.window.get()), nullptr);
        QCOMPARE(f.page->currentTab(), 0);
    }

    // A today list reloads by F5 and by the wheel turned on past its top, once for a long pull.
    void reloadByF5AndByPulling()
    {
        PageFixture f;
        f.openLoaded();
        const int before = f.pendingGets();
        QTest::keyClick(f.pendingList(), Qt::Key_F5);
        QTRY_COMPARE(f.pendingGets(), before + 1);
        QTRY_VERIFY(!f.pendingList()->findChild<QWidget *>(QStringLiteral("orders-refresh-indicator"))->isVisible());
        // One long pull: its rest on the test's clock, which does not move, so that the wheel
        // turned on once the reload ended is still that pull.
        QWidget *viewport = f.pendingList()->viewport();
        test_support::PullClock wheel(f.pendingList());
        QCOMPARE(wheel.adopt(f.pendingList()), 1);
        test_support::turnWheel(viewport, 3);
        QTRY_COMPARE(f.pendingGets(), before + 2);
        QTRY_VERIFY(!f.pendingList()->findChild<QWidget *>(QStringLiteral("orders-refresh-indicator"))->isVisible());
        test_support::turnWheel(viewport, 7);
        // A reload a notch asked for would be sent within a turn of the loop of the last notch;
        // 100 ms is many turns.
        QTest::qWait(100);
        QCOMPARE(f.pendingGets(), before + 2);
    }

    // ---- events ----

    void anotherStoresEventChangesNothing()
    {
        PageFixture f;
        f.openLoaded();
        const int gets = f.pendingGets();
        RealtimeUIEvents::emit({RealtimeUIEventType::newOrder, Json{{"store_id", 102}}});
        RealtimeUIEvents::emit({RealtimeUIEventType::refreshOrders, Json{{"store_id", "102"}}});
        RealtimeUIEvents::emit({RealtimeUIEventType::openPendingOrders, Json{{"store_id", 102}}});
        // Without a store id only a reconnection refreshes.
        RealtimeUIEvents::emit({RealtimeUIEventType::refreshOrders, Json::object()});
        QTest::qWait(100);
        QVERIFY(!topSurface(f.window.get()));
        QCOMPARE(f.pendingGets(), gets);
        RealtimeUIEvents::emit({RealtimeUIEventType::refreshOrders, Json{{"reason", "reconnected"}}});
        QTRY_COMPARE(f.pendingGets(), gets + 1);
    }

    void threeNewOrdersShowOneDialog()
    {
        PageFixture f;
        f.openLoaded();
        f.page->setCurrentTab(1);
        for (int i = 0; i < 3; ++i)
            RealtimeUIEvents::emit({RealtimeUIEventType::newOrder, Json{{"store_id", 101}}});
        QTRY_VERIFY(topSurface(f.window.get()));
        QCOMPARE(ModalSurface::openSurfaces(f.window.get()).size(), 1);
        QCOMPARE(labelText(topSurface(f.window.get()), QStringLiteral("confirm-dialog-title")), T::kNewOrderTitle);
        QVERIFY(!find(topSurface(f.window.get()), QStringLiteral("confirm-dialog-cancel")));
        save(f.window.get(), QStringLiteral("orders-new-order-dialog"));
        const int gets = f.pendingGets();
        click(find<QPushButton>(topSurface(f.window.get()), QStringLiteral("confirm-dialog-confirm")));
        QTRY_VERIFY(!f.page->newOrderDialogOpen());
        QCOMPARE(f.page->currentTab(), 0);
        QCOMPARE(f.pendingGets(), gets + 1);
        QCOMPARE(f.cubit->state().orderStatus, std::optional<OrderStatus>(OrderStatus::pending));
        // A pre-order without its hour says so; a new dialog once the first has closed.
        RealtimeUIEvents::emit({RealtimeUIEventType::newOrder, Json{{"delivery_method", "pre_order"}, {"store_id", "x"}}});
        QTRY_VERIFY(topSurface(f.window.get()));
        QCOMPARE(labelText(topSurface(f.window.get()), QStringLiteral("confirm-dialog-message")),
                 T::kPreOrderPrefix + T::kUnknown + T::kPreOrderSuffix);
        topSurface(f.window.get())->done();
        QTRY_VERIFY(!f.page->newOrderDialogOpen());
    }

    void aStoreSwitchEmptiesAndReloads()
    {
        PageFixture f;
        // More orders than a screen shows, in both stores.
        QString newestOfTheOther;
        for (int i = 0; i < 10; ++i) {
            f.sim.placeOrder(int(kOwnStore));
            newestOfTheOther = QString::number(f.sim.placeOrder(int(kPlatformStore))["id"].get<qint64>());
        }
        f.openLoaded();
        QVERIFY(!f.pendingList()->cards().isEmpty());
        // The cards of the first store fill the screen again with the other store's orders:
        // none is made anew while one of them is still there to be filled.
        const QList<OrderWidget *> before = f.pendingList()->findChildren<OrderWidget *>();
        const Store other = *f.stores.state().findStoreById(kPlatformStore);
        f.repo.hold(GatedOrderRepository::Op::pending);
        fireAndForget(switchTo(f.stores, other), QStringLiteral("test.switch"));
        QTRY_VERIFY(f.cubit->state().pendingOrders->isEmpty());
        QTRY_VERIFY(f.repo.isWaiting(GatedOrderRepository::Op::pending));
        f.repo.release(GatedOrderRepository::Op::pending);
        QTRY_VERIFY(!f.cubit->state().pendingOrders->isEmpty());
        QTRY_VERIFY(!f.pendingList()->cards().isEmpty());
        QCOMPARE(f.pendingList()->cards().first()->order().id, newestOfTheOther);
        const auto shown = f.pendingList()->cards();
        const int made = int(std::count_if(shown.begin(), shown.end(), [&before](OrderWidget *card) { return !before.contains(card); }));
        QCOMPARE(made, std::max(0, int(shown.size()) - int(before.size())));
    }

    // A list that names an order more than once shows it once, where it first stands, with the
    // data that came last; every row in view has its card, none an empty gap.
    void aRepeatedOrderIsOneCard_data()
    {
        QTest::addColumn<QList<int>>("picks"); // the store's pending orders, by index, in the answer's order
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("one order twice") << QList<int>{0, 1, 0, 2} << QList<int>{0, 1, 2};
        QTest::newRow("one order 45 times") << QList<int>(45, 0) << QList<int>{0};
    }
    void aRepeatedOrderIsOneCard()
    {
        QFETCH(QList<int>, picks);
        QFETCH(QList<int>, shown);
        PageFixture f;
        f.loadStores();
        const auto pending = QCoro::waitFor(f.real.getOrdersTodayPendingData());
        QVERIFY(pending.isSuccess && pending.data && pending.data->size() >= 3);
        Json data = Json::array();
        QHash<int, int> copies;
        for (int pick : picks) {
            Json order = pending.data->at(pick);
            order["customer"]["name"] = QStringLiteral("مشتری %1-%2").arg(pick).arg(++copies[pick]).toStdString();
            data.push_back(order);
        }
        // Every reload of the page in this test gets the same answer.
        f.openWithPending(data);
        QVERIFY(f.count("GET", QStringLiteral("orders/today/pending")) <= 4);
        QApplication::processEvents();

        QStringList ids;
        QStringList names;
        for (int pick : shown) {
            ids << QString::number(pending.data->at(pick)["id"].get<qint64>());
            names << QStringLiteral("مشتری %1-%2").arg(pick).arg(copies[pick]);
        }
        QStringList listedIds;
        QStringList listedNames;
        for (const OrderSummary &order : *f.cubit->state().pendingOrders) {
            listedIds << order.id;
            listedNames << order.customer.name;
        }
        QCOMPARE(listedIds, ids);
        QCOMPARE(listedNames, names);
        QCOMPARE(labelText(f.page, QStringLiteral("orders-tab-pending-count")), QString::number(shown.size()));
        QCOMPARE(rowsWithoutTheirCard(f.pendingList()), QStringList());
        const QList<OrderWidget *> cards = f.pendingList()->cards();
        QCOMPARE(cards.size(), shown.size());
        for (int i = 0; i < cards.size(); ++i)
            QCOMPARE(labelText(cards[i], QStringLiteral("order-customer-name")), names[i]);
        save(f.window.get(), QStringLiteral("orders-repeated-%1").arg(picks.size()));
    }

    // A customer named with a megabyte: the card lays out no more of the name than its line
    // shows, and the next click opens the details.
    void aMegabyteNameIsCut()
    {
        PageFixture f;
        f.loadStores();
        const auto pending = QCoro::waitFor(f.real.getOrdersTodayPendingData());
        QVERIFY(pending.isSuccess && pending.data && !pending.data->isEmpty());
        QString huge;
        while (huge.size() < 1'000'000)
            huge += QStringLiteral("علی احمدی ");
        Json data = Json::array();
        for (Json order : *pending.data) {
            if (data.empty())
                order["customer"]["name"] = huge.toStdString();
            data.push_back(order);
        }
        f.openWithPending(data);
        QApplication::processEvents();
        OrderWidget *card = f.pendingList()->cards().first();
        QCOMPARE(card->order().customer.name, huge);
        for (const QString &name : {QStringLiteral("order-customer-name"), QStringLiteral("mobile-order-name")}) {
            const QString shown = labelText(card, name);
            QVERIFY2(shown.size() <= kLineTextBound + 1, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.endsWith(QChar(0x2026)) && huge.startsWith(shown.chopped(1)));
        }
        save(f.window.get(), QStringLiteral("orders-megabyte-name"));
        click(card->detailsButton());
        QTRY_VERIFY(topSurface(f.window.get()));
    }
};

QTEST_MAIN(TestOrdersPage)
#include "tst_orders_page.moc"
