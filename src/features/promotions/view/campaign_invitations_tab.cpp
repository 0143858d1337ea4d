/*
 * Shows the store's campaign invitations as cards on one page and a panel for requesting
 * participation on another, with a switcher between them. The widgets are built once, and each
 * change of the cubit then runs a render that sets visibility, rebuilds the cards and replaces the
 * panel when the store differs. Buttons, pulling down and F5 only start loads; what they bring
 * comes back through the cubit's state. Opening an invitation is left to the callback given at
 * construction. A full reload covers both pages and shares one flag that blocks a second reload
 * meanwhile.
 */
#include "features/promotions/view/campaign_invitations_tab.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_request_dialog.h"
#include "features/promotions/view/campaign_widgets.h"
#include "features/promotions/view/promotion_card.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/progress_button.h"
#include "ui/widgets/pull_to_refresh.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace campaign_texts;

namespace {

// A centred column in a scroll area; the caller fills the column.
QScrollArea *pageWith(QWidget *column, const QString &name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(16, 16, 16, 24);
    // The column has the only stretch factor, so it takes the full width until it reaches its
    // maximum; what is left then goes to the two spacers in equal parts and centres it.
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);
    scroll->setWidget(page);
    return scroll;
}

} // namespace

// Builds both pages in full, whatever the state is, because _render touches their widgets without
// checking that they exist. The callback receives the id of the invitation to open.
CampaignInvitationsTab::CampaignInvitationsTab(CampaignCubit &cubit, std::function<void(qint64)> onOpen, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("campaign-invitations-tab"));
    setLayoutDirection(Qt::RightToLeft);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The order of adding matters: _render picks index 0 for the loading ring and 1 for the tabs.
    _outer = new QStackedWidget;
    l->addWidget(_outer);

    auto *loading = new QWidget;
    auto *ll = new QVBoxLayout(loading);
    auto *ring = new CircularProgress;
    ring->setObjectName(QStringLiteral("campaign-invitations-loading"));
    ll->addWidget(ring, 0, Qt::AlignCenter);
    _outer->addWidget(loading);

    auto *tabs = new QWidget;
    auto *tl = new QVBoxLayout(tabs);
    tl->setContentsMargins(0, 12, 0, 0);
    tl->setSpacing(0);
    _switcher = new AppTabSwitcher({tabInvitations, tabActive});
    _switcher->setObjectName(QStringLiteral("campaign-tab-switcher"));
    _switcher->setMaximumWidth(760);
    tl->addWidget(_switcher, 0, Qt::AlignHCenter);
    _pages = new QStackedWidget;
    tl->addWidget(_pages, 1);
    // The switcher's index is used directly as the page index, so the pages must be added in the
    // order of its labels: invitations first, open campaigns second.
    connect(_switcher, &AppTabSwitcher::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    _outer->addWidget(tabs);

    // Invitations page.
    auto *inbox = new QWidget;
    auto *il = new QVBoxLayout(inbox);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(14);
    il->addWidget(campaignSectionHeader(inboxTitle, inboxText, QStringLiteral("mark_email_unread"), false));
    auto *errorContent = new QWidget;
    auto *el = new QVBoxLayout(errorContent);
    el->setContentsMargins(0, 0, 0, 0);
    _errorText = campaignText(QString(), false, 13);
    _errorText->setObjectName(QStringLiteral("campaign-invitations-error"));
    el->addWidget(_errorText);
    auto *retryButton = new QPushButton(retry);
    retryButton->setObjectName(QStringLiteral("campaign-invitations-retry"));
    retryButton->setFlat(true);
    AppButtonStyles::apply(retryButton, AppButtonStyles::text);
    connect(retryButton, &QPushButton::clicked, this, [this] {
        if (_cubit)
            fireAndForget(_cubit->load(), QStringLiteral("campaigns.list-retry"));
    });
    el->addWidget(retryButton, 0, Qt::AlignLeading);
    _errorPanel = campaignPanel(errorContent);
    il->addWidget(_errorPanel);
    _empty = campaignInvitationsEmptyState([this] {
        if (_cubit)
            fireAndForget(_cubit->load(), QStringLiteral("campaigns.list-refresh"));
    });
    il->addWidget(_empty, 0, Qt::AlignHCenter);
    _grid = new PromotionCardGrid;
    _grid->setObjectName(QStringLiteral("campaign-invitation-grid"));
    il->addWidget(_grid);
    _more = new ProgressButton(moreInvitations, QColor::fromRgba(kCampaignBrand), 18);
    _more->setObjectName(QStringLiteral("campaign-more-invitations"));
    _more->ring()->setObjectName(QStringLiteral("campaign-more-invitations-progress"));
    campaignOutlinedStyle(_more, kCampaignBrand);
    connect(_more, &QPushButton::clicked, this, [this] {
        // The true argument is what sets this call apart from the plain load of the retry and
        // refresh buttons; it asks for more of the list.
        if (_cubit)
            fireAndForget(_cubit->load(true), QStringLiteral("campaigns.list-more"));
    });
    il->addWidget(_more, 0, Qt::AlignHCenter);
    il->addStretch(1);
    // Columns listed here get their maximum width from _applyWidth; one left out would stretch
    // over the whole window.
    _columns << inbox;
    QScrollArea *inboxPage = pageWith(inbox, QStringLiteral("campaign-invitations-scroll"));
    connect(new PullToRefresh(inboxPage), &PullToRefresh::triggered, this, &CampaignInvitationsTab::_reload);
    _addRefreshIndicator(inboxPage, QStringLiteral("campaign-invitations-refreshing"));
    _pages->addWidget(inboxPage);

    // Open campaigns page.
    auto *active = new QWidget;
    _panelSlot = new QVBoxLayout(active);
    _panelSlot->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last and keeps the panel at the top, as _render inserts the panel at
    // position 0 above it.
    _panelSlot->addStretch(1);
    _columns << active;
    QScrollArea *activePage = pageWith(active, QStringLiteral("campaign-active-scroll"));
    connect(new PullToRefresh(activePage), &PullToRefresh::triggered, this, &CampaignInvitationsTab::_reload);
    _addRefreshIndicator(activePage, QStringLiteral("campaign-active-refreshing"));
    _pages->addWidget(activePage);

    // Connected first and then drawn once by hand, since the cubit may already hold a state for
    // which no further signal comes.
    connect(&cubit, &CubitBase::changed, this, &CampaignInvitationsTab::_render);
    _render();
}

void CampaignInvitationsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyWidth();
}

void CampaignInvitationsTab::keyPressEvent(QKeyEvent *event)
{
    // F5 is used up here, while other keys go on to the base class and from there to the parent.
    if (event->key() == Qt::Key_F5) {
        _reload();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CampaignInvitationsTab::_reload()
{
    // A pull on either page and F5 end up here, and a second one during a running reload is
    // dropped.
    if (_refreshing || !_cubit)
        return;
    fireAndForget(_runReload(QPointer<CampaignInvitationsTab>(this)), QStringLiteral("campaigns.list-pull"));
}

QCoro::Task<void> CampaignInvitationsTab::_runReload(QPointer<CampaignInvitationsTab> self)
{
    // Both start now and the indicator stays until both have answered.
    QCoro::Task<void> list = self->_cubit->load();
    // There is no panel without a store, so its reload is optional and the list is then the only
    // thing waited for.
    std::optional<QCoro::Task<void>> panel;
    if (self->_panel)
        panel.emplace(self->_panel->reload());
    self->_setRefreshing(true);
    // Waiting for one after the other costs no extra time, as both are already running: with 2
    // seconds for the list and 3 for the panel, the ring goes after about 3.
    co_await std::move(list);
    if (panel)
        co_await std::move(*panel);
    // The tab may have been closed during either wait, so the pointer is tested before the flag
    // and the rings are touched.
    if (self)
        self->_setRefreshing(false);
}

void CampaignInvitationsTab::_addRefreshIndicator(QScrollArea *page, const QString &name)
{
    // The ring is a child of the scroll area itself and in no layout, so it floats over the
    // content without scrolling along. The event filter below is what keeps it in place when the
    // page changes size.
    auto *ring = new CircularProgress(24, 3.0, QColor::fromRgba(kCampaignBrand), page);
    ring->setObjectName(name);
    ring->hide();
    page->installEventFilter(this);
    _refreshIndicators.append(ring);
}

void CampaignInvitationsTab::_placeRefreshIndicators()
{
    for (CircularProgress *ring : std::as_const(_refreshIndicators)) {
        // The cast relies on _addRefreshIndicator being given a scroll area as the ring's parent.
        // A viewport 600 wide and a ring 24 wide put the ring 288 from the viewport's left edge.
        auto *page = static_cast<QScrollArea *>(ring->parentWidget());
        const QRect view = page->viewport()->geometry();
        ring->move(view.x() + (view.width() - ring->width()) / 2, view.y() + 12);
        if (ring->isVisible())
            ring->raise();
    }
}

void CampaignInvitationsTab::_setRefreshing(bool refreshing)
{
    _refreshing = refreshing;
    // Positions are worked out before the rings appear, so they do not show up at an old place
    // first.
    _placeRefreshIndicators();
    for (CircularProgress *ring : std::as_const(_refreshIndicators)) {
        ring->setVisible(refreshing);
        if (refreshing)
            ring->raise();
    }
}

// Only watches: the event still goes on to the page. One match is enough, because the placing
// covers the rings of both pages.
bool CampaignInvitationsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        for (CircularProgress *ring : std::as_const(_refreshIndicators))
            if (ring->parent() == watched) {
                _placeRefreshIndicators();
                break;
            }
    return QWidget::eventFilter(watched, event);
}

void CampaignInvitationsTab::_applyWidth()
{
    // This is an upper limit, not a fixed width: at 999 the columns stop at 600, at 1000 they may
    // use all the room there is, up to 1280.
    const int limit = width() >= 1000 ? 1280 : 600;
    for (QWidget *column : _columns)
        column->setMaximumWidth(limit);
}

void CampaignInvitationsTab::_render()
{
    if (!_cubit)
        return;
    const CampaignState &s = _cubit->state();
    // Another store: a new request panel, starting afresh.
    if (!_storeKnown || s.storeId != _storeId) {
        // The flag makes the first render take this branch whatever the store id is. Later renders
        // of the same store skip it, so what was entered in the panel survives list updates.
        _storeKnown = true;
        _storeId = s.storeId;
        // Deletion waits for the event loop, so a panel whose own call led to this render is not
        // destroyed while its code still runs.
        if (_panel)
            _panel->deleteLater();
        _panel.clear();
        if (_storeId) {
            QPointer<CampaignInvitationsTab> self(this);
            QPointer<CampaignCubit> cubit = _cubit;
            // The callback holds guarded pointers because a request can finish after the tab or
            // the cubit is gone. It starts a fresh load of the list and opens the new entry
            // without waiting for it.
            _panel = new CampaignRequestDialog(_cubit->repository(), _cubit->activeStore(), [self, cubit](qint64 id) {
                if (!self || !cubit)
                    return;
                fireAndForget(cubit->load(), QStringLiteral("campaigns.list-after-request"));
                if (self->_onOpen)
                    self->_onOpen(id);
            });
            _panel->setObjectName(QStringLiteral("campaign-request-panel-%1").arg(*_storeId));
            _panelSlot->insertWidget(0, _panel);
        }
    }
    // The ring replaces the tabs only while there is nothing to show; a reload with cards present
    // leaves them in view.
    _outer->setCurrentIndex(s.loading && s.list.isEmpty() ? 0 : 1);
    _errorPanel->setVisible(bool(s.error));
    _errorText->setText(s.error.value_or(QString()));
    // The empty state needs a finished load without error, so it never stands beside the error
    // panel or claims an empty list too early.
    _empty->setVisible(s.list.isEmpty() && !s.loading && !s.loadingMore && !s.error);
    // At page 1 of 3 the button shows, at page 3 of 3 it goes. While more is loading it stays
    // visible but disabled, so a second click cannot ask again.
    _more->setVisible(s.page < s.lastPage);
    _more->setEnabled(!s.loadingMore);
    _more->setBusy(s.loadingMore);
    _renderCards();
}

void CampaignInvitationsTab::_renderCards()
{
    const CampaignState &s = _cubit->state();
    // The time is read once, so all cards of one pass are judged at the same moment, and by the
    // cubit's server time instead of the local clock.
    const QDateTime now = _cubit->serverNow();
    QList<QWidget *> cards;
    for (const CampaignInvitation &invitation : s.list) {
        auto *body = new QWidget;
        auto *bl = new QVBoxLayout(body);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(10);
        auto *badges = new QHBoxLayout;
        badges->setSpacing(6);
        QString first;
        // The first match wins: an own request is named as such even if never viewed, and an
        // agreement shows only once the invitation has been viewed.
        if (invitation.isSellerRequest)
            first = badgeOwnRequest;
        else if (!invitation.viewedAt)
            first = badgeNew;
        else if (invitation.hasAgreement())
            first = badgeAgreed;
        else
            first = badgeViewed;
        QLabel *badge = campaignStatusBadge(first, !invitation.viewedAt);
        badge->setObjectName(QStringLiteral("campaign-badge-%1").arg(invitation.id));
        badges->addWidget(badge);
        // The second badge gives the reason no answer is possible: declined if there is a
        // declining time, otherwise the time to respond is over. An own request can carry it too.
        if (!invitation.canRespondAt(now)) {
            QLabel *closed = campaignStatusBadge(invitation.declinedAt ? badgeDeclined : responseOver, false);
            closed->setObjectName(QStringLiteral("campaign-closed-badge-%1").arg(invitation.id));
            badges->addWidget(closed);
        }
        badges->addStretch(1);
        bl->addLayout(badges);
        if (invitation.description && !invitation.description->isEmpty())
            bl->addWidget(campaignText(*invitation.description, true, 13));
        // A display text that came with the invitation wins; the date is formatted here only when
        // there is none. The deadline follows the same rule.
        const QString start = invitation.startsAtDisplay.value_or(campaignInvitationDate(invitation.startsAt));
        const QString deadline
            = invitation.participationDeadlineDisplay.value_or(campaignInvitationDate(invitation.participationDeadline));
        bl->addWidget(promotionInfoPill(QStringLiteral("schedule"), startPrefix + start), 0, Qt::AlignLeading);
        bl->addWidget(promotionInfoPill(QStringLiteral("alarm"), deadlinePrefix + deadline), 0, Qt::AlignLeading);
        if (!invitation.dailyWindows.isEmpty())
            bl->addWidget(promotionInfoPill(QStringLiteral("time"),
                                            windowsPrefix + campaignWindows(invitation.dailyWindows)),
                          0, Qt::AlignLeading);
        auto *open = new QPushButton(AppIcons::icon(QStringLiteral("visibility"), QColor(Qt::white)),
                                     invitation.isSellerRequest ? openOwnRequest : openInvitation);
        open->setObjectName(QStringLiteral("campaign-open-%1").arg(invitation.id));
        promotionPrimaryActionStyle(open);
        // The id is copied because the loop's reference points into the cubit's list, which can be
        // replaced long before the button is clicked.
        const qint64 id = invitation.id;
        connect(open, &QPushButton::clicked, this, [this, id] {
            if (_onOpen)
                _onOpen(id);
        });
        bl->addWidget(open);
        cards.append(campaignInvitationHeader(invitation.title,
                                              invitation.isSellerRequest ? ownRequestSubtitle : invitedSubtitle,
                                              invitation.minimumDiscountPercentage, body));
    }
    // The complete set is handed over on each pass, an empty one included, so cards of invitations
    // no longer in the list do not stay behind.
    _grid->setCards(cards);
    _grid->setVisible(!cards.isEmpty());
}

} // namespace velmora
