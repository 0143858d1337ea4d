/*
 * Runs a page for creating a product, or for editing the one passed in, and keeps its widgets in
 * step with a cubit. The constructor builds the sections, fills the fields and only then connects
 * the listeners, so the initial values do not count as edits. A cubit change goes through _onState
 * to _render, which compares the new state with the last one shown before rebuilding the days,
 * times and add-ons. submit checks the fields before passing them on. Leaving asks for
 * confirmation if _markDirty has raised the flag, and both leaving and success end in _close,
 * which reports to the owner once.
 */
#include "features/products/view/product_form_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/platform/user_folders.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/utils/digits.h"
#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/product_form_parts.h"
#include "features/products/view/product_image_crop_screen.h"
#include "features/products/view/product_widget.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/system_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

// Returns an empty string when the name is valid, as the two checks below do for their fields.
// Length is measured after trimming, matching what submit sends: " A " counts as one character and
// is too short, while 2 to 30 characters pass.
QString productNameError(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return ProductsT::kNameRequired;
    if (name.size() < 2)
        return ProductsT::kNameTooShort;
    if (name.size() > 30)
        return ProductsT::kNameTooLong;
    return {};
}

// Digits go through toLatinDigits before parsing, the same way submit reads the price. Both limits
// are inclusive: 999 is too low, 1000 and 10000000 pass, 10000001 is too high.
QString productPriceError(const QString &text)
{
    if (text.isEmpty())
        return ProductsT::kPriceRequired;
    qint64 value = 0;
    if (!parseInteger(toLatinDigits(text), &value))
        return ProductsT::kPriceInvalid;
    if (value < 1000)
        return ProductsT::kPriceTooLow;
    if (value > 10000000)
        return ProductsT::kPriceTooHigh;
    return {};
}

// The description is optional, so empty text is valid. Once there is some, 9 characters are too
// few, 10 to 120 pass and 121 are too many.
QString productDescriptionError(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (text.size() < 10)
        return ProductsT::kDescriptionTooShort;
    if (text.size() > 120)
        return ProductsT::kDescriptionTooLong;
    return {};
}

// List order is display order: the week opens with Saturday, numbered 6, followed by Sunday as 0
// and so on to Friday as 5. The numbers, not the positions, are what toggleDay receives and what
// the state's days are matched against. The list is built on first use and the reference stays
// valid from then on.
const QList<ProductDayChip> &productDayChips()
{
    static const QList<ProductDayChip> chips{
        {6, QStringLiteral("شنبه")},    {0, QStringLiteral("یکشنبه")},  {1, QStringLiteral("دوشنبه")},
        {2, QStringLiteral("سه‌شنبه")}, {3, QStringLiteral("چهارشنبه")}, {4, QStringLiteral("پنجشنبه")},
        {5, QStringLiteral("جمعه")},
    };
    return chips;
}

