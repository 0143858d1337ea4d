/*
 * Draws the frame around the pages: a sidebar beside them on a wide window, an app bar and a
 * drawer on a narrow one. _applyWidth picks the form from the width and _rebuild fills the
 * containers of that form, while changes of store, page or version replace just the widgets
 * concerned. What was last drawn is remembered in _shownBadgeCount and _shownStoreLook, so signals
 * that change nothing visible cost no rebuild. The first show starts _runEntry, which loads the
 * profile and then runs the prompts in turn. The coroutines hold the shell in a QPointer, because
 * it can be deleted while they wait.
 */
#include "features/main/view/main_shell.h"

#include "core/async/fire_and_forget.h"
#include "core/session/auth_session.h"
#include "core/session/permission_keys.h"
#include "features/main/domain/texts.h"
#include "features/main/view/main_shell_parts.h"
#include "features/updates/view/main_shell_update_entry.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/profile/domain/profile_repository.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/view/switch_stores_widget.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoro/QCoroTimer>

namespace velmora {
namespace {

// A widget set aside for deletion at once leaves the tree, so lookups never find it.
void discard(QPointer<QWidget> &w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    // Deletion waits for the event loop, since the widget may be the sender of the signal being
    // handled, such as a tile whose press led here.
    w->deleteLater();
    w = nullptr;
}

} // namespace

// Creates the containers of both forms but leaves them empty. The profile, store, campaign and
// update sources are optional and connected only when given. The body reads _deps, because deps
// has been moved from.
MainShell::MainShell(QWidget *navigator, AppRouter &router, MainShellDependencies deps, QWidget *parent)
    : QWidget(parent)
    , _router(router)
    , _deps(std::move(deps))
    , _profile(_deps.profile)
    , _activeStore(_deps.activeStore)
    , _campaigns(_deps.campaigns)
{
    setObjectName(QStringLiteral("main-shell"));
    // With this direction the row starts at the right, so the sidebar, added first, stands at the
    // right edge and the page to its left.
    setLayoutDirection(Qt::RightToLeft);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _sidebar = new QFrame;
    _sidebar->setObjectName(QStringLiteral("desktop-navigation"));
    _sidebar->setAttribute(Qt::WA_StyledBackground);
    // The line is on the edge facing the page: the left one in this layout.
    setThemedStyleSheet(_sidebar, [] { return QStringLiteral("#desktop-navigation { background: %2; border-left: 1px solid %1; }")
                                .arg(shell_ui::shellHex(AppColors::border), shell_ui::shellHex(AppColors::card)); });
    auto *sideLayout = new QVBoxLayout(_sidebar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_sidebar);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("main-shell-content"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    _appBar = new QFrame;
    _appBar->setObjectName(QStringLiteral("main-app-bar"));
    _appBar->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(_appBar, [] { return QStringLiteral("#main-app-bar { background: %2; border-bottom: 1px solid %1; }")
                               .arg(shell_ui::shellHex(AppColors::border), shell_ui::shellHex(AppColors::appBar)); });
    _appBar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(_appBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(_appBar);
    // A shell without a navigator is allowed; the column then holds just the app bar.
    if (navigator) {
        columnLayout->addWidget(navigator, 1);
        // A page's messages stand over the page beside the navigation, not over the sidebar.
        MySnackBar::hostPageMessages(navigator);
    }
    row->addWidget(column, 1);

    // Belongs to no layout, so that it can cover the whole shell. Its geometry comes from
    // _layoutDrawer, which has to run on each resize.
    _drawerLayer = new QWidget(this);
    _drawerLayer->setObjectName(QStringLiteral("mobile-drawer-layer"));
    _drawerLayer->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(_drawerLayer, [] { return QStringLiteral("#mobile-drawer-layer { background: %1; }").arg(shell_ui::rgba(QColor::fromRgba(AppColors::scrim))); });
    _drawerLayer->hide();
    auto *scrim = new QPushButton(_drawerLayer);
    scrim->setObjectName(QStringLiteral("mobile-drawer-scrim"));
    scrim->setFlat(true);
    scrim->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    scrim->setFocusPolicy(Qt::NoFocus);
    // The coroutine is a lambda without captures that gets the shell as a parameter. Parameters
    // are copied into the coroutine's frame, while captures would die with the temporary lambda at
    // the first suspension.
    connect(scrim, &QPushButton::clicked, this, [this] { fireAndForget(
        [](QPointer<MainShell> s) -> QCoro::Task<void> { if (s) co_await s->closeMobileDrawer(); }(this),
        QStringLiteral("shell.drawer")); });
    _drawer = new QFrame(_drawerLayer);
    _drawer->setObjectName(QStringLiteral("mobile-navigation-drawer"));
    _drawer->setAttribute(Qt::WA_StyledBackground);
    // Rounded on the corners that face the page: the left ones here.
    setThemedStyleSheet(_drawer, [] { return QStringLiteral("#mobile-navigation-drawer { background: %1; border-top-left-radius: 16px;"
                                          " border-bottom-left-radius: 16px; }").arg(shell_ui::shellHex(AppColors::card)); });
    auto *drawerLayout = new QVBoxLayout(_drawer);
    drawerLayout->setContentsMargins(0, 0, 0, 0);

    _sidebarAnimation = new QVariantAnimation(this);
    _sidebarAnimation->setDuration(kSidebarAnimationMs);
    _sidebarAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step goes through _setSidebarWidth, so the content changes between compact and expanded
    // on the way, when the width crosses kContentExpandedFrom, and not at the end.
    connect(_sidebarAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { _setSidebarWidth(v.toInt()); });

    if (_profile)
        connect(_profile, &CubitBase::changed, this, &MainShell::_rebuild);
    if (_activeStore)
        connect(_activeStore, &CubitBase::changed, this, &MainShell::_onStoreState);
    if (_campaigns)
        connect(_campaigns, &CampaignBadgeSource::changed, this, &MainShell::_campaignChanged);
    // Either of the two sources is enough for an update entry.
    if (_deps.backgroundUpdater || _deps.updateService) {
        MainShellUpdateEntry::Dependencies updates{_deps.backgroundUpdater, _deps.updateService, _deps.updateManager,
                                                   [this] { return closeMobileDrawer(); }};
        _updateEntry = new MainShellUpdateEntry(std::move(updates), this);
        connect(_updateEntry, &MainShellUpdateEntry::changed, this, &MainShell::_rebuild);
    }
    connect(&_router, &AppRouter::locationChanged, this, &MainShell::_followLocation);
    // The contents are built with the theme's colours: another theme builds them again.
    connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, this, &MainShell::_rebuild);
    // The content is first built at the shell's first size: built for the size a new widget
    // has, it was the narrow form, thrown away at once for the window's.
}

MainShell::~MainShell()
{
    // Stopped first, so that no further step reaches _setSidebarWidth while the shell is being
    // taken down.
    _sidebarAnimation->stop();
}

int MainShell::sidebarWidth() const
{
    // The hidden sidebar keeps its last fixed width, hence the explicit 0 in the narrow form.
    // During an animation this is the width of the moment.
    return _wide ? _sidebar->width() : 0;
}

bool MainShell::isDrawerOpen() const
{
    // Also false while the shell itself is hidden, since isVisible() takes the ancestors into
    // account.
    return _drawerLayer->isVisible();
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // _formKnown is still false at the first size, so the sidebar takes its width at once then and
    // animates only on later resizes.
    _applyWidth(_deps.animations && _formKnown);
    _layoutDrawer();
}

void MainShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Dialogs and sheets open over the whole window, above the drawer's layer but with a
    // scrim light enough to leave an open drawer looking live: presses on it went to the
    // dialog, which stood partly or wholly where the drawer is. A dialog that opens closes
    // the drawer, so it is seen over the page it belongs to.
    QWidget *host = window();
    // The shell can be shown again inside another window, so the filter moves along with it. A
    // shell that is its own window watches nothing.
    if (host != this && host != _watchedWindow) {
        if (_watchedWindow)
            _watchedWindow->removeEventFilter(this);
        _watchedWindow = host;
        host->installEventFilter(this);
    }
    // Covers a first show that no resize came before; otherwise the form is already chosen.
    if (!_formKnown)
        _applyWidth(false);
    // Show events come again after each hide, but the entry sequence runs once in the life of a
    // shell.
    if (_entryStarted)
        return;
    _entryStarted = true;
    // After the first frame, so the frame is on screen before any prompt.
    QTimer::singleShot(0, this, [this] { fireAndForget(_runEntry(this), QStringLiteral("shell.entry")); });
}

void MainShell::_applyWidth(bool animate)
{
    const int w = width();
    const bool wide = w >= kWideFrom;
    // The first call counts as a change even if _wide already had the right value, because nothing
    // has been built yet.
    const bool formChanged = !_formKnown || wide != _wide;
    _wide = wide;
    _formKnown = true;
    _sidebar->setVisible(wide);
    _appBar->setVisible(!wide);
    if (wide)
        _drawerLayer->hide();
    const int target = w >= kExpandedSidebarFrom ? kExpandedSidebarWidth : kCompactSidebarWidth;
    if (!wide) {
        _sidebarAnimation->stop();
        if (formChanged)
            _rebuild();
        return;
    }
    if (formChanged || !animate) {
        _sidebarAnimation->stop();
        // _setSidebarWidth returns true when it has already rebuilt the content. Testing that
        // first keeps a change of form from building everything twice.
        if (!_setSidebarWidth(target) && formChanged)
            _rebuild();
        return;
    }
    // While an animation runs, its goal is compared and not the present width. Dragging the
    // window's edge sends many resizes with the same target, and restarting on each would keep the
    // sidebar from arriving.
    const int running = _sidebarAnimation->state() == QAbstractAnimation::Running
                            ? _sidebarAnimation->endValue().toInt()
                            : _sidebar->width();
    if (running == target)
        return;
    _sidebarAnimation->stop();
    // Starting from the present width lets a change of direction halfway continue without a jump.
    _sidebarAnimation->setStartValue(_sidebar->width());
    _sidebarAnimation->setEndValue(target);
    _sidebarAnimation->start();
}

bool MainShell::_setSidebarWidth(int width)
{
    _sidebar->setFixedWidth(width);
    const bool expanded = width >= kContentExpandedFrom;
    // Missing content counts like a crossed threshold. In the narrow form just _expanded is
    // recorded here, and true is returned only if the content was rebuilt.
    if (expanded != _expanded || !_sidebarContent) {
        _expanded = expanded;
        if (_wide) {
            _rebuild();
            return true;
        }
    }
    return false;
}

bool MainShell::_canOrders() const
{
    // Without a user the answer is no, unlike MainNavigation::available, which lists all sections
    // in that case.
    const std::shared_ptr<const User> user = _profile ? _profile->user() : nullptr;
    return user && user->can(permission_keys::orders);
}

int MainShell::_badgeCount() const
{
    // A negative count is treated as 0, and so is a missing source.
    return _campaigns ? qMax(0, _campaigns->unseenInvitationCount()) : 0;
}

QString MainShell::_storeLook() const
{
    if (!_activeStore)
        return {};
    const ActiveStoreState &s = _activeStore->state();
    // Sums up the store fields the shell draws, so that two looks can be compared as strings. Two
    // stores, nothing under way and an open store 7 named "Cafe" without a logo give 1, 0, 0, 7,
    // Cafe, -, 0. A further field shown on the cards has to be added here, or its changes will not
    // be drawn.
    QStringList parts{QString::number(s.stores.size() > 1), QString::number(s.isSwitchLoading),
                      QString::number(s.isUpdatingStoreStatus)};
    if (s.active)
        parts << QString::number(s.active->id) << s.active->name << s.active->logo.value_or(QStringLiteral("-"))
              << QString::number(s.active->isClosed());
    // A control character as separator keeps neighbouring fields apart: the name "ab" with logo
    // "c" differs from "a" with "bc".
    return parts.join(QChar(0x1F));
}

void MainShell::_onStoreState()
{
    if (!_activeStore)
        return;
    const std::optional<QString> error = _activeStore->state().error;
    // The holder changes often (loads, status checks); the shell shows only a few of its fields,
    // on its store cards and the app bar.
    if (!_sidebarContent && !_drawerContent && !_appBarContent)
        _rebuild();
    else if (_storeLook() != _shownStoreLook)
        _showStore();
    // Only the narrow form reports the error here, and an empty text counts as none.
    if (!_wide && error && !error->isEmpty())
        MySnackBar(this).show(*error);
}

void MainShell::_campaignChanged()
{
    // The monitor tells of every pass; only another count changes what the shell shows.
    if (_badgeCount() != _shownBadgeCount || (!_sidebarContent && !_drawerContent && !_appBarContent))
        _rebuild();
    // Later prompts open only once the start-up sequence has run its own.
    if (!_entryDone || !_deps.entrySteps.showCampaignInvitation)
        return;
    QPointer<MainShell> self(this);
    // The prompt starts from the event loop, after the signal has been delivered, so the shell and
    // the step are tested again by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->_deps.entrySteps.showCampaignInvitation)
            fireAndForget(self->_deps.entrySteps.showCampaignInvitation(), QStringLiteral("shell.campaign-prompt"));
    });
}

