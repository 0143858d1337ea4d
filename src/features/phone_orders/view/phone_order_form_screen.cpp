/*
 * Takes a telephone order in three steps: the customer's number, a delivery address, then the
 * price and details. continueStep() and back() move between them through _setStep(), while the
 * lookup, the address changes and the order itself run as coroutines on the repository. Those hold
 * the screen by QPointer and test it after each await, as the page may be gone by then. _busy
 * marks a running request and blocks moving on or back. The lookup fills _customer and
 * _selectedAddressId, and an edit of the number clears both. The signal finished() reports how the
 * form ended.
 */
#include "features/phone_orders/view/phone_order_form_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "core/utils/money.h"
#include "core/utils/number_words.h"
#include "features/phone_orders/domain/phone_order_repository.h"
#include "features/phone_orders/view/phone_order_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/progress_button.h"
#include "ui/widgets/section_form_widget.h"
#include "ui/widgets/thin_scroll_bar.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace velmora {

namespace PhoneOrderT = phone_order_texts;

namespace {

// Latin digits, and only digits: an edit that leaves anything else keeps the old text.
class EnglishDigitsOnlyFormatter final : public InputFormatter {
public:
    using InputFormatter::InputFormatter;
    // Digits are converted before the check, so those of another script get in as Latin ones. A
    // single stray character refuses the whole edit: typing "a" after "12" leaves "12", and
    // pasting "3a" there adds nothing.
    [[nodiscard]] TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                                    const TextEditingValue &newValue) const override
    {
        TextEditingValue out = newValue;
        out.text = toLatinDigits(newValue.text);
        for (QChar c : out.text)
            if (!isLatinDigit(c))
                return oldValue;
        return out;
    }
};

QLabel *caption(const QString &text, int size, int weight, QRgb colour, bool wrap = false)
{
    return fixedColourTextLabel(text, size, weight, colour, wrap);
}

// A field's icon at its start, in the grey the product form's fields draw theirs in.
QIcon fieldIcon(const QString &name)
{
    return AppIcons::icon(name, AppColors::description);
}

// A multi-line field in the look of the form's one-line fields (AppTextField's), two lines
// high and growing to four, with its icon at the start of its first line.
LeadingIconTextEdit *phoneOrderMultiLineField(const QString &icon, const QString &name)
{
    auto *edit = new LeadingIconTextEdit;
    edit->setObjectName(name);
    AppDecorations::apply(edit, AppDecorations::input);
    edit->setLeadingIcon(fieldIcon(icon));
    alignLinesToStart(edit);
    // Tab moves on to the next control instead of putting a tab character into the text.
    edit->setTabChangesFocus(true);
    // The look's border and padding (the frame's contents margins) stand around the lines.
    edit->ensurePolished();
    const QMargins around = edit->contentsMargins();
    const int chrome = around.top() + around.bottom() + 2 * int(edit->document()->documentMargin());
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * 2 + chrome);
    edit->setMaximumHeight(line * 4 + chrome);
    return edit;
}

// A field's label above a multi-line field, as AppTextField labels its own.
QLabel *phoneOrderFieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("fieldLabel", true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString primarySheet()
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; font-weight: 600;"
                          " padding: 0 22px; } QPushButton:disabled { background: %3; color: %2; }")
        .arg(cssColour(AppColors::brand), cssColour(AppColors::onBrand), cssColour(AppColors::brand, 0.55));
}

QString mainButtonSheet()
{
    return QStringLiteral("QPushButton, QPushButton:disabled { background: %1; color: %2; border: none; border-radius: 14px;"
                          " font-weight: 600; padding: 0 22px; }")
        .arg(cssColour(AppColors::brand), cssColour(AppColors::onBrand));
}

QString outlineSheet()
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 12px; font-weight: 600; }"
                          " QPushButton:disabled { color: %3; border-color: %3; }")
        .arg(cssColour(AppColors::card), cssColour(AppColors::brand), cssColour(AppColors::disabledText));
}

// One step's marker: a filled circle with an icon in the middle. Its fill is painted, so
// that a change of step can move it from one colour to the next.
class PhoneOrderStepMarker final : public QWidget {
public:
    PhoneOrderStepMarker()
    {
        setFixedSize(38, 38);
    }
    void setFill(QColor fill)
    {
        _fill = fill;
        update();
    }
    [[nodiscard]] QColor fill() const { return _fill; }
    void setIcon(QPixmap icon)
    {
        _icon = std::move(icon);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawEllipse(QRectF(rect()));
        if (_icon.isNull())
            return;
        // The logical size is used, so a pixmap made for a dense screen is still centred: an icon
        // of 20 in the marker of 38 is drawn 9 from the left and the top.
        const QSizeF size = _icon.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), _icon);
    }

private:
    // Invalid until the first setFill(); StepHeader::setStep() reads that as "nothing painted
    // yet".
    QColor _fill;
    QPixmap _icon;
};

