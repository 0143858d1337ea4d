/*
 * Draws a list of orders as cards in a scroll area, reusing a small set of widgets. A new list
 * goes into the model, then _relayout sets the scroll range from the row count and _updateRange
 * fills and places the cards around the visible rows; scrolling enters at _updateRange, resizing
 * at _relayout. Opening a card notes the order in _openedHere, which both the card's look and the
 * next list consult, and then starts the details. Refreshing runs as a coroutine that may outlive
 * the view.
 */
#include "features/orders/view/order_list_view.h"

#include "core/async/fire_and_forget.h"
#include "features/orders/view/order_details_surface.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/order_widget.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/pull_to_refresh.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

void OrderListModel::setList(OrderList list)
{
    beginResetModel();
    // A null list becomes an empty one, so _list is never null and the rest of the code
    // dereferences it untested.
    _list = list ? std::move(list) : makeOrderList();
    endResetModel();
}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent is an order, and orders have no children.
    return parent.isValid() ? 0 : int(_list->size());
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _list->size() || role != Qt::DisplayRole)
        return {};
    return _list->at(index.row()).key();
}

OrderListView::OrderListView(OrdersCubit &cubit, Options options, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _cubit(cubit)
    , _options(std::move(options))
    , _model(new OrderListModel(this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    styleThinScrollBar(verticalScrollBar());
    _trailing = new CircularProgress(16, 2.0, QColor::fromRgba(AppColors::brand), viewport());
    _trailing->setObjectName(QStringLiteral("orders-list-more-spinner"));
    _trailing->hide();
    _pullIndicator = new CircularProgress(24, 3.0, QColor::fromRgba(AppColors::brand), viewport());
    _pullIndicator->setObjectName(QStringLiteral("orders-refresh-indicator"));
    _pullIndicator->hide();
    connect(new PullToRefresh(this), &PullToRefresh::triggered, this, &OrderListView::startRefresh);
}

void OrderListView::setOrders(OrderList list)
{
    if (!list)
        list = makeOrderList();
    // An order opened here stays seen while it is listed with the same seen time under the
    // same filter; any other order is as it says.
    if (!_openedHere.isEmpty()) {
        // An order opened while it had no seen time is kept with hasSeenTime false. Once a list
        // brings it with a seen time the two differ, the entry goes, and the order's own data
        // decides. Orders absent from the new list lose their entries too.
        QHash<SeenKey, SeenEntry> kept;
        for (const OrderSummary &order : *list) {
            const auto it = _openedHere.constFind(SeenKey{order.source, order.id});
            if (it != _openedHere.constEnd() && it->hasSeenTime == order.isSeen()
                && it->filterType == _options.filterType)
                kept.insert(it.key(), it.value());
        }
        _openedHere = std::move(kept);
    }
    // The entries are pruned before this and the layout comes after it, because _relayout reads
    // both the model and _openedHere.
    _model->setList(std::move(list));
    _relayout();
}

void OrderListView::setFilterType(OrderFilterType type)
{
    if (type == _options.filterType)
        return;
    _options.filterType = type;
    // Passing the same list again drops the entries made under the old filter and refills the
    // cards that now look different.
    setOrders(_model->list());
}

void OrderListView::setTrailingSpinner(bool shown)
{
    if (shown == _trailingShown)
        return;
    _trailingShown = shown;
    _relayout();
}

QList<OrderWidget *> OrderListView::cards() const
{
    QList<OrderWidget *> out = _cards.values();
    // The hash has no order of its own; the vertical position gives the row order.
    std::sort(out.begin(), out.end(), [](OrderWidget *a, OrderWidget *b) { return a->y() < b->y(); });
    return out;
}

OrderWidget *OrderListView::cardFor(const QString &orderKey) const
{
    return _cards.value(orderKey);
}

bool OrderListView::isSeen(const QString &orderKey) const
{
    const OrderList &list = _model->list();
    const auto listed = std::find_if(list->begin(), list->end(),
                                     [&orderKey](const OrderSummary &o) { return o.key() == orderKey; });
    return listed != list->end() && _isSeen(*listed);
}

bool OrderListView::_isSeen(const OrderSummary &order) const
{
    const auto it = _openedHere.constFind(SeenKey{order.source, order.id});
    // The same test as in setOrders, so an entry that no longer applies is ignored here as well.
    if (it != _openedHere.constEnd() && it->hasSeenTime == order.isSeen() && it->filterType == _options.filterType)
        return true;
    return OrderWidget::treatAsSeen(order, _options.filterType);
}

int OrderListView::_cardWidth() const
{
    // A view 800 px wide without an inset gives 800 - 16 - 16 = 768. A left inset of 72 replaces
    // the left margin rather than adding to it: 800 - 16 - 72 = 712.
    return std::max(0, std::min(viewport()->width() - kSide - std::max(kSide, _leftInset), _options.maxCardWidth));
}

int OrderListView::_cardLeft() const
{
    const int left = std::max(kSide, _leftInset);
    // Centres a card that has reached its maximum width in the room left over: at 1600 px with a
    // 1200 px limit, 16 + (1600 - 16 - 16 - 1200) / 2 = 200.
    return left + (viewport()->width() - kSide - left - _cardWidth()) / 2;
}

int OrderListView::rowHeight() const
{
    // All rows share one height, gap included, chosen by the card width. The row arithmetic in
    // _updateRange depends on that.
    return (_cardWidth() >= OrderWidget::kWideFrom ? OrderWidget::kWideHeight : OrderWidget::kNarrowHeight) + kSpacing;
}

int OrderListView::_contentHeight() const
{
    const int rows = _model->rowCount();
    // Each row counts a gap below it, and the last card's gap is taken off again. Three cards of
    // height H need 12 + 24 + 3 * (H + 12) - 12 = 3H + 60, plus the end inset.
    int h = kTop + kBottom + _endInset + rows * rowHeight() - (rows > 0 ? kSpacing : 0);
    if (_trailingShown)
        h += kSpacing + 24;
    return h;
}

void OrderListView::setEndInset(int inset)
{
    if (inset == _endInset)
        return;
    _endInset = inset;
    _relayout();
}

void OrderListView::setLeftInset(int inset)
{
    if (inset == _leftInset)
        return;
    _leftInset = inset;
    _relayout();
}

bool OrderListView::fillsView() const
{
    return _contentHeight() > viewport()->height();
}

bool OrderListView::isNearEnd(int distance) const
{
    const QScrollBar *bar = verticalScrollBar();
    // A list too short to scroll has a maximum of 0 and is never near its end; fillsView tells
    // that case apart.
    return bar->maximum() > 0 && bar->maximum() - bar->value() <= distance;
}

void OrderListView::_relayout()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // A smaller range can pull the scroll value down, which already scrolls and updates the cards.
    // The call below covers the case where the value stays.
    bar->setRange(0, std::max(0, _contentHeight() - viewport()->height()));
    _updateRange();
    Q_EMIT laidOut();
}

void OrderListView::_updateRange()
{
    const int rows = _model->rowCount();
    const int rowH = rowHeight();
    const int scroll = verticalScrollBar()->value();
    const int viewH = viewport()->height();
    const int cardW = _cardWidth();
    const int x = _cardLeft();
    // With rows of 112 px, a scroll of 1000 and a view of 600, first is 988 / 112 - 2 = 6 and last
    // is 1588 / 112 + 2 = 16. An empty list makes last -1, so neither loop over the rows runs.
    const int first = std::max(0, (scroll - kTop) / rowH - kMarginRows);
    const int last = std::min(rows - 1, (scroll + viewH - kTop) / rowH + kMarginRows);

    const OrderList &list = _model->list();
    QSet<QString> wanted;
    for (int row = first; row <= last; ++row)
        wanted.insert(list->at(row).key());
    // Cards that left the range are released before any row is filled, so the loop below can take
    // them over instead of making new ones.
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        _spare.append(it.value());
        it = _cards.erase(it);
    }
    for (int row = first; row <= last; ++row) {
        const OrderSummary &order = list->at(row);
        const QString key = order.key();
        OrderWidget *card = _cards.value(key);
        const bool seen = _isSeen(order);
        if (!card) {
            if (!_spare.isEmpty()) {
                card = _spare.takeLast();
            } else {
                card = new OrderWidget(viewport());
                // Connected once, when the card is made. The handler asks the card for its order
                // when it fires, so it stays right after the card moves to another row.
                connect(card, &OrderWidget::detailsRequested, this, [this, card] { _open(card); });
            }
            _cards.insert(key, card);
            // Numbers count up from the bottom: of 30 orders the top one is 30 and the last is 1.
            // An order added at the top becomes 31 and the others keep theirs.
            card->setOrder(order, rows - row, _options.filterType, seen);
        } else if (card->number() != rows - row || card->isSeen() != seen
                   || !(card->order() == OrderWidget::shownPart(order))) {
            // An existing card is refilled only if its number, seen state or shown part differs; a
            // change in data it doesn't show costs nothing.
            card->setOrder(order, rows - row, _options.filterType, seen);
        }
        const QRect place(x, kTop + row * rowH - scroll, cardW, rowH - kSpacing);
        // After a scroll the viewport has already moved the cards, so those that stayed in range
        // are usually in place.
        if (card->geometry() != place)
            card->setGeometry(place);
        if (card->isHidden())
            card->show();
    }
    // Spares beyond a screenful are not worth keeping; a screenful is: a list emptied by a store
    // switch fills the same screen with the other store's orders, and a card made anew (with
    // its styling on first show) costs several times one filled again.
    const int screenful = viewH / std::max(1, rowH) + 2 + 2 * kMarginRows;
    // For a view of 600 px and rows of 112 px, up to 5 + 2 + 4 = 11 spares stay.
    while (_spare.size() > screenful)
        delete _spare.takeLast();

    if (_trailingShown) {
        const int y = kTop + rows * rowH - scroll;
        _trailing->move((viewport()->width() - _trailing->width()) / 2, y + 4);
        _trailing->show();
    } else {
        _trailing->hide();
    }
    // Scrolling the viewport moves its child widgets, this one included, so it is put back at the
    // top each time. Raising it keeps it above cards created since.
    _pullIndicator->move((viewport()->width() - _pullIndicator->width()) / 2, 8);
    if (_refreshing)
        _pullIndicator->raise();
}

