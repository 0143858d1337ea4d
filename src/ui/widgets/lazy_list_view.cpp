/*
 * Shows a long list by placing row widgets by hand for the visible part. A change of rows, margins
 * or width runs _updateScrollBar(), which measures and sets the scroll range, and then
 * _layoutRows(), which finds the visible indexes, recycles the widgets that left and binds those
 * that came. Row tops come from one common height or from the running sums in `_tops`, which hold
 * for `_measuredWidth` alone. Scrolling goes straight to _layoutRows(), which reads its position
 * from the scroll bar.
 */
#include "ui/widgets/lazy_list_view.h"

#include "ui/widgets/pull_to_refresh.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

LazyListView::LazyListView(Factory factory, Binder binder, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _factory(std::move(factory))
    , _binder(std::move(binder))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Rows and header sit on the page, not on a text field's base: their labels draw in
    // the window text colour they were given.
    viewport()->setBackgroundRole(QPalette::Window);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    connect(new PullToRefresh(this), &PullToRefresh::triggered, this, &LazyListView::refreshRequested);
}

void LazyListView::setRows(int count, int rowHeight)
{
    _heightOf = nullptr;
    _tops.clear();
    _measuredWidth = -1;
    _count = qMax(0, count);
    // At least 1, because _indexAt() divides by the row height plus the spacing.
    _rowHeight = qMax(1, rowHeight);
    _updateScrollBar();
    _layoutRows(true);
}

void LazyListView::setRowHeights(HeightOf heightOf)
{
    _heightOf = std::move(heightOf);
    // No row width is ever -1, as _rowWidth() gives at least 1, so the next _measure() starts
    // again at row 0.
    _measuredWidth = -1;
    _updateScrollBar();
    _layoutRows(true);
}

void LazyListView::setCount(int count, int unchanged)
{
    _count = qMax(0, count);
    // Going from 10 rows to 15 with `unchanged` 8 keeps the tops of rows 0 to 8 and measures rows
    // 8 to 14. When the width has changed, or fewer tops are known than that, the _measure()
    // inside _updateScrollBar() does the work instead.
    const int keep = qBound(0, unchanged, _count);
    if (_heightOf && _measuredWidth == _rowWidth() && int(_tops.size()) > keep)
        _measure(keep);
    _updateScrollBar();
    _layoutRows(false, keep);
}

void LazyListView::rowsChanged(const QList<int> &indexes)
{
    if (indexes.isEmpty())
        return;
    // At another width nothing is done here, since _updateScrollBar() then measures all rows anew.
    if (_heightOf && _measuredWidth == _rowWidth()) {
        // Only the changed rows are measured again; the rows below move by the difference.
        for (int index : indexes) {
            if (index < 0 || index >= _count || index + 1 >= int(_tops.size()))
                continue;
            // Both values include the spacing, so it cancels out: a row that grows from 50 to 70
            // moves the tops after it by 20.
            const int before = _tops[index + 1] - _tops[index];
            const int after = _heightOf(index, _measuredWidth) + _spacing;
            if (after != before)
                for (size_t i = size_t(index) + 1; i < _tops.size(); ++i)
                    _tops[i] += after - before;
        }
    }
    _updateScrollBar();
    _layoutRows(false, -1, indexes);
}

// Heights are not measured again here. Where new data changes a row's height, rowsChanged() or
// setCount() is the call to use.
void LazyListView::rebindAll() { _layoutRows(true); }

// The widgets are deleted at once, not later, so this must not run inside a row's own event or
// signal handler, and pointers taken from rowWidget() before it no longer hold.
void LazyListView::resetWidgets()
{
    for (const Bound &b : std::as_const(_bound))
        delete b.widget;
    qDeleteAll(_spare);
    _bound.clear();
    _spare.clear();
    _layoutRows(true);
}

// Only the scroll range depends on this height. If a shorter range moves the scroll position,
// scrollContentsBy() places the rows.
void LazyListView::setFooter(int height)
{
    _footer = height;
    _updateScrollBar();
}

void LazyListView::setMaxContentWidth(int width)
{
    _maxWidth = width;
    _updateScrollBar();
    _layoutRows(false);
}

void LazyListView::setContentMargins(const QMargins &margins)
{
    _margins = margins;
    _updateScrollBar();
    _layoutRows(false);
}