void MainShell::_rebuild()
{
    // Signals may arrive before the first size. Nothing is built for them, as the first
    // _applyWidth builds from the state of that moment.
    if (!_formKnown)
        return;
    _shownBadgeCount = _badgeCount();
    _shownStoreLook = _storeLook();
    if (_wide) {
        // Only one form has content at a time. The other methods rely on this: a null content
        // pointer tells them that the part is not there to update.
        discard(_appBarContent);
        discard(_drawerContent);
        discard(_sidebarContent);
        _sidebarContent = _buildSidebarContent(_expanded);
        _sidebar->layout()->addWidget(_sidebarContent);
        _sidebarContent->show();
    } else {
        discard(_sidebarContent);
        discard(_appBarContent);
        _appBarContent = _buildAppBarContent();
        _appBar->layout()->addWidget(_appBarContent);
        _appBarContent->show();
        discard(_drawerContent);
        _drawerContent = _buildDrawerContent();
        _drawer->layout()->addWidget(_drawerContent);
        _drawerContent->show();
    }
}
// Another page changes which tile is selected, nothing else the shell shows: only the tiles
// that gain or lose the selection are built again, in their places.
void MainShell::_followLocation()
{
    const QList<MainNavigationItem> items = MainNavigation::available(_profile ? _profile->user() : nullptr);
    const int current = MainNavigation::currentIndex(_router.location(), items);
    // At most one of the two exists, depending on the form; the loop serves whichever it is.
    for (QWidget *content : {_sidebarContent.data(), _drawerContent.data()}) {
        if (!content)
            continue;
        for (int i = 0; i < items.size(); ++i) {
            auto *tile = content->findChild<QPushButton *>(QStringLiteral("navigation-") + items[i].routeName);
            QLayout *layout = tile && tile->parentWidget() ? tile->parentWidget()->layout() : nullptr;
            // A section without a tile means the list of sections differs from the one drawn.
            // Everything is then rebuilt, and the loop must end because its content pointer refers
            // to a discarded widget.
            if (!layout) {
                _rebuild();
                return;
            }
            const bool selected = i == current;
            if (tile->property("selected").toBool() == selected)
                continue;
            // The old tile carries its form in properties, so its replacement is built in the same
            // form without asking where it stands.
            QWidget *fresh = _buildTile(items[i], selected, tile->property("expanded").toBool(),
                                        tile->property("fromDrawer").toBool());
            // replaceWidget hands back the old layout item, which the caller owns. Deleting it
            // does not delete the tile.
            delete layout->replaceWidget(tile, fresh);
            fresh->stackUnder(tile); // in the tile's place among its siblings too
            // isHidden() is asked and not isVisible(): in a closed drawer a tile is not visible
            // although it was never hidden itself, and its replacement must appear when the drawer
            // opens.
            if (!tile->isHidden())
                fresh->show();
            QPointer<QWidget> old(tile);
            discard(old);
        }
    }
}

