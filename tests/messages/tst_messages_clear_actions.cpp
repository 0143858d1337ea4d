// Every screen that shows a message bar, in the whole program against the simulator, wide and
// narrow: the screen's real message is brought up as the owner brings it up, and then the bar
// covers none of the screen's main buttons, nor any button that stays in place in front of it,
// nor, on the screens that leave room for it, any text in sight; and a click at a main
// button's centre, routed as the window routes it, presses the button.

#include "support/calendar_pick.h"
#include "support/whole_app.h"

#include "features/comments/view/comment_reply_bottom_sheet.h"
#include "features/employees/view/texts.h"
#include "features/main/view/main_shell.h"
#include "features/orders/domain/texts.h"
#include "features/orders/view/order_list_view.h"
#include "features/printing/view/texts.h"
#include "features/products/view/texts.h"
#include "features/settlements/view/texts.h"
#include "features/support/view/support_screen.h"
#include "features/support/view/texts.h"
#include "features/promotions/domain/discount_texts.h"
#include "features/orders/view/order_widget.h"
#include "features/orders/view/orders_screen.h"
#include "features/orders/view/orders_tabs.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/stores/domain/delivery_coverage_texts.h"
#include "features/stores/domain/store_schedule_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/persian_date_picker_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace velmora;

namespace {

// The part of `widget` the window shows, cut by every parent on the way.
QRect shownPart(const QWidget *widget)
{
    const QWidget *window = widget->window();
    QRect r(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint()), p->size());
    return r;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool inScrollingContent(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
        if (area && area->viewport() == parent)
            return true;
    }
    return false;
}

// What the owner presses or types into.
bool reachable(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || dynamic_cast<const PressFrame *>(w))
        return true;
    const auto *text = qobject_cast<const QPlainTextEdit *>(w);
    return text && !text->isReadOnly();
}

QString barText(const QWidget *bar)
{
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
    return label ? label->text() : QString();
}

// The bar shown anywhere in the window (in the window or in a panel that keeps its own).
QWidget *shownBar(QWidget *window)
{
    for (QWidget *bar : window->findChildren<QWidget *>(QStringLiteral("my-snack-bar")))
        if (bar->isVisible())
            return bar;
    return nullptr;
}

struct App : test_support::WholeApp {
    App()
        : WholeApp({.programRegistry = true, .config = [](AppConfig &config, const owner_sim::Simulator &s) {
                        config.tileUrl = s.baseUrl().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
                    }})
    {
        // Their own tests show them; here they would stand over the screens.
        registry.get<PreferenceStore>().setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
    }

    void open(QSize size, const QString &route)
    {
        start(size);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/orders"), 20000);
        if (route != QStringLiteral("/orders"))
            router().go(route);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), route, 20000);
    }

    template <typename T = QWidget>
    T *waitShown(const QString &name)
    {
        T *found = nullptr;
        [&] { QTRY_VERIFY2_WITH_TIMEOUT((found = shown<T>(name)), qPrintable(name), 20000); }();
        return found;
    }

    void click(const QString &name)
    {
        QWidget *w = waitShown(name);
        if (w)
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // Waits for the bar that says `text`.
    QWidget *waitBar(const QString &text)
    {
        QWidget *bar = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((bar = shownBar(window.get())) && barText(bar) == text, 20000); }();
        return bar;
    }
};

// What a screen does to show its message; gives the main buttons it has at that moment.
using Trigger = std::function<QStringList(App &)>;

QStringList scheduleClosedDay(App &a, QDate day, const QString &message)
{
    a.click(QStringLiteral("store-schedule-add-exception"));
    auto *picker = a.waitShown<PersianDatePickerButton>(QStringLiteral("store-schedule-exception-date"));
    if (!picker)
        return {};
    test::pickDay(picker, day);
    auto *submit = a.waitShown<QPushButton>(QStringLiteral("store-schedule-exception-submit"));
    [&] { QTRY_VERIFY(submit && submit->isEnabled()); }();
    QTest::mouseClick(submit, Qt::LeftButton);
    a.waitBar(message);
    // The sheet closes before the answer comes.
    [&] { QTRY_VERIFY(ModalSurface::openSurfaces(a.window.get()).isEmpty()); }();
    return {QStringLiteral("store-schedule-save")};
}

