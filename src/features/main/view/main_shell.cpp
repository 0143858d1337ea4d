#include "features/main/view/main_shell.h"

#include "core/async/fire_and_forget.h"
#include "core/session/auth_session.h"
#include "core/session/permission_keys.h"
#include "features/main/domain/texts.h"
#include "features/updates/view/main_shell_update_entry.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/profile/domain/profile_repository.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/view/store_icons.h"
#include "features/stores/view/store_status_action_button.h"
#include "features/stores/view/switch_stores_widget.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/network_image.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoro/QCoroTimer>

namespace velmora {
namespace {

QString rgba(QColor c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QString shellHex(QRgb c)
{
    return QColor::fromRgba(c).name();
}

// How far the compact badge stands out over the icon box's top and start edges.
constexpr int kBadgeOverhang = 6;

// Children of a tap area let presses through to it.
void passThrough(QWidget *w)
{
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QLabel *shellIcon(const char *name, QRgb colour, int size)
{
    return velmora::iconLabel(QString::fromLatin1(name), QColor::fromRgba(colour), size);
}

QLabel *textLabel(const QString &text, int size, int weight, QRgb colour)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(QColor::fromRgba(colour))));
    return l;
}

// Text cut with an ellipsis at its end, whatever width its column gets.
class ShellElidedLabel final : public QLabel {
public:
    ShellElidedLabel(const QString &text, int size, int weight, QRgb colour)
        : _full(text)
    {
        setTextFormat(Qt::PlainText);
        QFont f = font();
        f.setPixelSize(size);
        f.setWeight(QFont::Weight(weight));
        setFont(f);
        setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(QColor::fromRgba(colour))));
        setMinimumWidth(10);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(QString());
        QLabel::setText(text);
    }
    [[nodiscard]] QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QLabel::setText(fontMetrics().elidedText(_full, Qt::ElideRight, e->size().width()));
        QLabel::resizeEvent(e);
    }

private:
    QString _full;
};

QPixmap placeholderLogo()
{
    QPixmap pm(QSize(104, 104));
    pm.fill(QColor::fromRgba(AppColors::card));
    QPainter p(&pm);
    p.drawPixmap(QRect(16, 16, 72, 72), AppIcons::pixmap(QStringLiteral("logo"), QColor::fromRgba(AppColors::brand), 72));
    return pm;
}

QPixmap fallbackLogo()
{
    QPixmap pm(QSize(104, 104));
    pm.fill(QColor::fromRgba(AppColors::placeholder));
    QPainter p(&pm);
    p.drawPixmap(QRect(28, 28, 48, 48),
                 AppIcons::pixmap(QString::fromLatin1(StoreIcons::storefront), QColor::fromRgba(AppColors::description), 48));
    return pm;
}

// The coloured dot of the store's status; ringed in the card's colour on the compact card's logo.
class StatusDot final : public QWidget {
public:
    StatusDot(QRgb colour, int size, bool ring)
        : _colour(colour)
        , _ring(ring)
    {
        setFixedSize(size, size);
        passThrough(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_ring) {
            p.setBrush(QColor::fromRgba(AppColors::card));
            p.setPen(Qt::NoPen);
            p.drawEllipse(rect());
            p.setBrush(QColor::fromRgba(_colour));
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
            return;
        }
        p.setBrush(QColor::fromRgba(_colour));
        p.setPen(Qt::NoPen);
        p.drawEllipse(rect());
    }

private:
    QRgb _colour;
    bool _ring;
};

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(shellHex(AppColors::border)));
    return line;
}

// A widget set aside for deletion at once leaves the tree, so lookups never find it.
void discard(QPointer<QWidget> &w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
    w = nullptr;
}

} // namespace

