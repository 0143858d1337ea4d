/*
 * Shows today's orders of the active store and decides which page the user may see. Two state
 * holders drive it: changes in the store state pass through _followStores to _refreshGate, which
 * picks the loading, retry or orders page, and changes in the orders state pass through
 * _refreshTabs to the tab captions and badges. Realtime events, a return to the foreground and tab
 * taps end in refresh or fetch calls on the orders holder, whose lists the two tabs then draw.
 * Work that waits runs in static coroutines that hold the screen by QPointer, since it can be
 * destroyed while they are suspended.
 */
#include "features/orders/view/orders_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/json/json.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/utils/digits.h"
#include "core/utils/jalali.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/order_list_view.h"
#include "features/orders/view/orders_tabs.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/phone_orders/view/phone_order_form_screen.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace OrdersT = orders_view_texts;

namespace {

// Indexed by tab: entry 0 belongs to the pending tab and entry 1 to the accepted one, the same
// order as _tabButtons, _tabCounts and _tabs.
constexpr QRgb kTabAccents[2] = {AppColors::brand, OrderPalette::green};

// Gives nullopt alike for an event without data, without a store_id, with a null one and with one
// that does not parse as an integer. The caller therefore treats an unparsable id as an event that
// names no store.
std::optional<qint64> eventStoreId(const std::optional<Json> &data)
{
    if (!data)
        return std::nullopt;
    const Json *id = member(*data, "store_id");
    if (!id || id->is_null())
        return std::nullopt;
    qint64 value = 0;
    if (!parseInteger(jsonText(*id), &value))
        return std::nullopt;
    return value;
}

// An absent field and a JSON null both give nullopt, so a comparison with a text fails for them
// and value_or supplies the fallback.
std::optional<QString> eventText(const std::optional<Json> &data, const char *key)
{
    if (!data)
        return std::nullopt;
    const Json *value = member(*data, key);
    if (!value || value->is_null())
        return std::nullopt;
    return jsonText(*value);
}

// Takes the QPointer by value so that the coroutine frame owns its copy; the retry button's
// callback can outlive the store holder, and then nothing is fetched.
QCoro::Task<void> refetchStores(QPointer<ActiveStoreCubit> stores)
{
    if (stores)
        co_await stores->fetchStores();
}

} // namespace