// Picks the time the time picker opens at (its own 12:00) on one of the time sheet's tiles.
void pickNoon(App &a, const QString &tile)
{
    auto *value = a.waitShown<QLabel>(tile + QStringLiteral("-value"));
    if (!value)
        return;
    const QString before = value->text();
    a.click(tile);
    a.click(QStringLiteral("time-confirm"));
    [&] { QTRY_VERIFY(value->text() != before); }();
}

// Answers the save dialog that `open` shows with `path`.
void saveAs(const std::function<void()> &open, const QString &path)
{
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    poll.start();
    open();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 20000); }();
}

// Closes the last two days of the week, each then showing its closed line, brings the last of
// them to the foot of the page, and saves.
QStringList scheduleSaved(App &a)
{
    auto *scroll = a.waitShown<QScrollArea>(QStringLiteral("store-schedule-scroll"));
    if (!scroll)
        return {};
    // The week laid out, longer than the page shows.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, 20000); }();
    for (const int weekday : {4, 5}) {
        auto *open = a.waitShown<QAbstractButton>(QStringLiteral("store-schedule-day-%1-open").arg(weekday));
        if (!open)
            return {};
        // Pressed where the owner sees it, once the page has scrolled to it.
        [&] { QTRY_VERIFY((scroll->ensureWidgetVisible(open), !open->visibleRegion().isEmpty())); }();
        QTest::mouseClick(open, Qt::LeftButton);
        auto *closed = a.waitShown<QLabel>(QStringLiteral("store-schedule-day-%1-closed").arg(weekday));
        if (!closed)
            return {};
        [&] { QTRY_VERIFY((scroll->ensureWidgetVisible(closed), closed->visibleRegion().boundingRect().height() == closed->height())); }();
    }
    a.click(QStringLiteral("store-schedule-save"));
    a.waitBar(schedule_texts::kSaved);
    return {QStringLiteral("store-schedule-save")};
}

// The owner scrolls to the end of the tickets, deletes the first one in sight that may be
// deleted and confirms it; the message comes once the cards are made again without it.
QStringList supportTicketDeleted(App &a)
{
    auto *page = a.waitShown<SupportScreen>(QStringLiteral("support-screen"));
    auto *list = a.waitShown<QScrollArea>(QStringLiteral("support-list"));
    if (!page || !list)
        return {};
    const auto loadingMore = [list] {
        const QList<CircularProgress *> spinners = list->findChildren<CircularProgress *>();
        return std::any_of(spinners.begin(), spinners.end(), [](const CircularProgress *c) { return c->isVisible(); });
    };
    [&] { QTRY_VERIFY_WITH_TIMEOUT((list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum()),
                                    page->items().size() == 25 && !page->isLoading() && !loadingMore()),
                                   20000); }();
    QAbstractButton *remove = nullptr;
    [&] { QTRY_VERIFY((remove = [list]() -> QAbstractButton * {
                           for (auto *b : list->findChildren<QAbstractButton *>())
                               if (b->objectName().startsWith(QStringLiteral("delete-support-")) && !b->visibleRegion().isEmpty())
                                   return b;
                           return nullptr;
                       }())); }();
    if (!remove)
        return {};
    const QString ticket = remove->objectName().mid(QStringLiteral("delete-support-").size());
    QTest::mouseClick(remove, Qt::LeftButton);
    a.click(QStringLiteral("confirm-dialog-confirm"));
    a.waitBar(support_view_texts::kDeleted);
    // The cards made again, each at its height.
    [&] { QTRY_VERIFY([&] {
              if (a.shown(QStringLiteral("support-ticket-") + ticket) || page->items().size() != 24 || loadingMore())
                  return false;
              for (const OwnerFeedback &t : page->items()) {
                  QWidget *card = a.shown(QStringLiteral("support-ticket-%1").arg(t.id));
                  if (!card || card->height() < card->minimumSizeHint().height())
                      return false;
              }
              return true;
          }()); }();
    QApplication::processEvents();
    return {a.shown(QStringLiteral("support-new-ticket")) ? QStringLiteral("support-new-ticket") : QStringLiteral("support-fab")};
}

struct Screen {
    const char *name;
    QString route;
    Trigger trigger;
    QString text;
    // Shown inside the shell, beside its navigation (not over the whole window).
    bool shellPage = true;
    // What the owner reads there, which the bar covers no part of.
    QStringList read = {};
    // The screen leaves room between its texts: the bar covers none of the texts in sight.
    bool clearOfTexts = false;
};

namespace ST = schedule_texts;

