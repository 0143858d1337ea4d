#pragma once

#include <QWidget>

#include <memory>

namespace velmora {

class AppRouter;
class CampaignCubit;
class CampaignDetailScreen;
class CampaignInvitationsTab;

// The campaigns page of the promotions section: the invitations tab over its own list
// holder, loaded when made and closed with the page. A back action leads to the orders.
class CampaignsPage final : public QWidget {
    Q_OBJECT
public:
    CampaignsPage(std::unique_ptr<CampaignCubit> cubit, AppRouter &router, QWidget *parent = nullptr);
    ~CampaignsPage() override;

    [[nodiscard]] CampaignCubit &cubit() const { return *_cubit; }
    [[nodiscard]] CampaignInvitationsTab *tab() const { return _tab; }
    void back();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<CampaignCubit> _cubit;
    AppRouter &_router;
    CampaignInvitationsTab *_tab = nullptr;
};

// The page of one invitation over the holder made for its id, loaded when made.
class CampaignDetailPage final : public QWidget {
    Q_OBJECT
public:
    CampaignDetailPage(std::unique_ptr<CampaignCubit> cubit, AppRouter &router, QWidget *parent = nullptr);
    ~CampaignDetailPage() override;

    [[nodiscard]] CampaignDetailScreen *screen() const { return _screen; }

private:
    std::unique_ptr<CampaignCubit> _cubit;
    CampaignDetailScreen *_screen = nullptr;
};

} // namespace velmora
