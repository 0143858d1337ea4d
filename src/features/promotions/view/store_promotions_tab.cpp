/*
 * Shows the promotions of a store as cards and lets the owner configure or deactivate them. The
 * tab listens to the cubit: _onState picks the page to show and has _renderContent rebuild the
 * cards only when the list itself differs. Each card listens to the same cubit for its own busy
 * state, so saving or deleting changes its buttons without a rebuild. Clicks start coroutines that
 * wait for products, a sheet or a dialog; as the card may be replaced meanwhile, they hold guarded
 * pointers and check them again after waiting.
 */
#include "features/promotions/view/store_promotions_tab.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/domain/promotion_texts.h"
#include "features/promotions/view/promotion_card.h"
#include "features/promotions/view/promotion_settings_sheet.h"
#include "features/promotions/view/promotion_tab_frame.h"
#include "features/promotions/view/store_promotion_visuals.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace promotion_texts;

namespace {

// How far down the pointer must move, in logical pixels, before a drag counts as a pull.
constexpr int kPullDistance = 64;
// Limits for the content column, chosen in _applyWidth: the wide one leaves room for the explainer
// with its two columns, the narrow one keeps a single column readable.
constexpr int kWideMaxWidth = 1280;
constexpr int kNarrowMaxWidth = 600;

QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

// A small pill with a dot: "فعال" in green, "غیرفعال" in grey.
QWidget *statusBadge(bool active, qint64 id)
{
    const QRgb colour = active ? kPromotionActiveGreen : kPromotionInactiveGrey;
    auto *pill = new QFrame;
    // The id makes the name differ from card to card, and the style sheet below selects by it, so
    // the tinted background stays off the dot and the text inside the pill.
    pill->setObjectName(QStringLiteral("store-promotion-status-%1").arg(id));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 11px; }")
                            .arg(pill->objectName(), promotionRgba(colour, 0.1)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(9, 3, 9, 3);
    row->setSpacing(5);
    auto *dot = new QLabel;
    dot->setFixedSize(7, 7);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(promotionHex(colour)));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel *text = plainTextLabel(active ? badgeActive : badgeInactive, AppTextStyles::description, false);
    text->setObjectName(QStringLiteral("store-promotion-status-text"));
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(promotionHex(colour)));
    row->addWidget(text);
    // The pill may not grow beyond its content, so a wide heading does not stretch it.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

// Only two sources are told apart by their text; any other value, an empty one included, is shown
// as paid by the store.
QString fundingText(const QString &source)
{
    if (source == QLatin1String("platform"))
        return fundingPlatform;
    if (source == QLatin1String("shared"))
        return fundingShared;
    return fundingStore;
}

// One colour in different strengths makes the whole look: 0.55 for the border, 0.06 for the fill
// under the pointer and 0.25 for the border of a disabled button.
void outlinedStyle(QPushButton *button, QRgb colour)
{
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 14px; }"
                                         " QPushButton:hover { background: %2; }"
                                         " QPushButton:disabled { border-color: %3; }")
                              .arg(promotionRgba(colour, 0.55), promotionRgba(colour, 0.06), promotionRgba(colour, 0.25)));
}

// The numbered step of the explainer: a Persian digit in a small brand square, then the text.
QWidget *howItWorksStep(int number, const QString &text)
{
    auto *step = new QWidget;
    auto *row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *digit = new QLabel(formatInteger(number, DigitSet::persian));
    digit->setFixedSize(26, 26);
    digit->setAlignment(Qt::AlignCenter);
    digit->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: 700;")
                             .arg(promotionHex(AppColors::brand)));
    // Aligned to the top, so the number stays beside the first line when the text takes several.
    row->addWidget(digit, 0, Qt::AlignTop);
    row->addWidget(plainTextLabel(text, AppTextStyles::body), 1);
    return step;
}

