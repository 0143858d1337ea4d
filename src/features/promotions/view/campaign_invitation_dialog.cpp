/*
 * Asks the user about one campaign invitation in a modal dialog and, on a yes, goes to that
 * invitation's page, switching store on the way when needed. The prompt controller decides whether
 * a prompt may show, claims the attention from the monitor, waits for the answer and hands over to
 * openCampaignInvitation, which checks the session again before going on after a wait. The
 * monitor's changed signal drives both the shell's badge and the closing of an outdated prompt.
 * The open flag and the generation stored with it link the waiting coroutine to that signal
 * handler.
 */
#include "features/promotions/view/campaign_invitation_dialog.h"

#include "core/session/auth_session.h"
#include "core/session/permission_keys.h"
#include "features/promotions/bloc/campaign_notification_monitor.h"
#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_widgets.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

using namespace campaign_texts;

// Builds the whole content first and hands it to ModalSurface, so the caller gets the surface back
// at once and can wait on its result or close it early. The two buttons are the only things here
// that set an answer.
ModalSurface *CampaignInvitationDialog::open(QWidget *context, const CampaignAttention &attention)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("campaign-invitation-dialog"));
    content->setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *l = new QVBoxLayout(inner);
    l->setContentsMargins(24, 24, 24, 20);
    l->setSpacing(14);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("local_fire_department"), QColor::fromRgb(kCampaignBrand), 28, 2.0));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(promotionRgba(kCampaignBrand, 0.09)));
    heading->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(campaignText(promptTitle, false, 17, true));
    titles->addWidget(campaignText(promptSubtitle, true, 12));
    heading->addLayout(titles, 1);
    l->addLayout(heading);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("campaign-invitation-box"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#campaign-invitation-box { background: %1; border: 1px solid %2; border-radius: 16px; }")
                           .arg(promotionRgba(kCampaignBrand, 0.045), promotionRgba(kCampaignBrand, 0.14)));
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(14, 12, 14, 12);
    QLabel *title = campaignText(attention.title, false, 16, true);
    title->setObjectName(QStringLiteral("campaign-invitation-title"));
    bl->addWidget(title);
    auto *storeRow = new QHBoxLayout;
    storeRow->setSpacing(6);
    storeRow->addWidget(iconLabel(QStringLiteral("storefront"), AppColors::description, 16));
    storeRow->addWidget(campaignText(attention.storeName, true, 13));
    storeRow->addStretch(1);
    bl->addLayout(storeRow);
    l->addWidget(box);

    l->addWidget(campaignText(promptText, false, 13));
    l->addWidget(campaignText(promptNote, true, 12));
    // A count of 1 adds no line; from 2 on the total is shown, so with 3 unseen invitations the
    // number 3 stands before the suffix.
    if (attention.unseenCount > 1) {
        QLabel *unseen = campaignText(campaignNumber(attention.unseenCount) + promptUnseenSuffix, false, 13, true);
        unseen->setObjectName(QStringLiteral("campaign-invitation-unseen"));
        // setStyleSheet replaces the whole sheet, so the present one is put in front and the
        // colour added behind it, where the later declaration wins.
        unseen->setStyleSheet(unseen->styleSheet() + QStringLiteral(" color: %1;").arg(promotionHex(kCampaignBrand)));
        l->addWidget(unseen);
    }
    auto *openButton = new QPushButton(promptOpen);
    openButton->setObjectName(QStringLiteral("campaign-invitation-open"));
    openButton->setMinimumHeight(50);
    openButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                             " font-weight: 600; font-size: 14px; }").arg(promotionHex(kCampaignBrand)));
    l->addWidget(openButton);
    auto *later = new QPushButton(promptLater);
    later->setObjectName(QStringLiteral("campaign-invitation-later"));
    later->setMinimumHeight(48);
    later->setFlat(true);
    AppButtonStyles::apply(later, AppButtonStyles::muted);
    l->addWidget(later);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    // The panel paints the white and its rounded corners; square backgrounds of the scroll
    // area on top of it would cover them.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    outer->addWidget(scroll);
    inner->adjustSize();
    // The content's own height is the minimum up to a cap of 560: content 420 high gets 420 and
    // needs no scrolling, content 700 high gets 560 and scrolls for the rest. It is measured after
    // the last widget was added, otherwise the hint would be too small.
    scroll->setMinimumHeight(std::min(inner->sizeHint().height(), 560));

    // The content is also the connection's context object, so the captured pointer cannot be used
    // after the content is destroyed.
    QObject::connect(openButton, &QPushButton::clicked, content, [content] { ModalSurface::closeWith(content, true); });
    QObject::connect(later, &QPushButton::clicked, content, [content] { ModalSurface::closeWith(content, false); });
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.dialogWidth = 440;
    options.dialogRadius = 24;
    options.objectName = QStringLiteral("campaign-invitation-surface");
    return ModalSurface::open(context, content, options);
}