// Replaces `old`, in its place among its siblings and in its layout, with `fresh`.
void MainShell::_replace(QWidget *old, QWidget *fresh)
{
    // Takes over fresh in either case: it is placed in the layout, or deleted when old has none.
    // old must not be null.
    QLayout *layout = old->parentWidget() ? old->parentWidget()->layout() : nullptr;
    if (!layout) {
        delete fresh;
        return;
    }
    delete layout->replaceWidget(old, fresh);
    fresh->stackUnder(old);
    if (!old->isHidden())
        fresh->show();
    QPointer<QWidget> gone(old);
    discard(gone);
}

// Another store, a store opened or closed, a switch under way: only the parts that show the
// store are built again.
void MainShell::_showStore()
{
    // Recorded first, so that the next store signal is compared with what is drawn now.
    _shownStoreLook = _storeLook();
    if (_sidebarContent) {
        if (auto *card = _sidebarContent->findChild<QWidget *>(QStringLiteral("store-identity-card")))
            _replace(card, _buildIdentityCard(!_expanded, false));
        if (auto *status = _sidebarContent->findChild<QWidget *>(QStringLiteral("store-status-card")))
            _replace(status, _buildStatusCard());
    }
    if (_drawerContent)
        if (auto *card = _drawerContent->findChild<QWidget *>(QStringLiteral("store-identity-card")))
            _replace(card, _buildIdentityCard(false, true));
    if (_appBarContent) {
        discard(_appBarContent);
        _appBarContent = _buildAppBarContent();
        _appBar->layout()->addWidget(_appBarContent);
        _appBarContent->show();
    }
}

