/*
 * Lets a product's price be changed in a small modal editor, and shows an overlay that points at a
 * price on the page. quickPriceError judges the typed text; the editor's save() runs that check,
 * then awaits the caller's action in _save, which closes the surface on success and leaves it open
 * for another try otherwise. One flag, _saving, blocks a second save while the first is pending.
 * The guide is separate: quickPriceGuideGeometry decides where its card goes, the overlay draws
 * and blocks the window, and showQuickPriceGuide resumes its caller with true or false.
 */
#include "features/products/view/quick_price_editor.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "core/utils/money.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/page_overlays.h"

#include <QCoro/QCoroSignal>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

namespace {

// Given to the modal options as the wide breakpoint, where the surface's form switches between
// sheet and dialog.
constexpr int kDialogFrom = 600;

// The tile comes back without a parent, so the layout it is added to takes it over. The style rule
// names the object because a QLabel is a QFrame too: a plain QFrame rule would also paint the icon
// label inside. The icon takes half the box, so a box of 42 gives an icon of 21.
QWidget *tintedIcon(const QString &icon, int box)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("tinted-icon"));
    tile->setFixedSize(box, box);
    tile->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(tile, [] {
        return QStringLiteral("QFrame#tinted-icon { background: %1; border-radius: 12px; }")
            .arg(AppColors::withOpacity(AppColors::brand, 0.1).name(QColor::HexArgb));
    });
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconLabel(icon, QColor::fromRgba(AppColors::brand), box / 2), 0, Qt::AlignCenter);
    return tile;
}

// The colours are read inside the lambda, so each call of it builds the sheet from the current
// values of AppColors. The disabled state keeps the brand colour at 60 percent, which is what the
// save button shows while a save is running.
QPushButton *filledButton(const QString &text, int height)
{
    auto *button = new QPushButton(text);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    setThemedStyleSheet(button, [] {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                              " font-size: 14px; font-weight: 600; }"
                              "QPushButton:disabled { background: %3; }")
            .arg(QColor::fromRgba(AppColors::brand).name(), QColor::fromRgba(AppColors::onBrand).name(),
                 AppColors::withOpacity(AppColors::brand, 0.6).name(QColor::HexArgb));
    });
    return button;
}

} // namespace

// Returns the message for the first rule the text breaks, or an empty string when it is
// acceptable. Text of spaces alone counts as missing, not as invalid. Both limits are themselves
// allowed: 1000 and 10000000 pass, 999 is too low and 10000001 too high.
QString quickPriceError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return ProductsT::kNewPriceRequired;
    // The digits are turned into Latin ones before parsing, and save() does the same, so the
    // number checked here is the number saved.
    qint64 value = 0;
    if (!parseInteger(toLatinDigits(text), &value))
        return ProductsT::kPriceInvalid;
    if (value < 1000)
        return ProductsT::kPriceTooLow;
    if (value > 10000000)
        return ProductsT::kPriceTooHigh;
    return {};
}