// The yes-or-no form of open for callers that need no hold on the surface. No surface counts as a
// no, and so does a result that carries no value.
QCoro::Task<bool> CampaignInvitationDialog::show(QWidget *context, CampaignAttention attention)
{
    ModalSurface *surface = open(context, attention);
    if (!surface)
        co_return false;
    const QVariant result = co_await surface->result();
    co_return result.isValid() && result.toBool();
}

// Both variants share height and cursor and differ in the sheet. In the destructive one the faded
// error colour serves twice, as the border and as the text of a disabled button.
void campaignHeaderButtonStyle(QPushButton *button, bool destructive)
{
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    const QRgb error = AppColors::error;
    if (destructive)
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                             " border-radius: 12px; font-size: 13px; font-weight: 600; padding: 0 14px; }"
                                             " QPushButton:disabled { color: %2; }")
                                  .arg(promotionHex(error), promotionRgba(error, 0.3)));
    else
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                             " font-size: 13px; font-weight: 600; padding: 0 14px; }"
                                             " QPushButton:disabled { background: %2; }")
                                  .arg(promotionHex(kCampaignBrand), promotionRgba(kCampaignBrand, 0.45)));
}

QCoro::Task<void> openCampaignInvitation(AuthSession *sessionPtr, QWidget *contextPtr, qint64 invitationId,
                                         qint64 storeId, ActiveStoreCubit *storesPtr, AppRouter *routerPtr)
{
    // The raw pointers are wrapped before the first wait, because each of these objects can be
    // destroyed while the coroutine is suspended. After a wait only the wrapped ones may be used.
    QPointer<AuthSession> session(sessionPtr);
    QPointer<QWidget> context(contextPtr);
    QPointer<ActiveStoreCubit> stores(storesPtr);
    QPointer<AppRouter> router(routerPtr);
    if (!session || !stores || !router)
        co_return;
    const std::shared_ptr<const User> at = session->user();
    // The id and role at the start are what later checks compare with. Without a user the id stays
    // empty and canOpen fails at once.
    const std::optional<qint64> userId = at ? std::optional<qint64>(at->id) : std::nullopt;
    const QString role = at ? at->role : QString();
    // Checked again after every wait: a sign-out, another user or role, a lost right or a
    // closed window ends the opening without another word.
    auto canOpen = [session, context, userId, role] {
        if (!context || !session || !session->hasToken() || !userId)
            return false;
        const std::shared_ptr<const User> now = session->user();
        return now && now->id == *userId && now->role == role && now->can(permission_keys::promotions);
    };
    // A store switch already under way ends the opening here, so that two switches never run
    // against each other from this path.
    if (!canOpen() || stores->state().isSwitchLoading)
        co_return;
    // The loaded list is tried first. Only when the store is not in it is the list fetched, once,
    // and searched again; a store still not found leads to the notice with a single button.
    std::optional<Store> store = stores->state().findStoreById(storeId);
    if (!store) {
        co_await stores->fetchStores();
        if (!canOpen() || !stores)
            co_return;
        store = stores->state().findStoreById(storeId);
    }
    if (!store) {
        ConfirmDialogOptions single;
        single.showCancel = false;
        single.confirmText = understood;
        co_await ConfirmDialog::show(context, storeUnavailable, openTitle, single);
        co_return;
    }
    // The active store is read only now, since it may have changed during the fetch. If it is
    // already the wanted one, the question and the switch are both skipped.
    const std::optional<Store> active = stores->state().active;
    if (!active || active->id != store->id) {
        ConfirmDialogOptions ask;
        ask.confirmText = switchStore;
        const QString message = otherStorePrefix + store->name + otherStoreSuffix;
        const bool yes = co_await ConfirmDialog::show(context, message, openTitle, ask);
        if (!yes || !canOpen() || !stores || !router)
            co_return;
        // Leaving the current page is confirmed before the switch, so a refusal leaves the active
        // store as it was.
        const bool left = co_await router->confirmLeave();
        if (!left || !canOpen() || !stores)
            co_return;
        const EmptyResult switched = co_await stores->switchStore(*store);
        if (!switched.isSuccess || !canOpen() || !stores)
            co_return;
    }
    // The route carries only the invitation id, not the store, so the active store is read once
    // more and must match. If the user moved to store 8 while the invitation belongs to store 5,
    // nothing is opened.
    const std::optional<Store> now = stores ? stores->state().active : std::nullopt;
    if (canOpen() && router && now && now->id == storeId && !stores->state().isSwitchLoading)
        router->go(QStringLiteral("/promotions/campaigns/") + QString::number(invitationId));
}