void OrderListView::_open(OrderWidget *card)
{
    // The card keeps only what it shows: the details open the whole order of the list.
    const OrderSummary &shown = card->order();
    const OrderList &list = _model->list();
    const auto listed = std::find_if(list->begin(), list->end(),
                                     [&shown](const OrderSummary &o) { return o.isSameOrder(shown.id, shown.source); });
    // A copy, because onSeen below is the owner's code and may set another list or refill the card
    // while the order is still needed.
    const OrderSummary order = listed != list->end() ? *listed : shown;
    // An order that has left the list since the card was filled still opens, but is neither marked
    // nor reported.
    if (listed != list->end() && !_isSeen(order)) {
        // Seen at once, before any answer; the report runs once.
        _openedHere.insert(SeenKey{order.source, order.id}, SeenEntry{order.isSeen(), _options.filterType});
        card->setSeen(true);
        if (_options.onSeen)
            _options.onSeen(order);
    }
    fireAndForget(openOrderDetails(this, _cubit, order, _options.filterType), QStringLiteral("orders.details"));
}

void OrderListView::startRefresh()
{
    // A pull or F5 during a running refresh is ignored, as is one when no refresh action was
    // given.
    if (_refreshing || !_options.refresh)
        return;
    fireAndForget(_runRefresh(QPointer<OrderListView>(this), _options.refresh), QStringLiteral("orders.pull-refresh"));
}

