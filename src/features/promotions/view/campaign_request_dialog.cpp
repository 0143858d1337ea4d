/*
 * Loads a store's joinable campaigns as cards and turns a click on one into a participation
 * request. State changes go through a few members and then _render(), which derives visibility,
 * enabled buttons and cards from them. A click runs _choose(), then _runChoose(): fetch the
 * eligible products, ask for the proposal, send it, tell the owner, reload. After each wait the
 * code checks that the widget still exists, then that the store is unchanged, before it uses an
 * answer.
 */
#include "features/promotions/view/campaign_request_dialog.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_repository.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_proposal_dialog.h"
#include "features/promotions/view/campaign_widgets.h"
#include "features/promotions/view/promotion_card.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace campaign_texts;

CampaignRequestDialog::CampaignRequestDialog(CampaignRepository &repository, ActiveStoreCubit &activeStore,
                                             std::function<void(qint64)> onRequested, ElapsedSource elapsed,
                                             QWidget *parent)
    : QWidget(parent)
    , _repository(repository)
    , _activeStore(&activeStore)
    , _onRequested(std::move(onRequested))
    , _clock(std::move(elapsed))
{
    setObjectName(QStringLiteral("campaign-request-panel"));
    const ActiveStoreState &store = activeStore.state();
    // With no active store _storeId stays empty, _sameStore() is false, and the first load ends in
    // the store-changed message with the buttons disabled.
    if (store.active)
        _storeId = store.active->id;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(campaignSectionHeader(opportunitiesTitle, opportunitiesText, QStringLiteral("rocket"), true));
    _progress = new QProgressBar;
    // An equal minimum and maximum makes Qt show a busy bar without a percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    _progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
                                 .arg(promotionRgba(kCampaignBrand, 0.15), promotionHex(kCampaignBrand)));
    l->addWidget(_progress);
    _messageLabel = campaignText(QString(), false, 13);
    _messageLabel->setObjectName(QStringLiteral("campaign-request-message"));
    _messageLabel->setStyleSheet(_messageLabel->styleSheet() + QStringLiteral(" color: %1;").arg(promotionHex(AppColors::error)));
    l->addWidget(_messageLabel);
    _empty = campaignText(noOpportunities, true, 13);
    _empty->setObjectName(QStringLiteral("campaign-request-empty"));
    l->addWidget(_empty);
    _grid = new PromotionCardGrid;
    l->addWidget(_grid);
    _retry = new QPushButton(retry);
    _retry->setObjectName(QStringLiteral("campaign-request-retry"));
    _retry->setFlat(true);
    AppButtonStyles::apply(_retry, AppButtonStyles::text);
    // Retry starts again at page 1, even when the failed load was for a later page.
    connect(_retry, &QPushButton::clicked, this, [this] { fireAndForget(reload(), QStringLiteral("campaigns.request-retry")); });
    l->addWidget(_retry, 0, Qt::AlignHCenter);
    _more = new QPushButton(moreCampaigns);
    _more->setObjectName(QStringLiteral("campaign-request-more"));
    _more->setFlat(true);
    AppButtonStyles::apply(_more, AppButtonStyles::text);
    connect(_more, &QPushButton::clicked, this, [this] { fireAndForget(reload(true), QStringLiteral("campaigns.request-more")); });
    l->addWidget(_more, 0, Qt::AlignHCenter);

    connect(&activeStore, &CubitBase::changed, this, [this] {
        if (!_activeStore)
            return;
        const ActiveStoreState &s = _activeStore->state();
        const std::optional<qint64> id = s.active ? std::optional<qint64>(s.active->id) : std::nullopt;
        // A switch in progress counts as a change even while the id is still the same. The flag is
        // never cleared: a panel bound to store 7 stays closed after a switch to 9 and back to 7.
        if (id != _storeId || s.isSwitchLoading) {
            _storeChanged = true;
            _fail(QString());
        }
    });
    // The widgets must exist by now, because _render() and reload() use their pointers unchecked.
    _render();
    fireAndForget(reload(), QStringLiteral("campaigns.request-load"));
}