// Builds every lasting page once, then connects the signals, then draws the first state by calling
// _refreshGate and _refreshTabs itself, because the holders announce only later changes. Both
// refresh methods use the widgets made here, so they must come after the building.
OrdersScreen::OrdersScreen(OrdersCubit &cubit, ActiveStoreCubit &stores, OrdersScreenOptions options, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _stores(stores)
    , _options(std::move(options))
{
    setObjectName(QStringLiteral("orders-screen"));
    setFocusPolicy(Qt::StrongFocus);
    // The default quit is posted to the event loop, so the application ends only after the key
    // handler that asked for it has returned.
    if (!_options.quit)
        _options.quit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Two nested stacks: _pages switches between the gates and the phone-order form, and _gates
    // between loading, retry and orders. The gate can thus change underneath while the form stays
    // in front.
    _pages = new QStackedWidget;
    outer->addWidget(_pages);
    _gates = new QStackedWidget;
    _pages->addWidget(_gates);

    _loadingPage = new QWidget;
    _loadingPage->setObjectName(QStringLiteral("orders-gate-loading"));
    auto *loadingColumn = new QVBoxLayout(_loadingPage);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new CircularProgress(32, 3.5, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    _gates->addWidget(_loadingPage);

    // The orders view: tab switcher over the two tabs, the phone-order button on top.
    _ordersPage = new QWidget;
    _ordersPage->setObjectName(QStringLiteral("orders-view"));
    _ordersPage->setAttribute(Qt::WA_StyledBackground);
    // The rule names the object, so the background applies to this page and is not inherited by
    // the widgets inside it.
    _ordersPage->setStyleSheet(QStringLiteral("QWidget#orders-view { background: %1; }").arg(cssColour(OrderPalette::listBackground)));
    auto *column = new QVBoxLayout(_ordersPage);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(6);
    auto *switcher = new QFrame;
    switcher->setObjectName(QStringLiteral("orders-tab-bar"));
    // Only the starting width; eventFilter fits it to the page on each resize.
    switcher->setFixedWidth(760);
    switcher->setStyleSheet(QStringLiteral("QFrame#orders-tab-bar { background: %1; border: 1px solid %2; border-radius: 18px; }")
                                .arg(cssColour(AppColors::card), cssColour(OrderPalette::tabBorder)));
    auto *switchRow = new QHBoxLayout(switcher);
    switchRow->setContentsMargins(4, 4, 4, 4);
    switchRow->setSpacing(4);
    const QString titles[2] = {OrdersT::kPendingTab, OrdersT::kAcceptedTab};
    const char *keys[2] = {"orders-tab-pending", "orders-tab-accepted"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton;
        button->setObjectName(QString::fromLatin1(keys[i]));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(44);
        auto *inner = new QHBoxLayout(button);
        inner->setContentsMargins(12, 0, 12, 0);
        inner->setSpacing(7);
        inner->addStretch(1);
        QLabel *title = orderText(titles[i], 13, QFont::DemiBold, AppColors::textPrimary);
        // _refreshTabs finds this label by the button's object name plus "-title", so the suffix
        // must stay the same in both places.
        title->setObjectName(QString::fromLatin1(keys[i]) + QStringLiteral("-title"));
        // The labels lie on top of the button; without this attribute a click on the text or the
        // badge would reach the label and not the button.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(title);
        _tabCounts[i] = orderText(QString(), 11, QFont::Bold, AppColors::onBrand);
        _tabCounts[i]->setObjectName(QString::fromLatin1(keys[i]) + QStringLiteral("-count"));
        _tabCounts[i]->setAlignment(Qt::AlignCenter);
        _tabCounts[i]->setMinimumWidth(22);
        _tabCounts[i]->setFixedHeight(20);
        _tabCounts[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(_tabCounts[i]);
        inner->addStretch(1);
        connect(button, &QPushButton::clicked, this, [this, i] { _tapTab(i); });
        switchRow->addWidget(button, 1);
        _tabButtons[i] = button;
    }
    column->addWidget(switcher, 0, Qt::AlignHCenter);
    _switcher = switcher;
    // The page is resized by its stack and not directly by this screen, so its own resize events
    // are watched to fit the switcher and move the phone button.
    _ordersPage->installEventFilter(this);
    _tabStack = new QStackedWidget;
    _tabs[0] = new NewOrdersTab(cubit);
    _tabs[1] = new ConfirmOrdersTab(cubit);
    _tabStack->addWidget(_tabs[0]);
    _tabStack->addWidget(_tabs[1]);
    column->addWidget(_tabStack, 1);
    // A child of the page but in no layout, so it floats over the lists and _placePhoneButton has
    // to position it.
    _phoneButton = new QToolButton(_ordersPage);
    _phoneButton->setObjectName(QStringLiteral("phone-order-button"));
    setPlainToolTip(_phoneButton, OrdersT::kPhoneOrderTooltip);
    _phoneButton->setCursor(Qt::PointingHandCursor);
    _phoneButton->setFixedSize(56, 56);
    _phoneButton->setIcon(AppIcons::icon(QStringLiteral("order/phone"), QColor(Qt::white)));
    _phoneButton->setIconSize(QSize(24, 24));
    _phoneButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 28px; }"
                                               "QToolButton:hover { background: %2; }")
                                    .arg(cssColour(AppColors::brand), cssColour(AppColors::brand, 0.85)));
    connect(_phoneButton, &QToolButton::clicked, this, &OrdersScreen::openPhoneOrder);
    _gates->addWidget(_ordersPage);

    connect(&cubit, &CubitBase::changed, this, &OrdersScreen::_refreshTabs);
    connect(&stores, &CubitBase::changed, this, &OrdersScreen::_followStores);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            resumed();
    });
    RealtimeUIEvents::listen(this, [this](const RealtimeUIEvent &event) { _handleRealtimeEvent(event); });

    // Remembers the store as it is now, so that _followStores reacts to later changes only; the
    // first synchronisation is the timer's below.
    const ActiveStoreState &s = stores.state();
    _lastStoreId = s.active ? std::optional<qint64>(s.active->id) : std::nullopt;
    _lastSwitchLoading = s.isSwitchLoading;
    _refreshGate();
    _refreshTabs();
    // After the first frame, with the store state of that moment.
    QTimer::singleShot(0, this, &OrdersScreen::_synchronizeStore);
}

