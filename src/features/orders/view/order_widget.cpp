#include "features/orders/view/order_widget.h"

#include "core/utils/money.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/text_limits.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace OrdersT = orders_view_texts;

// The running number on a brand tint, with the unseen dot on its top corner.
class NumberBubble final : public QWidget {
public:
    NumberBubble(int size, int dot, bool bold, QWidget *parent)
        : QWidget(parent)
        , _size(size)
        , _dot(dot)
        , _bold(bold)
    {
        setFixedSize(size + dot / 2 + 2, size + dot / 2 + 2);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(int number, bool seen)
    {
        if (number == _number && seen == _seen)
            return;
        _number = number;
        _seen = seen;
        update();
    }
    [[nodiscard]] bool showsDot() const { return !_seen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, height() - _size, _size, _size);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(AppColors::brand, 0.10));
        p.drawRoundedRect(box, _size * 0.3, _size * 0.3);
        QFont f = font();
        f.setPixelSize(_size * 0.36);
        f.setWeight(_bold ? QFont::Bold : QFont::DemiBold);
        p.setFont(f);
        p.setPen(QColor::fromRgba(AppColors::brand));
        p.drawText(box, Qt::AlignCenter, QString::number(_number));
        if (!_seen) {
            // The corner at the top, on the side the text starts from.
            const qreal x = layoutDirection() == Qt::RightToLeft ? _size - _dot / 2.0 : -_dot / 2.0;
            const QRectF dot(std::max<qreal>(0, std::min<qreal>(x, width() - _dot - 1)), 1, _dot, _dot);
            p.setPen(QPen(QColor::fromRgba(AppColors::card), 2));
            p.setBrush(QColor::fromRgba(OrderPalette::unseenDot));
            p.drawEllipse(dot);
        }
    }

private:
    int _size;
    int _dot;
    bool _bold;
    int _number = -1;
    bool _seen = true;
};

namespace {

// One line cut with an ellipsis when the column is too narrow for it, or, for a figure
// that must be read whole (an amount, a time), one line that asks the row for its full
// width.
class OrderElidedLabel final : public QLabel {
public:
    OrderElidedLabel(int wholeUpTo, QWidget *parent)
        : QLabel(parent)
        , _wholeUpTo(wholeUpTo)
    {
    }
    [[nodiscard]] QSize sizeHint() const override { return {_textWidth(), QLabel::sizeHint().height()}; }
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        return {std::max(10, std::min(_textWidth(), _wholeUpTo)), QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shown);
    }

private:
    [[nodiscard]] int _textWidth() const
    {
        const QMargins m = contentsMargins();
        return fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 1;
    }
    int _wholeUpTo;
};

// The identity block: its full width when the card has room, and only what its lines need
// when the figures beside it need the room.
class OrderIdentityBox final : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int kPreferredWidth = 260;
    [[nodiscard]] QSize sizeHint() const override
    {
        return {std::max(kPreferredWidth, minimumSizeHint().width()), QWidget::sizeHint().height()};
    }
};

// Plain text at a pixel size and weight.
template <typename Label>
Label *plainLabel(Label *label, int pixelSize, int weight)
{
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    return label;
}

// `wholeUpTo`: the value is cut only beyond this width (0: whenever the column is narrow).
QLabel *elided(QWidget *parent, int pixelSize, int weight, QRgb colour, int wholeUpTo = 0)
{
    auto *label = plainLabel(new OrderElidedLabel(wholeUpTo, parent), pixelSize, weight);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(pal);
    return label;
}

// The card's texts in the colours its sheet gives each tone, read when the sheet is made (so
// that they follow the theme).
enum class CardTone { description, brand, primary };
constexpr CardTone kCardTones[] = {CardTone::description, CardTone::brand, CardTone::primary};

QLatin1String toneName(CardTone tone)
{
    switch (tone) {
    case CardTone::description: return QLatin1String("description");
    case CardTone::brand: return QLatin1String("brand");
    case CardTone::primary: break;
    }
    return QLatin1String("primary");
}

QRgb toneColour(CardTone tone)
{
    switch (tone) {
    case CardTone::description: return AppColors::description;
    case CardTone::brand: return AppColors::brand;
    case CardTone::primary: break;
    }
    return AppColors::textPrimary;
}

QLabel *cardText(QWidget *parent, const QString &text, int pixelSize, int weight, CardTone tone)
{
    auto *label = plainLabel(new PlainLabel(text, parent), pixelSize, weight);
    label->setProperty("orderTone", QString(toneName(tone)));
    return label;
}

QLabel *badge(QWidget *parent, const QString &text, const QString &objectName)
{
    auto *label = plainLabel(new QLabel(text, parent), 11, QFont::DemiBold);
    label->setObjectName(objectName);
    return label;
}

