/*
 * Drives the settlement list, the statement page and the PDF preview through the router against a
 * simulated server, checking the texts and geometry shown, the requests sent and the location
 * reached. A test builds a fixture, opens a page through a helper that waits for its data, and
 * then presses buttons or sets dates on the page's cubit. Canned answers have to be queued before
 * the press or navigation that consumes them. Printing and saving end either in callbacks handed
 * to the page or in a printer object placed in the registry, so a test can read back the exact
 * bytes and names.
 */
#include "reports_view_support.h"
#include "support/event_waits.h"

#include "support/wheel_pull.h"
#include "core/async/fire_and_forget.h"
#include "features/settlements/domain/texts.h"
#include "features/settlements/view/settlement_detail_screen.h"
#include "features/settlements/view/settlement_screen.h"
#include "features/settlements/view/report_parts.h"
#include "features/settlements/view/texts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/persian_date_picker_button.h"
#include "ui/widgets/text_limits.h"

#include "features/printing/domain/printer_interface.h"

#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

using namespace reports_test;
namespace VT = settlement_view_texts;

namespace {

// Only the payable amount varies, so a test can change the sign of the balance while the other
// figures stay put. The raw string stops right before the number and the closing braces follow it:
// -5 ends the text with "payable_amount": -5}}.
QByteArray summaryAnswer(qint64 payable)
{
    return QByteArray(R"({"status": 1, "settlement": {"gross_sales": 1250000, "order_count": 12, "delivery_by_store": 50000,
        "collected_by_store": 300000, "discount_by_store": 20000, "auto_coupon": 0, "payable_amount": )")
           + QByteArray::number(payable) + "}}";
}

// Opens the list and returns once its first page of ten cards is counted. A timeout is recorded as
// a test failure but does not leave this helper, so the caller still gets the page and carries on.
// A null page skips the wait and is returned as it is.
SettlementScreen *openList(ViewFixture &f)
{
    f.router->go(QStringLiteral("/settlement"));
    auto *page = f.page<SettlementScreen>();
    if (page && !QTest::qWaitFor([page] { return page->cardCount() == 10; }, test_support::kEventWaitMs))
        QTest::qFail("the page never finished loading", __FILE__, __LINE__);
    return page;
}

// Works like openList, but takes the appearance of the hero widget as the sign that the document
// has arrived. It therefore suits only ids the server answers with a document; for a failing id it
// would wait out the whole timeout.
SettlementDetailScreen *openDetail(ViewFixture &f, qint64 id)
{
    f.router->go(QStringLiteral("/settlement/%1").arg(id));
    auto *page = f.page<SettlementDetailScreen>();
    if (page && !QTest::qWaitFor([page] { return page->findChild<QWidget *>(QStringLiteral("settlement-hero")) != nullptr; }, test_support::kEventWaitMs))
        QTest::qFail("the page never finished loading", __FILE__, __LINE__);
    return page;
}

// The fake printer and save dialog of the statement pages.
struct Desk {
    // Jobs are kept as pairs of PDF bytes and job name, in the order they were sent. A job that
    // then fails is in the list too.
    QList<QPair<QByteArray, QString>> printed;
    bool failPrint = false;
    // Left empty, it makes the save dialog behave as if the user had cancelled.
    QString savePath;
    // Counts every opening of the dialog, the cancelled ones included.
    int saveAsked = 0;

    // Both callbacks hold a pointer to this Desk, so it must stay at its address and be alive
    // whenever a page calls them.
    SettlementStatementActions actions()
    {
        SettlementStatementActions a;
        a.print = [this](QWidget *, QByteArray pdf, QString job) { return print(this, pdf, job); };
        a.chooseSavePath = [this](QWidget *, QString name) -> std::optional<QString> {
            // The count and the suggested name are taken before the path is looked at, so a test
            // can check them even when the dialog is cancelled.
            ++saveAsked;
            lastSuggested = name;
            if (savePath.isEmpty())
                return std::nullopt;
            return savePath;
        };
        return a;
    }
    // A static coroutine with the Desk as a parameter: its arguments are copied into the coroutine
    // frame, so nothing depends on the lifetime of the lambda that started it.
    static QCoro::Task<bool> print(Desk *desk, QByteArray pdf, QString job)
    {
        desk->printed.append({pdf, job});
        // The exception is kept in the task and comes out where the page awaits it, just as a
        // printer that fails during the job would report.
        if (desk->failPrint)
            throw std::runtime_error("printer offline");
        co_return true;
    }
    QString lastSuggested;
};

// Replaces the builder of the statement route so that the page prints and saves through the Desk.
// This has to come before the navigation, because the builder runs when the route's page is made.
// The builder refers to both the fixture and the Desk.
SettlementDetailScreen *detailWith(ViewFixture &f, qint64 id, Desk &desk)
{
    f.router->setPageBuilder(QStringLiteral("settlementDetail"), [&f, &desk](const RouteContext &c) -> QWidget * {
        // The id is read without a check, so this builder fits only a route whose pattern carries
        // one.
        const qint64 routeId = c.match.parameter(QStringLiteral("id"))->toLongLong();
        auto *page = new SettlementDetailScreen(f.registry.create<SettlementCubit>(), &c.router, desk.actions());
        // The builder must hand back a widget at once, so the load runs on by itself; openDetail
        // then waits for its result.
        fireAndForget(page->cubit().fetchSettlementDetail(routeId), QStringLiteral("test.detail"));
        return page;
    });
    return openDetail(f, id);
}

// The printer bridge as the route table finds it in the registry.
class FakeBridge final : public PrinterInterface {
public:
    // Filled before a refusal is thrown, so it counts the attempts and not the successes.
    QList<QPair<QByteArray, QString>> jobs;
    bool refuse = false;

