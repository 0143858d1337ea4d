/*
 * Shows the discounts held by a DiscountsCubit and starts the changes to them. A change signal
 * runs _onState, which shows a new message and then renders the loading page, the retry page or
 * the list. The list is not patched but rebuilt whole from the state, so its widgets must hold
 * nothing that has to survive a change. Button presses start coroutines that wait for the create
 * page or a confirmation and then call the holder, whose next state brings the result back to the
 * screen. The tab can be deleted during such a wait, so they check a QPointer before touching it
 * again.
 */
#include "features/promotions/view/product_discounts_tab.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "features/promotions/bloc/discounts_cubit.h"
#include "features/promotions/domain/discount_texts.h"
#include "features/promotions/view/discount_item_widget.h"
#include "features/promotions/view/discount_pages.h"
#include "features/promotions/view/discount_view_parts.h"
#include "features/promotions/view/product_discounts_tab_slot.h"
#include "features/promotions/view/promotion_card.h"
#include "features/promotions/view/promotion_tab_frame.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace DiscountT = discount_texts;
using namespace discount_parts;

namespace {

// Room under the last item, so that the floating button never hides it.
constexpr int kListFooter = 88;

// Out of the page at once, deleted later: the button that asked for the change may still
// be in its handler.
void clearLayout(QLayout *layout)
{
    // takeAt gives null once the layout is empty, which ends the loop. It also hands over the
    // item, and deleting an item doesn't delete its widget, so the two are disposed of separately.
    // Layouts nested inside a widget go with that widget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

QWidget *discountsHeader(int count, bool wide, const std::function<void()> &onCreate)
{
    QFrame *frame = card(QStringLiteral("product-discounts-header"), 18);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    row->addWidget(iconTile(QStringLiteral("percent"), QColor::fromRgba(kBrand), 48, 24));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(DiscountT::tabTitle, 17, 700, AppColors::textPrimary));
    // With 3 discounts the line is "3" and the suffix; with none it is a text of its own instead
    // of a zero.
    QLabel *sub = label(count > 0 ? QString::number(count) + DiscountT::headerCountSuffix : DiscountT::headerEmpty, 13, 400,
                        AppColors::description, true);
    sub->setObjectName(QStringLiteral("product-discounts-header-text"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // The narrow layout has no button here because the floating one is shown there.
    if (wide) {
        auto *create = new QPushButton(AppIcons::icon(QStringLiteral("add"), QColor(Qt::white)), DiscountT::createDiscount);
        create->setObjectName(QStringLiteral("desktop-add-discount-button"));
        filledButton(create);
        // The connection keeps its own copy of onCreate, so the reference need not outlive this
        // call, and it ends with the button.
        QObject::connect(create, &QPushButton::clicked, create, onCreate);
        row->addWidget(create, 0, Qt::AlignVCenter);
    }
    return frame;
}

QWidget *listHeading(int count)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("product-discounts-heading"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 6, 4, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(DiscountT::listHeading, 15, 700, AppColors::textPrimary));
    QLabel *sub = label(count > 0 ? DiscountT::listHeadingText : DiscountT::listHeadingEmpty, 12, 400, AppColors::description, true);
    sub->setObjectName(QStringLiteral("product-discounts-heading-text"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // Without discounts the chip is left out, so it never shows a zero.
    if (count > 0)
        row->addWidget(chip(QString::number(count) + DiscountT::activeCountSuffix, QColor::fromRgba(kDone),
                            QStringLiteral("product-discounts-count")),
                       0, Qt::AlignVCenter);
    return box;
}

QWidget *tableHeader()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("discounts-table-header"));
    auto *row = new QHBoxLayout(box);
    // The item's inner margin and border, so that the titles stand over their cells.
    row->setContentsMargins(15, 0, 15, 0);
    row->setSpacing(12);
    // The badge and the action with their gaps: a layout puts no spacing beside a spacer.
    row->addSpacing(56 + 12);
    // The titles ignore their text width, so the stretches 3, 2 and 3 alone divide the room. In a
    // row of 982 px the margins take 30, the two spacers 68 and 60 and the gaps between titles 24;
    // the remaining 800 become 300, 200 and 300. A title that claimed its own width would move the
    // columns away from the cells below.
    const auto title = [](const QString &text) {
        QLabel *l = label(text, 12, 600, AppColors::description);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return l;
    };
    row->addWidget(title(DiscountT::columnProduct), 3);
    row->addWidget(title(DiscountT::columnTime), 2);
    row->addWidget(title(DiscountT::columnFunding), 3);
    row->addSpacing(12 + 48);
    return box;
}

QWidget *emptyDiscounts(const std::function<void()> &onCreate)
{
    QFrame *frame = card(QStringLiteral("empty-product-discounts"), 18);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(10);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("empty-discounts-icon"));
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("nav_sell"), QColor::fromRgba(kBrand), 34, 2.0));
    // A radius of half the 72 px side makes the tile a circle.
    icon->setStyleSheet(QStringLiteral("QLabel#empty-discounts-icon { background: %1; border-radius: 36px; }")
                            .arg(promotionRgba(kBrand, 0.10)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title = label(DiscountT::emptyTitle, 16, 700, AppColors::textPrimary);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *hint = label(DiscountT::emptyHint, 13, 400, AppColors::description, true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addSpacing(6);
    auto *create = new QPushButton(AppIcons::icon(QStringLiteral("add"), QColor::fromRgba(kBrand)), DiscountT::createDiscount);
    create->setObjectName(QStringLiteral("empty-add-discount-button"));
    outlinedButton(create);
    QObject::connect(create, &QPushButton::clicked, create, onCreate);
    column->addWidget(create, 0, Qt::AlignHCenter);
    return frame;
}

// Stands in for the create page when there is no router. The empty value doesn't cast to bool, so
// _openCreateDiscount reloads nothing.
QCoro::Task<std::any> nothingCreated()
{
    co_return std::any();
}

} // namespace

// The holder must not be null: it is used without a check from the constructor to the destructor.
ProductDiscountsTab::ProductDiscountsTab(std::unique_ptr<DiscountsCubit> cubit, Navigation navigation, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _navigation(std::move(navigation))
{
    // The frame comes first because the render at the end already switches its pages and fills its
    // column. Its callback runs later, on a built tab.
    const PromotionTabFrame frame =
        buildPromotionTabFrame(this, QStringLiteral("product-discounts"), QMargins(16, 16, 16, 0), 12, [this] { _refresh(); });
    _stack = frame.stack;
    _loading = frame.loading;
    _retrySlot = frame.retrySlot;
    _scroll = frame.scroll;
    _column = frame.column;
    _column->setObjectName(QStringLiteral("product-discounts-list"));
    _columnLayout = frame.columnLayout;

    // A child of the tab that is put in no layout here, so it stays in place while the list
    // scrolls; _placeFloatingButton sets its position by hand.
    _floatingAdd = new QPushButton(this);
    _floatingAdd->setObjectName(QStringLiteral("mobile-add-discount-button"));
    setPlainToolTip(_floatingAdd, DiscountT::createDiscount);
    _floatingAdd->setAccessibleName(DiscountT::createDiscount);
    _floatingAdd->setIcon(AppIcons::icon(QStringLiteral("add"), QColor(Qt::white)));
    _floatingAdd->setIconSize(QSize(26, 26));
    _floatingAdd->setFixedSize(56, 56);
    _floatingAdd->setCursor(Qt::PointingHandCursor);
    _floatingAdd->setStyleSheet(QStringLiteral("QPushButton#mobile-add-discount-button { background: %1; border: none; "
                                               "border-radius: 28px; } QPushButton#mobile-add-discount-button:hover { "
                                               "background: %2; }")
                                    .arg(promotionHex(kBrand), promotionHex(QColor::fromRgb(kBrand).darker(110).rgb())));
    connect(_floatingAdd, &QPushButton::clicked, this, [this] { _startCreate(); });

    // Connected before the first render, which draws the state the holder already has; later
    // states come through the signal.
    connect(_cubit.get(), &CubitBase::changed, this, &ProductDiscountsTab::_onState);
    _render();
}

ProductDiscountsTab::~ProductDiscountsTab()
{
    // The body runs before the members are destroyed, so the holder is closed while it still
    // exists. The child widgets go later, in the base destructor, when the holder is already gone.
    _cubit->close();
}

void ProductDiscountsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideBreakpoint;
    // A rebuild replaces all the widgets of the list, so once a list exists only crossing the
    // breakpoint causes one: 899 px is narrow, 900 px is wide. Until the first list is built each
    // resize renders, as _wide starts as true before the real width is known.
    if (wide != _wide || !_built) {
        _wide = wide;
        _render();
    }
    _placeFloatingButton();
}

void ProductDiscountsTab::keyPressEvent(QKeyEvent *event)
{
    // Returning here leaves the event accepted, so F5 doesn't travel on to the parent widget;
    // other keys take the default way.
    if (event->key() == Qt::Key_F5) {
        _refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Placed against the tab and not against the scrolled column: in a tab 700 px high the button's
// top is at 700 - 56 - 24 = 620. The height changes with the window, so resizeEvent calls this
// each time.
void ProductDiscountsTab::_placeFloatingButton()
{
    // Bottom left: the end of the reading direction in the right-to-left layout.
    _floatingAdd->move(24, height() - _floatingAdd->height() - 24);
    // Keeps the button above its sibling widgets, which would otherwise cover it and take its
    // clicks.
    _floatingAdd->raise();
}

void ProductDiscountsTab::_onState()
{
    const DiscountsState &s = _cubit->state();
    // The signal comes for other changes too, while the state may still carry the old message, so
    // a message is shown only when it differs from the last one. A state without a message resets
    // the memory, and the same text can then be shown again.
    if (s.uiMessage != _shownMessage) {
        _shownMessage = s.uiMessage;
        if (s.uiMessage)
            MySnackBar(this).show(*s.uiMessage);
    }
    _render();
}

void ProductDiscountsTab::_render()
{
    const DiscountsState &s = _cubit->state();
    // Set before the early returns, so the button follows the width on the loading and retry pages
    // as well.
    _floatingAdd->setVisible(!_wide);
    // The loading and retry pages appear only when there is nothing to list. During a reload, or
    // after one that failed, the discounts already held stay on screen.
    if (s.status == DiscountsStatus::loading && s.discounts.isEmpty()) {
        _stack->setCurrentWidget(_loading);
        return;
    }
    if (s.status == DiscountsStatus::failure && s.discounts.isEmpty()) {
        showPromotionTabRetry(_stack, _retrySlot, QStringLiteral("product-discounts"), s.error.value_or(QString()),
                              [this] { _refresh(); });
        return;
    }
    _rebuildList();
    _stack->setCurrentWidget(_scroll);
}

void ProductDiscountsTab::_rebuildList()
{
    // Set only here, so _built stays false while just the loading or retry page has been shown.
    _built = true;
    const DiscountsState &s = _cubit->state();
    // Read before the column is emptied, since the scroll range can shrink with its content and
    // take the position along.
    const int scrolled = _scroll->verticalScrollBar()->value();
    // Painting stays off until the new column is complete, which avoids showing it half built. A
    // return added in between would leave the column frozen.
    _column->setUpdatesEnabled(false);
    clearLayout(_columnLayout);
    _column->setMaximumWidth(_wide ? 1280 : 640);
    const auto create = [this] { _startCreate(); };
    const int count = int(s.discounts.size());
    _columnLayout->addWidget(discountsHeader(count, _wide, create));
    // _render comes here in the loading state only with discounts to show, so this bar marks a
    // reload above the old list.
    if (s.status == DiscountsStatus::loading) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("product-discounts-progress"));
        // An equal minimum and maximum of 0 make Qt draw a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(2);
        bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
                               .arg(promotionRgba(kBrand, 0.15), promotionHex(kBrand)));
        _columnLayout->addWidget(bar);
    }
    _columnLayout->addWidget(listHeading(count));
    if (s.discounts.isEmpty()) {
        _columnLayout->addWidget(emptyDiscounts(create));
    } else {
        if (_wide)
            _columnLayout->addWidget(tableHeader());
        for (const DiscountEntity &d : s.discounts) {
            // Stays an empty function for a discount that can't be managed, and the item gets it
            // as such.
            std::function<void()> onDelete;
            if (d.canManage) {
                // The loop variable refers into the holder's state, which may be replaced before
                // the button is pressed, so the callback carries its own copy.
                const DiscountEntity copy = d;
                onDelete = [this, copy] { _startDelete(copy); };
            }
            // A rebuild makes new items, so a running deletion is read from the state by id and
            // not remembered by the widget.
            _columnLayout->addWidget(new DiscountItemWidget(d, onDelete, s.isDeleting(d.id), _wide));
        }
    }
    // The floating button reaches 24 + 56 = 80 px up from the bottom, so 88 leaves 8 px between it
    // and the last item at the end of the scroll.
    _columnLayout->addSpacing(kListFooter);
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    _columnLayout->addStretch(1);
    _column->setUpdatesEnabled(true);
    // The bar limits the value to its range, so an old position beyond the end is cut to the
    // maximum.
    _scroll->verticalScrollBar()->setValue(scrolled);
}

