// The shell's sidebar: its content for the wide and the narrow width, the navigation tiles
// with their badges, the logout tile and the version line.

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
#include "ui/widgets/labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// How far the compact badge stands out over the icon box's top and start edges.
constexpr int kBadgeOverhang = 6;

} // namespace

// Builds the whole column from the state at the time of the call: user, route, store and version
// are read once. A change in any of them shows only after the content is built again. The order of
// the addWidget calls is the order from top to bottom.
QWidget *MainShell::_buildSidebarContent(bool expanded)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-navigation-content"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(expanded ? 14 : 8, 14, expanded ? 14 : 8, 12);
    col->setSpacing(10);
    col->addWidget(_buildIdentityCard(!expanded, false));

    const QList<MainNavigationItem> items = MainNavigation::available(_profile ? _profile->user() : nullptr);
    // The index counts within this filtered list, so it must be worked out from the same items
    // that the loop below walks. An index that matches no position leaves every tile unselected.
    const int current = MainNavigation::currentIndex(_router.location(), items);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("desktop-navigation-items"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    for (int i = 0; i < items.size(); ++i)
        listLayout->addWidget(_buildTile(items[i], i == current, expanded, false));
    // The stretch takes the height the tiles leave over and keeps them together at the top.
    listLayout->addStretch(1);
    // Stretch factor 1 gives the list all spare height, so the divider and what follows stay at
    // the bottom, and a list too long for the space scrolls instead of pushing them out.
    col->addWidget(shell_ui::navigationScroll(list), 1);
    col->addWidget(shell_ui::divider());

    if (_updateEntry) {
        if (expanded) {
            // The update entry may have nothing to show and return null. The row is then left out,
            // in the wide form as in the narrow one.
            if (QWidget *card = _updateEntry->buildDesktopUpdateCard())
                col->addWidget(card);
        } else if (QWidget *button = _updateEntry->buildUpdateButton()) {
            col->addWidget(button, 0, Qt::AlignHCenter);
        }
    }
    // Users without order rights get no store status at all. The narrow form also needs
    // _activeStore, because the button is built on a reference to it.
    if (_canOrders()) {
        if (expanded) {
            col->addWidget(_buildStatusCard());
        } else if (_activeStore) {
            auto *status = new StoreStatusActionButton(*_activeStore);
            status->setObjectName(QStringLiteral("store-status-button"));
            setPlainToolTip(status, main_texts::storeStatusTitle);
            col->addWidget(status, 0, Qt::AlignHCenter);
        }
    }
    col->addWidget(_buildLogoutTile(QStringLiteral("desktop-logout"), expanded, false));
    col->addWidget(_buildVersionLine(expanded));
    return content;
}

