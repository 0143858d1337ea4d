/*
 * Asks the store for a product, its share of the discount and its limits, and hands the answer
 * back as JSON. ask() opens the form in a modal surface and waits; the submit button calls
 * submit(), which checks the fields and returns a body only if all are valid, and that body
 * travels as text through the surface's result back to ask(). While the owner types, _refresh()
 * redraws the share panel and the summary. The picker first settles _chosen, on which the prices
 * depend. Numeric fields are read through number(), whose -1 for unreadable text the range checks
 * rely on.
 */
#include "features/promotions/view/campaign_proposal_dialog.h"

#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_widgets.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/text_limits.h"
#include "core/utils/money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace campaign_texts;

namespace {

constexpr int kNoteLimit = 1000;

QWidget *section(const QString &number, const QString &heading)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    auto *badge = new QLabel(number);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(24, 24);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 7px; font-weight: 700;")
                             .arg(promotionRgba(kCampaignBrand, 0.12), promotionHex(kCampaignBrand)));
    row->addWidget(badge);
    row->addWidget(campaignText(heading, false, 14, true), 1);
    return w;
}

// The key names the field, and the key with "-input" the line edit inside it, so that the two can
// be found apart.
AppTextField *numberField(const QString &label, const QString &help, const QString &key, const QString &initial)
{
    auto *field = new AppTextField(label);
    field->setObjectName(key);
    field->setHelperText(help);
    QLineEdit *edit = field->lineEdit();
    edit->setObjectName(key + QStringLiteral("-input"));
    // The form runs right to left, but a number is typed and read from left to right.
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignLeft);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // The filter comes first and lets digits of any script through; the second formatter then
    // turns them into Persian ones. number() turns them back before parsing.
    edit->setValidator(new InputFormatterChain(
        {new DigitsOnlyInputFormatter(DigitsOnlyInputFormatter::Accept::anyDigits), new PersianDigitInputFormatter},
        edit));
    field->setText(initial);
    return field;
}

} // namespace

// Gives -1 for empty text and for whatever parseInteger refuses, so "۱۲" gives 12 and "" gives -1.
// No field allows a negative number, so callers need no separate test for unreadable input.
qint64 CampaignProposalDialog::number(const QString &text)
{
    qint64 value = 0;
    const QString latin = toLatinDigits(text).trimmed();
    if (latin.isEmpty() || !parseInteger(latin, &value))
        return -1;
    return value;
}

