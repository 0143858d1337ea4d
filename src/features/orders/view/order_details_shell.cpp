// The order details' content: the header with the order's figures, the body's cards
// (products, customer and delivery, preparation, extras, offers, the customer's note) and
// the footer below them.

#include "features/orders/view/order_details_surface.h"

#include "core/utils/money.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/view/order_details_footer.h"
#include "features/orders/view/order_details_sections.h"
#include "features/orders/view/order_products_list.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/network_image.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

namespace OrdersT = orders_view_texts;

namespace {

// The preparation minutes as the details show them; none below a minute.
QString minutesText(int minutes)
{
    return minutes < 1 ? OrdersT::kUnknown : QString::number(minutes) + OrdersT::kMinutesSuffix;
}

// A card of the details' body on the card colour, with 16 px corners: a head with its icon
// tile, its title and the line below it, and the column the content goes into.
struct DetailsCard {
    // The card itself, already added to the layout it was made for, which owns it from then on.
    QFrame *frame;
    // Holds the head as its first item, so whatever a caller appends lands below the title.
    QVBoxLayout *column;
    // Icon tile, then the titles with stretch 1, so a widget appended here (the products card's
    // count pill) is pushed to the far end.
    QHBoxLayout *head;
    // Handed back so that the caller can give the line its own object name.
    QLabel *subtitle;
};

// Put into `into` first, then filled there, as every part of the details.
DetailsCard detailsCard(QBoxLayout *into, int stretch, const QString &name, const QString &icon, const QString &title,
                        const QString &subtitle)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    // The rule is tied to the object name because a style sheet also reaches the children: QLabel
    // is a QFrame, so a bare QFrame rule would draw this border around each label in the card.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(name, cssColour(AppColors::card), cssColour(AppColors::border)));
    into->addWidget(frame, stretch);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    column->addLayout(head);
    head->addWidget(orderIconTile(icon, AppColors::brand, 36, 20));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    head->addLayout(titles, 1);
    titles->addWidget(orderText(title, 14, QFont::DemiBold, AppColors::textPrimary));
    QLabel *line = orderText(subtitle, 11, QFont::Normal, AppColors::description);
    titles->addWidget(line);
    return {frame, column, head, line};
}

} // namespace

// Builds what outlives a change of order: the header with its empty value labels, the scroll area
// and the footer. Texts and body come from _rebuild(), which runs again for each order whose shown
// content differs.
OrderDetailsShell::OrderDetailsShell(OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _order(std::move(order))
    , _options(std::move(options))
{
    setObjectName(QStringLiteral("order-details-content"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#order-details-content { background: %1; }").arg(cssColour(OrderPalette::detailsBackground)));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    // Header.
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("order-details-header"));
    header->setStyleSheet(QStringLiteral("QFrame#order-details-header { background: %1; border-bottom: 1px solid %2; }")
                              .arg(cssColour(AppColors::card), cssColour(AppColors::border)));
    _column->addWidget(header);
    auto *headColumn = new QVBoxLayout(header);
    headColumn->setContentsMargins(18, 14, 18, 14);
    headColumn->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    headColumn->addLayout(top);
    top->addWidget(orderIconTile(QStringLiteral("order/receipt"), AppColors::brand, 40, 22));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    top->addLayout(titles, 1);
    titles->addWidget(orderText(OrdersT::kDetailsTitle, 16, QFont::Bold, AppColors::textPrimary));
    _label = orderText(QString(), 12, QFont::Normal, AppColors::description);
    _label->setObjectName(QStringLiteral("order-details-label"));
    titles->addWidget(_label);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("order-details-close"));
    setPlainToolTip(close, OrdersT::kClose);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(40, 40);
    connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    top->addWidget(close, 0, Qt::AlignTop);
    auto *values = new QHBoxLayout;
    values->setSpacing(8);
    headColumn->addLayout(values);
    // Makes one header tile and returns its still empty value label. The key names both widgets:
    // "order-details-amount" names the label and "order-details-amount-tile" the frame, which its
    // style rule selects.
    auto headerValue = [values](const QString &caption, const QString &key) {
        auto *tile = new QFrame;
        tile->setObjectName(key + QStringLiteral("-tile"));
        tile->setStyleSheet(QStringLiteral("QFrame#%1-tile { background: %2; border-radius: 12px; }").arg(key, cssColour(AppColors::surface)));
        values->addWidget(tile, 1);
        auto *c = new QVBoxLayout(tile);
        c->setContentsMargins(10, 8, 10, 8);
        c->setSpacing(2);
        c->addWidget(orderText(caption, 11, QFont::Normal, AppColors::description));
        QLabel *value = orderText(QString(), 13, QFont::Medium, AppColors::textPrimary);
        value->setObjectName(key);
        // An explicit minimum takes the place of the label's own, which is normally the full text
        // width, so a long value cannot force the header wider than the panel.
        value->setMinimumWidth(10);
        c->addWidget(value);
        return value;
    };
    _amount = headerValue(OrdersT::kOrderAmount, QStringLiteral("order-details-amount"));
    _items = headerValue(OrdersT::kItemsCount, QStringLiteral("order-details-items"));
    _placed = headerValue(OrdersT::kPlacedAt, QStringLiteral("order-details-placed-at"));

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("order-details-body"));
    // The body follows the viewport's width. With the horizontal bar off, this is what lets
    // WidthSwitch react to the real width instead of the body being cut at the side.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the shell's background show through behind the cards.
    _scroll->viewport()->setAutoFillBackground(false);
    styleThinScrollBar(_scroll->verticalScrollBar());
    _column->addWidget(_scroll, 1);

    // Without actions there is no footer, so each later use of _footer tests it first.
    if (_options.showActions) {
        _footer = new OrderDetailsFooter(cubit, this, _options);
        _column->addWidget(_footer);
    }
    // Has to come before _rebuild(): the body's parts read _minutes and _descriptionRead when they
    // run. The footer too must exist by then, since _rebuild() calls its rebuild().
    _sync();
    _rebuild();
}