    QCoro::Task<void> printPdf(QByteArray pdf, QString documentName) override
    {
        jobs.append({pdf, documentName});
        if (refuse)
            throw std::runtime_error("the printer refused the job");
        co_return;
    }
    // This path and the listing below finish at once and record nothing, so a statement sent as a
    // direct print would leave jobs empty and fail the test that waits for it.
    QCoro::Task<void> directPrintPdf(QByteArray, PaperSize, QString, PrintRotation, bool) override { co_return; }
    QCoro::Task<QList<InstalledPrinter>> listPrinters() override { co_return QList<InstalledPrinter>{}; }
};

} // namespace

// The tests share no fixture: each one builds its own, so requests, snack bars and pages from one
// test cannot be seen by the next.
class TestSettlementViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot once before the others, so every page here is built under the app
    // theme.
    void initTestCase() { applyAppTheme(*qApp); }

    // The same rejection is told once and not repeated while nothing has changed; touching a date
    // makes it speak again. Three presses thus give two snack bars and no request.
    void calculateWithoutStartShowsOneSnackBar()
    {
        ViewFixture f;
        auto *page = openList(f);
        QVERIFY(page);
        auto *calculate = f.find<QPushButton>(QStringLiteral("calculate-current-balance"));
        press(calculate);
        QCOMPARE(f.snack(), settlement_texts::kFromEmpty);
        // The first bar has to go before the second press, or its text would still be there and
        // hide the fact that no new one came.
        MySnackBar::hideCurrent(f.window.get());
        press(calculate);
        // There is no event to wait for when nothing should happen, so the test gives a late bar a
        // short time to appear.
        QTest::qWait(50);
        QCOMPARE(f.snack(), QString());
        // A chosen and cleared date lets the same rejection speak again.
        page->cubit().setFromDate(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        // Both date fields are empty again here, as they were at the first press; only the change
        // in between differs.
        page->cubit().clearFrom();
        press(calculate);
        QCOMPARE(f.snack(), settlement_texts::kFromEmpty);
        QVERIFY(f.requests("GET", kSummaryPath).isEmpty());
        grabTo(f.window.get(), QStringLiteral("settlement-balance-empty"));
    }

    // The start may equal the end but not come after it: the 21st to the 20th is refused on the
    // page, while the 20th to the 20th goes out as one request.
    void startAfterEndSendsNothing()
    {
        ViewFixture f;
        auto *page = openList(f);
        page->cubit().setFromDate(QDateTime(QDate(2024, 3, 21), QTime(0, 0)));
        page->cubit().setToDate(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        press(f.find<QPushButton>(QStringLiteral("calculate-current-balance")));
        QCOMPARE(f.snack(), settlement_texts::kFromAfterTo);
        QVERIFY(f.requests("GET", kSummaryPath).isEmpty());
        page->cubit().setFromDate(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        press(f.find<QPushButton>(QStringLiteral("calculate-current-balance")));
        // The count is one in total, which also shows that the refused press left no request
        // waiting to be sent later.
        QTRY_COMPARE(f.requests("GET", kSummaryPath).size(), 1);
    }

    // Direction is told by the label and the colour, and the amount is shown without its sign:
    // -350000 becomes the owing label with 350,000. Zero falls on the receiving side, in the same
    // colour as a positive balance.
    void balanceColours_data()
    {
        QTest::addColumn<qint64>("payable");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("colour");
        QTest::newRow("zero receives") << qint64(0) << VT::kReceivable << QStringLiteral("0 تومان") << QStringLiteral("#16855b");
        QTest::newRow("negative owes") << qint64(-350000) << VT::kOwes << QStringLiteral("350,000 تومان")
                                       << QStringLiteral("#d97706");
        QTest::newRow("positive receives") << qint64(1250000) << VT::kReceivable << QStringLiteral("1,250,000 تومان")
                                           << QStringLiteral("#16855b");
    }
    void balanceColours()
    {
        QFETCH(qint64, payable);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(QString, colour);
        ViewFixture f;
        auto *page = openList(f);
        // Queued after openList and before the press, so the summary request is the one that takes
        // it.
        f.answerNext("GET", kSummaryPath, 200, summaryAnswer(payable));
        // Both dates are set, in the right order, because the page would otherwise reject the
        // press itself and the queued answer would never be used.
        page->cubit().setFromDate(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        page->cubit().setToDate(QDateTime(QDate(2024, 3, 25), QTime(0, 0)));
        press(f.find<QPushButton>(QStringLiteral("calculate-current-balance")));
        QTRY_COMPARE(page->cubit().state().stateStatus, StateStatus::success);
        QCOMPARE(f.find<QLabel>(QStringLiteral("current-balance-label"))->text(), label);
        QCOMPARE(f.find<QLabel>(QStringLiteral("current-balance-amount"))->text(), amount);
        // The colour is read from a property of the hero widget, which spares the test from
        // sampling pixels.
        QCOMPARE(f.find<QWidget>(QStringLiteral("current-balance-hero"))->property("balanceColour").toString(), colour);
        // Gross sales do not follow the payable amount: the first tile reads the same figure in
        // all three rows.
        QCOMPARE(textsOf(page, QStringLiteral("balance-metric-value")).first(), QStringLiteral("1,250,000"));
        // One picture is enough, and the owing row is the one that shows the less common colour.
        if (payable < 0)
            grabTo(f.window.get(), QStringLiteral("settlement-balance-result"));
    }

    // Each of the six tiles under the balance carries its own label, its own figure (without
    // sign) and its unit, every figure distinct so that two tiles swapped show.
    void balanceTilesShowTheirOwnFigures()
    {
        ViewFixture f;
        auto *page = openList(f);
        // The automatic discount arrives as -7000 and must appear as 7,000. The payable amount
        // matches no tile, so a tile bound to it by mistake would show at once.
        f.answerNext("GET", kSummaryPath, 200,
                     R"({"status": 1, "settlement": {"gross_sales": 1250000, "order_count": 12, "delivery_by_store": 50000,
                     "collected_by_store": 300000, "discount_by_store": 20000, "auto_coupon": -7000, "payable_amount": 880000}})");
        page->cubit().setFromDate(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        page->cubit().setToDate(QDateTime(QDate(2024, 3, 25), QTime(0, 0)));
        press(f.find<QPushButton>(QStringLiteral("calculate-current-balance")));
        QTRY_COMPARE(page->cubit().state().stateStatus, StateStatus::success);
        // The position in this table is the number in the widget's name, so its order is the order
        // of the tiles on the page and not that of the JSON fields.
        const struct {
            const char16_t *label;
            const char16_t *value;
            const char16_t *unit;
        } tiles[] = {
            {u"مجموع فروش", u"1,250,000", u"تومان"},
            {u"دریافت‌شده توسط شما", u"300,000", u"تومان"},
            {u"تعداد سفارش‌ها", u"12", u"عدد"},
            {u"ارسال فروشگاه", u"50,000", u"تومان"},
            {u"تخفیف سهم فروشگاه", u"20,000", u"تومان"},
            {u"تخفیف خودکار", u"7,000", u"تومان"},
        };
        for (int i = 0; i < 6; ++i) {
            auto *tile = f.find<QWidget>(QStringLiteral("balance-metric-%1").arg(i));
            QVERIFY(tile && tile->isVisible());
            // A label that is absent or hidden yields a marker text, so the comparison fails with
            // a readable message and never follows a null pointer.
            const auto shown = [tile](const char *name) {
                auto *label = tile->findChild<QLabel *>(QString::fromLatin1(name));
                return label && label->isVisible() ? label->text() : QStringLiteral("<none>");
            };
            QCOMPARE(shown("balance-metric-label"), QString::fromUtf16(tiles[i].label));
            QCOMPARE(shown("balance-metric-value"), QString::fromUtf16(tiles[i].value));
            QCOMPARE(shown("balance-metric-unit"), QString::fromUtf16(tiles[i].unit));
        }
    }

    // The date buttons stand side by side from 390 of the card's content, the tiles three a
    // row from 480.
    void responsiveWidths()
    {
        // Starts wide, gets a result on the page first, and then narrows the window; the tiles to
        // be measured need that result to be there.
        ViewFixture f(900);
        auto *page = openList(f);
        f.answerNext("GET", kSummaryPath, 200, summaryAnswer(-5));
        page->cubit().setFromDate(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        page->cubit().setToDate(QDateTime(QDate(2024, 3, 25), QTime(0, 0)));
        press(f.find<QPushButton>(QStringLiteral("calculate-current-balance")));
        QTRY_COMPARE(page->cubit().state().stateStatus, StateStatus::success);
        // The content is the window less a fixed frame while the card is below its 600.
        f.window->resize(500, 800);
        // Waits for the resize to reach the layout, since the frame below is worked out from the
        // settled width.
        QTRY_VERIFY(page->filterContentWidth() < 500);
        // What the window adds around the content. If the content came out 440 wide in a window of
        // 500, the frame would be 60, and a content of 389 would first be tried with a window of
        // 449.
        const int frame = 500 - page->filterContentWidth();
        // A scroll bar may come or go with the layout: settle on the exact inner width.
        auto widthFor = [&](int content) {
            int window = content + frame;
            // Gives up after six tries. The width actually reached is returned, so the caller's
            // comparison reports a miss with its number.
            for (int i = 0; i < 6; ++i) {
                f.window->resize(window, 800);
                QTest::qWait(30);
                QApplication::processEvents();
                if (page->filterContentWidth() == content)
                    break;
                // Corrects the window by the amount missed: a content 12 too narrow makes the next
                // window 12 wider.
                window += content - page->filterContentWidth();
            }
            return page->filterContentWidth();
        };
        auto *from = f.find<QWidget>(QStringLiteral("balance-from"));
        auto *to = f.find<QWidget>(QStringLiteral("balance-to"));
        QCOMPARE(widthFor(389), 389);
        // One pixel below the limit the buttons stand on different rows; at the limit their tops
        // are equal. Testing both neighbours pins the limit exactly.
        QVERIFY(from->geometry().top() != to->geometry().top());
        QCOMPARE(widthFor(390), 390);
        QTRY_COMPARE(from->geometry().top(), to->geometry().top());

        auto *tile0 = f.find<QWidget>(QStringLiteral("balance-metric-0"));
        auto *tile2 = f.find<QWidget>(QStringLiteral("balance-metric-2"));
        QCOMPARE(widthFor(479), 479);
        // The width was steered by the filter card, so this confirms that the card holding the
        // tiles has the same content width.
        QCOMPARE(page->summaryContentWidth(), 479);
        // The third tile is the one that tells: with three in a row it shares the first tile's
        // top, with fewer it drops to a later row.
        QVERIFY(tile2->geometry().top() > tile0->geometry().top());
        QCOMPARE(widthFor(480), 480);
        QTRY_COMPARE(tile2->geometry().top(), tile0->geometry().top());
    }

    // Walks the whole history of 23 documents, from ten cards to twenty to 23, checking texts and
    // band colours on the way.
    void historyCards()
    {
        ViewFixture f;
        auto *page = openList(f);
        page->tabs()->setCurrentIndex(1);
        // A document has a card only while it is in view, so each lookup by document number has to
        // be preceded by scrolling to it.
        QVERIFY(page->scrollTo(14));
        auto *card14 = f.find<QWidget>(QStringLiteral("settlement-card-14"));
        QVERIFY(card14);
        QCOMPARE(card14->findChild<QLabel *>(QStringLiteral("settlement-card-orders-text"))->text(), QStringLiteral("15 سفارش"));
        QVERIFY(page->scrollTo(23));
        auto *card23 = f.find<QWidget>(QStringLiteral("settlement-card-23"));
        QVERIFY(card23);
        grabTo(f.window.get(), QStringLiteral("settlement-history"));
        // The next page only through the button; the cards in view stay the same widgets.
        auto *more = f.find<QPushButton>(QStringLiteral("settlement-history-more"));
        press(more);
        QTRY_COMPARE(page->cardCount(), 20);
        // Comparing the pointer, not the text, shows that loading more did not rebuild the cards
        // already on screen.
        QCOMPARE(f.find<QWidget>(QStringLiteral("settlement-card-23")), card23);
        // Gives the direction text and band colour of one document. A document that cannot be
        // scrolled to yields an empty pair, which matches none of the expected ones.
        auto bandOf = [&](qint64 id) {
            if (!page->scrollTo(id))
                return QPair<QString, QString>();
            auto *card = f.find<QWidget>(QStringLiteral("settlement-card-%1").arg(id));
            return QPair<QString, QString>(card->findChild<QLabel *>(QStringLiteral("settlement-card-direction"))->text(),
                                           card->findChild<QWidget *>(QStringLiteral("settlement-card-band"))
                                               ->property("bandColour").toString());
        };
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        QCOMPARE(bandOf(4), (QPair<QString, QString>(VT::kBalanced, QStringLiteral("#757575")))); // unknown direction
        QCOMPARE(bandOf(6), (QPair<QString, QString>(VT::kBalanced, QStringLiteral("#757575"))));
        QCOMPARE(bandOf(10), (QPair<QString, QString>(VT::kYouOweVelmora, QStringLiteral("#d97706"))));
        QCOMPARE(f.find<QWidget>(QStringLiteral("settlement-card-10"))
                     ->findChild<QLabel *>(QStringLiteral("settlement-card-amount"))->text(),
                 QStringLiteral("1,500 تومان"));
        press(more);
        // The last page brings only three documents, and with nothing left to load the button must
        // disappear.
        QTRY_COMPARE(page->cardCount(), 23);
        QVERIFY(!f.find<QWidget>(QStringLiteral("settlement-history-more"))->isVisibleTo(page));
    }

    // A long history is a list of cards for the documents in view only, bound to others as it
    // scrolls: each shows its own document, and there are as many cards for two hundred
    // documents as for one page.
    void aLongHistoryKeepsAScreenfulOfCards()
    {
        ViewFixture f(1000, 800);
        f.sim.addSettlements(177); // 200 documents, twenty pages
        auto *page = openList(f);
        page->tabs()->setCurrentIndex(1);
        // Counts card frames by their role property. The search goes through all children whether
        // visible or not, so cards kept hidden for reuse are counted as well.
        const auto cards = [&f] {
            int n = 0;
            for (QWidget *w : f.window->findChildren<QFrame *>())
                n += w->property("role").toString() == QLatin1String("settlement-card");
            return n;
        };
        // Taken with ten documents loaded, as the yardstick for the count after two hundred.
        const int firstPage = cards();
        auto *more = f.find<QPushButton>(QStringLiteral("settlement-history-more"));
        // Nineteen presses, from 10 to 200. Each waits for its page to arrive, because the next
        // press must find the button ready again.
        for (int shown = 10; shown < 200; shown += 10) {
            press(more);
            QTRY_COMPARE(page->cardCount(), shown + 10);
        }
        QVERIFY(!more->isVisibleTo(page));
        QVERIFY2(cards() <= firstPage, qPrintable(QStringLiteral("%1 cards for 200 documents, %2 for 10").arg(cards()).arg(firstPage)));
        // Fewer cards than the ten documents of one page shows that the first page too is only
        // partly turned into widgets.
        QVERIFY(firstPage < 10);
        // Where the list ends and in its middle, every card in view shows the document of its row.
        const QList<qint64> ids = [&page] {
            // The ids are copied out in list order, so a row number below can be turned into the
            // document that belongs there.
            QList<qint64> out;
            for (const SettlementRecord &r : page->cubit().state().settlements)
                out.append(r.id);
            return out;
        }();
        // End, middle and start in this order: the jumps go upwards through the list, so cards
        // must be bound to other documents and not merely added at the end.
        for (int row : {199, 120, 0}) {
            QVERIFY(page->scrollTo(ids[row]));
            QApplication::processEvents();
            auto *card = f.find<QWidget>(QStringLiteral("settlement-card-%1").arg(ids[row]));
            QVERIFY(card && card->isVisible());
            // The title is compared as well as the widget's name, so a card renamed for its new
            // document but still showing the old text would fail.
            QCOMPARE(textsOf(card, QStringLiteral("settlement-card-title")), QStringList{VT::kDocumentNumber + QString::number(ids[row])});
        }
        QVERIFY(page->scrollTo(ids[120]));
        grabTo(f.window.get(), QStringLiteral("settlement-history-long"));
    }

    // A document whose period and payment texts run to a megabyte: its card lays out no more
    // of them than a line shows, and opens its document on a click.
    void megabyteTextsOfADocumentAreCut()
    {
        ViewFixture f;
        QString huge;
        // Each round adds 11 characters, so the loop stops after 90,910 rounds with 1,000,010
        // characters.
        while (huge.size() < 1'000'000)
            huge += QStringLiteral("1405/09/13 ");
        // The document is changed before the list is opened, so the first load already carries the
        // long texts.
        QVERIFY(f.sim.updateSettlement(23, {{"period_from_jalali", huge.toStdString()}, {"paid_at_jalali", huge.toStdString()}}));
        auto *page = openList(f);
        page->tabs()->setCurrentIndex(1);
        QVERIFY(page->scrollTo(23));
        auto *card = f.find<QWidget>(QStringLiteral("settlement-card-23"));
        QVERIFY(card);
        for (const QString &name : {QStringLiteral("settlement-card-period"), QStringLiteral("settlement-card-paid-text")}) {
            const QStringList texts = textsOf(card, name);
            QCOMPARE(texts.size(), 1);
            // The limit allows for two cut texts in one label and twenty further characters, far
            // below the million that was sent.
            QVERIFY2(texts[0].size() <= 2 * kLineTextBound + 20, qPrintable(QString::number(texts[0].size())));
            // The ellipsis character shows that the text was shortened visibly and not just
            // dropped at the limit.
            QVERIFY(texts[0].contains(QChar(0x2026)));
        }
        grabTo(f.window.get(), QStringLiteral("settlement-history-megabyte"));
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/settlement/23"));
    }

    // Pulling the history down past its top reads its first page again.
    void pullingTheHistoryDownReadsItAgain()
    {
        ViewFixture f;
        SettlementScreen *page = openList(f);
        QVERIFY(page);
        // The requests already made are counted first, so the wait below is for exactly one more.
        const int asked = f.requests("GET", kSettlementPath).size();
        test_support::pullDown(f.find<QAbstractScrollArea>(QStringLiteral("settlement-history-list")));
        QTRY_COMPARE(f.requests("GET", kSettlementPath).size(), asked + 1);
        QCOMPARE(ReportsFixture::decoded(f.requests("GET", kSettlementPath).last(), QStringLiteral("page")), QStringLiteral("1"));
        // Ten cards and not twenty: the page read again replaces the list and is not added to it.
        QTRY_COMPARE(page->cardCount(), 10);
    }

    // Covers a failed first load and then an empty answer to the retry. The page is opened by hand
    // because openList would wait for ten cards that never come.
    void historyFailureAndEmpty()
    {
        ViewFixture f;
        f.answerNext("GET", kSettlementPath, 500, R"({"message": "x"})");
        f.router->go(QStringLiteral("/settlement"));
        auto *page = f.page<SettlementScreen>();
        page->tabs()->setCurrentIndex(1);
        // The failure widget exists, hidden, from the start, so it can be looked up before the
        // answer arrives and then watched until it shows.
        auto *failure = f.find<QWidget>(QStringLiteral("settlement-history-failure"));
        QTRY_VERIFY(failure->isVisible());
        f.answerNext("GET", kSettlementPath, 200, R"({"status": 1, "data": [], "meta": {"current_page": 1, "last_page": 1}})");
        press(f.find<QPushButton>(QStringLiteral("settlement-history-retry")));
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("settlement-history-empty"))->isVisible());
    }

    // Opening a card puts the statement on top of the list, so going back finds the same page
    // object with its ten cards still loaded.
    void cardOpensItsDetail()
    {
        ViewFixture f;
        auto *page = openList(f);
        page->tabs()->setCurrentIndex(1);
        QVERIFY(page->scrollTo(14));
        auto *card = f.find<QWidget>(QStringLiteral("settlement-card-14"));
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/settlement/14"));
        auto *detail = f.page<SettlementDetailScreen>();
        QTRY_VERIFY(detail->findChild<QWidget *>(QStringLiteral("settlement-hero")));
        // Back pops to the list as it was.
        press(f.find<QToolButton>(QStringLiteral("settlement-detail-back")));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/settlement"));
        QCOMPARE(f.page<SettlementScreen>(), page);
        QCOMPARE(page->cardCount(), 10);
    }

    void badIdsLeadToTheList_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-1");
        QTest::newRow("word") << QStringLiteral("x");
    }
    // The location is compared without waiting, because the redirect is settled before go returns.
    void badIdsLeadToTheList()
    {
        QFETCH(QString, id);
        ViewFixture f;
        f.router->go(QStringLiteral("/settlement/") + id);
        QCOMPARE(f.router->location(), QStringLiteral("/settlement"));
        QVERIFY(f.page<SettlementScreen>());
    }

    // Goes through documents that differ in one detail each. A tall window is used, and every
    // openDetail moves on to the next document within the same fixture.
    void detailCards()
    {
        ViewFixture f(700, 1400);
        // Separates a row that is absent from one that shows 0, which is the very difference
        // between documents 7 and 6.
        auto rowAmount = [&](const char *row) {
            auto *w = f.find<QWidget>(QString::fromLatin1(row));
            return w ? w->findChild<QLabel *>(QStringLiteral("money-amount"))->text() : QStringLiteral("<none>");
        };
        openDetail(f, 5);
        QVERIFY(f.find<QWidget>(QStringLiteral("missing-breakdown-card")));
        QVERIFY(!f.find<QWidget>(QStringLiteral("calculation-card")));
        grabTo(f.window.get(), QStringLiteral("settlement-detail-no-breakdown"));

        openDetail(f, 6); // delivery without "by_store": the row with 0
        QCOMPARE(rowAmount("row-store-delivery"), QStringLiteral("0"));
        openDetail(f, 7); // "by_store" 0: no row
        QCOMPARE(rowAmount("row-store-delivery"), QStringLiteral("<none>"));
        openDetail(f, 16); // no commission: no minus
        QCOMPARE(rowAmount("row-commission"), QStringLiteral("0"));
        openDetail(f, 11);
        // A commission that exists is written with a minus sign and a space in front, while the
        // document before, without one, shows a plain 0.
        QVERIFY(rowAmount("row-commission").startsWith(QStringLiteral("− ")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("adjustment-difference"))->text(), QStringLiteral("اختلاف: 5,000 تومان"));
        // Document 11 brings its own reason; document 12, opened further down, has none and gets
        // the default text.
        QVERIFY(f.find<QLabel>(QStringLiteral("adjustment-reason"))->text() != VT::kAdjustmentDefault);
        QVERIFY(f.find<QWidget>(QStringLiteral("row-payment-reference")));
        {
            // The breakdown's figures form one column: every amount ends at one edge, its
            // "تومان" starts at another, the final amount in its box included; none is cut.
            auto *card = f.find<QWidget>(QStringLiteral("calculation-card"));
            QVERIFY(card);
            const QList<QLabel *> amounts = card->findChildren<QLabel *>(QStringLiteral("money-amount"));
            // Guards the loop below: with no amounts found, its checks would pass without having
            // looked at anything.
            QCOMPARE(amounts.size(), 5);
            QSet<int> rightEdges;
            QSet<int> tomanEdges;
            for (QLabel *amount : amounts) {
                // The labels sit in different parents, so their positions are mapped to the card
                // before they can be compared.
                const QRect r(amount->mapTo(card, QPoint()), amount->size());
                const int textWidth = amount->fontMetrics().horizontalAdvance(amount->text());
                QVERIFY2(textWidth <= amount->contentsRect().width(), qPrintable(amount->text()));
                // Digits read left to right: the text lies against the label's right edge.
                QVERIFY(amount->alignment() & Qt::AlignRight);
                // Without this flag Qt mirrors right alignment to the left in a right-to-left
                // layout.
                QVERIFY(amount->alignment() & Qt::AlignAbsolute);
                rightEdges.insert(r.right());
                QLabel *toman = nullptr;
                // Looks among the direct children of the amount's own parent, so the unit found
                // belongs to that amount and not to another row.
                for (QLabel *l : amount->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                    if (l->text() == VT::kToman)
                        toman = l;
                QVERIFY(toman);
                tomanEdges.insert(toman->mapTo(card, QPoint()).x());
            }
            // Equal positions fall together in the set, so a size of one means that all five edges
            // match.
            QCOMPARE(rightEdges.size(), 1);
            QCOMPARE(tomanEdges.size(), 1);
        }
        grabTo(f.window.get(), QStringLiteral("settlement-detail"));
        openDetail(f, 12);
        QCOMPARE(f.find<QLabel>(QStringLiteral("adjustment-reason"))->text(), VT::kAdjustmentDefault);
        openDetail(f, 13);
        QVERIFY(!f.find<QWidget>(QStringLiteral("row-payment-reference")));
        QVERIFY(!f.find<QWidget>(QStringLiteral("adjustment-card")));
        openDetail(f, 10);
        // The hero carries the direction in words and the bare number, without unit or sign, for
        // the same document whose list card reads 1,500 with its unit.
        QCOMPARE(f.find<QLabel>(QStringLiteral("settlement-hero-direction"))->text(), VT::kHeroYouOwe);
        QCOMPARE(f.find<QLabel>(QStringLiteral("settlement-hero-amount"))->text(), QStringLiteral("1,500"));
    }

    // An id that is well formed but unknown passes the route and fails at the server. The wait is
    // for the error text, as no hero will ever appear.
    void unknownDetailShowsTheError()
    {
        ViewFixture f;
        f.router->go(QStringLiteral("/settlement/999"));
        auto *text = f.find<QLabel>(QStringLiteral("settlement-detail-error-text"));
        QTRY_VERIFY(text && text->isVisible());
        QVERIFY(!text->text().isEmpty());
    }

    void twoPressesDownloadOnce()
    {
        ViewFixture f(700, 1200);
        Desk desk;
        auto *page = detailWith(f, 12, desk);
        QVERIFY(page);
        // The body begins like a PDF but cannot be read as one, so the download succeeds and the
        // failure comes up later, in the preview.
        f.sim.pushAnswer("GET", pdfPath(12), SimFixture::answer(200, "%PDF-1.4 broken", 200));
        auto *view = f.find<QPushButton>(QStringLiteral("settlement-pdf-view-button"));
        QTest::mouseClick(view, Qt::LeftButton);
        // Checked right after the click, before the event loop can deliver the answer, so the busy
        // state is seen while it lasts.
        QVERIFY(page->isDownloading());
        QVERIFY(!view->isEnabled());
        QCOMPARE(static_cast<ContentButton *>(view)->label(), VT::kDownloading);
        // The button is disabled by now and a disabled widget takes no click, so this press must
        // not start a second request.
        QTest::mouseClick(view, Qt::LeftButton);
        QTRY_VERIFY(page->preview());
        QCOMPARE(f.requests("GET", pdfPath(12)).size(), 1);
        // Corrupt bytes: the preview's error view, the share still there.
        QTRY_VERIFY(page->preview()->isShowingError());
        QVERIFY(f.find<QToolButton>(QStringLiteral("settlement-pdf-share"))->isVisible());
        grabTo(f.window.get(), QStringLiteral("settlement-pdf-error"));
        // Back to the document; sharing downloads again.
        press(f.find<QToolButton>(QStringLiteral("settlement-pdf-back")));
        QTRY_VERIFY(!page->preview());
        press(f.find<QPushButton>(QStringLiteral("settlement-pdf-share-button")));
        // The save path is empty, so the dialog counts as cancelled, but it has been opened and
        // has received the suggested name.
        QTRY_COMPARE(desk.saveAsked, 1);
        // Two in total: sharing from the document page fetches the file anew and does not reuse
        // what the preview had.
        QCOMPARE(f.requests("GET", pdfPath(12)).size(), 2);
        QCOMPARE(desk.lastSuggested, QStringLiteral("velmora-settlement-12.pdf"));
    }

    // Two different failures: an error status, told with its number, and a successful answer with
    // no bytes, which has a message of its own.
    void failedDownloadTellsWhy()
    {
        ViewFixture f(700, 1200);
        Desk desk;
        auto *page = detailWith(f, 12, desk);
        f.answerNext("GET", pdfPath(12), 404, R"({"message": "x"})");
        press(f.find<QPushButton>(QStringLiteral("settlement-pdf-view-button")));
        QTRY_COMPARE(f.snack(), texts::kServerErrorWithStatus + QStringLiteral("404"));
        QVERIFY(!page->preview());
        // After a failure the button must work again, or the second half of this test could not
        // start its download.
        QVERIFY(f.find<QPushButton>(QStringLiteral("settlement-pdf-view-button"))->isEnabled());
        f.answerNext("GET", pdfPath(12), 200, QByteArray());
        press(f.find<QPushButton>(QStringLiteral("settlement-pdf-view-button")));
        QTRY_COMPARE(f.snack(), settlement_texts::kPdfEmpty);
    }

    // Follows one statement through preview, a good print, a failed print, a save and a cancelled
    // save. The steps build on each other: the file saved in one is removed before the next.
    void previewShowsPrintsAndSaves()
    {
        ViewFixture f(900, 1000);
        Desk desk;
        QTemporaryDir dir;
        desk.savePath = dir.filePath(QStringLiteral("statement.pdf"));
        auto *page = detailWith(f, 12, desk);
        press(f.find<QPushButton>(QStringLiteral("settlement-pdf-view-button")));
        QTRY_VERIFY(page->preview());
        // The preview widget appears first and its document is ready later, so the page count may
        // be read only after this wait.
        QTRY_VERIFY(page->preview()->isReady());
        QCOMPARE(page->preview()->pageCount(), 2);
        // Pages at most 720 wide however wide the window.
        QTest::qWait(100);
        QCOMPARE(page->preview()->shownPageWidth(), 720);
        grabTo(f.window.get(), QStringLiteral("settlement-pdf-preview"));

        press(f.find<QToolButton>(QStringLiteral("settlement-pdf-print")));
        QTRY_COMPARE(desk.printed.size(), 1);
        QCOMPARE(desk.printed[0].second, QStringLiteral("velmora-settlement-12.pdf"));
        // The printer gets the very bytes the preview holds, not a rendering of them.
        QCOMPARE(desk.printed[0].first, page->preview()->bytes());
        // Gives a message time to appear, since a successful print must say nothing.
        QTest::qWait(50);
        QCOMPARE(f.snack(), QString());

        // A failed print is told on the page and reported as an unhandled failure.
        QStringList reported;
        // The hook is shared by the whole program and refers to a local list here, so it is taken
        // out again below before that list goes.
        setUnhandledAsyncErrorHook([&reported](const QString &label, const ErrorInfo &) { reported.append(label); });
        desk.failPrint = true;
        press(f.find<QToolButton>(QStringLiteral("settlement-pdf-print")));
        QTRY_COMPARE(f.snack(), VT::kPrintFailed);
        QCOMPARE(reported, QStringList{QStringLiteral("settlement.print")});
        setUnhandledAsyncErrorHook({});

        // Saving writes the server's bytes unchanged.
        press(f.find<QToolButton>(QStringLiteral("settlement-pdf-share")));
        QTRY_VERIFY(QFile::exists(desk.savePath));
        QFile saved(desk.savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        SettlementRepositoryImpl repo(*f.api);
        // Fetches the same statement straight from the repository, as a reference that has not
        // passed through the page.
        const auto direct = QCoro::waitFor(repo.getSettlementPdf(12));
        const QByteArray bytes = saved.readAll();
        QCOMPARE(bytes.size(), direct.data->size());
        QCOMPARE(bytes, page->preview()->bytes());
        QCOMPARE(f.snack(), VT::kSaved);

        // A cancelled save writes nothing.
        desk.savePath.clear();
        // The earlier file is removed so that an empty directory proves the cancelled save wrote
        // nothing.
        QFile::remove(dir.filePath(QStringLiteral("statement.pdf")));
        press(f.find<QToolButton>(QStringLiteral("settlement-pdf-share")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // Uses the route's own builder, not the one from detailWith, and so checks the way from the
    // page through the registry to the printer.
    void routePrintsThroughTheBridge()
    {
        ViewFixture f(900, 1000);
        // The registry takes ownership through the unique pointer, while this raw pointer stays
        // for reading the jobs. The factory may run only once, or the bridge would get two owners;
        // a lazy singleton is built a single time.
        auto *bridge = new FakeBridge;
        f.registry.registerLazySingleton<PrinterInterface>([bridge] { return std::unique_ptr<PrinterInterface>(bridge); });
        auto *page = openDetail(f, 12);
        QVERIFY(page);
        press(f.find<QPushButton>(QStringLiteral("settlement-pdf-view-button")));
        QTRY_VERIFY(page->preview() && page->preview()->isReady());
        press(f.find<QToolButton>(QStringLiteral("settlement-pdf-print")));
        QTRY_COMPARE(bridge->jobs.size(), 1);
        QCOMPARE(bridge->jobs[0].second, QStringLiteral("velmora-settlement-12.pdf"));
        QCOMPARE(bridge->jobs[0].first, page->preview()->bytes());
        // The refusal is expected, so this hook takes the report and drops it.
        setUnhandledAsyncErrorHook([](const QString &, const ErrorInfo &) {});
        bridge->refuse = true;
        press(f.find<QToolButton>(QStringLiteral("settlement-pdf-print")));
        QTRY_COMPARE(f.snack(), VT::kPrintFailed);
        setUnhandledAsyncErrorHook({});
    }

    // The list was reached directly, with no page beneath it, so its back button has to lead to a
    // fixed place.
    void backFromTheListGoesToTheDashboard()
    {
        ViewFixture f;
        openList(f);
        press(f.find<QToolButton>(QStringLiteral("settlement-back")));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/dashboard"));
    }
};

// Creates the QApplication and runs the slots. The moc file is included below because the class
// with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestSettlementViews)
#include "tst_settlement_views.moc"
