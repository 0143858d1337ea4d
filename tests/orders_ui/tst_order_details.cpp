#include "orders_ui_support.h"
#include "support/event_waits.h"
#include "support/loop_hold.h"
#include "ui/kit_test_support.h"

#include "core/di/service_registry.h"
#include "core/utils/money.h"
#include "features/orders/domain/order_printing.h"
#include "features/orders/view/order_details_surface.h"
#include "features/orders/view/order_products_list.h"
#include "features/orders/view/order_widget.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/orders/view/reject_order_bottom_sheet.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/text_limits.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <limits>
#include <optional>

using namespace orders_ui_test;
namespace T = velmora::orders_view_texts;

namespace {

// Records what would have been printed; the printers themselves are another subsystem's.
class RecordingPrinting final : public OrderPrinting {
public:
    bool automatic = false;
    QStringList printed;
    QList<qsizetype> printedLines;
    [[nodiscard]] bool autoPrint() const override { return automatic; }
    QCoro::Task<void> printOrder(OrderSummary order, bool printPdf) override
    {
        printed << order.id + (printPdf ? QStringLiteral(":pdf") : QString());
        printedLines << order.products.size();
        co_return;
    }
};

struct DetailsFixture : UiFixture {
    std::unique_ptr<QWidget> window;

    DetailsFixture(int width = 1300, int height = 860, velmora::HttpTimeouts timeouts = clientLimits())
        : UiFixture(timeouts)
    {
        loadStores();
        loadToday();
        window = makeWindow(width, height);
    }
    [[nodiscard]] OrderSummary pending(const QString &id) const
    {
        for (const OrderSummary &o : *cubit->state().pendingOrders)
            if (o.id == id)
                return o;
        qFatal("no such pending order");
        return {};
    }
    // Opens the card's way in and gives the live builder once the surface shows.
    LiveOrderBuilder *open(const OrderSummary &order, OrderFilterType type = OrderFilterType::today)
    {
        fireAndForget(openOrderDetails(window.get(), *cubit, order, type), QStringLiteral("test.details"));
        return shown();
    }
    LiveOrderBuilder *openWith(const OrderSummary &order, OrderDetailsOptions options)
    {
        fireAndForget(showOrderDetailsSurface(window.get(), *cubit, order, std::move(options)), QStringLiteral("test.details"));
        return shown();
    }
    // The surface shows a turn after its content is started and builds the body in parts.
    LiveOrderBuilder *shown()
    {
        ModalSurface *s = topSurface(window.get());
        auto *live = s ? qobject_cast<LiveOrderBuilder *>(s->content()) : nullptr;
        if (!live || !QTest::qWaitFor([s, live] { return s->isVisible() && (!live->shell() || live->shell()->isBodyComplete()); }, test_support::kEventWaitMs))
            return nullptr;
        QApplication::processEvents();
        return live;
    }
    [[nodiscard]] int statusCalls() const { return repo.calls(GatedOrderRepository::Op::status); }
};

double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPushButton *button(QWidget *root, const char *name)
{
    return find<QPushButton>(root, QString::fromLatin1(name));
}

// The reject sheet, opened over an order's details by its button; nothing when it never came.
RejectOrderBottomSheet *openRejectSheet(QWidget *window, LiveOrderBuilder *live)
{
    click(button(live, "reject-order-button"));
    if (!QTest::qWaitFor([window] { return ModalSurface::openSurfaces(window).size() == 2; }))
        return nullptr;
    return qobject_cast<RejectOrderBottomSheet *>(topSurface(window)->content());
}

// The process's resident memory in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

} // namespace

class TestOrderDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }
    void cleanup() { sl.reset(); }

    // An extra's amount is price times quantity as fa_IR writes a number (Persian digits,
    // U+066C between the groups) beside the "تومان" chip; every other amount of the details
    // keeps the Latin digits grouped with ",".
    void extrasInTheirOwnFormTheRestLatin()
    {
        DetailsFixture f;
        OrderSummary order = f.pending(QStringLiteral("48301"));
        order.extras = {OrderExtra{QStringLiteral("نوشابه"), 12000, 2}, OrderExtra{QStringLiteral("سس"), 5000, 1},
                        OrderExtra{QStringLiteral("نان"), 0, 3}};
        LiveOrderBuilder *live = f.openWith(order, OrderDetailsOptions{});
        QVERIFY(live && live->shell());
        QStringList amounts;
        QList<QLabel *> extraAmounts = live->findChildren<QLabel *>(QStringLiteral("order-extra-amount"));
        for (QLabel *label : extraAmounts)
            amounts << label->text();
        QCOMPARE(amounts, (QStringList{QStringLiteral("۲۴٬۰۰۰"), QStringLiteral("۵٬۰۰۰")}));
        QStringList quantities;
        for (QLabel *label : live->findChildren<QLabel *>(QStringLiteral("order-extra-quantity")))
            quantities << label->text();
        QCOMPARE(quantities, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
        static const QRegularExpression amount(QStringLiteral("^[0-9\u06F0-\u06F9\u0660-\u0669,\u066C\u060C]{4,}( تومان)?$"));
        int seen = 0;
        for (QLabel *label : live->findChildren<QLabel *>()) {
            const QString text = label->text();
            if (extraAmounts.contains(label) || !amount.match(text).hasMatch())
                continue;
            ++seen;
            const bool other = std::any_of(text.begin(), text.end(), [](QChar c) {
                return (c >= u'\u06F0' && c <= u'\u06F9') || (c >= u'\u0660' && c <= u'\u066C') || c == u'\u060C';
            });
            QVERIFY2(!other, qPrintable(label->objectName() + QStringLiteral(": ") + text));
        }
        QVERIFY(seen >= 2); // the total and the lines
        auto *scroll = extraAmounts.first()->parentWidget();
        while (scroll && !qobject_cast<QScrollArea *>(scroll))
            scroll = scroll->parentWidget();
        if (auto *area = qobject_cast<QScrollArea *>(scroll))
            area->ensureWidgetVisible(extraAmounts.first());
        save(f.window.get(), QStringLiteral("order-details-extras"));
    }

    // A price of 1e30 from the platform reads as the largest 64-bit amount; what the details
    // work out from it (an extra's price times its quantity, a line's price before its
    // discount) stays at that end of the range instead of wrapping round to a negative.
    void anAmountPastTheRangeHoldsAtItsEnd()
    {
        DetailsFixture f;
        const Json placed = f.sim.placeOrder(
            0, {{"products", Json::array({{{"id", 7}, {"name", "جوجه"}, {"image", ""}, {"price", 1e30}, {"discount", 5000},
                                          {"count", 2}, {"category", "غذا"}, {"unit", "عدد"}, {"details", Json::array()}}})},
                {"extras", Json::array({{{"name", "نوشابه"}, {"price", 1e30}, {"quantity", 2}}})}});
        f.loadToday();
        const OrderSummary order = f.pending(QString::number(placed["id"].get<qint64>()));
        QCOMPARE(order.products.value(0).price, std::numeric_limits<qint64>::max());
        LiveOrderBuilder *live = f.openWith(order, OrderDetailsOptions{});
        QVERIFY(live && live->shell());
        const QString largest = QStringLiteral("9,223,372,036,854,775,807");
        auto *extra = live->findChild<QLabel *>(QStringLiteral("order-extra-amount"));
        QVERIFY(extra);
        QCOMPARE(extra->text(), formatGrouped(std::numeric_limits<qint64>::max(), DigitSet::persian));
        auto *old = live->findChild<QLabel *>(QStringLiteral("order-product-old-price"));
        QVERIFY(old);
        QCOMPARE(old->text(), largest);
        // No amount of the details reads as a negative one, in either form.
        static const QRegularExpression negative(QStringLiteral("^[-\u2212][0-9\u06F0-\u06F9,\u066C]+( تومان)?$"));
        for (QLabel *label : live->findChildren<QLabel *>())
            QVERIFY2(!negative.match(label->text().trimmed()).hasMatch(),
                     qPrintable(label->objectName() + QStringLiteral(": ") + label->text()));
    }

    // An extra of a huge negative price (a credit the platform writes as -1e30) times its
    // quantity holds at the most negative amount: it reads as a negative amount, never as the
    // largest positive one.
    void aHugeNegativeExtraHoldsAtTheNegativeEnd()
    {
        DetailsFixture f;
        const Json placed = f.sim.placeOrder(0, {{"extras", Json::array({{{"name", "نوشابه"}, {"price", -1e30}, {"quantity", 3}}})}});
        f.loadToday();
        const OrderSummary order = f.pending(QString::number(placed["id"].get<qint64>()));
        QCOMPARE(order.extras.value(0).price, std::numeric_limits<qint64>::min());
        LiveOrderBuilder *live = f.openWith(order, OrderDetailsOptions{});
        QVERIFY(live && live->shell());
        auto *extra = live->findChild<QLabel *>(QStringLiteral("order-extra-amount"));
        QVERIFY(extra);
        QCOMPARE(extra->text(), QStringLiteral("-۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۸"));
    }

    // The chosen minutes start at the order's own when it is one of the choices.
    void minutesStartFromTheOrder_data()
    {
        QTest::addColumn<int>("deliveryTime");
        QTest::addColumn<int>("chosen");
        QTest::newRow("35 is no choice") << 35 << 20;
        QTest::newRow("40") << 40 << 40;
        QTest::newRow("0") << 0 << 20;
    }
    void minutesStartFromTheOrder()
    {
        QFETCH(int, deliveryTime);
        QFETCH(int, chosen);
        DetailsFixture f;
        const OrderSummary order = f.pending(QStringLiteral("48301")).copyWith(std::nullopt, std::nullopt, std::nullopt, deliveryTime);
        OrderDetailsOptions options;
        options.showActions = true;
        LiveOrderBuilder *live = f.openWith(order, options);
        QVERIFY(live && live->shell());
        QCOMPARE(live->shell()->minutes(), chosen);
        QVERIFY(button(live, QStringLiteral("minutes-chip-%1").arg(chosen).toLatin1())->isChecked());
        QCOMPARE(labelText(live, QStringLiteral("preparation-time-value")), QString::number(chosen) + T::kMinutesSuffix);
    }

    // Only an order that still waits for the store's minutes shows the chosen chip; a decided
    // one, or one opened without actions, shows the minutes it carries. The list's preparation
    // column stays "-" for whatever the platform does not deliver.
    void minutesShownFollowTheDecision_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("deliveryTime"); // below 0: as seeded
        QTest::addColumn<bool>("fromToday");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("chips");
        QTest::newRow("accepted pickup, 15") << qint64(48296) << -1 << true << QStringLiteral("15 دقیقه") << false;
        QTest::newRow("accepted, 240") << qint64(48297) << 240 << true << QStringLiteral("240 دقیقه") << false;
        QTest::newRow("accepted, 0") << qint64(48297) << 0 << true << QStringLiteral("نامشخص") << false;
        QTest::newRow("pending, 35, without actions") << qint64(48301) << 35 << false << QStringLiteral("35 دقیقه") << false;
        QTest::newRow("pending, 35, to decide") << qint64(48301) << 35 << true << QStringLiteral("20 دقیقه") << true;
    }
    void minutesShownFollowTheDecision()
    {
        QFETCH(qint64, id);
        QFETCH(int, deliveryTime);
        QFETCH(bool, fromToday);
        QFETCH(QString, shown);
        QFETCH(bool, chips);
        DetailsFixture f;
        if (deliveryTime >= 0) // else the seed's own
            f.sim.updateOrder(QStringLiteral("online"), id, Json{{"delivery_time", deliveryTime}});
        f.loadToday();
        std::optional<OrderSummary> order;
        for (const OrderList &list : {f.cubit->state().pendingOrders, f.cubit->state().acceptedOrders})
            for (const OrderSummary &o : *list)
                if (o.id == QString::number(id))
                    order = o;
        QVERIFY(order);
        LiveOrderBuilder *live = f.open(*order, fromToday ? OrderFilterType::today : OrderFilterType::history);
        QVERIFY(live && live->shell());
        QCOMPARE(labelText(live, QStringLiteral("preparation-time-value")), shown);
        QCOMPARE(find(live, QStringLiteral("preparation-time-picker")) != nullptr, chips);

        auto *card = new OrderWidget;
        card->setOrder(*order, 0, OrderFilterType::today, true);
        place(f.window.get(), card);
        QCOMPARE(labelText(card, QStringLiteral("order-preparation")), QStringLiteral("-"));
    }

    // A refused confirmation tells the owner in words: never an error page's HTML, never the
    // network layer's "HTTP 500".
    void aFailedConfirmShowsWordsForPeople_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("HTML page") << QByteArray("<html><body>Internal Server Error</body></html>")
                                   << QStringLiteral("خطای سرور با وضعیت 500");
        QTest::newRow("JSON without a message") << QByteArray(R"({"status": 0})") << QStringLiteral("خطای سرور با وضعیت 500");
        QTest::newRow("the server's message") << QByteArray(R"({"message": "سفارش قفل است"})") << QStringLiteral("سفارش قفل است");
    }
    void aFailedConfirmShowsWordsForPeople()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        DetailsFixture f;
        owner_sim::ScriptedAnswer refusal = SimFixture::answer(500, body);
        refusal.contentType = body.startsWith('<') ? QByteArray("text/html") : QByteArray("application/json");
        f.sim.pushAnswer("PATCH", QStringLiteral("/api/owner/v4/orders/48301/status"), refusal);
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48301")));
        QVERIFY(live && live->shell());
        click(button(live, "confirm-order-button"));
        QTRY_COMPARE(snackText(live), shown);
        QVERIFY(topSurface(f.window.get())); // the surface stays open after a failure
    }

    // The note must be ticked before confirming: the first press warns and scrolls to it,
    // the tick clears the warning, then the confirmation moves the order.
    void theNoteBlocksConfirmUntilTicked()
    {
        DetailsFixture f(1300, 700);
        const OrderSummary order = f.pending(QStringLiteral("48302"));
        QVERIFY(order.description && !order.description->trimmed().isEmpty());
        LiveOrderBuilder *live = f.open(order);
        QVERIFY(live && live->shell());
        QVERIFY(!button(live, "confirm-print-button")); // no printing in this build
        save(f.window.get(), QStringLiteral("order-details-panel"));
        OrderDetailsShell *shell = live->shell();
        click(button(live, "minutes-chip-30"));
        click(button(live, "confirm-order-button"));
        QVERIFY(shell->showsDescriptionError());
        QVERIFY(find(live, QStringLiteral("description-validation-message"))->isVisible());
        QTRY_COMPARE(shell->body()->verticalScrollBar()->value(), shell->body()->verticalScrollBar()->maximum());
        QCOMPARE(f.statusCalls(), 0);
        save(f.window.get(), QStringLiteral("order-details-note-warning"));

        find<QCheckBox>(live, QStringLiteral("description-acknowledgement-check"))->setChecked(true);
        QVERIFY(!shell->showsDescriptionError());
        click(button(live, "confirm-order-button"));
        QTRY_VERIFY(!topSurface(f.window.get()));
        QCOMPARE(f.statusCalls(), 1);
        QCOMPARE(f.cubit->state().acceptedOrders->first().id, QStringLiteral("48302"));
        QCOMPARE(f.cubit->state().acceptedOrders->first().deliveryTime, 30);
        QVERIFY(std::none_of(f.cubit->state().pendingOrders->begin(), f.cubit->state().pendingOrders->end(),
                             [](const OrderSummary &o) { return o.id == QLatin1String("48302"); }));
        QCOMPARE(f.requests("PATCH", QStringLiteral("orders/48302/status")).size() + f.requests("POST", QStringLiteral("orders/48302/status")).size(), 1);
    }

    // A customer's note of a megabyte: the details lay out no more of it than the note can
    // show, and the owner can still tick it and confirm.
    void aMegabyteNoteIsCut()
    {
        DetailsFixture f(1300, 700);
        QString huge;
        while (huge.size() < 1'000'000)
            huge += QStringLiteral("لطفا زنگ نزنید و سس جدا باشد ");
        QVERIFY(!f.sim.updateOrder(QStringLiteral("online"), 48302, Json{{"description", huge.toStdString()}}).is_null());
        f.loadToday();
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48302")));
        QVERIFY(live && live->shell());
        const QString note = labelText(live, QStringLiteral("order-meta-note-text"));
        QVERIFY2(note.size() <= kWrappedTextBound + 1, qPrintable(QString::number(note.size())));
        QVERIFY(note.endsWith(QChar(0x2026)) && huge.startsWith(note.chopped(1)));
        save(f.window.get(), QStringLiteral("order-details-megabyte-note"));
        find<QCheckBox>(live, QStringLiteral("description-acknowledgement-check"))->setChecked(true);
        click(button(live, "minutes-chip-30"));
        click(button(live, "confirm-order-button"));
        QTRY_VERIFY(!topSurface(f.window.get()));
        QCOMPARE(f.statusCalls(), 1);
    }

    // A status change pushed in keeps the chosen minutes and the tick; a new note resets them.
    void liveChangesKeepOrResetTheChoice()
    {
        DetailsFixture f;
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48302")));
        QVERIFY(live && live->shell());
        click(button(live, "minutes-chip-70"));
        find<QCheckBox>(live, QStringLiteral("description-acknowledgement-check"))->setChecked(true);
        const int builds = live->buildCount();

        // A reload that brings the order unchanged, or only seen, leaves the body as it is:
        // building it again holds the window for as long as the details took to open.
        auto *scroll = find<QScrollArea>(live, QStringLiteral("order-details-body"));
        const QPointer<QWidget> body = scroll->widget();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        const int scrolled = scroll->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QCoro::waitFor(f.cubit->fetchTodayPending());
        QCoro::waitFor(f.cubit->markSeen(QStringLiteral("48302"), QStringLiteral("online")));
        QVERIFY(f.pending(QStringLiteral("48302")).isSeen());
        QCOMPARE(scroll->widget(), body.data());
        QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);

        // A change is built once the holder's change has run its course.
        f.sim.updateOrder(QStringLiteral("online"), 48302, Json{{"courier", {{"name", "سعید"}, {"phone", "0912"}}}});
        QCoro::waitFor(f.cubit->fetchTodayPending());
        QTRY_VERIFY(scroll->widget() != body.data());
        QCOMPARE(live->buildCount(), builds + 2);
        QCOMPARE(live->shell()->minutes(), 70);
        QVERIFY(live->shell()->descriptionRead());
        QVERIFY(button(live, "minutes-chip-70")->isChecked());

        // A one-shot message or a filter change keeps both lists: nothing is built again.
        f.cubit->setStatus(OrderStatus::sent);
        QVERIFY(!f.cubit->validateFilters());
        QCOMPARE(live->buildCount(), builds + 2);

        f.sim.updateOrder(QStringLiteral("online"), 48302, Json{{"description", "بدون پیاز"}});
        QCoro::waitFor(f.cubit->fetchTodayPending());
        QTRY_COMPARE(live->shell()->minutes(), 25); // the order's own, one of the choices
        QVERIFY(!live->shell()->descriptionRead());
        QVERIFY(!find<QCheckBox>(live, QStringLiteral("description-acknowledgement-check"))->isChecked());
    }

    // Opening builds the body in parts with the event loop turning between them, so that what
    // arrives meanwhile (a new order's alert) waits for one part, not for the whole panel.
    void theBodyComesInPartsWhileTheLoopTurns()
    {
        DetailsFixture f;
        fireAndForget(openOrderDetails(f.window.get(), *f.cubit, f.pending(QStringLiteral("48302")), OrderFilterType::today),
                      QStringLiteral("test.details"));
        ModalSurface *surface = topSurface(f.window.get());
        QVERIFY(surface);
        auto *live = qobject_cast<LiveOrderBuilder *>(surface->content());
        QVERIFY(live && live->shell());
        std::optional<bool> completeWhenTheLoopTurned;
        QTimer::singleShot(0, [&] { completeWhenTheLoopTurned = live->shell()->isBodyComplete(); });
        QTRY_VERIFY(completeWhenTheLoopTurned.has_value());
        QVERIFY(!*completeWhenTheLoopTurned);
        QTRY_VERIFY(live->shell()->isBodyComplete());
        QVERIFY(surface->isVisible());
        for (const char *part : {"modern-order-products-card", "modern-order-information-card", "preparation-time-value",
                                 "description-acknowledgement-check"})
            QVERIFY2(find(live, QString::fromLatin1(part)), part);
    }

    // Each part of the details goes where it belongs before it is filled, so the style sheet
    // is applied to each widget about once while the details open. Parts built apart and
    // moved in were styled again at every move, several times per widget.
    void theDetailsAreStyledInPlace()
    {
        orders_ui_test::StyleChanges changes;
        DetailsFixture f;
        qApp->installEventFilter(&changes);
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48302")));
        qApp->removeEventFilter(&changes);
        QVERIFY(live && live->shell() && live->shell()->isBodyComplete());
        ModalSurface *surface = topSurface(f.window.get());
        const int widgets = int(surface->findChildren<QWidget *>().size()) + 1;
        qInfo("%d style changes for %d widgets", changes.count, widgets);
        QVERIFY2(changes.count < 2 * widgets, qPrintable(QStringLiteral("%1 style changes for %2 widgets").arg(changes.count).arg(widgets)));
    }

    // A confirmation that succeeds closes the details without building them again for the
    // order's new status: that build held the window just as a new order could arrive.
    void aConfirmationClosesWithoutBuildingAgain()
    {
        ModalSurface::setAnimationsEnabled(true);
        const auto still = qScopeGuard([] { ModalSurface::setAnimationsEnabled(false); });
        DetailsFixture f;
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48301")));
        QVERIFY(live && live->shell());
        const QPointer<LiveOrderBuilder> alive(live);
        const int builds = live->buildCount();
        auto *scroll = find<QScrollArea>(live, QStringLiteral("order-details-body"));
        const QPointer<QWidget> body = scroll->widget();
        const QPointer<ModalSurface> surface = topSurface(f.window.get());
        QTest::qWait(300); // opened
        click(button(live, "confirm-order-button"));
        QTRY_VERIFY(surface && surface->isClosing());
        QCOMPARE(f.cubit->state().acceptedOrders->first().id, QStringLiteral("48301"));
        // The new status has reached the surface, which still slides away: a build it asked
        // for runs at the loop's next turn, before the marker set here (a turn, not a time, so
        // that a slow machine cannot let the slide end first).
        bool turned = false;
        QTimer::singleShot(0, f.window.get(), [&turned] { turned = true; });
        while (!turned)
            QCoreApplication::processEvents();
        QVERIFY(alive);
        QCOMPARE(scroll->widget(), body.data());
        QCOMPARE(live->buildCount(), builds);
        QTRY_VERIFY(!surface);
    }

    // While another order's confirmation runs, every button of this footer waits.
    void anotherOrdersConfirmDisablesTheFooter()
    {
        DetailsFixture f;
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48301")));
        QVERIFY(live && live->shell());
        f.repo.hold(GatedOrderRepository::Op::status);
        bool answered = false;
        auto confirmOther = [](OrdersCubit *c, bool *done) -> QCoro::Task<void> {
            co_await c->orderStatus(OrderAction::confirm, QStringLiteral("48303"), QStringLiteral("online"), 20);
            *done = true;
        };
        fireAndForget(confirmOther(f.cubit.get(), &answered), QStringLiteral("test.confirm-other"));
        QTRY_VERIFY(f.repo.isWaiting(GatedOrderRepository::Op::status));
        for (const char *name : {"confirm-order-button", "reject-order-button"})
            QVERIFY(!button(live, name)->isEnabled());
        QVERIFY(button(live, "minutes-chip-25")->isEnabled());
        auto *spinner = find<CircularProgress>(live, QStringLiteral("confirm-order-button-spinner"));
        QVERIFY(spinner->isVisible());
        // Seen on the light fill of the waiting button, as its label is.
        QVERIFY2(contrast(spinner->colour().rgba(), AppColors::surface) >= 3.0, qPrintable(spinner->colour().name()));
        save(f.window.get(), QStringLiteral("order-details-busy"));
        f.repo.release(GatedOrderRepository::Op::status);
        QTRY_VERIFY(answered);
        QTRY_VERIFY(button(live, "confirm-order-button")->isEnabled());
    }

    void aResizeAcross900MovesThePanel()
    {
        DetailsFixture f(1300, 860);
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48301")));
        QVERIFY(live);
        ModalSurface *surface = topSurface(f.window.get());
        QCOMPARE(surface->currentForm(), ModalForm::sidePanel);
        QCOMPARE(surface->panel()->width(), 760);
        QVERIFY(surface->panel()->geometry().left() == 0); // the trailing edge of a right-to-left window
        f.window->resize(820, 860);
        QTRY_COMPARE(surface->currentForm(), ModalForm::bottomSheet);
        QTRY_COMPARE(surface->panel()->height(), int(860 * 0.92));
        save(f.window.get(), QStringLiteral("order-details-sheet"));
        f.window->resize(900, 860);
        QTRY_COMPARE(surface->currentForm(), ModalForm::sidePanel);
        QCOMPARE(surface->panel()->width(), 760);
    }

    // An order that leaves today's lists turns into the missing card; its button closes
    // the surface and nothing else.
    void theMissingCardClosesOnlyTheSurface()
    {
        DetailsFixture f;
        auto *page = new QLabel(QStringLiteral("orders page"));
        page->setObjectName(QStringLiteral("page-below"));
        place(f.window.get(), page);
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48303")));
        QVERIFY(live && live->shell());
        f.sim.updateOrder(QStringLiteral("online"), 48303, Json{{"_age_minutes", 60 * 24 * 3}});
        QCoro::waitFor(f.cubit->fetchTodayOrders());
        QTRY_VERIFY(live->showsMissing());
        QVERIFY(!live->shell());
        save(f.window.get(), QStringLiteral("order-details-missing"));
        click(button(live, "close-missing-order"));
        QTRY_VERIFY(!topSurface(f.window.get()));
        QVERIFY(find(f.window.get(), QStringLiteral("page-below"))->isVisible());
    }

    // The same id from another source is not the order; the history copy is shown as opened.
    void theLiveOrderIsFoundBySourceAndId()
    {
        DetailsFixture f;
        OrderSummary stranger = f.pending(QStringLiteral("48301"));
        stranger.source = QStringLiteral("phone");
        LiveOrderBuilder *live = f.open(stranger);
        QVERIFY(live && live->showsMissing());
        topSurface(f.window.get())->done();
        QTRY_VERIFY(!topSurface(f.window.get()));

        LiveOrderBuilder *history = f.open(stranger, OrderFilterType::history);
        QVERIFY(history && history->shell());
        QVERIFY(!find(history, QStringLiteral("order-sticky-actions")));
        const int builds = history->buildCount();
        QCoro::waitFor(f.cubit->fetchTodayOrders());
        QCOMPARE(history->buildCount(), builds);
    }

    // The reject sheet opens with nothing chosen; a reason rejects the order with its id.
    void rejectWithAReason()
    {
        DetailsFixture f(800, 860);
        const auto ids = [](const OrderList &list) {
            QStringList out;
            for (const OrderSummary &o : *list)
                out << o.id;
            return out;
        };
        const QStringList acceptedBefore = ids(f.cubit->state().acceptedOrders);
        QStringList pendingAfter = ids(f.cubit->state().pendingOrders);
        QVERIFY(pendingAfter.removeOne(QStringLiteral("48301")));
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48301")));
        QVERIFY(live && live->shell());
        auto *sheet = openRejectSheet(f.window.get(), live);
        QVERIFY(sheet);
        QVERIFY(!sheet->selected());
        QVERIFY(!button(sheet, "reject-sheet-submit")->isEnabled());
        click(button(sheet, "reject-reason-1"));
        click(button(sheet, "reject-reason-3"));
        QCOMPARE(sheet->selected(), std::optional<RejectReason>(RejectReason::outOfStock));
        QVERIFY(!button(sheet, "reject-reason-1")->isChecked());
        QTest::qWait(RejectOrderBottomSheet::kEntranceMs + 30);
        save(f.window.get(), QStringLiteral("order-reject-sheet"));
        click(button(sheet, "reject-sheet-submit"));
        QTRY_VERIFY(!topSurface(f.window.get()));
        QCOMPARE(f.order("online", 48301).value("status", std::string()), std::string("rejected"));
        // Gone from the pending list, the others in their order, and never among the accepted.
        QTRY_COMPARE(ids(f.cubit->state().pendingOrders), pendingAfter);
        QCOMPARE(ids(f.cubit->state().acceptedOrders), acceptedBefore);

        // Closed without a reason, nothing is sent.
        LiveOrderBuilder *next = f.open(f.pending(QStringLiteral("48303")));
        click(button(next, "reject-order-button"));
        QTRY_COMPARE(ModalSurface::openSurfaces(f.window.get()).size(), 2);
        const int calls = f.statusCalls();
        click(find<QAbstractButton>(topSurface(f.window.get())->content(), QStringLiteral("reject-sheet-close")));
        QTRY_COMPARE(ModalSurface::openSurfaces(f.window.get()).size(), 1);
        QCOMPARE(f.statusCalls(), calls);
    }

    // The chosen reason's radio shows its dot in the brand colour; the others none.
    void theChosenReasonsRadioIsInTheBrandColour()
    {
        DetailsFixture f(800, 860);
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48301")));
        QVERIFY(live && live->shell());
        auto *sheet = openRejectSheet(f.window.get(), live);
        QVERIFY(sheet);
        click(button(sheet, "reject-reason-3"));
        // Drawn at rest: the entrance's fade is over.
        QTRY_VERIFY(!sheet->graphicsEffect());
        save(f.window.get(), QStringLiteral("order-reject-sheet-chosen"));
        const auto dot = [sheet](const char *row) {
            auto *radio = find<QAbstractButton>(button(sheet, row), QStringLiteral("reject-reason-radio"));
            const QImage image = velmora::test::grabbedPart(radio);
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        const QColor brand = QColor::fromRgba(AppColors::brand);
        const QColor chosen = dot("reject-reason-3");
        QVERIFY2(qAbs(chosen.red() - brand.red()) <= 8 && qAbs(chosen.green() - brand.green()) <= 8
                     && qAbs(chosen.blue() - brand.blue()) <= 8,
                 qPrintable(chosen.name()));
        for (const char *other : {"reject-reason-1", "reject-reason-5"}) {
            const QColor c = dot(other);
            QVERIFY2(qAbs(c.red() - brand.red()) + qAbs(c.green() - brand.green()) + qAbs(c.blue() - brand.blue()) > 90,
                     qPrintable(QString::fromLatin1(other) + QLatin1Char(' ') + c.name()));
        }
    }

    // With a printer registered: automatic printing hides "تایید و چاپ" and prints once
    // the order is confirmed; an order already decided offers print and PDF only.
    void printingWhenAPrinterIsThere()
    {
        DetailsFixture f;
        auto printing = std::make_shared<RecordingPrinting>();
        printing->automatic = true;
        sl.registerInstance<OrderPrinting>(printing);
        LiveOrderBuilder *live = f.open(f.pending(QStringLiteral("48301")));
        QVERIFY(!button(live, "confirm-print-button"));
        click(button(live, "confirm-order-button"));
        QTRY_VERIFY(!topSurface(f.window.get()));
        QTRY_COMPARE(printing->printed, QStringList{QStringLiteral("48301")});

        printing->automatic = false;
        const OrderSummary accepted = f.cubit->state().acceptedOrders->first();
        LiveOrderBuilder *done = f.open(accepted);
        QVERIFY(!button(done, "confirm-order-button"));
        save(f.window.get(), QStringLiteral("order-details-print-footer"));
        {
            // The icon just before the label, the two together in the button's middle.
            QPushButton *print = button(done, "print-order-button");
            auto *icon = find<QLabel>(print, QStringLiteral("print-order-button-icon"));
            auto *label = find<QLabel>(print, QStringLiteral("print-order-button-label"));
            QVERIFY(icon && label);
            QCOMPARE(label->text(), text("چاپ سفارش"));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            const QRect i = icon->geometry();
            const QRect l = label->geometry();
            QVERIFY(i.left() > l.right()); // right to left: the icon first
            QVERIFY(i.left() - l.right() <= 12);
            QVERIFY(qAbs((l.left() + i.right()) / 2 - print->rect().center().x()) <= 2);
            QVERIFY(qAbs(i.center().y() - print->rect().center().y()) <= 1);
        }
        click(button(done, "pdf-order-button"));
        QTRY_COMPARE(printing->printed.size(), 2);
        QCOMPARE(printing->printed.last(), QStringLiteral("48301:pdf"));
        QVERIFY(topSurface(f.window.get()));
        click(button(done, "print-order-button"));
        QTRY_VERIFY(!topSurface(f.window.get()));
        QCOMPARE(printing->printed.last(), QStringLiteral("48301"));
        QCOMPARE(f.statusCalls(), 1); // printing a decided order confirms nothing
    }
    // An accepted order of many lines, every line the same product with its picture: the
    // details open and scroll with the window's loop held no longer than twice what an order of
    // 20 such lines (a view of them) holds it, or 100 ms (300 ms at 100,000 lines) where that
    // is more, with tiles only for the lines near the view and one request for the picture
    // they share; printed from there, it goes to the printer whole.
    void anOrderOfManyLinesHoldsNoWindow_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("floorMs");
        QTest::newRow("100 lines") << 100 << 100.0;
        QTest::newRow("1,000 lines") << 1000 << 100.0;
        QTest::newRow("100,000 lines") << 100000 << 300.0;
    }
    void anOrderOfManyLinesHoldsNoWindow()
    {
        QFETCH(int, lines);
        QFETCH(double, floorMs);
        // The simulator in this process makes an answer of 100,000 lines on the loop it shares
        // with the program: on a busy machine under the sanitizers that outran the client's own
        // limits, which only a hang may reach here.
        const std::chrono::milliseconds hang = std::chrono::minutes(10);
        DetailsFixture f(1300, 860, velmora::HttpTimeouts{hang, std::nullopt, hang, hang});
        const QString picture = QStringLiteral("/images/products/1002.png");
        const Json seeded = f.order("online", 48297);
        QVERIFY(!seeded.is_null() && !seeded["products"].empty());
        const Json line = seeded["products"][0];
        auto grow = [&](int count) {
            Json products = Json::array();
            for (int k = 0; k < count; ++k) {
                Json l = line;
                l["id"] = 500000 + k;
                l["name"] = "چلوکباب کوبیده با گوجه و ریحان شماره " + std::to_string(k);
                l["image"] = (f.sim.baseUrl().toString() + picture).toStdString();
                products.push_back(std::move(l));
            }
            QVERIFY(!f.sim.updateOrder(QStringLiteral("online"), 48297, Json{{"products", std::move(products)}}).is_null());
            f.loadToday();
        };
        auto accepted = [&]() -> std::optional<OrderSummary> {
            for (const OrderSummary &o : *f.cubit->state().acceptedOrders)
                if (o.id == QLatin1String("48297"))
                    return o;
            return std::nullopt;
        };
        // Opens the order, scrolls to the middle and to the end of its body and closes it again:
        // the loop's longest hold meanwhile, the growth of the memory, the most tiles at once.
        struct Seen {
            double heldMs = 0;
            double grownMiB = 0;
            int tiles = 0;
        };
        auto openAndScroll = [&](const OrderSummary &order, Seen *seen) {
            const double before = residentMiB();
            const test_support::LoopHoldProbe probe(f.window.get());
            LiveOrderBuilder *live = f.open(order);
            QVERIFY(live && live->shell());
            auto *list = dynamic_cast<OrderProductList *>(find(live, QStringLiteral("order-products-list")));
            QVERIFY(list);
            QScrollBar *bar = live->shell()->body()->verticalScrollBar();
            for (const double at : {0.0, 0.5, 1.0}) {
                bar->setValue(int(bar->maximum() * at));
                QTRY_VERIFY(live->shell()->isBodyComplete());
                seen->tiles = std::max(seen->tiles, list->tileCount());
                // A tile in the view's middle (the products' side of the wide panel): the lines
                // there were made when they came into view.
                QWidget *viewport = live->shell()->body()->viewport();
                QWidget *under = viewport->childAt(viewport->width() * 3 / 4, viewport->height() / 2);
                while (under && !under->objectName().startsWith(QLatin1String("modern-order-product-"))
                       && under->objectName() != QLatin1String("order-details-sections"))
                    under = under->parentWidget();
                if (at == 0.5 && order.products.size() > 50)
                    QVERIFY2(under && under->objectName().startsWith(QLatin1String("modern-order-product-")),
                             qPrintable(under ? under->objectName() : QStringLiteral("nothing")));
            }
            // The picture shows (its one load ended before the details close).
            QTRY_VERIFY([list] {
                const QList<NetworkImage *> images = list->findChildren<NetworkImage *>();
                return !images.isEmpty() && std::all_of(images.cbegin(), images.cend(), [](const NetworkImage *image) {
                    return image->phase() == NetworkImage::Phase::loaded;
                });
            }());
            seen->heldMs = probe.longestMs();
            seen->grownMiB = residentMiB() - before;
            topSurface(f.window.get())->done();
            QTRY_VERIFY(!topSurface(f.window.get()));
        };

        grow(20);
        std::optional<OrderSummary> small = accepted();
        QVERIFY(small && small->products.size() == 20);
        Seen few;
        NetworkImage::clearCache();
        openAndScroll(*small, &few);
        if (QTest::currentTestFailed())
            return;

        grow(lines);
        std::optional<OrderSummary> large = accepted();
        QVERIFY(large && large->products.size() == lines);
        NetworkImage::clearCache();
        f.sim.clearRequestLog();
        Seen many;
        openAndScroll(*large, &many);
        if (QTest::currentTestFailed())
            return;
        const int pictureRequests = int(f.SimFixture::requests("GET", picture).size());
        qInfo("%d lines: the window was held %.1f ms at most (20 lines: %.1f ms), memory grew %.1f MiB (20 lines: %.1f MiB), "
              "%d tiles at most, %d picture requests",
              lines, many.heldMs, few.heldMs, many.grownMiB, few.grownMiB, many.tiles, pictureRequests);
        const double bound = std::max(floorMs, 2 * few.heldMs);
        QVERIFY2(many.heldMs < bound, qPrintable(QStringLiteral("held %1 ms, 20 lines %2 ms").arg(many.heldMs).arg(few.heldMs)));
        // Three views' worth at most: the view, half of one above and below, and what is let go late.
        QVERIFY2(many.tiles <= 3 * 860 / 80, qPrintable(QString::number(many.tiles)));
        QCOMPARE(pictureRequests, 1);
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizer keeps what is freed for a while, so memory is judged in the other builds.
        QVERIFY2(many.grownMiB < 100, qPrintable(QString::number(many.grownMiB)));
#endif

        // Printed from its details, the order goes to the printer with every line.
        auto printing = std::make_shared<RecordingPrinting>();
        sl.registerInstance<OrderPrinting>(printing);
        LiveOrderBuilder *live = f.open(*large);
        QVERIFY(live && live->shell());
        click(button(live, "print-order-button"));
        QTRY_COMPARE(printing->printed, QStringList{QStringLiteral("48297")});
        QCOMPARE(printing->printedLines, QList<qsizetype>{qsizetype(lines)});
    }
};

QTEST_MAIN(TestOrderDetails)
#include "tst_order_details.moc"