// What a special offer is, in its wide form (example and steps side by side) or its
// narrow form (the steps after the example).
QWidget *promotionExplainer(bool wide)
{
    // The two forms carry different object names, since both exist in the tab at once and the
    // tests of width only switch their visibility. The style sheet takes its selector from that
    // name.
    auto *card = new QFrame;
    card->setObjectName(wide ? QStringLiteral("promotion-explainer-wide") : QStringLiteral("promotion-explainer-narrow"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
                            .arg(card->objectName(), promotionRgba(AppColors::brand, 0.05), promotionRgba(AppColors::brand, 0.18)));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(18, 16, 18, 16);
    l->setSpacing(14);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("auto_awesome"), rgb(AppColors::brand), 24, card->devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(promotionRgba(AppColors::brand, 0.12)));
    heading->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainTextLabel(explainerTitle, AppTextStyles::title));
    titles->addWidget(plainTextLabel(explainerSubtitle, AppTextStyles::description));
    heading->addLayout(titles, 1);
    l->addLayout(heading);

    auto *steps = new QWidget;
    auto *sl = new QVBoxLayout(steps);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(10);
    sl->addWidget(howItWorksStep(1, stepOne));
    sl->addWidget(howItWorksStep(2, stepTwo));
    sl->addWidget(howItWorksStep(3, stepThree));
    QLabel *example = plainTextLabel(explainerExample, AppTextStyles::body);
    // In the wide form both parts get the same stretch and so half the width each; both are
    // aligned to the top because their heights differ.
    if (wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        row->addWidget(example, 1, Qt::AlignTop);
        row->addWidget(steps, 1, Qt::AlignTop);
        l->addLayout(row);
    } else {
        l->addWidget(example);
        l->addWidget(steps);
    }

    auto *note = new QFrame;
    note->setObjectName(QStringLiteral("promotion-explainer-note"));
    note->setAttribute(Qt::WA_StyledBackground);
    // The card colour is read inside the function, so each run of it picks up the value of that
    // moment.
    setThemedStyleSheet(note, [] {
        return QStringLiteral("#promotion-explainer-note { background: %1; border-radius: 12px; }").arg(promotionHex(AppColors::card));
    });
    auto *nl = new QHBoxLayout(note);
    nl->setContentsMargins(12, 10, 12, 10);
    nl->setSpacing(10);
    nl->addWidget(iconLabel(QStringLiteral("compare_arrows"), AppColors::description, 20), 0, Qt::AlignTop);
    nl->addWidget(plainTextLabel(explainerNote, AppTextStyles::description), 1);
    l->addWidget(note);
    return card;
}

QWidget *emptyPromotions()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("promotion-empty"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(24, 36, 24, 36);
    l->setSpacing(10);
    auto *circle = new QLabel;
    // The radius of 38 set below is half of the side of 76, which turns the square label into a
    // circle; the two have to change together.
    circle->setFixedSize(76, 76);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(AppIcons::pixmap(QStringLiteral("local_offer"), rgb(AppColors::brand), 36, box->devicePixelRatioF()));
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 38px;").arg(promotionRgba(AppColors::brand, 0.1)));
    l->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel *title = plainTextLabel(emptyTitle, AppTextStyles::title);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    QLabel *text = plainTextLabel(emptyText, AppTextStyles::description);
    text->setAlignment(Qt::AlignCenter);
    l->addWidget(text);
    return box;
}

// The parameters are taken by value because the coroutine may still be running after its caller's
// variables are gone. Without a cubit the settings are dropped and nothing is saved.
QCoro::Task<void> saveFor(QPointer<StorePromotionCubit> cubit, qint64 id, Json settings)
{
    if (cubit)
        co_await cubit->savePromotion(id, std::move(settings));
}

// Takes the promotion as a copy, because the card it came from can be deleted during either wait.
// Kinds that involve a gift need the product list first; the others go straight to the sheet. A
// sheet closed without settings saves nothing.
QCoro::Task<void> configureOffer(QPointer<StorePromotionItem> item, QPointer<StorePromotionCubit> cubit,
                                 StorePromotionEntity promotion)
{
    // Copied out first, since the promotion is moved into the sheet below and its id is still
    // needed for saving.
    const qint64 id = promotion.id;
    if (!cubit)
        co_return;
    const bool gift = promotion.type == PromotionType::buyXGetY || promotion.type == PromotionType::spendXGetY;
    if (gift) {
        const bool loaded = co_await cubit->ensureProductsLoaded();
        if (!loaded) // the holder has said why
            co_return;
    }
    // Waiting for the products gives the user time to leave the tab or a new state time to replace
    // the card. The sheet is opened over the card, so it needs one that still exists and is
    // visible.
    if (!item || !cubit || !item->isVisible())
        co_return;
    // A copy, so the sheet works on a list that stays the same even if the state changes while it
    // is open.
    const QList<ProductMinimalEntity> products = cubit->state().products;
    const std::optional<Json> settings = co_await PromotionSettingsBottomSheet::open(item.data(), std::move(promotion), products);
    // The card is not checked again here: saving needs only the id and the cubit, and saveFor
    // tests the cubit itself.
    if (settings)
        co_await saveFor(cubit, id, *settings);
}