MainShell::MainShell(QWidget *navigator, AppRouter &router, MainShellDependencies deps, QWidget *parent)
    : QWidget(parent)
    , _router(router)
    , _deps(std::move(deps))
    , _profile(_deps.profile)
    , _activeStore(_deps.activeStore)
    , _campaigns(_deps.campaigns)
{
    setObjectName(QStringLiteral("main-shell"));
    setLayoutDirection(Qt::RightToLeft);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _sidebar = new QFrame;
    _sidebar->setObjectName(QStringLiteral("desktop-navigation"));
    _sidebar->setAttribute(Qt::WA_StyledBackground);
    // The line is on the edge facing the page: the left one in this layout.
    setThemedStyleSheet(_sidebar, [] { return QStringLiteral("#desktop-navigation { background: %2; border-left: 1px solid %1; }")
                                .arg(shellHex(AppColors::border), shellHex(AppColors::card)); });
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
                               .arg(shellHex(AppColors::border), shellHex(AppColors::appBar)); });
    _appBar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(_appBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(_appBar);
    if (navigator)
        columnLayout->addWidget(navigator, 1);
    row->addWidget(column, 1);

    _drawerLayer = new QWidget(this);
    _drawerLayer->setObjectName(QStringLiteral("mobile-drawer-layer"));
    _drawerLayer->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(_drawerLayer, [] { return QStringLiteral("#mobile-drawer-layer { background: %1; }").arg(rgba(QColor::fromRgba(AppColors::scrim))); });
    _drawerLayer->hide();
    auto *scrim = new QPushButton(_drawerLayer);
    scrim->setObjectName(QStringLiteral("mobile-drawer-scrim"));
    scrim->setFlat(true);
    scrim->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    scrim->setFocusPolicy(Qt::NoFocus);
    connect(scrim, &QPushButton::clicked, this, [this] { fireAndForget(
        [](QPointer<MainShell> s) -> QCoro::Task<void> { if (s) co_await s->closeMobileDrawer(); }(this),
        QStringLiteral("shell.drawer")); });
    _drawer = new QFrame(_drawerLayer);
    _drawer->setObjectName(QStringLiteral("mobile-navigation-drawer"));
    _drawer->setAttribute(Qt::WA_StyledBackground);
    // Rounded on the corners that face the page: the left ones here.
    setThemedStyleSheet(_drawer, [] { return QStringLiteral("#mobile-navigation-drawer { background: %1; border-top-left-radius: 16px;"
                                          " border-bottom-left-radius: 16px; }").arg(shellHex(AppColors::card)); });
    auto *drawerLayout = new QVBoxLayout(_drawer);
    drawerLayout->setContentsMargins(0, 0, 0, 0);

    _sidebarAnimation = new QVariantAnimation(this);
    _sidebarAnimation->setDuration(kSidebarAnimationMs);
    _sidebarAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_sidebarAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { _setSidebarWidth(v.toInt()); });

    if (_profile)
        connect(_profile, &CubitBase::changed, this, &MainShell::_rebuild);
    if (_activeStore)
        connect(_activeStore, &CubitBase::changed, this, &MainShell::_onStoreState);
    if (_campaigns)
        connect(_campaigns, &CampaignBadgeSource::changed, this, &MainShell::_campaignChanged);
    if (_deps.backgroundUpdater || _deps.updateService) {
        MainShellUpdateEntry::Dependencies updates{_deps.backgroundUpdater, _deps.updateService, _deps.updateManager,
                                                   [this] { return closeMobileDrawer(); }};
        _updateEntry = new MainShellUpdateEntry(std::move(updates), this);
        connect(_updateEntry, &MainShellUpdateEntry::changed, this, &MainShell::_rebuild);
    }
    connect(&_router, &AppRouter::locationChanged, this, &MainShell::_rebuild);
    // The contents are built with the theme's colours: another theme builds them again.
    connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, this, &MainShell::_rebuild);

    _applyWidth(false);
}

MainShell::~MainShell()
{
    _sidebarAnimation->stop();
}

int MainShell::sidebarWidth() const
{
    return _wide ? _sidebar->width() : 0;
}

bool MainShell::isDrawerOpen() const
{
    return _drawerLayer->isVisible();
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyWidth(_deps.animations && _formKnown);
    _layoutDrawer();
}

void MainShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
        _setSidebarWidth(target);
        if (formChanged)
            _rebuild();
        return;
    }
    const int running = _sidebarAnimation->state() == QAbstractAnimation::Running
                            ? _sidebarAnimation->endValue().toInt()
                            : _sidebar->width();
    if (running == target)
        return;
    _sidebarAnimation->stop();
    _sidebarAnimation->setStartValue(_sidebar->width());
    _sidebarAnimation->setEndValue(target);
    _sidebarAnimation->start();
}

