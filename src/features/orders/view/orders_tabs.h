#pragma once

#include "features/orders/bloc/orders_state.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QStackedWidget;

namespace velmora {

class OrderListView;
class OrdersCubit;

// One of today's tabs over the shared orders holder: the waiting indicator while its first
// load runs, a placeholder when the list is empty or failed, else the cards. A list that
// holds orders stays on screen while it reloads. A failed seen report, and the holder's
// one-shot message while no details surface is open, show once per change.
class OrdersTodayTab : public QWidget {
    Q_OBJECT
public:
    enum class Kind { pending, accepted };

    OrdersTodayTab(Kind kind, OrdersCubit &cubit, QWidget *parent = nullptr);

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] OrderListView *list() const { return _list; }
    // The tab's reload: its retry buttons, the pull gesture and F5.
    QCoro::Task<void> reload();

private:
    enum class Body { loading, failure, empty, list };

    void _follow();
    void _showBody(Body body, const QString &message);
    [[nodiscard]] const OrderList &_orders() const;

    Kind _kind;
    QPointer<OrdersCubit> _cubit;
    QStackedWidget *_stack;
    QWidget *_loading;
    QWidget *_placeholder = nullptr;
    OrderListView *_list;
    std::optional<Body> _body;
    QString _bodyMessage;
    const void *_shownList = nullptr;
    std::optional<QString> _lastSeenError;
    std::optional<QString> _lastMessage;
};

// Today's pending orders.
class NewOrdersTab final : public OrdersTodayTab {
    Q_OBJECT
public:
    explicit NewOrdersTab(OrdersCubit &cubit, QWidget *parent = nullptr)
        : OrdersTodayTab(Kind::pending, cubit, parent)
    {
    }
};

// Today's accepted orders.
class ConfirmOrdersTab final : public OrdersTodayTab {
    Q_OBJECT
public:
    explicit ConfirmOrdersTab(OrdersCubit &cubit, QWidget *parent = nullptr)
        : OrdersTodayTab(Kind::accepted, cubit, parent)
    {
    }
};

} // namespace velmora
