// What the owner typed or chose on a form stays until they say to drop it. In the whole
// program, every way out of the product form, the weekly schedule and the delivery coverage
// with unsaved changes asks the form's own question: a section of the sidebar, one of the
// drawer, a store switch. "ادامه ویرایش" keeps the form with what was entered (and the store);
// "خروج بدون ذخیره", or nothing changed, goes at once.

#include "support/leave_questions.h"
#include "support/event_waits.h"
#include "support/whole_app.h"

#include "features/products/view/product_form_screen.h"
#include "features/products/view/texts.h"
#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/domain/delivery_coverage_texts.h"
#include "features/stores/domain/store_schedule_texts.h"
#include "features/stores/view/delivery_coverage_screen.h"
#include "features/stores/view/store_schedule_screen.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velmora;

namespace {

const QString kTypedName = QStringLiteral("پیتزا سبزیجات");

struct App : test_support::WholeApp {
    // With the socket, as start-up has it for a session (a store switch follows up on it),
    // and the program's own registry, from which the store's pages take their holders.
    App()
        : WholeApp(test_support::WholeAppSetup{.socket = true, .programRegistry = true})
    {
        // The guide has its own tests; here it would stand over the form's way in.
        registry.get<PreferenceStore>().setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
    }
    [[nodiscard]] ActiveStoreCubit &stores() { return registry.get<ActiveStoreCubit>(); }
    [[nodiscard]] int switchRequests() const
    {
        int n = 0;
        for (const owner_sim::LoggedRequest &r : sim.requestLog())
            n += r.path.contains(QLatin1String("/switch"));
        return n;
    }
};

// The form the row opens: where it stands and the title of its question.
struct Form {
    QString location;
    QString title;
};

Form formOf(const QString &name)
{
    if (name == QLatin1String("product"))
        return {QStringLiteral("/products/form"), products_view_texts::kUnsavedTitle};
    if (name == QLatin1String("schedule"))
        return {QStringLiteral("/settings/settings-store-schedule"), schedule_texts::kDiscardTitle};
    return {QStringLiteral("/settings/settings-delivery-coverage"), coverage_texts::kLeaveTitle};
}

// Opens the form over its section as the owner reaches it, and changes it when asked: a name
// typed, a weekday closed, the other kind of coverage chosen.
bool openForm(App &a, const QString &name, bool change)
{
    const bool product = name == QLatin1String("product");
    a.router().go(product ? QStringLiteral("/products") : QStringLiteral("/settings"));
    a.router().push(formOf(name).location);
    if (!QTest::qWaitFor([&] { return a.router().location() == formOf(name).location; }, test_support::kEventWaitMs))
        return false;
    if (product) {
        QLineEdit *field = nullptr;
        if (!QTest::qWaitFor([&] { return (field = a.shown<QLineEdit>(QStringLiteral("product-name-field"))); }, test_support::kEventWaitMs))
            return false;
        if (!change)
            return true;
        QTest::mouseClick(field, Qt::LeftButton);
        test_support::typeText(field, kTypedName);
        return a.shown<ProductFormScreen>(QStringLiteral("product-form-screen"))->hasUnsavedChanges();
    }
    if (name == QLatin1String("schedule")) {
        QAbstractButton *day = nullptr;
        if (!QTest::qWaitFor([&] { return (day = a.shown<QAbstractButton>(QStringLiteral("store-schedule-day-3-open"))) && day->isEnabled(); },
                             test_support::kEventWaitMs))
            return false;
        if (!change)
            return true;
        QTest::mouseClick(day, Qt::LeftButton);
        auto *page = qobject_cast<StoreScheduleScreen *>(a.router().currentPage());
        return page && QTest::qWaitFor([page] { return page->cubit().state().hasUnsavedChanges; }, test_support::kEventWaitMs);
    }
    QAbstractButton *radius = nullptr;
    QAbstractButton *zone = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                radius = a.shown<QAbstractButton>(QStringLiteral("coverage-type-radius"));
                zone = a.shown<QAbstractButton>(QStringLiteral("coverage-type-zone"));
                return radius && zone && radius->isEnabled() && (radius->isChecked() || zone->isChecked());
            },
            test_support::kEventWaitMs))
        return false;
    if (!change)
        return true;
    QTest::mouseClick(radius->isChecked() ? zone : radius, Qt::LeftButton);
    return qobject_cast<DeliveryCoverageScreen *>(a.router().currentPage())->hasUnsavedChanges();
}

// The way out the row takes, with real clicks; it ends where the owner would be asked.
bool leaveBy(App &a, const QString &exit)
{
    if (exit == QLatin1String("drawer")) {
        auto *menu = a.shown<QToolButton>(QStringLiteral("mobile-menu-button"));
        if (!menu)
            return false;
        QTest::mouseClick(menu, Qt::LeftButton);
        QWidget *drawer = a.find(QStringLiteral("mobile-navigation-drawer"));
        if (!QTest::qWaitFor([drawer] { return drawer && drawer->isVisible(); }, test_support::kEventWaitMs))
            return false;
        auto *orders = drawer->findChild<QPushButton *>(QStringLiteral("navigation-orders"));
        if (!orders)
            return false;
        QTest::mouseClick(orders, Qt::LeftButton);
        return true;
    }
    if (exit == QLatin1String("store switch")) {
        auto *card = a.shown<QPushButton>(QStringLiteral("store-identity-card"));
        if (!card)
            return false;
        QTest::mouseClick(card, Qt::LeftButton);
        QPushButton *other = nullptr;
        if (!QTest::qWaitFor([&] { return (other = a.shown<QPushButton>(QStringLiteral("switch-store-102"))); }, test_support::kEventWaitMs))
            return false;
        QTest::mouseClick(other, Qt::LeftButton);
        return true;
    }
    auto *orders = a.find<QWidget>(QStringLiteral("desktop-navigation-items"));
    auto *tile = orders ? orders->findChild<QPushButton *>(QStringLiteral("navigation-orders")) : nullptr;
    if (!tile || !tile->isVisible())
        return false;
    QTest::mouseClick(tile, Qt::LeftButton);
    return true;
}