// Blends each channel, alpha included, in a straight line: t = 0 gives from, t = 1 gives to, and a
// channel going from 0.2 to 0.6 stands at 0.4 halfway.
QColor phoneOrderMix(QColor from, QColor to, qreal t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// The three markers of the steps, joined by lines. A change of step moves the markers'
// fills over 180 ms; icons, labels and lines take their new look at once.
class StepHeader final : public QWidget {
public:
    StepHeader()
        : _animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("phone-order-steps"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(6);
        const QString labels[3] = {PhoneOrderT::kStepCustomer, PhoneOrderT::kStepAddress, PhoneOrderT::kStepOrder};
        for (int i = 0; i < 3; ++i) {
            auto *marker = new QWidget;
            auto *c = new QVBoxLayout(marker);
            c->setContentsMargins(0, 0, 0, 0);
            c->setSpacing(4);
            _circles[i] = new PhoneOrderStepMarker;
            _circles[i]->setObjectName(QStringLiteral("phone-order-step-") + QString::number(i));
            c->addWidget(_circles[i], 0, Qt::AlignHCenter);
            _labels[i] = caption(labels[i], 12, QFont::Normal, AppColors::description);
            _labels[i]->setAlignment(Qt::AlignCenter);
            c->addWidget(_labels[i]);
            row->addWidget(marker);
            // Three markers have two gaps, so the last marker gets no line after it.
            if (i < 2) {
                _lines[i] = new QWidget;
                _lines[i]->setFixedHeight(2);
                row->addWidget(_lines[i], 1, Qt::AlignTop);
                row->setAlignment(_lines[i], Qt::AlignVCenter);
            }
        }
        _animation->setObjectName(QStringLiteral("phone-order-steps-animation"));
        _animation->setDuration(180);
        _animation->setStartValue(0.0);
        _animation->setEndValue(1.0);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            for (int i = 0; i < 3; ++i)
                _circles[i]->setFill(phoneOrderMix(_from[i], _to[i], value.toDouble()));
        });
        // Leaves the markers on their exact target colours. Stopping the animation midway does not
        // emit finished, so setStep() can cut a change short without this jump to the old targets.
        connect(_animation, &QVariantAnimation::finished, this, [this] {
            for (int i = 0; i < 3; ++i)
                _circles[i]->setFill(_to[i]);
        });
    }
    // Markers before the step count as done, the one at it as current and the rest as still to
    // come. For step 1, marker 0 shows a check, marker 1 the brand fill and marker 2 the pale grey
    // one.
    void setStep(int step)
    {
        static const char *icons[3] = {"order/person", "location_on", "order/receipt"};
        // The first call finds _step at -1 and a repeated call finds the same step; both set the
        // colours at once instead of animating.
        const bool animate = _step >= 0 && _step != step;
        _step = step;
        // Stopped before _from and _to change, so that the old run can't paint with a mixture of
        // old and new colours.
        _animation->stop();
        for (int i = 0; i < 3; ++i) {
            const bool current = i == step;
            const bool done = i < step;
            const QRgb fill = current ? QRgb(AppColors::brand) : done ? AppColors::withOpacity(AppColors::brand, 0.14).rgba() : 0xFFF5F5F5;
            // Starts from the colour now on the screen, so a change that interrupts another one
            // carries on without a jump.
            _from[i] = _circles[i]->fill().isValid() ? _circles[i]->fill() : QColor::fromRgba(fill);
            _to[i] = QColor::fromRgba(fill);
            const QColor iconColour = current ? QColor(Qt::white) : done ? QColor::fromRgba(AppColors::brand) : QColor::fromRgba(AppColors::grey);
            _circles[i]->setIcon(AppIcons::pixmap(done ? QStringLiteral("check") : QString::fromLatin1(icons[i]), iconColour, 20, 2.0));
            QFont f = _labels[i]->font();
            f.setWeight(current ? QFont::Bold : QFont::Normal);
            _labels[i]->setFont(f);
            _labels[i]->setStyleSheet(QStringLiteral("color: %1;").arg(
                cssColour(current ? QRgb(AppColors::textPrimary) : done ? AppColors::brand : AppColors::grey)));
            // Line i leads from marker i to the next and is coloured once step i is passed: at
            // step 1 the first line is in the brand colour and the second is grey.
            if (i < 2)
                _lines[i]->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(i < step ? AppColors::brand : 0xFFE0E0E0)));
            if (!animate)
                _circles[i]->setFill(_to[i]);
        }
        if (animate)
            _animation->start();
    }

private:
    PhoneOrderStepMarker *_circles[3];
    QLabel *_labels[3];
    QWidget *_lines[2];
    QColor _from[3];
    QColor _to[3];
    QVariantAnimation *_animation;
    // No step has been set yet; setStep() uses this to skip the first animation.
    int _step = -1;
};

// The step that was shown, as it was drawn, fading out over the step that comes.
class PhoneOrderStepFadeOut final : public QWidget {
public:
    PhoneOrderStepFadeOut(QPixmap picture, QWidget *parent)
        : QWidget(parent)
        , _picture(std::move(picture))
    {
        // The picture lies over the new step while it fades, and presses have to reach the fields
        // beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(qreal opacity)
    {
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(_opacity);
        p.drawPixmap(0, 0, _picture);
    }

private:
    QPixmap _picture;
    qreal _opacity = 1.0;
};

// The key becomes the object name of the value's label, not of the box around it.
QWidget *stat(const QString &label, const QString &value, const QString &key)
{
    auto *box = new QWidget;
    auto *c = new QVBoxLayout(box);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(3);
    QLabel *l = caption(label, 11, QFont::Normal, AppColors::grey);
    l->setAlignment(Qt::AlignCenter);
    c->addWidget(l);
    QLabel *v = caption(value, 13, QFont::Bold, AppColors::textPrimary);
    v->setObjectName(key);
    v->setAlignment(Qt::AlignCenter);
    c->addWidget(v);
    return box;
}

// The dialog that asks for a new address; resumes with the trimmed text, or nothing.
class AddressDialog final : public QWidget {
public:
    AddressDialog()
    {
        setObjectName(QStringLiteral("add-address-dialog"));
        setLayoutDirection(Qt::RightToLeft);
        setMinimumWidth(380);
        auto *c = new QVBoxLayout(this);
        c->setContentsMargins(20, 18, 20, 18);
        c->setSpacing(10);
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("order/add_location"), QColor::fromRgba(AppColors::brand), 22, 2.0));
        head->addWidget(icon);
        head->addWidget(caption(PhoneOrderT::kAddAddressTitle, 16, QFont::Bold, AppColors::textPrimary), 1);
        c->addLayout(head);
        c->addWidget(phoneOrderFieldLabel(PhoneOrderT::kFullAddress));
        _edit = phoneOrderMultiLineField(QStringLiteral("location_on"), QStringLiteral("add-address-field"));
        _edit->setPlaceholderText(PhoneOrderT::kFullAddressHint);
        // The filter sees key presses before the editor does, which lets Enter submit the dialog.
        _edit->installEventFilter(this);
        c->addWidget(_edit);
        _error = caption(QString(), 11, QFont::Normal, AppColors::error);
        _error->setObjectName(QStringLiteral("add-address-error"));
        _error->hide();
        c->addWidget(_error);
        auto *buttons = new QHBoxLayout;
        auto *add = new QPushButton(PhoneOrderT::kAddAddressTitle);
        add->setObjectName(QStringLiteral("add-address-submit"));
        add->setMinimumHeight(42);
        add->setStyleSheet(primarySheet());
        add->setIcon(AppIcons::icon(QStringLiteral("order/add_location"), QColor(Qt::white)));
        add->setIconSize(QSize(18, 18));
        connect(add, &QPushButton::clicked, this, [this] { submit(); });
        auto *cancel = new QPushButton(PhoneOrderT::kCancel);
        cancel->setObjectName(QStringLiteral("add-address-cancel"));
        cancel->setMinimumHeight(42);
        cancel->setStyleSheet(outlineSheet());
        connect(cancel, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this); });
        buttons->addWidget(add, 1);
        buttons->addWidget(cancel, 1);
        c->addLayout(buttons);
    }
    // Text made only of blanks counts as empty: the dialog stays open and shows the error.
    // Otherwise the trimmed text becomes the surface's result, which _addAddress() is waiting for.
    void submit()
    {
        const QString text = _edit->toPlainText().trimmed();
        if (text.isEmpty()) {
            _error->setText(PhoneOrderT::kAddressEmpty);
            _error->show();
            return;
        }
        ModalSurface::closeWith(this, text);
    }
    [[nodiscard]] QPlainTextEdit *edit() const { return _edit; }

