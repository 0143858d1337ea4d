#include "features/orders/view/order_details_surface.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/utils/money.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/domain/order_printing.h"
#include "features/orders/view/order_details_sections.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/orders/view/reject_order_bottom_sheet.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/network_image.h"

#include <QCheckBox>
#include <QEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace OrdersT = orders_view_texts;

namespace {

QString buttonSheet(QRgb fill, QRgb text, QRgb border, double fillOpacity = 1.0)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                          " font-weight: 600; padding: 0 14px; }"
                          "QPushButton:disabled { background: %4; color: %5; border: 1px solid %4; }")
        .arg(cssColour(fill, fillOpacity), cssColour(text), cssColour(border), cssColour(AppColors::surface),
             cssColour(AppColors::disabledText));
}

// A footer button's label, with a small spinner before it while its kind of action runs.
// The spinner takes the button's text colour: the label's own on an enabled button, the
// disabled text's on the light fill of a waiting one.
class ActionButton final : public QPushButton {
public:
    ActionButton(const QString &key, const QString &label, QRgb spinner)
        : QPushButton(label)
        , _spinnerColour(QColor::fromRgba(spinner))
        , _spinner(new CircularProgress(17, 2.0, _spinnerColour, this))
    {
        setObjectName(key);
        setMinimumHeight(48);
        setCursor(Qt::PointingHandCursor);
        _spinner->setObjectName(key + QStringLiteral("-spinner"));
        _spinner->hide();
    }
    void setLoading(bool loading)
    {
        _followEnabled();
        _spinner->setVisible(loading);
        setText(loading ? QStringLiteral("      ") + _label() : _label());
        placeSpinner();
    }
    [[nodiscard]] bool isLoading() const { return _spinner->isVisible(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        placeSpinner();
    }
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange)
            _followEnabled();
    }

private:
    void _followEnabled()
    {
        _spinner->setColour(isEnabled() ? _spinnerColour : QColor::fromRgba(AppColors::disabledText));
    }
    QString _label() const { return text().trimmed(); }
    void placeSpinner()
    {
        const int textWidth = fontMetrics().horizontalAdvance(text().trimmed());
        const int x = layoutDirection() == Qt::RightToLeft ? (width() + textWidth) / 2 - 6 : (width() - textWidth) / 2 - 23;
        _spinner->move(std::clamp(x, 0, std::max(0, width() - 17)), (height() - 17) / 2);
    }
    QColor _spinnerColour;
    CircularProgress *_spinner;
};

// A button with its icon just before its label, the two centred together (a style sheet's
// padding would put a right-to-left button's icon in the middle and its label at the edge).
QPushButton *iconLabelButton(const QString &key, const QString &icon, QRgb colour, const QString &label)
{
    auto *button = new QPushButton;
    button->setObjectName(key);
    button->setAccessibleName(label);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto *glyph = new QLabel;
    glyph->setObjectName(key + QStringLiteral("-icon"));
    glyph->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(colour), 20, 2.0));
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
    auto *text = new QLabel(label);
    text->setObjectName(key + QStringLiteral("-label"));
    text->setTextFormat(Qt::PlainText);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; background: transparent; }"
                                       "QLabel:disabled { color: %2; }")
                            .arg(cssColour(colour), cssColour(AppColors::disabledText)));
    row->addWidget(text);
    row->addStretch(1);
    return button;
}

QPixmap scooterPlaceholder()
{
    QPixmap pm(112, 112);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(AppColors::placeholder));
    p.drawRoundedRect(QRectF(0, 0, 56, 56), 14, 14);
    p.drawPixmap(QPointF(16, 16), AppIcons::pixmap(QStringLiteral("order/scooter"), QColor::fromRgba(AppColors::icon), 24, 2.0));
    return pm;
}

} // namespace

// The sticky action footer: minutes, confirm, confirm and print, reject; or print and PDF
// once the order no longer waits for a decision. Every button waits while any confirm or
// reject of the holder runs.
class OrderDetailsFooter final : public QFrame {
public:
    OrderDetailsFooter(OrdersCubit &cubit, OrderDetailsShell *shell, const OrderDetailsOptions &options)
        : _cubit(&cubit)
        , _shell(shell)
        , _options(options)
    {
        setObjectName(QStringLiteral("order-sticky-actions"));
        MySnackBar::keepClear(this);
        setStyleSheet(QStringLiteral("QFrame#order-sticky-actions { background: %1; border-top: 1px solid %2; }")
                          .arg(cssColour(AppColors::card), cssColour(AppColors::border)));
        _column = new QVBoxLayout(this);
        _column->setContentsMargins(16, 12, 16, 14);
        _column->setSpacing(10);
        connect(&cubit, &CubitBase::changed, this, [this] { refreshBusy(); });
    }