void MainShell::_setSidebarWidth(int width)
{
    _sidebar->setFixedWidth(width);
    const bool expanded = width >= kContentExpandedFrom;
    if (expanded != _expanded || !_sidebarContent) {
        _expanded = expanded;
        if (_wide)
            _rebuild();
    }
}

bool MainShell::_canOrders() const
{
    const std::shared_ptr<const User> user = _profile ? _profile->user() : nullptr;
    return user && user->can(permission_keys::orders);
}

int MainShell::_badgeCount() const
{
    return _campaigns ? qMax(0, _campaigns->unseenInvitationCount()) : 0;
}

void MainShell::_onStoreState()
{
    if (!_activeStore)
        return;
    const std::optional<QString> error = _activeStore->state().error;
    _rebuild();
    if (!_wide && error && !error->isEmpty())
        MySnackBar(this).show(*error);
}

void MainShell::_campaignChanged()
{
    _rebuild();
    // Later prompts open only once the start-up sequence has run its own.
    if (!_entryDone || !_deps.entrySteps.showCampaignInvitation)
        return;
    QPointer<MainShell> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->_deps.entrySteps.showCampaignInvitation)
            fireAndForget(self->_deps.entrySteps.showCampaignInvitation(), QStringLiteral("shell.campaign-prompt"));
    });
}

void MainShell::_rebuild()
{
    if (_wide) {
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

QWidget *MainShell::_buildSidebarContent(bool expanded)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-navigation-content"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(expanded ? 14 : 8, 14, expanded ? 14 : 8, 12);
    col->setSpacing(10);
    col->addWidget(_buildIdentityCard(!expanded, false));

    const QList<MainNavigationItem> items = MainNavigation::available(_profile ? _profile->user() : nullptr);
    const int current = MainNavigation::currentIndex(_router.location(), items);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("desktop-navigation-items"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    for (int i = 0; i < items.size(); ++i)
        listLayout->addWidget(_buildTile(items[i], i == current, expanded, false));
    listLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    col->addWidget(scroll, 1);
    col->addWidget(divider());

    if (_updateEntry) {
        if (expanded) {
            if (QWidget *card = _updateEntry->buildDesktopUpdateCard())
                col->addWidget(card);
        } else if (QWidget *button = _updateEntry->buildUpdateButton()) {
            col->addWidget(button, 0, Qt::AlignHCenter);
        }
    }
    if (_canOrders()) {
        if (expanded) {
            col->addWidget(_buildStatusCard());
        } else if (_activeStore) {
            auto *status = new StoreStatusActionButton(*_activeStore);
            status->setObjectName(QStringLiteral("store-status-button"));
            status->setToolTip(main_texts::storeStatusTitle);
            col->addWidget(status, 0, Qt::AlignHCenter);
        }
    }
    col->addWidget(_buildLogoutTile(QStringLiteral("desktop-logout"), expanded, false));
    col->addWidget(_buildVersionLine(expanded));
    return content;
}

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
    tap->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    tap->setAccessibleName(item.label);
    if (!expanded)
        tap->setToolTip(item.label);
    auto *tapLayout = new QHBoxLayout(tap);
    tapLayout->setContentsMargins(0, 0, 0, 0);

    auto *body = new QFrame;
    body->setObjectName(QStringLiteral("navigation-tile-") + item.routeName);
    body->setAttribute(Qt::WA_StyledBackground);
    passThrough(body);
    const QString bodyStyle =
        selected && expanded
            ? QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-right: 3px solid %4; border-radius: 12px; }")
                  .arg(body->objectName(), rgba(AppColors::withOpacity(AppColors::brand, 0.08)),
                       rgba(AppColors::withOpacity(AppColors::brand, 0.25)), brand.name())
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
                           .arg(box->objectName(), selected ? rgba(AppColors::withOpacity(AppColors::brand, 0.14))
                                                            : shellHex(AppColors::mutedFill)));
    passThrough(box);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(item.icon, QColor::fromRgba(fg), 21, 2.0));
    glyph->setFixedSize(21, 21);
    glyph->setScaledContents(true);
    boxLayout->addWidget(glyph, 0, Qt::AlignCenter);

    const int count = item.routeName == QLatin1String("promotions") ? _badgeCount() : 0;
    if (expanded) {
        row->addWidget(box);
        auto *label = new ShellElidedLabel(item.label, 14, selected ? 700 : 500, fg);
        label->setObjectName(QStringLiteral("navigation-label-") + item.routeName);
        row->addWidget(label, 1);
        if (count > 0)
            row->addWidget(_buildBadge(count, false), 0, Qt::AlignVCenter);
    } else {
        // The badge stands out over the icon box's corner, so box and badge share a frame
        // with room around the box: a child of the box itself would be cut at its edges.
        auto *stack = new QWidget;
        stack->setObjectName(QStringLiteral("navigation-icon-frame-") + item.routeName);
        stack->setFixedSize(box->width() + 2 * kBadgeOverhang, box->height() + 2 * kBadgeOverhang);
        passThrough(stack);
        box->setParent(stack);
        box->move(kBadgeOverhang, kBadgeOverhang);
        if (count > 0) {
            // On the icon box's top corner on the start side (the right here).
            QWidget *badge = _buildBadge(count, true);
            badge->setParent(stack);
            badge->ensurePolished();
            badge->adjustSize();
            badge->move(stack->width() - badge->width(), 0);
            badge->raise();
        }
        row->addStretch(1);
        row->addWidget(stack);
        row->addStretch(1);
    }
    QPointer<MainShell> self(this);
    connect(tap, &QPushButton::clicked, this, [self, item, fromDrawer] {
        if (self)
            fireAndForget(_openSection(self, item, fromDrawer), QStringLiteral("shell.navigate"));
    });
    return tap;
}