protected:
    // Enter on either part of the keyboard submits, and returning true keeps the editor from
    // adding a line break as well. With Shift held the key goes through, so an address can still
    // have several lines.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _edit && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
                submit();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    LeadingIconTextEdit *_edit;
    QLabel *_error;
};

} // namespace

PhoneOrderFormScreen::PhoneOrderFormScreen(qint64 storeId, QWidget *parent)
    : PhoneOrderFormScreen(storeId, sl.get<PhoneOrderRepository>(), parent)
{
}

// The repository is held by reference and has to outlive the screen and its running requests.
// _build() comes first because _setStep() works on the widgets it creates.
PhoneOrderFormScreen::PhoneOrderFormScreen(qint64 storeId, PhoneOrderRepository &repository, QWidget *parent)
    : QWidget(parent)
    , _storeId(storeId)
    , _repository(repository)
{
    setObjectName(QStringLiteral("phone-order-form"));
    _build();
    _setStep(0);
}

// Brings typed text to the form that is checked, compared and sent: "1,250,000" becomes "1250000".
// Only commas are removed; letters and blanks stay, and it's up to the callers to refuse them.
QString PhoneOrderFormScreen::digits(const QString &text)
{
    return toLatinDigits(text).remove(QLatin1Char(','));
}

void PhoneOrderFormScreen::_build()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#phone-order-form { background: %1; }").arg(cssColour(AppColors::page)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("phone-order-title-bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#phone-order-title-bar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(cssColour(AppColors::card), cssColour(AppColors::border)));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    _backButton = new QPushButton;
    _backButton->setObjectName(QStringLiteral("phone-order-back"));
    _backButton->setFlat(true);
    _backButton->setFixedSize(40, 40);
    // Back points towards the start of the line, which is on the right in a right-to-left layout.
    _backButton->setIcon(AppIcons::icon(QLatin1String(layoutDirection() == Qt::RightToLeft ? AppIcons::chevronRight : AppIcons::chevronLeft),
                                        AppColors::icon));
    _backButton->setIconSize(QSize(24, 24));
    connect(_backButton, &QPushButton::clicked, this, &PhoneOrderFormScreen::back);
    barRow->addWidget(_backButton);
    barRow->addWidget(caption(PhoneOrderT::kTitle, 16, QFont::Bold, AppColors::textPrimary), 1);
    outer->addWidget(bar);

    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("phone-order-progress"));
    // An empty range makes Qt show a moving busy bar, as the length of a request isn't known.
    _progress->setRange(0, 0);
    _progress->setFixedHeight(3);
    _progress->setTextVisible(false);
    _progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
                                 .arg(cssColour(AppColors::brand, 0.15), cssColour(AppColors::brand)));
    _progress->hide();
    outer->addWidget(_progress);

    auto *scroll = new QScrollArea;
    _scroll = scroll;
    scroll->setObjectName(QStringLiteral("phone-order-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    styleThinScrollBar(scroll->verticalScrollBar());
    auto *page = new QWidget;
    auto *pageRow = new QHBoxLayout(page);
    // The bottom margin keeps the last field clear of the floating main button. That button is 52
    // high and stands 24 above the edge, 76 together, so 104 leaves 28 free when scrolled to the
    // end.
    pageRow->setContentsMargins(16, 12, 16, 104);
    auto *content = new QWidget;
    content->setMaximumWidth(600);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *header = new StepHeader;
    // StepHeader is local to this file. _setStep() casts this pointer back to it without a check,
    // so nothing else may be stored here.
    _header = header;
    column->addWidget(header);
    // The pages are added in the order of the steps, so that a page's index in the stack is its
    // step number.
    _steps = new QStackedWidget;
    column->addWidget(_steps);
    column->addStretch(1);
    pageRow->addWidget(content, 1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // Step 0: the customer.
    auto *customer = new QWidget;
    auto *cColumn = new QVBoxLayout(customer);
    cColumn->setContentsMargins(0, 0, 0, 0);
    cColumn->setSpacing(14);
    _phone = new AppTextField(PhoneOrderT::kPhone);
    _phone->setObjectName(QStringLiteral("phone-order-phone"));
    QLineEdit *phoneEdit = _phone->lineEdit();
    phoneEdit->setPlaceholderText(PhoneOrderT::kPhoneHint);
    phoneEdit->setLayoutDirection(Qt::LeftToRight);
    phoneEdit->setAlignment(Qt::AlignLeft);
    phoneEdit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneEdit->addAction(fieldIcon(QStringLiteral("order/phone")), QLineEdit::LeadingPosition);
    // No QLineEdit length limit: it would cut a paste before the chain could take out its blanks.
    phoneEdit->setValidator(new InputFormatterChain(
        {new PhoneNumberPasteFormatter(11), new EnglishDigitsOnlyFormatter, new LengthLimitingInputFormatter(11)}, phoneEdit));
    // textEdited comes from the user's typing and not from setText(). What was found for the old
    // number is dropped before the new one is checked.
    connect(phoneEdit, &QLineEdit::textEdited, this, [this] {
        _phoneEdited();
        (void)_validatePhone(true);
    });
    // Enter starts the same lookup as the main button does on this step.
    connect(phoneEdit, &QLineEdit::returnPressed, this, [this] {
        // One lookup at a time: an answer for a number already edited would be taken
        // for the new one.
        if (_busy || !_validatePhone(true))
            return;
        fireAndForget(_findCustomer(QPointer<PhoneOrderFormScreen>(this)), QStringLiteral("phone-order.find"));
    });
    _name = new AppTextField(PhoneOrderT::kName);
    _name->setObjectName(QStringLiteral("phone-order-name"));
    _name->lineEdit()->addAction(fieldIcon(QStringLiteral("order/person")), QLineEdit::LeadingPosition);
    auto *cBody = new QWidget;
    auto *cBodyColumn = new QVBoxLayout(cBody);
    cBodyColumn->setContentsMargins(0, 0, 0, 0);
    cBodyColumn->setSpacing(14);
    cBodyColumn->addWidget(_phone);
    cBodyColumn->addWidget(_name);
    cColumn->addWidget(new SectionFormWidget(PhoneOrderT::kCustomerSection, PhoneOrderT::kCustomerDescription, cBody));
    cColumn->addStretch(1);
    _steps->addWidget(customer);

    // Step 1: the address.
    auto *address = new QWidget;
    auto *aColumn = new QVBoxLayout(address);
    aColumn->setContentsMargins(0, 0, 0, 0);
    aColumn->setSpacing(14);
    _summary = new QWidget;
    // _rebuildAddresses() casts this layout back to QVBoxLayout and fills it anew each time.
    auto *summaryColumn = new QVBoxLayout(_summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    aColumn->addWidget(_summary);
    auto *aBody = new QWidget;
    auto *aBodyColumn = new QVBoxLayout(aBody);
    aBodyColumn->setContentsMargins(0, 0, 0, 0);
    aBodyColumn->setSpacing(10);
    auto *list = new QWidget;
    // Starts empty; _rebuildAddresses() puts one tile in it for each address of the customer.
    _addressList = new QVBoxLayout(list);
    _addressList->setContentsMargins(0, 0, 0, 0);
    _addressList->setSpacing(8);
    aBodyColumn->addWidget(list);
    _addAddressButton = new QPushButton(PhoneOrderT::kNewAddress);
    _addAddressButton->setObjectName(QStringLiteral("phone-order-add-address"));
    _addAddressButton->setMinimumHeight(46);
    _addAddressButton->setStyleSheet(outlineSheet());
    connect(_addAddressButton, &QPushButton::clicked, this,
            [this] { fireAndForget(_addAddress(QPointer<PhoneOrderFormScreen>(this)), QStringLiteral("phone-order.add-address")); });
    aBodyColumn->addWidget(_addAddressButton);
    aColumn->addWidget(new SectionFormWidget(PhoneOrderT::kAddressSection, PhoneOrderT::kAddressDescription, aBody));
    aColumn->addStretch(1);
    _steps->addWidget(address);

    // Step 2: the order.
    auto *order = new QWidget;
    auto *oColumn = new QVBoxLayout(order);
    oColumn->setContentsMargins(0, 0, 0, 0);
    auto *oBody = new QWidget;
    auto *oBodyColumn = new QVBoxLayout(oBody);
    oBodyColumn->setContentsMargins(0, 0, 0, 0);
    oBodyColumn->setSpacing(10);
    _price = new AppTextField(PhoneOrderT::kPrice);
    _price->setObjectName(QStringLiteral("phone-order-price"));
    _price->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    _price->lineEdit()->setAlignment(Qt::AlignLeft);
    _price->lineEdit()->setValidator(new EnglishDigitsOnlyFormatter(_price->lineEdit()));
    _price->lineEdit()->addAction(fieldIcon(QStringLiteral("payments")), QLineEdit::LeadingPosition);
    // textChanged also covers text set by code, so the words under the field follow the amount
    // however it came there.
    connect(_price->lineEdit(), &QLineEdit::textChanged, this, &PhoneOrderFormScreen::_refreshWords);
    oBodyColumn->addWidget(_price);
    _words = caption(QString(), 12, QFont::Normal, AppColors::description, true);
    _words->setObjectName(QStringLiteral("phone-order-price-words"));
    // AlignAbsolute keeps Qt from mirroring the alignment, so the words stay on the right in a
    // right-to-left layout too.
    _words->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    oBodyColumn->addWidget(_words);
    _minutes = new AppTextField(PhoneOrderT::kMinutes);
    _minutes->setObjectName(QStringLiteral("phone-order-minutes"));
    _minutes->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    _minutes->lineEdit()->setAlignment(Qt::AlignLeft);
    // The length limit stands last in the chain, after the formatters that deal with the
    // characters themselves. Three digits are enough, as _validateOrder() takes at most 240
    // minutes.
    _minutes->lineEdit()->setValidator(new InputFormatterChain(
        {new EnglishDigitInputFormatter, new DigitsOnlyInputFormatter, new LengthLimitingInputFormatter(3)}, _minutes->lineEdit()));
    _minutes->lineEdit()->addAction(fieldIcon(QStringLiteral("order/timer")), QLineEdit::LeadingPosition);
    // A usual order can keep this value; it lies within the 1 to 240 that _validateOrder()
    // accepts.
    _minutes->setText(QStringLiteral("20"));
    oBodyColumn->addWidget(_minutes);
    _receipt = new AppTextField(PhoneOrderT::kReceipt);
    _receipt->setObjectName(QStringLiteral("phone-order-receipt"));
    _receipt->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    _receipt->lineEdit()->setAlignment(Qt::AlignLeft);
    _receipt->lineEdit()->setValidator(new EnglishDigitInputFormatter(_receipt->lineEdit()));
    _receipt->lineEdit()->addAction(fieldIcon(QStringLiteral("order/receipt")), QLineEdit::LeadingPosition);
    oBodyColumn->addWidget(_receipt);
    oBodyColumn->addWidget(phoneOrderFieldLabel(PhoneOrderT::kNote));
    _note = phoneOrderMultiLineField(QStringLiteral("order/note"), QStringLiteral("phone-order-note"));
    oBodyColumn->addWidget(_note);
    oColumn->addWidget(new SectionFormWidget(PhoneOrderT::kOrderSection, PhoneOrderT::kOrderDescription, oBody));
    oColumn->addStretch(1);
    _steps->addWidget(order);

    // The main button floats over the bottom of the page.
    _main = new ProgressButton(QString(), QColor(Qt::white), 18, this);
    // No layout holds this button. _refresh() gives it its size and place and raises it over the
    // scroll area, and resizeEvent() calls that again when the page changes size.
    _main->setObjectName(QStringLiteral("phone-order-continue"));
    _main->setMinimumHeight(52);
    _main->setCursor(Qt::PointingHandCursor);
    // Busy, it takes no presses but keeps its colours: the white ring and text say why.
    _main->setStyleSheet(mainButtonSheet());
    _main->setBusyText(PhoneOrderT::kWait);
    connect(_main, &QPushButton::clicked, this, &PhoneOrderFormScreen::continueStep);
    // Comes last because it touches the progress bar, the address button and the main button,
    // which must all exist by now.
    _refresh();
}

// Makes step the current one: the page, the markers, the focus and the main button follow it. Step
// must be 0, 1 or 2, as it indexes the stack here and the labels in _refresh().
void PhoneOrderFormScreen::_setStep(int step)
{
    // The stack already stands at 0 when the constructor asks for step 0, so the form opens
    // without a fade.
    const bool changed = step != _steps->currentIndex();
    _step = step;
    if (changed)
        _crossFadeTo(step);
    else
        _steps->setCurrentIndex(step);
    // Each step opens at its top, with the step markers, wherever the last one was scrolled.
    if (changed)
        _scroll->verticalScrollBar()->setValue(0);
    static_cast<StepHeader *>(_header)->setStep(step);
    if (step == 0)
        _phone->lineEdit()->setFocus();
    // The tiles are drawn from _customer, which the lookup may have replaced since this page was
    // last shown.
    if (step == 1)
        _rebuildAddresses();
    _refresh();
    // A step that leaves takes its field's focus with it; the page keeps it, so that keys
    // such as Escape still reach the page.
    if (step != 0) {
        // A focus on something still visible inside the page is left where it is. With no focus at
        // all, or one outside the page or on a hidden step, the page takes it.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !isAncestorOf(focus) || !focus->isVisibleTo(this))
            setFocus(Qt::OtherFocusReason);
    }
}

// Fades from the current page to another by laying a picture of the old one over the stack. The
// stack itself switches at once, so currentIndex() is already the new step while the fade runs.
void PhoneOrderFormScreen::_crossFadeTo(int step)
{
    // A fade still running ends where it was going before the next one starts.
    if (_fade)
        _fade->stop();
    QWidget *leaving = _steps->currentWidget();
    // A page that isn't on the screen is switched without a fade.
    const bool shown = _steps->isVisible() && leaving;
    PhoneOrderStepFadeOut *old = nullptr;
    if (shown) {
        // The picture has to be taken before the stack switches, while the old page still has its
        // place and size.
        old = new PhoneOrderStepFadeOut(leaving->grab(), _steps);
        old->setObjectName(QStringLiteral("phone-order-step-leaving"));
        old->setGeometry(leaving->geometry());
    }
    _steps->setCurrentIndex(step);
    if (!shown)
        return;
    QWidget *coming = _steps->currentWidget();
    auto *effect = new QGraphicsOpacityEffect(coming);
    // Set before the animation starts, so that the new page doesn't flash at full strength under
    // the old one.
    effect->setOpacity(0.0);
    coming->setGraphicsEffect(effect);
    old->show();
    old->raise();
    auto *fade = new QVariantAnimation(this);
    fade->setObjectName(QStringLiteral("phone-order-step-fade"));
    fade->setDuration(220);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Both objects may be deleted before the animation ends, so its handlers look at them through
    // guarded pointers.
    QPointer<QGraphicsOpacityEffect> fadeIn(effect);
    QPointer<PhoneOrderStepFadeOut> fadeOut(old);
    // The two opacities add up to 1: at 0.25 the new page is at 0.25 and the old picture at 0.75.
    connect(fade, &QVariantAnimation::valueChanged, this, [fadeIn, fadeOut](const QVariant &value) {
        if (fadeIn)
            fadeIn->setOpacity(value.toDouble());
        if (fadeOut)
            fadeOut->setOpacity(1.0 - value.toDouble());
    });
    // Stopped or finished, the step stands as drawn without the effect, and the old one goes.
    connect(fade, &QAbstractAnimation::stateChanged, this, [fade, coming, fadeIn, fadeOut](QAbstractAnimation::State now) {
        // This listens to the state and not to finished because stop() midway doesn't emit
        // finished, and a fade cut short by the next one needs the same clean-up.
        if (now != QAbstractAnimation::Stopped)
            return;
        // The object lives on until the event loop deletes it; without its name, a search for the
        // running fade no longer finds it.
        fade->setObjectName(QString());
        // Removes the effect only if it is still the one set here, so that a newer effect on the
        // same page stays.
        if (fadeIn && coming->graphicsEffect() == fadeIn)
            coming->setGraphicsEffect(nullptr);
        if (fadeOut) {
            fadeOut->hide();
            fadeOut->deleteLater();
        }
        // Deleted later because this code runs inside a signal of the animation itself.
        fade->deleteLater();
    });
    _fade = fade;
    fade->start();
}

// The tiles are rebuilt too, since their delete buttons take their enabled state from _busy when
// they are made. Callers that change the customer or the selection do so before setBusy goes back
// to false, so that this one redraw shows the result.
void PhoneOrderFormScreen::_setBusy(bool busy)
{
    _busy = busy;
    _refresh();
    _rebuildAddresses();
}

// Brings the progress bar and the buttons in line with _busy and _step, then places the main
// button. It changes neither of the two, so it can be called whenever one of them or the page's
// size has changed.
void PhoneOrderFormScreen::_refresh()
{
    _progress->setVisible(_busy);
    _main->setBusy(_busy);
    _main->setEnabled(!_busy);
    static const QString labels[3] = {PhoneOrderT::kCheckNumber, PhoneOrderT::kConfirmAddress, PhoneOrderT::kPlaceOrder};
    _main->setLabel(labels[_step]);
    if (!_busy)
        _main->setIcon(_step == 2 ? AppIcons::icon(QStringLiteral("check"), QColor(Qt::white))
                                  : QIcon(AppIcons::readingPixmap(QStringLiteral("arrow_forward"), QColor(Qt::white), 16,
                                                                  devicePixelRatioF(), layoutDirection())));
    _addAddressButton->setEnabled(!_busy);
    _main->adjustSize();
    // The width follows the label but never goes below 180. On a page 400 wide and 700 high, a
    // button of 180 lands at x = 110 and y = 624.
    _main->resize(std::max(_main->sizeHint().width(), 180), 52);
    _main->move((width() - _main->width()) / 2, height() - _main->height() - 24);
    _main->raise();
}

// Throws away the summary and the tiles and builds them again from _customer, _selectedAddressId
// and _busy. Whoever changes one of these has to call this, directly or through _setBusy() or
// _setStep(), for the page to show it.
void PhoneOrderFormScreen::_rebuildAddresses()
{
    // Later, not now: a tile's own press may be what asked for the new rows.
    auto clear = [](QLayout *layout) {
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // Hidden at once, as the widget itself stays alive until the event loop gets to
                // delete it.
                w->hide();
                w->deleteLater();
            }
            // Deletes only the layout's item. The widget isn't owned by it and goes through
            // deleteLater() above.
            delete item;
        }
    };
    clear(_addressList);
    auto *summaryLayout = static_cast<QVBoxLayout *>(_summary->layout());
    clear(summaryLayout);
    // Before a lookup, or after the number was edited, both areas simply stay empty.
    if (!_customer)
        return;
    // A known customer gets the order figures under the name, or under a general title when there
    // is no name. Others get a hint to add an address. The tiles below are built in both cases.
    if (_customer->exists) {
        auto *figures = new QWidget;
        auto *row = new QHBoxLayout(figures);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(stat(PhoneOrderT::kOrderCount, QString::number(_customer->orderCount), QStringLiteral("phone-order-count")), 1);
        auto rule = [] {
            auto *line = new QWidget;
            line->setFixedSize(1, 32);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(AppColors::divider)));
            return line;
        };
        row->addWidget(rule());
        row->addWidget(stat(PhoneOrderT::kTotalPurchases, formatGrouped(_customer->totalOrderPrice) + PhoneOrderT::kTomanSuffix,
                            QStringLiteral("phone-order-total")), 1);
        row->addWidget(rule());
        row->addWidget(stat(PhoneOrderT::kLastOrder, _customer->lastOrderLabel, QStringLiteral("phone-order-last")), 1);
        auto *section = new SectionFormWidget(_customer->name.isEmpty() ? PhoneOrderT::kHistory : _customer->name, PhoneOrderT::kHistoryDescription, figures);
        section->setObjectName(QStringLiteral("phone-order-history"));
        summaryLayout->addWidget(section);
    } else {
        auto *hint = new QWidget;
        auto *row = new QHBoxLayout(hint);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(tintedIconTile(QStringLiteral("order/person_add"), AppColors::brand, 36, 20));
        row->addWidget(caption(PhoneOrderT::kAddAddressHint, 13, QFont::Medium, AppColors::textPrimary), 1);
        auto *section = new SectionFormWidget(PhoneOrderT::kNewCustomer, PhoneOrderT::kNewCustomerDescription, hint);
        section->setObjectName(QStringLiteral("phone-order-new-customer"));
        summaryLayout->addWidget(section);
    }
    for (const PhoneOrderAddress &address : _customer->addresses) {
        // With nothing selected the optional equals no id, so no tile is marked.
        const bool chosen = _selectedAddressId == address.id;
        auto *tile = new QPushButton;
        tile->setObjectName(QStringLiteral("phone-order-address-") + QString::number(address.id));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(56);
        tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(chosen ? cssColour(AppColors::brand, 0.05) : cssColour(AppColors::labelFill),
                                     chosen ? cssColour(AppColors::brand, 0.35) : cssColour(AppColors::border)));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(10);
        auto *icon = new QLabel;
        icon->setObjectName(chosen ? QStringLiteral("address-chosen") : QStringLiteral("address-idle"));
        icon->setPixmap(AppIcons::pixmap(chosen ? QStringLiteral("check_circle") : QStringLiteral("location_on"),
                                         QColor::fromRgba(chosen ? QRgb(AppColors::brand) : AppColors::grey), 22, 2.0));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        QLabel *body = caption(address.body, 13, QFont::Normal, AppColors::textPrimary, true);
        // The icon and the text let presses through to the tile, so the whole row selects the
        // address. The delete button takes its own presses and so doesn't select it.
        body->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(body, 1);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("phone-order-delete-address"));
        setPlainToolTip(remove, PhoneOrderT::kDeleteAddress);
        remove->setAutoRaise(true);
        remove->setIcon(AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red)));
        remove->setIconSize(QSize(20, 20));
        remove->setEnabled(!_busy);
        // Copied because address refers into the customer's list, which may be replaced while the
        // tile's handlers are still connected.
        const qint64 id = address.id;
        connect(remove, &QToolButton::clicked, this,
                [this, id] { fireAndForget(_deleteAddress(QPointer<PhoneOrderFormScreen>(this), id), QStringLiteral("phone-order.delete")); });
        row->addWidget(remove);
        // The rebuild replaces the very tile that was pressed, which is why the old rows are
        // deleted later and not right here.
        connect(tile, &QPushButton::clicked, this, [this, id] {
            _selectedAddressId = id;
            _rebuildAddresses();
        });
        _addressList->addWidget(tile);
    }
}