// The monitor's signal is passed straight on as the badge's own signal, so the shell listens to
// this object and reads the count anew.
CampaignMonitorBadge::CampaignMonitorBadge(CampaignNotificationMonitor &monitor, QObject *parent)
    : CampaignBadgeSource(parent)
    , _monitor(&monitor)
{
    connect(&monitor, &CampaignNotificationMonitor::changed, this, &CampaignBadgeSource::changed);
}

// Once the monitor is gone the count is 0.
int CampaignMonitorBadge::unseenInvitationCount() const
{
    return _monitor ? _monitor->unseenCount() : 0;
}

CampaignPromptController::CampaignPromptController(QWidget *shell, CampaignNotificationMonitor &monitor,
                                                   AuthSession &session, ActiveStoreCubit *activeStore,
                                                   AppRouter &router)
    : QObject(shell)
    , _shell(shell)
    , _monitor(&monitor)
    , _session(session)
    , _activeStore(activeStore)
    , _router(router)
{
    connect(&monitor, &CampaignNotificationMonitor::changed, this, &CampaignPromptController::_monitorChanged);
}

// An open prompt must not outlive its controller, as its answer could no longer be acted on.
CampaignPromptController::~CampaignPromptController()
{
    _closePrompt();
}

void CampaignPromptController::_monitorChanged()
{
    if (!_monitor)
        return;
    // The generation counts only while a prompt is open. A prompt opened under generation 3 is
    // closed when the monitor reports 4, while a lost session key closes it in either case.
    if (!_monitor->sessionKey() || (_open && _promptGeneration != _monitor->generation()))
        _closePrompt();
}

void CampaignPromptController::_closePrompt()
{
    // The member is cleared before done() is called, so a call that comes back here during the
    // closing finds nothing to close a second time.
    QPointer<ModalSurface> prompt = _prompt;
    _prompt.clear();
    if (prompt)
        prompt->done();
}

bool CampaignPromptController::_mayPrompt() const
{
    if (!_shell || !_shell->isVisible() || _open || !_monitor)
        return false;
    // Unknown (not yet reported) counts as in the foreground.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive
        && QGuiApplication::applicationState() != Qt::ApplicationInactive)
        return false;
    // The prefix also covers the pages below it: at /promotions/campaigns/42 the user is already
    // among the invitations and is not prompted.
    if (_router.location().startsWith(QLatin1String("/promotions/campaigns")))
        return false;
    if (_router.canPop() || !ModalSurface::openSurfaces(_shell->window()).isEmpty())
        return false;
    return true;
}

// Runs one prompt from claim to follow-up. The blocking conditions are tested before claimPrompt,
// so no attention is claimed for a prompt that could not be shown.
QCoro::Task<void> CampaignPromptController::showCampaignInvitation()
{
    if (!_mayPrompt())
        co_return;
    const std::optional<CampaignAttention> attention = _monitor->claimPrompt();
    if (!attention)
        co_return;
    QPointer<CampaignPromptController> self(this);
    // The generation and the flag are set before the dialog opens, so a monitor change during or
    // after the opening already finds what it has to compare.
    _promptGeneration = _monitor->generation();
    _open = true;
    ModalSurface *surface = CampaignInvitationDialog::open(_shell, *attention);
    _prompt = surface;
    QVariant result;
    // Without a surface the result stays invalid, which reads as a no, and the code still runs on
    // to the reset at the end.
    if (surface)
        result = co_await surface->result();
    if (!self)
        co_return;
    const bool yes = result.isValid() && result.toBool();
    // A yes counts only if the monitor still has a session and is in the generation the prompt was
    // opened under; an answer given across a change of generation opens nothing.
    const bool current = _monitor && _monitor->sessionKey() && _monitor->generation() == _promptGeneration;
    _prompt.clear();
    // The flag stays up through the follow-up, so no second prompt opens meanwhile.
    if (yes && current && _shell) {
        QPointer<QWidget> shell = _shell;
        co_await openCampaignInvitation(&_session, shell, attention->invitationId, attention->storeId, _activeStore,
                                        &_router);
        if (!self)
            co_return;
    }
    // Both are reset together, after a yes, a no or a failed opening alike. Were the flag left up,
    // _mayPrompt would refuse each later prompt.
    _open = false;
    _promptGeneration.reset();
}

} // namespace velmora