QuickPriceEditor::QuickPriceEditor(Product product, QuickPriceSave save, QWidget *parent)
    : QWidget(parent)
    , _product(std::move(product))
    , _saveAction(std::move(save))
{
    setObjectName(QStringLiteral("quick-price-editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(tintedIcon(QStringLiteral("edit"), 42));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(ProductsT::kQuickPriceTitle, 15, 700, AppColors::textPrimary));
    // The label is created empty so that its own font can measure the name. A name wider than 300
    // pixels is cut with an ellipsis, and the tooltip keeps it whole.
    auto *name = textLabel(QString(), 12, 400, AppColors::description);
    name->setText(name->fontMetrics().elidedText(_product.name, Qt::ElideRight, 300));
    setPlainToolTip(name, _product.name);
    titles->addWidget(name);
    header->addLayout(titles, 1);
    // Kept as a member because _setSaving disables it, so this button cannot close the editor
    // during a save.
    _close = new QToolButton;
    _close->setObjectName(QStringLiteral("quick-price-close"));
    setPlainToolTip(_close, ProductsT::kClose);
    _close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    header->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *info = new QFrame;
    info->setObjectName(QStringLiteral("quick-price-current"));
    info->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(info, [] {
        return QStringLiteral("QFrame#quick-price-current { background: %1; border-radius: 12px; }")
            .arg(QColor::fromRgba(AppColors::surface).name());
    });
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 10, 12, 10);
    infoRow->addWidget(
        textLabel(ProductsT::kCurrentPrice + formatGrouped(_product.price, DigitSet::latin) + ProductsT::kToman, 13, 500, AppColors::body));
    column->addWidget(info);

    _field = new AppTextField(ProductsT::kNewPriceLabel);
    _field->setObjectName(QStringLiteral("quick-price-field-box"));
    QLineEdit *edit = _field->lineEdit();
    edit->setObjectName(QStringLiteral("quick-price-field"));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->addAction(AppIcons::icon(QStringLiteral("payments"), AppColors::description), QLineEdit::LeadingPosition);
    // The validator is a child of the line edit and goes with it. It only limits typing; the price
    // range is checked by quickPriceError when the owner saves.
    edit->setValidator(new EnglishDigitInputFormatter(edit));
    // The field starts with the current price in plain digits, without the grouping used in the
    // line above it. Nothing compares the two later, so saving an unchanged price still runs the
    // save action.
    _field->setText(QString::number(_product.price));
    connect(edit, &QLineEdit::returnPressed, this, [this] { this->save(); });
    column->addWidget(_field);

    auto *button = filledButton(ProductsT::kSaveNewPrice, 48);
    button->setObjectName(QStringLiteral("save-quick-price-button"));
    // The spinner is a child of the button but in no layout, so _setSaving has to place it by
    // hand.
    _spinner = new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::onBrand), button);
    _spinner->hide();
    connect(button, &QPushButton::clicked, this, [this] { this->save(); });
    _saveButton = button;
    column->addWidget(button);
    setMinimumWidth(300);
}

QLineEdit *QuickPriceEditor::field() const { return _field->lineEdit(); }

// Both Enter and the button lead here. The error text is set on every attempt, so an empty result
// also clears the message left by an earlier one.
void QuickPriceEditor::save()
{
    if (_saving)
        return;
    const QString text = _field->text();
    const QString error = quickPriceError(text);
    _field->setErrorText(error);
    if (!error.isEmpty())
        return;
    // The text has already passed quickPriceError, so this second parse is there to get the value.
    qint64 price = 0;
    if (!parseInteger(toLatinDigits(text), &price))
        return;
    fireAndForget(_save(price), QStringLiteral("products.quick-price.save"));
}

