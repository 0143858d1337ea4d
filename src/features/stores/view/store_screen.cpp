/*
 * Builds a settings form from a snapshot of the active store, checks it and sends it through the
 * shared cubit. The constructor fills the fields once; later cubit changes reach only _refresh,
 * which reads the loading flag, so typed text is left alone. A press on save goes through
 * _startSave, which ignores it while loading, to _submit, which validates, gathers the fields and
 * awaits the cubit. Success emits closeRequested, the same signal the back button gives, while
 * failure shows a message and keeps the edits. Separately, resizes of the page or the scroll
 * viewport lead to _relayoutCards, which chooses one or two columns.
 */
#include "features/stores/view/store_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/domain/store_settings_validation.h"
#include "features/stores/domain/texts.h"
#include "ui/widgets/progress_button.h"
#include "features/stores/view/store_icons.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/section_form_widget.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Used for both the input limit and the counter under the field, so the two cannot drift apart.
constexpr int phoneMaxLength = 11;
// Counted in QString units (UTF-16), so a character outside the basic plane takes two of the
// fifty.
constexpr int addressMaxLength = 50;

// A switch with its title and subtitle; a press anywhere on the row flips it.
class SwitchRow final : public QWidget {
public:
    // The layout makes the row the toggle's parent. The caller keeps its own pointer to read the
    // state when saving.
    SwitchRow(const QString &title, const QString &subtitle, ToggleSwitch *toggle)
        : _toggle(toggle)
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleLabel = new QLabel(title);
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setWordWrap(true);
        AppTextStyles::apply(titleLabel, AppTextStyles::label);
        texts->addWidget(titleLabel);
        auto *subtitleLabel = new QLabel(subtitle);
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setWordWrap(true);
        AppTextStyles::apply(subtitleLabel, AppTextStyles::description);
        texts->addWidget(subtitleLabel);
        row->addLayout(texts, 1);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
    }

protected:
    // A release over the labels bubbles up to the row, as a plain QLabel does not take mouse
    // events. The position must still be inside the row, so dragging off before letting go cancels
    // the press.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _toggle->isEnabled())
            _toggle->toggle();
    }

private:
    ToggleSwitch *_toggle;
};

// A field that reads left to right whatever the page's direction: numbers.
void makeNumberField(QLineEdit *edit)
{
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A hint for on-screen keyboards only; it does not stop other characters. That is the job of
    // each field's validator.
    edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
}

// A passed check has no message and becomes an empty string here, so handing the result to a field
// also clears an earlier error.
QString errorOf(const std::optional<QString> &message)
{
    return message.value_or(QString());
}

} // namespace