// Nests a styled body inside an empty flat button: the button supplies click, cursor and
// accessible name, the body the look. Selection is fixed at build time and only chooses colours,
// font weight and the body's frame.
QWidget *MainShell::_buildTile(const MainNavigationItem &item, bool selected, bool expanded, bool fromDrawer)
{
    const QColor brand = QColor::fromRgba(AppColors::brand);
    const QRgb fg = selected ? AppColors::brand : QRgb(AppColors::icon);

    auto *tap = new QPushButton;
    tap->setObjectName(QStringLiteral("navigation-") + item.routeName);
    tap->setFlat(true);
    tap->setCursor(Qt::PointingHandCursor);
    tap->setFixedHeight(52);
    tap->setCheckable(false);
    tap->setProperty("selected", selected);
    tap->setProperty("expanded", expanded);
    tap->setProperty("fromDrawer", fromDrawer);
    tap->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    tap->setAccessibleName(item.label);
    // A narrow tile has no label, so the tooltip is where its name can be read.
    if (!expanded)
        setPlainToolTip(tap, item.label);
    auto *tapLayout = new QHBoxLayout(tap);
    tapLayout->setContentsMargins(0, 0, 0, 0);

    auto *body = new QFrame;
    body->setObjectName(QStringLiteral("navigation-tile-") + item.routeName);
    body->setAttribute(Qt::WA_StyledBackground);
    // Without this the body, which fills the button, would take the presses and clicked would not
    // fire.
    shell_ui::passThrough(body);
    // The #name selector keeps the background and border on this frame; a bare rule would be
    // inherited by the icon box and labels inside it. Only a selected wide tile is framed, with a
    // thicker right edge. A selected narrow tile shows its state through the icon box and glyph
    // colour.
    const QString bodyStyle =
        selected && expanded
            ? QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-right: 3px solid %4; border-radius: 12px; }")
                  .arg(body->objectName(), shell_ui::rgba(AppColors::withOpacity(AppColors::brand, 0.08)),
                       shell_ui::rgba(AppColors::withOpacity(AppColors::brand, 0.25)), brand.name())
            : QStringLiteral("#%1 { background: transparent; border-radius: 12px; }").arg(body->objectName());
    body->setStyleSheet(bodyStyle);
    tapLayout->addWidget(body);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(expanded ? 10 : 0, 0, expanded ? 10 : 0, 0);
    row->setSpacing(12);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("navigation-icon-") + item.routeName);
    box->setFixedSize(36, 36);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                           .arg(box->objectName(), selected ? shell_ui::rgba(AppColors::withOpacity(AppColors::brand, 0.14))
                                                            : shell_ui::shellHex(AppColors::mutedFill)));
    shell_ui::passThrough(box);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(item.icon, QColor::fromRgba(fg), 21, 2.0));
    glyph->setFixedSize(21, 21);
    glyph->setScaledContents(true);
    boxLayout->addWidget(glyph, 0, Qt::AlignCenter);

    // Only the promotions entry carries a count. Zero or less means no badge in either form.
    const int count = item.routeName == QLatin1String("promotions") ? _badgeCount() : 0;
    if (expanded) {
        row->addWidget(box);
        // The label has stretch 1 and cuts its own text, so a long name gives way to the badge
        // instead of widening the row.
        auto *label = new shell_ui::ElidedLabel(item.label, 14, selected ? 700 : 500, fg);
        label->setObjectName(QStringLiteral("navigation-label-") + item.routeName);
        row->addWidget(label, 1);
        if (count > 0)
            row->addWidget(_buildBadge(count, false), 0, Qt::AlignVCenter);
    } else {
        // The badge stands out over the icon box's corner, so box and badge share a frame
        // with room around the box: a child of the box itself would be cut at its edges.
        auto *stack = new QWidget;
        stack->setObjectName(QStringLiteral("navigation-icon-frame-") + item.routeName);
        // With a 36 pixel box and an overhang of 6 the frame is 36 + 2 * 6 = 48 pixels each way.
        // The overhang is added on all sides, not just at the badge's corner, so the box stays
        // centred in the tile.
        stack->setFixedSize(box->width() + 2 * kBadgeOverhang, box->height() + 2 * kBadgeOverhang);
        shell_ui::passThrough(stack);
        // The frame has no layout: box and badge are placed by hand so that they can overlap.
        box->setParent(stack);
        box->move(kBadgeOverhang, kBadgeOverhang);
        if (count > 0) {
            // On the icon box's top corner on the start side (the right here).
            QWidget *badge = _buildBadge(count, true);
            badge->setParent(stack);
            // Padding and border from the style sheet count towards the size, so they must be
            // applied before adjustSize measures the badge and the move below uses its width.
            badge->ensurePolished();
            badge->adjustSize();
            // The badge's right edge stays on the frame's edge and a wider one grows to the left.
            // At 20 pixels wide it starts at 48 - 20 = 28 and ends at 48, 6 pixels beyond the box,
            // which ends at 42.
            badge->move(stack->width() - badge->width(), 0);
            badge->raise();
        }
        row->addStretch(1);
        row->addWidget(stack);
        row->addStretch(1);
    }
    QPointer<MainShell> self(this);
    // The item is captured by value, because the list it comes from is a local of the building
    // method and is gone by the time of a click.
    connect(tap, &QPushButton::clicked, this, [self, item, fromDrawer] {
        if (self)
            fireAndForget(_openSection(self, item, fromDrawer), QStringLiteral("shell.navigate"));
    });
    return tap;
}

