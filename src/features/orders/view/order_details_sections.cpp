/*
 * Builds the blocks of the order details as plain widget trees: titled sections, notices, the
 * delivery and payment grid, products, extras and customer fields, plus two functions that put
 * coupons and promotions into words. Each builder appends its widgets to the layout it is given
 * and fills them once from the order's data; nothing here listens for later changes, so a changed
 * order needs a new build. Layout parents own what is created, so the given layout should belong
 * to a widget. WidthSwitch and the meta grid rearrange themselves by their own width on resize,
 * not by the window's. A serial number shared by the unnamed frames keeps their style sheet
 * selectors apart.
 */
#include "features/orders/view/order_details_sections.h"

#include "core/utils/digits.h"
#include "core/utils/money.h"
#include "features/orders/view/order_products_list.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/lable_widget.h"
#include "ui/widgets/my_snack_bar.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace OrdersT = orders_view_texts;

// Starts as a column, and the first resize event settles the real direction. Children are to be
// added to _box, and they keep their order when the direction changes.
WidthSwitch::WidthSwitch(int breakpoint, int spacing, QWidget *parent)
    : QWidget(parent)
    , _breakpoint(breakpoint)
    , _box(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(spacing);
}

void WidthSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The breakpoint itself counts as wide: with 600, a width of 599 stacks the children and 600
    // puts them side by side. Qt mirrors LeftToRight in a right-to-left layout, so the first child
    // then stands on the right.
    const auto direction = event->size().width() >= _breakpoint ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction != _box->direction())
        _box->setDirection(direction);
}

namespace {

// The sheet selects by object name so that the border and fill do not spread to child frames or to
// labels, which are QFrames as well. The name therefore has to be usable as a style sheet id. The
// three strings are filled first, then radius takes %4 and borderWidth %5, as each single arg()
// replaces the lowest place left.
QFrame *frame(const QString &name, QRgb fill, QRgb border, int radius, double borderWidth = 1.0)
{
    auto *f = new QFrame;
    f->setObjectName(name);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %5px solid %3; border-radius: %4px; }")
                         .arg(name, cssColour(fill), cssColour(border))
                         .arg(radius)
                         .arg(borderWidth));
    return f;
}

// Counts from 1 for the life of the process and is shared by all prefixes, so the numbers under
// one prefix can have gaps. The counter is not synchronised, which suits widget code that runs on
// the GUI thread.
int frameSerial()
{
    static int serial = 0;
    return ++serial;
}

QString anonymous(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::number(frameSerial());
}

// Two columns from 270 px, one below.
class MetaGrid final : public QWidget {
public:
    // place(1) moves _columns from 0 to 1 before any tile arrives; append divides by _columns and
    // would otherwise divide by zero.
    MetaGrid()
        : _grid(new QGridLayout(this))
    {
        setObjectName(QStringLiteral("order-meta-grid"));
        _grid->setContentsMargins(0, 0, 0, 0);
        _grid->setSpacing(8);
        place(1);
    }
    [[nodiscard]] int columns() const { return _columns; }
    // Takes its place at once, before it is filled.
    void append(QWidget *tile)
    {
        // Tiles fill row by row: in two columns the fourth tile, index 3, goes to row 1, column 1.
        const int i = int(_tiles.size());
        _tiles.append(tile);
        _grid->addWidget(tile, i / _columns, i % _columns);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Measured on the grid's own width: 269 px gives one column, 270 px gives two.
        place(event->size().width() >= 270 ? 2 : 1);
    }

private:
    void place(int columns)
    {
        // Resize events come in quick succession, and the tiles are laid out anew only when the
        // number of columns really changes.
        if (columns == _columns)
            return;
        _columns = columns;
        // All tiles leave the grid before any is placed again, so that no old cell keeps one.
        // removeWidget neither deletes a tile nor changes its parent.
        for (QWidget *tile : _tiles)
            _grid->removeWidget(tile);
        for (int i = 0; i < _tiles.size(); ++i)
            _grid->addWidget(_tiles[i], i / columns, i % columns);
        // Runs over both possible columns even when one is in use: going from two to one, the
        // second column's stretch must return to 0, or the empty column would still claim half the
        // width.
        for (int c = 0; c < 2; ++c)
            _grid->setColumnStretch(c, c < columns ? 1 : 0);
        // Publishes the current count as a dynamic property, readable from outside without knowing
        // this class.
        setProperty("columns", columns);
    }