// Runs up to its first suspension as soon as it is called, so _saving is already set when save()
// returns. The result of the action decides the rest: true closes the surface, false gives the
// controls back with the typed price still in place.
QCoro::Task<void> QuickPriceEditor::_save(qint64 price)
{
    // The editor can be destroyed while the action is awaited, and this pointer then turns null.
    QPointer<QuickPriceEditor> self(this);
    _setSaving(true);
    // The action is copied into the coroutine, so the callable outlives the editor if the editor
    // goes during the wait. With no action set, the save counts as failed.
    QuickPriceSave action = _saveAction;
    const bool saved = action ? co_await action(price) : false;
    // The null test must come first, since the later ones use this. An editor that is gone, or
    // whose surface is missing or closing, is left untouched.
    if (!self || !ModalSurface::of(this) || ModalSurface::of(this)->isClosing())
        co_return;
    _setSaving(false);
    if (saved) {
        ModalSurface::closeWith(this);
        co_return;
    }
    // The field lost the focus while it was disabled: it takes it back, so the owner can
    // correct the price and press Enter again.
    _field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Switches the flag and the controls together, so both values must go through here. The button's
// text is removed while the spinner takes its place.
void QuickPriceEditor::_setSaving(bool saving)
{
    _saving = saving;
    _field->lineEdit()->setEnabled(!saving);
    _close->setEnabled(!saving);
    auto *button = static_cast<QPushButton *>(_saveButton);
    button->setEnabled(!saving);
    button->setText(saving ? QString() : ProductsT::kSaveNewPrice);
    // Centred at each call because the button has its final width only after layout. A button of
    // 394 by 48 puts the 18 pixel spinner at 188, 15.
    _spinner->move((button->width() - 18) / 2, (button->height() - 18) / 2);
    _spinner->setVisible(saving);
}

// Opens the editor and finishes only when its surface has a result. That result is not passed on:
// the caller learns of a new price through its own save action.
QCoro::Task<void> showQuickPriceEditor(QWidget *context, QuickPriceSave save, Product product)
{
    auto *editor = new QuickPriceEditor(std::move(product), std::move(save));
    ModalOptions options;
    options.form = ModalForm::adaptive;
    options.wideForm = ModalForm::dialog;
    options.wideBreakpoint = kDialogFrom;
    options.dialogWidth = 430;
    options.dialogRadius = 20;
    options.sheetRadius = 24;
    options.hostsSnackBars = false;
    ModalSurface *surface = ModalSurface::open(context, editor, options);
    if (!surface)
        co_return;
    auto name = [](ModalForm form) {
        return form == ModalForm::dialog ? QStringLiteral("quick-price-dialog")
                                         : QStringLiteral("quick-price-bottom-sheet");
    };
    // The object name follows the form, first for the one it opened in and then at every change,
    // so a lookup by name must expect either.
    surface->setObjectName(name(surface->currentForm()));
    QObject::connect(surface, &ModalSurface::formChanged, surface,
                     [surface, name](ModalForm form) { surface->setObjectName(name(form)); });
    // Focus is set once the surface is open, and the price is selected so that typing replaces it.
    editor->field()->setFocus();
    editor->field()->selectAll();
    co_await surface->result();
}

// ---------------------------------------------------------------------------------------
// The guide.

QuickPriceGuideGeometry quickPriceGuideGeometry(QSize window, QRect anchor)
{
    QuickPriceGuideGeometry g;
    const int w = window.width();
    const int h = window.height();
    g.width = std::min(w - 32, 360);
    const double centreX = anchor.x() + anchor.width() / 2.0;
    const double centreY = anchor.y() + anchor.height() / 2.0;
    const int maxLeft = std::max(16, w - g.width - 16);
    g.left = std::clamp(int(std::lround(centreX - g.width / 2.0)), 16, maxLeft);
    g.below = centreY < 0.48 * h;
    g.top = anchor.y() + anchor.height() + 20;
    g.bottom = anchor.y() - 20;
    return g;
}

namespace {

class QuickPriceGuideOverlay final : public QWidget {
    Q_OBJECT
public:
    QuickPriceGuideOverlay(QWidget *window, QRect anchor)
        : QWidget(window)
        , _anchor(anchor)
    {
        setObjectName(QStringLiteral("quick-price-guide-overlay"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        _card = new QFrame(this);
        _card->setObjectName(QStringLiteral("quick-price-guide"));
        _card->setAttribute(Qt::WA_StyledBackground);
        setThemedStyleSheet(_card, [] {
            return QStringLiteral("QFrame#quick-price-guide { background: %1; border-radius: 18px; }")
                .arg(QColor::fromRgba(AppColors::card).name());
        });
        auto *column = new QVBoxLayout(_card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(10);
        auto *head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(tintedIcon(QStringLiteral("edit"), 38));
        head->addWidget(textLabel(ProductsT::kQuickPriceTitle, 15, 700, AppColors::textPrimary), 1);
        _arrow = iconLabel(QStringLiteral("arrow_upward"), QColor::fromRgba(AppColors::brand), 22);
        _arrow->setObjectName(QStringLiteral("quick-price-guide-arrow"));
        head->addWidget(_arrow);
        column->addLayout(head);
        column->addWidget(textLabel(ProductsT::kGuideText, 13, 400, AppColors::body, true));
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        auto *dismiss = new QPushButton(ProductsT::kGuideDismiss);
        dismiss->setObjectName(QStringLiteral("dismiss-quick-price-guide"));
        dismiss->setFixedHeight(42);
        dismiss->setCursor(Qt::PointingHandCursor);
        setThemedStyleSheet(dismiss, [] {
            return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                  " border-radius: 12px; font-size: 13px; }")
                .arg(QColor::fromRgba(AppColors::body).name(), QColor::fromRgba(AppColors::outline).name());
        });
        auto *tryIt = filledButton(ProductsT::kGuideTry, 42);
        tryIt->setObjectName(QStringLiteral("try-quick-price-guide"));
        buttons->addWidget(dismiss, 1);
        buttons->addWidget(tryIt, 1);
        column->addLayout(buttons);
        connect(dismiss, &QPushButton::clicked, this, [this] { _finish(false); });
        connect(tryIt, &QPushButton::clicked, this, [this] { _finish(true); });
        window->installEventFilter(this);
        _place();
        show();
        raise();
        setFocus();
        // Fades in over 180 ms; the card's effect goes when it is fully shown.
        auto *effect = new QGraphicsOpacityEffect(_card);
        effect->setOpacity(0.0);
        _card->setGraphicsEffect(effect);
        auto *fade = new QVariantAnimation(this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(180);
        connect(fade, &QVariantAnimation::valueChanged, this, [this, effect](const QVariant &v) {
            _opacity = v.toReal();
            effect->setOpacity(_opacity);
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, [this] { _card->setGraphicsEffect(nullptr); });
        _opacity = 0.0;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    void dismiss() { _finish(false); }
    [[nodiscard]] bool isDone() const { return _done; }
    [[nodiscard]] bool answer() const { return _answer; }
    [[nodiscard]] bool isBelow() const { return _below; }

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_opacity);
        QPainterPath scrim;
        scrim.setFillRule(Qt::OddEvenFill);
        scrim.addRect(QRectF(rect()));
        scrim.addRoundedRect(QRectF(_anchor).adjusted(-7, -7, 7, 7), 13, 13);
        p.fillPath(scrim, QColor(0, 0, 0, int(0.65 * 255)));
        // The ring and its glow.
        const QRectF ring = QRectF(_anchor).adjusted(-6, -6, 6, 6);
        for (int i = 4; i >= 1; --i) {
            p.setPen(QPen(AppColors::withOpacity(AppColors::brand, 0.08 * (5 - i)), 2 + i * 2));
            p.drawRoundedRect(ring, 12, 12);
        }
        p.setPen(QPen(QColor::fromRgba(AppColors::brand), 2));
        p.drawRoundedRect(ring, 12, 12);
    }
    void mousePressEvent(QMouseEvent *) override {}   // the scrim takes every tap
    void mouseReleaseEvent(QMouseEvent *) override {} // and ends nothing
    void keyPressEvent(QKeyEvent *event) override { event->accept(); } // back is refused
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            _place();
        return QWidget::eventFilter(watched, event);
    }

private:
    void _place()
    {
        setGeometry(parentWidget()->rect());
        const QuickPriceGuideGeometry g = quickPriceGuideGeometry(size(), _anchor);
        _below = g.below;
        _arrow->setPixmap(AppIcons::pixmap(g.below ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                           QColor::fromRgba(AppColors::brand), 22, devicePixelRatioF()));
        _card->setFixedWidth(g.width);
        const int h = _card->heightForWidth(g.width) > 0 ? _card->heightForWidth(g.width) : _card->sizeHint().height();
        _card->setGeometry(g.left, g.below ? g.top : g.bottom - h, g.width, h);
    }
    void _finish(bool answer)
    {
        if (_done)
            return;
        _done = true;
        _answer = answer;
        hide();
        Q_EMIT finished();
        deleteLater();
    }

    QRect _anchor;
    qreal _opacity = 1.0;
    QFrame *_card;
    QLabel *_arrow;
    bool _below = true;
    bool _done = false;
    bool _answer = false;
};

} // namespace

QCoro::Task<bool> showQuickPriceGuide(QWidget *context, QRect anchorInWindow)
{
    if (!context || !context->window())
        co_return false;
    QPointer<QuickPriceGuideOverlay> overlay = new QuickPriceGuideOverlay(context->window(), anchorInWindow);
    // A page that is gone has no price to point at: the guide then ends as its dismissal does.
    endWithPage(overlay, context, [o = overlay.data()] { o->dismiss(); });
    auto state = std::make_shared<bool>(false);
    QObject::connect(overlay, &QuickPriceGuideOverlay::finished, overlay,
                     [state, o = overlay.data()] { *state = o->answer(); });
    co_await qCoro(overlay.data(), &QuickPriceGuideOverlay::finished);
    co_return *state;
}

} // namespace velmora

#include "quick_price_editor.moc"
