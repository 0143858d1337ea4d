// The order details' sticky action footer: the preparation minutes, confirm, confirm and
// print and reject while the order waits for a decision, print and PDF after it.

#include "features/orders/view/order_details_footer.h"

#include "core/async/fire_and_forget.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/my_snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace OrdersT = orders_view_texts;

// The multi-argument arg() fills all five places in one pass, and %4 appears twice so that a
// disabled button's border matches its fill. fillOpacity reaches the enabled fill alone: the
// reject button passes the same red three times with 0.06, which gives solid red text and border
// on a faint red ground.
QString orderButtonSheet(QRgb fill, QRgb text, QRgb border, double fillOpacity)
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
class OrderActionButton final : public QPushButton {
public:
    // The spinner is a child of the button and so is destroyed with it. It starts hidden, with the
    // plain label showing, until refreshBusy calls setLoading.
    OrderActionButton(const QString &key, const QString &label, QRgb spinner)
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
    // Runs again on each change of the cubit's state, so it has to be repeatable: _label() reads
    // the current text back trimmed, so two calls with true still leave one run of six spaces, and
    // false restores the bare label. The spaces make room for the spinner.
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
    // Enabling or disabling the button, directly or through a parent, arrives here as
    // EnabledChange, so the spinner's colour stays right even when setLoading is not called.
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
    // The spinner is a free child outside any layout, so its place is worked out by hand from the
    // centred label. With a width of 200 and a label of 80 it lands at x = 134 in a right-to-left
    // layout, where the text begins on the right, and at x = 37 in a left-to-right one.
    void placeSpinner()
    {
        const int textWidth = fontMetrics().horizontalAdvance(text().trimmed());
        const int x = layoutDirection() == Qt::RightToLeft ? (width() + textWidth) / 2 - 6 : (width() - textWidth) / 2 - 23;
        // The inner max keeps the upper bound from going below 0 on a button narrower than 17 px,
        // since std::clamp is undefined when its bounds are reversed.
        _spinner->move(std::clamp(x, 0, std::max(0, width() - 17)), (height() - 17) / 2);
    }
    QColor _spinnerColour;
    CircularProgress *_spinner;
};

namespace {

// A button with its icon just before its label, the two centred together (a style sheet's
// padding would put a right-to-left button's icon in the middle and its label at the edge).
QPushButton *iconLabelButton(const QString &key, const QString &icon, QRgb colour, const QString &label)
{
    auto *button = new QPushButton;
    button->setObjectName(key);
    // The button has no text of its own, only child labels, so a screen reader needs the name set
    // here.
    button->setAccessibleName(label);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto *glyph = new QLabel;
    glyph->setObjectName(key + QStringLiteral("-icon"));
    glyph->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(colour), 20, 2.0));
    // Without this on both labels they would receive the mouse events themselves instead of
    // leaving them to the button beneath.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
    auto *text = new QLabel(label);
    text->setObjectName(key + QStringLiteral("-label"));
    text->setTextFormat(Qt::PlainText);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Disabling the button disables its child labels too, which is what makes the QLabel:disabled
    // colour apply; the button's own sheet sets the text colour of QPushButton alone.
    text->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; background: transparent; }"
                                       "QLabel:disabled { color: %2; }")
                            .arg(cssColour(colour), cssColour(AppColors::disabledText)));
    row->addWidget(text);
    row->addStretch(1);
    return button;
}

} // namespace

// Builds no buttons: the column stays empty until rebuild() runs. The options are copied, while
// the shell is held as a plain pointer and must outlive every use of the footer.
OrderDetailsFooter::OrderDetailsFooter(OrdersCubit &cubit, OrderDetailsShell *shell, const OrderDetailsOptions &options)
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
    // With the footer as context object, the connection ends when either the cubit or the footer
    // is destroyed.
    connect(&cubit, &CubitBase::changed, this, [this] { refreshBusy(); });
}