    QList<QWidget *> _tiles;
    QGridLayout *_grid;
    int _columns = 0;
};

// A tile of the delivery and payment grid.
void metaTile(MetaGrid *grid, const QString &key, const QString &icon, const QString &title, const QString &value, QRgb accent)
{
    QFrame *tile = frame(key.isEmpty() ? anonymous("order-meta-tile-") : key, AppColors::labelFill, AppColors::border, 12);
    tile->setMinimumHeight(86);
    grid->append(tile);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    column->addLayout(top);
    top->addWidget(orderIconTile(icon, accent, 28, 16));
    top->addWidget(orderText(title, 11, QFont::Normal, AppColors::description), 1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    column->addLayout(bottom);
    auto *bar = new QWidget;
    bar->setFixedSize(3, 18);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(cssColour(accent)));
    bottom->addWidget(bar);
    QLabel *text = orderText(value, 13, QFont::Medium, AppColors::textPrimary, true);
    // Derived from the tile's final name, so it also works for a numbered tile:
    // order-meta-delivery-fee gives order-meta-delivery-fee-value.
    text->setObjectName(tile->objectName() + QStringLiteral("-value"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(text, 1);
}

// Adds one field with a copy button. The key names the box and, with a suffix, its value label and
// button, so it should be unique among the fields. The value is shown and copied exactly as given,
// with no trimming.
void copyableValue(QBoxLayout *into, const QString &key, const QString &label, const QString &icon, const QString &value,
                       const QString &copied, bool larger, bool leftToRight, bool highlighted)
{
    QFrame *box = frame(key, highlighted ? AppColors::brand : AppColors::surface,
                        highlighted ? AppColors::brand : AppColors::border, 12);
    // Replaces the sheet frame() has just set, because the highlighted look needs translucent
    // brand colours and frame() takes no opacity.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                           .arg(key, highlighted ? cssColour(AppColors::brand, 0.06) : cssColour(AppColors::labelFill),
                                highlighted ? cssColour(AppColors::brand, 0.18) : cssColour(AppColors::border)));
    into->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(orderIconTile(icon, highlighted ? AppColors::brand : AppColors::grey, 32, 18));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    row->addLayout(column, 1);
    column->addWidget(orderText(label, 11, QFont::Normal, AppColors::description));
    QLabel *text = orderText(value, larger ? 14 : 13, larger ? QFont::DemiBold : QFont::Medium, AppColors::textPrimary, true);
    text->setObjectName(key + QStringLiteral("-value"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A phone number has to read left to right inside a right-to-left page. Qt swaps left and
    // right alignment in right-to-left widgets, so with the direction set here AlignRight really
    // means the right edge, in line with the other fields.
    if (leftToRight) {
        text->setLayoutDirection(Qt::LeftToRight);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    column->addWidget(text);
    auto *copy = new QToolButton;
    copy->setObjectName(key + QStringLiteral("-button"));
    setPlainToolTip(copy, OrdersT::kCopy);
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setIcon(AppIcons::icon(QStringLiteral("order/copy"), AppColors::icon));
    copy->setIconSize(QSize(18, 18));
    copy->setFixedSize(32, 32);
    QPointer<QFrame> guard(box);
    // The strings are captured by value, as the order they came from may be gone by the time of a
    // click. The box is the context object, so the connection ends with it.
    QObject::connect(copy, &QToolButton::clicked, box, [guard, value, copied] {
        QGuiApplication::clipboard()->setText(value);
        // The clipboard is already written at this point; only the message needs a living box to
        // appear in.
        if (!guard)
            return;
        SnackBarOptions options;
        options.icon = AppIcons::icon(QStringLiteral("order/copy"), QColor(Qt::white));
        MySnackBar(guard).show(copied, options);
    });
    row->addWidget(copy);
}

} // namespace

// Returns the section's inner column with the heading already in it, so whatever the caller adds
// goes below. An empty objectName gets a numbered one, as the frame's sheet needs an id.
QVBoxLayout *detailsSection(QBoxLayout *into, const QString &title, const QString &icon, const QString &objectName)
{
    QFrame *box = frame(objectName.isEmpty() ? anonymous("order-section-") : objectName, AppColors::card, AppColors::border, 16);
    into->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    column->addLayout(head);
    auto *iconBox = new QLabel;
    iconBox->setFixedSize(20, 20);
    iconBox->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(AppColors::brand), 20, 2.0));
    head->addWidget(iconBox);
    QLabel *heading = orderText(title, 14, QFont::DemiBold, AppColors::textPrimary, true);
    head->addWidget(heading, 1);
    return column;
}