// Static, with the view held weakly and the action copied into the coroutine, so the view may be
// destroyed while the action runs. After the await no member may be touched before self is tested.
QCoro::Task<void> OrderListView::_runRefresh(QPointer<OrderListView> self, std::function<QCoro::Task<void>()> action)
{
    self->_refreshing = true;
    self->_pullIndicator->show();
    self->_pullIndicator->raise();
    co_await action();
    if (!self)
        co_return;
    self->_refreshing = false;
    self->_pullIndicator->hide();
}

void OrderListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width decides the row height and the height decides the scroll range, so either change
    // needs the full layout.
    _relayout();
}

void OrderListView::scrollContentsBy(int dx, int dy)
{
    // Moves the cards and their pixels; only the strip that comes into view is painted.
    viewport()->scroll(dx, dy);
    _updateRange();
    Q_EMIT scrolled();
}

void OrderListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        startRefresh();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void OrderListView::mousePressEvent(QMouseEvent *event)
{
    // -1 stands for no left-button press; a press at the very top is 0 and counts.
    _pressY = event->button() == Qt::LeftButton ? int(event->position().y()) : -1;
    // A pull counts only if it begins with the list at its top; reaching the top during a drag
    // doesn't arm it.
    _pullArmed = _pressY >= 0 && verticalScrollBar()->value() == 0;
    QAbstractScrollArea::mousePressEvent(event);
}

void OrderListView::mouseMoveEvent(QMouseEvent *event)
{
    if (_pullArmed && event->position().y() - _pressY >= kPullDistance) {
        // Disarmed first, so one drag starts one refresh however far it goes: pressed at y 100, it
        // fires once at 164.
        _pullArmed = false;
        startRefresh();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void OrderListView::mouseReleaseEvent(QMouseEvent *event)
{
    _pullArmed = false;
    _pressY = -1;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

} // namespace velmora
