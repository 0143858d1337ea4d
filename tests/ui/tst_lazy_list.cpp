// The kit's lazy list with rows of their own heights, a header and a footer: which rows
// exist, where they sit, what is bound again after a change, and what spare rows answer to.

#include "ui/widgets/lazy_list_view.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

using namespace velmora;

namespace {

struct Fixture {
    QList<int> heights;
    QList<int> binds; // indexes in the order they were bound
    std::unique_ptr<LazyListView> list;

    explicit Fixture(int count)
    {
        for (int i = 0; i < count; ++i)
            heights.append(40 + (i % 3) * 30); // 40, 70, 100, ...
        list = std::make_unique<LazyListView>([] { return new QWidget; },
                                              [this](QWidget *row, int index) {
                                                  binds.append(index);
                                                  row->setObjectName(QStringLiteral("row-%1").arg(index));
                                              });
        list->setContentMargins(QMargins(10, 20, 10, 30));
        list->setSpacing(5);
        list->setFooter(0);
        auto *header = new QLabel(QStringLiteral("head"));
        header->setFixedHeight(50);
        list->setHeaderWidget(header, 8);
        list->setRowHeights([this](int index, int) { return heights.value(index); });
        list->resize(300, 400);
        list->show();
        (void)QTest::qWaitForWindowExposed(list.get());
        list->setCount(count, 0);
    }
    QWidget *row(int index) const { return list->findChild<QWidget *>(QStringLiteral("row-%1").arg(index)); }
    int top(int index) const
    {
        int y = 20 + 50 + 8;
        for (int i = 0; i < index; ++i)
            y += heights[i] + 5;
        return y;
    }
};

} // namespace

class TestLazyList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsOfTheirOwnHeightsUnderTheHeader()
    {
        Fixture f(100);
        // 40, 70, 100, 40, 70 ... with 5 between, below the margin and the header: rows 0..4
        // start within the view's 400 pixels (row 4 at 348), row 5 (at 423) does not.
        QCOMPARE(f.list->viewport()->height(), 400);
        const int width = f.list->viewport()->width() - 20;
        for (int i = 0; i <= 4; ++i) {
            QWidget *row = f.row(i);
            QVERIFY2(row, qPrintable(QString::number(i)));
            QCOMPARE(row->geometry(), QRect(10, f.top(i), width, f.heights[i]));
        }
        QVERIFY(!f.row(5));
        QCOMPARE(f.list->rowTop(7), f.top(7));
        const int content = f.top(99) + f.heights[99] + 30;
        QCOMPARE(f.list->verticalScrollBar()->maximum(), content - f.list->viewport()->height());
        // At the end: the last rows exist, the first ones no longer answer to their names.
        f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->maximum());
        QVERIFY(f.row(99));
        QVERIFY(!f.row(0));
        QVERIFY(f.list->liveWidgets() < 20);
    }

    void onlyChangedRowsAreBoundAgain()
    {
        Fixture f(100);
        f.binds.clear();
        // A row that grows pushes the rows below it; the others keep their binding.
        f.heights[1] = 200;
        f.list->rowsChanged({1});
        QCOMPARE(f.binds, QList<int>({1}));
        QCOMPARE(f.row(1)->height(), 200);
        QCOMPARE(f.row(2)->y(), f.top(2));
        // Appended rows leave the rows in view alone.
        f.binds.clear();
        f.heights.append(40);
        f.list->setCount(101, 100);
        QVERIFY(f.binds.isEmpty());
        // A list replaced from row 2 binds the rows in view from there.
        f.list->setCount(101, 2);
        QVERIFY(!f.binds.isEmpty());
        QVERIFY(!f.binds.contains(0) && !f.binds.contains(1));
    }

    void spareRowsTakeNoFocus()
    {
        Fixture f(100);
        QWidget *first = f.row(0);
        QVERIFY(first && first->isEnabled());
        f.list->verticalScrollBar()->setValue(2000);
        QVERIFY(!f.row(0));
        // At 2000 the view shows rows 26 to 31 (1922 to 2322 below the header), one more
        // than before the scroll: every row that left was reused, none is spare. A shorter
        // view (1922 to 2122) keeps 26 to 28 and leaves the widgets of 29 to 31 spare.
        QVERIFY(f.row(26) && f.row(31));
        QVERIFY(!f.row(32));
        const int inViewBefore = f.list->viewport()->height();
        f.list->resize(300, 200);
        QTRY_VERIFY(f.list->viewport()->height() < inViewBefore);
        QTRY_VERIFY(!f.row(29));
        QVERIFY(f.row(26) && f.row(28));
        QVERIFY(!f.row(30) && !f.row(31));
        // Reused or kept, a row out of view is nobody's and cannot be reached with Tab.
        int spares = 0;
        for (QWidget *w : f.list->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->objectName().isEmpty() && qobject_cast<QLabel *>(w) == nullptr) {
                ++spares;
                QVERIFY(!w->isEnabled());
                QVERIFY(w->geometry().bottom() < 0);
            }
        }
        QCOMPARE(spares, 3);
        f.list->verticalScrollBar()->setValue(0);
        QVERIFY(f.row(0) && f.row(0)->isEnabled());
    }
};

QTEST_MAIN(TestLazyList)
#include "tst_lazy_list.moc"
