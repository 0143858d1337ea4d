// The order filter page in the whole program, against the simulator, opened from the
// dashboard's sales card and from the orders page: every press of "مشاهده سفارشات" that the
// range check refuses shows its reason, a press repeated after the bar went included.

#include "support/whole_app.h"
#include "support/event_waits.h"

#include "features/orders/domain/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace velmora;

namespace {

// The message of the bar shown over the page, empty when none shows.
QString shownBar(QWidget *page)
{
    QWidget *bar = MySnackBar::current(page);
    auto *label = bar && bar->isVisible() ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

class TestOrdersFilterApp : public QObject {
    Q_OBJECT

    // Presses the button three times, each after the bar of the last press went away, and
    // twice more while a bar shows: each press shows the reason anew.
    static void everyRefusedPressTells(test_support::WholeApp &a)
    {
        QTRY_COMPARE(a.router().location(), QStringLiteral("/orders/filter"));
        QTRY_VERIFY(a.shown<QPushButton>(QStringLiteral("orders-filter-submit")));
        auto *submit = a.shown<QPushButton>(QStringLiteral("orders-filter-submit"));
        QWidget *page = a.router().currentPage();
        QTRY_VERIFY(submit->isEnabled());
        for (int press = 0; press < 3; ++press) {
            MySnackBar::hideCurrent(page);
            QCOMPARE(shownBar(page), QString());
            QTest::mouseClick(submit, Qt::LeftButton);
            QCOMPARE(shownBar(page), order_texts::kFromMissing);
        }
        for (int press = 0; press < 2; ++press) {
            const QPointer<QWidget> before = MySnackBar::current(page);
            QVERIFY(before);
            QTest::mouseClick(submit, Qt::LeftButton);
            // A new bar for the new press replaces the one shown (which goes as it goes, on its
            // own time).
            QTRY_VERIFY(!before || !before->isVisible());
            QCOMPARE(shownBar(page), order_texts::kFromMissing);
        }
        QCOMPARE(a.router().location(), QStringLiteral("/orders/filter"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void fromTheDashboard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1300, 860);
        QTest::newRow("default") << QSize(1100, 720);
        QTest::newRow("narrow") << QSize(800, 640);
    }
    void fromTheDashboard()
    {
        QFETCH(QSize, size);
        test_support::WholeApp a({.signedIn = true, .socket = true});
        a.start(size);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), test_support::kEventWaitMs);
        a.router().go(QStringLiteral("/dashboard"));
        QTRY_VERIFY_WITH_TIMEOUT(a.shown<QPushButton>(QStringLiteral("dashboard-summary-details")), test_support::kEventWaitMs);
        QTest::mouseClick(a.shown<QPushButton>(QStringLiteral("dashboard-summary-details")), Qt::LeftButton);
        everyRefusedPressTells(a);
        // Back on the dashboard and through its link again: the page opens anew and tells again.
        QTest::mouseClick(a.shown<QPushButton>(QStringLiteral("orders-filter-title-bar-back")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/dashboard"));
        QTRY_VERIFY(a.shown<QPushButton>(QStringLiteral("dashboard-summary-details")));
        QTest::mouseClick(a.shown<QPushButton>(QStringLiteral("dashboard-summary-details")), Qt::LeftButton);
        everyRefusedPressTells(a);
    }

    void fromTheOrdersPage()
    {
        test_support::WholeApp a;
        a.start({1300, 860});
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), test_support::kEventWaitMs);
        a.router().pushNamed(QStringLiteral("orders-filter"));
        everyRefusedPressTells(a);
    }
};

QTEST_MAIN(TestOrdersFilterApp)
#include "tst_orders_filter_app.moc"
