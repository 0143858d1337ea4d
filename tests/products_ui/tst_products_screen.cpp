/*
 * Drives the products page in a window against a simulated server and checks it from three sides:
 * the widgets, the cubit's state, and the simulator's request log or stored products. Page tests
 * build their own PageFixture, wait for its first load, find widgets by object name, click or
 * type, then poll until the answers have been worked in. A scripted answer must be in place before
 * the action that asks for it, so those for the first load go in through the fixture's setup
 * callback. Label, price and geometry rules are tested without a page, from tables of inputs and
 * expected values.
 */
#include "products_ui_support.h"
#include "support/event_waits.h"
#include "ui/kit_test_support.h"

#include "core/async/workers.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "features/products/view/categories_widget.h"
#include "features/products/view/product_details_surface.h"
#include "features/products/view/quick_price_editor.h"
#include "support/large_pictures.h"
#include "support/loop_hold.h"
#include "ui/widgets/my_snack_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextLayout>
#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <memory>

using namespace products_ui_test;

namespace {

// The price area of a listed product row.
QWidget *priceOf(const PageFixture &f, qint64 id) { return f.shown(QStringLiteral("quick-price-%1").arg(id)); }

// Joins the texts of the bar's labels into one string, so callers test it with contains() and need
// not know which label holds the message.
QString snackText(QWidget *window)
{
    QWidget *bar = MySnackBar::current(window);
    // No bar gives an empty text instead of a failure, so a QTRY around this function simply polls
    // again until the bar is up.
    if (!bar)
        return {};
    QStringList texts;
    for (QLabel *l : bar->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts.join(QLatin1Char('|'));
}

// The platform's next answers scripted through its control API, as from outside the program.
bool scriptAnswers(PageFixture &f, const QByteArray &method, const QString &path, const QString &bodyText, int count)
{
    QNetworkRequest request(QUrl(f.sim.baseUrl().toString() + QStringLiteral("/__sim/next-answers")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The wanted answer travels as a string inside this JSON, which is how a body that is itself
    // not JSON can be scripted.
    const Json body{{"method", method.toStdString()}, {"path", path.toStdString()}, {"body_text", bodyText.toStdString()},
                    {"count", count}};
    // The caller owns the reply that post() returns; the unique_ptr frees it on the timeout path
    // as well.
    std::unique_ptr<QNetworkReply> reply(f.network.post(request, QByteArray::fromStdString(body.dump())));
    // qWaitFor keeps the event loop running, without which the reply could never finish.
    if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, test_support::kEventWaitMs))
        return false;
    // Qt reports HTTP error statuses here too, so a script the simulator turns down gives false
    // just like a broken connection.
    return reply->error() == QNetworkReply::NoError;
}

// Whether a shown label of the page reads this text.
bool showsText(const PageFixture &f, const QString &text)
{
    // isVisible() also takes the parents into account, so a label inside a hidden part of the page
    // does not count. The text must match exactly; a longer label that contains it is no match.
    for (QLabel *l : f.window->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == text)
            return true;
    return false;
}

} // namespace

// The class has no fields, so tests pass nothing to each other through it. Where a slot has a
// partner ending in _data, Qt Test runs it once for each row of that table.
class TstProductsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Days are numbers from 0 for Sunday to 6 for Saturday, times are minutes since midnight. The
    // rows cover each part alone, both together and neither.
    void scheduleTexts_data()
    {
        QTest::addColumn<QList<qint64>>("days");
        QTest::addColumn<QList<QPair<qint64, qint64>>>("times");
        QTest::addColumn<QString>("label");
        using Times = QList<QPair<qint64, qint64>>;
        // With neither days nor times the label is empty, without a stray separator.
        QTest::newRow("nothing") << QList<qint64>{} << Times{} << QString();
        // 480 minutes are 08:00 and 1350 are 22 × 60 + 30, so 22:30. Day 6 comes before day 0 in
        // the label because the given order is kept.
        QTest::newRow("days and a range")
            << QList<qint64>{6, 0} << Times{{480, 1350}}
            << QStringLiteral("شنبه، یکشنبه - 08:00 تا 22:30");
        // 1440 is the end of the day and must read 24:00, not wrap round to 00:00. Without days
        // there is no leading dash, and two ranges are joined by the Persian comma.
        QTest::newRow("times only") << QList<qint64>{} << Times{{5, 1440}, {600, 660}}
                                    << QStringLiteral("00:05 تا 24:00، 10:00 تا 11:00");
        // 9 is no day of the week: it is dropped together with its comma, which leaves Monday
        // alone.
        QTest::newRow("days only, one outside the week skipped")
            << QList<qint64>{1, 9} << Times{} << QStringLiteral("دوشنبه");
    }
    void scheduleTexts()
    {
        QFETCH(QList<qint64>, days);
        using Times = QList<QPair<qint64, qint64>>;
        // The alias is needed because QFETCH is a macro: the comma inside QPair<qint64, qint64>
        // would split its arguments.
        QFETCH(Times, times);
        QFETCH(QString, label);
        Product p;
        p.days = days;
        // Ranges are added in table order, which the expected label relies on.
        for (const auto &t : times)
            p.times << makeActivityTime(t.first, t.second);
        QCOMPARE(buildProductScheduleLabel(p), label);
    }