    void rebuild()
    {
        while (QLayoutItem *item = _column->takeAt(0)) {
            if (QLayout *l = item->layout()) {
                deleteLayout(l); // the item is the layout
                continue;
            }
            // Later, not now: the pressed button may be among them.
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        _chips.clear();
        _confirm = _confirmPrint = _reject = nullptr;
        _print = nullptr;
        _pdf = nullptr;
        const OrderSummary &order = _shell->order();
        const bool canAct = _shell->canAct();
        if (canAct) {
            if (!order.isDeliveryByPlatform) {
                auto *chips = new QWidget;
                chips->setObjectName(QStringLiteral("preparation-time-picker"));
                auto *row = new QHBoxLayout(chips);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(8);
                row->addStretch(1);
                for (int minutes : kPreparationChoices) {
                    auto *chip = new QPushButton(QString::number(minutes) + OrdersT::kMinutesSuffix);
                    chip->setObjectName(QStringLiteral("minutes-chip-") + QString::number(minutes));
                    chip->setCheckable(true);
                    chip->setCursor(Qt::PointingHandCursor);
                    chip->setMinimumHeight(34);
                    chip->setStyleSheet(QStringLiteral(
                                            "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 17px;"
                                            " padding: 0 12px; } QPushButton:checked { background: %4; color: %5;"
                                            " border: 1px solid %5; font-weight: 600; }")
                                            .arg(cssColour(AppColors::card), cssColour(AppColors::textPrimary),
                                                 cssColour(AppColors::border), cssColour(AppColors::brand, 0.10),
                                                 cssColour(AppColors::brand)));
                    connect(chip, &QPushButton::clicked, this, [this, minutes] { _shell->chooseMinutes(minutes); });
                    row->addWidget(chip);
                    _chips.insert(minutes, chip);
                }
                row->addStretch(1);
                _column->addWidget(chips);
            }
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            _confirm = new ActionButton(QStringLiteral("confirm-order-button"), OrdersT::kConfirm, AppColors::onBrand);
            _confirm->setStyleSheet(buttonSheet(AppColors::brand, AppColors::onBrand, AppColors::brand));
            connect(_confirm, &QPushButton::clicked, this, [this] { runAccept(false); });
            row->addWidget(_confirm, 1);
            if (_options.printingAvailable && !_options.autoPrint) {
                _confirmPrint = new ActionButton(QStringLiteral("confirm-print-button"), OrdersT::kConfirmAndPrint, AppColors::brand);
                _confirmPrint->setStyleSheet(buttonSheet(AppColors::card, AppColors::brand, AppColors::brand));
                connect(_confirmPrint, &QPushButton::clicked, this, [this] { runAccept(true); });
                row->addWidget(_confirmPrint, 1);
            }
            _column->addLayout(row);
            _reject = new ActionButton(QStringLiteral("reject-order-button"), OrdersT::kReject, OrderPalette::rejectRed);
            _reject->setStyleSheet(buttonSheet(OrderPalette::rejectRed, OrderPalette::rejectRed, OrderPalette::rejectRed, 0.06));
            connect(_reject, &QPushButton::clicked, this, [this] {
                if (_options.actions.onReject)
                    fireAndForget(_options.actions.onReject(_shell, _shell->order()), QStringLiteral("orders.reject"));
            });
            _column->addWidget(_reject);
        } else if (_options.printingAvailable) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            _print = iconLabelButton(QStringLiteral("print-order-button"), QStringLiteral("print"), AppColors::onBrand, OrdersT::kPrint);
            _print->setMinimumHeight(48);
            _print->setStyleSheet(buttonSheet(AppColors::brand, AppColors::onBrand, AppColors::brand));
            connect(_print, &QPushButton::clicked, this, [this] {
                if (_options.actions.onAcceptAndPrint)
                    fireAndForget(_options.actions.onAcceptAndPrint(_shell, _shell->order(), _shell->minutes()),
                                  QStringLiteral("orders.print"));
            });
            row->addWidget(_print, 1);
            _pdf = new QPushButton(AppIcons::icon(QStringLiteral("order/pdf"), AppColors::brand), QString());
            _pdf->setObjectName(QStringLiteral("pdf-order-button"));
            _pdf->setFixedSize(48, 48);
            _pdf->setIconSize(QSize(24, 24));
            _pdf->setStyleSheet(buttonSheet(AppColors::card, AppColors::brand, AppColors::brand));
            connect(_pdf, &QPushButton::clicked, this, [this] {
                if (_options.actions.onPrintPdf)
                    fireAndForget(_options.actions.onPrintPdf(_shell, _shell->order()), QStringLiteral("orders.pdf"));
            });
            row->addWidget(_pdf);
            _column->addLayout(row);
        }
        setVisible(_column->count() > 0);
        refreshMinutes();
        refreshBusy();
    }