// The card's one sheet: its badges, texts, button and the status pill in each status's
// colour, chosen by the pill's "status" property.
QString cardSheet()
{
    QString css = QStringLiteral(
                      "QLabel#phone-order-badge { color: %1; background: %2; border-radius: 9px; padding: 1px 8px; }\n"
                      "QLabel#new-order-badge { color: %3; background: %4; border-radius: 9px; padding: 1px 8px; }\n"
                      "QPushButton#order-details-button { background: %5; color: %6; border: none; border-radius: 12px;"
                      " font-weight: 600; }\n"
                      "QPushButton#order-details-button:hover { background: %7; }\n")
                      .arg(cssColour(AppColors::brand), cssColour(AppColors::brand, 0.075),
                           cssColour(OrderPalette::unseenDot), cssColour(OrderPalette::newBadgeFill), cssColour(AppColors::surface),
                           cssColour(AppColors::textPrimary), cssColour(AppColors::border));
    for (CardTone tone : kCardTones)
        css += QStringLiteral("QLabel[orderTone=\"%1\"] { color: %2; }\n").arg(toneName(tone), cssColour(toneColour(tone)));
    for (OrderStatus status : kOrderStatuses) {
        const QRgb colour = orderStatusVisual(status).colour;
        css += QStringLiteral("QLabel#order-status-badge[status=\"%1\"] { color: %2; font-weight: 600; }\n"
                              "QFrame#order-status-pill[status=\"%1\"] { background: %3; border-radius: 14px; }\n")
                   .arg(int(status))
                   .arg(cssColour(colour), cssColour(colour, 0.09));
    }
    return css;
}

// The thin line between two figures, with room on both sides; drawn, not styled: a card
// has four and a card is made for every row that comes into view.
class CardDivider final : public QWidget {
public:
    static constexpr int kSideRoom = 10;
    explicit CardDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(2 * kSideRoom + 1, 38);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(kSideRoom, 0, 1, height()), QColor::fromRgba(OrderPalette::seenBorder));
    }
};

void addCardDivider(QBoxLayout *row, QWidget *parent)
{
    row->addWidget(new CardDivider(parent));
}

// A caption over its figure; gives the figure's label. Each part is made under the widget
// that holds it: with the program's style sheet, a widget moved into a card styles its whole
// subtree again.
QLabel *addFact(QBoxLayout *row, QWidget *parent, const QString &caption, const QString &objectName, int weight, int wholeUpTo)
{
    auto *box = new QWidget(parent);
    row->addWidget(box, 1);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(cardText(box, caption, 11, QFont::Normal, CardTone::description));
    QLabel *value = elided(box, 13, weight, AppColors::textPrimary, wholeUpTo);
    value->setObjectName(objectName);
    column->addWidget(value);
    return value;
}

} // namespace