namespace {

// Turns a task with an answer into one without, so requestLeave can be given to fireAndForget.
// Taking the task by value keeps it alive in this coroutine's frame until it finishes.
QCoro::Task<void> ignoring(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

QCoro::Task<std::optional<QString>> pickWithDialog(QWidget *context)
{
    // The platform's open-file dialog, limited to pictures; the file is used unchanged.
    const QString path = askOpenFileName(context, ProductsT::kPickImage, userFolder(QStandardPaths::PicturesLocation),
                                         ProductsT::kImageFilter);
    // An empty path means the dialog was cancelled; callers see that as no value, not as a file
    // with an empty name.
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

} // namespace

// The cubit must be set, since the constructor connects to it and reads its state. An empty
// product means create mode, which changes the titles and the save button's text and leaves out
// the delete controls.
ProductFormScreen::ProductFormScreen(std::unique_ptr<ProductFormCubit> cubit, std::optional<Product> product,
                                     Options options, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _product(std::move(product))
    , _options(std::move(options))
{
    // The dialog is the fallback; a picker supplied in the options is kept.
    if (!_options.pickImage)
        _options.pickImage = pickWithDialog;
    setObjectName(QStringLiteral("product-form-screen"));
    setAttribute(Qt::WA_StyledBackground);
    // Lets the page itself hold the keyboard focus, so keyPressEvent gets Escape even when no
    // field is active.
    setFocusPolicy(Qt::StrongFocus);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#product-form-screen { background: %1; }").arg(QColor::fromRgba(AppColors::page).name());
    });
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The form is one page of a stack so that the crop page can cover it without tearing it down;
    // keyPressEvent looks at which page is current.
    _pages = new QStackedWidget;
    root->addWidget(_pages);
    _formPage = new QWidget;
    _pages->addWidget(_formPage);
    auto *page = new QVBoxLayout(_formPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(_buildHeader());

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    auto *scrollContent = new QWidget;
    scrollContent->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(scrollContent);
    centre->setContentsMargins(0, 0, 0, 0);
    // The cap sits on this inner widget, not on the scroll area: on a wide window the content
    // stays centred at its maximum width while the scroll bar remains at the edge.
    _body = new QWidget;
    _body->setMaximumWidth(kMaxContentWidth);
    centre->addWidget(_body);
    _scroll->setWidget(scrollContent);
    // The viewport can change width without the form being resized, for example when the vertical
    // scroll bar appears, so resizeEvent alone would miss it.
    _scroll->viewport()->installEventFilter(this);
    page->addWidget(_scroll, 1);

    // The direction and the 7 to 5 split set here are starting values; _relayout replaces them to
    // suit the width.
    _columns = new QBoxLayout(QBoxLayout::LeftToRight, _body);
    _primary = new QWidget;
    auto *primary = new QVBoxLayout(_primary);
    primary->setContentsMargins(0, 0, 0, 0);
    primary->setSpacing(14);
    primary->addWidget(_buildMainInfo());
    primary->addWidget(_buildSaleSettings());
    primary->addWidget(_buildAddOns());
    primary->addStretch(1);
    _secondary = new QWidget;
    auto *secondary = new QVBoxLayout(_secondary);
    secondary->setContentsMargins(0, 0, 0, 0);
    secondary->setSpacing(14);
    secondary->addWidget(_buildImage());
    secondary->addWidget(_buildSchedule());
    secondary->addStretch(1);
    _columns->addWidget(_primary, 7);
    _columns->addWidget(_secondary, 5);

    page->addWidget(_buildActions());

    // Categories can change elsewhere while the form is open, so they are fetched again on that
    // event. The other event types are ignored.
    RealtimeUIEvents::listen(this, [this](const RealtimeUIEvent &event) {
        if (event.type == RealtimeUIEventType::refreshCategories)
            fireAndForget(_cubit->fetchCategories(), QStringLiteral("products.form.refresh-categories"));
    });
    // Filling the fields is no change: the listeners come after.
    if (_product) {
        _name->setText(_product->name);
        _description->setPlainText(_product->description);
        _price->setText(QString::number(_product->price));
        _isActive = _product->isActive;
    }
    // Moving the cursor or selecting text counts as an edit just as typing does, so the leave
    // question can appear although no character changed.
    for (QLineEdit *edit : {_name->lineEdit(), _price->lineEdit()}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { _markDirty(); });
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { _markDirty(); });
        connect(edit, &QLineEdit::selectionChanged, this, [this] { _markDirty(); });
        // A press where the cursor already stands changes neither cursor nor selection and so
        // emits no signal; the event filter catches that case.
        edit->installEventFilter(this);
    }
    connect(_description, &QPlainTextEdit::textChanged, this, [this] { _markDirty(); });
    connect(_description, &QPlainTextEdit::cursorPositionChanged, this, [this] { _markDirty(); });
    connect(_description, &QPlainTextEdit::selectionChanged, this, [this] { _markDirty(); });
    // A QPlainTextEdit receives its mouse events on the viewport, so a filter on the widget itself
    // would not see the press.
    _description->viewport()->installEventFilter(this);
    // The three fields check themselves once edited.
    connect(_name->lineEdit(), &QLineEdit::textEdited, this, [this] {
        _nameEdited = true;
        _validateField(_name);
    });
    // textChanged also fires for changes made from code, so focus decides whether the user has
    // started editing. After that first edit the field is checked on each change, with or without
    // focus.
    connect(_price->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (_price->lineEdit()->hasFocus())
            _priceEdited = true;
        if (_priceEdited)
            _validateField(_price);
    });
    // QPlainTextEdit has no textEdited signal, so focus is used here in the same way as for the
    // price.
    connect(_description, &QPlainTextEdit::textChanged, this, [this] {
        if (_description->hasFocus())
            _descriptionEdited = true;
        if (_descriptionEdited)
            _validateField(_description);
    });
    // From here on the event filter counts a press in a field as an edit.
    _listening = true;

    // The first drawing is done by hand below, because a change signal brings later states but not
    // the one the cubit already holds.
    connect(_cubit.get(), &ProductFormCubit::changed, this, [this] { _onState(); });
    _renderActive();
    _render();
}