QWidget *MainShell::_buildBadge(int count, bool compact)
{
    auto *badge = new QLabel(MainNavigation::badgeText(count));
    badge->setObjectName(QStringLiteral("campaign-menu-count"));
    badge->setAccessibleName(MainNavigation::badgeAccessibleText(count));
    badge->setLayoutDirection(Qt::LeftToRight);
    badge->setAlignment(Qt::AlignCenter);
    passThrough(badge);
    QFont f = badge->font();
    f.setBold(true);
    f.setPixelSize(compact ? 10 : 12);
    badge->setFont(f);
    const int side = compact ? 20 : 26;
    badge->setMinimumSize(side, side);
    badge->setFixedHeight(side);
    badge->setStyleSheet(
        compact ? QStringLiteral("QLabel { background: %1; color: %2; border: 2px solid %3; border-radius: 10px;"
                                 " padding: 0 4px; }")
                      .arg(shellHex(AppColors::brand), shellHex(AppColors::onBrand), shellHex(AppColors::card))
                : QStringLiteral("QLabel { background: %1; color: %2; border-radius: 13px; padding: 0 6px; }")
                      .arg(rgba(AppColors::withOpacity(AppColors::brand, 0.14)), shellHex(AppColors::badgeText)));
    return badge;
}

QWidget *MainShell::_buildIdentityCard(bool compact, bool fromDrawer)
{
    const ActiveStoreState state = _activeStore ? _activeStore->state() : ActiveStoreState{};
    const std::optional<Store> &active = state.active;
    const QString name = active ? active->name : main_texts::storeFallbackName;
    const bool closed = active && active->isClosed();
    const QRgb status = closed ? AppColors::description : AppColors::positive;
    const bool several = state.stores.size() > 1;
    const bool tappable = several && !state.isSwitchLoading;

    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("store-identity-card"));
    card->setFlat(true);
    card->setProperty("tappable", tappable);
    card->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    card->setFixedHeight(compact ? 66 : 78);
    card->setStyleSheet(QStringLiteral("QPushButton#store-identity-card { background: %1; border: 1px solid %2;"
                                       " border-radius: 14px; }")
                            .arg(shellHex(AppColors::labelFill), shellHex(AppColors::border)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(compact ? 0 : 12, 0, compact ? 0 : 10, 0);
    row->setSpacing(10);

    const int logoSide = compact ? 48 : 52;
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("store-logo-frame"));
    frame->setFixedSize(logoSide, logoSide);
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#store-logo-frame { background: %2; border: 1px solid %1; border-radius: 10px; }")
                             .arg(shellHex(AppColors::border), shellHex(AppColors::card)));
    passThrough(frame);
    auto *logo = new NetworkImage(placeholderLogo(), fallbackLogo(), frame);
    logo->setObjectName(QStringLiteral("store-logo"));
    logo->setGeometry(2, 2, logoSide - 4, logoSide - 4);
    logo->setUrl(active ? active->logo : std::nullopt);
    passThrough(logo);

    if (compact) {
        card->setToolTip(name);
        auto *dot = new StatusDot(status, 10, true);
        dot->setParent(frame);
        dot->setObjectName(QStringLiteral("store-status-dot"));
        // The bottom corner on the start side: the right here.
        dot->move(logoSide - 10, logoSide - 10);
        row->addStretch(1);
        row->addWidget(frame);
        row->addStretch(1);
    } else {
        row->addWidget(frame);
        auto *texts = new QWidget;
        passThrough(texts);
        auto *col = new QVBoxLayout(texts);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto *title = new ShellElidedLabel(name, 14, 700, AppColors::label);
        title->setObjectName(QStringLiteral("store-identity-name"));
        col->addWidget(title);
        auto *statusRow = new QHBoxLayout;
        statusRow->setSpacing(6);
        auto *dot = new StatusDot(status, 7, false);
        dot->setObjectName(QStringLiteral("store-status-dot"));
        statusRow->addWidget(dot);
        auto *statusText = textLabel(closed ? main_texts::storeClosed : main_texts::storeOpen, 12, 500, status);
        statusText->setObjectName(QStringLiteral("store-identity-status"));
        statusRow->addWidget(statusText);
        statusRow->addStretch(1);
        col->addLayout(statusRow);
        row->addWidget(texts, 1);
        if (state.isSwitchLoading) {
            auto *spinner = new CircularProgress(18, 2.5);
            spinner->setObjectName(QStringLiteral("store-switch-progress"));
            row->addWidget(spinner);
        } else if (several) {
            QLabel *unfold = shellIcon("unfold_more", QRgb(AppColors::icon), 20);
            unfold->setObjectName(QStringLiteral("store-switch-arrow"));
            row->addWidget(unfold);
        }
    }
    for (QWidget *child : card->findChildren<QWidget *>())
        passThrough(child);
    QPointer<MainShell> self(this);
    connect(card, &QPushButton::clicked, this, [self, card, fromDrawer] {
        if (self && card->property("tappable").toBool())
            fireAndForget(_switchStore(self, fromDrawer), QStringLiteral("shell.switch-store"));
    });
    return card;
}