void LazyListView::setSpacing(int spacing)
{
    _spacing = qMax(0, spacing);
    // The spacing is part of the sums in `_tops`, so they are void once it changes.
    _measuredWidth = -1;
    _updateScrollBar();
    _layoutRows(false);
}

void LazyListView::setHeaderWidget(QWidget *header, int gap)
{
    _header = header;
    _headerGap = gap;
    if (header) {
        header->setParent(viewport());
        header->installEventFilter(this);
        // Changing a widget's parent hides it, hence the explicit show().
        header->show();
    }
    _updateScrollBar();
    _layoutRows(false);
}

void LazyListView::setFooterWidget(QWidget *footer, int gap)
{
    _footerWidget = footer;
    _footerGap = gap;
    if (footer) {
        footer->setParent(viewport());
        footer->installEventFilter(this);
        footer->show();
    }
    _updateScrollBar();
    _layoutRows(false);
}

QWidget *LazyListView::rowWidget(int index) const
{
    for (const Bound &b : _bound)
        if (b.index == index)
            return b.widget;
    return nullptr;
}

int LazyListView::rowTop(int index)
{
    // Starting at the last known top measures nothing when width and count are as before. After a
    // width change _measure() begins at row 0 whatever start it is given.
    _measure(int(_tops.size()) - 1);
    return _margins.top() + _extraHeight(_header, _headerGap) + _top(qBound(0, index, qMax(0, _count - 1)));
}

void LazyListView::bringIntoView(int index, int height)
{
    QScrollBar *bar = verticalScrollBar();
    const int top = rowTop(index);
    if (top < bar->value() || top + height > bar->value() + viewport()->height())
        bar->setValue(top);
}

int LazyListView::_rowWidth() const
{
    const int width = viewport()->width() - _margins.left() - _margins.right();
    return qMax(1, _maxWidth > 0 ? qMin(width, _maxWidth) : width);
}

int LazyListView::_extraHeight(QWidget *widget, int gap) const
{
    // isHidden() tells of an explicit hide, not of a list that is not on screen yet, so the header
    // counts before the list is first shown. A widget without height takes no gap either.
    if (!widget || widget->isHidden())
        return 0;
    const int width = _rowWidth();
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return height > 0 ? height + gap : 0;
}

void LazyListView::_measure(int from)
{
    if (!_heightOf)
        return;
    const int width = _rowWidth();
    if (width != _measuredWidth) {
        _measuredWidth = width;
        from = 0;
    }
    // Rows before `from` keep the tops they have, as far as they were measured.
    from = std::max(0, std::min(from, int(_tops.size()) - 1));
    _tops.resize(size_t(_count) + 1);
    _tops[0] = 0;
    // Heights 50 and 60 with spacing 10 give the tops 0, 60 and 130. The last entry includes one
    // spacing too many, so callers take it off: the block is 120 high.
    for (int i = from; i < _count; ++i)
        _tops[size_t(i) + 1] = _tops[size_t(i)] + _heightOf(i, width) + _spacing;
}

// The top of a row within the rows' block.
int LazyListView::_top(int index) const
{
    if (_heightOf)
        return index < int(_tops.size()) ? _tops[size_t(index)] : 0;
    return index * (_rowHeight + _spacing);
}

int LazyListView::_indexAt(int y) const
{
    if (_count == 0)
        return 0;
    if (_heightOf) {
        // Finds the last row whose top is not below `y`. With tops 0, 60 and 130, y 60 gives row 1
        // and y 59 row 0, even in the gap under that row; positions above or below the block are
        // cut to the first or last row.
        const auto it = std::upper_bound(_tops.begin(), _tops.end(), y);
        return qBound(0, int(it - _tops.begin()) - 1, _count - 1);
    }
    return qBound(0, y / (_rowHeight + _spacing), _count - 1);
}

void LazyListView::_updateScrollBar()
{
    _measure(int(_tops.size()) - 1);
    const int header = _extraHeight(_header, _headerGap);
    const int rows = _count == 0 ? 0 : _top(_count) - _spacing;
    const int footer = _extraHeight(_footerWidget, _footerGap);
    // The footer's gap counts only when there are rows to stand apart from: a footer of 40 with
    // gap 12 adds 52 below rows and 40 in an empty list.
    const int content = _margins.top() + header + rows + (rows > 0 ? footer : footer - _footerGap * (footer > 0))
                        + _footer + _margins.bottom();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // A shorter range can lower the scroll position, and scrollContentsBy() then places rows from
    // inside this call. That is why the measuring comes first.
    bar->setRange(0, qMax(0, content - viewport()->height()));
}