// The body runs before the members are destroyed, so the cubit is closed while it and the form's
// members still exist.
ProductFormScreen::~ProductFormScreen()
{
    if (_cubit)
        _cubit->close();
}

// ---------------------------------------------------------------------------------------
// Frame.

QWidget *ProductFormScreen::_buildHeader()
{
    // Whether a product was given is settled once, at build time: the tile icon, the titles and
    // the delete controls are not switched later.
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("product-form-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(header, [] {
        return QStringLiteral("QFrame#product-form-header { background: %1; border-bottom: 1px solid %2; }")
            .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *outer = new QHBoxLayout(header);
    outer->setObjectName(QStringLiteral("product-form-header-layout"));
    outer->setContentsMargins(22, 10, 22, 10);
    auto *inner = new QWidget;
    inner->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(inner);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("product-form-back-button"));
    setPlainToolTip(back, ProductsT::kBack);
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::textPrimary));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this,
            [this] { fireAndForget(ignoring(requestLeave()), QStringLiteral("products.form.leave")); });
    row->addWidget(back);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("form-header-tile"));
    tile->setFixedSize(44, 44);
    tile->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(tile, [] {
        return QStringLiteral("QFrame#form-header-tile { background: %1; border-radius: 12px; }")
            .arg(AppColors::withOpacity(AppColors::brand, 0.1).name(QColor::HexArgb));
    });
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(iconLabel(_product ? QStringLiteral("edit") : QStringLiteral("add"),
                                    QColor::fromRgba(AppColors::brand), 22),
                          0, Qt::AlignCenter);
    row->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(_product ? ProductsT::kFormEditTitle : ProductsT::kFormNewTitle, 16, 700, AppColors::textPrimary));
    auto *subtitle = textLabel(QString(), 12, 400, AppColors::description);
    subtitle->setObjectName(QStringLiteral("product-form-subtitle"));
    const QString sub = _product ? _product->name : ProductsT::kFormNewSubtitle;
    // The name is cut to 420 pixels with an ellipsis, measured once here, and the tooltip carries
    // it in full.
    subtitle->setText(subtitle->fontMetrics().elidedText(sub, Qt::ElideRight, 420));
    setPlainToolTip(subtitle, sub);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    // Edit mode gets two delete controls that do the same thing and share an object name: a button
    // with text and a bare icon. _relayout shows one of them according to the window width. In
    // create mode neither is built, which is why _render and _relayout test _deleteButton first.
    if (_product) {
        _deleteButton = new QPushButton(ProductsT::kDeleteProduct);
        _deleteButton->setObjectName(QStringLiteral("delete-product-button"));
        _deleteButton->setIcon(AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red)));
        _deleteButton->setFixedHeight(40);
        _deleteButton->setCursor(Qt::PointingHandCursor);
        setThemedStyleSheet(_deleteButton, [] {
            return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                  " border-radius: 12px; padding: 0 14px; font-size: 13px; }"
                                  "QPushButton:disabled { color: %2; border-color: %2; }")
                .arg(QColor::fromRgba(AppColors::red).name(), QColor::fromRgba(AppColors::disabledText).name());
        });
        _deleteIcon = new QToolButton;
        _deleteIcon->setObjectName(QStringLiteral("delete-product-button"));
        setPlainToolTip(_deleteIcon, ProductsT::kDeleteProduct);
        _deleteIcon->setIcon(AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red)));
        _deleteIcon->setAutoRaise(true);
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(_deleteButton), static_cast<QAbstractButton *>(_deleteIcon)})
            connect(b, &QAbstractButton::clicked, this,
                    [this] { fireAndForget(_deleteProduct(), QStringLiteral("products.form.delete")); });
        row->addWidget(_deleteButton);
        row->addWidget(_deleteIcon);
    }
    return header;
}