// True once no body part is waiting and the product list, if there is one, has settled.
// _productList is null before the first part has run and for an order without products, so the
// count of waiting parts is tested first.
bool OrderDetailsShell::isBodyComplete() const
{
    return _bodyPartsLeft == 0 && (!_productList || _productList->isSettled());
}

// The store can still answer the order: it has not confirmed it, and the order is not sent,
// delivered or rejected. A set confirmation time is enough to end this, whatever the status says.
bool OrderDetailsShell::canAct() const
{
    return !_order.sellerConfirmedAt && _order.status != OrderStatus::sent && _order.status != OrderStatus::delivered
           && _order.status != OrderStatus::rejected;
}

// Takes a newer state of the open order, or another order, and does only the work the difference
// calls for: just store it, rebuild, or first reset the store's choices and then rebuild.
void OrderDetailsShell::setOrder(const OrderSummary &order)
{
    // Every reload of today's lists brings the open order again, mostly unchanged, and the
    // seen mark sent on opening changes only what the details do not show. Building the
    // body anew holds the event loop long enough to delay a new order's banner.
    OrderSummary shownPart = order;
    // Copying the old seenAt into the compared copy leaves that field out of the comparison. An
    // order that differs only in seenAt therefore counts as equal, but is still stored below so
    // that _order stays current.
    shownPart.seenAt = _order.seenAt;
    if (shownPart == _order) {
        _order = order;
        return;
    }
    // Decides whether the picked minutes and the read tick are dropped. A changed total price
    // alone rebuilds the body and keeps both; another order, another note or a changed
    // confirmation starts them afresh. It must be worked out before _order is overwritten, or
    // nothing would ever differ.
    const bool resync = order.id != _order.id || order.description != _order.description
                        || order.sellerConfirmedAt != _order.sellerConfirmedAt;
    _order = order;
    if (resync)
        _sync();
    _rebuild();
}

// Resets the store's unsaved choices from _order. It touches no widget, so a _rebuild() has to
// follow for the change to show.
void OrderDetailsShell::_sync()
{
    const auto *end = std::end(kPreparationChoices);
    // The order's own time is taken only when it is one of the offered choices; any other value
    // starts at 20, so the selection is not left at a time outside the list.
    _minutes = std::find(std::begin(kPreparationChoices), end, int(_order.deliveryTime)) != end ? int(_order.deliveryTime) : 20;
    // A confirmed order counts as having its note read, so validateDescription() lets it pass.
    _descriptionRead = _order.sellerConfirmedAt.has_value();
    _showDescriptionError = false;
}