// The version arrives after the content was built: only its line is built again.
void MainShell::_showVersion()
{
    for (QWidget *content : {_sidebarContent.data(), _drawerContent.data()}) {
        auto *line = content ? content->findChild<QLabel *>(QStringLiteral("version-line")) : nullptr;
        QLayout *layout = line && line->parentWidget() ? line->parentWidget()->layout() : nullptr;
        if (!layout)
            continue;
        // The property passes the long or short form on to the new line.
        _replace(line, _buildVersionLine(line->property("longForm").toBool()));
    }
}

void MainShell::_layoutDrawer()
{
    _drawerLayer->setGeometry(rect());
    if (auto *scrim = _drawerLayer->findChild<QWidget *>(QStringLiteral("mobile-drawer-scrim")))
        scrim->setGeometry(_drawerLayer->rect());
    // On a window narrower than kDrawerWidth the drawer takes the full width, and its left edge
    // below becomes 0. setGeometry counts from the left whatever the layout direction, so the
    // right edge has to be worked out.
    const int w = qMin(kDrawerWidth, width());
    // The drawer opens from the start side: the right edge.
    _drawer->setGeometry(width() - w, 0, w, height());
    _drawer->raise();
}

// Waits for ChildPolished because at ChildAdded the child's constructor may still be running, and
// the cast to ModalSurface would fail.
bool MainShell::eventFilter(QObject *watched, QEvent *event)
{
    // A surface is polished as it is first shown over the window.
    if (watched == _watchedWindow && event->type() == QEvent::ChildPolished
        && qobject_cast<ModalSurface *>(static_cast<QChildEvent *>(event)->child()) && _drawerLayer->isVisible())
        _drawerLayer->hide();
    // The event is only observed and goes on to the window.
    return QWidget::eventFilter(watched, event);
}