OrdersScreen::~OrdersScreen() = default;

// Null once the orders holder has been destroyed, because the screen holds it by QPointer; the
// methods here check for that before they use it.
OrdersCubit *OrdersScreen::cubit() const
{
    return _cubit;
}

// Gives null for an index other than 0 or 1.
OrdersTodayTab *OrdersScreen::tab(int index) const
{
    return index >= 0 && index < 2 ? _tabs[index] : nullptr;
}

// Switches the view without loading anything, so callers that need fresh orders fetch after it, as
// _tapTab, _showPendingOrders and _afterPhoneOrder do. The index must be 0 or 1.
void OrdersScreen::setCurrentTab(int index)
{
    _tab = index;
    _tabStack->setCurrentIndex(index);
    _refreshTabs();
}

// A tap fetches even when the tab is already the current one, so tapping it again serves as a
// reload.
void OrdersScreen::_tapTab(int index)
{
    setCurrentTab(index);
    if (!_cubit)
        return;
    if (index == 0)
        fireAndForget(_cubit->fetchTodayPending(), QStringLiteral("orders.tab-pending"));
    else
        fireAndForget(_cubit->fetchTodayAccepted(), QStringLiteral("orders.tab-accepted"));
}

void OrdersScreen::_refreshTabs()
{
    if (!_cubit)
        return;
    // The holder changes many times per order; a style sheet set again, even the same one,
    // styles its widget anew, so only what changed is set.
    const auto restyle = [](QWidget *w, const QString &sheet) {
        if (w->styleSheet() != sheet)
            w->setStyleSheet(sheet);
    };
    const OrdersState &s = _cubit->state();
    const int counts[2] = {s.pendingCount(), s.acceptedCount()};
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == _tab;
        restyle(_tabButtons[i], QStringLiteral("QPushButton { background: %1; border: none; border-radius: 14px; }")
                                    .arg(selected ? cssColour(AppColors::brand) : QStringLiteral("transparent")));
        if (auto *title = _tabButtons[i]->findChild<QLabel *>(_tabButtons[i]->objectName() + QStringLiteral("-title")))
            restyle(title, QStringLiteral("color: %1;").arg(cssColour(selected ? QRgb(AppColors::onBrand) : OrderPalette::tabIdleText)));
        // A count of 0 hides the badge. The colours swap with the selection: on the selected tab
        // the badge has the card colour with accent text, on the other one the accent colour with
        // light text.
        _tabCounts[i]->setVisible(counts[i] > 0);
        _tabCounts[i]->setText(QString::number(counts[i]));
        restyle(_tabCounts[i], QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 1px 7px;")
                                   .arg(selected ? cssColour(AppColors::card) : cssColour(kTabAccents[i]),
                                        selected ? cssColour(kTabAccents[i]) : cssColour(AppColors::onBrand)));
    }
}