OrderWidget::OrderWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Before any part: each is made under the sheet it keeps.
    setThemedStyleSheet(this, cardSheet);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 10, 14, 10);
    stack->setSpacing(0);

    // Wide form.
    _wideBox = new QWidget(this);
    stack->addWidget(_wideBox);
    _wideRow = new QHBoxLayout(_wideBox);
    _wideRow->setContentsMargins(0, 0, 0, 0);
    _wideRow->setSpacing(0);
    auto *identity = new OrderIdentityBox(_wideBox);
    identity->setObjectName(QStringLiteral("order-identity"));
    identity->setMaximumWidth(OrderIdentityBox::kPreferredWidth);
    _wideRow->addWidget(identity);
    auto *idRow = new QHBoxLayout(identity);
    idRow->setContentsMargins(0, 0, 0, 0);
    idRow->setSpacing(10);
    _wideBubble = new NumberBubble(46, 11, false, identity);
    idRow->addWidget(_wideBubble);
    auto *idColumn = new QVBoxLayout;
    idColumn->setSpacing(4);
    idRow->addLayout(idColumn, 1);
    _wideName = elided(identity, 14, QFont::DemiBold, AppColors::textPrimary);
    _wideName->setObjectName(QStringLiteral("order-customer-name"));
    idColumn->addWidget(_wideName);
    _secondLine = new QWidget(identity);
    idColumn->addWidget(_secondLine);
    auto *second = new QHBoxLayout(_secondLine);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(6);
    _numberText = cardText(_secondLine, QString(), 11, QFont::Normal, CardTone::description);
    _numberText->setObjectName(QStringLiteral("order-number-text"));
    second->addWidget(_numberText);
    _phoneBadge = badge(_secondLine, OrdersT::kPhoneOrderBadge, QStringLiteral("phone-order-badge"));
    second->addWidget(_phoneBadge);
    _newBadge = badge(_secondLine, OrdersT::kNewBadge, QStringLiteral("new-order-badge"));
    second->addWidget(_newBadge);
    second->addStretch(1);
    addCardDivider(_wideRow, _wideBox);
    // The amount and the times are never cut; the delivery text only when it is a long
    // courier's name, not one of the fixed texts.
    static constexpr int kWhole = QWIDGETSIZE_MAX;
    _amountFact = addFact(_wideRow, _wideBox, OrdersT::kAmount, QStringLiteral("order-amount"), QFont::Bold, kWhole);
    addCardDivider(_wideRow, _wideBox);
    _deliveryFact = addFact(_wideRow, _wideBox, OrdersT::kDelivery, QStringLiteral("order-delivery"), QFont::Medium, 110);
    addCardDivider(_wideRow, _wideBox);
    _preparationFact =
        addFact(_wideRow, _wideBox, OrdersT::kPreparation, QStringLiteral("order-preparation"), QFont::Medium, kWhole);
    addCardDivider(_wideRow, _wideBox);
    _placedFact = addFact(_wideRow, _wideBox, OrdersT::kPlacedAt, QStringLiteral("order-placed-at"), QFont::Medium, kWhole);
    _wideRow->addSpacing(10);
    // The status badge: its icon and label in the status colour on a tint of it.
    _statusBadge = new QFrame(_wideBox);
    _statusBadge->setObjectName(QStringLiteral("order-status-pill"));
    _statusBadge->setFixedHeight(32);
    _wideRow->addWidget(_statusBadge, 0, Qt::AlignVCenter);
    auto *badgeRow = new QHBoxLayout(_statusBadge);
    badgeRow->setContentsMargins(10, 0, 12, 0);
    badgeRow->setSpacing(6);
    _statusIcon = new QLabel(_statusBadge);
    _statusIcon->setFixedSize(16, 16);
    badgeRow->addWidget(_statusIcon);
    _status = new QLabel(_statusBadge);
    _status->setObjectName(QStringLiteral("order-status-badge"));
    _status->setTextFormat(Qt::PlainText);
    badgeRow->addWidget(_status);
    _wideRow->addSpacing(12);

    // Narrow form.
    _narrowBox = new QWidget(this);
    stack->addWidget(_narrowBox);
    _narrowRow = new QHBoxLayout(_narrowBox);
    _narrowRow->setContentsMargins(0, 0, 0, 0);
    _narrowRow->setSpacing(10);
    auto *mobile = new QWidget(_narrowBox);
    mobile->setObjectName(QStringLiteral("mobile-order-identity"));
    _narrowRow->addWidget(mobile, 1);
    auto *mRow = new QHBoxLayout(mobile);
    mRow->setContentsMargins(0, 0, 0, 0);
    mRow->setSpacing(10);
    _narrowBubble = new NumberBubble(40, 10, true, mobile);
    mRow->addWidget(_narrowBubble);
    auto *mColumn = new QVBoxLayout;
    mColumn->setSpacing(3);
    mRow->addLayout(mColumn, 1);
    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(6);
    mColumn->addLayout(firstLine);
    _narrowName = elided(mobile, 13, QFont::DemiBold, AppColors::textPrimary);
    _narrowName->setObjectName(QStringLiteral("mobile-order-name"));
    firstLine->addWidget(_narrowName);
    _narrowReceipt = cardText(mobile, QString(), 11, QFont::Normal, CardTone::brand);
    _narrowReceipt->setObjectName(QStringLiteral("mobile-order-receipt"));
    firstLine->addWidget(_narrowReceipt);
    firstLine->addStretch(1);
    _narrowDelivery = elided(mobile, 11, QFont::Normal, AppColors::description);
    _narrowDelivery->setObjectName(QStringLiteral("mobile-order-delivery"));
    mColumn->addWidget(_narrowDelivery);
    _narrowAmount = cardText(_narrowBox, QString(), 12, QFont::Bold, CardTone::primary);
    _narrowAmount->setObjectName(QStringLiteral("mobile-order-amount"));
    _narrowAmount->setAlignment(Qt::AlignCenter);
    _narrowRow->addWidget(_narrowAmount);

    _details = new QPushButton(OrdersT::kDetails, _narrowBox);
    _details->setObjectName(QStringLiteral("order-details-button"));
    _details->setCursor(Qt::PointingHandCursor);
    _details->setMinimumHeight(46);
    connect(_details, &QPushButton::clicked, this, &OrderWidget::detailsRequested);

    _wide = true; // so that the first width applies the narrow form's steps too
    _applyWidth(0);
}

bool OrderWidget::treatAsSeen(const OrderSummary &order, OrderFilterType filterType)
{
    return filterType == OrderFilterType::history || order.isSeen();
}