// Makes the count label in two sizes: the compact one for the icon's corner, the larger one for
// the end of a wide row. The caller places it and makes sure the count is above zero.
QWidget *MainShell::_buildBadge(int count, bool compact)
{
    auto *badge = new QLabel(MainNavigation::badgeText(count));
    badge->setObjectName(QStringLiteral("campaign-menu-count"));
    badge->setAccessibleName(MainNavigation::badgeAccessibleText(count));
    badge->setLayoutDirection(Qt::LeftToRight);
    badge->setAlignment(Qt::AlignCenter);
    shell_ui::passThrough(badge);
    QFont f = badge->font();
    f.setBold(true);
    f.setPixelSize(compact ? 10 : 12);
    badge->setFont(f);
    const int side = compact ? 20 : 26;
    // Height is fixed but width is only a minimum. The corner radius is half the side, 10 of 20 or
    // 13 of 26, so a short text gives a circle and a longer one a pill.
    badge->setMinimumSize(side, side);
    badge->setFixedHeight(side);
    badge->setStyleSheet(
        compact ? QStringLiteral("QLabel { background: %1; color: %2; border: 2px solid %3; border-radius: 10px;"
                                 " padding: 0 4px; }")
                      .arg(shell_ui::shellHex(AppColors::brand), shell_ui::shellHex(AppColors::onBrand), shell_ui::shellHex(AppColors::card))
                : QStringLiteral("QLabel { background: %1; color: %2; border-radius: 13px; padding: 0 6px; }")
                      .arg(shell_ui::rgba(AppColors::withOpacity(AppColors::brand, 0.14)), shell_ui::shellHex(AppColors::badgeText)));
    return badge;
}

// Returns the icon button alone when narrow, or a card with two text lines and the same button
// when wide. The key becomes the outer widget's object name, so callers can tell their tiles
// apart.
QWidget *MainShell::_buildLogoutTile(const QString &key, bool expanded, bool fromDrawer)
{
    const QColor danger = QColor::fromRgba(AppColors::danger);
    auto *tile = new QWidget;
    tile->setObjectName(key);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);

    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("logout-icon-button"));
    button->setIcon(AppIcons::icon(QStringLiteral("logout"), danger));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(38, 38);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(main_texts::logoutTitle);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 10px; }")
                              .arg(shell_ui::rgba(AppColors::withOpacity(AppColors::danger, 0.12))));
    QPointer<MainShell> self(this);
    // One handler serves both the icon button and the card, so either way of logging out behaves
    // the same.
    auto run = [self, fromDrawer] {
        if (self)
            fireAndForget(_logout(self, fromDrawer), QStringLiteral("shell.logout"));
    };
    connect(button, &QToolButton::clicked, this, run);

    if (!expanded) {
        setPlainToolTip(button, main_texts::logoutTitle);
        tileLayout->addWidget(button, 0, Qt::AlignHCenter);
        return tile;
    }
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("logout-card"));
    card->setFlat(true);
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumHeight(60);
    card->setStyleSheet(QStringLiteral("QPushButton#logout-card { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(shell_ui::rgba(AppColors::withOpacity(AppColors::danger, 0.05)), shell_ui::rgba(AppColors::withOpacity(AppColors::danger, 0.25))));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    row->addWidget(shell_ui::cardTexts(shell_ui::textLabel(main_texts::logoutTitle, 13, 700, AppColors::danger),
                                       shell_ui::textLabel(main_texts::logoutSubtitle, 11, 400, AppColors::description)),
                   1);
    // The button sits inside the card but takes its own presses, so a click on it runs the handler
    // once and does not also count as a click on the card. The texts beside it let presses
    // through.
    row->addWidget(button);
    connect(card, &QPushButton::clicked, this, run);
    tileLayout->addWidget(card);
    return tile;
}

// Shows the version alone when narrow, and prefix, version and site name when wide. An empty
// _version is replaced by a fixed text, so the line is never blank.
QWidget *MainShell::_buildVersionLine(bool longForm)
{
    const QString version = _version.isEmpty() ? main_texts::versionUnknown : _version;
    // The line runs left to right. A label takes its text's direction from the first strong
    // letter, the Persian one here, so the mark in front sets it.
    const QString text = QChar(0x200E)
                         + (longForm ? main_texts::versionPrefix + version + QStringLiteral("  •  ") + _deps.webSiteName
                                     : version);
    auto *line = new shell_ui::ElidedLabel(text, 11, 400, AppColors::description);
    line->setObjectName(QStringLiteral("version-line"));
    line->setProperty("longForm", longForm);
    line->setLayoutDirection(Qt::LeftToRight);
    line->setAlignment(Qt::AlignCenter);
    // The label may cut its text to the column's width; the tooltip keeps the full line readable.
    setPlainToolTip(line, text);
    return line;
}

} // namespace velmora