void PhoneOrderFormScreen::_showMessage(const QString &message, bool success)
{
    SnackBarOptions options;
    options.icon = success ? AppIcons::icon(QStringLiteral("check_circle"), QColor(Qt::white)) : QIcon();
    MySnackBar(this).show(message, options);
}

// Accepts 11 digits that begin with 09, counted after digits() has converted the text. With show
// set, the field's error is set or cleared to match; otherwise the field is left as it is.
bool PhoneOrderFormScreen::_validatePhone(bool show)
{
    static const QRegularExpression mobile(QStringLiteral("^09\\d{9}$"));
    const bool ok = mobile.match(digits(_phone->text())).hasMatch();
    if (show)
        _phone->setErrorText(ok ? QString() : PhoneOrderT::kPhoneInvalid);
    return ok;
}

// Both fields are checked before the results are combined, so two mistakes show two errors at
// once. The price must be at least 1, and the minutes must lie from 1 to 240: 0 and 241 are
// refused.
bool PhoneOrderFormScreen::_validateOrder()
{
    qint64 price = 0;
    const bool priceOk = parseInteger(digits(_price->text()), &price) && price >= 1;
    _price->setErrorText(priceOk ? QString() : PhoneOrderT::kPriceInvalid);
    qint64 minutes = 0;
    const bool minutesOk = parseInteger(digits(_minutes->text()), &minutes) && minutes >= 1 && minutes <= 240;
    _minutes->setErrorText(minutesOk ? QString() : PhoneOrderT::kMinutesInvalid);
    return priceOk && minutesOk;
}