// Serves F5 and the retry action. It passes true, as the reload after a creation does, while the
// first load uses the default.
void ProductDiscountsTab::_refresh()
{
    fireAndForget(_cubit->fetchDiscounts(true), QStringLiteral("discounts.refresh"));
}

void ProductDiscountsTab::_startCreate()
{
    fireAndForget(_openCreateDiscount(), QStringLiteral("discounts.create"));
}

// Runs inside the handler of an item's button, so it only starts the coroutine and returns.
void ProductDiscountsTab::_startDelete(const DiscountEntity &discount)
{
    fireAndForget(_confirmDelete(discount.id, discount.product.name), QStringLiteral("discounts.delete"));
}

QCoro::Task<void> ProductDiscountsTab::_openCreateDiscount()
{
    // Without a navigation function a press on the create button does nothing.
    if (!_navigation.openCreateDiscount)
        co_return;
    // Made before the wait and kept in the coroutine's frame, so it can still be asked after the
    // tab is gone; this itself could not.
    const QPointer<ProductDiscountsTab> self(this);
    const std::any result = co_await _navigation.openCreateDiscount();
    if (!self)
        co_return;
    // Closing the page without a value, or with another type, gives null here. Only a bool that is
    // true leads to a reload.
    const bool *created = std::any_cast<bool>(&result);
    if (created && *created)
        co_await _cubit->fetchDiscounts(true);
}

