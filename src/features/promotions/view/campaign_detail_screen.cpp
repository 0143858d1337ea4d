/*
 * Shows one campaign invitation with its products and lets the owner answer for a product, decline
 * the whole or propose another product. The cubit's state drives the display: its change signal
 * and a one-second clock both lead to _render, which picks the loading, error or content page and
 * fills the header and the grid. Clicks go the other way: a slot starts a coroutine that asks in a
 * dialog and then calls the cubit, whose new state returns through the same signal. Screen and
 * cubit may be gone after a wait, so the coroutines check their pointers before going on.
 * Deadlines are judged by the cubit's server time.
 */
#include "features/promotions/view/campaign_detail_screen.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_invitation_dialog.h"
#include "features/promotions/view/campaign_proposal_dialog.h"
#include "features/promotions/view/campaign_widgets.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/pull_to_refresh.h"
#include "core/utils/money.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace campaign_texts;

namespace {

// The values are indexes into the stacked widget, so they must match the order in which the
// constructor adds the three pages.
enum Page { loadingPage = 0, errorPage = 1, contentPage = 2 };

QProgressBar *thinProgress()
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("campaign-progress"));
    // Equal ends make Qt show a busy bar that moves without a percentage, as the length of a
    // request is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
                           .arg(promotionRgba(kCampaignBrand, 0.15), promotionHex(kCampaignBrand)));
    return bar;
}

// Builds what the owner agrees to before accepting: both shares of the discount, the stock, the
// highest possible cost and the dates. The widget has no parent yet; _runAction hands it to the
// dialog.
QWidget *acceptSummary(const CampaignProduct &item, const CampaignInvitation &invitation)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // Each share has two lines, the percentage and then the amount per product, parted by the line
    // break inside the value.
    l->addWidget(campaignFacts(
        {{factYourShare, campaignNumber(item.storeFundedPercentage) + percentOfBase + QLatin1Char('\n')
                             + campaignMoney(item.storeDiscount()) + perProductSuffix},
         {factPlatformShare, campaignNumber(item.platformFundedPercentage) + percentOfBase + QLatin1Char('\n')
                                 + campaignMoney(item.platformDiscount()) + perProductSuffix},
         {factStock, campaignNumber(item.stockLimit) + unitSuffix}}));
    auto *info = new QWidget;
    auto *il = new QVBoxLayout(info);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(4);
    il->addWidget(campaignText(costCeiling, true, 12));
    // The ceiling is the store's share for the whole stock: 50 units at 12,000 each give 600,000.
    // It goes through saturatingMultiply because a plain product of two large amounts could
    // overflow, which C++ leaves undefined for signed numbers.
    QLabel *ceiling = campaignText(campaignMoney(saturatingMultiply(item.stockLimit, item.storeDiscount())), false, 18, true);
    ceiling->setObjectName(QStringLiteral("campaign-accept-ceiling"));
    il->addWidget(ceiling);
    il->addWidget(campaignText(basedOnSalesPrefix + campaignNumber(item.stockLimit) + basedOnSalesMiddle
                                   + campaignMoney(item.storeDiscount()) + basedOnSalesSuffix,
                               false, 12));
    il->addWidget(campaignText(beforeFees, true, 12));
    l->addWidget(campaignInfoPanel(info));
    l->addWidget(campaignText(rangePrefix + campaignDate(invitation.startsAt) + rangeJoin + campaignDate(invitation.endsAt),
                              true, 12));
    return w;
}

} // namespace