QWidget *MainShell::_buildStatusCard()
{
    const ActiveStoreState &state = _activeStore->state();
    const bool closed = state.active && state.active->isClosed();
    const bool enabled = state.active && !state.isUpdatingStoreStatus;

    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("store-status-card"));
    card->setFlat(true);
    card->setProperty("tappable", enabled);
    card->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    card->setMinimumHeight(60);
    card->setStyleSheet(QStringLiteral("QPushButton#store-status-card { background: %1; border: 1px solid %2;"
                                       " border-radius: 14px; }")
                            .arg(shellHex(AppColors::labelFill), shellHex(AppColors::border)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QWidget;
    passThrough(texts);
    auto *col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    QLabel *title = textLabel(main_texts::storeStatusTitle, 13, 600, AppColors::label);
    passThrough(title);
    col->addWidget(title);
    QLabel *value = textLabel(closed ? main_texts::statusClosed : main_texts::statusActive, 12, 700,
                              closed ? AppColors::description : AppColors::positive);
    value->setObjectName(QStringLiteral("store-status-value"));
    passThrough(value);
    col->addWidget(value);
    row->addWidget(texts, 1);
    auto *action = new StoreStatusActionButton(*_activeStore);
    action->setObjectName(QStringLiteral("store-status-button"));
    row->addWidget(action);

    QPointer<MainShell> self(this);
    connect(card, &QPushButton::clicked, this, [self, card] {
        if (!self || !self->_activeStore || !card->property("tappable").toBool())
            return;
        fireAndForget(StoreStatusActionButton::activate(self, *self->_activeStore), QStringLiteral("shell.store-status"));
    });
    return card;
}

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
                              .arg(rgba(AppColors::withOpacity(AppColors::danger, 0.12))));
    QPointer<MainShell> self(this);
    auto run = [self, fromDrawer] {
        if (self)
            fireAndForget(_logout(self, fromDrawer), QStringLiteral("shell.logout"));
    };
    connect(button, &QToolButton::clicked, this, run);

    if (!expanded) {
        button->setToolTip(main_texts::logoutTitle);
        tileLayout->addWidget(button, 0, Qt::AlignHCenter);
        return tile;
    }
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("logout-card"));
    card->setFlat(true);
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumHeight(60);
    card->setStyleSheet(QStringLiteral("QPushButton#logout-card { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(rgba(AppColors::withOpacity(AppColors::danger, 0.05)), rgba(AppColors::withOpacity(AppColors::danger, 0.25))));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QWidget;
    passThrough(texts);
    auto *col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    QLabel *title = textLabel(main_texts::logoutTitle, 13, 700, AppColors::danger);
    passThrough(title);
    col->addWidget(title);
    QLabel *subtitle = textLabel(main_texts::logoutSubtitle, 11, 400, AppColors::description);
    passThrough(subtitle);
    col->addWidget(subtitle);
    row->addWidget(texts, 1);
    row->addWidget(button);
    connect(card, &QPushButton::clicked, this, run);
    tileLayout->addWidget(card);
    return tile;
}

QWidget *MainShell::_buildVersionLine(bool longForm)
{
    const QString version = _version.isEmpty() ? main_texts::versionUnknown : _version;
    // The line runs left to right. A label takes its text's direction from the first strong
    // letter, the Persian one here, so the mark in front sets it.
    const QString text = QChar(0x200E)
                         + (longForm ? main_texts::versionPrefix + version + QStringLiteral("  •  ") + _deps.webSiteName
                                     : version);
    auto *line = new ShellElidedLabel(text, 11, 400, AppColors::description);
    line->setObjectName(QStringLiteral("version-line"));
    line->setLayoutDirection(Qt::LeftToRight);
    line->setAlignment(Qt::AlignCenter);
    line->setToolTip(text);
    return line;
}

QWidget *MainShell::_buildAppBarContent()
{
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
    menu->setToolTip(main_texts::menu);
    connect(menu, &QToolButton::clicked, this, &MainShell::openDrawer);
    row->addWidget(menu);

    // Both sides equally wide keep the title in the middle.
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addStretch(1);
    if (_updateEntry) {
        if (QWidget *update = _updateEntry->buildUpdateButton())
            actionRow->addWidget(update);
    }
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
    title->setProperty("tappable", several && !state.isSwitchLoading);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(4, 0, 4, 0);
    titleRow->setSpacing(4);
    if (state.isSwitchLoading) {
        auto *spinner = new CircularProgress(18, 2.5);
        spinner->setObjectName(QStringLiteral("store-switch-progress"));
        titleRow->addWidget(spinner);
    } else {
        QLabel *name = textLabel(state.active ? state.active->name : main_texts::storeFallbackName, 16, 700,
                                 AppColors::label);
        name->setObjectName(QStringLiteral("mobile-store-name"));
        passThrough(name);
        titleRow->addWidget(name);
        if (several) {
            QLabel *arrow = shellIcon("arrow_drop_down", QRgb(AppColors::label), 22);
            arrow->setObjectName(QStringLiteral("store-switch-arrow"));
            passThrough(arrow);
            titleRow->addWidget(arrow);
        }
    }
    QPointer<MainShell> self(this);
    connect(title, &QPushButton::clicked, this, [self, title] {
        if (self && title->property("tappable").toBool())
            fireAndForget(_switchStore(self, false), QStringLiteral("shell.switch-store"));
    });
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

QWidget *MainShell::_buildDrawerContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("mobile-navigation-content"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(14, 18, 14, 12);
    col->setSpacing(10);
    col->addWidget(_buildIdentityCard(false, true));

    const QList<MainNavigationItem> items = MainNavigation::available(_profile ? _profile->user() : nullptr);
    const int current = MainNavigation::currentIndex(_router.location(), items);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("mobile-navigation-items"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    bool first = true;
    for (const NavigationSectionData &section : MainNavigation::sections()) {
        bool any = false;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].group != section.group)
                continue;
            if (!any) {
                if (!first)
                    listLayout->addSpacing(12);
                QLabel *header = textLabel(section.title, 11, 700, AppColors::description);
                header->setObjectName(QStringLiteral("navigation-header-%1").arg(int(section.group)));
                listLayout->addWidget(header);
                any = true;
                first = false;
            }
            listLayout->addWidget(_buildTile(items[i], i == current, true, true));
        }
    }
    listLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    col->addWidget(scroll, 1);
    col->addWidget(divider());
    if (_updateEntry) {
        if (QWidget *update = _updateEntry->buildExtendedUpdateButton())
            col->addWidget(update, 0, Qt::AlignHCenter);
    }
    col->addWidget(_buildLogoutTile(QStringLiteral("mobile-logout"), true, true));
    col->addWidget(_buildVersionLine(true));
    return content;
}