StoreScreen::StoreScreen(ActiveStoreCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
{
    setObjectName(QStringLiteral("store-settings-screen"));
    setPageBackground(this);
    // Without an active store the fields start from a default Store, as reading the empty optional
    // directly would be undefined.
    const Store store = cubit.state().active.value_or(Store{});
    _name = store.name;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The app bar.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("store-settings-app-bar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    barRow->setSpacing(8);
    _back = new QToolButton;
    _back->setObjectName(QStringLiteral("store-settings-back"));
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(22, 22));
    _back->setFixedSize(40, 40);
    _back->setIcon(AppIcons::icon(QLatin1String(StoreIcons::arrowForward), AppColors::textPrimary));
    _back->setCursor(Qt::PointingHandCursor);
    barRow->addWidget(_back);
    auto *title = new QLabel(store_texts::kSettingsTitle);
    title->setObjectName(QStringLiteral("store-settings-title"));
    title->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(title, AppTextStyles::title);
    barRow->addWidget(title, 1);
    column->addWidget(bar);
    // Signal to signal: leaving this way asks nothing and sends nothing, and the edits go with the
    // page.
    connect(_back, &QToolButton::clicked, this, &StoreScreen::closeRequested);

    // The fields, each in its section card.
    _phone = new AppTextField(store_texts::kPhoneLabel);
    _phone->setObjectName(QStringLiteral("store-phone"));
    makeNumberField(_phone->lineEdit());
    _phone->lineEdit()->setValidator(new InputFormatterChain(
        {new PhoneNumberPasteFormatter(phoneMaxLength), new EnglishDigitInputFormatter,
         new LengthLimitingInputFormatter(phoneMaxLength)},
        _phone->lineEdit()));
    _phone->setText(store.phone);

    _emergency = new AppTextField(store_texts::kEmergencyLabel);
    _emergency->setObjectName(QStringLiteral("store-emergency-phone"));
    makeNumberField(_emergency->lineEdit());
    _emergency->lineEdit()->setPlaceholderText(store_texts::kEmergencyHint);
    // No length limit here: a paste is only made digits, its form is the check's to judge.
    _emergency->lineEdit()->setValidator(new InputFormatterChain(
        {new PhoneNumberPasteFormatter(0), new EnglishDigitInputFormatter}, _emergency->lineEdit()));
    _emergency->setText(store.emergencyPhone);

    auto *addressBox = new QWidget;
    addressBox->setObjectName(QStringLiteral("store-address"));
    {
        auto *addressColumn = new QVBoxLayout(addressBox);
        addressColumn->setContentsMargins(0, 0, 0, 0);
        addressColumn->setSpacing(4);
        auto *label = new QLabel(store_texts::kAddressLabel);
        label->setProperty("fieldLabel", true);
        label->setTextFormat(Qt::PlainText);
        addressColumn->addWidget(label);
        _address = new QPlainTextEdit;
        _address->setObjectName(QStringLiteral("store-address-edit"));
        AppDecorations::apply(_address, AppDecorations::input);
        // Tab moves on to the next field instead of typing a tab into the address.
        _address->setTabChangesFocus(true);
        // Read right to left like the page, whatever the first letter typed: a Persian or mixed
        // address starts at the right edge, and so does the cursor of the empty field. (The
        // document would otherwise judge each line by its first letter, and an empty one by the
        // field's direction when it was made, before it joined the page.)
        _address->setLayoutDirection(Qt::RightToLeft);
        alignLinesToStart(_address);
        // Must stay ahead of the textChanged connection further down: with that handler attached,
        // a stored address over the limit would be cut on opening.
        _address->setPlainText(store.address);
        // Two to four lines: it grows with the text and scrolls beyond four.
        const int line = _address->fontMetrics().lineSpacing();
        // With a line spacing of 20 pixels the field may be 66 to 106 pixels high. The font is
        // measured once, here.
        _address->setMinimumHeight(2 * line + 26);
        _address->setMaximumHeight(4 * line + 26);
        addressColumn->addWidget(_address);
        _addressHelp = new QLabel;
        _addressHelp->setObjectName(QStringLiteral("field-help"));
        _addressHelp->setProperty("fieldHelp", true);
        _addressHelp->setTextFormat(Qt::PlainText);
        _addressHelp->setWordWrap(true);
        // One line is reserved even without a message, so a one-line error does not push the rest
        // of the card down.
        _addressHelp->setMinimumHeight(_addressHelp->fontMetrics().height());
        addressColumn->addWidget(_addressHelp);
    }

    _minPayment = new AppTextField(store_texts::kMinPaymentLabel);
    _minPayment->setObjectName(QStringLiteral("store-min-payment"));
    makeNumberField(_minPayment->lineEdit());
    _minPayment->lineEdit()->setValidator(new EnglishDigitInputFormatter(_minPayment->lineEdit()));
    // QString::number gives plain Latin digits without group separators, whatever the locale.
    _minPayment->setText(QString::number(store.minPayment));
    {
        // The currency sits inside the field at its end.
        auto *suffix = new QLabel(store_texts::kToman, _minPayment->lineEdit());
        // eventFilter finds the label by this name, so the two strings must change together.
        suffix->setObjectName(QStringLiteral("store-min-payment-suffix"));
        AppTextStyles::apply(suffix, AppTextStyles::description);
        // The label is in no layout, so it has to be sized by hand before its width is read for
        // the margin.
        suffix->adjustSize();
        _minPayment->lineEdit()->setTextMargins(0, 0, suffix->width() + 8, 0);
        // The label is also placed by hand: eventFilter moves it on each resize of the field.
        _minPayment->lineEdit()->installEventFilter(this);
    }

    auto *cod = new ToggleSwitch;
    cod->setObjectName(QStringLiteral("store-cod-switch"));
    cod->setChecked(store.isCod);
    _cod = cod;
    auto *pickup = new ToggleSwitch;
    pickup->setObjectName(QStringLiteral("store-pickup-switch"));
    pickup->setChecked(store.isPickup);
    _pickup = pickup;

    // The order of these calls is the order on the page, since _relayoutCards places cards by
    // their index in _cards. Until that first placement the cards are in no layout.
    const auto card = [this](const QString &title, const QString &description, QWidget *child) {
        auto *section = new SectionFormWidget(title, description, child);
        _cards << section;
        return section;
    };
    card(store_texts::kPhoneSection, store_texts::kPhoneDescription, _phone);
    card(store_texts::kEmergencySection, store_texts::kEmergencyDescription, _emergency);
    card(store_texts::kAddressSection, store_texts::kAddressDescription, addressBox);
    card(store_texts::kMinPaymentSection, store_texts::kMinPaymentDescription, _minPayment);
    card(store_texts::kPaymentSection, store_texts::kPaymentDescription,
         new SwitchRow(store_texts::kCodSwitch, store_texts::kCodSubtitle, cod));
    card(store_texts::kDeliverySection, store_texts::kDeliveryDescription,
         new SwitchRow(store_texts::kPickupSwitch, store_texts::kPickupSubtitle, pickup));

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("store-settings-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The cards' width is derived from the viewport, so sideways scrolling is not needed.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("store-settings-page"));
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
    _cardsHost = new QWidget;
    _cardsHost->setObjectName(QStringLiteral("store-settings-cards"));
    // Only an initial limit: setFixedWidth in _relayoutCards replaces it, and availableWidth
    // applies the same maximum there.
    _cardsHost->setMaximumWidth(kMaxContentWidth);
    _grid = new QGridLayout(_cardsHost);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(kCardSpacing);
    _grid->setVerticalSpacing(kCardSpacing);
    pageColumn->addWidget(_cardsHost, 0, Qt::AlignHCenter);
    pageColumn->addStretch(1);
    _scroll->setWidget(page);
    // The viewport is watched as well as the page, because a vertical scroll bar can appear and
    // narrow it while the page keeps its size.
    _scroll->viewport()->installEventFilter(this);
    column->addWidget(_scroll, 1);

    // The bottom bar.
    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("store-settings-bottom-bar"));
    bottom->setAttribute(Qt::WA_StyledBackground, true);
    // The colours are read inside the lambda, so each run takes the current ones. Arguments fill
    // by number, not by place in the text: the border goes to %1 and the card colour to %2.
    setThemedStyleSheet(bottom, [] {
        return QStringLiteral("QWidget#store-settings-bottom-bar { background: %2; border-top: 1px solid %1; }")
            .arg(QColor::fromRgba(AppColors::border).name(), QColor::fromRgba(AppColors::card).name());
    });
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 10, 16, 12);
    _save = new ProgressButton(store_texts::kSave, QColor::fromRgba(AppColors::onBrand), 20);
    _save->setObjectName(QStringLiteral("store-settings-save"));
    AppButtonStyles::apply(_save, AppButtonStyles::filled);
    _save->setFixedHeight(52);
    _save->setCursor(Qt::PointingHandCursor);
    bottomRow->addWidget(_save);
    column->addWidget(bottom);

    // Phone and minimum order are checked from the first edit on; the others when saving.
    connect(_phone->lineEdit(), &QLineEdit::textEdited, this, [this] { _checkPhone(); });
    connect(_phone->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        _phone->setHelperText(QStringLiteral("%1/%2").arg(text.size()).arg(phoneMaxLength));
    });
    // The stored number was set before the connection above existed, so the first count is written
    // by hand, such as 11/11 for a full number.
    _phone->setHelperText(QStringLiteral("%1/%2").arg(_phone->text().size()).arg(phoneMaxLength));
    connect(_minPayment->lineEdit(), &QLineEdit::textEdited, this, [this] { _checkMinPayment(); });
    connect(_address, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _address->toPlainText();
        if (text.size() <= addressMaxLength)
            return;
        // Growth stops at the limit; an address loaded longer is kept until edited.
        QTextCursor cursor = _address->textCursor();
        // setPlainText puts the cursor back at the start, so its place is kept. Typing at 20 in a
        // full field leaves the cursor at 21 and drops the last character; pasting up to position
        // 55 ends at 50.
        const int position = cursor.position();
        // Without the blocker, setPlainText would emit textChanged and enter this handler again.
        QSignalBlocker block(_address);
        _address->setPlainText(text.left(addressMaxLength));
        cursor = _address->textCursor();
        cursor.setPosition(std::min(position, int(addressMaxLength)));
        _address->setTextCursor(cursor);
    });
    connect(_save, &QPushButton::clicked, this, &StoreScreen::_startSave);
    // The cubit is held by reference and must outlive the page. With the page as context, the
    // connection ends when the page is destroyed.
    connect(&_cubit, &CubitBase::changed, this, [this] { _refresh(); });

    // Needed once here to put the cards into the grid, before any resize arrives.
    _relayoutCards();
    _refresh();
}

