// The shell's app bar for narrow windows and the drawer it opens.

#include "features/main/view/main_shell.h"

#include "core/async/fire_and_forget.h"
#include "features/main/domain/texts.h"
#include "features/main/view/main_shell_parts.h"
#include "features/updates/view/main_shell_update_entry.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/view/store_status_action_button.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

// Builds the contents of the narrow window's bar and of its drawer as fresh widget trees. The
// title, tiles and section list are read from the store, profile and route state once, during the
// build, so a later change shows in them when the shell builds the content again. The bar's menu
// button opens the drawer, and a tap on the title starts the same _switchStore coroutine as the
// identity card at the top of the drawer. Both trees are returned without a parent, so the caller
// has to place them in a parent that will own them.
QWidget *MainShell::_buildAppBarContent()
{
    // Without a store holder a default state stands in, so the title falls back to
    // storeFallbackName and is not tappable.
    const ActiveStoreState state = _activeStore ? _activeStore->state() : ActiveStoreState{};
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("main-app-bar-content"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(8, 0, 8, 0);

    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("mobile-menu-button"));
    menu->setIcon(AppIcons::icon(QStringLiteral("menu"), QColor::fromRgba(AppColors::label)));
    menu->setIconSize(QSize(24, 24));
    menu->setAutoRaise(true);
    setPlainToolTip(menu, main_texts::menu);
    connect(menu, &QToolButton::clicked, this, &MainShell::openDrawer);
    row->addWidget(menu);

    // Both sides equally wide keep the title in the middle.
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes whatever buttons follow to the outer end of the bar.
    actionRow->addStretch(1);
    if (_updateEntry) {
        if (QWidget *update = _updateEntry->buildUpdateButton())
            actionRow->addWidget(update);
    }
    // The button takes the store holder by reference, so the holder must be alive as well as the
    // orders check passing.
    if (_canOrders() && _activeStore) {
        auto *status = new StoreStatusActionButton(*_activeStore);
        status->setObjectName(QStringLiteral("store-status-button"));
        actionRow->addWidget(status);
    }

    auto *title = new QPushButton;
    title->setObjectName(QStringLiteral("mobile-store-title"));
    title->setFlat(true);
    title->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    const bool several = state.stores.size() > 1;
    // The button stays enabled and the click handler reads this property instead. Two stores with
    // no switch running give true; one store, or three during a switch, give false.
    title->setProperty("tappable", several && !state.isSwitchLoading);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(4, 0, 4, 0);
    titleRow->setSpacing(4);
    if (state.isSwitchLoading) {
        auto *spinner = new CircularProgress(18, 2.5);
        spinner->setObjectName(QStringLiteral("store-switch-progress"));
        titleRow->addWidget(spinner);
    } else {
        QLabel *name = shell_ui::textLabel(state.active ? state.active->name : main_texts::storeFallbackName, 16, 700,
                                 AppColors::label);
        name->setObjectName(QStringLiteral("mobile-store-name"));
        shell_ui::passThrough(name);
        titleRow->addWidget(name);
        // This branch runs only when no switch is loading, so the arrow appears exactly when the
        // title is tappable.
        if (several) {
            QLabel *arrow = shell_ui::shellIcon("arrow_drop_down", QRgb(AppColors::label), 22);
            arrow->setObjectName(QStringLiteral("store-switch-arrow"));
            shell_ui::passThrough(arrow);
            titleRow->addWidget(arrow);
        }
    }
    // The coroutine can outlast the shell, so it receives a guarded pointer rather than this.
    QPointer<MainShell> self(this);
    connect(title, &QPushButton::clicked, this, [self, title] {
        if (self && title->property("tappable").toBool())
            fireAndForget(_switchStore(self, false), QStringLiteral("shell.switch-store"));
    });
    // A push button sizes itself from its own text and icon, not from a layout set on it. Without
    // this minimum the name could be squeezed, and it must come after the row is filled.
    title->setMinimumSize(titleRow->sizeHint());
    const int side = 120;
    auto *leading = new QWidget;
    auto *leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->addWidget(menu);
    leadingRow->addStretch(1);
    leading->setFixedWidth(side);
    actions->setFixedWidth(side);
    row->addWidget(leading);
    row->addStretch(1);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(actions);
    return content;
}

// Stacks the identity card, the scrolling section list and a fixed foot with the update, sign-out
// and version lines.
QWidget *MainShell::_buildDrawerContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("mobile-navigation-content"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(14, 18, 14, 12);
    col->setSpacing(10);
    col->addWidget(_buildIdentityCard(false, true));

    const QList<MainNavigationItem> items = MainNavigation::available(_profile ? _profile->user() : nullptr);
    // The index refers to this very items list, so the comparison with i below holds only while
    // both use the same one.
    const int current = MainNavigation::currentIndex(_router.location(), items);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("mobile-navigation-items"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    bool first = true;
    // A header is added on the first item found for its section, so a section without items leaves
    // neither header nor gap. With items only in the first and third sections, the result is
    // header, tiles, a 12 pixel gap, header, tiles.
    for (const NavigationSectionData &section : MainNavigation::sections()) {
        bool any = false;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].group != section.group)
                continue;
            if (!any) {
                if (!first)
                    listLayout->addSpacing(12);
                QLabel *header = shell_ui::textLabel(section.title, 11, 700, AppColors::description);
                header->setObjectName(QStringLiteral("navigation-header-%1").arg(int(section.group)));
                listLayout->addWidget(header);
                any = true;
                first = false;
            }
            listLayout->addWidget(_buildTile(items[i], i == current, true, true));
        }
    }
    listLayout->addStretch(1);
    // The stretch gives the list all spare height, which keeps the foot at the bottom while long
    // lists scroll.
    col->addWidget(shell_ui::navigationScroll(list), 1);
    col->addWidget(shell_ui::divider());
    if (_updateEntry) {
        if (QWidget *update = _updateEntry->buildExtendedUpdateButton())
            col->addWidget(update, 0, Qt::AlignHCenter);
    }
    col->addWidget(_buildLogoutTile(QStringLiteral("mobile-logout"), true, true));
    col->addWidget(_buildVersionLine(true));
    return content;
}

} // namespace velmora