// A customer and an address belong to the number they were looked up with, so an edit drops both.
// With nothing to drop it returns early, which spares a rebuild on each key press.
void PhoneOrderFormScreen::_phoneEdited()
{
    if (!_customer && !_selectedAddressId)
        return;
    _customer.reset();
    _selectedAddressId.reset();
    _rebuildAddresses();
}

// Spells out the price under its field so that a missing or extra zero is noticed. An empty, zero
// or unreadable amount hides the line.
void PhoneOrderFormScreen::_refreshWords()
{
    const QString text = digits(_price->text());
    qint64 value = 0;
    std::optional<QString> words;
    // An amount too long to hold gives no words rather than a wrapped number.
    if (text.size() <= 15 && parseInteger(text, &value) && value > 0)
        words = persianNumberWords(value);
    _words->setText(words ? *words + PhoneOrderT::kTomanSuffix : QString());
    _words->setVisible(words.has_value());
}

// Runs the current step's action. Step 0 only starts the lookup, and _findCustomer() moves on once
// a customer has come back. Step 1 needs a chosen address and moves on at once. The last step
// starts _submit(), which checks the fields itself.
void PhoneOrderFormScreen::continueStep()
{
    if (_busy)
        return;
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    switch (_step) {
    case 0:
        if (_validatePhone(true))
            fireAndForget(_findCustomer(QPointer<PhoneOrderFormScreen>(this)), QStringLiteral("phone-order.find"));
        return;
    case 1:
        if (!_selectedAddressId) {
            _showMessage(PhoneOrderT::kChooseAddress);
            return;
        }
        _setStep(2);
        return;
    default:
        fireAndForget(_submit(QPointer<PhoneOrderFormScreen>(this)), QStringLiteral("phone-order.submit"));
        return;
    }
}