void MainShell::openDrawer()
{
    // Not under a dialog or sheet that is open over the window.
    if (_wide || !ModalSurface::openSurfaces(window()).isEmpty())
        return;
    _layoutDrawer();
    _drawerLayer->show();
    _drawerLayer->raise();
}

// Answers whether the shell still exists and is visible after the wait, and callers give up on
// false. With no open drawer it answers without a delay. After the wait just self may be used, not
// this.
QCoro::Task<bool> MainShell::closeMobileDrawer()
{
    QPointer<MainShell> self(this);
    if (_drawerLayer->isVisible()) {
        _drawerLayer->hide();
        co_await QCoro::sleepFor(_deps.drawerCloseDelay);
    }
    co_return self && self->isVisible();
}

QCoro::Task<void> MainShell::_openSection(QPointer<MainShell> self, MainNavigationItem item, bool fromDrawer)
{
    if (fromDrawer) {
        const bool shown = co_await self->closeMobileDrawer();
        if (!shown)
            co_return;
    }
    if (!self)
        co_return;
    // With unseen invitations the section opens on the campaigns, where they are, instead of its
    // own start page.
    if (item.routeName == QLatin1String("promotions") && self->_badgeCount() > 0) {
        self->_router.go(QStringLiteral("/promotions/campaigns"));
        co_return;
    }
    self->_router.goNamed(item.routeName);
}

