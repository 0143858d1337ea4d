/*
 * Two pages over one shared orders cubit: one edits the history filter, the other lists what that
 * filter finds. Neither page keeps its own copy of the filter or the rows: input goes into the
 * cubit, and each page's _follow redraws from the cubit's state on every change signal. Submitting
 * checks the filter, switches the cubit to history and pushes the results route. The results page
 * then starts its first load from the event loop, and _loadMoreIfNeeded asks for further pages
 * after scrolling, a new layout or a new state. The _started flag and the last auto-requested page
 * keep these triggers from loading too early or repeating themselves.
 */
#include "features/orders/view/orders_history_screens.h"

#include "core/async/fire_and_forget.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/view/order_list_view.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/persian_date_picker_button.h"
#include "ui/widgets/section_form_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace OrdersT = orders_view_texts;

namespace {

// The key serves as object name and as the selector in the style sheet, so the bottom border
// applies to the bar alone and not to the label and button inside it. The bar is returned without
// a parent; the caller's layout takes it over.
QWidget *titleBar(const QString &title, const QString &key, std::function<void()> onBack)
{
    auto *bar = new QFrame;
    bar->setObjectName(key);
    bar->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-bottom: 1px solid %3; }")
                           .arg(key, cssColour(AppColors::card), cssColour(AppColors::border)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton;
    back->setObjectName(key + QStringLiteral("-back"));
    back->setFlat(true);
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    // Back points to the start of the line: right in a right-to-left page.
    back->setIcon(AppIcons::icon(QLatin1String(AppIcons::chevronRight), AppColors::icon));
    back->setIconSize(QSize(24, 24));
    // The bar is the context object, so the connection, with its copy of onBack, ends with the
    // bar.
    QObject::connect(back, &QPushButton::clicked, bar, [onBack] { onBack(); });
    row->addWidget(back);
    row->addWidget(orderText(title, 16, QFont::Bold, AppColors::textPrimary), 1);
    return bar;
}

// An empty status stands for no restriction, which is what the first chip offers.
struct StatusChip {
    QString label;
    std::optional<OrderStatus> status;
};

} // namespace

// ---- filter ----