    // An empty error means the price is accepted. The rows stand on both sides of each limit: 1000
    // and 10000000 pass, 999 and 10000001 do not.
    void quickPriceRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QString() << QStringLiteral("قیمت جدید را وارد کنید");
        // Blanks count as nothing entered, so they get the message for an empty field rather than
        // the one for an invalid price.
        QTest::newRow("spaces") << QStringLiteral("  ") << QStringLiteral("قیمت جدید را وارد کنید");
        QTest::newRow("letters") << QStringLiteral("12a00") << QStringLiteral("قیمت معتبر نیست");
        // A grouping comma makes the text invalid, so whatever fills the field must write plain
        // digits.
        QTest::newRow("grouped") << QStringLiteral("12,000") << QStringLiteral("قیمت معتبر نیست");
        QTest::newRow("999") << QStringLiteral("999") << QStringLiteral("قیمت باید بیشتر از ۱۰۰۰ تومان باشد");
        // A minus sign still parses as a number, so this fails on the lower limit and not as
        // invalid text.
        QTest::newRow("negative") << QStringLiteral("-5000") << QStringLiteral("قیمت باید بیشتر از ۱۰۰۰ تومان باشد");
        QTest::newRow("1000") << QStringLiteral("1000") << QString();
        // Persian digits are read as their Latin equals: this is 25000, within the limits.
        QTest::newRow("Persian 25000") << QStringLiteral("۲۵۰۰۰") << QString();
        QTest::newRow("10000000") << QStringLiteral("10000000") << QString();
        QTest::newRow("10000001") << QStringLiteral("10000001")
                                  << QStringLiteral("قیمت باید کمتر از ۱۰,۰۰۰,۰۰۰ تومان باشد");
    }
    void quickPriceRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(quickPriceError(text), error);
    }

    // Each row gives a window size and the rectangle the guide points at, then the expected width,
    // left edge and side. The expected numbers fit a width of at most 360 and a margin of 16 to
    // the window's sides.
    void guideGeometry_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("below");
        // 300 less 16 on both sides leaves 268. Centred on the anchor's middle at 140 the left
        // edge would be 6, so it is held at 16.
        QTest::newRow("narrow window") << QSize(300, 800) << QRect(100, 100, 80, 30) << 268 << 16 << true;
        // The anchor's middle is 1230, so centring would put the left edge at 1050 and run past
        // the window. It is held at 1280 - 16 - 360 = 904.
        QTest::newRow("wide, clamped right") << QSize(1280, 800) << QRect(1200, 100, 60, 30) << 360 << 904 << true;
        // The anchor's middle is 640, and 640 - 180 = 460 needs no clamping.
        QTest::newRow("centred") << QSize(1280, 800) << QRect(600, 200, 80, 30) << 360 << 460 << true;
        // 0.48 of 1000 is 480: a centre at 480 is not above it.
        QTest::newRow("at 0.48") << QSize(1280, 1000) << QRect(600, 465, 80, 30) << 360 << 460 << false;
        // One pixel higher than the row before: the centre is 464 + 15 = 479, under 480, so the
        // guide goes below the anchor.
        QTest::newRow("just above 0.48") << QSize(1280, 1000) << QRect(600, 464, 80, 30) << 360 << 460 << true;
    }
    void guideGeometry()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, anchor);
        QFETCH(int, width);
        QFETCH(int, left);
        QFETCH(bool, below);
        const QuickPriceGuideGeometry g = quickPriceGuideGeometry(window, anchor);
        QCOMPARE(g.width, width);
        QCOMPARE(g.left, left);
        QCOMPARE(g.below, below);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. An anchor at y 100
        // and 30 high has bottom() 129, so the guide's top is 150, a gap of 20.
        QCOMPARE(g.top, anchor.bottom() + 1 + 20);
        // Top and bottom are both checked in each row, whichever side was chosen. For an anchor at
        // y 100 the bottom is 80.
        QCOMPARE(g.bottom, anchor.top() - 20);
    }

    // Chips only for the categories in view; the row drags sideways with the mouse; a tap
    // reports its category, the selected one too; an unknown selected id checks none.
    void chipRow()
    {
        prepare();
        // Declared before the host so that it outlives the row, whose callback holds a reference
        // to it.
        QList<qint64> tapped;
        QWidget host;
        host.resize(600, 60);
        // The host owns the row and deletes it at the end of the test.
        auto *row = new CategoriesWidget([&tapped](qint64 id) { tapped << id; }, &host);
        row->resize(600, CategoriesWidget::kHeight);
        QList<Category> categories;
        for (int i = 1; i <= 60; ++i)
            categories << Category{i, QStringLiteral("دسته %1").arg(i)};
        row->setCategories(categories, 1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // 60 categories but fewer than 20 chip widgets: the row makes them for the part in view.
        QVERIFY(row->liveChips() < 20);
        auto *first = host.findChild<QPushButton *>(QStringLiteral("product-category-chip-1"));
        QVERIFY(first && first->isVisible() && first->isChecked());
        // Chip 60 is not merely hidden: no widget of that name exists yet.
        QVERIFY(!host.findChild<QPushButton *>(QStringLiteral("product-category-chip-60")));
        // Chip 1 is already the checked one, and its tap must be reported all the same. The click
        // also gives it the focus that the wheel checks below start from.
        click(first);
        QCOMPARE(tapped, QList<qint64>{1});
        // The wheel over a chip moves the row sideways, half the wheel's angle a notch: 60 px
        // along the row for a notch down, back for a notch up; it taps nothing. The tapped chip
        // has the focus, and scrolling it out of view must not pull the row back to it.
        QVERIFY(first->hasFocus());
        QScrollBar *sideways = row->horizontalScrollBar();
        QCOMPARE(sideways->value(), 0);
        velmora::test::wheelOver(first, 1);
        QCOMPARE(sideways->value(), 60);
        velmora::test::wheelOver(row->viewport(), 1);
        QCOMPARE(sideways->value(), 120);
        velmora::test::wheelOver(row->viewport(), -1);
        QCOMPARE(sideways->value(), 60);
        // Three notches back are 180 px from a position of 60, so the row stops at its start
        // instead of going below 0.
        velmora::test::wheelOver(row->viewport(), -3);
        QCOMPARE(sideways->value(), 0);
        QCOMPARE(tapped, QList<qint64>{1});
        // Right to left, a drag to the right brings the chips further along the row.
        const QPoint from(300, CategoriesWidget::kHeight / 2);
        QTest::mousePress(row->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The drag goes on far past the 600 px of the row, in steps of 20 as a real mouse would
        // send them, so the row has to follow many moves.
        for (int dx = 20; dx <= 3000; dx += 20) {
            // A move has no button of its own, so the left one is given as held down; that is what
            // marks it as part of a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)),
                             row->viewport()->mapToGlobal(QPointF(from + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(row->viewport(), &move);
        }
        QTest::mouseRelease(row->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(3000, 0));
        QCOMPARE(tapped.size(), 1); // a drag taps nothing
        QVERIFY(row->liveChips() < 20);
        // After the drag some visible chip must belong to a category beyond 20, which proves that
        // other chips came into view and not just that the row stayed responsive.
        bool later = false;
        for (QPushButton *chip : host.findChildren<QPushButton *>())
            later = later || (chip->isVisible() && chip->property("categoryId").toLongLong() > 20);
        QVERIFY(later);
        // 999 is not among the ids 1 to 60, so no visible chip may look selected.
        row->setCategories(categories, 999);
        for (QPushButton *chip : host.findChildren<QPushButton *>())
            QVERIFY(!chip->isVisible() || !chip->isChecked());
    }

    // The page's forms by width, and no category column in the deleted view.
    void breakpoints_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("sidebar");
        // The widths sit directly on either side of the two limits: rows and add button change at
        // 900, the category column appears at 1000. Between them the page has desktop rows with
        // chips above.
        QTest::newRow("899") << 899 << false << false;
        QTest::newRow("900") << 900 << true << false;
        QTest::newRow("999") << 999 << true << false;
        QTest::newRow("1000") << 1000 << true << true;
    }
    void breakpoints()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        QFETCH(bool, sidebar);
        PageFixture f(QSize(width, 760));
        f.waitLoaded();
        // find() is used instead of shown() because both forms of the button exist at any width
        // and the test asks which one is visible.
        QCOMPARE(f.find<QWidget>(QStringLiteral("mobile-add-product-button"))->isVisible(), !desktop);
        QCOMPARE(f.find<QWidget>(QStringLiteral("desktop-add-product-button"))->isVisible(), desktop);
        QCOMPARE(f.find<QWidget>(QStringLiteral("product-category-sidebar"))->isVisible(), sidebar);
        QCOMPARE(f.find<QWidget>(QStringLiteral("product-category-chips"))->isVisible(), !sidebar);
        auto *row = qobject_cast<ProductWidget *>(f.shown(QStringLiteral("product-row-1001")));
        QVERIFY(row);
        QCOMPARE(row->isDesktop(), desktop);
        // The schedule column follows the row's own width.
        QCOMPARE(row->showsScheduleColumn(), desktop && row->width() >= 900);
        QCOMPARE(f.find<QLabel>(QStringLiteral("products-counter"))->text(), QStringLiteral("1 محصول، 1 محصول فعال"));

        // waitFor runs the event loop until the task ends; the loading flag is still polled before
        // the column is looked at.
        QCoro::waitFor(f.cubit().showDeleted(true));
        QTRY_VERIFY(!f.cubit().state().productsLoading);
        QVERIFY(!f.find<QWidget>(QStringLiteral("product-category-sidebar"))->isVisible());
        QVERIFY(!f.find<QWidget>(QStringLiteral("product-category-chips"))->isVisible());
        if (width == 1000) {
            // 1006 is the simulator's deleted product. The counter changes its wording in this
            // view and counts deleted products instead of active ones.
            QVERIFY(f.shown(QStringLiteral("deleted-product-1006")));
            QCOMPARE(f.find<QLabel>(QStringLiteral("products-counter"))->text(), QStringLiteral("1 محصول حذف‌شده"));
            grab(f.window.get(), QStringLiteral("deleted-1000"));
        }
    }

    // Walks one page through choosing a category, searching, choosing again and a realtime
    // refresh. Each step starts from the state the one before left, so their order matters.
    void categoriesAndSearch()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        // Nothing was chosen yet: the page selects the first category itself once the categories
        // are in.
        QCOMPARE(f.cubit().state().selectedCategoryId, std::optional<qint64>(1));
        // A category of the column.
        click(f.shown(QStringLiteral("product-category-7")));
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1002")));
        QTRY_VERIFY(f.shown(QStringLiteral("product-category-7"))->property("selected").toBool());
        // A search lists all categories' matches; the category stays highlighted.
        QLineEdit *search = f.screen->searchField();
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("a"));
        // The clear button must be there straight after the key press, while the query may reach
        // the state later and is polled for.
        QVERIFY(f.find<QWidget>(QStringLiteral("products-search-clear"))->isVisible());
        QTRY_COMPARE(f.cubit().state().searchQuery, QStringLiteral("a"));
        // Here category_id is sent without a value, which asks for matches in all categories; the
        // normal list sends category_id=1. The isEmpty() check comes first because last() must not
        // be called on an empty list.
        QTRY_VERIFY(!f.calls("GET", QStringLiteral("products")).isEmpty()
                    && f.calls("GET", QStringLiteral("products")).last().query == QStringLiteral("category_id&search=a"));
        QTRY_VERIFY(!f.cubit().state().productsLoading);
        QVERIFY(f.shown(QStringLiteral("product-category-7"))->property("selected").toBool());
        // Choosing a category empties the field and lists that category.
        click(f.shown(QStringLiteral("product-category-1")));
        // Field and state are compared without polling: the click itself has to empty both, before
        // the new list arrives.
        QCOMPARE(search->text(), QString());
        QCOMPARE(f.cubit().state().searchQuery, QString());
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1001")) && !f.cubit().state().productsLoading);
        // A refresh of the categories from the realtime side shows the waiting body while
        // they reload and keeps the selection.
        bool waited = false;
        QObject::connect(&f.cubit(), &ProductsCubit::changed, f.screen, [&] {
            waited = waited || f.cubit().state().categoriesLoading;
        });
        RealtimeUIEvents::emit(RealtimeUIEvent{RealtimeUIEventType::refreshCategories, {}});
        // Checked right after emit, without waiting: the page must enter its waiting state within
        // the event's delivery.
        QVERIFY(waited);
        QTRY_VERIFY(f.loaded());
        QCOMPARE(f.cubit().state().selectedCategoryId, std::optional<qint64>(1));
        QVERIFY(f.shown(QStringLiteral("product-category-1"))->property("selected").toBool());
        grab(f.window.get(), QStringLiteral("page-wide"));
    }

    // No category holds products: the column says so, no list is asked for, both counts are 0.
    void emptyCatalogue()
    {
        // The callback scripts the answer early enough for the page's very first categories
        // request to meet it.
        PageFixture f(QSize(1280, 820), true, 300, [](PageFixture &p) {
            p.answerNextV4("GET", QStringLiteral("products/categories"), 200, R"({"status":1,"categories":[]})");
        });
        QTRY_VERIFY(!f.cubit().state().categoriesLoading);
        // A request that should not happen cannot be waited for, so the test leaves some time for
        // one to show up in the log.
        QTest::qWait(50);
        QVERIFY(f.calls("GET", QStringLiteral("products")).isEmpty());
        QVERIFY(f.find<QWidget>(QStringLiteral("product-category-sidebar"))->isVisible());
        QCOMPARE(f.find<QLabel>(QStringLiteral("products-counter"))->text(), QStringLiteral("0 محصول، 0 محصول فعال"));
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("products-empty"))->text(), QStringLiteral("هنوز محصولی ثبت نشده است"));
        QVERIFY(f.find<QLabel>(QStringLiteral("products-empty"))->isVisible());
        bool notice = false;
        // The search is limited to the column, so the same words elsewhere on the page would not
        // satisfy it.
        for (QLabel *l : f.find<QWidget>(QStringLiteral("product-category-sidebar"))->findChildren<QLabel *>())
            notice = notice || (l->isVisible() && l->text() == QStringLiteral("دسته‌بندی ثبت نشده است"));
        QVERIFY(notice);
    }

    // A network's sign-in page instead of the platform's answer is no empty catalogue: the
    // failure is offered for a retry, which asks the platform again.
    void portalPageIsNoEmptyCatalogue()
    {
        PageFixture f(QSize(1280, 820), true, 300, [](PageFixture &p) {
            // The status is 200, so nothing but the body shows that this is not the platform's
            // answer.
            owner_sim::ScriptedAnswer portal = SimFixture::answer(200, "<html><body><form>Sign in to the network</form></body></html>");
            portal.contentType = "text/html";
            // pushAnswer takes the full path, hence kApiPath in front; the fixture's answerNextV4
            // is given the part after it.
            p.sim.pushAnswer("GET", kApiPath + QStringLiteral("products/categories"), portal);
        });
        QTRY_VERIFY(!f.cubit().state().categoriesLoading);
        auto *message = f.find<QLabel>(QStringLiteral("my-retry-message"));
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("خطا در پردازش پاسخ سرور"));
        auto *empty = f.find<QLabel>(QStringLiteral("products-empty"));
        // The label for an empty catalogue may not have been made at all or may be hidden; both
        // are fine.
        QVERIFY(!empty || !empty->isVisible());
        grab(f.window.get(), QStringLiteral("portal-page"));
        click(f.find<QWidget>(QStringLiteral("my-retry-button")));
        f.waitLoaded();
        // Exactly two requests: the one that failed and the one from the button. The page must not
        // have asked again by itself.
        QCOMPARE(f.calls("GET", QStringLiteral("products/categories")).size(), 2);
    }

    // The categories answer is not JSON, twice: the page offers the failure with a retry, and
    // a retry while it is still unreadable offers it again, with no list of every product
    // behind it; the platform's own answer at the next retry brings the categories and the
    // first one's products.
    void unreadableCategoriesStayAFailureUntilRead()
    {
        // The result is kept here and checked after construction, because a QVERIFY inside the
        // callback would leave just the callback and let the test go on.
        bool scripted = false;
        PageFixture f(QSize(1280, 820), true, 300, [&scripted](PageFixture &p) {
            // Two unreadable answers serve the first load and the first retry; the third request
            // then gets the simulator's own answer.
            scripted = scriptAnswers(p, "GET", kApiPath + QStringLiteral("products/categories"), QStringLiteral("<<not json>>"), 2);
        });
        QVERIFY(scripted);
        const QString unreadable = QStringLiteral("خطا در پردازش پاسخ سرور");
        QTRY_VERIFY(f.shown(QStringLiteral("my-retry-message")));
        QCOMPARE(qobject_cast<QLabel *>(f.shown(QStringLiteral("my-retry-message")))->text(), unreadable);

        click(f.shown(QStringLiteral("my-retry-button")));
        // The second request is awaited first. Without that the loading flags below could still be
        // those from before the retry and pass too early.
        QTRY_COMPARE(f.calls("GET", QStringLiteral("products/categories")).size(), 2);
        QTRY_VERIFY(!f.cubit().state().categoriesLoading && !f.cubit().state().productsLoading);
        // Lets the page redraw from the final state, so the message looked up next is the one that
        // stays.
        QApplication::processEvents();
        auto *message = qobject_cast<QLabel *>(f.shown(QStringLiteral("my-retry-message")));
        QVERIFY2(message, "the failure went with the retry");
        QCOMPARE(message->text(), unreadable);
        QVERIFY(!showsText(f, QStringLiteral("دسته‌بندی ثبت نشده است")));
        // A list asked for without a category would bring every product, so no list request may go
        // out before the categories are read.
        QVERIFY(f.calls("GET", QStringLiteral("products")).isEmpty());
        grab(f.window.get(), QStringLiteral("categories-unreadable-after-retry"));

        click(f.shown(QStringLiteral("my-retry-button")));
        f.waitLoaded();
        QCOMPARE(f.cubit().state().categories.size(), 4);
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1001")));
        QVERIFY(!f.shown(QStringLiteral("my-retry-widget")));
        // The first list request of the whole test already names category 1, which rules out an
        // earlier one for all products.
        QCOMPARE(f.calls("GET", QStringLiteral("products")).first().query, QStringLiteral("category_id=1&search"));
    }

    // The list answer is not JSON: its failure stays through a categories reload (as a
    // change of the catalogue asks for) until a list is read.
    void unreadableListStaysAFailureThroughACategoriesReload()
    {
        PageFixture f;
        f.waitLoaded();
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1001")));
        // Scripted once the first list is in, so the refresh below is the request that meets it.
        QVERIFY(scriptAnswers(f, "GET", kApiPath + QStringLiteral("products"), QStringLiteral("<<not json>>"), 1));
        QCoro::waitFor(f.cubit().refresh());
        QTRY_VERIFY(f.shown(QStringLiteral("my-retry-message")));
        // Made after the failure is on show, so the count holds just the changes of the reload
        // that follows.
        QSignalSpy changes(&f.cubit(), &CubitBase::changed);
        RealtimeUIEvents::emit(RealtimeUIEvent{RealtimeUIEventType::refreshCategories, std::nullopt});
        // The reload shows its waiting state, then its categories.
        QTRY_VERIFY(changes.count() >= 2 && !f.cubit().state().categoriesLoading);
        QApplication::processEvents();
        auto *message = qobject_cast<QLabel *>(f.shown(QStringLiteral("my-retry-message")));
        QVERIFY2(message, "the list's failure went with the categories reload");
        QCOMPARE(message->text(), QStringLiteral("خطا در پردازش پاسخ سرور"));
        // No products are listed at this point, yet the page must not present that as a catalogue
        // without products.
        QVERIFY(!showsText(f, QStringLiteral("هنوز محصولی ثبت نشده است")));
    }

    // A form that closes with a category id selects that category; one closed without
    // saving reloads the categories and the list.
    void formReturn()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        // This is what the form will close with. The number is wrapped as qint64 because std::any
        // keeps the exact type and a plain int would not read back as one.
        f.formResult = qint64(5);
        click(f.find<QWidget>(QStringLiteral("desktop-add-product-button")));
        QCOMPARE(f.formsOpened.size(), 1);
        // The add button opens the form without a product; editing passes one, as detailsForms
        // checks.
        QCOMPARE(f.formsOpened.first(), std::nullopt);
        QTRY_COMPARE(f.cubit().state().selectedCategoryId, std::optional<qint64>(5));
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1003")));
        // With an empty log, the list request awaited below can only be one made after the second
        // form closed.
        f.sim.clearRequestLog();
        // An empty std::any stands for a form closed without saving.
        f.formResult = std::any();
        click(f.find<QWidget>(QStringLiteral("desktop-add-product-button")));
        QTRY_VERIFY(f.loaded() && !f.calls("GET", QStringLiteral("products")).isEmpty());
        QCOMPARE(f.cubit().state().selectedCategoryId, std::optional<qint64>(5));
    }

    // A save made while a search is listed lists the saved product's category, and the
    // search field says so: it is empty.
    void aSaveFromASearchEndsTheSearch()
    {
        // Starts from a listed search so that the save has something to end: a leftover query
        // would hide the saved product's category behind the search's matches.
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        QLineEdit *search = f.screen->searchField();
        search->setFocus();
        test_typeText(search, QStringLiteral("چلو"));
        QTRY_COMPARE(f.cubit().state().searchQuery, QStringLiteral("چلو"));
        // Waits until the search has really gone out, so its answer is settled before the form
        // opens and cannot arrive late over the new list.
        QTRY_VERIFY(!f.calls("GET", QStringLiteral("products")).isEmpty()
                    && f.calls("GET", QStringLiteral("products")).last().query.contains(QStringLiteral("search=")));
        QTRY_VERIFY(!f.cubit().state().productsLoading);
        f.formResult = qint64(5);
        click(f.find<QWidget>(QStringLiteral("desktop-add-product-button")));
        QTRY_COMPARE(f.cubit().state().selectedCategoryId, std::optional<qint64>(5));
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1003")) && !f.cubit().state().productsLoading);
        QCOMPARE(f.cubit().state().searchQuery, QString());
        QCOMPARE(search->text(), QString());
        QVERIFY(!f.find<QWidget>(QStringLiteral("products-search-clear"))->isVisible());
        // Checks each product in the state, since a row of category 5 on screen would not rule out
        // leftovers of the search beside it.
        for (const Product &p : f.cubit().state().products)
            QCOMPARE(p.category.id, qint64(5));
        grab(f.window.get(), QStringLiteral("saved-from-search"));
    }

    // 950 lies between the two limits, so desktop rows appear together with chips. Shrinking the
    // same window to 420 then turns the listed row into its narrow form.
    void narrowWithChips()
    {
        PageFixture f(QSize(950, 760));
        f.waitLoaded();
        auto *chip = f.shown(QStringLiteral("product-category-chip-7"));
        QVERIFY(chip);
        grab(f.window.get(), QStringLiteral("page-950-chips"));
        click(chip);
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1002")));
        QCOMPARE(f.cubit().state().selectedCategoryId, std::optional<qint64>(7));
        f.resize(420, 760);
        QTRY_VERIFY(!qobject_cast<ProductWidget *>(f.shown(QStringLiteral("product-row-1002")))->isDesktop());
        grab(f.window.get(), QStringLiteral("page-narrow"));
    }

    // The sheet that switches a product off is at most 600 wide, centred on the bottom edge;
    // narrower windows give it their whole width. A press beside it dismisses it.
    void disableSheetWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sheet");
        QTest::newRow("1600") << 1600 << 600;
        QTest::newRow("narrow") << 420 << 420;
    }
    void disableSheetWidth()
    {
        QFETCH(int, width);
        QFETCH(int, sheet);
        PageFixture f(QSize(width, 900));
        f.waitLoaded();
        auto *row = f.shown(QStringLiteral("product-row-1001"));
        QVERIFY(row);
        // Switching an active product off first asks how long for, so the click opens a sheet
        // instead of changing the product.
        click(row->findChild<QAbstractButton *>(QStringLiteral("product-status-switch")));
        QTRY_VERIFY(f.surface());
        QWidget *panel = f.surface()->panel();
        QTRY_COMPARE(panel->width(), sheet);
        // Halving odd widths rounds down, so the two middles may differ by one pixel.
        QVERIFY(qAbs(panel->x() + panel->width() / 2 - f.surface()->width() / 2) <= 1);
        QCOMPARE(panel->geometry().bottom(), f.surface()->rect().bottom());
        grab(f.window.get(), QStringLiteral("disable-sheet-%1").arg(width));
        // Only a sheet narrower than the window leaves room beside it. At 1600 it spans 500 to
        // 1100, so a press at x 20 lands outside.
        if (sheet < width) {
            QTest::mouseClick(f.surface(), Qt::LeftButton, {}, QPoint(20, f.surface()->height() - 20));
            QTRY_VERIFY(!f.surface());
            // Dismissing the sheet is no choice: the product must still be active.
            QVERIFY(f.cubit().state().product(1001)->isActive);
        }
    }

    // A one-shot message shows once and is cleared right after.
    void messageShownOnce()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        // Scripted before the switch is touched, and held back for a moment so that the row's
        // waiting state can be observed.
        f.answerNextV4("PATCH", QStringLiteral("products/1001/toggle-status"), 500,
                       R"({"status":0,"message":"تغییر وضعیت ممکن نیست"})", 150);
        auto *row = f.shown(QStringLiteral("product-row-1001"));
        auto *toggle = row->findChild<QAbstractButton *>(QStringLiteral("product-status-switch"));
        click(toggle); // off: the disable sheet
        QTRY_VERIFY(f.surface());
        grab(f.window.get(), QStringLiteral("disable-sheet"));
        click(f.surface()->findChild<QWidget *>(QStringLiteral("disable-until-today")));
        QTRY_VERIFY(f.cubit().state().pendingToggle(1001));
        QTRY_VERIFY(row->findChild<QWidget *>(QStringLiteral("product-status-loading"))->isVisible());
        QTRY_COMPARE(snackText(f.window.get()).contains(QStringLiteral("تغییر وضعیت ممکن نیست")), true);
        // The bar is still up while the state has already given the message away; a message left
        // there could be shown again by a later change.
        QCOMPARE(f.cubit().state().uiMessage, std::nullopt);
        // The refused change leaves the product as it was.
        QVERIFY(f.cubit().state().product(1001)->isActive);
        MySnackBar::hideCurrent(f.window.get());
        // Time for a second bar to appear, if the message were to be shown again after the first
        // is hidden.
        QTest::qWait(50);
        QCOMPARE(MySnackBar::current(f.window.get()), nullptr);
    }

    // While a price change waits, its price takes no taps; the rest of the card still opens
    // the details.
    void pendingPriceBlocksItsTap()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        // The answer is delayed so that the price change is still waiting when the taps are made.
        f.answerNextV4("POST", QStringLiteral("products/1001"), 200, R"({"status":1,"product":null})", 400);
        // The cubit is passed as an argument and not captured: the coroutine keeps its parameters,
        // while a capture would vanish with the temporary lambda at the first suspension.
        auto running = startTask([](ProductsCubit *c) -> QCoro::Task<void> {
            co_await c->updatePrice(1001, 400000);
        }(&f.cubit()));
        QTRY_VERIFY(f.cubit().state().pendingPriceUpdates.contains(1001));
        click(priceOf(f, 1001));
        // Gives a surface opened by mistake time to appear before its absence is checked.
        QTest::qWait(30);
        QCOMPARE(f.surface(), nullptr);
        auto *row = f.shown(QStringLiteral("product-row-1001"));
        // A point in the middle of the card near its top, away from the price.
        click(row, QPoint(row->width() / 2, 20));
        QTRY_VERIFY(f.surface());
        QVERIFY(f.surface()->findChild<QWidget *>(QStringLiteral("product-details-content")));
        // The task works on the fixture's cubit, so it has to end before the fixture is destroyed.
        QTRY_VERIFY(running->done);
    }

    // A price is drawn whole when its column holds it, else cut with an ellipsis at its end,
    // never under the edit icon and never losing its leading digits.
    // A product picture of 20000 × 20000 pixels (generated here, served by the simulator)
    // is refused before it is decoded: its row shows the placeholder logo, the next row its
    // own picture.
    void aPictureFarLargerThanShownShowsThePlaceholder()
    {
        owner_sim::ScriptedAnswer huge;
        huge.body = test_support::halvesPng(20000);
        huge.contentType = "image/png";
        // The picture is put in place before the page exists, so the row's first request for it
        // gets the huge one.
        PageFixture f(QSize(1280, 820), true, 300,
                      [&huge](PageFixture &g) { g.sim.pushAnswer("GET", QStringLiteral("/images/products/1002.png"), huge); });
        f.waitLoaded();
        click(f.shown(QStringLiteral("product-category-7")));
        QTRY_VERIFY(f.shown(QStringLiteral("product-row-1002")) && f.shown(QStringLiteral("product-row-1005")));
        NetworkImage *huger = f.shown(QStringLiteral("product-row-1002"))->findChild<NetworkImage *>();
        NetworkImage *ordinary = f.shown(QStringLiteral("product-row-1005"))->findChild<NetworkImage *>();
        QVERIFY(huger && ordinary);
        // Both pictures are waited for until they leave the loading phase, whatever the outcome,
        // so that a wrong result fails in the comparisons below and not as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(huger->phase() != NetworkImage::Phase::loading && ordinary->phase() != NetworkImage::Phase::loading,
                                 60000);
        QCOMPARE(huger->phase(), NetworkImage::Phase::failed);
        QCOMPARE(ordinary->phase(), NetworkImage::Phase::loaded);
        // The logo is part of the picture widget in both rows; what differs is whether it is
        // visible.
        QVERIFY(huger->findChild<QLabel *>(QStringLiteral("product-placeholder-logo"))->isVisible());
        QVERIFY(!ordinary->findChild<QLabel *>(QStringLiteral("product-placeholder-logo"))->isVisible());
        grab(f.window.get(), QStringLiteral("huge-picture-placeholder"));
    }

    // Six products whose pictures state 100 × 100 but whose data inflates to 256 MiB each,
    // listed on a two-thread pool (as on a two-core machine) while the window paints all
    // along: the window never waits for the pictures. Their rows show the placeholder logo;
    // the two ordinary pictures of the same list are shown.
    void sixPicturesThatInflateFarPastTheirSizeHoldNoWindow()
    {
        // Pool sizes belong to the whole process, so the old values are kept for the guard below.
        const int globalThreads = QThreadPool::globalInstance()->maxThreadCount();
        const int pictureThreads = workerPool(Workers::pictures).maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(2);
        workerPool(Workers::pictures).setMaxThreadCount(2);
        // A failed check returns from the test at once. The guard restores the pools on that path
        // too, so later tests do not run on two threads.
        const auto restore = qScopeGuard([&] {
            QThreadPool::globalInstance()->setMaxThreadCount(globalThreads);
            workerPool(Workers::pictures).setMaxThreadCount(pictureThreads);
        });
        owner_sim::ScriptedAnswer bomb;
        // 256 shifted by 20 bits is 268435456 bytes, or 256 MiB. Six of them come to 1.5 GiB if
        // they were inflated in full.
        bomb.body = test_support::overflowingPng(100, qint64(256) << 20);
        bomb.contentType = "image/png";
        QList<qint64> inflating;
        PageFixture f(QSize(1280, 1100), true, 300, [&](PageFixture &g) {
            // Generated in category 7, beside the ordinary products 1002 and 1005, so one list
            // holds both kinds.
            inflating = g.sim.generateProducts(int(kStore), 6, {7});
            for (qint64 id : inflating) {
                // Each product has a path of its own, so each row makes its own request and meets
                // its own scripted answer.
                const QString path = QStringLiteral("/images/products/inflating-%1.png").arg(id);
                QVERIFY(g.sim.updateProduct(id, Json{{"image", toStd(g.sim.baseUrl().toString() + path)}}));
                g.sim.pushAnswer("GET", path, bomb);
            }
        });
        // Catches a callback that ended early: a failed check in there does not stop this
        // function.
        QCOMPARE(inflating.size(), 6);
        f.waitLoaded();
        click(f.shown(QStringLiteral("product-category-7")));
        QList<NetworkImage *> pictures;
        // The two ordinary products come first; the last loop tells them from the others by
        // position.
        for (qint64 id : QList<qint64>{1002, 1005} + inflating) {
            QWidget *row = nullptr;
            QTRY_VERIFY((row = f.shown(QStringLiteral("product-row-%1").arg(id))) != nullptr);
            pictures << row->findChild<NetworkImage *>();
            QVERIFY(pictures.last());
        }
        // Started once the rows exist, so it measures the time the pictures are being handled and
        // not the building of the page.
        const test_support::LoopHoldProbe probe(f.window.get());
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(pictures.begin(), pictures.end(),
                                              [](NetworkImage *p) { return p->phase() == NetworkImage::Phase::loading; }),
                                 120000);
        // Read before the phases are compared, so the checks themselves add nothing to the
        // measured time.
        const double held = probe.longestMs();
        QVERIFY2(held < 100, qPrintable(QStringLiteral("the window was held %1 ms").arg(held, 0, 'f', 1)));
        for (int i = 0; i < pictures.size(); ++i)
            QCOMPARE(pictures[i]->phase(), i < 2 ? NetworkImage::Phase::loaded : NetworkImage::Phase::failed);
    }

    // Ten million is the most the price editor accepts; a trillion can still come from the server,
    // and the row has to cope with it.
    void aLongPriceKeepsClearOfItsIcon_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("price");
        QTest::newRow("wide row, ten million") << 1280 << qint64(10000000);
        QTest::newRow("wide row, a trillion") << 1280 << qint64(1000000000000);
        QTest::newRow("narrow card, a trillion") << 420 << qint64(1000000000000);
    }
    void aLongPriceKeepsClearOfItsIcon()
    {
        QFETCH(int, width);
        QFETCH(qint64, price);
        PageFixture f(QSize(width, 820));
        f.waitLoaded();
        // The price is changed in the simulator directly, past the editor's limits, and reaches
        // the page through the reload that follows.
        QVERIFY(f.sim.updateProduct(1001, Json{{"price", price}}));
        QCoro::waitFor(f.cubit().retry());
        QTRY_COMPARE(f.cubit().state().product(1001)->price, price);
        QWidget *area = nullptr;
        QTRY_VERIFY((area = priceOf(f, 1001)) != nullptr);
        QCoreApplication::processEvents();
        auto *text = area->findChild<QLabel *>(QStringLiteral("quick-price-text"));
        auto *icon = area->findChild<QLabel *>(QStringLiteral("quick-price-edit-icon"));
        QVERIFY(text && icon && icon->isVisible());
        grab(f.window.get(), QStringLiteral("long-price-%1-%2").arg(width).arg(price));
        const QString full = productPriceText(price);
        const QString shown = text->text();
        // Laid out as the label draws it: one shaped line in the row's direction.
        QTextLayout layout(shown, text->font());
        QTextOption option;
        option.setTextDirection(text->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A width far beyond any price keeps the text on one line, so naturalTextWidth() covers
        // all of it.
        line.setLineWidth(1e6);
        layout.endLayout();
        const QRect textBox = text->geometry();
        // The allowance of 0.01 absorbs rounding in the fractional text width.
        QVERIFY2(line.naturalTextWidth() <= text->contentsRect().width() + 0.01,
                 qPrintable(QStringLiteral("%1 drawn %2 wide in %3").arg(shown).arg(line.naturalTextWidth()).arg(textBox.width())));
        QVERIFY2(!textBox.intersects(icon->geometry()), qPrintable(shown));
        QVERIFY(area->rect().contains(textBox));
        QVERIFY(area->rect().contains(icon->geometry()));
        // Just for a shortened price: it must end in the ellipsis, and what stands before that
        // must be the beginning of the full text, so no leading digit is lost.
        if (shown != full) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // The shaping joiner Qt may keep before the ellipsis is no letter of the price.
            QVERIFY2(full.startsWith(QString(shown.chopped(1)).remove(QChar(0x200D))), qPrintable(shown));
            // Rules out a cut so hard that little more than the ellipsis is left.
            QVERIFY2(shown.size() > 4, qPrintable(shown));
        }
    }

    // The editor is a bottom sheet up to 599 and a dialog from 600; the rows take both sides of
    // that limit.
    void quickPriceForms_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("form");
        QTest::newRow("599") << 599 << QStringLiteral("quick-price-bottom-sheet");
        QTest::newRow("600") << 600 << QStringLiteral("quick-price-dialog");
    }
    void quickPriceForms()
    {
        QFETCH(int, width);
        QFETCH(QString, form);
        PageFixture f(QSize(width, 760));
        f.waitLoaded();
        click(priceOf(f, 1001));
        QTRY_VERIFY(f.surface());
        QCOMPARE(f.surface()->objectName(), form);
        auto *field = f.surface()->findChild<QLineEdit *>(QStringLiteral("quick-price-field"));
        // The field holds plain digits although the card groups them, since quickPriceError
        // refuses a grouped price.
        QCOMPARE(field->text(), QStringLiteral("385000"));
        grab(f.window.get(), QStringLiteral("quick-price-") + QString::number(width));
        // The editor opens with the price in the field, chosen, so typing replaces it; Persian
        // digits become Latin ones as they are typed; the save reaches the server.
        QCOMPARE(QApplication::focusWidget(), field);
        // Sent to whatever has the focus, without a click. Were the old price not selected, the
        // digits would be added to 385000 instead of replacing it.
        test_typeText(QApplication::focusWidget(), QStringLiteral("۲۵۰۰۰"));
        QCOMPARE(field->text(), QStringLiteral("25000"));
        click(f.surface()->findChild<QWidget *>(QStringLiteral("save-quick-price-button")));
        QTRY_COMPARE(f.surface(), nullptr);
        QCOMPARE(f.cubit().state().product(1001)->price, qint64(25000));
        // The page's state alone could be right without a save, so the simulator's record is
        // compared as well.
        QCOMPARE(f.simProduct(1001)["price"].get<qint64>(), qint64(25000));
    }

    // A refused save leaves the editor open with the focus back in the field: the owner
    // corrects the price and presses Enter again, without a click.
    void aRefusedPriceTakesEnterAgain()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        click(priceOf(f, 1001));
        QTRY_VERIFY(f.surface());
        auto *editor = f.surface()->findChild<QuickPriceEditor *>(QStringLiteral("quick-price-editor"));
        QCOMPARE(QApplication::focusWidget(), editor->field());
        f.answerNextV4("POST", QStringLiteral("products/1001"), 500, R"({"status":0,"message":"ثبت قیمت ممکن نیست"})", 100);
        test_typeText(QApplication::focusWidget(), QStringLiteral("26000"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The start of the save is awaited before its end; otherwise the second check could pass
        // before the save had begun.
        QTRY_VERIFY(editor->isSaving());
        QTRY_VERIFY(!editor->isSaving());
        QCOMPARE(f.calls("POST", QStringLiteral("products/1001")).size(), 1);
        // The very same editor object must still be open: one closed and built anew would have
        // lost what was typed.
        QCOMPARE(f.surface()->findChild<QuickPriceEditor *>(QStringLiteral("quick-price-editor")), editor);
        QCOMPARE(QApplication::focusWidget(), editor->field());
        // Backspace turns 26000 into 2600 and the 1 makes it 26001. That works only if the typed
        // price survived the refusal, unselected and with the cursor at its end.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        test_typeText(QApplication::focusWidget(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(f.surface(), nullptr);
        QCOMPARE(f.calls("POST", QStringLiteral("products/1001")).size(), 2);
        QCOMPARE(f.simProduct(1001)["price"].get<qint64>(), qint64(26001));
    }

    // The details change form at 900, from a sheet at the bottom to a panel at the side.
    void detailsForms_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
    }
    void detailsForms()
    {
        QFETCH(int, width);
        QFETCH(bool, side);
        PageFixture f(QSize(width, 800));
        f.waitLoaded();
        auto *row = f.shown(QStringLiteral("product-row-1001"));
        click(row->findChild<QWidget *>(QStringLiteral("product-details-button")));
        QTRY_VERIFY(f.surface());
        ModalSurface *s = f.surface();
        QCOMPARE(s->currentForm(), side ? ModalForm::sidePanel : ModalForm::bottomSheet);
        // Both containers exist in either form. isVisibleTo(s) asks which one would show within
        // the surface, whatever the state of the windows above it.
        QCOMPARE(s->findChild<QWidget *>(QStringLiteral("product-details-side-panel"))->isVisibleTo(s), side);
        QCOMPARE(s->findChild<QWidget *>(QStringLiteral("product-details-bottom-sheet"))->isVisibleTo(s), !side);
        if (side) {
            // The side panel has a fixed width and stands at the left edge of the window.
            QCOMPARE(s->panel()->width(), 620);
            QCOMPARE(s->panel()->geometry().left(), 0);
        } else {
            // 0.92 of the window's height of 800 is 736.
            QCOMPARE(s->panel()->height(), qRound(800 * 0.92));
        }
        grab(f.window.get(), side ? QStringLiteral("details-panel") : QStringLiteral("details-sheet"));
        // Across 900 the surface changes form in place.
        f.resize(side ? 899 : 900, 800);
        QTRY_COMPARE(s->currentForm(), side ? ModalForm::bottomSheet : ModalForm::sidePanel);
        // The same surface object goes on after the resize, so nothing open in it is thrown away.
        QCOMPARE(f.surface(), s);
        // Edit closes the surface first, then opens the form.
        click(s->findChild<QWidget *>(QStringLiteral("edit-product-button")));
        QTRY_COMPARE(f.formsOpened.size(), 1);
        QCOMPARE(f.formsOpened.first()->id, qint64(1001));
        QTRY_COMPARE(f.surface(), nullptr);
    }

    // A refused add-on switch in the details flips that switch back only; a price change
    // made meanwhile stays on the card.
    void refusedAddonInDetails()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        f.screen->openDetails(*f.cubit().state().product(1001));
        QTRY_VERIFY(f.surface());
        // The refusal has no body and comes late enough for a price change to be saved in between.
        f.answerNextV4("PATCH", QStringLiteral("products/1001/addons/502/status"), 500, QByteArray(), 300);
        auto *toggle = f.surface()->findChild<QAbstractButton *>(QStringLiteral("details-addon-switch-502"));
        QVERIFY(toggle && toggle->isEnabled());
        const bool before = toggle->isChecked();
        click(toggle);
        // The switch flips in the state before the server has answered. The second add-on, index
        // 1, is number 502.
        QTRY_COMPARE(f.cubit().state().product(1001)->addOns[1].isActive, !before);
        // Runs to its end while the add-on still waits. Undoing the add-on by restoring an older
        // copy of the whole product would take this new price back too.
        QVERIFY(QCoro::waitFor(f.cubit().updatePrice(1001, 400000)));
        QTRY_COMPARE(f.cubit().state().product(1001)->addOns[1].isActive, before);
        // The switch is looked up again rather than through the earlier pointer, as the details
        // may have been rebuilt since.
        QTRY_COMPARE(f.surface()->findChild<QAbstractButton *>(QStringLiteral("details-addon-switch-502"))->isChecked(),
                     before);
        QCOMPARE(f.cubit().state().product(1001)->price, qint64(400000));
        auto *price = priceOf(f, 1001);
        QVERIFY(price->findChild<QLabel *>() != nullptr);
        bool shown = false;
        for (QLabel *l : price->findChildren<QLabel *>())
            shown = shown || l->text() == QStringLiteral("400,000 تومان");
        QVERIFY(shown);
    }

    // The guide: the preference is written before it shows, and a surface open over the
    // page delays it until that surface is gone.
    void quickPriceGuide()
    {
        // With false the fixture leaves the guide unseen; the other tests keep it out of their
        // way.
        PageFixture f(QSize(1280, 820), false, 30);
        f.waitLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(f.window->findChild<QWidget *>(QStringLiteral("quick-price-guide")), test_support::kEventWaitMs);
        QCOMPARE(f.guidePrefs.getBool(QStringLiteral("products.quick_price_guide_seen.v1")), std::optional<bool>(true));
        QTest::qWait(250); // its fade-in
        grab(f.window.get(), QStringLiteral("guide"));
        QTest::keyClick(f.window->findChild<QWidget *>(QStringLiteral("quick-price-guide-overlay")), Qt::Key_Escape);
        // Escape must not close the guide: it goes through one of its own buttons.
        QVERIFY(f.window->findChild<QWidget *>(QStringLiteral("quick-price-guide")));
        click(f.window->findChild<QWidget *>(QStringLiteral("try-quick-price-guide")));
        QTRY_VERIFY(f.surface());
        QVERIFY(f.surface()->findChild<QWidget *>(QStringLiteral("quick-price-editor")));

        // Behind an open surface the guide waits.
        PageFixture g(QSize(1280, 820), false, 30);
        // Opened before the page has loaded, so the surface is already in place when the guide
        // would be due. The id is enough for this product.
        g.screen->openDetails(Product{1001});
        g.waitLoaded();
        QTest::qWait(200);
        QVERIFY(!g.window->findChild<QWidget *>(QStringLiteral("quick-price-guide")));
        // The preference must still be unset here, or a guide that was merely delayed would count
        // as seen and never appear.
        QCOMPARE(g.guidePrefs.getBool(QStringLiteral("products.quick_price_guide_seen.v1")), std::nullopt);
        ModalSurface::closeWith(g.surface()->content());
        QTRY_VERIFY_WITH_TIMEOUT(g.window->findChild<QWidget *>(QStringLiteral("quick-price-guide")), test_support::kEventWaitMs);
        click(g.window->findChild<QWidget *>(QStringLiteral("dismiss-quick-price-guide")));
        QTRY_VERIFY(!g.window->findChild<QWidget *>(QStringLiteral("quick-price-guide")));
        // Dismissing, unlike trying, must not open the price editor; the wait gives one time to
        // appear.
        QTest::qWait(50);
        QCOMPARE(g.surface(), nullptr);
    }

    // Restoring goes through a question: the button on the row opens a surface, and the confirming
    // button there is found by its caption.
    void restoreAsks()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        click(f.find<QWidget>(QStringLiteral("deleted-products-filter")));
        QTRY_VERIFY(f.shown(QStringLiteral("restore-product-1006")));
        click(f.shown(QStringLiteral("restore-product-1006")));
        QTRY_VERIFY(f.surface());
        QPushButton *confirm = f.surfaceButton(QStringLiteral("بازگردانی محصول"));
        QVERIFY(confirm);
        click(confirm);
        QTRY_VERIFY(!f.calls("POST", QStringLiteral("products/1006/restore")).isEmpty());
        QTRY_COMPARE(snackText(f.window.get()).contains(QStringLiteral("محصول بازگردانده شد")), true);
    }

    // A restore the platform refuses keeps the product on the deleted list, its button free
    // again, and says why; the platform's record stays deleted.
    void aRefusedRestoreKeepsTheProductListed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Two ways to refuse: an HTTP error with a reason, and a 200 whose body says status 0. The
        // second must not be taken for success because of its HTTP status.
        QTest::newRow("refused with a reason")
            << 422 << QByteArray(R"({"message":"دسته این محصول حذف شده است"})") << QStringLiteral("دسته این محصول حذف شده است");
        QTest::newRow("answered 200 but not done")
            << 200 << QByteArray(R"({"status":0,"message":"بازگردانی ممکن نیست"})") << QStringLiteral("بازگردانی ممکن نیست");
    }
    void aRefusedRestoreKeepsTheProductListed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        click(f.find<QWidget>(QStringLiteral("deleted-products-filter")));
        QTRY_VERIFY(f.shown(QStringLiteral("restore-product-1006")));
        f.answerNextV4("POST", QStringLiteral("products/1006/restore"), status, body);
        click(f.shown(QStringLiteral("restore-product-1006")));
        QTRY_VERIFY(f.surface());
        QPushButton *confirm = f.surfaceButton(QStringLiteral("بازگردانی محصول"));
        QVERIFY(confirm);
        click(confirm);
        QTRY_COMPARE(snackText(f.window.get()).contains(message), true);
        // The pending mark is cleared when the answer has been handled; the row's button depends
        // on that.
        QTRY_VERIFY(f.cubit().state().pendingRestores.isEmpty());
        QCoreApplication::processEvents();
        // The refused restore is not sent a second time.
        QCOMPARE(f.calls("POST", QStringLiteral("products/1006/restore")).size(), 1);
        QVERIFY(f.cubit().state().showingDeleted);
        // Looks in the state for the product, so a row left on screen by chance does not stand in
        // for it.
        bool listed = false;
        for (const Product &p : f.cubit().state().products)
            listed = listed || p.id == 1006;
        QVERIFY(listed);
        // Fetched again by name, since the row may have been rebuilt while the answer was handled.
        QWidget *button = f.shown(QStringLiteral("restore-product-1006"));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        grab(f.window.get(), QStringLiteral("restore-refused-%1").arg(status));
    }

    // A thousand products are a few dozen row widgets; the visible rows carry their keys.
    void thousandRowsAreLazy()
    {
        PageFixture f(QSize(1280, 820));
        f.waitLoaded();
        // The products are made behind the page's back, so the categories are read again before
        // category 3 is selected and fetched.
        f.sim.generateProducts(101, 1000, {3});
        QCoro::waitFor(f.cubit().fetchCategoriesFromProducts());
        f.cubit().selectCategory(3);
        QCoro::waitFor(f.cubit().fetch(3));
        // Exactly 1000: the list holds the generated products and nothing else.
        QTRY_COMPARE(f.screen->list()->count(), 1000);
        QVERIFY(f.screen->list()->liveWidgets() < 100);
        // A copy, so its id can still be used after scrolling, whatever happens to the state's
        // list.
        const Product first = f.cubit().state().products.first();
        QVERIFY(f.shown(QStringLiteral("product-row-%1").arg(first.id)));
        QScrollBar *bar = f.screen->list()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The list puts its rows in place for the new position while events are handled; without
        // this the old rows could still be there.
        QCoreApplication::processEvents();
        const Product last = f.cubit().state().products.last();
        QVERIFY(f.shown(QStringLiteral("product-row-%1").arg(last.id)));
        // The first row must be gone from view, which together with the limit below shows that
        // rows are given up and not just added while scrolling.
        QVERIFY(!f.shown(QStringLiteral("product-row-%1").arg(first.id)));
        QVERIFY(f.screen->list()->liveWidgets() < 100);
    }

private:
    // QTest::keyClicks passes characters on as Latin-1, which has no Persian letters or digits.
    // Here each character is sent as the text of an unknown key, one event at a time, so the field
    // handles it as typed input.
    static void test_typeText(QWidget *w, const QString &text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots in the order
// they are declared.
QTEST_MAIN(TstProductsScreen)
#include "tst_products_screen.moc"