// Builds every part once; later changes go through _render. The refresh button has to exist before
// the pull gesture is connected to it, and the first _render comes last because it touches the
// title, the pages, the header slot and the grid.
CampaignDetailScreen::CampaignDetailScreen(CampaignCubit &cubit, AppRouter *router, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _router(router)
{
    setObjectName(QStringLiteral("campaign-detail-screen"));
    // Child widgets inherit the direction, so the rows below are filled in reading order and
    // appear from right to left.
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("campaign-detail-app-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(bar, [] {
        return QStringLiteral("#campaign-detail-app-bar { background: %1; border-bottom: 1px solid %2; }")
            .arg(promotionHex(AppColors::appBar), promotionHex(AppColors::border));
    });
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("campaign-detail-back"));
    setPlainToolTip(back, backTooltip);
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::icon));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    // Goes to the campaign list by its route, not back through a history, so it works however the
    // screen was opened. Without a router the button does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (_router)
            _router->go(QStringLiteral("/promotions/campaigns"));
    });
    barRow->addWidget(back);
    _title = campaignText(titleInvitation, false, 16, true);
    _title->setObjectName(QStringLiteral("campaign-detail-title"));
    barRow->addWidget(_title, 1);
    _refresh = new QToolButton;
    _refresh->setObjectName(QStringLiteral("campaign-detail-refresh"));
    setPlainToolTip(_refresh, refreshTooltip);
    _refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::icon));
    _refresh->setIconSize(QSize(22, 22));
    _refresh->setAutoRaise(true);
    // The load runs on without being waited for; its outcome arrives as a state change, and
    // _render disables the button while the cubit is busy.
    connect(_refresh, &QToolButton::clicked, this, [this] {
        if (_cubit)
            fireAndForget(_cubit->load(), QStringLiteral("campaigns.detail-refresh"));
    });
    barRow->addWidget(_refresh);
    outer->addWidget(bar);

    _stack = new QStackedWidget;
    // Loading
    auto *loading = new QWidget;
    auto *ll = new QVBoxLayout(loading);
    auto *ring = new CircularProgress;
    ring->setObjectName(QStringLiteral("campaign-detail-loading"));
    ll->addWidget(ring, 0, Qt::AlignCenter);
    _stack->addWidget(loading);
    // Error
    auto *error = new QWidget;
    auto *el = new QVBoxLayout(error);
    el->addStretch(1);
    _errorText = campaignText(detailUnavailable, false, 14);
    _errorText->setObjectName(QStringLiteral("campaign-detail-error"));
    _errorText->setAlignment(Qt::AlignCenter);
    el->addWidget(_errorText);
    auto *retryButton = new QPushButton(retry);
    retryButton->setObjectName(QStringLiteral("campaign-detail-retry"));
    retryButton->setFlat(true);
    AppButtonStyles::apply(retryButton, AppButtonStyles::text);
    connect(retryButton, &QPushButton::clicked, this, [this] {
        if (_cubit)
            fireAndForget(_cubit->load(), QStringLiteral("campaigns.detail-retry"));
    });
    el->addWidget(retryButton, 0, Qt::AlignHCenter);
    el->addStretch(1);
    _stack->addWidget(error);
    // Content: at most 1,100 wide and centred.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("campaign-detail-scroll"));
    // Lets the page take the width of the view, which the content needs since the horizontal bar
    // is off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(16, 16, 16, 24);
    auto *content = new QWidget;
    // In a view 1,400 wide the margins leave 1,368; the content stops at 1,100 and the layout
    // splits the other 268 evenly between both sides.
    content->setMaximumWidth(1100);
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(16);
    _progress = thinProgress();
    cl->addWidget(_progress);
    // An empty layout that keeps the header's place between the progress bar and the panel, so
    // that _renderHeader can replace the header without knowing its position.
    _headerSlot = new QVBoxLayout;
    cl->addLayout(_headerSlot);
    _emptyPanel = campaignPanel(campaignText(noItemsPanel, true, 13));
    _emptyPanel->setObjectName(QStringLiteral("campaign-detail-empty"));
    cl->addWidget(_emptyPanel);
    // The grid keeps a plain function, which Qt does not disconnect when the screen dies as it
    // does a signal, so the function checks the pointer itself.
    QPointer<CampaignDetailScreen> self(this);
    _grid = new CampaignProductGrid([self](const CampaignProduct &item, const QString &action) {
        if (self)
            self->_action(item, action);
    });
    cl->addWidget(_grid);
    cl->addStretch(1);
    pageRow->addWidget(content, 1);
    scroll->setWidget(page);
    // A pull does what the refresh button does, and nothing while that button is disabled.
    connect(new PullToRefresh(scroll), &PullToRefresh::triggered, _refresh, &QToolButton::click);
    _stack->addWidget(scroll);
    outer->addWidget(_stack, 1);

    connect(&cubit, &CubitBase::changed, this, &CampaignDetailScreen::_onState);
    // The invitation may have changed while the application was in the background, so coming back
    // to it loads again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && _cubit)
            fireAndForget(_cubit->load(), QStringLiteral("campaigns.detail-resumed"));
    });
    // Deadlines pass without any change in the cubit, so the screen looks at the time once a
    // second.
    _clock.setInterval(1000);
    connect(&_clock, &QTimer::timeout, this, &CampaignDetailScreen::tick);
    _clock.start();
    // A message already in the state counts as seen; otherwise the next state change would show an
    // old message as if it were new.
    _lastMessage = cubit.state().message;
    // The signal reports changes only, so the state the cubit already has is drawn here.
    _render();
}

