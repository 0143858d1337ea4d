// Opening an order's details: the surface that follows the order in today's lists (or
// says it has left them), and the confirm, print and reject actions the cards and the
// details share.

#include "features/orders/view/order_details_surface.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/domain/order_printing.h"
#include "features/orders/view/order_details_footer.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/orders/view/reject_order_bottom_sheet.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace OrdersT = orders_view_texts;

// ---- the live builder ----

LiveOrderBuilder::LiveOrderBuilder(OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _initial(std::move(order))
    , _options(std::move(options))
{
    setObjectName(QStringLiteral("live-order-builder"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // With no parent yet, the first build waits until event() sees one arrive; with one, the
    // content is there as soon as the constructor returns.
    if (parent)
        _build();
    if (_options.trackLiveOrder) {
        // The state also changes for reasons that don't touch this order, such as a new message.
        // Both lists are compared by address with those the last build read, so a list edited in
        // place would go unnoticed: a change has to arrive as a new list object.
        connect(&cubit, &CubitBase::changed, this, [this] {
            if (!_cubit)
                return;
            const OrdersState &s = _cubit->state();
            if (s.pendingOrders.get() == _pending && s.acceptedOrders.get() == _accepted)
                return;
            _scheduleBuild();
        });
    }
    // The holder goes with the orders pages; the surface cannot outlive it.
    connect(&cubit, &QObject::destroyed, this, [this] { ModalSurface::closeWith(this); });
}

// Does the first build for a widget made without a parent, as showOrderDetailsSurface makes it.
// The _builds test keeps a later change of parent from building again here, and the parentWidget
// test ignores being taken out of a parent.
bool LiveOrderBuilder::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange && _builds == 0 && parentWidget())
        _build();
    return QWidget::event(event);
}

// Several changes within one turn of the event loop lead to a single build, because the flag stays
// set until the timer fires. With this widget as the timer's context, nothing runs after it has
// been destroyed.
void LiveOrderBuilder::_scheduleBuild()
{
    // Built once the holder's change has run its course: a confirmation that succeeds closes
    // the surface right after the new status arrives, and the body would be built only to go.
    if (_buildScheduled)
        return;
    _buildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the early return and the build, so a change that arrives from here on can
        // schedule the next one.
        _buildScheduled = false;
        // Looked up when the timer fires, since the surface may have begun to close after the
        // build was scheduled. Content outside a surface is still built.
        const ModalSurface *surface = ModalSurface::of(this);
        if (surface && surface->isClosing())
            return;
        _build();
    });
}

// Leaves either the shell or the missing card in the layout, never both. The shell is kept and
// handed the newer order while the order is found, which is what lets it hold on to the chosen
// minutes and the note's tick; it is deleted only when the order is gone, and an order that comes
// back gets a fresh one.
void LiveOrderBuilder::_build()
{
    ++_builds;
    std::optional<OrderSummary> order;
    if (!_options.trackLiveOrder) {
        order = _initial;
    } else if (_cubit) {
        const OrdersState &s = _cubit->state();
        // Only the addresses are kept, for the comparison in the changed handler; they are not
        // dereferenced, so they don't keep the lists alive.
        _pending = s.pendingOrders.get();
        _accepted = s.acceptedOrders.get();
        // The pending list is searched first, so an order found in both lists is shown as its
        // pending copy. The braces copy the two list handles, which hold the lists for the length
        // of the search.
        for (const OrderList &list : {s.pendingOrders, s.acceptedOrders}) {
            for (const OrderSummary &o : *list)
                if (o.isSameOrder(_initial.id, _initial.source)) {
                    order = o;
                    break;
                }
            // The break above leaves only the inner loop; this one stops the accepted list from
            // replacing a match.
            if (order)
                break;
        }
    }
    if (order) {
        if (_missing) {
            delete _missing;
            _missing = nullptr;
        }
        if (_shell) {
            _shell->setOrder(*order);
        } else {
            _shell = new OrderDetailsShell(*_cubit, *order, _options, this);
            _layout->addWidget(_shell);
        }
        return;
    }
    if (_shell) {
        // An action started from this shell may still be waiting. It holds its context through a
        // QPointer and has looked up the surface beforehand, so it can finish without the shell.
        delete _shell;
        _shell = nullptr;
    }
    // The card's text doesn't depend on the order, so one that is already up stays as it is when
    // the lists change again.
    if (_missing)
        return;
    // Created without a parent; adding it to the layout at the end makes this widget its owner.
    _missing = new QWidget;
    _missing->setObjectName(QStringLiteral("missing-order-surface"));
    _missing->setAttribute(Qt::WA_StyledBackground);
    _missing->setStyleSheet(QStringLiteral("QWidget#missing-order-surface { background: %1; }").arg(cssColour(OrderPalette::detailsBackground)));
    auto *outer = new QVBoxLayout(_missing);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->addStretch(1);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("missing-order-card"));
    card->setMaximumWidth(390);
    card->setStyleSheet(QStringLiteral("QFrame#missing-order-card { background: %1; border: 1px solid %2; border-radius: 20px; }")
                            .arg(cssColour(AppColors::card), cssColour(AppColors::border)));
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(24, 26, 24, 24);
    c->setSpacing(12);
    c->addWidget(orderIconTile(QStringLiteral("order/receipt"), AppColors::brand, 56, 28), 0, Qt::AlignHCenter);
    QLabel *title = orderText(OrdersT::kMissingTitle, 17, QFont::DemiBold, AppColors::textPrimary);
    title->setAlignment(Qt::AlignCenter);
    c->addWidget(title);
    QLabel *text = orderText(OrdersT::kMissingMessage, 13, QFont::Normal, AppColors::description, true);
    text->setAlignment(Qt::AlignCenter);
    c->addWidget(text);
    auto *back = new QPushButton(OrdersT::kBackToOrders);
    back->setObjectName(QStringLiteral("close-missing-order"));
    back->setMinimumHeight(48);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(orderButtonSheet(AppColors::brand, AppColors::onBrand, AppColors::brand));
    connect(back, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    c->addWidget(back);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    _layout->addWidget(_missing);
}