// Does nothing while a request runs, so the page a request belongs to stays in place until its
// answer is in. From the first step there is nowhere to go back to, and finished(false) leaves the
// rest to the listener.
void PhoneOrderFormScreen::back()
{
    if (_busy)
        return;
    if (_step == 0) {
        Q_EMIT finished(false);
        return;
    }
    _setStep(_step - 1);
}

// Both keys are used up here even when back() does nothing because of a running request, so they
// don't reach the parent widget.
void PhoneOrderFormScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Spontaneous events come from the window system, for instance when a minimised window is
// restored; the focus isn't moved then.
void PhoneOrderFormScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A focus given before the page stood in a window goes nowhere: the first step's field
    // takes it as the page shows, so the owner types the number straight away.
    if (_step == 0 && !event->spontaneous())
        _phone->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// The main button lies outside the layouts, so it has to be placed again by hand.
void PhoneOrderFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _refresh();
}

// Callers have already checked the number and _busy, and self is alive when it starts. On success
// it fills in the customer and opens the address step; on failure it stays on the first step with
// a message.
QCoro::Task<void> PhoneOrderFormScreen::_findCustomer(QPointer<PhoneOrderFormScreen> self)
{
    // This copy is both what is sent and what the field is compared with once the answer is in.
    const QString phone = digits(self->_phone->text());
    const qint64 storeId = self->_storeId;
    PhoneOrderRepository *repository = &self->_repository;
    self->_setBusy(true);
    const ApiResult<PhoneOrderCustomer> result = co_await repository->findCustomer(phone, storeId);
    if (!self)
        co_return;
    // Ended before the number is compared, so that the early return below doesn't leave the form
    // locked.
    self->_setBusy(false);
    // The number was edited while the answer was on its way: it is not this customer.
    if (digits(self->_phone->text()) != phone)
        co_return;
    if (result.isSuccess && result.data) {
        // An answer without a name keeps what was typed in the field.
        if (!result.data->name.isEmpty())
            self->_name->setText(result.data->name);
        self->_customer = *result.data;
        // A single saved address is chosen straight away. With none, or with two or more, nothing
        // is chosen and continueStep() asks for a choice.
        self->_selectedAddressId = result.data->addresses.size() == 1 ? std::optional<qint64>(result.data->addresses.first().id)
                                                                      : std::nullopt;
        // Comes after the two assignments above because _setStep() draws the tiles from them.
        self->_setStep(1);
        co_return;
    }
    self->_showMessage(result.message.value_or(PhoneOrderT::kCustomerFailed));
}