// Replaces all the footer's content from the shell's present state, and may run from a click on
// one of its own buttons because clearLayout defers their deletion. The two refresh calls come
// last, as they work on the buttons just made.
void OrderDetailsFooter::rebuild()
{
    clearLayout(_column);
    // The old widgets are only scheduled for deletion, so the pointers to them must be dropped
    // here. Once an order can no longer be acted on, _confirm and _reject stay null and
    // refreshBusy skips them instead of reaching deleted buttons.
    _chips.clear();
    _confirm = _confirmPrint = _reject = nullptr;
    _print = nullptr;
    _pdf = nullptr;
    const OrderSummary &order = _shell->order();
    const bool canAct = _shell->canAct();
    if (canAct) {
        // The store picks preparation minutes only for orders the platform does not deliver; for
        // the others _chips stays empty and refreshMinutes has nothing to do.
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
                // A click flips the chip's own check at once, but the choice is held by the shell;
                // refreshMinutes sets the checks from there.
                connect(chip, &QPushButton::clicked, this, [this, minutes] { _shell->chooseMinutes(minutes); });
                row->addWidget(chip);
                _chips.insert(minutes, chip);
            }
            row->addStretch(1);
            _column->addWidget(chips);
        }
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        _confirm = new OrderActionButton(QStringLiteral("confirm-order-button"), OrdersT::kConfirm, AppColors::onBrand);
        _confirm->setStyleSheet(orderButtonSheet(AppColors::brand, AppColors::onBrand, AppColors::brand));
        connect(_confirm, &QPushButton::clicked, this, [this] { runAccept(false); });
        row->addWidget(_confirm, 1);
        // With autoPrint on, confirming already prints, so a second button would offer the same
        // thing twice.
        if (_options.printingAvailable && !_options.autoPrint) {
            _confirmPrint = new OrderActionButton(QStringLiteral("confirm-print-button"), OrdersT::kConfirmAndPrint, AppColors::brand);
            _confirmPrint->setStyleSheet(orderButtonSheet(AppColors::card, AppColors::brand, AppColors::brand));
            connect(_confirmPrint, &QPushButton::clicked, this, [this] { runAccept(true); });
            row->addWidget(_confirmPrint, 1);
        }
        _column->addLayout(row);
        _reject = new OrderActionButton(QStringLiteral("reject-order-button"), OrdersT::kReject, OrderPalette::rejectRed);
        _reject->setStyleSheet(orderButtonSheet(OrderPalette::rejectRed, OrderPalette::rejectRed, OrderPalette::rejectRed, 0.06));
        connect(_reject, &QPushButton::clicked, this, [this] {
            // The order is read from the shell at the click, not captured when the button was
            // built. An unset callback makes the click do nothing.
            if (_options.actions.onReject)
                fireAndForget(_options.actions.onReject(_shell, _shell->order()), QStringLiteral("orders.reject"));
        });
        _column->addWidget(_reject);
    } else if (_options.printingAvailable) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        _print = iconLabelButton(QStringLiteral("print-order-button"), QStringLiteral("print"), AppColors::onBrand, OrdersT::kPrint);
        _print->setMinimumHeight(48);
        _print->setStyleSheet(orderButtonSheet(AppColors::brand, AppColors::onBrand, AppColors::brand));
        // Uses the same callback as confirm and print, with the shell's current minutes, but goes
        // without the description check that runAccept makes first.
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
        _pdf->setStyleSheet(orderButtonSheet(AppColors::card, AppColors::brand, AppColors::brand));
        connect(_pdf, &QPushButton::clicked, this, [this] {
            if (_options.actions.onPrintPdf)
                fireAndForget(_options.actions.onPrintPdf(_shell, _shell->order()), QStringLiteral("orders.pdf"));
        });
        row->addWidget(_pdf);
        _column->addLayout(row);
    }
    // An order that needs no decision, with no printing available, adds nothing to the column, and
    // the empty bar with its top border is then hidden.
    setVisible(_column->count() > 0);
    refreshMinutes();
    refreshBusy();
}

void OrderDetailsFooter::refreshMinutes()
{
    // Sets every chip, not just the chosen one, so at most one stays checked: with 20 chosen, the
    // chip keyed 20 is checked if there is one, and the rest are cleared.
    for (auto it = _chips.begin(); it != _chips.end(); ++it)
        it.value()->setChecked(it.key() == _shell->minutes());
}

void OrderDetailsFooter::refreshBusy()
{
    // The QPointer turns null once the cubit is destroyed, and the buttons then keep their last
    // state.
    if (!_cubit)
        return;
    const OrdersState &s = _cubit->state();
    // Either kind of action disables all the buttons, so a reject cannot be started from here
    // while a confirm runs, or the other way round. The flags belong to the cubit, not to this
    // order, so an action on another order blocks these buttons too.
    const bool busy = s.isLoadingConfirm || s.isLoadingReject;
    // The casts give the initializer list a single pointer type. Null entries are buttons the last
    // rebuild did not make.
    for (QPushButton *b : {static_cast<QPushButton *>(_confirm), static_cast<QPushButton *>(_confirmPrint),
                           static_cast<QPushButton *>(_reject), _print, _pdf})
        if (b)
            b->setEnabled(!busy);
    if (_confirm)
        _confirm->setLoading(s.isLoadingConfirm);
    if (_reject)
        _reject->setLoading(s.isLoadingReject);
}

void OrderDetailsFooter::clearLayout(QLayout *layout)
{
    // takeAt hands over ownership of the item, so each one must be deleted here; it returns null
    // when the layout is empty, which ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *l = item->layout()) {
            clearLayout(l);
            delete l; // the item is the layout
            continue;
        }
        // Later, not now: the pressed button may be among them.
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, so without hiding them the old widgets would stay
            // painted among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void OrderDetailsFooter::runAccept(bool print)
{
    // A description the shell does not accept stops both confirm buttons before any callback runs.
    if (!_shell->validateDescription())
        return;
    const auto &action = print ? _options.actions.onAcceptAndPrint : _options.actions.onAccept;
    if (action)
        fireAndForget(action(_shell, _shell->order(), _shell->minutes()), QStringLiteral("orders.confirm"));
}

} // namespace velmora