// Changes the selection in place, without a rebuild, so the scroll position and the other cards
// are left alone.
void OrderDetailsShell::chooseMinutes(int minutes)
{
    _minutes = minutes;
    if (_footer)
        _footer->refreshMinutes();
    // The label is null until the preparation part has run; that part then reads _minutes itself
    // for an order that follows the chips. An order delivered by the platform keeps the time it
    // carries.
    if (_preparationValue && !_order.isDeliveryByPlatform)
        _preparationValue->setText(minutesText(_minutes));
}

// Reached both from code and from the tick box's toggled signal. Setting the box from here calls
// this method once more through that signal, but then box and value agree, so it goes no deeper.
void OrderDetailsShell::setDescriptionRead(bool read)
{
    _descriptionRead = read;
    // Ticking removes the warning. Unticking does not bring it back; only validateDescription()
    // raises it.
    if (read)
        _showDescriptionError = false;
    if (_noteCheck && _noteCheck->isChecked() != read)
        _noteCheck->setChecked(read);
    _refreshNoteLook();
}

// Returns true when nothing stands in the way: no note, a blank note, or one marked as read.
// Otherwise it raises the warning, scrolls down to the note, which is the last thing in the body,
// and returns false.
bool OrderDetailsShell::validateDescription()
{
    if (!_order.description || _order.description->trimmed().isEmpty() || _descriptionRead)
        return true;
    _showDescriptionError = true;
    _refreshNoteLook();
    // Towards the end as it stands at each step: the warning line grows the body meanwhile.
    QScrollBar *bar = _scroll->verticalScrollBar();
    const int start = bar->value();
    // The scroll bar is its parent, so the animation cannot outlive the bar it moves; when it runs
    // to its end it deletes itself.
    auto *animation = new QVariantAnimation(bar);
    animation->setDuration(320);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The maximum is read anew at each step. From 100 with a maximum of 500, an eased progress of
    // 0.5 gives 300; if the body has grown to a maximum of 540 by then, it gives 320. At 1.0 the
    // result is the current maximum. Adding 0.5 rounds to the nearest pixel.
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar, start](const QVariant &v) { bar->setValue(start + int(v.toDouble() * (bar->maximum() - start) + 0.5)); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return false;
}

void OrderDetailsShell::_refreshNoteLook()
{
    // There is no box when the order shows no note to acknowledge, or while its part has yet to
    // run. _noteWarning is made in the same part, so this one test covers both.
    if (!_noteBox)
        return;
    const bool warn = _showDescriptionError;
    _noteBox->setStyleSheet(QStringLiteral("QFrame#description-acknowledgement-card { background: %1; border: %2px solid %3;"
                                           " border-radius: 12px; }")
                                .arg(warn ? cssColour(AppColors::brand, 0.06) : cssColour(OrderPalette::noteFill))
                                .arg(warn ? 2 : 1)
                                .arg(warn ? cssColour(AppColors::brand) : cssColour(OrderPalette::noteBorder)));
    _noteWarning->setVisible(warn);
}

// Refreshes the header in place and replaces the whole body. The first body is built over several
// turns of the event loop, later ones in a single go, so that an update does not show a
// half-filled body.
void OrderDetailsShell::_rebuild()
{
    _label->setText(orderDetailsLabel(_order));
    _amount->setText(formatToman(_order.totalPrice));
    _items->setText(QString::number(_order.computedItemsCount()) + OrdersT::kItemsSuffix);
    _placed->setText(_order.createdAt);
    // Read before the old body is taken out, because removing it resets the bar's range;
    // _finishBody() puts the value back.
    const int scroll = _scroll->verticalScrollBar()->value();
    // These five point into the old body. Clearing them lets the other methods, which test for
    // null, skip a widget that is on its way out or not built yet.
    _noteBox = nullptr;
    _noteWarning = nullptr;
    _noteCheck = nullptr;
    _preparationValue = nullptr;
    _productList = nullptr;
    _bodyPartsLeft = 0;
    // takeWidget() hands ownership back, so the old body has to be deleted here. deleteLater()
    // waits for the event loop, so a signal handler of a widget inside it can still return.
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater();
    // Built in place, each part put where it goes before it is filled: with the program's
    // style sheet, every move of a finished part into its parent styles all of it again.
    auto *body = new QWidget;
    _scroll->setWidget(body);
    std::vector<std::function<void()>> parts = _bodyParts(body);
    // Ends a build still spread over the event loop: its next step finds another generation and
    // stops. Without this it would go on filling layouts of the body just discarded.
    const quint64 generation = ++_bodyGeneration;
    if (_footer)
        _footer->rebuild();
    if (_bodyBuiltOnce) {
        for (const std::function<void()> &part : parts)
            part();
        _finishBody(scroll);
        return;
    }
    // The first body comes in parts, one per turn of the event loop, while the panel slides
    // in: built at once it held the window for as long as a new order's alert may wait.
    _bodyBuiltOnce = true;
    // Set before the first part runs, so isBodyComplete() is false from the start of the build.
    _bodyPartsLeft = int(parts.size());
    // The list is shared because each timer step needs it after this call has returned. The first
    // part runs right here, the others later.
    _buildPart(std::make_shared<std::vector<std::function<void()>>>(std::move(parts)), 0, generation, scroll);
}