CampaignDetailScreen::~CampaignDetailScreen()
{
    _clock.stop();
}

// click() does nothing on a disabled button, so F5 obeys the same limit as the button. Other keys
// go on to the base class.
void CampaignDetailScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        _refresh->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The loading and error pages do not depend on the time, so nothing is drawn again without a
// detail.
void CampaignDetailScreen::tick()
{
    if (_cubit && _cubit->state().detail)
        _render();
}

// A message shows when it differs from the one before. The same text in two states running shows
// once; with a state without a message in between it shows again, because the empty value is
// remembered too.
void CampaignDetailScreen::_onState()
{
    if (!_cubit)
        return;
    const std::optional<QString> &message = _cubit->state().message;
    if (message && message != _lastMessage)
        MySnackBar(this).show(*message);
    _lastMessage = message;
    _render();
}

// Safe to call as often as the clock does: it sets the same widgets from the current state and
// builds no page anew. With a detail present, a running load keeps the content on view and shows
// the thin bar instead of the loading page.
void CampaignDetailScreen::_render()
{
    if (!_cubit)
        return;
    const CampaignState &s = _cubit->state();
    _refresh->setEnabled(!s.busy);
    _title->setText(s.detail && s.detail->isSellerRequest ? titleOwnRequest : titleInvitation);
    if (!s.detail) {
        _stack->setCurrentIndex(s.loading ? loadingPage : errorPage);
        _errorText->setText(s.error.value_or(detailUnavailable));
        _headerRules = HeaderRules{};
        return;
    }
    _stack->setCurrentIndex(contentPage);
    const CampaignInvitation &invitation = *s.detail;
    const QDateTime now = _cubit->serverNow();
    const bool disabled = s.busy || s.loading;
    _progress->setVisible(disabled);
    _renderHeader();
    _emptyPanel->setVisible(invitation.items.isEmpty());
    _grid->setVisible(!invitation.items.isEmpty());
    _grid->show(invitation, now, disabled);
}

