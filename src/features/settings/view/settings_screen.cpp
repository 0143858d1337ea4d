/*
 * Shows the settings menu as a centred, scrollable column of card buttons that push named routes.
 * The constructor builds the lasting frame once and subscribes to the profile, the active store
 * and the theme; a signal from one of them runs _rebuild. That method reads the current user and
 * store, fills a table of Entry rows, turns the shown ones into cards through entryCard and swaps
 * the old box for the new one. The cards hold no state of their own, so a change in the data is
 * displayed only by rebuilding.
 */
#include "features/settings/view/settings_screen.h"

#include "features/profile/bloc/profile_cubit.h"
#include "features/settings/view/texts.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/view/store_icons.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {
namespace {

// One row of the menu. With shown false the card is left out altogether; with enabled false it
// stays visible but is grey and cannot be clicked. The key ends up in object names, so "printers"
// gives "settings-printers" and "settings-printers-title".
struct Entry {
    const char *key;
    const char *icon;
    QString title;
    QString text;
    const char *route;
    bool shown;
    bool enabled;
};

// Returns a card without a parent; the caller's layout takes it over. The click handler holds the
// router by reference, so the router must outlive the card.
QWidget *entryCard(const Entry &e, AppRouter &router)
{
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("settings-") + QString::fromLatin1(e.key));
    card->setFlat(true);
    card->setEnabled(e.enabled);
    card->setCursor(e.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    card->setMinimumHeight(72);
    card->setStyleSheet(QStringLiteral("QPushButton { background: %3; border: 1px solid %1; border-radius: 12px; }"
                                       " QPushButton:hover { border-color: %2; }")
                            .arg(QColor::fromRgba(AppColors::border).name(),
                                 QColor::fromRgba(AppColors::outline).name(), QColor::fromRgba(AppColors::card).name()));
    const QRgb fg = e.enabled ? AppColors::label : AppColors::grey;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QString::fromLatin1(e.icon), QColor::fromRgba(e.enabled ? AppColors::brand : AppColors::grey), 26, 2.0));
    icon->setFixedSize(26, 26);
    icon->setScaledContents(true);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(e.title);
    title->setObjectName(card->objectName() + QStringLiteral("-title"));
    AppTextStyles::apply(title, AppTextStyles::label);
    // Appended, because setStyleSheet replaces the whole sheet and would drop what the label
    // already carries.
    title->setStyleSheet(title->styleSheet() + QStringLiteral("color: %1;").arg(QColor::fromRgba(fg).name()));
    auto *text = new QLabel(e.text);
    AppTextStyles::apply(text, AppTextStyles::description);
    texts->addWidget(title);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    auto *chevron = new QLabel;
    // Forward points left in a right-to-left layout.
    chevron->setPixmap(AppIcons::pixmap(QString::fromLatin1(AppIcons::chevronLeft), QColor::fromRgba(AppColors::grey), 20, 2.0));
    chevron->setFixedSize(20, 20);
    chevron->setScaledContents(true);
    row->addWidget(chevron);
    // Makes the labels invisible to the mouse, so a press on the icon or text counts as a press on
    // the button. It has to run after the layouts are filled, since the labels become children of
    // the card only then.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The handler keeps its own copy, because the Entry belongs to the caller and is gone by the
    // time of a click.
    const QString route = QString::fromLatin1(e.route);
    QObject::connect(card, &QPushButton::clicked, card, [&router, route] { router.pushNamed(route); });
    return card;
}

} // namespace

SettingsScreen::SettingsScreen(AppRouter &router, ProfileCubit *profile, ActiveStoreCubit *activeStore, QWidget *parent)
    : QWidget(parent)
    , _router(router)
    , _profile(profile)
    , _activeStore(activeStore)
{
    setObjectName(QStringLiteral("settings-screen"));
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 16);
    auto *column = new QWidget;
    column->setMaximumWidth(600);
    _list = new QVBoxLayout(column);
    _list->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The large stretch gives the column nearly all the width until it reaches its maximum, after
    // which the two side stretches share the rest. A 1000 pixel viewport leaves 968 inside the
    // margins: 600 for the column and about 184 on either side.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll);

    if (_profile)
        connect(_profile, &CubitBase::changed, this, &SettingsScreen::_rebuild);
    if (_activeStore)
        connect(_activeStore, &CubitBase::changed, this, &SettingsScreen::_rebuild);
    // The cards are built with the theme's colours: another theme builds them again.
    connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, this, &SettingsScreen::_rebuild);
    _rebuild();
}

void SettingsScreen::_rebuild()
{
    // The old box leaves the layout at once, so old and new cards never stand together. Its
    // deletion waits for the event loop, which keeps a card alive if the rebuild was triggered
    // while its own click is being handled.
    if (_entries) {
        _entries->hide();
        _entries->setParent(nullptr);
        _entries->deleteLater();
    }
    const std::shared_ptr<const User> user = _profile ? _profile->user() : nullptr;
    const std::optional<Store> active = _activeStore ? _activeStore->state().active : std::nullopt;
    const bool hasStore = active.has_value();
    // Without an active store, the store and schedule cards are shown disabled and coverage is
    // left out; printers stays usable. A missing profile counts as not being an owner, which hides
    // employees. In the coverage row hasStore must come first, as it guards the access to the
    // empty optional.
    const Entry entries[] = {
        {"employees", "group", settings_texts::employeesTitle, settings_texts::employeesText, "employees",
         user && user->role == QLatin1String("owner"), true},
        {"printers", "print", settings_texts::printersTitle, settings_texts::printersText, "printers", true, true},
        {"store", StoreIcons::storefront, settings_texts::storeTitle, settings_texts::storeText, "settingsStore", true,
         hasStore},
        {"schedule", AppIcons::schedule, settings_texts::scheduleTitle, settings_texts::scheduleText, "storeSchedule",
         true, hasStore},
        {"coverage", "map", settings_texts::coverageTitle, settings_texts::coverageText, "deliveryCoverage",
         hasStore && !active->isDeliveryByPlatform, true},
    };
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("settings-entries"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    for (const Entry &e : entries)
        if (e.shown)
            col->addWidget(entryCard(e, _router));
    // Takes up the spare height so that the cards stay together at the top.
    col->addStretch(1);
    _entries = box;
    _list->addWidget(box);
    // A widget added to a parent that is already visible starts hidden, so a later rebuild has to
    // show it.
    box->show();
}

void SettingsScreen::back()
{
    _router.goNamed(QStringLiteral("orders"));
}

void SettingsScreen::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call leaves the event accepted, so the back key does not travel
    // on to the parent widget; other keys do.
    if (event->key() == Qt::Key_Back) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace velmora