// Asks for the address text, saves it under the customer's number and selects it. The form isn't
// busy while the dialog is open, only while the request runs.
QCoro::Task<void> PhoneOrderFormScreen::_addAddress(QPointer<PhoneOrderFormScreen> self)
{
    if (!self || self->_busy || !self->_customer)
        co_return;
    auto *dialog = new AddressDialog;
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.objectName = QStringLiteral("add-address-surface");
    ModalSurface *surface = ModalSurface::open(self, dialog, options);
    if (!surface)
        co_return;
    dialog->edit()->setFocus();
    const QVariant result = co_await surface->result();
    // An invalid result means that the dialog was closed without an address.
    if (!self || !result.isValid())
        co_return;
    const QString body = result.toString();
    const QString trimmedName = self->_name->text().trimmed();
    // A local, not a conditional inside the awaited call: GCC 12 miscompiles that.
    std::optional<QString> name;
    if (!trimmedName.isEmpty())
        name = trimmedName;
    const QString phone = digits(self->_phone->text());
    const qint64 storeId = self->_storeId;
    PhoneOrderRepository *repository = &self->_repository;
    self->_setBusy(true);
    const ApiResult<PhoneOrderAddress> added = co_await repository->addAddress(body, name, phone, storeId);
    if (!self)
        co_return;
    // The customer is tested again after the awaits, since the copy below needs one. A success
    // without data counts as a failure.
    if (added.isSuccess && added.data && self->_customer) {
        QList<PhoneOrderAddress> addresses = self->_customer->addresses;
        addresses.append(*added.data);
        // The list and the selection are changed before _setBusy(false), whose rebuild then draws
        // the new tile already chosen.
        self->_customer = self->_customer->copyWith(addresses, self->_name->text().trimmed());
        self->_selectedAddressId = added.data->id;
        self->_setBusy(false);
        co_return;
    }
    self->_setBusy(false);
    self->_showMessage(added.message.value_or(PhoneOrderT::kAddressNotAdded));
}

