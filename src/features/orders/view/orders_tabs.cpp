/*
 * Draws one of today's two order lists from the shared orders holder. Each change of the holder
 * runs _follow, which hands a replaced list to the list view, picks the body through _showBody and
 * shows one-shot texts. The retry buttons, the list's refresh and reload() all go through
 * reloadTab. Both tabs listen to the same holder, so what they have already shown is remembered
 * per tab and only a visible tab shows messages.
 */
#include "features/orders/view/orders_tabs.h"

#include "core/async/fire_and_forget.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/view/order_list_view.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace OrdersT = orders_view_texts;

namespace {

// A free coroutine that takes the holder and the kind by value, so it does not depend on the tab,
// which can be destroyed while the fetch is running.
QCoro::Task<void> reloadTab(QPointer<OrdersCubit> cubit, OrdersTodayTab::Kind kind)
{
    if (!cubit)
        co_return;
    if (kind == OrdersTodayTab::Kind::pending) {
        co_await cubit->fetchTodayPending();
    } else {
        // The accepted tab sets the holder's status before it fetches; the pending tab fetches
        // without touching it.
        cubit->setStatus(OrderStatus::accepted);
        co_await cubit->fetchTodayAccepted();
    }
}

} // namespace

OrdersTodayTab::OrdersTodayTab(Kind kind, OrdersCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , _kind(kind)
    , _cubit(&cubit)
{
    setObjectName(kind == Kind::pending ? QStringLiteral("new-orders-tab") : QStringLiteral("confirm-orders-tab"));
    // A QWidget subclass does not paint a style sheet background on its own; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(objectName(), cssColour(OrderPalette::listBackground)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget;
    column->addWidget(_stack);
    _loading = new MyLoading;
    _stack->addWidget(_loading);

    OrderListView::Options options;
    options.filterType = OrderFilterType::today;
    options.maxCardWidth = 1200;
    QPointer<OrdersCubit> holder(&cubit);
    // The callback captures a guarded holder and not the tab, so a report that comes after the
    // holder is gone does nothing.
    options.onSeen = [holder](const OrderSummary &order) {
        if (holder)
            fireAndForget(holder->markSeen(order.id, order.source), QStringLiteral("orders.mark-seen"));
    };
    options.refresh = [holder, kind] { return reloadTab(holder, kind); };
    _list = new OrderListView(cubit, std::move(options));
    _list->setObjectName(kind == Kind::pending ? QStringLiteral("new-orders-list") : QStringLiteral("confirm-orders-list"));
    _stack->addWidget(_list);
    setFocusProxy(_list);

    connect(&cubit, &CubitBase::changed, this, &OrdersTodayTab::_follow);
    // Texts already in the state belong to the past; they are noted before the first _follow so
    // that a new tab does not show them again.
    _lastSeenError = cubit.state().markSeenError;
    _lastMessage = cubit.state().uiMessage;
    _follow();
}

QCoro::Task<void> OrdersTodayTab::reload()
{
    return reloadTab(_cubit, _kind);
}

// Uses the holder without a test, so callers must have checked _cubit first, as _follow does.
const OrderList &OrdersTodayTab::_orders() const
{
    return _kind == Kind::pending ? _cubit->state().pendingOrders : _cubit->state().acceptedOrders;
}

void OrdersTodayTab::_follow()
{
    if (!_cubit)
        return;
    const OrdersState &s = _cubit->state();
    const OrderList &orders = _orders();
    // Lists are compared by address, which is cheap and leaves the cards alone on unrelated
    // changes. It relies on the holder publishing a new list object for new contents; a list
    // altered in place would not be redrawn.
    if (orders.get() != _shownList) {
        _shownList = orders.get();
        _list->setOrders(orders);
    }
    // Loading and failure take over the tab only when there is nothing to show. With three orders
    // on screen, a failed reload falls through to the last branch and the three cards stay.
    if (s.stateStatus == StateStatus::loading && orders->isEmpty())
        _showBody(Body::loading, {});
    else if (s.stateStatus == StateStatus::failure && orders->isEmpty())
        _showBody(Body::failure, s.error.value_or(OrdersT::kSomethingWentWrong));
    else if (orders->isEmpty())
        _showBody(Body::empty, {});
    else
        _showBody(Body::list, {});

    // One-shot texts: once per change, by the tab in view. A seen report fails while the
    // details are open, so its text goes inside the open panel, above its footer.
    if (s.markSeenError && s.markSeenError != _lastSeenError && isVisible()) {
        const QList<ModalSurface *> open = ModalSurface::openSurfaces(window());
        MySnackBar(open.isEmpty() ? static_cast<QWidget *>(this) : open.last()->content()).show(*s.markSeenError);
    }
    // Noted even when the tab was hidden, so an old text does not pop up once the tab is opened.
    // When the holder clears the text, this becomes empty too, and the same text can be shown
    // again later.
    _lastSeenError = s.markSeenError;
    if (s.uiMessage && s.uiMessage != _lastMessage && isVisible() && ModalSurface::openSurfaces(window()).isEmpty())
        MySnackBar(this).show(*s.uiMessage);
    _lastMessage = s.uiMessage;
}

// _body starts without a value, so the first call always passes the test below. After that an
// unchanged body and message return early, which keeps a placeholder and its button from being
// rebuilt on each holder change.
void OrdersTodayTab::_showBody(Body body, const QString &message)
{
    if (_body == body && _bodyMessage == message)
        return;
    _body = body;
    _bodyMessage = message;
    if (body == Body::loading) {
        _stack->setCurrentWidget(_loading);
        return;
    }
    if (body == Body::list) {
        _stack->setCurrentWidget(_list);
        return;
    }
    RetryWidgetOptions options;
    QPointer<OrdersCubit> holder(_cubit);
    const Kind kind = _kind;
    options.onRetry = [holder, kind] { fireAndForget(reloadTab(holder, kind), QStringLiteral("orders.retry")); };
    options.buttonText = OrdersT::kRetry;
    // A failure carries only its message; the empty bodies have their own title and text, and the
    // pending one a picture as well.
    if (body == Body::failure) {
        options.message = message;
    } else if (_kind == Kind::pending) {
        options.image = OrdersT::kBoxPicture;
        options.title = OrdersT::kNoNewOrdersTitle;
        options.message = OrdersT::kNoNewOrdersMessage;
    } else {
        options.title = OrdersT::kNoOrdersTitle;
        options.message = OrdersT::kNoOrdersMessage;
    }
    auto *placeholder = new MyRetryWidget(options);
    placeholder->setObjectName(body == Body::failure ? QStringLiteral("orders-tab-failure") : QStringLiteral("orders-tab-empty"));
    // At most one placeholder is kept. The old one may be the page whose retry button caused this
    // call, so its deletion waits for the event loop.
    if (_placeholder) {
        _stack->removeWidget(_placeholder);
        _placeholder->deleteLater();
    }
    _placeholder = placeholder;
    _stack->addWidget(placeholder);
    _stack->setCurrentWidget(placeholder);
}

} // namespace velmora