// True only while the store bound at construction is active and not being switched. It also
// guarantees that _storeId holds a value, so callers may dereference it after a true result.
bool CampaignRequestDialog::_sameStore() const
{
    if (_storeChanged || !_storeId || !_activeStore)
        return false;
    const ActiveStoreState &s = _activeStore->state();
    return s.active && s.active->id == *_storeId && !s.isSwitchLoading;
}

// Ends loading and shows the text, unless the store has changed: then that message replaces it.
// This is why callers that already know of a change pass an empty string.
void CampaignRequestDialog::_fail(const QString &text)
{
    _loading = false;
    _message = _sameStore() ? text : panelStoreChanged;
    _render();
}

// Loads page 1, or the page after the last one accepted. The page number and list change only on
// success, so a failed load of page 3 leaves _page at 2 and the old cards in place.
QCoro::Task<void> CampaignRequestDialog::reload(bool more)
{
    const quint64 n = ++_counter;
    _loading = true;
    _message.reset();
    _render();
    const qint64 page = more ? _page + 1 : 1;
    // The widget can be destroyed during the wait, so its members may be touched only after this
    // pointer is checked.
    QPointer<CampaignRequestDialog> self(this);
    const ApiResult<CampaignOpportunities> result = co_await _repository.opportunities(page);
    // If two calls took numbers 4 and 5, the answer to 4 stops here. It leaves _loading alone,
    // since that now belongs to call 5.
    if (!self || _counter != n)
        co_return;
    if (!_sameStore() || !result.isSuccess || !result.data) {
        _fail(result.message.value_or(campaignsFailed));
        co_return;
    }
    const CampaignOpportunities &answer = *result.data;
    // One campaign of another store rejects the whole page, before the list is touched.
    if (std::any_of(answer.campaigns.begin(), answer.campaigns.end(),
                    [&](const CampaignOpportunity &c) { return c.storeId != *_storeId; })) {
        _fail(foreignCampaign);
        co_return;
    }
    if (!more)
        _campaigns.clear();
    // Pages can overlap when the server's list shifts between requests. With 5 and 4 held, a page
    // of 4 and 3 appends only 3, and the copy already held is kept.
    for (const CampaignOpportunity &c : answer.campaigns)
        if (std::none_of(_campaigns.begin(), _campaigns.end(), [&](const CampaignOpportunity &o) { return o.id == c.id; }))
            _campaigns.append(c);
    _page = answer.currentPage;
    _lastPage = answer.lastPage;
    // Deadlines are compared with the server's time, so the clock restarts from each accepted
    // answer.
    _clock.restart(answer.serverTime);
    _loading = false;
    _render();
}

// Rebuilds the cards on each call, so a button's enabled state is as old as the last render.
void CampaignRequestDialog::_render()
{
    const bool idle = !_loading && _sameStore();
    _progress->setVisible(_loading);
    _messageLabel->setVisible(bool(_message));
    _messageLabel->setText(_message.value_or(QString()));
    // A failed load shows its message instead of claiming that there are no campaigns.
    _empty->setVisible(_campaigns.isEmpty() && !_loading && !_message);
    _retry->setVisible(bool(_message));
    _retry->setEnabled(idle);
    _more->setVisible(_page < _lastPage);
    _more->setEnabled(idle);

    const QDateTime now = _clock.now();
    QList<QWidget *> cards;
    for (const CampaignOpportunity &campaign : _campaigns) {
        auto *content = new QWidget;
        auto *cl = new QVBoxLayout(content);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(12);
        cl->addWidget(promotionCardHeading(campaign.title, opportunitySubtitle, QStringLiteral("local_fire_department"),
                                           QColor::fromRgb(kCampaignBrand)));
        if (campaign.description && !campaign.description->isEmpty())
            cl->addWidget(campaignText(*campaign.description, true, 13));
        cl->addWidget(promotionCardInformation(minimumDiscountTitle,
                                               minimumPrefix + campaignNumber(campaign.minimumDiscountPercentage)
                                                   + opportunityMinimumSuffix,
                                               QColor::fromRgb(kCampaignBrand), QStringLiteral("percent")));
        auto *pills = new QVBoxLayout;
        pills->setSpacing(6);
        pills->addWidget(promotionInfoPill(QStringLiteral("schedule"), startPrefix + campaignInvitationDate(campaign.startsAt)), 0, Qt::AlignLeading);
        pills->addWidget(promotionInfoPill(QStringLiteral("today"), endPrefix + campaignInvitationDate(campaign.endsAt)), 0, Qt::AlignLeading);
        pills->addWidget(promotionInfoPill(QStringLiteral("alarm"),
                                           requestDeadlinePrefix + campaignInvitationDate(campaign.participationDeadline)), 0, Qt::AlignLeading);
        if (!campaign.dailyWindows.isEmpty())
            pills->addWidget(promotionInfoPill(QStringLiteral("schedule"), windowsPrefix + campaignWindows(campaign.dailyWindows)),
                             0, Qt::AlignLeading);
        cl->addLayout(pills);
        auto *button = new QPushButton(AppIcons::icon(QStringLiteral("rocket"), QColor(Qt::white)), requestButton);
        button->setObjectName(QStringLiteral("campaign-request-%1").arg(campaign.id));
        promotionPrimaryActionStyle(button);
        // The deadline itself is already too late: the comparison is strict.
        button->setEnabled(idle && now < campaign.participationDeadline);
        // The handler needs its own copy, because a reload can clear the list that the loop
        // variable refers to.
        const CampaignOpportunity chosen = campaign;
        connect(button, &QPushButton::clicked, this, [this, chosen] { _choose(chosen); });
        cl->addWidget(button);
        cards.append(new PromotionCardSurface(content, QColor::fromRgb(kCampaignBrand)));
    }
    _grid->setCards(cards);
    _grid->setVisible(!cards.isEmpty());
}

