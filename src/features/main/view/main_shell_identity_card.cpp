// The shell's store cards: the identity card with the store's logo, name and status (full
// and compact), and the status card with its action.

#include "features/main/view/main_shell.h"

#include "core/async/fire_and_forget.h"
#include "features/main/domain/texts.h"
#include "features/main/view/main_shell_parts.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/view/store_icons.h"
#include "features/stores/view/store_status_action_button.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/network_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// Turns the active store's state into two clickable cards. Each card is a push button filled
// through its own layout, and its look is fixed when it is built: whether a tap may act is kept in
// the button's "tappable" property, which the click handler checks before it starts a coroutine.
// The identity card leads to the shell's store switch, the status card to
// StoreStatusActionButton::activate. The two pixmaps drawn first are handed to the identity card's
// NetworkImage together with the store's logo address, if it has one.
QPixmap storePlaceholderLogo()
{
    QPixmap pm(QSize(104, 104));
    pm.fill(QColor::fromRgba(AppColors::card));
    QPainter p(&pm);
    p.drawPixmap(QRect(16, 16, 72, 72), AppIcons::pixmap(QStringLiteral("logo"), QColor::fromRgba(AppColors::brand), 72));
    return pm;
}

// Uses the same 104 pixel canvas as the placeholder but a smaller mark. The offset centres it, 28
// + 48 + 28 = 104, so another icon size needs the offset (104 - size) / 2.
QPixmap storeFallbackLogo()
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
        shell_ui::passThrough(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring is a full disc in the card's colour with the status disc painted over it, inset
        // by 2 on each side. A dot of size 10 therefore shows a 6 pixel status disc, while an
        // unringed dot of size 7 uses its whole area.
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

} // namespace

// Builds one card for both sidebar widths and the drawer. The compact form keeps only the logo
// with a dot on it; the full form adds the name, the status line and a switch mark. fromDrawer
// changes nothing in the look and is only passed on to _switchStore.
QWidget *MainShell::_buildIdentityCard(bool compact, bool fromDrawer)
{
    // The state is copied, so the reference to its active store below stays valid for the whole
    // build. Without a holder the default state is used.
    const ActiveStoreState state = _activeStore ? _activeStore->state() : ActiveStoreState{};
    const std::optional<Store> &active = state.active;
    const QString name = active ? active->name : main_texts::storeFallbackName;
    const bool closed = active && active->isClosed();
    const QRgb status = closed ? AppColors::description : AppColors::positive;
    const bool several = state.stores.size() > 1;
    // With two stores the card is tappable until a switch starts; with a single store it never is.
    const bool tappable = several && !state.isSwitchLoading;

    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("store-identity-card"));
    card->setFlat(true);
    card->setProperty("tappable", tappable);
    card->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    card->setFixedHeight(compact ? 66 : 78);
    card->setStyleSheet(QStringLiteral("QPushButton#store-identity-card { background: %1; border: 1px solid %2;"
                                       " border-radius: 14px; }")
                            .arg(shell_ui::shellHex(AppColors::labelFill), shell_ui::shellHex(AppColors::border)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(compact ? 0 : 12, 0, compact ? 0 : 10, 0);
    row->setSpacing(10);

    const int logoSide = compact ? 48 : 52;
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("store-logo-frame"));
    frame->setFixedSize(logoSide, logoSide);
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#store-logo-frame { background: %2; border: 1px solid %1; border-radius: 10px; }")
                             .arg(shell_ui::shellHex(AppColors::border), shell_ui::shellHex(AppColors::card)));
    shell_ui::passThrough(frame);
    auto *logo = new NetworkImage(storePlaceholderLogo(), storeFallbackLogo(), frame);
    logo->setObjectName(QStringLiteral("store-logo"));
    // The frame has no layout, so the logo is placed by hand. The inset of 2 keeps the frame's 1
    // pixel border visible: a 48 pixel frame holds a 44 pixel logo, a 52 pixel frame a 48 pixel
    // one.
    logo->setGeometry(2, 2, logoSide - 4, logoSide - 4);
    logo->setUrl(active ? active->logo : std::nullopt);
    shell_ui::passThrough(logo);

    if (compact) {
        // The compact card has no room for the name, so the tooltip carries it.
        setPlainToolTip(card, name);
        auto *dot = new StatusDot(status, 10, true);
        // The dot is parented to the frame after the logo, which stacks it above the logo. Its
        // position is in plain frame coordinates that right-to-left layout does not mirror: 48 -
        // 10 = 38 puts it flush with the right and bottom edges.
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
        shell_ui::passThrough(texts);
        auto *col = new QVBoxLayout(texts);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto *title = new shell_ui::ElidedLabel(name, 14, 700, AppColors::label);
        title->setObjectName(QStringLiteral("store-identity-name"));
        col->addWidget(title);
        auto *statusRow = new QHBoxLayout;
        statusRow->setSpacing(6);
        auto *dot = new StatusDot(status, 7, false);
        dot->setObjectName(QStringLiteral("store-status-dot"));
        statusRow->addWidget(dot);
        auto *statusText = shell_ui::textLabel(closed ? main_texts::storeClosed : main_texts::storeOpen, 12, 500, status);
        statusText->setObjectName(QStringLiteral("store-identity-status"));
        statusRow->addWidget(statusText);
        statusRow->addStretch(1);
        col->addLayout(statusRow);
        row->addWidget(texts, 1);
        // The spinner takes the place of the switch arrow while a switch runs. The compact card
        // shows neither.
        if (state.isSwitchLoading) {
            auto *spinner = new CircularProgress(18, 2.5);
            spinner->setObjectName(QStringLiteral("store-switch-progress"));
            row->addWidget(spinner);
        } else if (several) {
            QLabel *unfold = shell_ui::shellIcon("unfold_more", QRgb(AppColors::icon), 20);
            unfold->setObjectName(QStringLiteral("store-switch-arrow"));
            row->addWidget(unfold);
        }
    }
    // Has to run after the layouts are filled, because findChildren sees only widgets already
    // parented to the card. It searches recursively, so the labels inside the text column are
    // covered too.
    for (QWidget *child : card->findChildren<QWidget *>())
        shell_ui::passThrough(child);
    QPointer<MainShell> self(this);
    // The connection ends when the card is destroyed, so the raw card pointer is valid whenever
    // the handler runs. The shell itself goes into the coroutine as a guarded pointer.
    connect(card, &QPushButton::clicked, this, [self, card, fromDrawer] {
        if (self && card->property("tappable").toBool())
            fireAndForget(_switchStore(self, fromDrawer), QStringLiteral("shell.switch-store"));
    });
    return card;
}