// Expects a detail, which _render has checked. It ends in one of three ways: nothing when the
// rules are the same, a change of the present buttons when they only go or switch state, or a new
// header.
void CampaignDetailScreen::_renderHeader()
{
    const CampaignState &s = _cubit->state();
    const CampaignInvitation &invitation = *s.detail;
    const QDateTime now = _cubit->serverNow();
    HeaderRules rules;
    rules.items = int(invitation.items.size());
    rules.canAdd = invitation.canAddAt(now);
    // An invitation with an agreement cannot be declined as a whole, even while answers are still
    // open.
    rules.canDecline = invitation.canRespondAt(now) && !invitation.hasAgreement();
    rules.disabled = s.busy || s.loading;
    rules.sellerRequest = invitation.isSellerRequest;
    if (rules == _headerRules && _header)
        return;
    // Buttons that only go (the deadline passed) or change their state go in place: a new
    // header shown in a shown page lays the whole page out again, cards and all.
    const bool grows = (rules.canAdd && !_headerRules.canAdd) || (rules.canDecline && !_headerRules.canDecline);
    // With 3 products before and after, a passed deadline takes the buttons out here. Going from 3
    // to 4 products needs a new header, as the count is handed to it when it is built.
    if (_header && !grows && rules.items == _headerRules.items && rules.sellerRequest == _headerRules.sellerRequest) {
        // Found before the loop, because the loop may clear both pointers and the row could not be
        // reached after that.
        QWidget *row = _addButton ? _addButton->parentWidget() : _declineButton ? _declineButton->parentWidget() : nullptr;
        // The pairs hold the addresses of the members, so that the loop can set the member itself
        // to null and not a copy.
        for (auto [button, keep] : {std::pair{&_addButton, rules.canAdd}, std::pair{&_declineButton, rules.canDecline}}) {
            if (!*button)
                continue;
            if (keep) {
                (*button)->setEnabled(!rules.disabled);
                continue;
            }
            // Hidden and renamed at once, deleted later: it may be what is being clicked.
            (*button)->hide();
            (*button)->setObjectName(QString());
            (*button)->deleteLater();
            *button = nullptr;
        }
        // With both buttons gone the row that held them would still take up room.
        if (row && !_addButton && !_declineButton)
            row->hide();
        _headerRules = rules;
        return;
    }
    _headerRules = rules;
    // Taken out of the page at once but deleted later, since this may run while one of its buttons
    // is still handling a click.
    if (_header) {
        _header->hide();
        _header->setParent(nullptr);
        _header->deleteLater();
    }
    QList<QWidget *> actions;
    // The old buttons go with the old header. Cleared here, a button that is not built again stays
    // null, which the in-place branch relies on.
    _addButton = nullptr;
    _declineButton = nullptr;
    if (rules.canAdd) {
        auto *add = new QPushButton(AppIcons::icon(QStringLiteral("add"), QColor(Qt::white)), addProduct);
        add->setObjectName(QStringLiteral("campaign-add-product"));
        campaignHeaderButtonStyle(add);
        add->setEnabled(!rules.disabled);
        connect(add, &QPushButton::clicked, this, &CampaignDetailScreen::_add);
        actions.append(add);
        _addButton = add;
    }
    if (rules.canDecline) {
        auto *decline = new QPushButton(AppIcons::icon(QStringLiteral("close"), AppColors::error),
                                        rules.sellerRequest ? cancelRequest : declineInvitation);
        decline->setObjectName(QStringLiteral("campaign-decline-invitation"));
        campaignHeaderButtonStyle(decline, true);
        decline->setEnabled(!rules.disabled);
        connect(decline, &QPushButton::clicked, this, &CampaignDetailScreen::_decline);
        actions.append(decline);
        _declineButton = decline;
    }
    _header = campaignProductsHeader(rules.items, actions);
    _headerSlot->addWidget(_header);
}

// Lets one question be open at a time and drops further clicks instead of queueing them. The
// checks also cover _runAction, which reads the cubit and its detail without asking again; a QCoro
// task starts at once, so nothing can change in between.
void CampaignDetailScreen::_action(const CampaignProduct &item, const QString &action)
{
    if (_inProgress || !_cubit || !_cubit->state().detail || _cubit->state().busy)
        return;
    fireAndForget(_runAction(this, item, action), QStringLiteral("campaigns.detail-action"));
}

// The arguments are taken by value because the coroutine outlives the call that started it, and
// references to the grid's data could dangle while the dialog is open.
QCoro::Task<void> CampaignDetailScreen::_runAction(QPointer<CampaignDetailScreen> self, CampaignProduct item,
                                                   QString action)
{
    self->_inProgress = true;
    // Clears the flag on every way out, an early co_return included. It goes through a QPointer
    // because the screen may be deleted before the coroutine ends.
    struct Clear {
        QPointer<CampaignDetailScreen> s;
        ~Clear()
        {
            if (s)
                s->_inProgress = false;
        }
    } clear{self};
    const CampaignInvitation invitation = *self->_cubit->state().detail;
    std::optional<bool> yes;
    // Only "accept" and "reject" are compared; whatever else arrives is asked about as a
    // withdrawal, and the action is passed on to the cubit unchanged.
    if (action == QLatin1String("accept")) {
        QWidget *summary = acceptSummary(item, invitation);
        yes = co_await CampaignResponseDialog::show(self, acceptTitlePrefix + item.productName, summary, accept, false);
    } else if (action == QLatin1String("reject")) {
        yes = co_await CampaignResponseDialog::show(self, rejectTitle, item.productName + rejectBodySuffix, recordDecision, true);
    } else {
        yes = co_await CampaignResponseDialog::show(self, withdrawTitle,
                                                    withdrawBodyPrefix + item.productName + withdrawBodySuffix,
                                                    recordDecision, true);
    }
    // A dialog that ends without an answer counts as a no. The pointers are tested again because
    // the wait may have outlived the screen or the cubit.
    if (!self || !yes.value_or(false) || !self->_cubit)
        co_return;
    co_await self->_cubit->respond(item, action);
}