// Order matters in here: the picker is emptied before its signals are connected, so that the form
// opens without an error, and _refresh() comes last because it reads fields from every section.
CampaignProposalDialog::CampaignProposalDialog(CampaignProposalOptions options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    setObjectName(QStringLiteral("campaign-proposal-form"));
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 14, 12, 10);
    titleRow->addWidget(campaignText(_options.invitation ? proposalAddTitle : proposalRequestTitle, false, 16, true), 1);
    auto *closer = new QToolButton;
    closer->setObjectName(QStringLiteral("campaign-proposal-close"));
    setPlainToolTip(closer, proposalClose);
    closer->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    closer->setAutoRaise(true);
    connect(closer, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    titleRow->addWidget(closer);
    outer->addLayout(titleRow);

    auto *form = new QWidget;
    auto *l = new QVBoxLayout(form);
    l->setContentsMargins(20, 8, 20, 16);
    l->setSpacing(12);
    if (_options.campaignTitle)
        l->addWidget(campaignText(*_options.campaignTitle, false, 15, true));
    l->addWidget(campaignInfoPanel(campaignText(proposalIntro, false, 12)));

    l->addWidget(section(campaignNumber(1), sectionProduct));
    _picker = new DropDown;
    _picker->setObjectName(QStringLiteral("campaign-product-picker"));
    _picker->setEditable(true);
    _picker->setInsertPolicy(QComboBox::NoInsert);
    _picker->lineEdit()->setPlaceholderText(pickerLabel);
    // Rows are added in the order of _options.products, so a row's index is also the product's
    // index; the choice below depends on that.
    for (const ProductMinimalEntity &p : _options.products)
        _picker->addItem(p.name, QVariant::fromValue(p.id));
    // A combo box selects its first item by itself when it is filled. Without this the first
    // product would look chosen before the owner picked one.
    _picker->setCurrentIndex(-1);
    _picker->completer()->setFilterMode(Qt::MatchContains);
    _picker->completer()->setCompletionMode(QCompleter::PopupCompletion);
    _picker->setMinimumHeight(44);
    // The product sent is the one the picker's text names: a list choice, or a name typed in full.
    // Text edited after a choice so that it names no product is no choice, whatever the list
    // chose before.
    auto follow = [this] {
        _pickerUsed = true;
        // Cleared first, so that any text that leads to no product leaves nothing chosen.
        _chosen.reset();
        const QString text = _picker->currentText().trimmed();
        int index = _picker->currentIndex();
        // The current row is kept if its text still matches, which matters when two products share
        // a name: picking the second of them stays the second. Otherwise the first row with that
        // exact name is taken, or none.
        if (index < 0 || _picker->itemText(index).trimmed() != text) {
            index = -1;
            for (int i = 0; i < _picker->count() && index < 0; ++i)
                if (_picker->itemText(i).trimmed() == text)
                    index = i;
        }
        if (!text.isEmpty() && index >= 0 && index < _options.products.size())
            _chosen = _options.products[index];
        _pickerError->setText(_productError());
        _refresh();
    };
    // Both signals are needed: typing can change the text without changing the row. One choice may
    // run the step twice, which does no harm, as it starts from the picker's state each time.
    connect(_picker, &QComboBox::currentIndexChanged, this, follow);
    connect(_picker, &QComboBox::editTextChanged, this, follow);
    l->addWidget(_picker);
    _pickerError = campaignText(QString(), false, 12);
    _pickerError->setObjectName(QStringLiteral("campaign-product-picker-error"));
    _pickerError->setStyleSheet(_pickerError->styleSheet() + QStringLiteral(" color: %1;").arg(promotionHex(AppColors::error)));
    l->addWidget(_pickerError);

    l->addWidget(section(campaignNumber(2), sectionShare));
    // Starts at the minimum, the smallest share that _shareError() accepts when the minimum is
    // within 0 to 100.
    _share = numberField(shareLabel, shareHelpPrefix + campaignNumber(_minimum()) + QStringLiteral("٪"),
                         QStringLiteral("campaign-share-field"), campaignNumber(_minimum()));
    l->addWidget(_share);
    _shareText = campaignText(QString(), false, 13);
    // The proposed share stands out in bold within its line.
    _shareText->setTextFormat(Qt::RichText);
    _shareText->setObjectName(QStringLiteral("campaign-share-text"));
    _sharePanel = campaignPanel(_shareText);
    _sharePanel->setObjectName(QStringLiteral("campaign-share-panel"));
    l->addWidget(_sharePanel);

    l->addWidget(section(campaignNumber(3), sectionQuantity));
    l->addWidget(campaignText(stockQuestion, false, 13, true));
    // The starting values, 10 in stock and 1 per order, pass _validLimits(), so the summary is
    // there from the beginning.
    _stock = numberField(stockLabel, stockHelp, QStringLiteral("campaign-stock-field"), campaignNumber(10));
    l->addWidget(_stock);
    l->addWidget(campaignText(orderQuestion, false, 13, true));
    _order = numberField(orderLabel, orderHelp, QStringLiteral("campaign-order-field"), campaignNumber(1));
    l->addWidget(_order);
    _limitCustomer = new QCheckBox(customerToggle);
    _limitCustomer->setObjectName(QStringLiteral("campaign-customer-limit-toggle"));
    l->addWidget(_limitCustomer);
    l->addWidget(campaignText(customerToggleHelp, true, 12));
    auto *customerBox = new QWidget;
    auto *cb = new QVBoxLayout(customerBox);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->addWidget(campaignText(customerQuestion, false, 13, true));
    _customer = numberField(customerLabel, customerHelp, QStringLiteral("campaign-customer-field"), QString());
    cb->addWidget(_customer);
    customerBox->setVisible(false);
    l->addWidget(customerBox);
    connect(_limitCustomer, &QCheckBox::toggled, this, [this, customerBox](bool on) {
        // Switched on with nothing typed: start from the per-order number.
        if (on && _customer->text().trimmed().isEmpty())
            _customer->setText(campaignNumber(std::max<qint64>(1, number(_order->text()))));
        // The field's text is kept when the box is switched off, and submit() then sends null in
        // its place. If the per-order number is unreadable, its -1 is raised to 1 as the starting
        // value.
        customerBox->setVisible(on);
        _refresh();
    });

    _summaryText = campaignText(QString(), false, 12);
    auto *summaryContent = new QWidget;
    auto *sl = new QVBoxLayout(summaryContent);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(campaignText(summaryHeading, false, 13, true));
    sl->addWidget(_summaryText);
    _summary = campaignInfoPanel(summaryContent);
    _summary->setObjectName(QStringLiteral("campaign-limits-summary"));
    l->addWidget(_summary);

    l->addWidget(campaignText(noteLabel, false, 13, true));
    _note = new QPlainTextEdit;
    _note->setObjectName(QStringLiteral("campaign-note-field"));
    alignLinesToStart(_note);
    _note->setFixedHeight(64);
    l->addWidget(_note);
    _noteCounter = campaignText(QString(), true, 11);
    _noteCounter->setAlignment(Qt::AlignLeft);
    l->addWidget(_noteCounter);
    connect(_note, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no length limit of its own, so the text is cut back after each
        // change; the counter shows the length that remains.
        const int length = capPlainTextLength(_note, kNoteLimit);
        _noteCounter->setText(QStringLiteral("%1/%2").arg(length).arg(kNoteLimit));
    });
    _noteCounter->setText(QStringLiteral("0/%1").arg(kNoteLimit));
    l->addWidget(campaignText(proposalFootnote, true, 12));
    l->addStretch(1);

    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form becomes the scroll area's widget, and submit() measures the fields' positions
    // against it.
    _scroll->setWidget(form);
    outer->addWidget(_scroll, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(20, 10, 20, 14);
    buttons->setSpacing(8);
    auto *submitButton = new QPushButton(_options.invitation ? proposalSubmitAdd : proposalSubmitRequest);
    submitButton->setObjectName(QStringLiteral("campaign-submit-proposal"));
    submitButton->setMinimumHeight(48);
    AppButtonStyles::apply(submitButton, AppButtonStyles::primary);
    connect(submitButton, &QPushButton::clicked, this, [this] {
        // Without a body the dialog stays open with the errors submit() has put on the fields.
        // With one, the JSON goes as a string, which ask() parses again.
        if (const std::optional<Json> body = submit())
            ModalSurface::closeWith(this, QString::fromUtf8(dumpJson(*body)));
    });
    buttons->addWidget(submitButton);
    auto *cancelButton = new QPushButton(campaign_texts::cancel);
    cancelButton->setObjectName(QStringLiteral("campaign-cancel-proposal"));
    cancelButton->setMinimumHeight(44);
    AppButtonStyles::apply(cancelButton, AppButtonStyles::muted);
    // Closes without a body; ask() reads a result that is not valid as no proposal.
    connect(cancelButton, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    for (AppTextField *field : {_share, _stock, _order, _customer})
        connect(field->lineEdit(), &QLineEdit::textChanged, this, [this] { _refresh(); });
    _refresh();
}

// A minimum given directly wins over the invitation's own; with neither, any share from 0 up is
// enough.
qint64 CampaignProposalDialog::_minimum() const
{
    if (_options.minimumPercent)
        return *_options.minimumPercent;
    return _options.invitation ? _options.invitation->minimumDiscountPercentage : 0;
}

// Empty when no product is chosen and also when the chosen one has no price. The lines about money
// are then left out.
std::optional<qint64> CampaignProposalDialog::_price() const
{
    return _chosen ? _chosen->price : std::nullopt;
}

// The quick answer for the summary, without texts. Its bounds repeat those of _stockError(),
// _orderError() and _customerError(), and must change with them. Stock 10, order 1 and customer 5
// pass, as 1 <= 5 <= 10; an order of 11 fails on the stock. An unreadable customer number is -1
// and falls below any valid order.
bool CampaignProposalDialog::_validLimits() const
{
    const qint64 stock = number(_stock->text());
    const qint64 order = number(_order->text());
    if (stock < 1 || stock > 100000 || order < 1 || order > 1000 || order > stock)
        return false;
    if (_limitCustomer->isChecked()) {
        const qint64 customer = number(_customer->text());
        return order <= customer && customer <= stock;
    }
    return true;
}

void CampaignProposalDialog::_refresh()
{
    const qint64 store = number(_share->text());
    // Only the range counts here, not the campaign's minimum: a share that is too low still shows
    // what it would mean, and submit() is what refuses it.
    const bool shareKnown = store >= 0 && store <= 100;
    _sharePanel->setVisible(shareKnown);
    if (shareKnown) {
        // The label shows rich text, so each piece of text is escaped and only the tags written
        // here act as markup.
        const auto line = [](const QString &text) { return text.toHtmlEscaped(); };
        QString text = line(shareProposedPrefix) + QStringLiteral("<b>") + line(campaignNumber(store) + QStringLiteral("٪"))
                       + QStringLiteral("</b><br>") + line(sharePlatformLater);
        // At a price of 200,000 and a share of 10 the part taken off is 20,000, and the first line
        // shows 180,000.
        if (const std::optional<qint64> price = _price()) {
            text += QStringLiteral("<br>") + line(shareCurrentPricePrefix + campaignMoney(*price - roundedQuotient(*price, store, 100)));
            text += QStringLiteral("<br>") + line(shareUnitCostPrefix + campaignMoney(campaignStoreDiscount(*price, store, 0)));
        }
        _shareText->setText(text);
    }
    const bool valid = _validLimits();
    // Hidden as a whole when the limits do not fit together, so the numbers read below are known
    // to be in range.
    _summary->setVisible(valid);
    if (valid) {
        const qint64 stock = number(_stock->text());
        const qint64 order = number(_order->text());
        QString text = summaryStockPrefix + campaignNumber(stock) + summaryStockMiddle + campaignNumber(order) + summaryStockSuffix;
        text += QLatin1Char('\n');
        text += _limitCustomer->isChecked()
                    ? summaryCustomerPrefix + campaignNumber(number(_customer->text())) + summaryCustomerSuffix
                    : summaryNoCustomer;
        // The cost needs a price and a readable share as well; the summary of the limits stands
        // without them.
        if (const std::optional<qint64> price = _price(); price && shareKnown) {
            text += QLatin1Char('\n') + summaryCostPrefix + campaignNumber(stock) + summaryCostMiddle
                    + campaignMoney(saturatingMultiply(stock, campaignStoreDiscount(*price, store, 0)));
            text += QLatin1Char('\n') + summaryCostNote;
        }
        _summaryText->setText(text);
    }
}

QString CampaignProposalDialog::_productError() const
{
    return _chosen ? QString() : errorProduct;
}

// The range is tested first, so unreadable text gets the range error. With a minimum of 20, "15"
// gets the minimum error and an empty field the range one.
QString CampaignProposalDialog::_shareError() const
{
    const qint64 share = number(_share->text());
    if (share < 0 || share > 100)
        return errorShareRange;
    if (share < _minimum())
        return errorShareMinimumPrefix + campaignNumber(_minimum()) + errorShareMinimumSuffix;
    return {};
}

QString CampaignProposalDialog::_stockError() const
{
    const qint64 stock = number(_stock->text());
    return stock < 1 || stock > 100000 ? errorStockRange : QString();
}

QString CampaignProposalDialog::_orderError() const
{
    const qint64 order = number(_order->text());
    if (order < 1 || order > 1000)
        return errorOrderRange;
    // An unreadable stock counts as -1, so an order that is fine by itself is reported here too
    // until the stock is filled in.
    if (order > number(_stock->text()))
        return errorOrderAboveStock;
    return {};
}

// With the toggle off there is never an error, so whatever was left in the hidden field cannot
// hold up the proposal. The order of the tests decides which one message is shown.
QString CampaignProposalDialog::_customerError() const
{
    if (!_limitCustomer->isChecked())
        return {};
    const qint64 customer = number(_customer->text());
    if (customer < 1)
        return errorCustomerMinimum;
    if (customer < number(_order->text()))
        return errorCustomerBelowOrder;
    if (customer > number(_stock->text()))
        return errorCustomerAboveStock;
    return {};
}

// Writes every field's error at once, clearing those now put right, and returns the body only if
// nothing is wrong. Otherwise it returns nothing and scrolls to the first problem.
std::optional<Json> CampaignProposalDialog::submit()
{
    _pickerError->setText(_productError());
    _share->setErrorText(_shareError());
    _stock->setErrorText(_stockError());
    _order->setErrorText(_orderError());
    _customer->setErrorText(_customerError());
    QList<QWidget *> invalid;
    if (!_productError().isEmpty())
        invalid << _picker;
    // isVisibleTo() asks whether the field would show within this form, so one scrolled out of
    // sight still counts and the customer field in its hidden box does not.
    for (AppTextField *field : {_share, _stock, _order, _customer})
        if (!field->errorText().isEmpty() && field->isVisibleTo(this))
            invalid << field;
    if (invalid.isEmpty()) {
        Json body = Json::object();
        // No product error means that _chosen holds a product, so it can be read here without a
        // test.
        body["product_id"] = _chosen->id;
        body["store_funded_percentage"] = number(_share->text());
        body["stock_limit"] = number(_stock->text());
        body["per_order_limit"] = number(_order->text());
        // The key is sent in either case, with null standing for no limit per customer.
        body["per_customer_limit"] = _limitCustomer->isChecked() ? Json(number(_customer->text())) : Json(nullptr);
        body["note"] = toStd(_note->toPlainText().trimmed());
        return body;
    }
    // The topmost invalid field comes into view once the errors are laid out.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QPointer<CampaignProposalDialog> self(this);
    // Runs from the event loop, when the new error texts can have their room; positions taken
    // right away could still be the old ones. The form may be closed before that, hence the
    // guarded pointer.
    QTimer::singleShot(0, this, [self, invalid] {
        if (!self)
            return;
        QWidget *first = nullptr;
        for (QWidget *w : invalid)
            if (w && w->isVisible() && (!first || w->mapTo(self->_scroll->widget(), QPoint()).y()
                                                       < first->mapTo(self->_scroll->widget(), QPoint()).y()))
                first = w;
        if (first) {
            const int y = first->mapTo(self->_scroll->widget(), QPoint()).y();
            QScrollBar *bar = self->_scroll->verticalScrollBar();
            // Leaves a tenth of the visible height above the field: at y 400 in a view 600 high
            // the target is 340. The clamp keeps it within the bar's range for fields near either
            // end.
            const int target = std::clamp(y - self->_scroll->viewport()->height() / 10, bar->minimum(), bar->maximum());
            // The form moves to the field, so that the owner sees where it went.
            if (auto *running = self->findChild<QPropertyAnimation *>(QStringLiteral("campaign-proposal-scroll")))
                running->stop();
            // Made a child of the dialog so that the search above can find it by name when submit
            // is pressed again during the move.
            auto *move = new QPropertyAnimation(bar, "value", self);
            move->setObjectName(QStringLiteral("campaign-proposal-scroll"));
            move->setDuration(300);
            move->setEasingCurve(QEasingCurve::OutCubic);
            // Starts from where the bar is now, so a move that was stopped halfway goes on without
            // a jump.
            move->setStartValue(bar->value());
            move->setEndValue(target);
            // Stopped or at its end, it goes; the name is free for the next one at once.
            QObject::connect(move, &QAbstractAnimation::stateChanged, move, [move](QAbstractAnimation::State now) {
                if (now == QAbstractAnimation::Stopped) {
                    move->setObjectName(QString());
                    move->deleteLater();
                }
            });
            move->start();
        }
    });
    return std::nullopt;
}

// Opens the form and suspends until the surface has its result. An empty return covers a surface
// that could not be opened and a form closed without a proposal.
QCoro::Task<std::optional<Json>> CampaignProposalDialog::ask(QWidget *context, CampaignProposalOptions options)
{
    auto *form = new CampaignProposalDialog(std::move(options));
    ModalOptions modal;
    modal.form = ModalForm::adaptive;
    modal.wideBreakpoint = kWideBreakpoint;
    modal.dialogWidth = 580;
    modal.dialogRadius = 16;
    modal.sheetMaxHeightFactor = 0.94;
    modal.sheetFullHeight = true;
    ModalSurface *surface = ModalSurface::open(context, form, modal);
    if (!surface)
        co_return std::nullopt;
    // The surface picks dialog or bottom sheet when it opens, so its name can be set only
    // afterwards.
    surface->setObjectName(surface->currentForm() == ModalForm::bottomSheet ? QStringLiteral("campaign-proposal-bottom-sheet")
                                                                            : QStringLiteral("campaign-proposal-dialog"));
    // After the wait only the result is used, not the form or the surface, which may be gone by
    // then.
    const QVariant result = co_await surface->result();
    if (!result.isValid())
        co_return std::nullopt;
    const std::optional<Json> body = parseJson(result.toString().toUtf8());
    co_return body;
}

} // namespace velmora