QWidget *ProductFormScreen::_buildActions()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("product-form-actions"));
    MySnackBar::keepClear(bar);
    bar->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(bar, [] {
        return QStringLiteral("QFrame#product-form-actions { background: %1; border-top: 1px solid %2; }")
            .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *outer = new QHBoxLayout(bar);
    outer->setContentsMargins(16, 10, 16, 12);
    auto *inner = new QWidget;
    inner->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(inner);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    _cancel = product_form::secondaryButton(ProductsT::kCancel, QString(), 48);
    _cancel->setObjectName(QStringLiteral("product-form-cancel-button"));
    _cancel->setFixedWidth(118);
    // Cancel takes the same path as the back button and Escape, so all three ask about unsaved
    // changes.
    connect(_cancel, &QPushButton::clicked, this,
            [this] { fireAndForget(ignoring(requestLeave()), QStringLiteral("products.form.leave")); });
    row->addWidget(_cancel);
    _save = new QPushButton(_product ? ProductsT::kSaveChanges : ProductsT::kCreateProduct);
    _save->setObjectName(QStringLiteral("save-product-button"));
    // The size is fixed because the spinner below is placed by hand from these two numbers.
    _save->setFixedSize(260, 48);
    _save->setCursor(Qt::PointingHandCursor);
    setThemedStyleSheet(_save, [] {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                              " font-size: 14px; font-weight: 600; }"
                              "QPushButton:disabled { background: %3; }")
            .arg(QColor::fromRgba(AppColors::brand).name(), QColor::fromRgba(AppColors::onBrand).name(),
                 AppColors::withOpacity(AppColors::brand, 0.6).name(QColor::HexArgb));
    });
    _saveSpinner = new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::onBrand), _save);
    // The spinner is a child of the button and not in a layout, so it is centred by arithmetic: x
    // is (260 - 18) / 2 = 121 and y is (48 - 18) / 2 = 15. A change to the button's size has to be
    // repeated here.
    _saveSpinner->move((260 - 18) / 2, (48 - 18) / 2);
    _saveSpinner->hide();
    connect(_save, &QPushButton::clicked, this, [this] { submit(); });
    row->addWidget(_save);
    row->addStretch(1);
    return bar;
}

// Wraps a section's content in a titled card, which takes ownership of it. The key becomes the
// card's object name and part of its style selector, so it has to be unique in the form and usable
// as a style sheet id. Pass count to receive a counter chip named after the key with "-count"
// added; without it no chip is made.
QWidget *ProductFormScreen::_section(const QString &key, const QString &title, const QString &description,
                                     const QString &icon, QWidget *content, QLabel **count)
{
    auto *card = new QFrame;
    card->setObjectName(key);
    card->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(card, [key] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 20px; }")
            .arg(key, QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("section-tile"));
    tile->setFixedSize(40, 40);
    tile->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(tile, [] {
        return QStringLiteral("QFrame#section-tile { background: %1; border-radius: 12px; border: none; }")
            .arg(AppColors::withOpacity(AppColors::brand, 0.1).name(QColor::HexArgb));
    });
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(iconLabel(icon, QColor::fromRgba(AppColors::brand), 20), 0, Qt::AlignCenter);
    head->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, 14, 700, AppColors::textPrimary));
    texts->addWidget(textLabel(description, 11, 400, AppColors::description, true));
    head->addLayout(texts, 1);
    if (count) {
        *count = product_form::countChip(key + QStringLiteral("-count"));
        head->addWidget(*count, 0, Qt::AlignVCenter);
    }
    column->addLayout(head);
    column->addWidget(content);
    return card;
}

void ProductFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

// Watches and never swallows: the event goes on to the base class, so a pressed field still gets
// its click. _listening is tested before the fields are looked at, so presses do not count until
// the constructor has connected its listeners.
bool ProductFormScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        _relayout();
    if (_listening && event->type() == QEvent::MouseButtonPress
        && (watched == _name->lineEdit() || watched == _price->lineEdit() || watched == _description->viewport()))
        _markDirty(); // a press puts the cursor, which counts as an edit
    return QWidget::eventFilter(watched, event);
}

// Fits the whole form to the present width and can be run any number of times, since each setting
// is written for both cases. The columns follow the scroll viewport, the header and buttons follow
// the window, and the rows inside the sections follow a computed section width.
void ProductFormScreen::_relayout()
{
    // A resize can arrive before the constructor has made the scroll area.
    if (!_scroll)
        return;
    // The form's own width decides, not the window's.
    const int available = _scroll->viewport()->width();
    const bool two = available >= kTwoColumnsFrom;
    _twoColumns = two;
    _body->setObjectName(two ? QStringLiteral("product-form-desktop-columns") : QStringLiteral("product-form-mobile-column"));
    _columns->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _columns->setSpacing(two ? 16 : 14);
    // Stretch acts along the layout's direction. Left at 7 and 5 in the stacked form, it would
    // divide the height between the two parts instead of the width.
    _columns->setStretch(0, two ? 7 : 0);
    _columns->setStretch(1, two ? 5 : 0);
    _columns->setContentsMargins(two ? 22 : 12, 18, two ? 22 : 12, 28);
    const int windowWidth = window() ? window()->width() : width();
    if (auto *header = findChild<QWidget *>(QStringLiteral("product-form-header")))
        header->layout()->setContentsMargins(windowWidth >= 700 ? 22 : 10, 10, windowWidth >= 700 ? 22 : 10, 10);
    // Exactly one of the two shows: at 700 the button with text, at 699 the icon.
    if (_deleteButton) {
        _deleteButton->setVisible(windowWidth >= 700);
        _deleteIcon->setVisible(windowWidth < 700);
    }
    _cancel->setFixedWidth(windowWidth >= 600 ? 118 : 98);
    // Inside the sections: side by side from 560 of their own width.
    const int sectionWidth = two ? (available - 44 - 16) * 7 / 12 - 32 : available - 24 - 32;
    const bool sideBySide = sectionWidth >= kSideBySideFrom;
    _nameRow->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _nameRow->setSpacing(sideBySide ? 12 : 14);
    _nameRow->setStretch(0, sideBySide ? 3 : 0);
    _nameRow->setStretch(1, sideBySide ? 2 : 0);
    _dropdownRow->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _dropdownRow->setSpacing(sideBySide ? 12 : 14);
    _dropdownRow->setStretch(0, sideBySide ? 1 : 0);
    _dropdownRow->setStretch(1, sideBySide ? 1 : 0);
}

// The flag goes up once and stays up even if the user restores the old text. Edits after closing
// are ignored.
void ProductFormScreen::_markDirty()
{
    if (_isDirty || _closed)
        return;
    _isDirty = true;
}

