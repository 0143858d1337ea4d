#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QStackedWidget;

namespace velmora {

class AppRouter;
class AppTabSwitcher;
class CampaignCubit;
class StorePromotionCubit;

// The promotions page of the main shell: product discounts, special offers and the
// platform's hot-discount campaigns under one tab bar. Each holder is made when first
// read (the campaigns' at once, for the tab's unseen count; the offers' when its tab is
// first shown) and closed with the page. The page never pops itself: back leads to the
// orders.
class PromotionsScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiscountsTab = 0;
    static constexpr int kOffersTab = 1;
    static constexpr int kCampaignsTab = 2;
    static constexpr int kTabBarWidth = 760;

    struct Holders {
        std::function<std::unique_ptr<StorePromotionCubit>()> offers;
        std::function<std::unique_ptr<CampaignCubit>()> campaigns;
    };

    PromotionsScreen(int initialTab, Holders holders, AppRouter &router, QWidget *parent = nullptr);
    ~PromotionsScreen() override;

    [[nodiscard]] AppTabSwitcher *tabBar() const { return _tabBar; }
    [[nodiscard]] int currentTab() const;
    void showTab(int index);
    // The page of a tab once it was shown, else null.
    [[nodiscard]] QWidget *tabPage(int index) const;
    // Null until the offers tab was first shown.
    [[nodiscard]] StorePromotionCubit *offersHolder() const { return _offers.get(); }
    [[nodiscard]] CampaignCubit &campaignsHolder() const { return *_campaigns; }
    void back();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _ensurePage(int index);
    void _updateCampaignLabel();

    Holders _holders;
    AppRouter &_router;
    std::unique_ptr<StorePromotionCubit> _offers;
    std::unique_ptr<CampaignCubit> _campaigns;
    AppTabSwitcher *_tabBar = nullptr;
    QStackedWidget *_pages = nullptr;
    std::array<QWidget *, 3> _slots{};
    std::array<QWidget *, 3> _made{};
};

} // namespace velmora