// An empty message leaves a card with the title alone. The card's own name is numbered, but the
// title and message labels have the same names in every card, so look them up within one card.
void noticeCard(QBoxLayout *into, const QString &icon, const QString &title, const QString &message)
{
    const QString name = anonymous("order-notice-");
    auto *box = new QFrame;
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                           .arg(name, cssColour(AppColors::brand, 0.06), cssColour(AppColors::brand, 0.16)));
    into->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *iconBox = new QLabel;
    iconBox->setFixedSize(20, 20);
    iconBox->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(AppColors::brand), 20, 2.0));
    row->addWidget(iconBox, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    row->addLayout(column, 1);
    QLabel *heading = orderText(title, 13, QFont::DemiBold, AppColors::textPrimary, true);
    heading->setObjectName(QStringLiteral("notice-title"));
    column->addWidget(heading);
    if (!message.isEmpty()) {
        QLabel *text = orderText(message, 12, QFont::Normal, AppColors::description, true);
        text->setObjectName(QStringLiteral("notice-message"));
        column->addWidget(text);
    }
}

void orderMeta(QBoxLayout *into, const OrderSummary &order)
{
    const bool pickup = order.deliveryMethod == DeliveryMethod::inPersonPickup;
    // Pickup wins over the platform flag: an order marked both ways counts as not delivered by the
    // platform and so still gets its payment tile. A store delivery without a discount shows type,
    // owner, fee and payment; a platform delivery shows type and owner; a pickup shows type and
    // payment.
    const bool byPlatform = order.isDeliveryByPlatform && !pickup;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("order-meta"));
    into->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *grid = new MetaGrid;
    column->addWidget(grid);
    QString method;
    // There is no default branch, so a compiler can warn when a delivery method is added; until it
    // has a case here, its tile would have an empty value.
    switch (order.deliveryMethod) {
    case DeliveryMethod::delivery:
        method = OrdersT::kByCourier;
        break;
    case DeliveryMethod::inPersonPickup:
        method = OrdersT::kPickup;
        break;
    case DeliveryMethod::preOrder:
        method = OrdersT::kPreOrder;
        break;
    case DeliveryMethod::unknown:
        method = OrdersT::kUnknownMethod;
        break;
    }
    metaTile(grid, QStringLiteral("order-meta-delivery-type"), QStringLiteral("order/truck"), OrdersT::kDeliveryType, method,
                      OrderPalette::tileBlue);
    if (!pickup)
        metaTile(grid, QStringLiteral("order-meta-delivery-owner"),
                          byPlatform ? QStringLiteral("order/hub") : QStringLiteral("storefront"), OrdersT::kDeliveredBy,
                          byPlatform ? OrdersT::kPlatform : OrdersT::kStore, OrderPalette::tileIndigo);
    if (order.totalDiscount >= 1)
        metaTile(grid, QStringLiteral("order-meta-discount"), QStringLiteral("order/sell"), OrdersT::kDiscount,
                          formatToman(order.totalDiscount), OrderPalette::tileAmber);
    // The fee is shown only where the store itself delivers. A price of 0 is written as free
    // rather than as a zero amount.
    if (!byPlatform && !pickup)
        metaTile(grid, QStringLiteral("order-meta-delivery-fee"), QStringLiteral("order/scooter"), OrdersT::kDeliveryFee,
                          order.deliveryPrice == 0 ? OrdersT::kFree : formatToman(order.deliveryPrice), OrderPalette::tileGreen);
    if (!byPlatform) {
        // Wallet payments count as paid online. A method that is none of the three tested keeps
        // the unknown text, and the tile is green for everything but cash on delivery.
        QString payment = OrdersT::kUnknown;
        if (order.paymentMethod == PaymentMethod::online || order.paymentMethod == PaymentMethod::wallet)
            payment = OrdersT::kOnline;
        else if (order.paymentMethod == PaymentMethod::cod)
            payment = OrdersT::kCashOnDelivery;
        metaTile(grid, QStringLiteral("order-meta-payment"), QStringLiteral("order/wallet"), OrdersT::kPaymentStatus, payment,
                          order.paymentMethod == PaymentMethod::cod ? OrderPalette::tileAmber : OrderPalette::freeGreen);
    }
    // A note of blanks alone gets no box, but a real one is shown untrimmed, with its own spaces
    // and line breaks.
    if (order.description && !order.description->trimmed().isEmpty()) {
        auto *note = new QFrame;
        note->setObjectName(QStringLiteral("order-meta-note"));
        note->setStyleSheet(QStringLiteral("QFrame#order-meta-note { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(cssColour(OrderPalette::noteFill), cssColour(OrderPalette::noteBorder)));
        column->addWidget(note);
        auto *row = new QHBoxLayout(note);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(8);
        auto *icon = new QLabel;
        icon->setFixedSize(18, 18);
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("order/note"), QColor::fromRgba(OrderPalette::tileAmber), 18, 2.0));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel *text = orderText(*order.description, 13, QFont::Normal, AppColors::textPrimary, true);
        text->setObjectName(QStringLiteral("order-meta-note-text"));
        row->addWidget(text, 1);
    }
}

