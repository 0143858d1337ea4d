/*
 * Checks the dashboard's cards, its chart and its whole page by building them, reading back texts,
 * colours, geometry and axis values, and comparing these with worked figures. The widget tests
 * fill an entity or a list of points by hand and need no page around them. The page tests start
 * from a ViewFixture, set or queue the simulated server's answers, and only then open the page,
 * because opening it is what loads the data. Widgets are mostly found by object name, so renaming
 * one in the views breaks a test here. Anything that settles through the event loop is waited for
 * before it is compared.
 */
#include "reports_view_support.h"

#include "support/event_waits.h"
#include "support/wheel_pull.h"
#include "features/dashboard/view/screens/dashboard_screen.h"
#include "features/dashboard/view/texts.h"
#include "features/dashboard/view/widgets/chart_widget.h"
#include "features/dashboard/view/widgets/dashboard_section_widget.h"
#include "features/dashboard/view/widgets/insights_widget.h"
#include "features/dashboard/view/widgets/summary_widget.h"
#include "features/analytics/view/analytics_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/text_limits.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsTextItem>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QToolButton>
#include <QValueAxis>

using namespace reports_test;
namespace DT = dashboard_view_texts;

namespace {

// Labels are d0, d1, d2 and so on in list order, so an expected label names the index of the point
// it stands under.
QList<DashboardChartPointEntity> pointsOf(const QList<double> &values)
{
    QList<DashboardChartPointEntity> out;
    for (int i = 0; i < values.size(); ++i)
        out.append({QStringLiteral("d%1").arg(i), values[i]});
    return out;
}

// The values rise and fall but repeat on every run: (i * 7) % 5 gives 0, 2, 4, 1, 3, so the first
// five are 100000, 181000, 262000, 143000 and 224000. The 1000 * i term keeps later rounds of five
// from repeating the same values.
QList<DashboardChartPointEntity> series(int n)
{
    QList<double> values;
    for (int i = 0; i < n; ++i)
        values.append(100000 + 40000 * ((i * 7) % 5) + 1000 * i);
    return pointsOf(values);
}

// A chart on its own, laid out at a realistic size.
std::unique_ptr<ChartWidget> showChart(QList<DashboardChartPointEntity> points, int width = 700)
{
    auto chart = std::make_unique<ChartWidget>(std::move(points));
    chart->resize(width, ChartWidget::kChartHeight);
    chart->show();
    // qFail records the failure but does not leave this function, so the chart is still returned
    // and the caller goes on with a valid pointer.
    if (!QTest::qWaitForWindowExposed(chart.get()))
        QTest::qFail("the chart's window was never exposed", __FILE__, __LINE__);
    QTest::qWait(250); // the 150 ms animation ends
    return chart;
}

// The axis texts can carry zero-width spaces (U+200B), which nobody sees. They are taken out so
// that a label can be compared with plain text.
QStringList labelsOf(const ChartWidget &chart)
{
    QStringList out;
    for (const QString &l : chart.bottomAxis()->categoriesLabels())
        out.append(QString(l).remove(QChar(0x200B)));
    return out;
}

// Goes to the dashboard and hands it back once its first load has produced a summary. The result
// is null when no such page is up or when the load does not end in time, so callers check it with
// QVERIFY before using it.
DashboardScreen *openDashboard(ViewFixture &f)
{
    f.router->go(QStringLiteral("/dashboard"));
    auto *page = f.page<DashboardScreen>();
    // A non-null summary() is the sign that the load is over; before that the page exists but has
    // no figures or chart to look at.
    if (page && !QTest::qWaitFor([page] { return page->summary() != nullptr; }, test_support::kEventWaitMs)) {
        QTest::qFail("the page never finished loading", __FILE__, __LINE__);
        return nullptr;
    }
    return page;
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase and those ending in _data. A
// slot such as insights_data fills the table of rows, and insights then runs once per row,
// fetching the columns by name. Both sides must agree on column names and types.
class TestDashboardViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once ahead of all the tests, so the widgets they build are measured and drawn with the
    // application's theme.
    void initTestCase() { applyAppTheme(*qApp); }

    // A yesterday of 0 cannot be divided by, so growth from nothing is expected as 100 per cent,
    // and 0 against 0 as unchanged. For 101 against 200 the difference is -99, which is -49.5 per
    // cent and is shown as a fall of 50. The detail line gives the difference without its sign.
    void insights_data()
    {
        QTest::addColumn<qint64>("today");
        QTest::addColumn<qint64>("yesterday");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("colour");
        QTest::newRow("from nothing") << qint64(150000) << qint64(0) << QStringLiteral("100٪ رشد نسبت به دیروز")
                                      << QStringLiteral("اختلاف فروش: 150,000 تومان") << QStringLiteral("#16855b");
        QTest::newRow("both nothing") << qint64(0) << qint64(0) << DT::kUnchanged << DT::kUnchangedDetail
                                      << QStringLiteral("#64748b");
        QTest::newRow("to nothing") << qint64(0) << qint64(80000) << QStringLiteral("100٪ کاهش نسبت به دیروز")
                                    << QStringLiteral("اختلاف فروش: 80,000 تومان") << QStringLiteral("#dc4c4c");
        QTest::newRow("half rounds away") << qint64(101) << qint64(200) << QStringLiteral("50٪ کاهش نسبت به دیروز")
                                          << QStringLiteral("اختلاف فروش: 99 تومان") << QStringLiteral("#dc4c4c");
        QTest::newRow("twelve per cent") << qint64(112000) << qint64(100000) << QStringLiteral("12٪ رشد نسبت به دیروز")
                                         << QStringLiteral("اختلاف فروش: 12,000 تومان") << QStringLiteral("#16855b");
    }
    void insights()
    {
        QFETCH(qint64, today);
        QFETCH(qint64, yesterday);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        QFETCH(QString, colour);
        DashboardSummaryEntity s;
        s.todaySales = today;
        s.yesterdaySales = yesterday;
        InsightsWidget w(s);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("insights-headline"))->text(), headline);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("insights-detail"))->text(), detail);
        // The colour is read from the panel's trendColour property, which spares the test from
        // looking at painted pixels.
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("insights-panel"))->property("trendColour").toString(), colour);
    }

    void chartLabels_data()
    {
        // The rows sit on both sides of each change. Five points are all labelled, six and eight
        // take every second one, nine and twelve every third. The last point is labelled even when
        // it is off the step: six points give 0, 2, 4 and then 5. Dots are there at eight points
        // and gone at nine.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("dots");
        QTest::newRow("one") << 1 << QStringList{QStringLiteral("d0")} << true;
        QTest::newRow("five") << 5 << QStringList{"d0", "d1", "d2", "d3", "d4"} << true;
        QTest::newRow("six") << 6 << QStringList{"d0", "d2", "d4", "d5"} << true;
        QTest::newRow("eight") << 8 << QStringList{"d0", "d2", "d4", "d6", "d7"} << true;
        QTest::newRow("nine") << 9 << QStringList{"d0", "d3", "d6", "d8"} << false;
        QTest::newRow("twelve") << 12 << QStringList{"d0", "d3", "d6", "d9", "d11"} << false;
    }
    void chartLabels()
    {
        QFETCH(int, count);
        QFETCH(QStringList, labels);
        QFETCH(bool, dots);
        auto chart = showChart(series(count));
        QCOMPARE(labelsOf(*chart), labels);
        QCOMPARE(chart->dots() != nullptr, dots);
        if (dots)
            QCOMPARE(chart->dots()->count(), count);
        // A little room before point 0 for its label, never a whole step.
        QVERIFY(chart->bottomAxis()->min() <= 0 && chart->bottomAxis()->min() > -0.5);
        // With one point the axis would run from 0 to 0 and have no width, so its end is put at 1.
        // With twelve points it ends at 11, the index of the last one.
        QCOMPARE(chart->bottomAxis()->max(), count == 1 ? 1.0 : double(count - 1));
        // The line runs left to right through every point.
        const QList<QPointF> line = chart->line()->points();
        // Smoothing adds points between the given ones, so the line may hold more than count but
        // not fewer.
        QVERIFY(line.size() >= count);
        for (int i = 1; i < line.size(); ++i)
            QVERIFY(line[i].x() >= line[i - 1].x());
        QCOMPARE(line.first().x(), 0.0);
        // A lone point is drawn as a line from 0 to 1, across the whole axis, so there is
        // something to see.
        QCOMPARE(line.last().x(), count == 1 ? 1.0 : double(count - 1));
        QCOMPARE(chart->valueAxis()->labelsVisible(), false);
        QCOMPARE(chart->valueAxis()->gridLinePen().dashPattern(), (QList<qreal>{5, 5}));
        QCOMPARE(chart->chart()->animationDuration(), ChartWidget::kAnimationMs);
        QCOMPARE(chart->chart()->animationOptions(), QChart::SeriesAnimations);
    }

    // Labels cut to their width stand whole inside the panel, the last one as the others:
    // nothing of a label lies past the panel's edge.
    void cutLabelsStandInsideThePanel_data()
    {
        // Five labels in 480 pixels leave each one less room than in 700, which is where a label
        // at the end would first run past the edge.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::newRow("three") << 3 << 700;
        QTest::newRow("five") << 5 << 700;
        QTest::newRow("five, narrow") << 5 << 480;
    }
    void cutLabelsStandInsideThePanel()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QList<DashboardChartPointEntity> points = series(count);
        // The day's number stands near the start of the text, so the labels still differ after
        // their ends are cut. That matters because QCategoryAxis does not take a label it already
        // holds, and the count of labels checked below would then come out short.
        for (int i = 0; i < count; ++i)
            points[i].label = QStringLiteral("فروش روز %1 هفته گذشته از ساعت ده تا پایان روز").arg(i + 1);
        auto chart = showChart(points, width);
        const QStringList labels = labelsOf(*chart);
        QCOMPARE(labels.size(), count);
        const QFontMetricsF metrics(chart->bottomAxis()->labelsFont());
        QVERIFY(labels.last().endsWith(QChar(0x2026)));
        // An ellipsis alone would also be there on a label cut far too short. This asks that the
        // cut text comes within 20 pixels of the greatest width allowed.
        QVERIFY(metrics.horizontalAdvance(labels.last()) > ChartWidget::kMaxLabelWidth - 20);

        QChartView *view = chart->chartView();
        auto *panel = chart->findChild<QFrame *>(QStringLiteral("dashboard-chart-panel"));
        QVERIFY(view && panel);
        // The panel's own rectangle with its corner at 0,0; the label rectangles are brought into
        // the same coordinates before they are compared with it.
        const QRect inPanel(QPoint(0, 0), panel->size());
        // The labels as the chart draws them, below the plot (it may cut them further itself).
        const QRectF plot = chart->chart()->plotArea();
        QList<QRect> drawn;
        // The chart offers no list of its drawn labels, so they are picked out of the scene:
        // visible text items with some text whose top is at or below the bottom of the plot. Scene
        // y grows downwards, so a title or any other text higher up is passed over.
        for (QGraphicsItem *item : view->scene()->items()) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (!text || !text->isVisible() || text->toPlainText().isEmpty()
                || text->sceneBoundingRect().top() < chart->chart()->mapToScene(plot.bottomLeft()).y())
                continue;
            // Two steps lead from the scene to the panel: the view maps the scene rectangle into
            // its viewport, and the viewport maps its corner into the panel.
            const QRect inView = view->mapFromScene(text->sceneBoundingRect()).boundingRect();
            drawn.append(QRect(view->viewport()->mapTo(panel, inView.topLeft()), inView.size()));
        }
        QCOMPARE(drawn.size(), count);
        // The scene does not return its items from left to right. Sorting by left edge makes
        // drawn.last() the label of the last point, which the check of its centre relies on.
        std::sort(drawn.begin(), drawn.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
        // Grabbed ahead of the checks in the loop, since a failing QVERIFY2 returns from the test
        // and would skip it.
        grabTo(chart.get(), QStringLiteral("dashboard-chart-cut-labels-%1-%2").arg(count).arg(width));
        for (const QRect &r : std::as_const(drawn)) {
            const QString where = QStringLiteral("label at %1,%2 %3x%4 in a panel %5 wide")
                                      .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(panel->width());
            QVERIFY2(inPanel.contains(r), qPrintable(where));
            // Being inside the panel is not enough: the view paints only within its viewport, so a
            // label reaching past that would be clipped though the panel still had room.
            QVERIFY2(QRect(view->viewport()->mapTo(panel, QPoint(0, 0)), view->viewport()->size()).contains(r), qPrintable(where));
        }
        // Each centred under its point, the last one too.
        QCOMPARE(chart->bottomAxis()->max(), double(count - 1));
        // The axis ends exactly at the last point (4 for five points), so that point lies on the
        // plot's right edge, and this is its x in the panel. The 3 pixels allowed below cover the
        // rounding to whole pixels on the way.
        const int lastCentre = view->viewport()->mapTo(panel, view->mapFromScene(chart->chart()->mapToScene(QPointF(plot.right(), 0)))).x();
        QVERIFY2(std::abs(drawn.last().center().x() - lastCentre) <= 3,
                 qPrintable(QStringLiteral("%1 against %2").arg(drawn.last().center().x()).arg(lastCentre)));
    }

    // The smooth line passes through every point and, with the guard, never leaves the band
    // its neighbours span by more than the threshold.
    void curvePassesThroughThePoints()
    {
        // Steep steps stand next to nearly flat ones. The segment from 95 to 90 lies between a
        // climb and a fall of some 80 pixels, which is where a smooth curve tends to swing past
        // its points.
        const QList<QPointF> pixels{{0, 100}, {50, 20}, {100, 95}, {150, 90}, {200, 10}, {250, 12}};
        const QList<QPointF> curve = ChartWidget::smoothCurve(pixels, 10);
        // Each of the five segments adds 10 points to the first one, 51 in all, so given point i
        // must be found at index i * 10.
        QCOMPARE(curve.size(), 1 + 10 * (pixels.size() - 1));
        for (int i = 0; i < pixels.size(); ++i)
            QCOMPARE(curve[i * 10], pixels[i]);
        for (int seg = 0; seg + 1 < pixels.size(); ++seg) {
            const qreal low = std::min(pixels[seg].y(), pixels[seg + 1].y()) - ChartWidget::kOvershootThreshold;
            const qreal high = std::max(pixels[seg].y(), pixels[seg + 1].y()) + ChartWidget::kOvershootThreshold;
            // Both ends are included, so a joint is checked against the band of the segment on
            // either side of it. For the first segment the band is 20 to 100, widened by the
            // threshold at both ends.
            for (int s = 0; s <= 10; ++s) {
                const QPointF p = curve[seg * 10 + s];
                QVERIFY2(p.y() >= low && p.y() <= high, qPrintable(QStringLiteral("segment %1: %2").arg(seg).arg(p.y())));
            }
        }
    }

    // Sales are never below zero, and neither is their curve: between a zero and a spike,
    // around a lone sale or down to a quiet day, every point of the drawn line stays between
    // the baseline and the top value.
    void curveStaysWithinTheValues_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("spike between zeros") << QList<double>{0, 0, 850000, 0, 0};
        QTest::newRow("a day, a zero, a spike") << QList<double>{420000, 0, 1900000, 0, 300000};
        QTest::newRow("zeros and a spike at the end") << QList<double>{0, 0, 0, 0, 1250000};
        QTest::newRow("alternating") << QList<double>{0, 500000, 0, 500000, 0, 500000};
        QTest::newRow("down to zero") << QList<double>{900000, 600000, 200000, 0, 0, 150000};
        QList<double> month;
        // Days 3, 10, 17 and 24 are zero and the rest lie between 200000 and 740000, so the curve
        // has to drop to the baseline and climb again four times.
        for (int i = 0; i < 30; ++i)
            month.append(i % 7 == 3 ? 0 : 200000 + 90000 * ((i * 5) % 7));
        QTest::newRow("a month with closed days") << month;
    }
    void curveStaysWithinTheValues()
    {
        QFETCH(QList<double>, values);
        const double top = *std::max_element(values.begin(), values.end());
        // The curve itself, in pixels (y grows downwards): a plot 600 wide and 180 high.
        QList<QPointF> pixels;
        // Zero lands on y = 180 and the greatest value on y = 0. For the spike between zeros the x
        // values are 0, 150, 300, 450 and 600, with the 850000 at (300, 0). This needs at least
        // two values and a top above zero, which every row has.
        for (int i = 0; i < values.size(); ++i)
            pixels.append(QPointF(600.0 * i / (values.size() - 1), 180.0 - 180.0 * values[i] / top));
        const QList<QPointF> curve = ChartWidget::smoothCurve(pixels, 12);
        // The margin of 1e-9 is for floating-point rounding only. The overshoot threshold allowed
        // between ordinary points gives no leave here to go below the baseline or above the top.
        for (const QPointF &p : curve)
            QVERIFY2(p.y() <= 180.0 + 1e-9 && p.y() >= -1e-9, qPrintable(QString::number(p.y())));
        // And the line the chart draws, in values.
        auto chart = showChart(pointsOf(values));
        const QList<QPointF> line = chart->line()->points();
        QVERIFY(line.size() > values.size()); // smoothed, not straight
        // The margin grows with the data, since a fixed one would mean little for sales in the
        // hundreds of thousands: for a top of 850000 it is 0.85.
        for (const QPointF &p : line)
            QVERIFY2(p.y() >= -top * 1e-6 && p.y() <= top * (1 + 1e-6),
                     qPrintable(QStringLiteral("x %1: %2").arg(p.x()).arg(p.y())));
        QCOMPARE(chart->valueAxis()->min(), 0.0);
        // Makes a name without spaces from the row's tag, so each row has its own: "down to zero"
        // becomes dashboard-chart-down-to-zero.
        grabTo(chart.get(), QStringLiteral("dashboard-chart-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // Four zeros would give the value axis a range of no height, so its top is expected at 1 while
    // the line itself stays at 0. With a negative value the axis reaches down to it, -3000 to 5000
    // here, instead of stopping at zero. With no points at all there is a panel with a notice,
    // which needs no window to be checked.
    void flatAndNegativeRanges()
    {
        auto zero = showChart(pointsOf({0, 0, 0, 0}));
        QCOMPARE(zero->valueAxis()->min(), 0.0);
        QCOMPARE(zero->valueAxis()->max(), 1.0);
        for (const QPointF &p : zero->line()->points())
            QCOMPARE(p.y(), 0.0);
        auto negative = showChart(pointsOf({5000, -3000, 2000}));
        QCOMPARE(negative->valueAxis()->min(), -3000.0);
        QCOMPARE(negative->valueAxis()->max(), 5000.0);
        ChartWidget empty({});
        QVERIFY(empty.isEmptyPanel());
        QVERIFY(empty.findChild<QLabel *>(QStringLiteral("dashboard-chart-empty")));
    }

    void tooltipWithinReach()
    {
        // The second value ends in .9 to show how the tooltip makes a whole number of it: the
        // fraction is dropped, giving 250,000 where rounding would give 250,001.
        auto chart = showChart(pointsOf({100000, 250000.9, 180000, 90000}));
        QChart *c = chart->chart();
        // The point goes from values to chart coordinates, then to the scene, then to the view,
        // because pointAt is given a position in the view.
        const QPointF second = c->mapToPosition(QPointF(1, 250000.9), chart->line());
        const QPoint inView = chart->chartView()->mapFromScene(c->mapToScene(second));
        // Only the sideways distance counts. 9 pixels beside the point the tooltip shows although
        // the pointer is 40 pixels lower, while 13 pixels beside it at the same height it is
        // hidden, so the reach ends somewhere between 9 and 13.
        chart->pointAt(QPointF(inView) + QPointF(9, 40));
        QVERIFY(chart->tooltip()->isVisible());
        QCOMPARE(chart->tooltip()->text(), QStringLiteral("250,000 تومان"));
        QVERIFY(chart->chartView()->viewport()->rect().contains(chart->tooltip()->geometry()));
        chart->pointAt(QPointF(inView) + QPointF(13, 0));
        QVERIFY(!chart->tooltip()->isVisible());
    }

    // Each value stands at its row's end (the left, reading right to left), a date like
    // any other; the dividers are indented past the icons only, flush on the value side.
    void settlementRowsEndAtTheEdge()
    {
        DashboardSettlementEntity s;
        s.payableAmount = 1250000;
        s.lastSettlementDate = QStringLiteral("1404/09/12");
        s.orderCount = 38;
        s.grossSales = 15400000;
        s.commission = 1540000;
        QWidget window;
        // Set on the window before the card is added, because child widgets take over their
        // parent's direction unless they are given their own.
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(520, 420);
        auto *column = new QVBoxLayout(&window);
        auto *widget = new SettlementWidget(s, {});
        column->addWidget(widget);
        // The stretch takes up the spare height, so the card is not pulled taller than it needs to
        // be.
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        grabTo(&window, QStringLiteral("dashboard-settlement-card"));
        const QStringList rows{QStringLiteral("settlement-last-date"), QStringLiteral("settlement-order-count"),
                               QStringLiteral("settlement-gross"), QStringLiteral("settlement-commission")};
        // Stands for "no row seen yet". The first row sets it, the other rows must match it, and
        // the dividers are compared with it at the end.
        int rowLeft = -1;
        for (const QString &name : rows) {
            auto *row = widget->findChild<QWidget *>(name);
            QVERIFY2(row, qPrintable(name));
            auto *value = row->findChild<QLabel *>(QStringLiteral("settlement-row-value"));
            const int textWidth = value->fontMetrics().horizontalAdvance(value->text());
            // The label holds its text and no more, so where it stands is where the text is.
            QVERIFY2(textWidth <= value->width() && value->width() <= textWidth + 4,
                     qPrintable(QStringLiteral("%1: %2 in %3").arg(name).arg(textWidth).arg(value->width())));
            QCOMPARE(value->geometry().left(), row->contentsRect().left());
            const int left = value->mapTo(widget, QPoint()).x();
            if (rowLeft < 0)
                rowLeft = left;
            QCOMPARE(left, rowLeft);
        }
        QCOMPARE(widget->findChild<QWidget *>(rows[0])->findChild<QLabel *>(QStringLiteral("settlement-row-value"))->text(),
                 QStringLiteral("1404/09/12"));
        const QList<QFrame *> lines = widget->findChildren<QFrame *>(QStringLiteral("settlement-divider"));
        // Dividers stand between rows only, so four rows have three.
        QCOMPARE(lines.size(), 3);
        for (QFrame *line : lines) {
            const QWidget *holder = line->parentWidget();
            QCOMPARE(line->geometry().left(), 0);
            // QRect::right() is left + width - 1, hence the extra 1. In a holder 400 wide a line
            // of 358 starting at 0 has right() 357, and 400 - 357 - 1 leaves the 42 pixels on the
            // icon side.
            QCOMPARE(holder->width() - line->geometry().right() - 1, 42);
            QCOMPARE(line->mapTo(widget, QPoint()).x(), rowLeft);
        }
    }

    // An average of 12345.5 is shown as 12,346. Cutting the fraction off, as the chart's tooltip
    // does, would show 12,345.
    void averageRoundsHalfAway()
    {
        DashboardSummaryEntity s;
        s.averageOrderValue = 12345.5;
        SummaryWidget w(s, {}, nullptr);
        auto *tile = w.findChild<QWidget *>(QStringLiteral("metric-average-order"));
        QCOMPARE(tile->findChild<FittedText *>(QStringLiteral("metric-value"))->text(), QStringLiteral("12,346"));
    }

    void pageStatesAndLayout()
    {
        ViewFixture f(1280, 900);
        // Chosen for the special cases: a negative payable amount turns the balance into a debt,
        // with its own label and colour and the amount shown without a minus, and an empty
        // settlement date is replaced by the "not recorded" text.
        f.sim.setDashboard({{"summary", {{"today_sales", 150000}, {"yesterday_sales", 0}, {"average_order_value", 12345.5}}},
                            {"settlement", {{"payable_amount", -2500000}, {"last_settlement_date", ""}}},
                            {"chart", {{"points", 12}}}});
        auto *page = openDashboard(f);
        QVERIFY(page);
        QVERIFY(page->cardsSideBySide());
        QCOMPARE(page->summary()->gridColumns(), 4);
        QCOMPARE(f.find<QWidget>(QStringLiteral("settlement-balance"))->property("balanceColour").toString(),
                 QStringLiteral("#d97706"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("settlement-balance-label"))->text(), DT::kOwes);
        QCOMPARE(f.find<FittedText>(QStringLiteral("settlement-balance-amount"))->text(), QStringLiteral("2,500,000 تومان"));
        QCOMPARE(f.find<QWidget>(QStringLiteral("settlement-last-date"))->findChild<QLabel *>(QStringLiteral("settlement-row-value"))->text(),
                 DT::kNotRecorded);
        grabTo(f.window.get(), QStringLiteral("dashboard-1280-12"));

        // 759 of content stacks the pair; the grid follows its own width.
        auto widthFor = [&](int content) {
            int window = f.window->width() + content - page->contentWidth();
            for (int i = 0; i < 6 && page->contentWidth() != content; ++i) {
                f.window->resize(window, 900);
                QTest::qWait(30);
                QApplication::processEvents();
                window += content - page->contentWidth();
            }
            return page->contentWidth();
        };
        // One pixel decides: at 759 the two cards are stacked, at 760 they stand side by side.
        QCOMPARE(widthFor(759), 759);
        QVERIFY(!page->cardsSideBySide());
        QCOMPARE(page->summary()->gridColumns(), 2);
        QCOMPARE(widthFor(760), 760);
        QVERIFY(page->cardsSideBySide());
        // The summary has only part of the page's 760, so its grid stays at two columns even
        // though the cards have moved side by side. The four columns at the start came with the
        // wider window.
        QVERIFY(page->summary()->contentWidth() < 760);
        QCOMPARE(page->summary()->gridColumns(), 2);
        f.window->resize(700, 900);
        QTest::qWait(50);
        grabTo(f.window.get(), QStringLiteral("dashboard-700-12"));
    }

    void yearOfPoints()
    {
        ViewFixture f(1280, 900);
        f.sim.seedOrders(200, 101, Json::object(), 365);
        f.sim.setDashboard({{"chart", {{"points", 365}}}});
        auto *page = openDashboard(f);
        QVERIFY(page);
        auto *chart = page->summary()->chart();
        // A whole year is far past the count where dots stop, and its labels are still thinned to
        // five. The line keeps at least one point per day and ends at 364, the index of the last
        // of 365.
        QVERIFY(!chart->dots());
        QCOMPARE(labelsOf(*chart).size(), 5);
        const QList<QPointF> line = chart->line()->points();
        QVERIFY(line.size() >= 365);
        QCOMPARE(line.last().x(), 364.0);

        grabTo(f.window.get(), QStringLiteral("dashboard-1280-365"));
        f.window->resize(700, 900);
        QTest::qWait(50);
        grabTo(f.window.get(), QStringLiteral("dashboard-700-365"));
    }

    // A chart label of 200,000 characters and a product named with as many: the chart is
    // given labels already cut to their place, the ranking a name cut to what its line
    // shows, so the page draws and answers the next click.
    void hugeTextsAreCutBeforeTheyAreLaidOut()
    {
        ViewFixture f(1280, 900);
        QString huge;
        // Whole phrases are added until the length is reached, so the text may end up slightly
        // longer than 200,000 characters.
        while (huge.size() < 200'000)
            huge += QStringLiteral("فروش روز جمعه ");
        // Labels 0 and 3 are the same huge text and the others are short dates, 09/11, 09/12 and
        // 09/14. This puts a long label at the edge and one in the middle, and gives the axis two
        // that are equal.
        Json chart = Json::array();
        for (int i = 0; i < 5; ++i)
            chart.push_back({{"label", i == 0 || i == 3 ? huge.toStdString() : QStringLiteral("09/%1").arg(10 + i).toStdString()},
                             {"value", 100000 + 20000 * i}});
        const Json products{{"products", Json::array({{{"name", huge.toStdString()}, {"sales_count", 12}, {"revenue", 480000}}})}};
        const Json answer{{"status", 1},
                          {"data", {{"summary", {{"today_sales", 150000}, {"yesterday_sales", 90000}}}, {"chart", chart},
                                    {"top_products", products}}}};
        // Queued before the page is opened, since the page's first request is the one it has to
        // answer.
        f.answerNext("GET", kDashboardPath, 200, QByteArray::fromStdString(answer.dump()));
        auto *page = openDashboard(f);
        QVERIFY(page);
        ChartWidget *widget = page->summary()->chart();
        QVERIFY(widget && widget->bottomAxis());
        const QFontMetricsF metrics(widget->bottomAxis()->labelsFont());
        const QStringList labels = labelsOf(*widget);
        // The two huge labels are cut to the same visible text, and QCategoryAxis refuses a label
        // it already has. Five labels here show that neither of them got lost.
        QCOMPARE(labels.size(), 5);
        for (int i : {0, 3}) {
            QVERIFY2(metrics.horizontalAdvance(labels[i]) <= ChartWidget::kMaxLabelWidth, qPrintable(QString::number(labels[i].size())));
            QVERIFY(labels[i].endsWith(QChar(0x2026)));
            // The ellipsis may be joined to the last letter as Persian writes it.
            QVERIFY2(huge.startsWith(QString(labels[i]).remove(QChar(0x200D)).chopped(1)), qPrintable(labels[i]));
        }
        QCOMPARE(labels[1], QStringLiteral("09/11"));
        const QString name = f.find<QLabel>(QStringLiteral("top-product-name"))->text();
        // The one character over the bound is the ellipsis. Without it the rest must be the
        // beginning of the full name, so nothing but the end was cut.
        QVERIFY2(name.size() <= kLineTextBound + 1, qPrintable(QString::number(name.size())));
        QVERIFY(name.endsWith(QChar(0x2026)) && huge.startsWith(name.chopped(1)));
        // The chart keeps its plot across the panel: the labels leave it its room.
        QTRY_VERIFY(widget->chart()->plotArea().width() > widget->width() / 2);
        grabTo(f.window.get(), QStringLiteral("dashboard-huge-label"));
        // The click at the end shows that the event loop still gets its turn after the long texts
        // have been drawn.
        press(f.find<QPushButton>(QStringLiteral("dashboard-settlement-details")));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/settlement"));
    }

    void refreshAndFailure()
    {
        ViewFixture f;
        auto *page = openDashboard(f);
        QVERIFY(page);
        // The failure is queued after the page has loaded well, so it meets the refresh and not
        // the first load.
        f.sim.pushAnswer("GET", kDashboardPath, SimFixture::answer(500, R"({"message": "پیام سرور"})", 150));
        press(f.find<QToolButton>(QStringLiteral("dashboard-refresh")));
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("dashboard-loading")));
        // The old summary is already gone while the refresh is under way, so code holding on to it
        // across a refresh would hold a dead pointer.
        QVERIFY(!page->summary());
        // The failure replaces the figures; the server's own text is not shown.
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("dashboard-retry")));
        QVERIFY(!f.find<QWidget>(QStringLiteral("dashboard-summary")));
        QStringList texts;
        for (QLabel *l : f.find<QWidget>(QStringLiteral("dashboard-retry"))->findChildren<QLabel *>())
            texts.append(l->text());
        // The general error text is expected in place of the message that came with the 500
        // answer.
        QVERIFY(texts.contains(QStringLiteral("خطایی رخ داده است")));
        QVERIFY(!texts.contains(QStringLiteral("پیام سرور")));
        grabTo(f.window.get(), QStringLiteral("dashboard-failure"));
        for (QPushButton *b : f.find<QWidget>(QStringLiteral("dashboard-retry"))->findChildren<QPushButton *>())
            press(b);
        // The queued failure is meant for one request only, so the retry gets the usual answer and
        // the summary comes back.
        QTRY_VERIFY(page->summary());
    }

    // Twenty visits of the dashboard draw twenty charts: once the owner has moved on, not one
    // of their series is left, the edges of the shaded area under the line included.
    void visitsLeaveNoChartSeriesBehind()
    {
        ViewFixture f;
        // A QPointer turns null by itself when its object is destroyed, so the list can outlive
        // the pages and afterwards tell which series are still alive.
        QList<QPointer<QObject>> drawn;
        for (int visit = 0; visit < 20; ++visit) {
            auto *page = openDashboard(f);
            QVERIFY(page);
            ChartWidget *widget = page->summary()->chart();
            QVERIFY(widget && widget->chart());
            int edges = 0;
            for (QAbstractSeries *series : widget->chart()->series()) {
                drawn.append(series);
                if (auto *area = qobject_cast<QAreaSeries *>(series)) {
                    // The two lines bounding an area are held by the area and need not be among
                    // the chart's own series, so they are collected here separately. Listing one
                    // twice would do no harm, as only those still alive are counted.
                    for (QLineSeries *edge : {area->upperSeries(), area->lowerSeries()}) {
                        QVERIFY(edge);
                        drawn.append(edge);
                        ++edges;
                    }
                }
            }
            // Two edges mean exactly one shaded area. Without this check a chart that had lost its
            // area would pass, with nothing to look for.
            QCOMPARE(edges, 2);
            f.router->go(QStringLiteral("/settlement"));
            // The page has to be gone before the next visit, so that openDashboard cannot find the
            // old one and take its series a second time.
            QTRY_VERIFY(!f.page<DashboardScreen>());
        }
        // Objects may be deleted only when control returns to the event loop, so the count of
        // those left is tried again until it is 0.
        QTRY_COMPARE(int(std::count_if(drawn.cbegin(), drawn.cend(), [](const QPointer<QObject> &s) { return !s.isNull(); })), 0);
    }

    // Pulling the dashboard down past its top loads it again, past the cache.
    void pullingDownLoadsAgain()
    {
        ViewFixture f;
        auto *page = openDashboard(f);
        QVERIFY(page);
        // Opening the page has already asked the server, so the count is taken first and the pull
        // must add exactly one request. An answer from the cache would leave it unchanged.
        const int asked = f.requests("GET", kDashboardPath).size();
        test_support::pullDown(f.find<QScrollArea>(QStringLiteral("dashboard-scroll")));
        QTRY_COMPARE(f.requests("GET", kDashboardPath).size(), asked + 1);
        QTRY_VERIFY(page->summary());
    }

    void detailsOpenTheirPages()
    {
        ViewFixture f;
        // The order filter is the orders area's page; a stand-in shows that it was opened.
        f.router->setPageBuilder(QStringLiteral("orders-filter"), [](const RouteContext &) -> QWidget * {
            auto *stand = new QLabel(QStringLiteral("orders-filter"));
            stand->setObjectName(QStringLiteral("orders-filter-stand-in"));
            return stand;
        });
        auto *page = openDashboard(f);
        QVERIFY(page);
        press(f.find<QPushButton>(QStringLiteral("dashboard-settlement-details")));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/settlement"));
        // A details button puts its page on top of the dashboard, so there is something to pop and
        // popping leads back to it.
        QVERIFY(f.router->canPop());
        f.router->pop();
        QTRY_COMPARE(f.router->location(), QStringLiteral("/dashboard"));
        press(f.find<QPushButton>(QStringLiteral("dashboard-summary-details")));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/orders/filter"));
        QVERIFY(f.router->canPop());
        // Comes here with go() and not pop(), and then back() is expected to lead to the orders
        // page rather than to the filter that was open a moment ago.
        f.router->go(QStringLiteral("/dashboard"));
        f.page<DashboardScreen>()->back();
        QTRY_COMPARE(f.router->location(), QStringLiteral("/orders"));
        f.router->go(QStringLiteral("/analytics"));
        QVERIFY(f.page<AnalyticsScreen>());
        QCOMPARE(f.find<QLabel>(QStringLiteral("analytics-title"))->text(), DT::kAnalytics);
    }

    // Every product name of the ranking starts at the right edge of its right-to-left row,
    // Latin and mixed ones too.
    void rankingNamesStartAtTheRight()
    {
        ViewFixture f;
        // Latin text reads from left to right by nature and could draw itself to the left edge
        // even in a right-to-left row, so a Latin and a mixed name stand beside a Persian one.
        const QStringList names = {QStringLiteral("Pizza Margherita"), QStringLiteral("Burger برگر ویژه"),
                                   QStringLiteral("پیتزا مخصوص")};
        Json products = Json::array();
        for (const QString &name : names)
            products.push_back({{"name", name.toStdString()}, {"sales_count", 12}, {"revenue", 150000}});
        f.sim.setDashboard({{"top_products", {{"days", 7}, {"products", products}}}});
        QVERIFY(openDashboard(f));
        const QList<QLabel *> labels = f.window->findChildren<QLabel *>(QStringLiteral("top-product-name"));
        QCOMPARE(labels.size(), names.size());
        for (QLabel *label : labels) {
            QVERIFY(label->isVisible());
            QCOMPARE(label->layoutDirection(), Qt::RightToLeft);
            // The columns where the name is drawn: its dark letters on the light row.
            const QImage image = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // Starting values for the search: any dark column lowers left and raises right. If no
            // letter is found, right stays -1 and the first check below fails.
            int left = image.width();
            int right = -1;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    // Counts a pixel as ink when it is more than half opaque and fairly dark,
                    // which leaves out the light row and the faint edges of the letters.
                    if (c.alpha() > 128 && c.lightness() < 140) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            const QString what = label->text() + QStringLiteral(": ink from %1 to %2 of %3").arg(left).arg(right).arg(image.width());
            QVERIFY2(right >= 0, qPrintable(what));
            const int rightEdge = int(image.width() / image.devicePixelRatio());
            // Letters seldom fill their cells to the last pixel, so the ink may end up to four
            // columns before the right edge.
            QVERIFY2(right >= image.width() - 4, qPrintable(what));
            QVERIFY2(left > rightEdge / 2, qPrintable(what)); // the name is short: its left half is empty
        }
    }

    void emptyRanking()
    {
        ViewFixture f;
        // The ranking comes as an empty object, without days or products: the subtitle then counts
        // 0 days and the notice takes the list's place. A chart of 0 points shows its own notice
        // in the same way.
        f.sim.setDashboard({{"top_products", Json::object()}, {"chart", {{"points", 0}}}});
        auto *page = openDashboard(f);
        QVERIFY(page);
        QVERIFY(f.find<QWidget>(QStringLiteral("top-products-empty")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("dashboard-top-products-subtitle"))->text(), QStringLiteral("بر اساس عملکرد 0 روز اخیر"));
        QVERIFY(f.find<QLabel>(QStringLiteral("dashboard-chart-empty")));
    }
};

// Supplies main() with the application object that the widgets need. The .moc file is included
// after it because a class with Q_OBJECT declared in a .cpp file needs its generated code compiled
// in that same file.
QTEST_MAIN(TestDashboardViews)
#include "tst_dashboard_views.moc"
