#pragma once

#include "features/main/domain/main_navigation.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class QFrame;
class QVariantAnimation;

namespace velmora {

class ActiveStoreCubit;
class AppRouter;
class AuthSession;
class ProfileCubit;
class ProfileRepository;
class MainShellUpdateEntry;
class UpdateManager;
class UpdateService;
class WindowsBackgroundUpdater;

// What the shell reads of the campaign monitor: the number of unseen invitations, and a
// notification whenever it (or the monitor's session) changes.
class CampaignBadgeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual int unseenInvitationCount() const = 0;

Q_SIGNALS:
    void changed();
};

// The steps of the shell's start-up sequence that come from other parts of the program,
// in the order they run after the profile and store list are loaded. Each awaits its own
// dialog, so the prompts never overlap. One left unset is skipped.
struct MainShellEntrySteps {
    std::function<QCoro::Task<void>()> refreshCampaigns;
    std::function<QCoro::Task<void>()> showCampaignInvitation;
    std::function<QCoro::Task<void>()> showWhatsNew;
    std::function<QCoro::Task<void>()> showAppBanner;
};

struct MainShellDependencies {
    AuthSession *session = nullptr;
    ProfileCubit *profile = nullptr;
    ActiveStoreCubit *activeStore = nullptr;
    ProfileRepository *profileRepository = nullptr;
    std::function<QCoro::Task<QString>()> version;
    QString webSiteName;
    CampaignBadgeSource *campaigns = nullptr; // none: no badge
    MainShellEntrySteps entrySteps;
    std::chrono::milliseconds drawerCloseDelay{250};
    bool animations = true;
    // The update entry: a version the host's updater prepared, else the remembered
    // optional update through the installer. None of the three: no entry.
    WindowsBackgroundUpdater *backgroundUpdater = nullptr;
    UpdateService *updateService = nullptr;
    UpdateManager *updateManager = nullptr;
};

// The frame around every page of the signed-in main area: a sidebar on wide windows, an
// app bar with a drawer on narrow ones, both laid out right to left. It lists the sections
// the user may open, shows the active store with its switcher and status, signs out, and
// runs the start-up tasks of the main area once it is first shown.
class MainShell final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kExpandedSidebarFrom = 1300;
    static constexpr int kCompactSidebarWidth = 88;
    static constexpr int kExpandedSidebarWidth = 264;
    static constexpr int kContentExpandedFrom = 220;
    static constexpr int kDrawerWidth = 320;
    static constexpr int kSidebarAnimationMs = 260;

    MainShell(QWidget *navigator, AppRouter &router, MainShellDependencies deps, QWidget *parent = nullptr);
    ~MainShell() override;

    [[nodiscard]] bool isWide() const { return _wide; }
    // The sidebar's current width (0 in the narrow form).
    [[nodiscard]] int sidebarWidth() const;
    [[nodiscard]] bool isSidebarExpanded() const { return _expanded; }
    [[nodiscard]] bool isEntryDone() const { return _entryDone; }
    [[nodiscard]] MainShellUpdateEntry *updateEntry() const { return _updateEntry; }
    [[nodiscard]] QString versionText() const { return _version; }

    [[nodiscard]] bool isDrawerOpen() const;
    void openDrawer();
    // Closes an open drawer and waits for it to slide away; true when the shell is still shown.
    QCoro::Task<bool> closeMobileDrawer();

    // Loads the version, then the user and the stores unless a user is held already.
    // Single-flight: a second call while one runs only refreshes the version.
    QCoro::Task<void> ensureProfile();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _applyWidth(bool animate);
    // True when it built the content again.
    bool _setSidebarWidth(int width);
    void _rebuild();
    void _followLocation();
    void _showVersion();
    void _showStore();
    void _replace(QWidget *old, QWidget *fresh);
    [[nodiscard]] QWidget *_buildSidebarContent(bool expanded);
    [[nodiscard]] QWidget *_buildAppBarContent();
    [[nodiscard]] QWidget *_buildDrawerContent();
    [[nodiscard]] QWidget *_buildTile(const MainNavigationItem &item, bool selected, bool expanded, bool fromDrawer);
    [[nodiscard]] QWidget *_buildIdentityCard(bool compact, bool fromDrawer);
    [[nodiscard]] QWidget *_buildStatusCard();
    [[nodiscard]] QWidget *_buildLogoutTile(const QString &key, bool expanded, bool fromDrawer);
    [[nodiscard]] QWidget *_buildVersionLine(bool longForm);
    [[nodiscard]] QWidget *_buildBadge(int count, bool compact);
    [[nodiscard]] int _badgeCount() const;
    [[nodiscard]] bool _canOrders() const;
    void _layoutDrawer();
    void _onStoreState();
    // What the shell shows of the store holder's state, to tell whether a change shows.
    [[nodiscard]] QString _storeLook() const;
    void _campaignChanged();

    static QCoro::Task<void> _runEntry(QPointer<MainShell> self);
    static QCoro::Task<void> _ensureProfile(QPointer<MainShell> self);
    static QCoro::Task<void> _openSection(QPointer<MainShell> self, MainNavigationItem item, bool fromDrawer);
    static QCoro::Task<void> _switchStore(QPointer<MainShell> self, bool fromDrawer);
    static QCoro::Task<void> _logout(QPointer<MainShell> self, bool fromDrawer);

    AppRouter &_router;
    MainShellDependencies _deps;
    QPointer<ProfileCubit> _profile;
    QPointer<ActiveStoreCubit> _activeStore;
    QPointer<CampaignBadgeSource> _campaigns;
    MainShellUpdateEntry *_updateEntry = nullptr;

    QFrame *_sidebar = nullptr;
    QPointer<QWidget> _sidebarContent;
    QFrame *_appBar = nullptr;
    QPointer<QWidget> _appBarContent;
    QWidget *_drawerLayer = nullptr;
    QFrame *_drawer = nullptr;
    QPointer<QWidget> _drawerContent;
    // The window the shell watches for dialogs and sheets opening over it.
    QPointer<QWidget> _watchedWindow;
    QVariantAnimation *_sidebarAnimation = nullptr;

    bool _wide = false;
    bool _expanded = false;
    bool _formKnown = false;
    bool _entryStarted = false;
    bool _entryDone = false;
    bool _profileLoading = false;
    int _shownBadgeCount = 0;
    QString _shownStoreLook;
    QString _version;
};

} // namespace velmora