int StoreScreen::cardColumns(int availableWidth)
{
    return availableWidth >= kTwoColumnsFrom ? 2 : 1;
}

int StoreScreen::availableWidth() const
{
    // A viewport of 792 pixels gives 760 and so two columns, 791 gives 759 and one, and 1200 is
    // capped at 1080. A viewport narrower than the padding gives a negative number, which
    // _relayoutCards raises to 0.
    return std::min(kMaxContentWidth, _scroll->viewport()->width() - 2 * kPagePadding);
}

// The width is set on each call, but the cards are placed anew only when the number of columns
// changes. As _columns starts at 0, the first call always places them.
void StoreScreen::_relayoutCards()
{
    const int available = std::max(0, availableWidth());
    const int columns = cardColumns(available);
    _cardsHost->setFixedWidth(available);
    if (columns == _columns)
        return;
    _columns = columns;
    // Takes the cards out of their old cells before they are added again; removeWidget neither
    // deletes nor hides them.
    for (SectionFormWidget *c : std::as_const(_cards))
        _grid->removeWidget(c);
    // Fills row by row: with two columns, card 4 goes to row 2, column 0 and card 5 beside it.
    // AlignTop lets a short card keep its height next to a taller one.
    for (int i = 0; i < _cards.size(); ++i)
        _grid->addWidget(_cards[i], i / columns, i % columns, Qt::AlignTop);
    // Both columns are set even for one, because the grid remembers stretch: the emptied second
    // column would otherwise go on taking half the width.
    for (int c = 0; c < 2; ++c)
        _grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void StoreScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayoutCards();
}