// Runs on each store change and works in two parts. The phone button, the list insets and an open
// form are brought up to date every time; the page itself is switched only when the key of gate,
// title and message differs from the last one.
void OrdersScreen::_refreshGate()
{
    const ActiveStoreState &s = _stores.state();
    Gate gate = Gate::orders;
    RetryWidgetOptions retry;
    QPointer<OrdersScreen> self(this);
    // Loading is tested first, so a store list being fetched again covers the orders even while a
    // store is active. After that come no store, then closed, and the orders gate is what remains.
    if (!s.initialized || s.loading) {
        gate = Gate::loading;
    } else if (!s.active) {
        gate = Gate::noStore;
        // Stores listed and none shown: the switch to one of them was refused, the list came.
        if (s.switchRefused || (!s.error && !s.stores.isEmpty())) {
            retry.title = OrdersT::kSwitchFailedTitle;
            retry.message = s.error.value_or(OrdersT::kSwitchRefusedMessage);
        } else {
            // Reached with an error and no refused switch, where the error text is the message, or
            // with an empty list and no error, where the account has no store.
            retry.title = s.error ? OrdersT::kStoresFailedTitle : OrdersT::kNoStoreTitle;
            retry.message = s.error ? *s.error : OrdersT::kNoStoreMessage;
        }
        retry.buttonText = OrdersT::kRefreshStores;
        QPointer<ActiveStoreCubit> stores(&_stores);
        retry.onRetry = [stores] { fireAndForget(refetchStores(stores), QStringLiteral("orders.fetch-stores")); };
    } else if (s.active->isClosed()) {
        gate = Gate::closed;
        retry.title = OrdersT::kStoreClosedTitle;
        // With a known last day the text is put together from prefix, day, month name and suffix;
        // day 12 gives the prefix, "12", a space, the month name and the suffix. Without one the
        // general text for a temporary closure is used.
        if (const std::optional<QDate> through = s.active->closedThroughDay()) {
            const JalaliDate day = JalaliDate::fromGregorian(*through);
            retry.message = OrdersT::kClosedUntilPrefix + QString::number(day.day) + QLatin1Char(' ') + jalaliMonthName(day.month)
                            + OrdersT::kClosedUntilSuffix;
        } else {
            retry.message = OrdersT::kClosedTemporarily;
        }
        retry.buttonText = OrdersT::kOpenStore;
        retry.onRetry = [self] { fireAndForget(_openStore(self), QStringLiteral("orders.open-store")); };
    }
    // Holds everything that differs between retry pages of one gate. If the store closes for
    // another day, the message and so the key change and a new page is built; an unrelated store
    // change keeps the page and its button in place.
    const QString key = QString::number(int(gate)) + QLatin1Char('|') + retry.title + QLatin1Char('|') + retry.message;
    _gate = gate;
    // Must stay ahead of the key comparison: addOrder is not part of the key, so a store that
    // gains or loses it would otherwise keep the old button and insets.
    if (gate == Gate::orders) {
        const bool phone = s.active && s.active->addOrder;
        // The button is 56 px and its margin 20 px, so the end inset is 76 plus the card spacing
        // less the bottom space the list already has, and never below 0. The side inset is 76 plus
        // the spacing. Without the button both are 0.
        _phoneButton->setVisible(phone);
        // At the end of a list its last card scrolls clear of the floating button.
        const int clearance = phone ? kPhoneButtonMargin + _phoneButton->height() + OrderListView::kSpacing - OrderListView::kBottom : 0;
        // Beside it no card runs under it either, so that it covers no card's details
        // wherever the list rests.
        const int side = phone ? kPhoneButtonMargin + _phoneButton->width() + OrderListView::kSpacing : 0;
        for (OrdersTodayTab *tab : _tabs) {
            tab->list()->setEndInset(std::max(0, clearance));
            tab->list()->setLeftInset(side);
        }
        // The active store no longer takes phone orders, so a form still open is closed as not
        // created.
        if (!phone && _phonePage)
            _phoneOrderClosed(false);
    }
    if (key == _gateKey)
        return;
    _gateKey = key;
    if (gate == Gate::loading) {
        _gates->setCurrentWidget(_loadingPage);
    } else if (gate == Gate::orders) {
        _gates->setCurrentWidget(_ordersPage);
        _placePhoneButton();
    } else {
        auto *page = new MyRetryWidget(retry);
        page->setObjectName(gate == Gate::noStore ? QStringLiteral("orders-gate-no-store") : QStringLiteral("orders-gate-closed"));
        // removeWidget takes the page out of the stack but does not delete it. deleteLater waits
        // for the event loop, because the change may have been set off by a click on that very
        // page's button, whose handler is still running.
        if (_retryPage) {
            _gates->removeWidget(_retryPage);
            _retryPage->deleteLater();
        }
        _retryPage = page;
        _gates->addWidget(page);
        _gates->setCurrentWidget(page);
    }
}

// The success path shows nothing itself: the store holder's change signal reaches _followStores,
// which redraws the gate. The screen may be gone after the await, hence the second test of self.
QCoro::Task<void> OrdersScreen::_openStore(QPointer<OrdersScreen> self)
{
    if (!self)
        co_return;
    ActiveStoreCubit *stores = &self->_stores;
    const EmptyResult result = co_await stores->openStore();
    // The holder keeps the closed notice; its reason is worth telling the owner.
    if (self && !result.isSuccess && result.message)
        MySnackBar(self).show(*result.message);
}