QCoro::Task<void> MainShell::_switchStore(QPointer<MainShell> self, bool fromDrawer)
{
    if (fromDrawer) {
        const bool shown = co_await self->closeMobileDrawer();
        if (!shown)
            co_return;
    }
    if (!self || !self->_activeStore)
        co_return;
    // Watched separately from the shell, since either can go away while the chooser, the question
    // or the request is open.
    QPointer<ActiveStoreCubit> stores(self->_activeStore);
    const std::optional<Store> chosen = co_await SwitchStoresWidget::show(self, *stores);
    if (!chosen || !self || !stores)
        co_return;
    // The pages shown belong to the store being left: what is typed on them is asked about first.
    const bool left = co_await self->_router.confirmLeave();
    if (!left || !self || !stores)
        co_return;
    // Reached only after a choice and a confirmed leave. If switching fails, the current page
    // stays; after success the orders page replaces one that belonged to the former store.
    const EmptyResult result = co_await stores->switchStore(*chosen);
    if (result.isSuccess && self)
        self->_router.go(QStringLiteral("/orders"));
}

QCoro::Task<void> MainShell::_logout(QPointer<MainShell> self, bool fromDrawer)
{
    if (fromDrawer) {
        const bool shown = co_await self->closeMobileDrawer();
        if (!shown)
            co_return;
    }
    if (!self)
        co_return;
    const bool yes = co_await ConfirmDialog::show(self, main_texts::logoutConfirmMessage, main_texts::logoutConfirmTitle);
    if (!yes || !self)
        co_return;
    // The second question comes after the logout was confirmed and may still stop it. Nothing has
    // been cleared up to this point.
    const bool left = co_await self->_router.confirmLeave();
    if (!left || !self)
        co_return;
    // Taken out of the shell before anything is cleared, so the session is still ended if clearing
    // the profile takes the shell down.
    QPointer<AuthSession> session(self->_deps.session);
    if (self->_profile)
        self->_profile->clear();
    if (session)
        co_await session->clear();
}