// Every screen that shows a message, with what brings the message up.
const QList<Screen> &screens()
{
    static const QList<Screen> all{
        {"schedule-past-day", QStringLiteral("/settings/settings-store-schedule"),
         [](App &a) { return scheduleClosedDay(a, QDate::currentDate().addDays(-1), ST::kPastException); }, ST::kPastException},
        {"schedule-day-added", QStringLiteral("/settings/settings-store-schedule"),
         [](App &a) { return scheduleClosedDay(a, QDate::currentDate().addDays(3), ST::kExceptionAdded); }, ST::kExceptionAdded},
        {"schedule-saved", QStringLiteral("/settings/settings-store-schedule"), scheduleSaved, ST::kSaved, true, {}, true},
        {"support-ticket-deleted", QStringLiteral("/support"), supportTicketDeleted, support_view_texts::kDeleted, true, {}, true},
        {"coverage-no-radius", QStringLiteral("/settings/settings-delivery-coverage"),
         [](App &a) {
             a.click(QStringLiteral("coverage-type-radius"));
             auto *field = a.waitShown<AppTextField>(QStringLiteral("coverage-radius"));
             if (!field)
                 return QStringList();
             field->lineEdit()->setFocus();
             field->lineEdit()->selectAll();
             QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
             a.click(QStringLiteral("delivery-coverage-save"));
             a.waitBar(coverage_texts::kRadiusRequired);
             return QStringList{QStringLiteral("delivery-coverage-save")};
         },
         coverage_texts::kRadiusRequired},
        {"comment-reply-too-short", QStringLiteral("/comments"),
         [](App &a) {
             a.click(QStringLiteral("reply-comment-701"));
             auto *editor = a.waitShown<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor"));
             if (!editor)
                 return QStringList();
             editor->field()->setFocus();
             for (QChar c : QStringLiteral("ممنو"))
                 QTest::sendKeyEvent(QTest::Click, editor->field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
             QTest::mouseClick(editor->submitButton()->button(), Qt::LeftButton);
             a.waitBar(QStringLiteral("پاسخ باید حداقل ۵ حرف باشد"));
             return QStringList{QStringLiteral("comment-reply-submit")};
         },
         QStringLiteral("پاسخ باید حداقل ۵ حرف باشد"), true,
         {QStringLiteral("comment-reply-field"), QStringLiteral("comment-reply-counter")}},
        {"orders-press-back-again", QStringLiteral("/orders"),
         [](App &a) {
             auto *page = a.waitShown<OrdersScreen>(QStringLiteral("orders-screen"));
             a.waitShown(QStringLiteral("phone-order-button"));
             if (!page)
                 return QStringList();
             QTest::keyClick(page, Qt::Key_Back);
             a.waitBar(orders_view_texts::kPressBackAgain);
             return QStringList{QStringLiteral("phone-order-button")};
         },
         orders_view_texts::kPressBackAgain},
        {"orders-filter-no-start", QStringLiteral("/orders/filter"),
         [](App &a) {
             a.click(QStringLiteral("orders-filter-submit"));
             a.waitBar(order_texts::kFromMissing);
             return QStringList{QStringLiteral("orders-filter-submit")};
         },
         order_texts::kFromMissing},
        {"printer-form-no-printer", QStringLiteral("/printers/add"),
         [](App &a) {
             a.click(QStringLiteral("printer-test-button"));
             a.waitBar(printer_texts::choosePrinterFirst);
             return QStringList{QStringLiteral("printer-save-button"), QStringLiteral("printer-test-button")};
         },
         printer_texts::choosePrinterFirst, false},
        {"employee-form-no-access", QStringLiteral("/employees/form"),
         [](App &a) {
             auto *name = a.waitShown<QLineEdit>(QStringLiteral("employee-name-input"));
             auto *phone = a.waitShown<QLineEdit>(QStringLiteral("employee-phone-input"));
             if (!name || !phone)
                 return QStringList();
             name->setFocus();
             for (QChar c : QStringLiteral("سارا"))
                 QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
             phone->setFocus();
             for (QChar c : QStringLiteral("09123334455"))
                 QTest::sendKeyEvent(QTest::Click, phone, Qt::Key_unknown, QString(c), Qt::NoModifier);
             // The one access a new employee starts with, taken off.
             a.click(QStringLiteral("employee-permission-orders"));
             a.click(QStringLiteral("employee-form-save"));
             a.waitBar(employees_texts::kChooseOne);
             return QStringList{QStringLiteral("employee-form-save")};
         },
         employees_texts::kChooseOne},
        {"discount-no-products", QStringLiteral("/promotions/create-discount"),
         [](App &a) {
             a.click(QStringLiteral("discount-preset-15"));
             a.click(QStringLiteral("submit-discount-button"));
             a.waitBar(discount_texts::chooseProducts);
             return QStringList{QStringLiteral("submit-discount-button"), QStringLiteral("discount-cancel-button")};
         },
         discount_texts::chooseProducts},
        {"discount-start-before-today", QStringLiteral("/promotions/create-discount"),
         [](App &a) {
             auto *start = a.waitShown<PersianDatePickerButton>(QStringLiteral("discount-start-date"));
             if (!start)
                 return QStringList();
             test::pickDay(start, QDate::currentDate().addDays(-1));
             a.waitBar(discount_texts::startBeforeToday);
             [&] { QTRY_VERIFY(ModalSurface::openSurfaces(a.window.get()).isEmpty()); }();
             return QStringList{QStringLiteral("submit-discount-button"), QStringLiteral("discount-cancel-button")};
         },
         discount_texts::startBeforeToday},
        {"support-composer-too-short", QStringLiteral("/support"),
         [](App &a) {
             a.click(a.shown(QStringLiteral("support-new-ticket")) ? QStringLiteral("support-new-ticket") : QStringLiteral("support-fab"));
             auto *field = a.waitShown<QPlainTextEdit>(QStringLiteral("support-composer-field"));
             if (!field)
                 return QStringList();
             field->setFocus();
             for (QChar c : QStringLiteral("سل"))
                 QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
             auto *submit = a.waitShown<MyButton>(QStringLiteral("support-composer-submit"));
             if (!submit)
                 return QStringList();
             QTest::mouseClick(submit->button(), Qt::LeftButton);
             a.waitBar(support_view_texts::kTooShort);
             return QStringList{QStringLiteral("support-composer-submit"), QStringLiteral("support-composer-close")};
         },
         support_view_texts::kTooShort, true,
         {QStringLiteral("support-composer-field"), QStringLiteral("support-composer-counter")}},
        {"time-sheet-end-before-start", QStringLiteral("/products/form"),
         [](App &a) {
             a.click(QStringLiteral("add-time-range-button"));
             pickNoon(a, QStringLiteral("time-range-start"));
             pickNoon(a, QStringLiteral("time-range-end"));
             a.click(QStringLiteral("time-range-confirm"));
             a.waitBar(products_view_texts::kEndBeforeStart);
             return QStringList{QStringLiteral("time-range-confirm")};
         },
         products_view_texts::kEndBeforeStart, true,
         {QStringLiteral("time-range-end"), QStringLiteral("time-range-start")}},
        {"settlement-pdf-saved", QStringLiteral("/settlement/12"),
         [](App &a) {
             auto *share = a.waitShown<QPushButton>(QStringLiteral("settlement-pdf-share-button"));
             if (!share)
                 return QStringList();
             const QString path = a.dir.filePath(QStringLiteral("statement-12.pdf"));
             saveAs([&] { QTest::mouseClick(share, Qt::LeftButton); }, path);
             a.waitBar(settlement_view_texts::kSaved);
             return QStringList{QStringLiteral("settlement-pdf-view-button"), QStringLiteral("settlement-pdf-share-button")};
         },
         settlement_view_texts::kSaved, false, {}, true},
        {"store-settings-refused", QStringLiteral("/settings/settings-store"),
         [](App &a) {
             a.sim.pushAnswer("PATCH", QStringLiteral("/api/owner/v4/stores/101"),
                              {.status = 422, .body = R"({"message": "شماره تکراری است", "errors": {"phone": ["شماره تکراری است"]}})"});
             a.click(QStringLiteral("store-settings-save"));
             a.waitBar(QStringLiteral("شماره تکراری است"));
             return QStringList{QStringLiteral("store-settings-save")};
         },
         QStringLiteral("شماره تکراری است")},
    };
    return all;
}

} // namespace