void LazyListView::_layoutRows(bool rebind, int rebindFrom, const QList<int> &rebindOnly)
{
    // The factory, the binder or a header that changes size can lead back here midway, while
    // `_bound` and `_spare` are being rebuilt. Such an inner call is dropped, along with the
    // rebinding it asked for.
    if (_placing)
        return;
    _placing = true;
    _measure(int(_tops.size()) - 1);
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int width = viewport()->width();
    const int rowWidth = _rowWidth();
    // Centres the rows between the margins: a viewport of 1000 with side margins of 20 and a row
    // width of 600 gives 20 + 360 / 2 = 200.
    const int x = _margins.left() + (width - _margins.left() - _margins.right() - rowWidth) / 2;
    const int headerHeight = _extraHeight(_header, _headerGap);
    if (_header && !_header->isHidden())
        _header->setGeometry(x, _margins.top() - top, rowWidth, qMax(0, headerHeight - _headerGap));
    const int rowsTop = _margins.top() + headerHeight;
    const int first = _indexAt(top - rowsTop);
    const int last = _count == 0 ? -1 : _indexAt(top + height - rowsTop);
    // _indexAt() gives a real row even when the header fills the view. The check on that row's top
    // keeps rows from being made while they all lie below the view.
    const bool anyInView = _count > 0 && rowsTop + _top(first) < top + height;

    // Rows that left the view become spare; rows still in view keep their widget.
    QList<Bound> kept;
    for (const Bound &b : std::as_const(_bound)) {
        if (anyInView && b.index >= first && b.index <= last) {
            kept.append(b);
        } else {
            // A spare row shows nothing: it answers to no row's name until it is bound again,
            // and waits above the view rather than hidden: showing a hidden row again lays
            // out and polishes its whole tree, on every scroll step.
            // Disabled meanwhile, so that Tab never lands on a button out of sight.
            b.widget->setObjectName(QString());
            b.widget->move(b.widget->x(), -b.widget->height() - 10000);
            b.widget->setEnabled(false);
            _spare.append(b.widget);
        }
    }
    _bound = kept;
    for (int index = first; anyInView && index <= last; ++index) {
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
        // setEnabled(false) on a spare row sets this attribute. A row that is disabled only
        // because the whole list is does not carry it and is left alone.
        if (widget->testAttribute(Qt::WA_ForceDisabled))
            widget->setEnabled(true);
        // A row that stays in view is bound again only on request, so a scroll step costs one bind
        // for each row that comes in.
        if (fresh || rebind || (rebindFrom >= 0 && index >= rebindFrom) || rebindOnly.contains(index))
            _binder(widget, index);
        const int rowHeight = _heightOf ? _top(index + 1) - _top(index) - _spacing : _rowHeight;
        widget->setGeometry(x, rowsTop + _top(index) - top, rowWidth, rowHeight);
        if (widget->isHidden())
            widget->show();
    }
    if (_footerWidget && !_footerWidget->isHidden()) {
        const int rows = _count == 0 ? 0 : _top(_count) - _spacing;
        const int footerHeight = _extraHeight(_footerWidget, _footerGap) - _footerGap;
        _footerWidget->setGeometry(x, rowsTop + rows + (rows > 0 ? _footerGap : 0) - top, rowWidth, footerHeight);
    }
    // Keep a small reserve for the next scroll, not a widget for every row ever seen.
    while (_spare.size() > 4)
        delete _spare.takeLast();
    // Cleared before the signal, so that a slot can change the list. A slot that does so on each
    // signal would never come to an end.
    _placing = false;
    Q_EMIT laidOut();
}

bool LazyListView::eventFilter(QObject *watched, QEvent *event)
{
    // The list has no layout to follow these widgets, so their size and visibility changes are
    // picked up here. The event still goes on to the widget.
    if ((watched == _header || watched == _footerWidget)
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ShowToParent
            || event->type() == QEvent::HideToParent)) {
        _updateScrollBar();
        _layoutRows(false);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void LazyListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    _updateScrollBar();
    _layoutRows(false);
}

// The offsets are not needed: rows are placed from the scroll bar's value, so a jump and a small
// step take the same path.
void LazyListView::scrollContentsBy(int, int) { _layoutRows(false); }

void LazyListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        Q_EMIT refreshRequested();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace velmora