OrderFilterScreen::OrderFilterScreen(OrdersCubit &cubit, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _router(router)
{
    setObjectName(QStringLiteral("orders-filter-screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(titleBar(OrdersT::kFilterTitle, QStringLiteral("orders-filter-title-bar"), [this] { back(); }));

    auto *page = new QWidget;
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(16, 20, 16, 20);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    _from = new PersianDatePickerButton(OrdersT::kFromDate);
    _from->setObjectName(QStringLiteral("orders-filter-from"));
    _to = new PersianDatePickerButton(OrdersT::kToDate);
    _to->setObjectName(QStringLiteral("orders-filter-to"));
    dates->addWidget(_from, 1);
    dates->addWidget(_to, 1);
    column->addLayout(dates);
    // A picked day becomes a moment: the start date takes 00:00:00 here and the end date 23:59:59
    // below. Picking the same day in both therefore spans that day from its first to its last
    // second instead of a single instant.
    connect(_from, &PersianDatePickerButton::selected, this, [this](QDate d) {
        if (_cubit)
            _cubit->setFromDate(QDateTime(d, QTime(0, 0)));
    });
    connect(_from, &PersianDatePickerButton::cleared, this, [this] {
        if (_cubit)
            _cubit->clearFrom();
    });
    connect(_to, &PersianDatePickerButton::selected, this, [this](QDate d) {
        if (_cubit)
            _cubit->setToDate(QDateTime(d, QTime(23, 59, 59)));
    });
    connect(_to, &PersianDatePickerButton::cleared, this, [this] {
        if (_cubit)
            _cubit->clearTo();
    });

    const StatusChip chips[] = {{OrdersT::kAllStatuses, std::nullopt},
                                {OrdersT::kPendingChip, OrderStatus::pending},
                                {OrdersT::kAcceptedChip, OrderStatus::accepted},
                                {OrdersT::kSentChip, OrderStatus::sent},
                                {OrdersT::kRejectedChip, OrderStatus::rejected}};
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (const StatusChip &chip : chips) {
        auto *button = new QPushButton(chip.label);
        button->setObjectName(QStringLiteral("orders-filter-status-")
                              + (chip.status ? orderStatusName(*chip.status) : QStringLiteral("all")));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(36);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 18px; padding: 0 14px; }"
                                             "QPushButton:checked { background: %4; color: white; border: 1px solid %5; }")
                                  .arg(cssColour(OrderPalette::chipIdle), cssColour(AppColors::textPrimary),
                                       cssColour(AppColors::grey), cssColour(AppColors::brand, 200.0 / 255.0),
                                       cssColour(AppColors::brand)));
        // Copied per button because the lambda outlives the local chips array, which ends with the
        // constructor.
        const std::optional<OrderStatus> status = chip.status;
        // With sent selected, pressing sent again sets no status, while pressing accepted sets
        // accepted. The first chip carries no status, so it clears the restriction either way.
        connect(button, &QPushButton::clicked, this, [this, status] {
            if (!_cubit)
                return;
            // The selected chip again falls back to every status.
            _cubit->setStatus(_cubit->state().orderStatus == status ? std::nullopt : status);
        });
        chipRow->addWidget(button);
        // The position in _chips is the only link between a button and its status later on:
        // _follow pairs it by index with its own array, so both arrays must keep the same order
        // and length.
        _chips << button;
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    _submit = new QPushButton(OrdersT::kShowOrders);
    _submit->setObjectName(QStringLiteral("orders-filter-submit"));
    _submit->setFixedHeight(55);
    _submit->setCursor(Qt::PointingHandCursor);
    _submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; font-weight: 600; }"
                                          "QPushButton:disabled { background: %3; }")
                               .arg(cssColour(AppColors::brand), cssColour(AppColors::onBrand), cssColour(AppColors::brand, 0.5)));
    connect(_submit, &QPushButton::clicked, this, &OrderFilterScreen::submit);
    column->addWidget(_submit);

    auto *section = new SectionFormWidget(OrdersT::kDateRangeTitle, OrdersT::kDateRangeDescription, body);
    section->setMaximumWidth(600);
    pageRow->addWidget(section, 1, Qt::AlignTop);
    outer->addWidget(page, 1);

    // The signal only tells of later changes, so the direct call draws what the cubit already
    // holds, such as a filter left from an earlier visit.
    connect(&cubit, &CubitBase::changed, this, &OrderFilterScreen::_follow);
    _follow();
}

void OrderFilterScreen::_follow()
{
    if (!_cubit)
        return;
    const OrdersState &s = _cubit->state();
    _from->setSelectedDate(s.from ? std::optional<QDate>(s.from->date()) : std::nullopt);
    _to->setSelectedDate(s.to ? std::optional<QDate>(s.to->date()) : std::nullopt);
    // Same order as the chips built in the constructor. Exactly one entry equals the state when
    // the status is one of these, so the chips behave as an exclusive group without a button
    // group.
    const std::optional<OrderStatus> statuses[] = {std::nullopt, OrderStatus::pending, OrderStatus::accepted, OrderStatus::sent,
                                                   OrderStatus::rejected};
    for (int i = 0; i < _chips.size(); ++i)
        _chips[i]->setChecked(statuses[i] == s.orderStatus);
    _submit->setEnabled(s.stateStatus != StateStatus::loading);
    // A message is shown when it differs from the last one, or whenever a state arrives during
    // submit's check, so the same refusal appears again on a second press. While this page is
    // hidden the message is only remembered, which keeps it from popping up over another page.
    if (s.uiMessage && isVisible() && (_checking || s.uiMessage != _lastMessage))
        MySnackBar(this).show(*s.uiMessage);
    _lastMessage = s.uiMessage;
}