// Reports to the owner at most once, however many leave requests or success states reach it.
// _closed is set before the callback runs, so a call back into the form from there already finds
// it closed.
void ProductFormScreen::_close(std::any value)
{
    if (_closed)
        return;
    _closed = true;
    if (_options.onClose)
        _options.onClose(std::move(value));
}

// Once leaving has been agreed to or the form has closed, this answers false even if the dirty
// flag is raised again.
bool ProductFormScreen::hasUnsavedChanges() const { return !_closed && !_allowPop && _isDirty; }

// Gives true when the form may be left. Without unsaved changes it does so with no dialog;
// otherwise the user's answer decides. Agreement is remembered in the two flags set at the end, so
// a second request does not ask again.
QCoro::Task<bool> ProductFormScreen::confirmDiscardChanges()
{
    QPointer<ProductFormScreen> self(this);
    if (hasUnsavedChanges()) {
        ConfirmDialogOptions options;
        options.confirmText = ProductsT::kLeaveUnsaved;
        options.cancelText = ProductsT::kKeepEditing;
        const bool leave = co_await ConfirmDialog::show(this, ProductsT::kUnsavedMessage, ProductsT::kUnsavedTitle, options);
        // Destroying the form while the dialog is open counts as a refusal, and self has to be
        // tested before the members below are written.
        if (!leave || !self)
            co_return false;
    }
    _isDirty = false;
    _allowPop = true;
    co_return true;
}

// Asks if needed, then closes with the given value. True means the form is closed or about to be,
// so a caller must not take it to mean that onClose has already run.
QCoro::Task<bool> ProductFormScreen::requestLeave(std::any value)
{
    if (_closed)
        co_return true;
    QPointer<ProductFormScreen> self(this);
    const bool leave = co_await confirmDiscardChanges();
    if (!leave || !self)
        co_return false;
    // Closing waits for the next turn of the event loop, so the owner's callback runs after this
    // coroutine and the click that started it have finished. With the form as context, the timer
    // is dropped if the form goes first.
    QTimer::singleShot(0, this, [this, value] { _close(value); });
    co_return true;
}

void ProductFormScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // While the crop page stands over the form, back is that page's: it closes alone.
        if (auto *crop = qobject_cast<ProductImageCropScreen *>(_pages->currentWidget())) {
            crop->back();
            return;
        }
        // Both keys stop here and are not passed to the parent, so one press does not also close
        // something around the form.
        fireAndForget(ignoring(requestLeave()), QStringLiteral("products.form.leave"));
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// State.

void ProductFormScreen::_onState()
{
    // A copy, so the checks below all see one state even if the cubit moves on while _render runs.
    const ProductFormState s = _cubit->state();
    _render();
    // Several changes may arrive with isSuccess still set before the timer fires. Each queues a
    // close, and _close lets the first one through.
    if (s.isSuccess && !_closed) {
        _isDirty = false;
        _allowPop = true;
        // The owner receives the id of the selected category, or an empty value when none is
        // selected.
        std::any result;
        if (s.selectedCategory)
            result = s.selectedCategory->id;
        QPointer<ProductFormScreen> self(this);
        QTimer::singleShot(0, this, [self, result] {
            if (self)
                self->_close(result);
        });
    }
    if (s.error)
        MySnackBar(this).show(*s.error);
}