// ---- opening and the card's actions ----

QCoro::Task<void> showOrderDetailsSurface(QWidget *context, OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options)
{
    // Having no parent, the content builds nothing here; its first build comes when it is given
    // one.
    auto *content = new LiveOrderBuilder(cubit, std::move(order), std::move(options));
    ModalOptions modal;
    modal.form = ModalForm::adaptive;
    modal.wideForm = ModalForm::sidePanel;
    modal.wideBreakpoint = 900;
    modal.barrierOpacity = 0.28;
    modal.sheetMaxHeightFactor = 0.92;
    modal.sheetFullHeight = true;
    modal.sheetRadius = 26;
    modal.sidePanelMinWidth = 640;
    modal.sidePanelMaxWidth = 760;
    modal.sidePanelRadius = 28;
    modal.openDurationMs = 260;
    modal.hostsSnackBars = true;
    modal.showAfterATurn = true;
    modal.backdropPicture = true;
    modal.objectName = QStringLiteral("order-details-surface");
    ModalSurface *surface = ModalSurface::open(context, content, modal);
    if (!surface)
        co_return;
    surface->setAccessibleName(OrdersT::kCloseDetailsLabel);
    // The caller's await lasts until the surface delivers its result, or ends at once above if no
    // surface was opened.
    co_await surface->result();
}