void MainShell::_layoutDrawer()
{
    _drawerLayer->setGeometry(rect());
    if (auto *scrim = _drawerLayer->findChild<QWidget *>(QStringLiteral("mobile-drawer-scrim")))
        scrim->setGeometry(_drawerLayer->rect());
    const int w = qMin(kDrawerWidth, width());
    // The drawer opens from the start side: the right edge.
    _drawer->setGeometry(width() - w, 0, w, height());
    _drawer->raise();
}

void MainShell::openDrawer()
{
    if (_wide)
        return;
    _layoutDrawer();
    _drawerLayer->show();
    _drawerLayer->raise();
}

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
    QPointer<ActiveStoreCubit> stores(self->_activeStore);
    const std::optional<Store> chosen = co_await SwitchStoresWidget::show(self, *stores);
    if (!chosen || !self || !stores)
        co_return;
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
    if (self->_deps.version) {
        const QString version = co_await self->_deps.version();
        if (!self)
            co_return;
        self->_version = version;
        self->_rebuild();
    }
    if (self->_profileLoading)
        co_return;
    self->_profileLoading = true;
    struct ClearFlag {
        QPointer<MainShell> shell;
        ~ClearFlag()
        {
            if (shell)
                shell->_profileLoading = false;
        }
    } clearFlag{self};

    if (!self->_profile || self->_profile->user() || !self->_deps.profileRepository)
        co_return;
    QPointer<ProfileCubit> profile(self->_profile);
    QPointer<AuthSession> session(self->_deps.session);
    const ApiResult<User> result = co_await self->_deps.profileRepository->me();
    if (!self || !profile)
        co_return;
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
    profile->setUser(user);
    QPointer<ActiveStoreCubit> stores(self->_activeStore);
    if (!stores)
        co_return;
    const ApiResult<QList<Store>> fetched = co_await stores->fetchStores();
    if (!fetched.isSuccess || !self || !stores || stores->state().stores.isEmpty() || !user.activeStoreId)
        co_return;
    if (const std::optional<Store> named = stores->state().findStoreById(*user.activeStoreId))
        stores->setActive(*named);
}

QCoro::Task<void> MainShell::_runEntry(QPointer<MainShell> self)
{
    // Each step only once the previous one finished, and only while the shell is shown.
    co_await _ensureProfile(self);
    const MainShellEntrySteps steps = self ? self->_deps.entrySteps : MainShellEntrySteps{};
    for (const auto &step : {steps.refreshCampaigns, steps.showCampaignInvitation, steps.showWhatsNew,
                             steps.showAppBanner}) {
        if (!self)
            co_return;
        if (step)
            co_await step();
    }
    if (!self)
        co_return;
    self->_entryDone = true;
    self->_campaignChanged();
}

} // namespace velmora
