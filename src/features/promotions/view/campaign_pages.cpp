/*
 * Ties one invitation's page to the cubit it owns: the cubit starts loading as soon as the screen
 * over it is built, and both are taken down in a fixed order.
 */
#include "features/promotions/view/campaign_pages.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/view/campaign_detail_screen.h"
#include "ui/router/app_router.h"

#include <QVBoxLayout>

namespace velmora {

CampaignDetailPage::CampaignDetailPage(std::unique_ptr<CampaignCubit> cubit, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("campaign-detail-page"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _screen = new CampaignDetailScreen(*_cubit, &router);
    l->addWidget(_screen);
    fireAndForget(_cubit->load(), QStringLiteral("campaigns.detail-first"));
}

CampaignDetailPage::~CampaignDetailPage()
{
    // QWidget deletes its children after _cubit is destroyed, so the screen built on it must go
    // first.
    delete _screen;
    _cubit->close();
}

} // namespace velmora