OrderSummary OrderWidget::shownPart(const OrderSummary &order)
{
    OrderSummary part = order;
    part.products = {};
    part.details = {};
    part.extras = {};
    part.autoCoupons.reset();
    part.promotions = {};
    return part;
}

void OrderWidget::setOrder(const OrderSummary &order, int number, OrderFilterType filterType, bool seen)
{
    _order = shownPart(order);
    _number = number;
    _filterType = filterType;
    _seen = seen;
    setObjectName(QStringLiteral("order-card-") + order.id);
    _refresh();
}

void OrderWidget::setSeen(bool seen)
{
    if (seen == _seen)
        return;
    _seen = seen;
    _refresh();
}

void OrderWidget::_refresh()
{
    const bool phone = _order.source == QLatin1String("phone");
    const bool numbered = hasOrderNumber(_order);
    const QString number = numbered ? QString::number(*_order.orderNumber) : QString();

    _wideBubble->set(_number, _seen);
    // The name is cut to its line on every paint: only as much of it as a line shows.
    const QString name = boundedText(_order.customer.name, kLineTextBound);
    _wideName->setText(name);
    _numberText->setVisible(numbered);
    _numberText->setText(numbered ? (phone ? OrdersT::kReceiptPrefix : OrdersT::kOrderNumberPrefix) + number : QString());
    _phoneBadge->setVisible(phone);
    _newBadge->setVisible(!_seen);
    _secondLine->setVisible(_order.orderNumber.has_value() || phone || !_seen);
    _amountFact->setText(formatToman(_order.totalPrice));
    const QString delivery = orderDeliveryLabel(_order);
    _deliveryFact->setText(delivery);
    _preparationFact->setText(orderPreparationLabel(_order));
    _placedFact->setText(orderTimeOnly(_order.createdAt));
    // Restyled only when the look changes, not for every row shown.
    const QString status = QString::number(int(_order.status));
    if (_status->property("status").toString() != status) {
        const OrderStatusVisual visual = orderStatusVisual(_order.status);
        _status->setText(visual.label);
        for (QWidget *part : {static_cast<QWidget *>(_status), static_cast<QWidget *>(_statusBadge)}) {
            part->setProperty("status", status);
            repolish(part);
        }
        _statusIcon->setPixmap(AppIcons::pixmap(visual.icon, QColor::fromRgba(visual.colour), 16, 2.0));
    }

    _narrowBubble->set(_number, _seen);
    _narrowName->setText(name);
    _narrowReceipt->setVisible(phone && numbered);
    _narrowReceipt->setText(phone && numbered ? OrdersT::kReceiptPrefix + number : QString());
    const bool ownLabel = _order.isDeliveryByPlatform || _order.deliveryMethod == DeliveryMethod::inPersonPickup;
    _narrowDelivery->setText(ownLabel ? delivery : OrdersT::kStoreCourier);
    _narrowAmount->setText(formatToman(_order.totalPrice));
    _fitNarrowAmount();
    update();
}

void OrderWidget::_applyWidth(int width)
{
    const bool wide = width >= kWideFrom;
    // Narrow cards step their amount box and button down; a wide card below 1100 px gives
    // the button's spare width to the figures.
    const int step = wide ? (width >= 1100 ? 0 : 1) : width >= 420 ? 0 : width >= 360 ? 1 : 2;
    if (wide == _wide && step == _widthStep)
        return;
    _wide = wide;
    _widthStep = step;
    _wideBox->setVisible(wide);
    _narrowBox->setVisible(!wide);
    if (wide) {
        static constexpr int buttonWidths[] = {180, 132};
        _wideRow->addWidget(_details);
        _details->setFixedSize(buttonWidths[step], 46);
    } else {
        static constexpr int buttonWidths[] = {96, 76, 68};
        _narrowRow->addWidget(_details);
        _details->setFixedSize(buttonWidths[step], 46);
    }
    _fitNarrowAmount();
}

void OrderWidget::_fitNarrowAmount()
{
    // The amount is never cut: a box too small for it grows and the name beside it gives way.
    static constexpr int amountWidths[] = {104, 86, 72};
    if (_wide || _widthStep < 0)
        return;
    const int needed = _narrowAmount->fontMetrics().horizontalAdvance(_narrowAmount->text()) + 2;
    _narrowAmount->setFixedWidth(std::max(amountWidths[_widthStep], needed));
}

void OrderWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyWidth(width());
}

void OrderWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = _seen ? 1.0 : 1.3;
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(QColor::fromRgba(_seen ? OrderPalette::seenBorder : OrderPalette::unseenBorder), pen));
    p.setBrush(QColor::fromRgba(AppColors::card));
    p.drawRoundedRect(box, 16, 16);
}

} // namespace velmora
