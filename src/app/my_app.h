#pragma once

#include "core/json/json.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ActiveStoreCubit;
class AppRouter;
class AuthBloc;
class AuthSession;
class CampaignNotificationMonitor;
class ProfileCubit;
class ServiceRegistry;
class ThemeBloc;
struct RealtimeUIEvent;

struct MyAppOptions {
    // Between opening the orders and asking them to show today's pending orders.
    std::chrono::milliseconds pendingOrdersDelay{300};
    // How long the old look fades into the new one when the theme mode changes.
    std::chrono::milliseconds themeAnimation{200};
    // Runs a task once the program's first frame is on the screen (the window's hook); the
    // splash's first load waits for it. Empty: at once.
    std::function<void(std::function<void()>)> afterFirstFrame;
};

// The root of the interface: the router, and the program-wide reactions that belong to
// no single page (a new order announced on the UI event bus, a click on the order
// banner, a tapped desktop notification, the return to the foreground). Every one of
// them is gated by the user's permissions and stops quietly without them. The look follows
// the theme holder's mode: the light theme, or the dark one.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    // The app-wide holders above the root. The first three are owned and closed here;
    // the active-store holder is the registry's and outlives the root.
    struct Holders {
        std::unique_ptr<ThemeBloc> theme;
        std::unique_ptr<AuthBloc> auth;
        std::unique_ptr<ProfileCubit> profile;
        ActiveStoreCubit *activeStore = nullptr;
    };

    // Opens a campaign invitation from outside the campaigns tab.
    using CampaignOpener = std::function<QCoro::Task<void>(qint64 invitationId, qint64 storeId, QWidget *context)>;

    MyApp(Holders holders, ServiceRegistry &registry, MyAppOptions options = {}, QWidget *parent = nullptr);
    ~MyApp() override;

    [[nodiscard]] AppRouter &router() const { return *_router; }
    [[nodiscard]] const Holders &holders() const { return _holders; }

    // A new order the banner could not show (from the bus), or a banner click
    // (openOrdersDirectly): offers a store switch for another store's order, "مشاهده"
    // off the orders pages, or opens today's pending orders at once.
    QCoro::Task<void> handleNewOrderUI(std::optional<Json> data, bool openOrdersDirectly = false);

    // A tapped desktop notification: "orders" (or anything but a campaign payload) opens
    // the pending orders; a campaign payload opens its invitation once a user with
    // "promotions" is signed in, later if need be.
    void openNotification(std::optional<QString> payload);
    void setCampaignOpener(CampaignOpener opener) { _campaignOpener = std::move(opener); }
    [[nodiscard]] const std::optional<QString> &pendingPayload() const { return _pendingPayload; }
    // After the first frame, right after the notification taps are handed over.
    void startCampaignMonitor();

private:
    [[nodiscard]] QWidget *_dialogContext();
    void _handleRealtimeEvent(const RealtimeUIEvent &event);
    void _tryPendingCampaign();
    void _onResumed();
    void _followTheme();
    static QCoro::Task<void> _handleNewOrder(QPointer<MyApp> self, std::optional<Json> data, bool openOrdersDirectly);
    static QCoro::Task<void> _openPendingOrders(QPointer<MyApp> self, std::optional<Json> data);
    static QCoro::Task<void> _openNotification(QPointer<MyApp> self, std::optional<QString> payload);

    Holders _holders;
    AuthSession &_session;
    MyAppOptions _options;
    std::unique_ptr<AppRouter> _router;
    CampaignOpener _campaignOpener;
    QPointer<CampaignNotificationMonitor> _campaignMonitor;
    std::optional<QString> _pendingPayload;
    bool _openingCampaign = false;
};

} // namespace velmora