    void refreshMinutes()
    {
        for (auto it = _chips.begin(); it != _chips.end(); ++it)
            it.value()->setChecked(it.key() == _shell->minutes());
    }

    void refreshBusy()
    {
        if (!_cubit)
            return;
        const OrdersState &s = _cubit->state();
        const bool busy = s.isLoadingConfirm || s.isLoadingReject;
        for (QPushButton *b : {static_cast<QPushButton *>(_confirm), static_cast<QPushButton *>(_confirmPrint),
                               static_cast<QPushButton *>(_reject), _print, _pdf})
            if (b)
                b->setEnabled(!busy);
        if (_confirm)
            _confirm->setLoading(s.isLoadingConfirm);
        if (_reject)
            _reject->setLoading(s.isLoadingReject);
    }

private:
    static void deleteLayout(QLayout *layout)
    {
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QLayout *l = item->layout()) {
                deleteLayout(l); // the item is the layout
                continue;
            }
            // Later, not now: the pressed button may be among them.
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        delete layout;
    }

    void runAccept(bool print)
    {
        if (!_shell->validateDescription())
            return;
        const auto &action = print ? _options.actions.onAcceptAndPrint : _options.actions.onAccept;
        if (action)
            fireAndForget(action(_shell, _shell->order(), _shell->minutes()), QStringLiteral("orders.confirm"));
    }

    QPointer<OrdersCubit> _cubit;
    OrderDetailsShell *_shell;
    OrderDetailsOptions _options;
    QVBoxLayout *_column;
    QMap<int, QPushButton *> _chips;
    ActionButton *_confirm = nullptr;
    ActionButton *_confirmPrint = nullptr;
    ActionButton *_reject = nullptr;
    QPushButton *_print = nullptr;
    QPushButton *_pdf = nullptr;
};

// ---- the shell ----