// Brings all widgets in line with the cubit's state. Plain fields are simply set again, while the
// days, times and add-ons are rebuilt when their data differs from _shown, which spares their
// widgets on unrelated changes.
void ProductFormScreen::_render()
{
    const ProductFormState s = _cubit->state();
    // The first pass draws everything. A product with no time ranges could otherwise match the
    // blank _shown and never get its empty message.
    const bool first = !_renderedOnce;
    _renderedOnce = true;
    const bool enabled = !s.isSubmitting;
    _name->setEnabled(enabled);
    _price->setEnabled(enabled);
    _description->setEnabled(enabled);
    _activeSwitch->setEnabled(enabled);
    _category->setEnabled(enabled);
    _unit->setEnabled(enabled);
    _cancel->setEnabled(enabled);
    _save->setEnabled(enabled);
    // The text gives way to the spinner during a submit and is put back afterwards.
    _save->setText(s.isSubmitting ? QString() : (_product ? ProductsT::kSaveChanges : ProductsT::kCreateProduct));
    _saveSpinner->setVisible(s.isSubmitting);
    if (_deleteButton) {
        _deleteButton->setEnabled(enabled);
        _deleteIcon->setEnabled(enabled);
    }
    _addTime->setEnabled(enabled);
    _addAddOn->setEnabled(enabled);
    _pick->setEnabled(enabled);
    _cancelImage->setEnabled(enabled);
    _deleteImageButton->setEnabled(enabled);

    _renderDropdowns(s);
    // The submitting flag is compared too, here and in the next two checks, because the widgets in
    // these lists are given their enabled state when they are built.
    if (first || s.days != _shown.days || s.isSubmitting != _shown.isSubmitting)
        _renderDays(s);
    if (first || s.times != _shown.times || s.isSubmitting != _shown.isSubmitting)
        _renderTimes(s);
    if (first || s.addOns != _shown.addOns || s.isSubmitting != _shown.isSubmitting)
        _renderAddOns(s);
    _renderImage(s);
    // Stored after the comparisons above, which need the previous state.
    _shown = s;
    _relayout();
}

// ---------------------------------------------------------------------------------------
// Actions.

void ProductFormScreen::_validateField(QWidget *field)
{
    if (field == _name)
        _name->setErrorText(productNameError(_name->text()));
    else if (field == _price)
        _price->setErrorText(productPriceError(_price->text()));
    else if (field == _description)
        product_form::setError(_descriptionError, productDescriptionError(_description->toPlainText()));
}

// Shows all the errors first and decides afterwards, so the user sees everything that is missing
// in one go. A call during a running submit does nothing, which keeps a second press from sending
// the product twice.
void ProductFormScreen::submit()
{
    const ProductFormState s = _cubit->state();
    if (s.isSubmitting)
        return;
    // Every field shows its own message at once.
    _validateField(_name);
    _validateField(_price);
    _validateField(_description);
    _dropdownsChecked = true;
    product_form::setError(_categoryError, s.selectedCategory ? QString() : ProductsT::kChooseCategory);
    product_form::setError(_unitError, s.selectedUnit ? QString() : ProductsT::kChooseUnit);
    // _validateField shows messages but returns nothing, so the checks are run again for the
    // decision. They depend on the text alone and give the same answer.
    if (!productNameError(_name->text()).isEmpty() || !productPriceError(_price->text()).isEmpty()
        || !productDescriptionError(_description->toPlainText()).isEmpty() || !s.selectedCategory || !s.selectedUnit)
        return;
    // productPriceError has already parsed this text successfully; it is parsed again because the
    // check returns a message and not the number.
    qint64 price = 0;
    if (!parseInteger(toLatinDigits(_price->text()), &price))
        return;
    fireAndForget(_cubit->submit(_description->toPlainText().trimmed(), _isActive, _name->text().trimmed(), price),
                  QStringLiteral("products.form.submit"));
}
// Asks for confirmation and then hands the product's id to the cubit. In create mode there is
// nothing to delete and it returns at once.
QCoro::Task<void> ProductFormScreen::_deleteProduct()
{
    if (!_product)
        co_return;
    QPointer<ProductFormScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmText = ProductsT::kDeleteProduct;
    options.cancelText = ProductsT::kCancel;
    options.icon = AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red));
    const bool yes = co_await ConfirmDialog::show(this, ProductsT::kDeleteQuestion, ProductsT::kDeleteProduct, options);
    // self is tested after the wait because _product and _cubit, used next, belong to the form and
    // are gone if it was destroyed behind the dialog.
    if (!yes || !self)
        co_return;
    fireAndForget(_cubit->deleteProduct(_product->id), QStringLiteral("products.form.delete-product"));
}

} // namespace velmora