void CampaignDetailScreen::_decline()
{
    fireAndForget(_runDecline(this), QStringLiteral("campaigns.detail-decline"));
}

// The same step ends two things: a seller's own request is cancelled, an invitation is declined.
// The kind is read before the wait and decides the title, the body and the button; the call to the
// cubit is the same for both.
QCoro::Task<void> CampaignDetailScreen::_runDecline(QPointer<CampaignDetailScreen> self)
{
    if (!self->_cubit || !self->_cubit->state().detail)
        co_return;
    const bool seller = self->_cubit->state().detail->isSellerRequest;
    const QString title = seller ? cancelRequestTitle : declineTitle;
    const QString body = seller ? cancelRequestBody : declineBody;
    const QString confirm = seller ? cancelRequest : declineConfirm;
    const std::optional<bool> yes = co_await CampaignResponseDialog::show(self, title, body, confirm, true);
    if (!self || !yes.value_or(false) || !self->_cubit)
        co_return;
    co_await self->_cubit->decline();
}

// The time is checked again at the click, as the button on view can be up to about a second older
// than the deadline.
void CampaignDetailScreen::_add()
{
    if (_inProgress || !_cubit || !_cubit->state().detail || _cubit->state().busy
        || !_cubit->state().detail->canAddAt(_cubit->serverNow()))
        return;
    fireAndForget(_runAdd(this), QStringLiteral("campaigns.detail-add"));
}

// Loads the products, leaves out those already in the invitation, asks for a proposal and sends
// it. Each wait is followed by a check that the screen and the cubit still exist. It relies on
// _add for a cubit with a detail at the start.
QCoro::Task<void> CampaignDetailScreen::_runAdd(QPointer<CampaignDetailScreen> self)
{
    self->_inProgress = true;
    struct Clear {
        QPointer<CampaignDetailScreen> s;
        ~Clear()
        {
            if (s)
                s->_inProgress = false;
        }
    } clear{self};
    // A pointer of its own, so that the cubit can be tested after a wait without going through the
    // screen.
    QPointer<CampaignCubit> cubit = self->_cubit;
    // A copy, because the state may be replaced during the load and its id is compared afterwards.
    const CampaignInvitation invitation = *cubit->state().detail;
    const bool loaded = co_await cubit->loadProducts();
    if (!loaded || !self || !cubit)
        co_return;
    const CampaignState &s = cubit->state();
    // While the products loaded, another invitation or another store may have become current; the
    // list would then belong to something else, so the flow ends without a word.
    if (!s.detail || s.detail->id != invitation.id || s.storeId != s.detail->storeId)
        co_return;
    // With products 1, 2 and 3 in the store and 2 already in the invitation, 1 and 3 are offered.
    QList<ProductMinimalEntity> left;
    for (const ProductMinimalEntity &p : s.products)
        if (std::none_of(s.detail->items.begin(), s.detail->items.end(),
                         [&](const CampaignProduct &item) { return item.productId == p.id; }))
            left.append(p);
    // With nothing left to choose, a short notice takes the place of a dialog with an empty list.
    if (left.isEmpty()) {
        SnackBarOptions info;
        info.icon = AppIcons::icon(QStringLiteral("info"), QColor(Qt::white));
        MySnackBar(self).show(noOtherProduct, info);
        co_return;
    }
    CampaignProposalOptions options;
    // Taken from the state as it is after the load and not from the copy made before it, so it
    // agrees with the items the list was filtered by.
    options.invitation = *s.detail;
    options.products = left;
    const std::optional<Json> body = co_await CampaignProposalDialog::ask(self, options);
    // No body means there is nothing to send; a body is passed to the cubit just as the dialog
    // returned it.
    if (!body || !self || !cubit)
        co_return;
    co_await cubit->addProduct(*body);
}

} // namespace velmora
