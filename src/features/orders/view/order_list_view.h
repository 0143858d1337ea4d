#pragma once

#include "features/orders/bloc/orders_state.h"
#include "features/orders/data/enums/order_filter_type.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>

namespace velmora {

class CircularProgress;
class OrderWidget;
class OrdersCubit;

// The orders of one list as a model: one row per order, its key as the display value.
class OrderListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setList(OrderList list);
    [[nodiscard]] const OrderList &list() const { return _list; }
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    OrderList _list = makeOrderList();
};

// A list of order cards that makes widgets only for the rows in view (and a few rows
// around them) and hands them to other rows while scrolling. Whether an order counts as
// seen is kept here by order key, so a card given to another row shows that row's state;
// it is worked out again only when the order's seen time appears or goes, or the list's
// filter type changes. A drag past the top, or F5, runs the refresh action; its
// indicator stays until the action has finished.
class OrderListView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Options {
        OrderFilterType filterType = OrderFilterType::today;
        int maxCardWidth = 1200;
        // Reports an unseen order opened for the first time; none for the history.
        std::function<void(const OrderSummary &order)> onSeen;
        std::function<QCoro::Task<void>()> refresh;
    };
    static constexpr int kSpacing = 12;
    static constexpr int kSide = 16;
    static constexpr int kTop = 12;
    static constexpr int kBottom = 24;
    static constexpr int kMarginRows = 2;
    static constexpr int kPullDistance = 64;

    OrderListView(OrdersCubit &cubit, Options options, QWidget *parent = nullptr);

    void setOrders(OrderList list);
    void setFilterType(OrderFilterType type);
    // The small spinner after the last card, while more pages exist.
    void setTrailingSpinner(bool shown);
    // Room kept below the last card besides the usual margin, for a button that floats
    // over the list's bottom edge.
    void setEndInset(int inset);
    // Room kept at the left edge, whatever the reading direction, for a button that floats
    // there: no card runs under it, wherever the list rests.
    void setLeftInset(int inset);

    [[nodiscard]] OrderListModel *model() const { return _model; }
    // The cards that exist now, in row order.
    [[nodiscard]] QList<OrderWidget *> cards() const;
    [[nodiscard]] OrderWidget *cardFor(const QString &orderKey) const;
    [[nodiscard]] bool isSeen(const QString &orderKey) const;
    [[nodiscard]] bool isRefreshing() const { return _refreshing; }
    // The rows are taller together than the view.
    [[nodiscard]] bool fillsView() const;
    [[nodiscard]] bool isNearEnd(int distance) const;
    [[nodiscard]] int rowHeight() const;
    void startRefresh();

Q_SIGNALS:
    // After every scroll, and after the rows or the view's size changed.
    void scrolled();
    void laidOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // An order's source and id: its key (orderKey) in two parts, read out of the order
    // without making a string.
    using SeenKey = std::pair<QString, QString>;
    // A card opened here before the order was seen by what it says itself: seen while the
    // order's seen time and the filter stay as they were.
    struct SeenEntry {
        bool hasSeenTime = false;
        OrderFilterType filterType = OrderFilterType::today;
    };

    // Whether the order's card shows it seen: opened here, or seen by what it says.
    [[nodiscard]] bool _isSeen(const OrderSummary &order) const;

    void _relayout();
    void _updateRange();
    [[nodiscard]] int _cardWidth() const;
    [[nodiscard]] int _cardLeft() const;
    [[nodiscard]] int _contentHeight() const;
    void _open(OrderWidget *card);
    static QCoro::Task<void> _runRefresh(QPointer<OrderListView> self, std::function<QCoro::Task<void>()> action);

    OrdersCubit &_cubit;
    Options _options;
    OrderListModel *_model;
    // Only the orders opened here and not yet seen otherwise: a list of 20,000 orders is
    // followed without an entry for each.
    QHash<SeenKey, SeenEntry> _openedHere;
    QHash<QString, OrderWidget *> _cards; // by order key
    QList<OrderWidget *> _spare;
    CircularProgress *_trailing;
    CircularProgress *_pullIndicator;
    int _endInset = 0;
    int _leftInset = 0;
    bool _trailingShown = false;
    bool _refreshing = false;
    int _pressY = -1;
    bool _pullArmed = false;
};

} // namespace velmora
