#include "features/promotions/view/campaign_pages.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/view/campaign_detail_screen.h"
#include "features/promotions/view/campaign_invitations_tab.h"
#include "ui/router/app_router.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace velmora {

CampaignsPage::CampaignsPage(std::unique_ptr<CampaignCubit> cubit, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _router(router)
{
    setObjectName(QStringLiteral("campaigns-page"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    AppRouter *r = &router;
    _tab = new CampaignInvitationsTab(*_cubit, [r](qint64 id) {
        r->go(QStringLiteral("/promotions/campaigns/") + QString::number(id));
    });
    l->addWidget(_tab);
    fireAndForget(_cubit->load(), QStringLiteral("campaigns.list-first"));
}

CampaignsPage::~CampaignsPage()
{
    delete _tab;
    _cubit->close();
}

void CampaignsPage::back()
{
    _router.goNamed(QStringLiteral("orders"));
}

void CampaignsPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back || (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier)) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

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
    delete _screen;
    _cubit->close();
}

} // namespace velmora