QCoro::Task<void> MainShell::ensureProfile()
{
    return _ensureProfile(QPointer<MainShell>(this));
}

QCoro::Task<void> MainShell::_ensureProfile(QPointer<MainShell> self)
{
    // self must be alive on entry. The version comes before the loading guard, so a retry asks for
    // it again.
    if (self->_deps.version) {
        const QString version = co_await self->_deps.version();
        if (!self)
            co_return;
        self->_version = version;
        self->_showVersion();
    }
    // A second call while the profile is loading ends here, so two requests never run side by side
    // for one shell.
    if (self->_profileLoading)
        co_return;
    self->_profileLoading = true;
    // The destructor resets the flag on each way out, early returns included. Without it one
    // failed load would block all retries.
    struct ClearFlag {
        QPointer<MainShell> shell;
        ~ClearFlag()
        {
            if (shell)
                shell->_profileLoading = false;
        }
    } clearFlag{self};

    // A user who is already loaded is kept, and neither the profile nor the stores are requested.
    if (!self->_profile || self->_profile->user() || !self->_deps.profileRepository)
        co_return;
    QPointer<ProfileCubit> profile(self->_profile);
    QPointer<AuthSession> session(self->_deps.session);
    const ApiResult<User> result = co_await self->_deps.profileRepository->me();
    if (!self || !profile)
        co_return;
    // A success without data counts as a failure. Status 401 means the server no longer accepts
    // the login, so profile and session are cleared and no retry is offered.
    if (!result.isSuccess || !result.data) {
        if (result.statusCode == 401) {
            profile->clear();
            if (session)
                co_await session->clear();
            co_return;
        }
        SnackBarOptions options;
        options.unlimited = true;
        options.icon = AppIcons::icon(QStringLiteral("wifi_off"), AppColors::onInverseSurface);
        // Pressing the message runs the whole load again, provided the shell still exists.
        options.callback = [self] {
            if (self)
                fireAndForget(_ensureProfile(self), QStringLiteral("shell.profile"));
        };
        const QString message = result.message && !result.message->isEmpty() ? *result.message
                                                                              : main_texts::connectionProblem;
        MySnackBar(self).show(message, options);
        co_return;
    }
    const User user = *result.data;
    // Set before the stores are requested, so a failed store request still leaves the profile
    // loaded.
    profile->setUser(user);
    QPointer<ActiveStoreCubit> stores(self->_activeStore);
    if (!stores)
        co_return;
    const ApiResult<QList<Store>> fetched = co_await stores->fetchStores();
    if (!fetched.isSuccess || !self || !stores || stores->state().stores.isEmpty() || !user.activeStoreId)
        co_return;
    // The user names the active store by id. If the fetched list lacks that id, nothing is set
    // here.
    if (const std::optional<Store> named = stores->state().findStoreById(*user.activeStoreId))
        stores->setActive(*named);
}

QCoro::Task<void> MainShell::_runEntry(QPointer<MainShell> self)
{
    // Each step only once the previous one finished, and only while the shell is shown.
    co_await _ensureProfile(self);
    // The steps are copied into the coroutine, so a step that deletes the shell does not take the
    // remaining ones from under the loop. Without a shell the copy is empty and the loop returns
    // at once.
    const MainShellEntrySteps steps = self ? self->_deps.entrySteps : MainShellEntrySteps{};
    for (const auto &step : {steps.refreshCampaigns, steps.showCampaignInvitation, steps.showWhatsNew,
                             steps.showAppBanner}) {
        if (!self)
            co_return;
        // Steps are optional; an empty one is skipped and the next follows directly.
        if (step)
            co_await step();
    }
    if (!self)
        co_return;
    // The flag must be set before the call, which otherwise stops short of the prompt. The call
    // makes up for campaign changes that arrived during the sequence and opened no prompt.
    self->_entryDone = true;
    self->_campaignChanged();
}

} // namespace velmora
