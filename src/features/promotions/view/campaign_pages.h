#pragma once

#include <QWidget>

#include <memory>

namespace velmora {

class AppRouter;
class CampaignCubit;
class CampaignDetailScreen;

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