// Only watches: the base class's answer is returned, so the viewport and the field still handle
// their own events. A 50 by 20 label in a 300 by 40 field lands at (240, 10).
bool StoreScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == _scroll->viewport()) {
            _relayoutCards();
        } else if (watched == _minPayment->lineEdit()) {
            auto *edit = _minPayment->lineEdit();
            if (auto *suffix = edit->findChild<QLabel *>(QStringLiteral("store-min-payment-suffix")))
                suffix->move(edit->width() - suffix->width() - 10, (edit->height() - suffix->height()) / 2);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads back what _checkAddress left on the help label. Before the first check the property is
// unset, which counts as false and gives an empty string.
QString StoreScreen::addressError() const
{
    return _addressHelp->property("hasError").toBool() ? _addressHelp->text() : QString();
}

// Follows the cubit's loading flag, so work it does for others also holds the save button.
void StoreScreen::_refresh()
{
    const bool loading = _cubit.state().loading;
    _save->setBusy(loading);
    _save->setEnabled(!loading);
}

// An empty optional from the validator means the text passed. The field is updated either way, so
// a corrected number loses its message at once.
bool StoreScreen::_checkPhone()
{
    const auto error = store_settings::validatePhone(_phone->text());
    _phone->setErrorText(errorOf(error));
    return !error;
}

bool StoreScreen::_checkMinPayment()
{
    const auto error = store_settings::validateMinPayment(_minPayment->text());
    _minPayment->setErrorText(errorOf(error));
    return !error;
}

bool StoreScreen::_checkEmergency()
{
    const auto error = store_settings::validateEmergencyPhone(_emergency->text());
    _emergency->setErrorText(errorOf(error));
    return !error;
}

bool StoreScreen::_checkAddress()
{
    const auto error = store_settings::validateAddress(_address->toPlainText());
    _addressHelp->setText(errorOf(error));
    // Set on both widgets: the label's property also serves addressError, while the editor's marks
    // the input itself.
    _addressHelp->setProperty("hasError", error.has_value());
    _address->setProperty("hasError", error.has_value());
    // Qt does not reevaluate style rules when a dynamic property changes, so both widgets are
    // repolished.
    repolish(_addressHelp);
    repolish(_address);
    return !error;
}

bool StoreScreen::validate()
{
    // Every field shows its message, not only the first failing one.
    const bool phone = _checkPhone();
    const bool emergency = _checkEmergency();
    const bool address = _checkAddress();
    const bool minPayment = _checkMinPayment();
    // The results are joined only here, as chaining the calls with && would skip the checks after
    // the first failure.
    return phone && emergency && address && minPayment;
}

// A slot cannot await, so the coroutine is started detached. Asking the cubit itself stops a
// second save even if the button has not caught up.
void StoreScreen::_startSave()
{
    if (_cubit.state().loading)
        return;
    fireAndForget(_submit(), QStringLiteral("stores.settings-save"));
}

// Runs straight through to the co_await, so all fields are read in one go and later typing does
// not change what is sent.
QCoro::Task<void> StoreScreen::_submit()
{
    if (!validate())
        co_return;
    qint64 minPayment = 0;
    // The check above read the same text; should the two readings ever part, nothing is sent
    // rather than a minimum of 0.
    if (!parseInteger(store_settings::normalise(_minPayment->text()), &minPayment))
        co_return;
    ActiveStoreCubit::SettingsUpdate update;
    update.name = _name;
    update.phone = store_settings::normalise(_phone->text());
    update.emergencyPhone = _emergency->text();
    update.address = _address->toPlainText();
    update.minPayment = minPayment;
    update.isCod = _cod->isChecked();
    update.isPickup = _pickup->isChecked();

    // The back button stays usable during a save, so the page may be gone when the await resumes.
    // The pointer is taken beforehand, and no member may be touched until it has been checked.
    QPointer<StoreScreen> self(this);
    const EmptyResult result = co_await _cubit.submitUpdate(update);
    if (!self)
        co_return;
    // Either branch is the last use of the page; keep it so, since a receiver of closeRequested
    // may take the page down.
    if (result.isSuccess)
        Q_EMIT self->closeRequested();
    else
        MySnackBar(self).show(messageOr(result.message, store_texts::kSomethingWentWrong));
}

} // namespace velmora