void CampaignRequestDialog::_choose(const CampaignOpportunity &campaign)
{
    // Checked again at the click, since the deadline may have passed after the button was drawn.
    if (_loading || !_sameStore() || !(_clock.now() < campaign.participationDeadline))
        return;
    fireAndForget(_runChoose(this, campaign), QStringLiteral("campaigns.request"));
}

// Static, with both parameters by value, so the coroutine holds its own campaign and a pointer
// that turns null if the panel goes away.
QCoro::Task<void> CampaignRequestDialog::_runChoose(QPointer<CampaignRequestDialog> self, CampaignOpportunity campaign)
{
    self->_loading = true;
    self->_message.reset();
    self->_render();
    const ApiResult<CampaignRequestProducts> products = co_await self->_repository.requestProducts(campaign.id);
    if (!self)
        co_return;
    // The products must belong to the bound store too. A successful answer that fails a check and
    // has no message gets the general text.
    if (!self->_sameStore() || !products.isSuccess || !products.data || products.data->storeId != *self->_storeId) {
        self->_fail(products.message.value_or(requestProductsFailed));
        co_return;
    }
    if (products.data->products.isEmpty()) {
        self->_fail(noEligibleProduct);
        co_return;
    }
    // The busy state ends while the form is open, as no request is running then.
    self->_loading = false;
    self->_render();
    CampaignProposalOptions options;
    // A request has no invitation to take the minimum from, so it is passed explicitly.
    options.minimumPercent = campaign.minimumDiscountPercentage;
    options.campaignTitle = campaign.title;
    options.products = products.data->products;
    const std::optional<Json> body = co_await CampaignProposalDialog::ask(self, options);
    if (!self)
        co_return;
    // The store may have changed while the form was open; the proposal is then dropped unsent.
    if (!self->_sameStore()) {
        self->_fail(QString());
        co_return;
    }
    // No body means the form was cancelled, which is not an error and shows no message.
    if (!body) {
        self->_loading = false;
        self->_render();
        co_return;
    }
    self->_loading = true;
    self->_render();
    const ApiResult<CampaignDetail> made = co_await self->_repository.requestParticipation(campaign.id, *body);
    if (!self)
        co_return;
    // Success also requires that the created invitation belongs to the bound store.
    if (self->_sameStore() && made.isSuccess && made.data && made.data->invitation.storeId == *self->_storeId) {
        self->_loading = false;
        self->_render();
        if (self->_onRequested)
            self->_onRequested(made.data->invitation.id);
        // The callback may have destroyed the panel, so the pointer is tested again before the
        // list is reloaded from page 1.
        if (self)
            co_await self->reload();
        co_return;
    }
    self->_fail(made.message.value_or(requestFailed));
}

} // namespace velmora