// Reads the store holder without a null check, so it may be called only while _activeStore is
// alive.
QWidget *MainShell::_buildStatusCard()
{
    const ActiveStoreState &state = _activeStore->state();
    const bool closed = state.active && state.active->isClosed();
    // A tap needs an active store to act on and no status update already running.
    const bool enabled = state.active && !state.isUpdatingStoreStatus;

    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("store-status-card"));
    card->setFlat(true);
    card->setProperty("tappable", enabled);
    card->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    card->setMinimumHeight(60);
    card->setStyleSheet(QStringLiteral("QPushButton#store-status-card { background: %1; border: 1px solid %2;"
                                       " border-radius: 14px; }")
                            .arg(shell_ui::shellHex(AppColors::labelFill), shell_ui::shellHex(AppColors::border)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    QLabel *value = shell_ui::textLabel(closed ? main_texts::statusClosed : main_texts::statusActive, 12, 700,
                                        closed ? AppColors::description : AppColors::positive);
    value->setObjectName(QStringLiteral("store-status-value"));
    row->addWidget(shell_ui::cardTexts(shell_ui::textLabel(main_texts::storeStatusTitle, 13, 600, AppColors::label), value), 1);
    // The action button sits inside a card that is itself clickable. Repeating the identity card's
    // passThrough loop here would reach this button as well.
    auto *action = new StoreStatusActionButton(*_activeStore);
    action->setObjectName(QStringLiteral("store-status-button"));
    row->addWidget(action);

    QPointer<MainShell> self(this);
    // The holder is checked again because it may have gone since the card was built, and activate
    // takes it by reference.
    connect(card, &QPushButton::clicked, this, [self, card] {
        if (!self || !self->_activeStore || !card->property("tappable").toBool())
            return;
        fireAndForget(StoreStatusActionButton::activate(self, *self->_activeStore), QStringLiteral("shell.store-status"));
    });
    return card;
}

} // namespace velmora