// Returns the list so that the caller can work with it further, or null when there are no products
// and a placeholder stands in its place; callers must check. The list belongs to the box and must
// not be deleted separately.
OrderProductList *orderProducts(QBoxLayout *into, const QList<OrderProduct> &products)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("order-products"));
    into->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (products.isEmpty()) {
        QFrame *empty = frame(QStringLiteral("order-products-empty"), AppColors::labelFill, AppColors::border, 12);
        column->addWidget(empty);
        auto *l = new QVBoxLayout(empty);
        l->setContentsMargins(12, 16, 12, 16);
        QLabel *text = orderText(OrdersT::kNoProducts, 12, QFont::Normal, AppColors::description);
        text->setAlignment(Qt::AlignCenter);
        l->addWidget(text);
        return nullptr;
    }
    auto *list = new OrderProductList(products, box);
    column->addWidget(list);
    return list;
}

void orderExtras(QBoxLayout *into, const QList<OrderExtra> &extras)
{
    // Returns before the frame is made, so an order without extras leaves no empty box behind.
    if (extras.isEmpty())
        return;
    QFrame *box = frame(QStringLiteral("order-extras"), AppColors::card, AppColors::border, 12);
    into->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(0);
    for (int i = 0; i < extras.size(); ++i) {
        const OrderExtra &extra = extras[i];
        auto *line = new QWidget;
        // The lines repeat, so they carry a role property to be found by instead of a unique
        // object name.
        line->setProperty("role", QStringLiteral("order-extra"));
        column->addWidget(line);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 8, 0, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        row->addLayout(texts, 1);
        auto *title = new QHBoxLayout;
        title->setSpacing(6);
        texts->addLayout(title);
        title->addWidget(orderText(OrdersT::kExtraItem, 11, QFont::Normal, AppColors::description));
        title->addWidget(orderText(extra.name, 13, QFont::Medium, AppColors::textPrimary), 1);
        // An extra without a price shows its name and quantity only. Otherwise the amount is for
        // the whole line, not for one piece: a price of 15000 and a quantity of 3 give 45000.
        if (extra.price != 0) {
            auto *sub = new QHBoxLayout;
            sub->setSpacing(6);
            texts->addLayout(sub);
            // Unlike the details' other amounts, an extra's is written as the fa_IR locale writes a
            // number: Persian digits grouped with U+066C.
            QLabel *amount = orderText(formatGrouped(saturatingMultiply(extra.price, extra.quantity), DigitSet::persian), 12,
                                       QFont::Normal, AppColors::description);
            amount->setObjectName(QStringLiteral("order-extra-amount"));
            sub->addWidget(amount);
            sub->addWidget(new LableWidget(OrdersT::kToman));
            sub->addStretch(1);
        }
        QLabel *quantity = orderText(QString::number(extra.quantity), 16, QFont::DemiBold, AppColors::textPrimary);
        quantity->setObjectName(QStringLiteral("order-extra-quantity"));
        row->addWidget(quantity);
        // Rules go between lines and not after the last: three extras get two rules.
        if (i + 1 < extras.size()) {
            auto *rule = new QWidget;
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(AppColors::divider)));
            column->addWidget(rule);
        }
    }
}