// Both parameters are values, so they live in the coroutine's frame. A rebuild while the dialog is
// open may delete the item and the discount copy its callback holds, and a reference would then
// dangle.
QCoro::Task<void> ProductDiscountsTab::_confirmDelete(qint64 id, QString productName)
{
    const QPointer<ProductDiscountsTab> self(this);
    ConfirmDialogOptions options;
    options.confirmText = DiscountT::deleteDiscount;
    options.icon = AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::error));
    const bool confirmed = co_await ConfirmDialog::show(this, DiscountT::deleteMessage, DiscountT::deleteTitlePrefix + productName, options);
    // When the tab is gone its holder is gone too, so even a confirmed deletion stops here.
    if (!self || !confirmed)
        co_return;
    // Goes by id and not by position, so a list that changed during the dialog doesn't shift the
    // target.
    co_await _cubit->deleteDiscount(id);
}

ProductDiscountsTab *makeProductDiscountsTab(std::function<QCoro::Task<std::any>()> openCreateDiscount, QWidget *parent)
{
    std::unique_ptr<DiscountsCubit> cubit = sl.create<DiscountsCubit>();
    // The tab takes over the holder in the next step, so the plain pointer is kept for the first
    // load. That load starts after the tab is built, when the tab is already connected and sees
    // its states.
    DiscountsCubit *holder = cubit.get();
    auto *tab = new ProductDiscountsTab(std::move(cubit), {std::move(openCreateDiscount)}, parent);
    fireAndForget(holder->fetchDiscounts(), QStringLiteral("discounts.first"));
    return tab;
}

QWidget *makeProductDiscountsTab(QWidget *parent)
{
    // A build or a test without the discounts holder shows the tab empty.
    if (!sl.isRegistered<DiscountsCubit>()) {
        auto *empty = new QWidget(parent);
        empty->setObjectName(QStringLiteral("product-discounts-tab"));
        return empty;
    }
    // A QPointer turns null when the router is deleted, so a tab that outlives it finds that out
    // at the press.
    QPointer<AppRouter> router(AppRouter::instance());
    return makeProductDiscountsTab(
        [router]() -> QCoro::Task<std::any> {
            // The lambda is no coroutine: it tests the router at the press and hands on the task
            // of another function, so its capture isn't needed during the wait.
            if (!router)
                return nothingCreated();
            return openCreateDiscount(router.data());
        },
        parent);
}

} // namespace velmora