// Compares the store id and the switch flag with the remembered ones, so other store changes
// redraw the gate without asking for a new synchronisation. A switch from store 5 to store 7
// counts as a change when the flag goes up, when the id changes and when the flag goes down,
// unless these arrive together.
void OrdersScreen::_followStores()
{
    const ActiveStoreState &s = _stores.state();
    const std::optional<qint64> id = s.active ? std::optional<qint64>(s.active->id) : std::nullopt;
    const bool changed = id != _lastStoreId || s.isSwitchLoading != _lastSwitchLoading;
    _lastStoreId = id;
    _lastSwitchLoading = s.isSwitchLoading;
    if (changed)
        _synchronizeStore();
    _refreshGate();
}

// The second argument is true while there is no active store or a switch is still running, and
// false once a store is settled.
void OrdersScreen::_synchronizeStore()
{
    if (!_cubit)
        return;
    const ActiveStoreState &s = _stores.state();
    _cubit->requestRealtimeRefresh(true, !s.active || s.isSwitchLoading);
}

// Without an active store there is nothing to ask for, so a return to the foreground is then
// ignored.
void OrdersScreen::resumed()
{
    if (_cubit && _stores.state().active)
        _cubit->requestRealtimeRefresh();
}

// Drops events while no store is active and events that name another store. An event without a
// store id passes this filter, and each type below decides what to do with it.
void OrdersScreen::_handleRealtimeEvent(const RealtimeUIEvent &event)
{
    const std::optional<Store> active = _stores.state().active;
    if (!active || !_cubit)
        return;
    const std::optional<qint64> storeId = eventStoreId(event.data);
    if (storeId && *storeId != active->id)
        return;
    switch (event.type) {
    case RealtimeUIEventType::refreshOrders:
        // A refresh that names no store counts only when its reason is "reconnected"; other
        // refreshes without an id are ignored.
        if (!storeId && eventText(event.data, "reason") != QStringLiteral("reconnected"))
            return;
        _cubit->requestRealtimeRefresh();
        return;
    case RealtimeUIEventType::openPendingOrders:
        fireAndForget(_showPendingOrders(QPointer<OrdersScreen>(this)), QStringLiteral("orders.open-pending"));
        return;
    case RealtimeUIEventType::newOrder: {
        // One dialog at a time: further new-order events are dropped while it is open, as its
        // button leads to the list that shows them all.
        if (_newOrderDialogOpen)
            return;
        _newOrderDialogOpen = true;
        QString title = OrdersT::kNewOrderTitle;
        QString message = OrdersT::kNewOrderMessage;
        if (eventText(event.data, "delivery_method") == QStringLiteral("pre_order")) {
            title = OrdersT::kNewPreOrderTitle;
            // The delivery time is placed in the sentence as it came; without one the word for
            // unknown stands in its place.
            message = OrdersT::kPreOrderPrefix + eventText(event.data, "delivery_time").value_or(OrdersT::kUnknown) + OrdersT::kPreOrderSuffix;
        }
        fireAndForget(_newOrder(QPointer<OrdersScreen>(this), title, message), QStringLiteral("orders.new-order"));
        return;
    }
    case RealtimeUIEventType::refreshCategories:
        return;
    }
}

// The tab is switched first so that the user sees the pending list while it loads, and the
// holder's filters are set before the fetch starts.
QCoro::Task<void> OrdersScreen::_showPendingOrders(QPointer<OrdersScreen> self)
{
    if (!self || !self->_cubit)
        co_return;
    self->setCurrentTab(0);
    QPointer<OrdersCubit> cubit = self->_cubit;
    cubit->setFilters(OrderFilterType::today, OrderStatus::pending);
    co_await cubit->fetchTodayPending();
}