OrderDetailsShell::OrderDetailsShell(OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _order(std::move(order))
    , _options(std::move(options))
{
    setObjectName(QStringLiteral("order-details-content"));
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
    auto *headColumn = new QVBoxLayout(header);
    headColumn->setContentsMargins(18, 14, 18, 14);
    headColumn->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(orderIconTile(QStringLiteral("order/receipt"), AppColors::brand, 40, 22));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(orderText(OrdersT::kDetailsTitle, 16, QFont::Bold, AppColors::textPrimary));
    _label = orderText(QString(), 12, QFont::Normal, AppColors::description);
    _label->setObjectName(QStringLiteral("order-details-label"));
    titles->addWidget(_label);
    top->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("order-details-close"));
    close->setToolTip(OrdersT::kClose);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(40, 40);
    connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    top->addWidget(close, 0, Qt::AlignTop);
    headColumn->addLayout(top);
    auto *values = new QHBoxLayout;
    values->setSpacing(8);
    auto headerValue = [values](const QString &caption, const QString &key) {
        auto *tile = new QFrame;
        tile->setObjectName(key + QStringLiteral("-tile"));
        tile->setStyleSheet(QStringLiteral("QFrame#%1-tile { background: %2; border-radius: 12px; }").arg(key, cssColour(AppColors::surface)));
        auto *c = new QVBoxLayout(tile);
        c->setContentsMargins(10, 8, 10, 8);
        c->setSpacing(2);
        c->addWidget(orderText(caption, 11, QFont::Normal, AppColors::description));
        QLabel *value = orderText(QString(), 13, QFont::Medium, AppColors::textPrimary);
        value->setObjectName(key);
        value->setMinimumWidth(10);
        c->addWidget(value);
        values->addWidget(tile, 1);
        return value;
    };
    _amount = headerValue(OrdersT::kOrderAmount, QStringLiteral("order-details-amount"));
    _items = headerValue(OrdersT::kItemsCount, QStringLiteral("order-details-items"));
    _placed = headerValue(OrdersT::kPlacedAt, QStringLiteral("order-details-placed-at"));
    headColumn->addLayout(values);
    _column->addWidget(header);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("order-details-body"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    styleThinScrollBar(_scroll->verticalScrollBar());
    _column->addWidget(_scroll, 1);

    if (_options.showActions) {
        _footer = new OrderDetailsFooter(cubit, this, _options);
        _column->addWidget(_footer);
    }
    _sync();
    _rebuild();
}

bool OrderDetailsShell::canAct() const
{
    return !_order.sellerConfirmedAt && _order.status != OrderStatus::sent && _order.status != OrderStatus::delivered
           && _order.status != OrderStatus::rejected;
}

void OrderDetailsShell::setOrder(const OrderSummary &order)
{
    const bool resync = order.id != _order.id || order.description != _order.description
                        || order.sellerConfirmedAt != _order.sellerConfirmedAt;
    _order = order;
    if (resync)
        _sync();
    _rebuild();
}

void OrderDetailsShell::_sync()
{
    const auto *end = std::end(kPreparationChoices);
    _minutes = std::find(std::begin(kPreparationChoices), end, int(_order.deliveryTime)) != end ? int(_order.deliveryTime) : 20;
    _descriptionRead = _order.sellerConfirmedAt.has_value();
    _showDescriptionError = false;
}

void OrderDetailsShell::chooseMinutes(int minutes)
{
    _minutes = minutes;
    if (_footer)
        _footer->refreshMinutes();
    if (_preparationValue && !_order.isDeliveryByPlatform)
        _preparationValue->setText(_minutes < 1 ? OrdersT::kUnknown : QString::number(_minutes) + OrdersT::kMinutesSuffix);
}

void OrderDetailsShell::setDescriptionRead(bool read)
{
    _descriptionRead = read;
    if (read)
        _showDescriptionError = false;
    if (_noteCheck && _noteCheck->isChecked() != read)
        _noteCheck->setChecked(read);
    _refreshNoteLook();
}

bool OrderDetailsShell::validateDescription()
{
    if (!_order.description || _order.description->trimmed().isEmpty() || _descriptionRead)
        return true;
    _showDescriptionError = true;
    _refreshNoteLook();
    // Towards the end as it stands at each step: the warning line grows the body meanwhile.
    QScrollBar *bar = _scroll->verticalScrollBar();
    const int start = bar->value();
    auto *animation = new QVariantAnimation(bar);
    animation->setDuration(320);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar, start](const QVariant &v) { bar->setValue(start + int(v.toDouble() * (bar->maximum() - start) + 0.5)); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return false;
}

void OrderDetailsShell::_refreshNoteLook()
{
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

void OrderDetailsShell::_rebuild()
{
    _label->setText(orderDetailsLabel(_order));
    _amount->setText(formatToman(_order.totalPrice));
    _items->setText(QString::number(_order.computedItemsCount()) + OrdersT::kItemsSuffix);
    _placed->setText(_order.createdAt);
    const int scroll = _scroll->verticalScrollBar()->value();
    _noteBox = nullptr;
    _noteWarning = nullptr;
    _noteCheck = nullptr;
    _preparationValue = nullptr;
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater();
    _scroll->setWidget(_buildBody());
    _scroll->verticalScrollBar()->setValue(scroll);
    _refreshNoteLook();
    if (_footer)
        _footer->rebuild();
}

QWidget *OrderDetailsShell::_buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("order-details-sections"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 20);
    column->setSpacing(14);

    // Products beside (from 680 px) or above the information.
    auto *split = new WidthSwitch(680, 14);
    auto *products = new QFrame;
    products->setObjectName(QStringLiteral("modern-order-products-card"));
    products->setStyleSheet(QStringLiteral("QFrame#modern-order-products-card { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                .arg(cssColour(AppColors::card), cssColour(AppColors::border)));
    auto *pColumn = new QVBoxLayout(products);
    pColumn->setContentsMargins(14, 14, 14, 14);
    pColumn->setSpacing(12);
    auto *pHead = new QHBoxLayout;
    pHead->setSpacing(10);
    pHead->addWidget(orderIconTile(QStringLiteral("order/shopping_bag"), AppColors::brand, 36, 20));
    auto *pTitles = new QVBoxLayout;
    pTitles->setSpacing(2);
    pTitles->addWidget(orderText(OrdersT::kOrderItems, 14, QFont::DemiBold, AppColors::textPrimary));
    const QString items = QString::number(_order.computedItemsCount());
    QLabel *countLine = orderText(items + OrdersT::kItemsIn + QString::number(_order.products.size()) + OrdersT::kRowsSuffix, 11,
                                  QFont::Normal, AppColors::description);
    countLine->setObjectName(QStringLiteral("order-products-count-line"));
    pTitles->addWidget(countLine);
    pHead->addLayout(pTitles, 1);
    QLabel *pill = orderText(items + OrdersT::kItemsSuffix, 12, QFont::DemiBold, AppColors::brand);
    pill->setObjectName(QStringLiteral("order-products-count-pill"));
    pill->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px; padding: 3px 10px;").arg(cssColour(AppColors::brand, 0.10)));
    pHead->addWidget(pill);
    pColumn->addLayout(pHead);
    pColumn->addWidget(orderProducts(_order.products));
    pColumn->addStretch(1);
    split->box()->addWidget(products, 11);

    auto *infoColumn = new QWidget;
    auto *iColumn = new QVBoxLayout(infoColumn);
    iColumn->setContentsMargins(0, 0, 0, 0);
    iColumn->setSpacing(14);
    auto *info = new QFrame;
    info->setObjectName(QStringLiteral("modern-order-information-card"));
    info->setStyleSheet(QStringLiteral("QFrame#modern-order-information-card { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(cssColour(AppColors::card), cssColour(AppColors::border)));
    auto *infoBox = new QVBoxLayout(info);
    infoBox->setContentsMargins(14, 14, 14, 14);
    infoBox->setSpacing(12);
    auto *iHead = new QHBoxLayout;
    iHead->setSpacing(10);
    iHead->addWidget(orderIconTile(QStringLiteral("order/person"), AppColors::brand, 36, 20));
    auto *iTitles = new QVBoxLayout;
    iTitles->setSpacing(2);
    iTitles->addWidget(orderText(OrdersT::kInfoTitle, 14, QFont::DemiBold, AppColors::textPrimary));
    iTitles->addWidget(orderText(OrdersT::kInfoSubtitle, 11, QFont::Normal, AppColors::description));
    iHead->addLayout(iTitles, 1);
    infoBox->addLayout(iHead);
    infoBox->addWidget(customerDetails(_order));
    auto *sectionTitle = new QHBoxLayout;
    sectionTitle->setSpacing(8);
    auto *bar = new QWidget;
    bar->setFixedSize(4, 16);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColour(AppColors::brand)));
    sectionTitle->addWidget(bar);
    sectionTitle->addWidget(orderText(OrdersT::kShippingAndPayment, 13, QFont::DemiBold, AppColors::textPrimary), 1);
    infoBox->addLayout(sectionTitle);
    infoBox->addWidget(orderMeta(_order));
    iColumn->addWidget(info);
    if (_order.deliveryMethod == DeliveryMethod::preOrder)
        iColumn->addWidget(noticeCard(QStringLiteral("schedule"), OrdersT::kPreOrderTime, _order.scheduledAtLabel.value_or(OrdersT::kUnknown)));
    iColumn->addStretch(1);
    split->box()->addWidget(infoColumn, 9);
    column->addWidget(split);

    // Preparation.
    auto *prepBox = new QFrame;
    prepBox->setObjectName(_order.isDeliveryByPlatform && _order.deliveryMethod != DeliveryMethod::inPersonPickup
                               ? QStringLiteral("courier-info-card")
                               : QStringLiteral("seller-preparation-time"));
    prepBox->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                               .arg(prepBox->objectName(), cssColour(AppColors::brand, 0.05)));
    auto *prepRow = new QHBoxLayout(prepBox);
    prepRow->setContentsMargins(12, 10, 12, 10);
    prepRow->setSpacing(12);
    // Only an order still waiting for the store's minutes follows the chips; any other shows the minutes it carries.
    const bool followsChips = _options.showActions && canAct() && !_order.isDeliveryByPlatform;
    const int shownMinutes = followsChips ? _minutes : int(_order.deliveryTime);
    if (_order.isDeliveryByPlatform && _order.deliveryMethod != DeliveryMethod::inPersonPickup) {
        auto *avatar = new NetworkImage(scooterPlaceholder(), scooterPlaceholder());
        avatar->setObjectName(QStringLiteral("courier-avatar"));
        avatar->setFixedSize(56, 56);
        const std::optional<QString> photo = _order.courier ? _order.courier->photoUrl : std::nullopt;
        avatar->setUrl(photo && !photo->trimmed().isEmpty() ? std::optional<QString>(photo->trimmed()) : std::nullopt);
        prepRow->addWidget(avatar);
        auto *courier = new QVBoxLayout;
        courier->setSpacing(2);
        if (_order.courier && !_order.courier->name.trimmed().isEmpty()) {
            courier->addWidget(orderText(OrdersT::kPlatformCourier, 11, QFont::Normal, AppColors::description));
            QLabel *name = orderText(_order.courier->name, 14, QFont::Bold, AppColors::textPrimary);
            name->setObjectName(QStringLiteral("courier-name"));
            courier->addWidget(name);
            if (!_order.courier->phone.trimmed().isEmpty()) {
                QLabel *phone = orderText(_order.courier->phone, 12, QFont::Normal, AppColors::textPrimary);
                phone->setObjectName(QStringLiteral("courier-phone"));
                phone->setLayoutDirection(Qt::LeftToRight);
                phone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                courier->addWidget(phone);
            }
        } else {
            QLabel *none = orderText(OrdersT::kCourierNotAssigned, 13, QFont::Medium, AppColors::textPrimary, true);
            none->setObjectName(QStringLiteral("courier-not-assigned"));
            courier->addWidget(none);
        }
        prepRow->addLayout(courier, 1);
    } else {
        prepRow->addWidget(orderIconTile(QStringLiteral("storefront"), AppColors::brand, 40, 22));
        QLabel *text = orderText(OrdersT::kStoreChosenTime, 13, QFont::Medium, AppColors::textPrimary, true);
        text->setObjectName(QStringLiteral("seller-preparation-label"));
        prepRow->addWidget(text, 1);
    }
    _preparationValue = orderText(shownMinutes < 1 ? OrdersT::kUnknown : QString::number(shownMinutes) + OrdersT::kMinutesSuffix, 14,
                                  QFont::Bold, AppColors::textPrimary);
    _preparationValue->setObjectName(QStringLiteral("preparation-time-value"));
    _preparationValue->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 6px 12px;").arg(cssColour(AppColors::card)));
    prepRow->addWidget(_preparationValue);
    column->addWidget(detailsSection(OrdersT::kPreparationSection, QStringLiteral("order/timer"), prepBox, QStringLiteral("order-preparation-card")));

    if (QWidget *extras = orderExtras(_order.extras))
        column->addWidget(detailsSection(OrdersT::kExtras, QStringLiteral("add"), extras, QStringLiteral("order-extras-section")));

    if (_order.autoCoupons)
        for (const OrderAutoCoupon &coupon : *_order.autoCoupons)
            column->addWidget(noticeCard(QStringLiteral("order/sell"), coupon.title, autoCouponText(coupon)));
    for (const OrderPromotion &promotion : _order.promotions)
        column->addWidget(noticeCard(QStringLiteral("order/gift"), promotion.name, promotionText(promotion)));

    if (_options.showActions && canAct() && _order.description && !_order.description->trimmed().isEmpty()) {
        _noteBox = new QFrame;
        _noteBox->setObjectName(QStringLiteral("description-acknowledgement-card"));
        auto *noteColumn = new QVBoxLayout(_noteBox);
        noteColumn->setContentsMargins(12, 10, 12, 10);
        noteColumn->setSpacing(6);
        auto *noteRow = new QHBoxLayout;
        noteRow->setSpacing(10);
        _noteCheck = new QCheckBox;
        _noteCheck->setObjectName(QStringLiteral("description-acknowledgement-check"));
        _noteCheck->setChecked(_descriptionRead);
        connect(_noteCheck, &QCheckBox::toggled, this, [this](bool on) { setDescriptionRead(on); });
        noteRow->addWidget(_noteCheck, 0, Qt::AlignTop);
        auto *noteTexts = new QVBoxLayout;
        noteTexts->setSpacing(2);
        QLabel *note = orderText(*_order.description, 13, QFont::Medium, AppColors::textPrimary, true);
        note->setObjectName(QStringLiteral("description-acknowledgement-text"));
        noteTexts->addWidget(note);
        noteTexts->addWidget(orderText(OrdersT::kNoteRead, 11, QFont::Normal, AppColors::description));
        noteRow->addLayout(noteTexts, 1);
        noteColumn->addLayout(noteRow);
        _noteWarning = orderText(OrdersT::kNoteWarning, 12, QFont::DemiBold, AppColors::brand, true);
        _noteWarning->setObjectName(QStringLiteral("description-validation-message"));
        noteColumn->addWidget(_noteWarning);
        column->addWidget(detailsSection(OrdersT::kNoteSection, QStringLiteral("order/note"), _noteBox, QStringLiteral("order-note-section")));
    }
    column->addStretch(1);
    return body;
}

void OrderDetailsShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

// ---- the live builder ----

LiveOrderBuilder::LiveOrderBuilder(OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options, QWidget *parent)
    : QWidget(parent)
    , _cubit(&cubit)
    , _initial(std::move(order))
    , _options(std::move(options))
{
    setObjectName(QStringLiteral("live-order-builder"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _build();
    if (_options.trackLiveOrder) {
        connect(&cubit, &CubitBase::changed, this, [this] {
            if (!_cubit)
                return;
            const OrdersState &s = _cubit->state();
            if (s.pendingOrders.get() == _pending && s.acceptedOrders.get() == _accepted)
                return;
            _build();
        });
    }
    // The holder goes with the orders pages; the surface cannot outlive it.
    connect(&cubit, &QObject::destroyed, this, [this] { ModalSurface::closeWith(this); });
}

void LiveOrderBuilder::_build()
{
    ++_builds;
    std::optional<OrderSummary> order;
    if (!_options.trackLiveOrder) {
        order = _initial;
    } else if (_cubit) {
        const OrdersState &s = _cubit->state();
        _pending = s.pendingOrders.get();
        _accepted = s.acceptedOrders.get();
        for (const OrderList &list : {s.pendingOrders, s.acceptedOrders}) {
            for (const OrderSummary &o : *list)
                if (o.isSameOrder(_initial.id, _initial.source)) {
                    order = o;
                    break;
                }
            if (order)
                break;
        }
    }
    if (order) {
        if (_missing) {
            delete _missing;
            _missing = nullptr;
        }
        if (_shell) {
            _shell->setOrder(*order);
        } else {
            _shell = new OrderDetailsShell(*_cubit, *order, _options);
            _layout->addWidget(_shell);
        }
        return;
    }
    if (_shell) {
        delete _shell;
        _shell = nullptr;
    }
    if (_missing)
        return;
    _missing = new QWidget;
    _missing->setObjectName(QStringLiteral("missing-order-surface"));
    _missing->setAttribute(Qt::WA_StyledBackground);
    _missing->setStyleSheet(QStringLiteral("QWidget#missing-order-surface { background: %1; }").arg(cssColour(OrderPalette::detailsBackground)));
    auto *outer = new QVBoxLayout(_missing);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->addStretch(1);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("missing-order-card"));
    card->setMaximumWidth(390);
    card->setStyleSheet(QStringLiteral("QFrame#missing-order-card { background: %1; border: 1px solid %2; border-radius: 20px; }")
                            .arg(cssColour(AppColors::card), cssColour(AppColors::border)));
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(24, 26, 24, 24);
    c->setSpacing(12);
    c->addWidget(orderIconTile(QStringLiteral("order/receipt"), AppColors::brand, 56, 28), 0, Qt::AlignHCenter);
    QLabel *title = orderText(OrdersT::kMissingTitle, 17, QFont::DemiBold, AppColors::textPrimary);
    title->setAlignment(Qt::AlignCenter);
    c->addWidget(title);
    QLabel *text = orderText(OrdersT::kMissingMessage, 13, QFont::Normal, AppColors::description, true);
    text->setAlignment(Qt::AlignCenter);
    c->addWidget(text);
    auto *back = new QPushButton(OrdersT::kBackToOrders);
    back->setObjectName(QStringLiteral("close-missing-order"));
    back->setMinimumHeight(48);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(buttonSheet(AppColors::brand, AppColors::onBrand, AppColors::brand));
    connect(back, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    c->addWidget(back);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    _layout->addWidget(_missing);
}

// ---- opening and the card's actions ----

QCoro::Task<void> showOrderDetailsSurface(QWidget *context, OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options)
{
    auto *content = new LiveOrderBuilder(cubit, std::move(order), std::move(options));
    ModalOptions modal;
    modal.form = ModalForm::adaptive;
    modal.wideForm = ModalForm::sidePanel;
    modal.wideBreakpoint = 900;
    modal.barrierOpacity = 0.28;
    modal.sheetMaxHeightFactor = 0.92;
    modal.sheetFullHeight = true;
    modal.sheetRadius = 26;
    modal.sidePanelMinWidth = 640;
    modal.sidePanelMaxWidth = 760;
    modal.sidePanelRadius = 28;
    modal.openDurationMs = 260;
    modal.hostsSnackBars = true;
    modal.objectName = QStringLiteral("order-details-surface");
    ModalSurface *surface = ModalSurface::open(context, content, modal);
    if (!surface)
        co_return;
    surface->setAccessibleName(OrdersT::kCloseDetailsLabel);
    co_await surface->result();
}

namespace {

OrderPrinting *printer()
{
    return sl.isRegistered<OrderPrinting>() ? &sl.get<OrderPrinting>() : nullptr;
}

void showFailure(QWidget *context, const QPointer<OrdersCubit> &cubit)
{
    const std::optional<QString> message = cubit ? cubit->state().uiMessage : std::nullopt;
    MySnackBar(context).show(message.value_or(OrdersT::kSomethingWentWrong));
}

// Confirms; false (after the message) when the holder refused.
QCoro::Task<bool> confirm(QPointer<QWidget> context, QPointer<OrdersCubit> cubit, OrderSummary order, int minutes)
{
    if (!cubit)
        co_return false;
    const std::optional<int> sent = order.isDeliveryByPlatform ? std::nullopt : std::optional<int>(minutes);
    const bool ok = co_await cubit->orderStatus(OrderAction::confirm, order.id, order.source, sent);
    if (!ok && context)
        showFailure(context, cubit);
    co_return ok;
}

// The surface that shows `context`: a success closes it even when the content that
// asked has been replaced meanwhile (a rejected order leaves today's lists at once).
void closeSurface(const QPointer<ModalSurface> &surface)
{
    if (surface && !surface->isClosing())
        surface->done();
}

QCoro::Task<void> accept(QPointer<QWidget> context, QPointer<OrdersCubit> cubit, OrderSummary order, int minutes)
{
    QPointer<ModalSurface> surface(ModalSurface::of(context));
    const bool ok = co_await confirm(context, cubit, order, minutes);
    if (!ok)
        co_return;
    if (OrderPrinting *p = printer(); p && p->autoPrint())
        fireAndForget(p->printOrder(order, false), QStringLiteral("orders.auto-print"));
    closeSurface(surface);
}

QCoro::Task<void> acceptAndPrint(QPointer<QWidget> context, QPointer<OrdersCubit> cubit, OrderSummary order, int minutes)
{
    QPointer<ModalSurface> surface(ModalSurface::of(context));
    const bool undecided = !order.sellerConfirmedAt && (order.status == OrderStatus::pending || order.status == OrderStatus::accepted);
    if (undecided) {
        const bool ok = co_await confirm(context, cubit, order, minutes);
        if (!ok)
            co_return;
    }
    try {
        if (OrderPrinting *p = printer())
            co_await p->printOrder(order, false);
    } catch (const std::exception &e) {
        qWarning("printing the order failed: %s", e.what());
    }
    closeSurface(surface);
}

QCoro::Task<void> printPdf(OrderSummary order)
{
    if (OrderPrinting *p = printer())
        co_await p->printOrder(order, true);
}

QCoro::Task<void> reject(QPointer<QWidget> context, QPointer<OrdersCubit> cubit, OrderSummary order)
{
    if (!context)
        co_return;
    QPointer<ModalSurface> surface(ModalSurface::of(context));
    const std::optional<RejectReason> reason = co_await RejectOrderBottomSheet::show(context);
    if (!reason || !cubit || !surface || surface->isClosing())
        co_return;
    const bool ok = co_await cubit->orderStatus(OrderAction::reject, order.id, order.source, std::nullopt, reason);
    if (ok)
        closeSurface(surface);
    else if (context)
        showFailure(context, cubit);
}

} // namespace

OrderDetailsActions orderCardActions(OrdersCubit &cubit, bool printingAvailable)
{
    QPointer<OrdersCubit> holder(&cubit);
    OrderDetailsActions actions;
    actions.onAccept = [holder](QWidget *context, OrderSummary order, int minutes) {
        return accept(QPointer<QWidget>(context), holder, std::move(order), minutes);
    };
    actions.onReject = [holder](QWidget *context, OrderSummary order) {
        return reject(QPointer<QWidget>(context), holder, std::move(order));
    };
    if (printingAvailable) {
        actions.onAcceptAndPrint = [holder](QWidget *context, OrderSummary order, int minutes) {
            return acceptAndPrint(QPointer<QWidget>(context), holder, std::move(order), minutes);
        };
        actions.onPrintPdf = [](QWidget *, OrderSummary order) { return printPdf(std::move(order)); };
    }
    return actions;
}

QCoro::Task<void> openOrderDetails(QWidget *context, OrdersCubit &cubit, OrderSummary order, OrderFilterType filterType)
{
    OrderDetailsOptions options;
    OrderPrinting *p = printer();
    options.printingAvailable = p != nullptr;
    options.autoPrint = p && p->autoPrint();
    options.showActions = filterType == OrderFilterType::today;
    options.trackLiveOrder = filterType != OrderFilterType::history;
    options.actions = orderCardActions(cubit, options.printingAvailable);
    return showOrderDetailsSurface(context, cubit, std::move(order), std::move(options));
}

} // namespace velmora
