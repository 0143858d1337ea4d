/*
 * Shows three promotion tabs under one bar and makes each page the first time it is shown. The
 * constructor creates the campaign holder, the bar and three empty slots; a tab change runs
 * _ensurePage, which fills the slot, and then switches the stack. The bar, _slots, _made and the
 * stack share one index. Pages refer to the holders, so the destructor deletes the pages first.
 */
#include "features/promotions/view/promotions_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/domain/promotion_texts.h"
#include "features/promotions/view/campaign_invitations_tab.h"
#include "features/promotions/view/product_discounts_tab_slot.h"
#include "features/promotions/view/store_promotions_tab.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_tab_switcher.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace promotion_texts;

namespace {

// A count of 3 gives the name followed by " (۳)"; zero or less gives the bare name.
QString campaignTabLabel(qint64 unseen)
{
    if (unseen < 1)
        return tabCampaigns;
    return tabCampaigns + QStringLiteral(" (") + formatInteger(unseen, DigitSet::persian) + QLatin1Char(')');
}

} // namespace

PromotionsScreen::PromotionsScreen(int initialTab, Holders holders, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _holders(std::move(holders))
    , _router(router)
{
    setObjectName(QStringLiteral("promotions-screen"));
    setLayoutDirection(Qt::RightToLeft);
    // Out-of-range values go to the nearest tab: -1 becomes 0 and 5 becomes 2.
    initialTab = std::clamp(initialTab, kDiscountsTab, kCampaignsTab);

    // The tab bar reads the campaign holder at once, for the unseen count.
    _campaigns = _holders.campaigns();
    fireAndForget(_campaigns->load(), QStringLiteral("promotions.campaigns-first"));

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 0);
    l->setSpacing(8);
    _tabBar = new AppTabSwitcher({tabDiscounts, tabOffers, campaignTabLabel(_campaigns->state().unseen)});
    _tabBar->setObjectName(QStringLiteral("promotions-tab-bar"));
    _tabBar->setMaximumWidth(kTabBarWidth);
    _tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < _tabBar->count(); ++i)
        if (QPushButton *tab = _tabBar->tabButton(i))
            tab->setFixedHeight(44);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 0, 16, 0);
    bar->addWidget(_tabBar);
    l->addLayout(bar);

    _pages = new QStackedWidget;
    // All slots go in now, in tab order, so that a stack index equals a tab index even while pages
    // are missing.
    for (int i = 0; i < int(_slots.size()); ++i) {
        _slots[i] = new QWidget;
        _slots[i]->setObjectName(QStringLiteral("promotions-page-%1").arg(i));
        auto *slotLayout = new QVBoxLayout(_slots[i]);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        _pages->addWidget(_slots[i]);
    }
    l->addWidget(_pages, 1);

    connect(_campaigns.get(), &CubitBase::changed, this, &PromotionsScreen::_updateCampaignLabel);
    connect(_tabBar, &AppTabSwitcher::currentChanged, this, [this](int index) {
        // The page is made before the switch, so that an empty slot does not show.
        _ensurePage(index);
        _pages->setCurrentIndex(index);
    });
    _tabBar->setCurrentIndex(initialTab);
    // Done directly as well, since the first page must not depend on the bar reporting a change to
    // a tab that may already be current. If the handler did run, _ensurePage returns at once.
    _ensurePage(initialTab);
    _pages->setCurrentIndex(initialTab);
}

PromotionsScreen::~PromotionsScreen()
{
    // The tabs go before the holders they read.
    for (QWidget *page : _made)
        delete page;
    // Null when the offers tab was not shown.
    if (_offers)
        _offers->close();
    _campaigns->close();
}

int PromotionsScreen::currentTab() const
{
    return _tabBar->currentIndex();
}

void PromotionsScreen::showTab(int index)
{
    // Goes through the bar, whose change signal makes the page and switches the stack.
    _tabBar->setCurrentIndex(index);
}

QWidget *PromotionsScreen::tabPage(int index) const
{
    return index >= 0 && index < int(_made.size()) ? _made[index] : nullptr;
}

void PromotionsScreen::back()
{
    _router.goNamed(QStringLiteral("orders"));
}

void PromotionsScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        back();
        // Returning here keeps the key from the base class, which would pass it on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void PromotionsScreen::_ensurePage(int index)
{
    // A filled entry ends the call, so each page, and with it the offers holder, is made once.
    if (index < 0 || index >= int(_made.size()) || _made[index])
        return;
    QWidget *slot = _slots[index];
    QWidget *page = nullptr;
    if (index == kDiscountsTab) {
        page = makeProductDiscountsTab(slot);
    } else if (index == kOffersTab) {
        // The offers are asked for only once the owner shows their tab.
        _offers = _holders.offers();
        fireAndForget(_offers->fetchPromotions(), QStringLiteral("promotions.offers-first"));
        page = new StorePromotionsTab(*_offers, slot);
    } else {
        AppRouter *router = &_router;
        // Captures the router itself and not the screen; id 12 opens "/promotions/campaigns/12".
        page = new CampaignInvitationsTab(*_campaigns, [router](qint64 id) {
            router->go(QStringLiteral("/promotions/campaigns/") + QString::number(id));
        }, slot);
    }
    slot->layout()->addWidget(page);
    // Recorded for tabPage, the check above and the destructor.
    _made[index] = page;
}

void PromotionsScreen::_updateCampaignLabel()
{
    _tabBar->setTabText(kCampaignsTab, campaignTabLabel(_campaigns->state().unseen));
}

} // namespace velmora