// Asks first, then deletes on the server and only after that in the list shown, so a failed
// request leaves the tiles as they were.
QCoro::Task<void> PhoneOrderFormScreen::_deleteAddress(QPointer<PhoneOrderFormScreen> self, qint64 addressId)
{
    if (!self || self->_busy)
        co_return;
    ConfirmDialogOptions options;
    options.confirmText = PhoneOrderT::kDelete;
    options.cancelText = PhoneOrderT::kCancel;
    options.icon = AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red));
    const bool yes = co_await ConfirmDialog::show(self, PhoneOrderT::kDeleteQuestion, PhoneOrderT::kDeleteAddress, options);
    if (!yes || !self)
        co_return;
    PhoneOrderRepository *repository = &self->_repository;
    const QString phone = digits(self->_phone->text());
    self->_setBusy(true);
    const EmptyResult result = co_await repository->deleteAddress(addressId, phone, self->_storeId);
    if (!self)
        co_return;
    if (result.isSuccess) {
        if (self->_customer) {
            QList<PhoneOrderAddress> addresses = self->_customer->addresses;
            addresses.removeIf([addressId](const PhoneOrderAddress &a) { return a.id == addressId; });
            // Called without a name, so the customer keeps the present one.
            self->_customer = self->_customer->copyWith(addresses);
        }
        // A deleted address must not stay chosen, or _submit() would send its id. Another chosen
        // address is left alone.
        if (self->_selectedAddressId == addressId)
            self->_selectedAddressId.reset();
        self->_setBusy(false);
        self->_showMessage(PhoneOrderT::kAddressDeleted, true);
        co_return;
    }
    self->_setBusy(false);
    self->_showMessage(result.message.value_or(PhoneOrderT::kAddressNotDeleted));
}

// Sends the order from what the fields hold now. Invalid fields show their own errors, and no
// request goes out without a chosen address.
QCoro::Task<void> PhoneOrderFormScreen::_submit(QPointer<PhoneOrderFormScreen> self)
{
    if (!self->_validateOrder() || !self->_selectedAddressId)
        co_return;
    PhoneOrderDraft draft;
    draft.addressId = *self->_selectedAddressId;
    qint64 minutes = 0;
    (void)parseInteger(digits(self->_minutes->text()), &minutes);
    // The cast loses nothing, as _validateOrder() has just limited the minutes to 240.
    draft.deliveryTime = int(minutes);
    (void)parseInteger(digits(self->_price->text()), &draft.price);
    const QString note = self->_note->toPlainText().trimmed();
    // A blank note, name or receipt becomes nullopt, which the repository sends as JSON null and
    // not as an empty text.
    draft.description = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    const QString name = self->_name->text().trimmed();
    draft.name = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    // Trimmed a second time because taking out a comma can leave a blank at the end: "12 ," first
    // becomes "12 " and then "12".
    const QString receipt = digits(self->_receipt->text().trimmed()).trimmed();
    draft.orderNumber = receipt.isEmpty() ? std::nullopt : std::optional<QString>(receipt);
    draft.phone = digits(self->_phone->text());
    draft.storeId = self->_storeId;
    PhoneOrderRepository *repository = &self->_repository;
    self->_setBusy(true);
    // The draft was filled before the await, so it doesn't depend on the fields while the request
    // runs.
    const ApiResult<qint64> result = co_await repository->create(draft);
    if (!self)
        co_return;
    self->_setBusy(false);
    // The new order's id isn't needed here, so success alone is enough. Nothing touches self after
    // the signal, as its listener may close the page.
    if (result.isSuccess) {
        Q_EMIT self->finished(true);
        co_return;
    }
    // The form stays on the last step with its fields as they were, so the order can be sent
    // again.
    self->_showMessage(result.message.value_or(PhoneOrderT::kOrderFailed));
}

} // namespace velmora