// Asks first and then removes the promotion by its id. The name is used only in the title of the
// question.
QCoro::Task<void> deactivateOffer(QPointer<StorePromotionItem> item, QPointer<StorePromotionCubit> cubit, qint64 id,
                                  QString name)
{
    if (!item)
        co_return;
    ConfirmDialogOptions options;
    options.icon = AppIcons::icon(QStringLiteral("power_settings_new"), rgb(kPromotionDeactivateRed));
    const bool confirmed = co_await ConfirmDialog::show(item.data(), deactivateMessage, deactivateTitlePrefix + name, options);
    // Everything is checked a second time because the dialog may have been open for long. If the
    // card has gone or is hidden by then, even a confirmed answer is dropped.
    if (!confirmed || !item || !cubit || !item->isVisible())
        co_return;
    co_await cubit->deletePromotion(id);
}

} // namespace

// ---- PromotionActionButton ---------------------------------------------------------------------

PromotionActionButton::PromotionActionButton(const QString &text, const QString &icon, QColor iconColour,
                                             QColor spinnerColour, QWidget *parent)
    : QPushButton(parent)
    , _icon(new QLabel)
    , _text(new QLabel(text))
    , _spinner(new CircularProgress(16, 2.5, spinnerColour))
{
    // The button's own text stays empty, as its content is made of child labels, so its name for
    // assistive tools has to be given explicitly.
    setAccessibleName(text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addStretch(1);
    _icon->setPixmap(AppIcons::pixmap(icon, iconColour, 20, devicePixelRatioF()));
    // The icon, the spinner and the text let mouse events pass, otherwise a click on one of them
    // would not reach the button beneath.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    _spinner->setObjectName(QStringLiteral("promotion-action-loading"));
    _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    _spinner->hide();
    row->addWidget(_spinner, 0, Qt::AlignVCenter);
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Disabling the button disables its child labels too, so the :disabled rule fades the text
    // with no further code.
    _text->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; background: transparent; }"
                                        " QLabel:disabled { color: %2; }")
                             .arg(iconColour.name(), promotionRgba(iconColour.rgb(), 0.5)));
    row->addWidget(_text, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

// Exchanges the icon for the spinner in the same place and leaves the text standing. It does not
// block clicks; the card disables the button separately.
void PromotionActionButton::setLoading(bool loading)
{
    _loading = loading;
    _icon->setVisible(!loading);
    _spinner->setVisible(loading);
}

// The hint of QPushButton is worked out from its own text and icon, which are empty here, so the
// size comes from the layout. The minimum height wins over lower content: with a minimum of 48 and
// content of 24 the result is 48.
QSize PromotionActionButton::sizeHint() const
{
    const QSize content = layout()->sizeHint();
    return {content.width(), std::max(minimumHeight(), content.height())};
}

// Returning the full hint keeps a layout from squeezing the button below the width of its text.
QSize PromotionActionButton::minimumSizeHint() const
{
    return sizeHint();
}

// ---- PromotionActionsRow -----------------------------------------------------------------------

PromotionActionsRow::PromotionActionsRow(QWidget *parent)
    : QWidget(parent)
    , _layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setObjectName(QStringLiteral("store-promotion-actions"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(10);
}

// Equal stretch shares the row evenly between two buttons and lets a single one fill it.
void PromotionActionsRow::addButton(QPushButton *button)
{
    _layout->addWidget(button, 1);
}

// Places the buttons side by side from kSideBySideFrom upwards and below each other under it. The
// direction is set only when that answer changes, so ordinary resizing causes no extra layout
// work.
void PromotionActionsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool stacked = event->size().width() < kSideBySideFrom;
    if (stacked == _stacked)
        return;
    _stacked = stacked;
    _layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// ---- StorePromotionItem ------------------------------------------------------------------------

StorePromotionItem::StorePromotionItem(StorePromotionEntity promotion, StorePromotionCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , _promotion(std::move(promotion))
    , _cubit(&cubit)
{
    // Builds the card from a copy of the promotion that does not change afterwards; a changed
    // promotion gets a new card from the tab. Later state changes touch only the two action
    // buttons.
    const qint64 id = _promotion.id;
    setObjectName(QStringLiteral("store-promotion-%1").arg(id));
    const PromotionVisual visual = storePromotionVisual(_promotion.type);

    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(promotionCardHeading(_promotion.name, visual.title, visual.icon, visual.colour,
                                      statusBadge(_promotion.isActive, id)));
    QLabel *description = plainTextLabel(_promotion.description, AppTextStyles::body);
    description->setObjectName(QStringLiteral("store-promotion-description"));
    l->addWidget(description);
    l->addWidget(promotionCardInformation(howCustomersUse, visual.explanation, visual.colour, QStringLiteral("lightbulb")));

    auto *pills = new FlowBox(8);
    pills->setObjectName(QStringLiteral("store-promotion-pills"));
    // Only first_order is recognised; any other audience is shown as open to all.
    pills->add(promotionInfoPill(QStringLiteral("group"),
                                 _promotion.audience == QLatin1String("first_order") ? audienceFirstOrder : audienceAll));
    pills->add(promotionInfoPill(QStringLiteral("wallet"), fundingText(_promotion.fundingSource)));
    if (_promotion.isStackable)
        pills->add(promotionInfoPill(QStringLiteral("layers"), stackable));
    l->addWidget(pills);

    // An editable promotion has one button to start it while inactive, or two to edit and to
    // deactivate it while active. One that can't be edited gets a note instead, and both button
    // pointers stay null, which _refresh allows for.
    if (_promotion.canEdit) {
        auto *actions = new PromotionActionsRow;
        if (!_promotion.isActive) {
            _configureButton = new PromotionActionButton(configure, QStringLiteral("rocket"), Qt::white, Qt::white);
            promotionPrimaryActionStyle(_configureButton);
            actions->addButton(_configureButton);
        } else {
            _configureButton = new PromotionActionButton(editSettings, QStringLiteral("tune"), rgb(AppColors::label),
                                                         rgb(AppColors::description));
            outlinedStyle(_configureButton, AppColors::description);
            _deactivateButton = new PromotionActionButton(deactivate, QStringLiteral("power_settings_new"),
                                                          rgb(kPromotionDeactivateRed), rgb(kPromotionDeactivateRed));
            outlinedStyle(_deactivateButton, kPromotionDeactivateRed);
            _deactivateButton->setObjectName(QStringLiteral("store-promotion-deactivate-%1").arg(id));
            actions->addButton(_configureButton);
            actions->addButton(_deactivateButton);
            connect(_deactivateButton, &QPushButton::clicked, this, [this] { _deactivatePromotion(); });
        }
        _configureButton->setObjectName(QStringLiteral("store-promotion-configure-%1").arg(id));
        connect(_configureButton, &QPushButton::clicked, this, [this] { _configure(); });
        l->addWidget(actions);
    } else {
        auto *note = new QFrame;
        note->setObjectName(QStringLiteral("store-promotion-managed-%1").arg(id));
        note->setAttribute(Qt::WA_StyledBackground);
        // The name is copied into the function because it may run again after the constructor has
        // ended.
        setThemedStyleSheet(note, [name = note->objectName()] {
            return QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, promotionHex(AppColors::surface));
        });
        auto *nl = new QHBoxLayout(note);
        nl->setContentsMargins(12, 10, 12, 10);
        nl->setSpacing(8);
        nl->addWidget(iconLabel(QStringLiteral("shield"), AppColors::description, 18), 0, Qt::AlignTop);
        QLabel *text = plainTextLabel(
            _promotion.fundingSource == QLatin1String("platform") ? managedPlatformFunded : managedByPlatform,
            AppTextStyles::description);
        nl->addWidget(text, 1);
        l->addWidget(note);
    }
    // When a card is given more height than it needs, the spare space gathers below the content
    // and the parts keep their distances.
    l->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Left empty for an inactive promotion, so the surface is then built without an accent colour.
    std::optional<QColor> accent;
    if (_promotion.isActive)
        accent = rgb(kPromotionActiveGreen);
    outer->addWidget(new PromotionCardSurface(body, accent));

    // Connected once the buttons exist, and followed by a direct call: a card built while its
    // promotion is being saved must show that at once and not wait for the next change.
    connect(&cubit, &CubitBase::changed, this, &StorePromotionItem::_refresh);
    _refresh();
}

// Runs for every change of the cubit and picks out the ids of this card. The spinner appears only
// on the action under way, while both buttons are disabled: with the id in savingIds, the
// configure button spins and the deactivate button is merely greyed.
void StorePromotionItem::_refresh()
{
    if (!_cubit)
        return;
    const StorePromotionState &s = _cubit->state();
    const bool saving = s.savingIds.contains(_promotion.id);
    const bool deleting = s.deletingIds.contains(_promotion.id);
    // While busy both actions are withdrawn: every button of the card is disabled.
    const bool busy = saving || deleting;
    if (_configureButton) {
        _configureButton->setLoading(saving);
        _configureButton->setEnabled(!busy);
    }
    if (_deactivateButton) {
        _deactivateButton->setLoading(deleting);
        _deactivateButton->setEnabled(!busy);
    }
}

// The coroutine runs on after this returns. The card is passed on as a guarded pointer and the
// promotion as a copy, so neither depends on the card staying alive.
void StorePromotionItem::_configure()
{
    fireAndForget(configureOffer(this, _cubit, _promotion), QStringLiteral("promotions.offer.configure"));
}

void StorePromotionItem::_deactivatePromotion()
{
    fireAndForget(deactivateOffer(this, _cubit, _promotion.id, _promotion.name), QStringLiteral("promotions.offer.deactivate"));
}

// ---- StorePromotionsTab ------------------------------------------------------------------------

StorePromotionsTab::StorePromotionsTab(StorePromotionCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
{
    // The shared frame supplies the stack with its loading, retry and scroll pages; this
    // constructor fills the column of the scroll page. The column must be complete before the
    // calls at the end, which use nearly every widget made here.
    const PromotionTabFrame frame =
        buildPromotionTabFrame(this, QStringLiteral("store-promotions"), QMargins(16, 16, 16, 24), 16, [this] { _refresh(); });
    _stack = frame.stack;
    _loading = frame.loading;
    _retryHolder = frame.retrySlot;
    _scroll = frame.scroll;
    _column = frame.column;
    QVBoxLayout *cl = frame.columnLayout;

    _reloading = new CircularProgress(24, 3.0, rgb(AppColors::brand));
    _reloading->setObjectName(QStringLiteral("store-promotions-reloading"));
    _reloading->hide();
    cl->addWidget(_reloading, 0, Qt::AlignHCenter);
    // Both forms are built once and kept, so crossing the width limit only switches which one is
    // visible.
    _explainerWide = promotionExplainer(true);
    _explainerNarrow = promotionExplainer(false);
    cl->addWidget(_explainerWide);
    cl->addWidget(_explainerNarrow);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = plainTextLabel(listTitle, AppTextStyles::title);
    title->setObjectName(QStringLiteral("promotion-list-title"));
    titles->addWidget(title);
    _listSubtitle = plainTextLabel(QString(), AppTextStyles::description);
    _listSubtitle->setObjectName(QStringLiteral("promotion-list-subtitle"));
    titles->addWidget(_listSubtitle);
    heading->addLayout(titles, 1);
    _activeChip = new QLabel;
    _activeChip->setObjectName(QStringLiteral("promotion-active-chip"));
    _activeChip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; padding: 4px 12px; font-weight: 600;")
                                   .arg(promotionRgba(kPromotionActiveGreen, 0.12), promotionHex(kPromotionActiveGreen)));
    heading->addWidget(_activeChip, 0, Qt::AlignVCenter);
    cl->addLayout(heading);

    _empty = emptyPromotions();
    cl->addWidget(_empty);
    _grid = new PromotionCardGrid;
    _grid->setObjectName(QStringLiteral("store-promotion-grid"));
    cl->addWidget(_grid);
    cl->addStretch(1);
    // Mouse events over a scroll area go to its viewport, not to the area itself, so the filter
    // has to sit there.
    _scroll->viewport()->installEventFilter(this);

    // The cubit may already hold a state, and no signal will repeat it, so the first display is
    // made by hand. The width comes first, to settle which explainer is visible before the content
    // is shown.
    connect(&cubit, &CubitBase::changed, this, &StorePromotionsTab::_onState);
    _applyWidth();
    _onState();
}

void StorePromotionsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyWidth();
}

// F5 does the same as a pull, for those who work with the keyboard; other keys go on to the base
// class.
void StorePromotionsTab::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        _refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// _pullStartY holds where a pull began, or -1 when there is none. A pull starts only with the left
// button and the content scrolled to the very top. A press at y 20 reloads once the pointer
// reaches 84, because 84 - 20 is 64.
bool StorePromotionsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport()) {
        // A drag down from the top of the content reloads, as a pull does on a touch screen.
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            _pullStartY = _scroll->verticalScrollBar()->value() == 0 && mouse->button() == Qt::LeftButton
                              ? int(mouse->position().y())
                              : -1;
            // The press is kept from the viewport only when it begins a pull; with the content
            // scrolled down it is handled as usual.
            return _pullStartY >= 0;
        }
        if (event->type() == QEvent::MouseMove && _pullStartY >= 0) {
            if (static_cast<QMouseEvent *>(event)->position().y() - _pullStartY >= kPullDistance) {
                // Reset before reloading, so that moving on with the button still held does not
                // reload again and again.
                _pullStartY = -1;
                _refresh();
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            _pullStartY = -1;
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the limit of the column each time, but switches the explainers only when the form changes.
void StorePromotionsTab::_applyWidth()
{
    const bool wide = width() >= kWideFrom;
    _column->setMaximumWidth(wide ? kWideMaxWidth : kNarrowMaxWidth);
    // Without _built the first call could return early when _wide already matches, and both
    // explainers would stay visible together.
    if (wide == _wide && _built)
        return;
    _wide = wide;
    _built = true;
    _explainerWide->setVisible(wide);
    _explainerNarrow->setVisible(!wide);
}

// The shared way to reload, used by the key, the pull and the retry page. It returns at once, and
// the outcome arrives through _onState.
void StorePromotionsTab::_refresh()
{
    if (_cubit)
        fireAndForget(_cubit->fetchPromotions(true), QStringLiteral("promotions.offers.refresh"));
}

// Decides in a fixed order: the message first, so that it appears whichever page follows, then
// loading, then failure, and last the content.
void StorePromotionsTab::_onState()
{
    if (!_cubit)
        return;
    const StorePromotionState &s = _cubit->state();
    // A message shows once, not again with every later state that still carries it.
    if (s.uiMessage && s.uiMessage != _lastMessage)
        MySnackBar(this).show(*s.uiMessage);
    // Stored even when empty, so the same text can show again later. Two states in a row with one
    // message give one snack bar; with a state without a message between them they give two.
    _lastMessage = s.uiMessage;

    // The loading page is only for a first load with nothing to show. When cards are already there
    // they stay, and the small spinner above them marks the reload.
    if (s.status == StorePromotionStatus::loading && s.promotions.isEmpty()) {
        _stack->setCurrentWidget(_loading);
        return;
    }
    // A failure replaces the content even if promotions from an earlier load are still held. A
    // missing error becomes an empty text.
    if (s.status == StorePromotionStatus::failure) {
        showPromotionTabRetry(_stack, _retryHolder, QStringLiteral("store-promotions"), s.error.value_or(QString()),
                              [this] { _refresh(); });
        return;
    }
    _stack->setCurrentWidget(_scroll);
    _reloading->setVisible(s.status == StorePromotionStatus::loading);
    // Comparing the lists alone is not enough at the start: an empty first result equals the empty
    // _shown, and the notice for an empty list would never be set up. States that differ only in
    // their busy ids skip the rebuild.
    if (!_rendered || s.promotions != _shown)
        _renderContent();
}

// Rebuilds everything that depends on the list and remembers the list as _shown for the next
// comparison. It reads the cubit without a check, so it may be called only after _onState has made
// one.
void StorePromotionsTab::_renderContent()
{
    const StorePromotionState &s = _cubit->state();
    _shown = s.promotions;
    _rendered = true;
    const auto active = std::count_if(s.promotions.begin(), s.promotions.end(),
                                      [](const StorePromotionEntity &p) { return p.isActive; });
    _listSubtitle->setText(s.promotions.isEmpty() ? listNone : listSubtitle);
    _activeChip->setText(QString::number(active) + activeCountSuffix);
    // The chip counts active promotions only, so it disappears when there are cards but none of
    // them is active.
    _activeChip->setVisible(active > 0);
    _empty->setVisible(s.promotions.isEmpty());
    QList<QWidget *> cards;
    for (const StorePromotionEntity &p : s.promotions)
        cards.append(new StorePromotionItem(p, *_cubit));
    // Called for an empty list as well, so the grid is told that no cards are left before it is
    // hidden.
    _grid->setCards(cards);
    _grid->setVisible(!cards.isEmpty());
}

} // namespace velmora