// The loading test repeats what the disabled button already ensures, because submit is public and
// can be called without the button.
void OrderFilterScreen::submit()
{
    if (!_cubit || _cubit->state().stateStatus == StateStatus::loading)
        return;
    // Set only around the check, so that _follow, run by a change signal during the call, can tell
    // a fresh refusal from a message merely carried along.
    _checking = true;
    const bool valid = _cubit->validateFilters();
    _checking = false;
    if (!valid)
        return;
    // Must come before the push: the results page reads the filter type from the cubit while it is
    // being built.
    _cubit->setFilters(OrderFilterType::history);
    _router.pushNamed(QStringLiteral("orders-result"));
}

// When there is no page beneath to return to, this goes to the dashboard instead.
void OrderFilterScreen::back()
{
    if (_router.canPop())
        _router.pop();
    else
        _router.goNamed(QStringLiteral("dashboard"));
}

// ---- results ----

OrdersResultScreen::OrdersResultScreen(OrdersCubit &cubit, ActiveStoreCubit *stores, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _stores(stores)
    , _router(router)
{
    setObjectName(QStringLiteral("orders-result-screen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#orders-result-screen { background: %1; }").arg(cssColour(OrderPalette::listBackground)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    AppRouter *r = &router;
    outer->addWidget(titleBar(OrdersT::kResultsTitle, QStringLiteral("orders-result-title-bar"), [r] {
        if (r->canPop())
            r->pop();
        else
            r->goNamed(QStringLiteral("orders-filter"));
    }));
    _stack = new QStackedWidget;
    outer->addWidget(_stack, 1);
    _loading = new MyLoading;
    _stack->addWidget(_loading);
    OrderListView::Options options;
    options.filterType = cubit.state().filterType;
    options.maxCardWidth = 600;
    _list = new OrderListView(cubit, std::move(options));
    _list->setObjectName(QStringLiteral("orders-result-list"));
    _stack->addWidget(_list);
    connect(_list, &OrderListView::scrolled, this, [this] { _loadMoreIfNeeded(true); });
    connect(_list, &OrderListView::laidOut, this, [this] { _loadMoreIfNeeded(false); });

    // Taken over before the first _follow, so a message the cubit still carries from before is not
    // shown again on opening.
    _lastMessage = cubit.state().uiMessage;
    // Remembered so that the first store signal for the same store does not count as a switch and
    // reload the list.
    if (_stores && _stores->state().active)
        _storeId = _stores->state().active->id;
    connect(&cubit, &CubitBase::changed, this, &OrdersResultScreen::_follow);
    if (_stores)
        connect(_stores, &CubitBase::changed, this, &OrdersResultScreen::_followStores);
    _follow();
    // Runs once control is back in the event loop, after construction. Until then _started is
    // false, so _follow shows loading rather than empty for a list without rows, and
    // _loadMoreIfNeeded asks for nothing.
    QTimer::singleShot(0, this, [this] {
        _started = true;
        _autoRequestedAfter = -1;
        fireAndForget(_fetch(_cubit, true), QStringLiteral("orders.history-first-page"));
    });
}

// Static, with the guarded pointer passed by value: the coroutine keeps its own copy and never
// touches the screen, so it can still be running when the screen is gone. A cubit destroyed before
// the start makes it finish without doing anything.
QCoro::Task<void> OrdersResultScreen::_fetch(QPointer<OrdersCubit> cubit, bool refresh)
{
    if (cubit)
        co_await cubit->fetch(refresh);
}

void OrdersResultScreen::_followStores()
{
    if (!_stores)
        return;
    const ActiveStoreState &s = _stores->state();
    // Once a switch has settled: history pages asked for during it are dropped.
    if (!s.active || s.isSwitchLoading || s.active->id == _storeId)
        return;
    // Recorded even before the first load has started; in that case no reload is asked for here,
    // since the queued first load is still to come.
    _storeId = s.active->id;
    if (_started) {
        _autoRequestedAfter = -1;
        fireAndForget(_fetch(_cubit, true), QStringLiteral("orders.history-store-changed"));
    }
}

void OrdersResultScreen::_follow()
{
    if (!_cubit)
        return;
    const OrdersState &s = _cubit->state();
    _list->setFilterType(s.filterType);
    // Compares the address of the list, not its rows: states that change only a flag or a message
    // do not hand the same list to the view again.
    if (s.orders.get() != _shownList) {
        _shownList = s.orders.get();
        _list->setOrders(s.orders);
    }
    _list->setTrailingSpinner(s.currentPage < s.lastPage && !s.orders->isEmpty());
    // The order decides. Loading takes the page only while there are no rows, so rows stay visible
    // during a reload; an error otherwise replaces the list even when rows exist.
    if (s.stateStatus == StateStatus::loading && s.orders->isEmpty())
        _showBody(Body::loading, {});
    else if (s.error)
        _showBody(Body::error, *s.error);
    else if (s.orders->isEmpty())
        _showBody(_started ? Body::empty : Body::loading, {});
    else
        _showBody(Body::list, {});
    // A message shows once, not again with every later state that still carries it.
    if (s.uiMessage && s.uiMessage != _lastMessage)
        MySnackBar(this).show(*s.uiMessage);
    _lastMessage = s.uiMessage;
    // Last, because it depends on the body chosen above and on the list having its new orders.
    _loadMoreIfNeeded(false);
}

// Page numbers stop it at the end: on page 3 of 3 nothing is asked for, on page 2 of 3 the next
// may be, unless a load is already running.
void OrdersResultScreen::_loadMoreIfNeeded(bool scrolled)
{
    if (!_cubit || !_started || _body != Body::list)
        return;
    const OrdersState &s = _cubit->state();
    if (s.isLoadingMore || s.stateStatus == StateStatus::loading || s.currentPage >= s.lastPage)
        return;
    if (scrolled) {
        if (_list->isNearEnd(200))
            fireAndForget(_fetch(_cubit, false), QStringLiteral("orders.history-next-page"));
        return;
    }
    // A page that does not fill the view gives nothing to scroll: load the next one, once
    // per page, so that a failing page is not asked for again and again.
    if (!_list->fillsView() && _autoRequestedAfter != s.currentPage) {
        // Stored before the fetch, since the fetch can change the state and lead back here through
        // _follow. If page 1 leaves space, 1 is stored and one load goes out; while the current
        // page remains 1 no other filling load follows, and reaching page 2 allows one more.
        _autoRequestedAfter = s.currentPage;
        fireAndForget(_fetch(_cubit, false), QStringLiteral("orders.history-fill"));
    }
}

void OrdersResultScreen::_showBody(Body body, const QString &message)
{
    // Without this, every state change would rebuild the placeholder. _body starts without a
    // value, so the first call always goes through.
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
    // The retry action holds the guarded cubit pointer and not the screen, so it needs nothing
    // from this object.
    QPointer<OrdersCubit> holder(_cubit);
    options.onRetry = [holder] { fireAndForget(_fetch(holder, true), QStringLiteral("orders.history-retry")); };
    if (body == Body::empty) {
        options.image = OrdersT::kBoxPicture;
        options.title = OrdersT::kOrdersTitle;
        options.message = OrdersT::kNoMatch;
    } else {
        options.message = message;
    }
    auto *placeholder = new MyRetryWidget(options);
    placeholder->setObjectName(body == Body::empty ? QStringLiteral("orders-result-empty") : QStringLiteral("orders-result-error"));
    // An earlier placeholder stays in the stack, hidden, while loading or the list is shown, and
    // is replaced only when the next one is built. removeWidget does not delete it, and deletion
    // waits for the event loop because this call may come from a press on that placeholder's own
    // retry button.
    if (_placeholder) {
        _stack->removeWidget(_placeholder);
        _placeholder->deleteLater();
    }
    _placeholder = placeholder;
    _stack->addWidget(placeholder);
    _stack->setCurrentWidget(placeholder);
}

} // namespace velmora