class TstMessagesClearActions : public QObject {
    Q_OBJECT

    // The wide window and the narrow one the screens are looked at in.
    static void bothSizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1600x900") << QSize(1600, 900);
        QTest::newRow("900x700") << QSize(900, 700);
    }

    // The bar covers neither the screen's main buttons nor any button in front that stays in
    // place, and a click at the centre of each main button presses it.
    static void expectClear(QWidget *window, QWidget *bar, const QList<QWidget *> &mains, const QString &picture)
    {
        QVERIFY(bar && bar->isVisible());
        const QRect barRect = shownPart(bar);
        QVERIFY2(window->rect().contains(barRect), qPrintable(describe(barRect)));

        test_support::WholeApp::saveTo(window, picture);
        for (QWidget *main : mains) {
            QVERIFY2(main && main->isVisible(), qPrintable(picture));
            // A control that wraps its button (MyButton) is pressed through that button.
            auto *button = qobject_cast<QAbstractButton *>(main);
            if (!button)
                button = main->findChild<QAbstractButton *>();
            QVERIFY(button);
            const QRect r = shownPart(button);
            QVERIFY2(!r.isEmpty(), qPrintable(picture + QStringLiteral(": ") + main->objectName() + QStringLiteral(" not in sight")));
            QVERIFY2(!r.intersects(barRect), qPrintable(QStringLiteral("%1: bar %2 covers %3 at %4")
                                                            .arg(picture, describe(barRect), main->objectName(), describe(r))));
            // As the window routes a press: to the widget under the point.
            const QPoint centre = r.center();
            QWidget *receiver = window->childAt(centre);
            QVERIFY2(receiver && (receiver == button || button->isAncestorOf(receiver)),
                     qPrintable(QStringLiteral("%1: a click at %2's centre reaches %3")
                                    .arg(picture, main->objectName(), receiver ? receiver->objectName() : QStringLiteral("nothing"))));
        }
        // Buttons that stay in place: those of the bar's panel, else of the topmost open
        // surface, else of the window; not those of scrolling content.
        QWidget *scope = bar->parentWidget();
        if (scope == window) {
            const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
            if (!open.isEmpty())
                scope = open.last();
        }
        for (QAbstractButton *b : scope->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || bar->isAncestorOf(b) || inScrollingContent(b))
                continue;
            const QRect r = shownPart(b);
            QVERIFY2(r.isEmpty() || !r.intersects(barRect),
                     qPrintable(QStringLiteral("%1: bar %2 covers %3 \"%4\" at %5")
                                    .arg(picture, describe(barRect), b->objectName(), b->text(), describe(r))));
        }

        // Pressed last, as pressing may lead away.
        if (!mains.isEmpty()) {
            auto *button = qobject_cast<QAbstractButton *>(mains.first());
            if (!button)
                button = mains.first()->findChild<QAbstractButton *>();
            const QPoint centre = shownPart(button).center();
            QWidget *receiver = window->childAt(centre);
            QSignalSpy pressed(button, &QAbstractButton::pressed);
            QTest::mouseClick(receiver, Qt::LeftButton, {}, receiver->mapFrom(window, centre));
            QCOMPARE(pressed.count(), 1);
        }
    }

    // The bar covers no part of what the owner reads there.
    static void expectUncovered(QWidget *bar, const QStringList &read, const QString &picture)
    {
        QWidget *window = bar->window();
        const QRect barRect = shownPart(bar);
        for (const QString &name : read) {
            QWidget *shown = nullptr;
            for (QWidget *w : window->findChildren<QWidget *>(name))
                if (w->isVisible())
                    shown = w;
            QVERIFY2(shown, qPrintable(picture + QStringLiteral(": no ") + name));
            const QRect r = shownPart(shown);
            QVERIFY2(!r.intersects(barRect), qPrintable(QStringLiteral("%1: bar %2 covers %3 at %4")
                                                            .arg(picture, describe(barRect), name, describe(r))));
        }
    }

    // The bar covers no text in sight where the owner reads it: no label that shows a text in
    // the bar's host (the topmost open panel, where the window holds the bar under one).
    static void expectClearOfTexts(QWidget *bar, const QString &picture)
    {
        QWidget *window = bar->window();
        QWidget *scope = bar->parentWidget();
        if (scope == window) {
            const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
            if (!open.isEmpty())
                scope = open.last();
        }
        const QRect barRect = shownPart(bar);
        int texts = 0;
        for (QLabel *label : scope->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().trimmed().isEmpty() || bar->isAncestorOf(label))
                continue;
            const QRect r = shownPart(label);
            if (r.isEmpty())
                continue;
            ++texts;
            QVERIFY2(!r.intersects(barRect), qPrintable(QStringLiteral("%1: bar %2 covers the text \"%3\" (%4) at %5")
                                                            .arg(picture, describe(barRect), label->text().left(60),
                                                                 label->objectName(), describe(r))));
        }
        QVERIFY2(texts > 0, qPrintable(picture + QStringLiteral(": no text in sight")));
    }

    // Beside the wide shell's sidebar a page's bar spans the page alone and sits at the
    // page's bottom, lifted only by the page's own footer: not by the cards at the foot of the
    // navigation.
    static void expectInPage(QWidget *window, QWidget *bar, const QList<QWidget *> &mains, const QString &picture)
    {
        auto *shell = window->findChild<MainShell *>(QStringLiteral("main-shell"));
        auto *sidebar = window->findChild<QWidget *>(QStringLiteral("desktop-navigation"));
        auto *page = window->findChild<QWidget *>(QStringLiteral("main-shell-content"));
        QVERIFY(shell && sidebar && sidebar->isVisible() && page && page->isVisible());
        // The sidebar opens out as the shell first shows.
        QTRY_COMPARE(shell->sidebarWidth(), window->width() >= MainShell::kExpandedSidebarFrom ? MainShell::kExpandedSidebarWidth
                                                                                               : MainShell::kCompactSidebarWidth);
        QApplication::processEvents();
        const QRect barRect = shownPart(bar);
        const QRect pageRect = shownPart(page);
        QVERIFY2(!barRect.intersects(shownPart(sidebar)) && pageRect.contains(barRect),
                 qPrintable(QStringLiteral("%1: bar %2, page %3, navigation %4")
                                .arg(picture, describe(barRect), describe(pageRect), describe(shownPart(sidebar)))));
        constexpr int margin = 15;
        int footer = 0;
        for (const QWidget *main : mains) {
            const QRect r = shownPart(main);
            if (r.bottom() > pageRect.bottom() - footer - 2 * margin)
                footer = std::max(footer, pageRect.bottom() - r.top());
        }
        // The margin below the bar, the footer's padding and the gap over the footer.
        const int lift = pageRect.bottom() - barRect.bottom();
        QVERIFY2(lift >= margin - 1, qPrintable(QStringLiteral("%1: bar %2 stands %3 px over the page's bottom")
                                                      .arg(picture, describe(barRect)).arg(lift)));
        // Nothing the owner presses or types into in the page lies under the bar; where the bar
        // stands higher than the page's foot, it is because it would cover some at the foot, or
        // some text there.
        const QRect atTheFoot = barRect.translated(0, pageRect.bottom() - margin - barRect.bottom());
        bool footCovers = false;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || bar->isAncestorOf(w))
                continue;
            const QRect r = shownPart(w);
            if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->text().trimmed().isEmpty())
                footCovers = footCovers || r.intersects(atTheFoot);
            if (!reachable(w))
                continue;
            QVERIFY2(!r.intersects(barRect), qPrintable(QStringLiteral("%1: bar %2 covers %3 %4 at %5")
                                                             .arg(picture, describe(barRect), QString::fromLatin1(w->metaObject()->className()),
                                                                  w->objectName(), describe(r))));
            footCovers = footCovers || r.intersects(atTheFoot);
        }
        QVERIFY2(lift <= 2 * margin + footer + margin || footCovers,
                 qPrintable(QStringLiteral("%1: bar %2 stands %3 px over the page's bottom (footer %4), though it would cover "
                                           "nothing of the page there")
                                .arg(picture, describe(barRect)).arg(lift).arg(footer)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void walk_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QSize>("size");
        const QList<Screen> &all = screens();
        for (const QSize size : {QSize(1600, 900), QSize(900, 700)})
            for (int i = 0; i < all.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(QLatin1String(all[i].name)).arg(size.width()).arg(size.height())))
                    << i << size;
    }

    void walk()
    {
        QFETCH(int, screen);
        QFETCH(QSize, size);
        const Screen &s = screens()[screen];
        App a;
        a.open(size, s.route);
        const QStringList mains = s.trigger(a);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!mains.isEmpty());
        QWidget *bar = shownBar(a.window.get());
        QCOMPARE(barText(bar), s.text);
        QList<QWidget *> buttons;
        for (const QString &name : mains)
            buttons << a.shown(name);
        const QString picture = QStringLiteral("message-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        if (size.width() >= MainShell::kWideFrom && s.shellPage && ModalSurface::openSurfaces(a.window.get()).isEmpty())
            expectInPage(a.window.get(), bar, buttons, picture);
        expectClear(a.window.get(), bar, buttons, picture);
        expectUncovered(bar, s.read, picture);
        if (s.clearOfTexts)
            expectClearOfTexts(bar, picture);
    }

    // The message of a store switch the platform refused at start-up, shown before the shell
    // stood: once the shell shows, it stands in the page beside the navigation, never over the
    // sign-out at the navigation's foot, and its retry is pressed where it shows.
    void startUpMessageBesideTheNavigation_data() { bothSizes(); }
    void startUpMessageBesideTheNavigation()
    {
        QFETCH(QSize, size);
        App a;
        const QString refusal = QStringLiteral("این فروشگاه موقتا در دسترس نیست");
        // The platform holds active a store it does not list; the switch to the first is refused.
        QVERIFY(a.sim.updateOwner({{"active_store_id", 999}}));
        QVERIFY(a.sim.refuseSwitch(101, refusal));
        a.start(size);
        QWidget *bar = a.waitBar(refusal);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), 20000);
        QWidget *logout = a.waitShown(QStringLiteral("desktop-logout"));
        QVERIFY(bar && logout);
        QTRY_VERIFY(bar->isVisible() && bar->parentWidget() == a.find(QStringLiteral("router-shell-navigator")));
        const QString picture = QStringLiteral("message-start-up-") + QString::fromLatin1(QTest::currentDataTag());
        expectInPage(a.window.get(), bar, {}, picture);
        expectUncovered(bar, {QStringLiteral("desktop-logout")}, picture);
        expectClear(a.window.get(), bar, {}, picture);
        auto *retry = bar->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
        QVERIFY(retry);
        const QPoint at = shownPart(retry).center();
        QWidget *receiver = a.window->childAt(at);
        QVERIFY(receiver == retry || retry->isAncestorOf(receiver));
    }

    // A page's message that comes while a dialog is open over the whole window shows above
    // that dialog, where a click reaches the bar, and beside the dialog, not over what it
    // shows: the reply editor stays open with its text when the platform refuses the reply,
    // and the comments page tells why.
    void pageMessageOverAWindowWideDialog_data() { bothSizes(); }
    void pageMessageOverAWindowWideDialog()
    {
        QFETCH(QSize, size);
        App a;
        a.open(size, QStringLiteral("/comments"));
        a.click(QStringLiteral("reply-comment-701"));
        auto *editor = a.waitShown<CommentReplyBottomSheet>(QStringLiteral("comment-reply-editor"));
        QVERIFY(editor);
        editor->field()->setFocus();
        for (QChar c : QStringLiteral("ممنون از شما"))
            QTest::sendKeyEvent(QTest::Click, editor->field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        const QString refusal = QStringLiteral("پاسخ این نظر فعلا ممکن نیست");
        a.sim.pushAnswer("POST", QStringLiteral("/api/owner/v4/comments/701/reply"),
                         {.status = 422, .body = R"({"message": "پاسخ این نظر فعلا ممکن نیست"})"});
        QTest::mouseClick(editor->submitButton()->button(), Qt::LeftButton);
        QWidget *bar = a.waitBar(refusal);
        QVERIFY(bar);
        QTRY_VERIFY(!editor->submitButton()->isLoading());
        QApplication::processEvents();
        const QList<ModalSurface *> open = ModalSurface::openSurfaces(a.window.get());
        QCOMPARE(open.size(), 1);
        QVERIFY(open.first()->isAncestorOf(editor));
        const QString picture = QStringLiteral("message-over-dialog-") + QString::fromLatin1(QTest::currentDataTag());
        test_support::WholeApp::saveTo(a.window.get(), picture);
        // Above the dialog's scrim: the window gives a press at the bar to the bar.
        const QRect barRect = shownPart(bar);
        QVERIFY2(a.window->rect().contains(barRect), qPrintable(describe(barRect)));
        for (const QPoint at : {barRect.center(), barRect.topLeft() + QPoint(4, barRect.height() / 2),
                                barRect.topRight() + QPoint(-4, barRect.height() / 2)}) {
            QWidget *receiver = a.window->childAt(at);
            QVERIFY2(receiver && (receiver == bar || bar->isAncestorOf(receiver)),
                     qPrintable(QStringLiteral("%1: a press at %2,%3 of the bar %4 reaches %5")
                                    .arg(picture).arg(at.x()).arg(at.y()).arg(describe(barRect),
                                         receiver ? QString::fromLatin1(receiver->metaObject()->className()) + u' ' + receiver->objectName()
                                                  : QStringLiteral("nothing"))));
        }
        expectUncovered(bar, {QStringLiteral("comment-reply-field"), QStringLiteral("comment-reply-counter"),
                              QStringLiteral("comment-reply-submit")}, picture);
        expectClear(a.window.get(), bar, {a.shown(QStringLiteral("comment-reply-submit"))}, picture);

        // Once the dialog is gone the message is the page's again, beside the sidebar. Its
        // three seconds are held meanwhile: how long the dialog takes to go is the machine's.
        QPointer<QWidget> kept(bar);
        auto *lifetime = bar->findChild<QTimer *>(QStringLiteral("snack-bar-timer"));
        QVERIFY(lifetime);
        lifetime->stop();
        QTest::mouseClick(a.shown(QStringLiteral("comment-reply-close")), Qt::LeftButton);
        QTRY_VERIFY(ModalSurface::openSurfaces(a.window.get()).isEmpty());
        auto *pages = a.window->findChild<QWidget *>(QStringLiteral("router-shell-navigator"));
        QVERIFY(pages);
        QTRY_VERIFY(kept && kept->parentWidget() == pages && kept->isVisible());
        QVERIFY2(shownPart(pages).contains(shownPart(kept)),
                 qPrintable(QStringLiteral("%1: bar %2, pages %3").arg(picture, describe(shownPart(kept)), describe(shownPart(pages)))));
        test_support::WholeApp::saveTo(a.window.get(), picture + QStringLiteral("-closed"));
    }

    // The floating phone-order button covers no card's details button, at rest at the top, on
    // the way down and at the end of today's list, where a click on the last card's reaches it.
    void phoneButtonLeavesTheLastCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1600x900") << QSize(1600, 900);
        QTest::newRow("1100x720") << QSize(1100, 720);
        QTest::newRow("900x700") << QSize(900, 700);
    }
    void phoneButtonLeavesTheLastCard()
    {
        QFETCH(QSize, size);
        App a;
        a.sim.seedOrders(14);
        a.open(size, QStringLiteral("/orders"));
        auto *page = a.waitShown<OrdersScreen>(QStringLiteral("orders-screen"));
        QWidget *phone = a.waitShown(QStringLiteral("phone-order-button"));
        QVERIFY(page && phone);
        OrderListView *list = page->tab(0)->list();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() >= 14 && list->fillsView(), 20000);
        QApplication::processEvents();
        const QRect button = shownPart(phone);
        // At rest at the top, and at every step to the end: no card's details under it.
        QScrollBar *scroll = list->verticalScrollBar();
        for (int at = 0; at <= scroll->maximum(); at += 29) {
            scroll->setValue(at);
            QApplication::processEvents();
            for (OrderWidget *card : list->cards()) {
                if (!card->isVisible())
                    continue;
                const QRect details = shownPart(card->detailsButton());
                QVERIFY2(details.isEmpty() || !details.intersects(button),
                         qPrintable(QStringLiteral("scrolled %1: card %2's details %3 under the phone button %4")
                                        .arg(at).arg(card->number()).arg(describe(details), describe(button))));
            }
            if (at == 0)
                test_support::WholeApp::saveTo(a.window.get(), QStringLiteral("orders-rest-") + QString::fromLatin1(QTest::currentDataTag()));
        }
        scroll->setValue(scroll->maximum());
        QApplication::processEvents();
        OrderWidget *last = nullptr;
        [&] { QTRY_VERIFY((last = [list] {
                               for (OrderWidget *card : list->cards())
                                   if (card->number() == 1 && card->isVisible())
                                       return card;
                               return static_cast<OrderWidget *>(nullptr);
                           }())); }();
        QVERIFY(last);
        test_support::WholeApp::saveTo(a.window.get(), QStringLiteral("orders-end-") + QString::fromLatin1(QTest::currentDataTag()));
        const QRect details = shownPart(last->detailsButton());
        QVERIFY2(!details.isEmpty() && !details.intersects(button),
                 qPrintable(QStringLiteral("details %1, phone %2").arg(describe(details), describe(button))));
        QWidget *receiver = a.window->childAt(details.center());
        QVERIFY(receiver == last->detailsButton() || last->detailsButton()->isAncestorOf(receiver));
    }
};

QTEST_MAIN(TstMessagesClearActions)
#include "tst_messages_clear_actions.moc"