QCoro::Task<void> OrdersScreen::_newOrder(QPointer<OrdersScreen> self, QString title, QString message)
{
    // Its destructor lowers the flag however the coroutine ends, by return or by exception.
    // Without that one failure would block all later new-order dialogs. The QPointer covers a
    // screen destroyed while the dialog was open.
    struct ClearFlag {
        QPointer<OrdersScreen> screen;
        ~ClearFlag()
        {
            if (screen)
                screen->_newOrderDialogOpen = false;
        }
    } clearFlag{self};
    ConfirmDialogOptions options;
    options.showCancel = false;
    options.confirmText = OrdersT::kView;
    // The dialog's answer is not read: with only one button, any way of closing it leads on to the
    // pending orders. The flag stays up until their fetch has finished.
    co_await ConfirmDialog::show(self, message, title, options);
    if (!self)
        co_return;
    co_await _showPendingOrders(self);
}

// While the gate shows loading or no store, a back press does nothing. With the phone-order form
// open it is passed to the form, which reports its end through finished.
void OrdersScreen::back()
{
    if (_gate != Gate::closed && _gate != Gate::orders)
        return;
    if (_phonePage) {
        _phonePage->back();
        return;
    }
    const QDateTime now = _options.clock();
    // With the 2000 ms window, presses at 0 and 1500 ms quit, and so does a second one at exactly
    // 2000 ms. A second press at 3000 ms only shows the hint again and starts a new window from
    // there.
    if (!_lastBackPressAt || _lastBackPressAt->msecsTo(now) > _options.exitWindow.count()) {
        _lastBackPressAt = now;
        MySnackBar(this).show(OrdersT::kPressBackAgain);
        return;
    }
    _options.quit();
}

void OrdersScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OrdersScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placePhoneButton();
}

bool OrdersScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _ordersPage && event->type() == QEvent::Resize) {
        // 760 wide, or the page's width less its margins on a narrow window.
        _switcher->setFixedWidth(std::min(760, std::max(200, _ordersPage->width() - 32)));
        _placePhoneButton();
    }
    return QWidget::eventFilter(watched, event);
}

// On a page 700 px high the top edge comes to 700 - 56 - 20 = 624. The button is raised each time
// so that it stays above the list, which shares its parent.
void OrdersScreen::_placePhoneButton()
{
    // 20 px from the left and the bottom edge, whatever the reading direction.
    _phoneButton->move(kPhoneButtonMargin, _ordersPage->height() - _phoneButton->height() - kPhoneButtonMargin);
    _phoneButton->raise();
}

// Repeats the test for addOrder because the method is public and can be called without the button.
// A form already open is kept, so its entries are not lost. The new form gets the id of the store
// active at this moment.
void OrdersScreen::openPhoneOrder()
{
    const std::optional<Store> active = _stores.state().active;
    if (!active || !active->addOrder || _phonePage)
        return;
    _phonePage = new PhoneOrderFormScreen(active->id);
    connect(_phonePage, &PhoneOrderFormScreen::finished, this, &OrdersScreen::_phoneOrderClosed);
    _pages->addWidget(_phonePage);
    _pages->setCurrentWidget(_phonePage);
}

// Called by the form's finished signal and by _refreshGate. The pointer is cleared before anything
// else starts, so a second call returns at once and openPhoneOrder can make a new form.
void OrdersScreen::_phoneOrderClosed(bool created)
{
    if (!_phonePage)
        return;
    _pages->setCurrentWidget(_gates);
    _pages->removeWidget(_phonePage);
    // The form may be the sender of the signal being handled, so it is deleted only once control
    // is back in the event loop.
    _phonePage->deleteLater();
    _phonePage = nullptr;
    if (created)
        fireAndForget(_afterPhoneOrder(QPointer<OrdersScreen>(this)), QStringLiteral("orders.phone-order-created"));
}

// Moves to the accepted tab and fetches its orders, so that the order just entered can appear
// there.
QCoro::Task<void> OrdersScreen::_afterPhoneOrder(QPointer<OrdersScreen> self)
{
    SnackBarOptions options;
    options.icon = AppIcons::icon(QStringLiteral("check_circle"), QColor(Qt::white));
    MySnackBar(self).show(OrdersT::kPhoneOrderCreated, options);
    self->setCurrentTab(1);
    if (QPointer<OrdersCubit> cubit = self->_cubit)
        co_await cubit->fetchTodayAccepted();
}

} // namespace velmora