// Where the way out leads once the owner has gone.
bool arrived(App &a, const QString &exit)
{
    if (a.router().location() != QLatin1String("/orders"))
        return false;
    return exit != QLatin1String("store switch") || (a.stores().state().active && a.stores().state().active->id == 102);
}

// Where the program stands, for a message.
QString whereNow(App &a)
{
    const auto &active = a.stores().state().active;
    return a.router().location() + QStringLiteral(", store ") + (active ? QString::number(active->id) : QStringLiteral("none"))
           + QStringLiteral(", question: ") + test_support::questionTitle(a.window.get());
}

// The program as a saved session starts it, on today's orders of the active store, in a
// window wide enough for the sidebar or narrow enough for the drawer; then the row's form.
bool startOnForm(App &a, const QString &form, const QString &exit, bool change)
{
    a.start(exit == QLatin1String("drawer") ? QSize(820, 860) : QSize(1400, 860));
    return QTest::qWaitFor([&a] { return a.router().location() == QLatin1String("/orders") && a.stores().state().active; }, test_support::kEventWaitMs)
           && openForm(a, form, change);
}

void addRows(bool changed)
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("exit");
    const QStringList forms{QStringLiteral("product"), QStringLiteral("schedule"), QStringLiteral("coverage")};
    const QStringList exits{QStringLiteral("sidebar"), QStringLiteral("drawer"), QStringLiteral("store switch")};
    for (const QString &form : forms)
        for (const QString &exit : exits)
            if (changed || form == QLatin1String("product") || exit == QLatin1String("sidebar"))
                QTest::newRow(qPrintable(form + QStringLiteral(", ") + exit)) << form << exit;
}

} // namespace

class TstLeavingUnsavedForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void changedFormAsksFirst_data() { addRows(true); }
    void changedFormAsksFirst()
    {
        QFETCH(QString, form);
        QFETCH(QString, exit);
        App a;
        QVERIFY(startOnForm(a, form, exit, true));
        QPointer<QWidget> page = a.router().currentPage();

        // Asked, the owner keeps editing: the form stays with what was entered.
        QVERIFY(leaveBy(a, exit));
        QTRY_COMPARE_WITH_TIMEOUT(test_support::questionTitle(a.window.get()), formOf(form).title, test_support::kEventWaitMs);
        a.save(QStringLiteral("leave-question-") + form + u'-' + QString(exit).replace(u' ', u'-'));
        QVERIFY(test_support::answerQuestion(a.window.get(), false));
        QTRY_VERIFY(!test_support::openQuestion(a.window.get()));
        QApplication::processEvents();
        QCOMPARE(a.router().location(), formOf(form).location);
        QCOMPARE(a.router().currentPage(), page.data());
        QVERIFY(dynamic_cast<UnsavedChangesGuard *>(page.data())->hasUnsavedChanges());
        if (form == QLatin1String("product"))
            QCOMPARE(a.shown<QLineEdit>(QStringLiteral("product-name-field"))->text(), kTypedName);
        QCOMPARE(a.stores().state().active->id, qint64(101));
        QCOMPARE(a.switchRequests(), 0);

        // Asked again, the owner leaves without saving.
        QVERIFY(leaveBy(a, exit));
        QTRY_COMPARE_WITH_TIMEOUT(test_support::questionTitle(a.window.get()), formOf(form).title, test_support::kEventWaitMs);
        QVERIFY(test_support::answerQuestion(a.window.get(), true));
        QTRY_VERIFY2_WITH_TIMEOUT(arrived(a, exit), qPrintable(whereNow(a)), test_support::kEventWaitMs);
        QTRY_VERIFY(!page);
        QVERIFY(!test_support::openQuestion(a.window.get()));
    }

    void unchangedFormGoesAtOnce_data() { addRows(false); }
    void unchangedFormGoesAtOnce()
    {
        QFETCH(QString, form);
        QFETCH(QString, exit);
        App a;
        QVERIFY(startOnForm(a, form, exit, false));
        QVERIFY(leaveBy(a, exit));
        // Nothing to answer: the way out ends where it leads.
        QTRY_VERIFY_WITH_TIMEOUT(arrived(a, exit) || test_support::openQuestion(a.window.get()), test_support::kEventWaitMs);
        QVERIFY(!test_support::openQuestion(a.window.get()));
        QVERIFY(arrived(a, exit));
    }
};

QTEST_MAIN(TstLeavingUnsavedForms)
#include "tst_leaving_unsaved_forms.moc"