// Runs one part, then queues the next. With four parts, the count left goes 3, 2, 1, 0 for indexes
// 0 to 3, and the step that reaches 0 finishes the body.
void OrderDetailsShell::_buildPart(std::shared_ptr<std::vector<std::function<void()>>> parts, size_t next,
                                   quint64 generation, int scroll)
{
    // Must stay ahead of running the part, whose captured pointers belong to the body of its own
    // generation.
    if (generation != _bodyGeneration)
        return;
    (*parts)[next]();
    _bodyPartsLeft = int(parts->size() - next - 1);
    if (_bodyPartsLeft == 0) {
        _finishBody(scroll);
        return;
    }
    // A zero timer returns to the event loop between parts, so input and painting get their turn.
    // With the shell as context object, a pending step is dropped when the shell is destroyed.
    QTimer::singleShot(0, this, [this, parts, next, generation, scroll] { _buildPart(parts, next + 1, generation, scroll); });
}

// The common end of both ways of building; it runs after the last part, in the same turn.
void OrderDetailsShell::_finishBody(int scroll)
{
    _scroll->verticalScrollBar()->setValue(scroll);
    // The last part creates the note box unstyled and its warning label without hiding it; this
    // gives both their proper look before they are painted.
    _refreshNoteLook();
}

// Lays out the body's frame at once and returns the steps that fill it. The steps append to shared
// layouts, so their order in the list is the order on screen. They read _order when they run, not
// when they are made.
std::vector<std::function<void()>> OrderDetailsShell::_bodyParts(QWidget *body)
{
    body->setObjectName(QStringLiteral("order-details-sections"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 20);
    column->setSpacing(14);

    // Products beside (from 680 px) or above the information.
    auto *split = new WidthSwitch(680, 14);
    column->addWidget(split);
    std::vector<std::function<void()>> parts;
    parts.emplace_back([this, split] {
        const QString items = QString::number(_order.computedItemsCount());
        // The 11 here and the 9 of the information column divide the row: at 1014 px, less the 14
        // px gap, the two get about 550 and 450 px, if their contents allow it.
        const DetailsCard products = detailsCard(
            split->box(), 11, QStringLiteral("modern-order-products-card"), QStringLiteral("order/shopping_bag"), OrdersT::kOrderItems,
            items + OrdersT::kItemsIn + QString::number(_order.products.size()) + OrdersT::kRowsSuffix);
        products.subtitle->setObjectName(QStringLiteral("order-products-count-line"));
        QLabel *pill = orderText(items + OrdersT::kItemsSuffix, 12, QFont::DemiBold, AppColors::brand);
        pill->setObjectName(QStringLiteral("order-products-count-pill"));
        pill->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px; padding: 3px 10px;").arg(cssColour(AppColors::brand, 0.10)));
        products.head->addWidget(pill);
        _productList = orderProducts(products.column, _order.products);
        // In the row form both sides are equally tall; the stretch takes the spare height below
        // the lines instead of spreading them out.
        products.column->addStretch(1);
    });

    parts.emplace_back([this, split] {
        // A bare widget rather than a card, because the pre-order notice stands below the
        // information card on the same side.
        auto *infoColumn = new QWidget;
        split->box()->addWidget(infoColumn, 9);
        auto *iColumn = new QVBoxLayout(infoColumn);
        iColumn->setContentsMargins(0, 0, 0, 0);
        iColumn->setSpacing(14);
        const DetailsCard info = detailsCard(iColumn, 0, QStringLiteral("modern-order-information-card"), QStringLiteral("order/person"),
                                             OrdersT::kInfoTitle, OrdersT::kInfoSubtitle);
        QVBoxLayout *infoBox = info.column;
        customerDetails(infoBox, _order);
        auto *sectionTitle = new QHBoxLayout;
        sectionTitle->setSpacing(8);
        infoBox->addLayout(sectionTitle);
        auto *bar = new QWidget;
        bar->setFixedSize(4, 16);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColour(AppColors::brand)));
        sectionTitle->addWidget(bar);
        sectionTitle->addWidget(orderText(OrdersT::kShippingAndPayment, 13, QFont::DemiBold, AppColors::textPrimary), 1);
        orderMeta(infoBox, _order);
        // A pre-order without a time label still gets the notice, with the unknown text in place
        // of the time.
        if (_order.deliveryMethod == DeliveryMethod::preOrder)
            noticeCard(iColumn, QStringLiteral("schedule"), OrdersT::kPreOrderTime, _order.scheduledAtLabel.value_or(OrdersT::kUnknown));
        iColumn->addStretch(1);
    });

    // Preparation.
    parts.emplace_back([this, column] {
        // Two forms share this box: the courier's when the platform delivers and the customer does
        // not pick up in person, the store's in all other cases. The object name differs with the
        // form and must be set before the style sheet, which reads it back.
        auto *prepBox = new QFrame;
        prepBox->setObjectName(_order.isDeliveryByPlatform && _order.deliveryMethod != DeliveryMethod::inPersonPickup
                                   ? QStringLiteral("courier-info-card")
                                   : QStringLiteral("seller-preparation-time"));
        prepBox->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                                   .arg(prepBox->objectName(), cssColour(AppColors::brand, 0.05)));
        detailsSection(column, OrdersT::kPreparationSection, QStringLiteral("order/timer"), QStringLiteral("order-preparation-card"))
            ->addWidget(prepBox);
        auto *prepRow = new QHBoxLayout(prepBox);
        prepRow->setContentsMargins(12, 10, 12, 10);
        prepRow->setSpacing(12);
        // Only an order still waiting for the store's minutes follows the chips; any other shows the minutes it carries.
        const bool followsChips = _options.showActions && canAct() && !_order.isDeliveryByPlatform;
        // A waiting store order that carries 0 minutes shows the 20 chosen by _sync(), provided 0
        // is not an offered choice; once confirmed, an order still carrying 0 shows the unknown
        // text.
        const int shownMinutes = followsChips ? _minutes : int(_order.deliveryTime);
        if (_order.isDeliveryByPlatform && _order.deliveryMethod != DeliveryMethod::inPersonPickup) {
            const QPixmap scooter = orderPlaceholder(QStringLiteral("order/scooter"), 56, 14, 24);
            auto *avatar = new NetworkImage(scooter, scooter);
            avatar->setObjectName(QStringLiteral("courier-avatar"));
            avatar->setFixedSize(56, 56);
            const std::optional<QString> photo = _order.courier ? _order.courier->photoUrl : std::nullopt;
            // A missing photo address and one of spaces only are both passed on as no address.
            avatar->setUrl(photo && !photo->trimmed().isEmpty() ? std::optional<QString>(photo->trimmed()) : std::nullopt);
            prepRow->addWidget(avatar);
            auto *courier = new QVBoxLayout;
            courier->setSpacing(2);
            prepRow->addLayout(courier, 1);
            // The name decides: a courier with a phone number but a blank name is shown as not
            // assigned yet.
            if (_order.courier && !_order.courier->name.trimmed().isEmpty()) {
                courier->addWidget(orderText(OrdersT::kPlatformCourier, 11, QFont::Normal, AppColors::description));
                QLabel *name = orderText(_order.courier->name, 14, QFont::Bold, AppColors::textPrimary);
                name->setObjectName(QStringLiteral("courier-name"));
                courier->addWidget(name);
                if (!_order.courier->phone.trimmed().isEmpty()) {
                    QLabel *phone = orderText(_order.courier->phone, 12, QFont::Normal, AppColors::textPrimary);
                    phone->setObjectName(QStringLiteral("courier-phone"));
                    // Keeps a leading plus sign and the digit groups in order in a right-to-left
                    // interface. It also stops Qt from mirroring the alignment, so AlignRight
                    // below really means the right side.
                    phone->setLayoutDirection(Qt::LeftToRight);
                    phone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    courier->addWidget(phone);
                }
            } else {
                QLabel *none = orderText(OrdersT::kCourierNotAssigned, 13, QFont::Medium, AppColors::textPrimary, true);
                none->setObjectName(QStringLiteral("courier-not-assigned"));
                courier->addWidget(none);
            }
        } else {
            prepRow->addWidget(orderIconTile(QStringLiteral("storefront"), AppColors::brand, 40, 22));
            QLabel *text = orderText(OrdersT::kStoreChosenTime, 13, QFont::Medium, AppColors::textPrimary, true);
            text->setObjectName(QStringLiteral("seller-preparation-label"));
            prepRow->addWidget(text, 1);
        }
        // Made for both forms; chooseMinutes() later writes into it through this pointer.
        _preparationValue = orderText(minutesText(shownMinutes), 14, QFont::Bold, AppColors::textPrimary);
        _preparationValue->setObjectName(QStringLiteral("preparation-time-value"));
        _preparationValue->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 6px 12px;").arg(cssColour(AppColors::card)));
        prepRow->addWidget(_preparationValue);
    });

    parts.emplace_back([this, column] {
        // The section is created only inside this test, so an order without extras gets no empty
        // heading.
        if (!_order.extras.isEmpty())
            orderExtras(detailsSection(column, OrdersT::kExtras, QStringLiteral("add"), QStringLiteral("order-extras-section")), _order.extras);

        if (_order.autoCoupons)
            for (const OrderAutoCoupon &coupon : *_order.autoCoupons)
                noticeCard(column, QStringLiteral("order/sell"), coupon.title, autoCouponText(coupon));
        for (const OrderPromotion &promotion : _order.promotions)
            noticeCard(column, QStringLiteral("order/gift"), promotion.name, promotionText(promotion));

        // The tick is asked for only while the store can still act. The blank test matches the one
        // in validateDescription(), so a note of spaces only neither shows a box nor holds
        // anything up.
        if (_options.showActions && canAct() && _order.description && !_order.description->trimmed().isEmpty()) {
            _noteBox = new QFrame;
            // _refreshNoteLook() selects the box by this name, so the two have to change together.
            _noteBox->setObjectName(QStringLiteral("description-acknowledgement-card"));
            detailsSection(column, OrdersT::kNoteSection, QStringLiteral("order/note"), QStringLiteral("order-note-section"))
                ->addWidget(_noteBox);
            auto *noteColumn = new QVBoxLayout(_noteBox);
            noteColumn->setContentsMargins(12, 10, 12, 10);
            noteColumn->setSpacing(6);
            auto *noteRow = new QHBoxLayout;
            noteRow->setSpacing(10);
            noteColumn->addLayout(noteRow);
            _noteCheck = new QCheckBox;
            _noteCheck->setObjectName(QStringLiteral("description-acknowledgement-check"));
            // Set before the signal is connected. Otherwise restoring a tick would call
            // setDescriptionRead() and from there _refreshNoteLook(), which would use _noteWarning
            // while it is still null.
            _noteCheck->setChecked(_descriptionRead);
            connect(_noteCheck, &QCheckBox::toggled, this, [this](bool on) { setDescriptionRead(on); });
            noteRow->addWidget(_noteCheck, 0, Qt::AlignTop);
            auto *noteTexts = new QVBoxLayout;
            noteTexts->setSpacing(2);
            noteRow->addLayout(noteTexts, 1);
            QLabel *note = orderText(*_order.description, 13, QFont::Medium, AppColors::textPrimary, true);
            note->setObjectName(QStringLiteral("description-acknowledgement-text"));
            noteTexts->addWidget(note);
            noteTexts->addWidget(orderText(OrdersT::kNoteRead, 11, QFont::Normal, AppColors::description));
            _noteWarning = orderText(OrdersT::kNoteWarning, 12, QFont::DemiBold, AppColors::brand, true);
            _noteWarning->setObjectName(QStringLiteral("description-validation-message"));
            noteColumn->addWidget(_noteWarning);
        }
        // Belongs at the very end of the column: when the viewport is taller than the content, the
        // spare height gathers here and the sections keep their own height.
        column->addStretch(1);
    });
    return parts;
}

void OrderDetailsShell::resizeEvent(QResizeEvent *event)
{
    // The shell has nothing of its own to rearrange on a resize; the change between row and column
    // happens inside WidthSwitch, by its own width.
    QWidget::resizeEvent(event);
}

} // namespace velmora