namespace {

// Asks the registry at each call, so a printer registered or removed later is noticed. Null means
// there is no printing, and each caller tests for it.
OrderPrinting *printer()
{
    return sl.isRegistered<OrderPrinting>() ? &sl.get<OrderPrinting>() : nullptr;
}

// Shows the message the holder left in its state, or the general text when it left none or no
// longer exists.
void showFailure(QWidget *context, const QPointer<OrdersCubit> &cubit)
{
    const std::optional<QString> message = cubit ? cubit->state().uiMessage : std::nullopt;
    MySnackBar(context).show(message.value_or(OrdersT::kSomethingWentWrong));
}

// Confirms; the order as now confirmed, or none (after the message) when the holder refused.
// What is printed next must carry the minutes just sent, not those the order came with; an
// order the platform delivers keeps the time the platform gave it.
QCoro::Task<std::optional<OrderSummary>> confirm(QPointer<QWidget> context, QPointer<OrdersCubit> cubit,
                                                 OrderSummary order, int minutes)
{
    if (!cubit)
        co_return std::nullopt;
    // For a choice of 25 minutes, an order the shop delivers itself sends 25 and the returned copy
    // carries 25. With platform delivery nothing is sent, and copyWith gets no minutes either.
    const std::optional<int> sent = order.isDeliveryByPlatform ? std::nullopt : std::optional<int>(minutes);
    const bool ok = co_await cubit->orderStatus(OrderAction::confirm, order.id, order.source, sent);
    if (!ok) {
        // The details may have been closed or replaced during the request; then there is nowhere
        // to show the message.
        if (context)
            showFailure(context, cubit);
        co_return std::nullopt;
    }
    co_return order.copyWith(OrderStatus::accepted, std::nullopt, std::nullopt,
                             sent ? std::optional<qint64>(*sent) : std::nullopt);
}

// The surface that shows `context`: a success closes it even when the content that
// asked has been replaced meanwhile (a rejected order leaves today's lists at once).
void closeSurface(const QPointer<ModalSurface> &surface)
{
    if (surface && !surface->isClosing())
        surface->done();
}

// Confirms, starts the automatic print if it is switched on, and closes the surface without
// waiting for the printer. A refused confirmation leaves the surface open.
QCoro::Task<void> accept(QPointer<QWidget> context, QPointer<OrdersCubit> cubit, OrderSummary order, int minutes)
{
    // Found before the first await, because the context may be deleted while the request runs and
    // could then no longer lead to its surface.
    QPointer<ModalSurface> surface(ModalSurface::of(context));
    const std::optional<OrderSummary> confirmed = co_await confirm(context, cubit, order, minutes);
    if (!confirmed)
        co_return;
    if (OrderPrinting *p = printer(); p && p->autoPrint())
        fireAndForget(p->printOrder(*confirmed, false), QStringLiteral("orders.auto-print"));
    closeSurface(surface);
}

// Confirms first if that is still needed, then waits for the print before closing. Unlike accept,
// it prints whatever the automatic setting says.
QCoro::Task<void> acceptAndPrint(QPointer<QWidget> context, QPointer<OrdersCubit> cubit, OrderSummary order, int minutes)
{
    QPointer<ModalSurface> surface(ModalSurface::of(context));
    // An order can have the accepted status and still lack the seller's confirmation; it is
    // confirmed here too. One that has the confirmation, or any other status, goes straight to the
    // printer.
    const bool undecided = !order.sellerConfirmedAt && (order.status == OrderStatus::pending || order.status == OrderStatus::accepted);
    if (undecided) {
        const std::optional<OrderSummary> confirmed = co_await confirm(context, cubit, order, minutes);
        if (!confirmed)
            co_return;
        // The print below must use the confirmed copy, which carries the minutes just sent.
        order = *confirmed;
    }
    // By now the order is confirmed, so a print that throws is only logged and the surface closes
    // all the same.
    try {
        if (OrderPrinting *p = printer())
            co_await p->printOrder(order, false);
    } catch (const std::exception &e) {
        qWarning("printing the order failed: %s", e.what());
    }
    closeSurface(surface);
}

// Neither confirms nor closes anything. Without a printer it ends at once, and an exception from
// the printer passes on to whoever awaits the task.
QCoro::Task<void> printPdf(OrderSummary order)
{
    if (OrderPrinting *p = printer())
        co_await p->printOrder(order, true);
}

QCoro::Task<void> reject(QPointer<QWidget> context, QPointer<OrdersCubit> cubit, OrderSummary order)
{
    if (!context)
        co_return;
    // Looked up before the sheet opens, for the same reason as in accept: rejecting can take the
    // context away.
    QPointer<ModalSurface> surface(ModalSurface::of(context));
    const std::optional<RejectReason> reason = co_await RejectOrderBottomSheet::show(context);
    if (!reason || !cubit || !surface || surface->isClosing())
        co_return;
    const bool ok = co_await cubit->orderStatus(OrderAction::reject, order.id, order.source, std::nullopt, reason);
    if (ok)
        closeSurface(surface);
    else if (context)
        showFailure(context, cubit);
}

} // namespace

// The actions hold the cubit weakly, so they may outlive it. The lambdas are plain functions that
// pass their captures on as coroutine parameters; were they coroutines themselves, their captures
// would have to outlive every suspension.
OrderDetailsActions orderCardActions(OrdersCubit &cubit, bool printingAvailable)
{
    QPointer<OrdersCubit> holder(&cubit);
    OrderDetailsActions actions;
    actions.onAccept = [holder](QWidget *context, OrderSummary order, int minutes) {
        return accept(QPointer<QWidget>(context), holder, std::move(order), minutes);
    };
    actions.onReject = [holder](QWidget *context, OrderSummary order) {
        return reject(QPointer<QWidget>(context), holder, std::move(order));
    };
    // Without printing these two stay empty functions, which must be tested before they are
    // called.
    if (printingAvailable) {
        actions.onAcceptAndPrint = [holder](QWidget *context, OrderSummary order, int minutes) {
            return acceptAndPrint(QPointer<QWidget>(context), holder, std::move(order), minutes);
        };
        actions.onPrintPdf = [](QWidget *, OrderSummary order) { return printPdf(std::move(order)); };
    }
    return actions;
}

// Today's filter gives both actions and tracking, the history gives neither, and any other filter
// gives tracking alone. This is no coroutine itself: it fills the options and hands back the
// surface's task.
QCoro::Task<void> openOrderDetails(QWidget *context, OrdersCubit &cubit, OrderSummary order, OrderFilterType filterType)
{
    OrderDetailsOptions options;
    OrderPrinting *p = printer();
    options.printingAvailable = p != nullptr;
    // Read once, for how the details look; accept asks the printer again when the order is
    // confirmed.
    options.autoPrint = p && p->autoPrint();
    options.showActions = filterType == OrderFilterType::today;
    options.trackLiveOrder = filterType != OrderFilterType::history;
    options.actions = orderCardActions(cubit, options.printingAvailable);
    return showOrderDetailsSurface(context, cubit, std::move(order), std::move(options));
}

} // namespace velmora
