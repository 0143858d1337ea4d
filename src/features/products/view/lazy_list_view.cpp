/*
 * Shows equally tall rows through a small pool of widgets: a row in view holds a bound widget, a
 * row that leaves the view puts its widget in reserve, and a row that enters takes one from there
 * before the factory is asked. The scroll bar's value is the one source of position, so new rows,
 * resizing and scrolling lead to the same layout pass. The bar's range must be brought up to date
 * before that pass when the row count, row height or viewport height changes.
 */
#include "features/products/view/lazy_list_view.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora {
namespace {

// How far the wheel must pull beyond the top before the list reloads.
constexpr int kPullDistance = 240;

} // namespace

LazyListView::LazyListView(Factory factory, Binder binder, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _factory(std::move(factory))
    , _binder(std::move(binder))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

void LazyListView::setRows(int count, int rowHeight)
{
    _count = qMax(0, count);
    // At least 1, because the layout pass divides by it.
    _rowHeight = qMax(1, rowHeight);
    _updateScrollBar();
    _layoutRows(true);
}

void LazyListView::rebindAll() { _layoutRows(true); }

void LazyListView::resetWidgets()
{
    for (const Bound &b : std::as_const(_bound))
        delete b.widget;
    qDeleteAll(_spare);
    _bound.clear();
    _spare.clear();
    _layoutRows(true);
}

void LazyListView::setFooter(int height)
{
    _footer = height;
    // No layout pass here: the footer moves no row, and if a shorter range pushes the bar's value
    // back, scrollContentsBy places the rows.
    _updateScrollBar();
}

void LazyListView::setMaxContentWidth(int width)
{
    _maxWidth = width;
    _layoutRows(false);
}

QWidget *LazyListView::rowWidget(int index) const
{
    for (const Bound &b : _bound)
        if (b.index == index)
            return b.widget;
    return nullptr;
}

void LazyListView::_updateScrollBar()
{
    const int content = _count * _rowHeight + _footer;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, qMax(0, content - viewport()->height()));
}

void LazyListView::_layoutRows(bool rebind)
{
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int first = _count == 0 ? 0 : qBound(0, top / _rowHeight, _count - 1);
    // Top 200, height 400 and rows of 80 give rows 2 to 7, the first placed at -40. With no rows
    // the range is 0 to -1, so every bound widget goes to the reserve.
    const int last = _count == 0 ? -1 : qMin(_count - 1, (top + height) / _rowHeight);

    // Rows that left the view become spare; rows still in view keep their widget.
    QList<Bound> kept;
    for (const Bound &b : std::as_const(_bound)) {
        if (b.index >= first && b.index <= last) {
            kept.append(b);
        } else {
            b.widget->hide();
            _spare.append(b.widget);
        }
    }
    _bound = kept;
    const int width = viewport()->width();
    const int rowWidth = _maxWidth > 0 ? qMin(width, _maxWidth) : width;
    const int x = (width - rowWidth) / 2;
    for (int index = first; index <= last; ++index) {
        QWidget *widget = nullptr;
        bool fresh = false;
        for (const Bound &b : std::as_const(_bound))
            if (b.index == index)
                widget = b.widget;
        if (!widget) {
            if (!_spare.isEmpty()) {
                widget = _spare.takeLast();
            } else {
                widget = _factory();
                widget->setParent(viewport());
            }
            _bound.append({index, widget});
            fresh = true;
        }
        // A plain scroll only moves a widget that stays with its row; the binder runs for a new
        // pairing or when a rebind is asked for.
        if (fresh || rebind)
            _binder(widget, index);
        widget->setGeometry(x, index * _rowHeight - top, rowWidth, _rowHeight);
        widget->show();
    }
    // Keep a small reserve for the next scroll, not a widget for every row ever seen.
    while (_spare.size() > 4)
        delete _spare.takeLast();
    Q_EMIT laidOut();
}

void LazyListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    _updateScrollBar();
    _layoutRows(false);
}

// The deltas are ignored, since rows are placed from the bar's value rather than shifted.
void LazyListView::scrollContentsBy(int, int) { _layoutRows(false); }

void LazyListView::wheelEvent(QWheelEvent *event)
{
    // Two upward notches of 120 at the top reach 240 and ask for a reload; the sum then restarts,
    // and any other wheel movement clears it.
    if (verticalScrollBar()->value() == 0 && event->angleDelta().y() > 0) {
        _overscroll += event->angleDelta().y();
        if (_overscroll >= kPullDistance) {
            _overscroll = 0;
            Q_EMIT refreshRequested();
        }
        event->accept();
        return;
    }
    _overscroll = 0;
    QAbstractScrollArea::wheelEvent(event);
}

void LazyListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        Q_EMIT refreshRequested();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace velmora