// The name field is added even when the name is empty, while phone and address appear only when
// they hold more than blanks.
void customerDetails(QBoxLayout *into, const OrderSummary &order)
{
    auto *box = new QWidget;
    into->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    copyableValue(column, QStringLiteral("copy-customer-name"), OrdersT::kCustomerName, QStringLiteral("order/person"),
                  order.customer.name, OrdersT::kNameCopied, false, false, true);
    // The phone is shown only when the store brings the order itself. A platform delivery or a
    // pickup hides it even if the order carries one, while the address does not depend on this.
    const bool storeDelivers = !order.isDeliveryByPlatform && order.deliveryMethod != DeliveryMethod::inPersonPickup;
    if (storeDelivers && !order.customer.phone.trimmed().isEmpty())
        copyableValue(column, QStringLiteral("copy-customer-phone"), OrdersT::kCustomerPhone, QStringLiteral("order/phone"),
                      order.customer.phone, OrdersT::kPhoneCopied, true, true, false);
    if (!order.address.text.trimmed().isEmpty())
        copyableValue(column, QStringLiteral("copy-customer-address"), OrdersT::kCustomerAddress, QStringLiteral("location_on"),
                      order.address.text, OrdersT::kAddressCopied, true, false, false);
}

// Gives the description, the discount, or both joined by the bullet. With neither, the list is
// empty and so is the returned text, which the caller can test for.
QString autoCouponText(const OrderAutoCoupon &coupon)
{
    QStringList parts;
    if (coupon.description && !coupon.description->isEmpty())
        parts << *coupon.description;
    if (coupon.discountAmount > 0)
        parts << formatGrouped(coupon.discountAmount) + OrdersT::kDiscountSuffix;
    return parts.join(OrdersT::kBullet);
}

// Names a single benefit, the first that applies in the order discount, free shipping, gifts: a
// promotion with a discount of 5000 and a gift mentions only the discount. With none of them a
// general text is used, so the result is never left without a benefit part.
QString promotionText(const OrderPromotion &promotion)
{
    QString benefit;
    if (promotion.discountAmount >= 1) {
        benefit = formatGrouped(promotion.discountAmount) + OrdersT::kDiscountSuffix;
    } else if (promotion.shippingDiscount >= 1) {
        benefit = OrdersT::kFreeShipping;
    } else if (!promotion.giftItems.isEmpty()) {
        QStringList gifts;
        // Each gift is written as its quantity, a space, its name and the suffix, and several are
        // joined by the gift separator.
        for (const OrderPromotionGift &gift : promotion.giftItems)
            gifts << QString::number(gift.quantity) + QLatin1Char(' ') + gift.name + OrdersT::kGiftSuffix;
        benefit = gifts.join(OrdersT::kGiftSeparator);
    } else {
        benefit = OrdersT::kAppliedToOrder;
    }
    // Only the exact, case-sensitive value "platform" is credited to the platform; any other
    // funding source, an empty one included, reads as paid by the store.
    return benefit + OrdersT::kBullet + (promotion.fundingSource == QLatin1String("platform") ? OrdersT::kPaidByPlatform : OrdersT::kPaidByStore);
}

} // namespace velmora
