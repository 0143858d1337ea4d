#include "features/products/view/product_form_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/platform/user_folders.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "features/products/bloc/product_form_cubit.h"
#include "features/products/data/product_image_cropper.h"
#include "features/products/view/addon_bottom_sheet.h"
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
#include "ui/widgets/drop_down.h"
#include "ui/widgets/flow_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/network_image.h"

#include <QCoro/QCoroSignal>

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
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

// The page's outlined secondary buttons: dark grey text, light grey border, radius 12.
QPushButton *secondaryButton(const QString &text, const QString &icon, int height)
{
    auto *button = new QPushButton(text);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty())
        button->setIcon(AppIcons::icon(icon, AppColors::body));
    setThemedStyleSheet(button, [] {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                              " font-size: 13px; padding: 0 12px; text-align: center; }"
                              "QPushButton:hover { background: %4; }"
                              "QPushButton:disabled { color: %5; }")
            .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::body).name(),
                 QColor::fromRgba(AppColors::outline).name(), QColor::fromRgba(AppColors::surface).name(),
                 QColor::fromRgba(AppColors::disabledText).name());
    });
    return button;
}

QLabel *countChip(const QString &name)
{
    auto *chip = textLabel(QString(), 11, 700, AppColors::brand, false,
                           QStringLiteral("background: %1; border-radius: 10px; padding: 3px 10px;")
                               .arg(AppColors::withOpacity(AppColors::brand, 0.1).name(QColor::HexArgb)));
    chip->setObjectName(name);
    return chip;
}

QLabel *emptyMessage(const QString &text, const QString &name)
{
    auto *label = textLabel(text, 12, 400, AppColors::description, true,
                            QStringLiteral("background: %1; border-radius: 12px; padding: 14px;")
                                .arg(QColor::fromRgba(AppColors::surface).name()));
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *errorLine()
{
    auto *label = textLabel(QString(), 11, 400, AppColors::error, true);
    label->hide();
    return label;
}

void setError(QLabel *label, const QString &error)
{
    label->setText(error);
    label->setVisible(!error.isEmpty());
}

// Removes a container's children after the current event: one of them may be the button
// whose press led here.
void clearLater(QWidget *box)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QCoro::Task<void> ignoring(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

QCoro::Task<std::optional<QString>> pickWithDialog(QWidget *context)
{
    // The platform's open-file dialog, limited to pictures; the file is used unchanged.
    const QString path = QFileDialog::getOpenFileName(context, ProductsT::kPickImage,
                                                      userFolder(QStandardPaths::PicturesLocation), ProductsT::kImageFilter);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

} // namespace

ProductFormScreen::ProductFormScreen(std::unique_ptr<ProductFormCubit> cubit, std::optional<Product> product,
                                     Options options, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _product(std::move(product))
    , _options(std::move(options))
{
    if (!_options.pickImage)
        _options.pickImage = pickWithDialog;
    setObjectName(QStringLiteral("product-form-screen"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#product-form-screen { background: %1; }").arg(QColor::fromRgba(AppColors::page).name());
    });
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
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
    _body = new QWidget;
    _body->setMaximumWidth(kMaxContentWidth);
    centre->addWidget(_body);
    _scroll->setWidget(scrollContent);
    _scroll->viewport()->installEventFilter(this);
    page->addWidget(_scroll, 1);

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
    for (QLineEdit *edit : {_name->lineEdit(), _price->lineEdit()}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { _markDirty(); });
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { _markDirty(); });
        connect(edit, &QLineEdit::selectionChanged, this, [this] { _markDirty(); });
        edit->installEventFilter(this);
    }
    connect(_description, &QPlainTextEdit::textChanged, this, [this] { _markDirty(); });
    connect(_description, &QPlainTextEdit::cursorPositionChanged, this, [this] { _markDirty(); });
    connect(_description, &QPlainTextEdit::selectionChanged, this, [this] { _markDirty(); });
    _description->viewport()->installEventFilter(this);
    // The three fields check themselves once edited.
    connect(_name->lineEdit(), &QLineEdit::textEdited, this, [this] {
        _nameEdited = true;
        _validateField(_name);
    });
    connect(_price->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (_price->lineEdit()->hasFocus())
            _priceEdited = true;
        if (_priceEdited)
            _validateField(_price);
    });
    connect(_description, &QPlainTextEdit::textChanged, this, [this] {
        if (_description->hasFocus())
            _descriptionEdited = true;
        if (_descriptionEdited)
            _validateField(_description);
    });
    _listening = true;

    connect(_cubit.get(), &ProductFormCubit::changed, this, [this] { _onState(); });
    _renderActive();
    _render();
}

ProductFormScreen::~ProductFormScreen()
{
    if (_cubit)
        _cubit->close();
}

// ---------------------------------------------------------------------------------------
// Frame.

QWidget *ProductFormScreen::_buildHeader()
{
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
    back->setToolTip(ProductsT::kBack);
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
    subtitle->setText(subtitle->fontMetrics().elidedText(sub, Qt::ElideRight, 420));
    subtitle->setToolTip(sub);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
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
        _deleteIcon->setToolTip(ProductsT::kDeleteProduct);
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
    _cancel = secondaryButton(ProductsT::kCancel, QString(), 48);
    _cancel->setObjectName(QStringLiteral("product-form-cancel-button"));
    _cancel->setFixedWidth(118);
    connect(_cancel, &QPushButton::clicked, this,
            [this] { fireAndForget(ignoring(requestLeave()), QStringLiteral("products.form.leave")); });
    row->addWidget(_cancel);
    _save = new QPushButton(_product ? ProductsT::kSaveChanges : ProductsT::kCreateProduct);
    _save->setObjectName(QStringLiteral("save-product-button"));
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
    _saveSpinner->move((260 - 18) / 2, (48 - 18) / 2);
    _saveSpinner->hide();
    connect(_save, &QPushButton::clicked, this, [this] { submit(); });
    row->addWidget(_save);
    row->addStretch(1);
    return bar;
}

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
        *count = countChip(key + QStringLiteral("-count"));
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

bool ProductFormScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        _relayout();
    if (_listening && event->type() == QEvent::MouseButtonPress
        && (watched == _name->lineEdit() || watched == _price->lineEdit() || watched == _description->viewport()))
        _markDirty(); // a press puts the cursor, which counts as an edit
    return QWidget::eventFilter(watched, event);
}

void ProductFormScreen::_relayout()
{
    if (!_scroll)
        return;
    // The form's own width decides, not the window's.
    const int available = _scroll->viewport()->width();
    const bool two = available >= kTwoColumnsFrom;
    _twoColumns = two;
    _body->setObjectName(two ? QStringLiteral("product-form-desktop-columns") : QStringLiteral("product-form-mobile-column"));
    _columns->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _columns->setSpacing(two ? 16 : 14);
    _columns->setStretch(0, two ? 7 : 0);
    _columns->setStretch(1, two ? 5 : 0);
    _columns->setContentsMargins(two ? 22 : 12, 18, two ? 22 : 12, 28);
    const int windowWidth = window() ? window()->width() : width();
    if (auto *header = findChild<QWidget *>(QStringLiteral("product-form-header")))
        header->layout()->setContentsMargins(windowWidth >= 700 ? 22 : 10, 10, windowWidth >= 700 ? 22 : 10, 10);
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

void ProductFormScreen::_markDirty()
{
    if (_isDirty || _closed)
        return;
    _isDirty = true;
}

void ProductFormScreen::_close(std::any value)
{
    if (_closed)
        return;
    _closed = true;
    if (_options.onClose)
        _options.onClose(std::move(value));
}

QCoro::Task<bool> ProductFormScreen::requestLeave(std::any value)
{
    if (_closed)
        co_return true;
    QPointer<ProductFormScreen> self(this);
    if (!_allowPop && _isDirty) {
        ConfirmDialogOptions options;
        options.confirmText = ProductsT::kLeaveUnsaved;
        options.cancelText = ProductsT::kKeepEditing;
        const bool leave = co_await ConfirmDialog::show(this, ProductsT::kUnsavedMessage, ProductsT::kUnsavedTitle, options);
        if (!leave || !self)
            co_return false;
    }
    _isDirty = false;
    _allowPop = true;
    QTimer::singleShot(0, this, [this, value] { _close(value); });
    co_return true;
}

void ProductFormScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        fireAndForget(ignoring(requestLeave()), QStringLiteral("products.form.leave"));
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// Sections.

QWidget *ProductFormScreen::_buildMainInfo()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    _nameRow = new QBoxLayout(QBoxLayout::LeftToRight);
    _name = new AppTextField(ProductsT::kNameLabel);
    _name->setObjectName(QStringLiteral("product-name-field-box"));
    _name->lineEdit()->setObjectName(QStringLiteral("product-name-field"));
    _name->lineEdit()->setPlaceholderText(ProductsT::kNameHint);
    _name->lineEdit()->addAction(AppIcons::icon(QStringLiteral("nav_fastfood"), AppColors::description),
                                 QLineEdit::LeadingPosition);
    _name->setHelpLineReserved(false);
    _price = new AppTextField(ProductsT::kPriceFieldLabel);
    _price->setObjectName(QStringLiteral("product-price-field-box"));
    QLineEdit *price = _price->lineEdit();
    price->setObjectName(QStringLiteral("product-price-field"));
    price->setPlaceholderText(ProductsT::kPriceFieldHint);
    price->setLayoutDirection(Qt::LeftToRight);
    price->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    price->setInputMethodHints(Qt::ImhDigitsOnly);
    price->setValidator(new EnglishDigitInputFormatter(price));
    price->addAction(AppIcons::icon(QStringLiteral("payments"), AppColors::description), QLineEdit::LeadingPosition);
    _price->setHelpLineReserved(false);
    _nameRow->addWidget(_name, 3);
    _nameRow->addWidget(_price, 2);
    column->addLayout(_nameRow);

    auto *description = new QWidget;
    auto *descColumn = new QVBoxLayout(description);
    descColumn->setContentsMargins(0, 0, 0, 0);
    descColumn->setSpacing(6);
    descColumn->addWidget(textLabel(ProductsT::kDescription, 13, 500, AppColors::label));
    _description = new QPlainTextEdit;
    _description->setObjectName(QStringLiteral("product-description-field"));
    _description->setPlaceholderText(ProductsT::kDescriptionHint);
    _description->setTabChangesFocus(true);
    _description->setFixedHeight(_description->fontMetrics().lineSpacing() * 3 + 26);
    setThemedStyleSheet(_description, [] {
        return QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }"
                              "QPlainTextEdit:focus { border: 1.4px solid %3; }")
            .arg(QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::outline).name(),
                 QColor::fromRgba(AppColors::brand).name());
    });
    descColumn->addWidget(_description);
    _descriptionError = errorLine();
    _descriptionError->setObjectName(QStringLiteral("product-description-error"));
    descColumn->addWidget(_descriptionError);
    column->addWidget(description);
    return _section(QStringLiteral("product-main-info-section"), ProductsT::kMainInfo, ProductsT::kMainInfoHint, QStringLiteral("edit"),
                    content);
}

QWidget *ProductFormScreen::_buildSaleSettings()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    _dropdownRow = new QBoxLayout(QBoxLayout::LeftToRight);
    auto dropdown = [this](const QString &label, const QString &icon, const QString &key, QStackedWidget **stack,
                           QComboBox **combo, QLabel **error) {
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(textLabel(label, 13, 500, AppColors::label));
        *stack = new QStackedWidget;
        (*stack)->setFixedHeight(48);
        auto *loading = new MyLoading;
        loading->setObjectName(key + QStringLiteral("-loading"));
        (*stack)->addWidget(loading);
        *combo = new DropDown;
        (*combo)->setObjectName(key);
        (*combo)->setFixedHeight(46);
        (*combo)->setIconSize(QSize(20, 20));
        (*combo)->setProperty("leadingIcon", icon);
        (*stack)->addWidget(*combo);
        col->addWidget(*stack);
        *error = errorLine();
        (*error)->setObjectName(key + QStringLiteral("-error"));
        col->addWidget(*error);
        return box;
    };
    _dropdownRow->addWidget(
        dropdown(ProductsT::kCategoryLabel, QStringLiteral("folder"), QStringLiteral("product-category-field"), &_categoryStack,
                 &_category, &_categoryError),
        1);
    _dropdownRow->addWidget(dropdown(ProductsT::kUnitLabel, QStringLiteral("straighten"), QStringLiteral("product-unit-field"),
                                     &_unitStack, &_unit, &_unitError),
                            1);
    connect(_category, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const qint64 id = _category->itemData(index).toLongLong();
        for (const Category &c : _cubit->state().categories)
            if (c.id == id) {
                _cubit->selectCategory(c);
                _markDirty();
                if (_dropdownsChecked)
                    setError(_categoryError, QString());
                return;
            }
    });
    connect(_unit, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const qint64 id = _unit->itemData(index).toLongLong();
        for (const Unit &u : _cubit->state().units)
            if (u.id == id) {
                _cubit->selectUnit(u);
                _markDirty();
                if (_dropdownsChecked)
                    setError(_unitError, QString());
                return;
            }
    });
    column->addLayout(_dropdownRow);

    auto *active = new QFrame;
    active->setObjectName(QStringLiteral("product-active-box"));
    active->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(active, [] {
        return QStringLiteral("QFrame#product-active-box { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *row = new QHBoxLayout(active);
    row->setContentsMargins(14, 10, 14, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _activeTitle = textLabel(QString(), 14, 600, AppColors::textPrimary);
    _activeHint = textLabel(QString(), 12, 400, AppColors::description, true);
    texts->addWidget(_activeTitle);
    texts->addWidget(_activeHint);
    row->addLayout(texts, 1);
    _activeSwitch = new ProductSwitch;
    _activeSwitch->setObjectName(QStringLiteral("product-active-switch"));
    _activeSwitch->setFixedSize(44, 26);
    connect(_activeSwitch, &ProductSwitch::clicked, this, [this](bool checked) {
        _isActive = checked;
        _renderActive();
        _markDirty();
    });
    row->addWidget(_activeSwitch, 0, Qt::AlignVCenter);
    column->addWidget(active);
    return _section(QStringLiteral("product-sale-settings-section"), ProductsT::kSaleSettings, ProductsT::kSaleSettingsHint,
                    QStringLiteral("tune"), content);
}

QWidget *ProductFormScreen::_buildAddOns()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _addOnsBox = new QWidget;
    auto *rows = new QVBoxLayout(_addOnsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    column->addWidget(_addOnsBox);
    _addAddOn = secondaryButton(ProductsT::kAddAddOn, QStringLiteral("add"), 46);
    _addAddOn->setObjectName(QStringLiteral("add-addon-button"));
    connect(_addAddOn, &QPushButton::clicked, this,
            [this] { fireAndForget(_openAddOnSheet(), QStringLiteral("products.form.addon-sheet")); });
    column->addWidget(_addAddOn);
    return _section(QStringLiteral("product-addons-section"), ProductsT::kAddOnsSection, ProductsT::kAddOnsHint,
                    QStringLiteral("nav_fastfood"), content, &_addOnsCount);
}

QWidget *ProductFormScreen::_buildImage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _preview = new QStackedWidget;
    _preview->setObjectName(QStringLiteral("product-image-preview"));
    _preview->setFixedSize(220, 220);
    setThemedStyleSheet(_preview, [] {
        return QStringLiteral("QStackedWidget#product-image-preview { background: %1; border: 1px solid %2;"
                              " border-radius: 20px; }")
            .arg(QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("product-image-empty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(iconLabel(QStringLiteral("add_photo"), AppColors::muted, 56), 0, Qt::AlignHCenter);
    auto *emptyText = textLabel(ProductsT::kNoImage, 13, 500, AppColors::description);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    _preview->addWidget(empty);
    _chosenPreview = new QLabel;
    _chosenPreview->setObjectName(QStringLiteral("product-image-chosen"));
    _chosenPreview->setAlignment(Qt::AlignCenter);
    _preview->addWidget(_chosenPreview);
    _serverPreview = new NetworkImage(QPixmap(), QPixmap());
    _serverPreview->setObjectName(QStringLiteral("product-image-server"));
    _serverPreview->setCover(true);
    _serverPreview->setCornerRadius(20);
    _serverPreview->setDecodeSize(QSize(220, 220));
    connect(_serverPreview, &NetworkImage::phaseChanged, this, [this](NetworkImage::Phase phase) {
        if (phase == NetworkImage::Phase::failed && _preview->currentWidget() == _serverPreview)
            _preview->setCurrentIndex(0);
    });
    _preview->addWidget(_serverPreview);
    column->addWidget(_preview, 0, Qt::AlignHCenter);
    _pick = secondaryButton(ProductsT::kPickImage, QStringLiteral("add_photo"), 46);
    _pick->setObjectName(QStringLiteral("product-image-pick-button"));
    connect(_pick, &QPushButton::clicked, this,
            [this] { fireAndForget(_pickImage(), QStringLiteral("products.form.pick-image")); });
    column->addWidget(_pick);
    _cancelImage = new QPushButton(ProductsT::kCancelChosenImage);
    _cancelImage->setObjectName(QStringLiteral("product-image-cancel-button"));
    AppButtonStyles::apply(_cancelImage, AppButtonStyles::text);
    connect(_cancelImage, &QPushButton::clicked, this, [this] {
        _cubit->removeSelectedImage();
        _markDirty();
    });
    column->addWidget(_cancelImage);
    _deleteImageButton = new QPushButton(ProductsT::kDeleteImage);
    _deleteImageButton->setObjectName(QStringLiteral("product-image-delete-button"));
    setThemedStyleSheet(_deleteImageButton, [] {
        return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; font-size: 13px; padding: 6px; }"
                              "QPushButton:disabled { color: %2; }")
            .arg(QColor::fromRgba(AppColors::red).name(), QColor::fromRgba(AppColors::disabledText).name());
    });
    connect(_deleteImageButton, &QPushButton::clicked, this,
            [this] { fireAndForget(_deleteImage(), QStringLiteral("products.form.delete-image")); });
    column->addWidget(_deleteImageButton);
    _pendingNotice = textLabel(ProductsT::kImagePending, 12, 500, AppColors::noticeText, true,
                               QStringLiteral("background: %1; border: 1px solid %2; border-radius: 12px; padding: 10px;")
                                   .arg(QColor::fromRgba(AppColors::notice).name(),
                                        QColor::fromRgba(AppColors::noticeBorder).name()));
    _pendingNotice->setObjectName(QStringLiteral("product-image-pending-notice"));
    _pendingNotice->setAlignment(Qt::AlignCenter);
    column->addWidget(_pendingNotice);
    return _section(QStringLiteral("product-image-section"), ProductsT::kImageSection, ProductsT::kImageSectionHint,
                    QStringLiteral("image"), content);
}

QWidget *ProductFormScreen::_buildSchedule()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(ProductsT::kActiveDays, 13, 600, AppColors::label));
    _daysBox = new FlowBox(7);
    _daysBox->setObjectName(QStringLiteral("product-days"));
    column->addWidget(_daysBox);
    auto *hoursRow = new QHBoxLayout;
    hoursRow->addWidget(textLabel(ProductsT::kActiveHours, 13, 600, AppColors::label), 1);
    _timesCount = countChip(QStringLiteral("product-times-count"));
    hoursRow->addWidget(_timesCount);
    column->addLayout(hoursRow);
    _timesBox = new QWidget;
    auto *timesColumn = new QVBoxLayout(_timesBox);
    timesColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_timesBox);
    _addTime = secondaryButton(ProductsT::kAddTimeRange, QStringLiteral("add"), 46);
    _addTime->setObjectName(QStringLiteral("add-time-range-button"));
    connect(_addTime, &QPushButton::clicked, this,
            [this] { fireAndForget(_openTimeSheet(), QStringLiteral("products.form.time-sheet")); });
    column->addWidget(_addTime);
    return _section(QStringLiteral("product-schedule-section"), ProductsT::kScheduleSection, ProductsT::kScheduleSectionHint,
                    QStringLiteral("schedule"), content);
}

// ---------------------------------------------------------------------------------------
// State.

void ProductFormScreen::_onState()
{
    const ProductFormState s = _cubit->state();
    _render();
    if (s.isSuccess && !_closed) {
        _isDirty = false;
        _allowPop = true;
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

void ProductFormScreen::_render()
{
    const ProductFormState s = _cubit->state();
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
    if (first || s.days != _shown.days || s.isSubmitting != _shown.isSubmitting)
        _renderDays(s);
    if (first || s.times != _shown.times || s.isSubmitting != _shown.isSubmitting)
        _renderTimes(s);
    if (first || s.addOns != _shown.addOns || s.isSubmitting != _shown.isSubmitting)
        _renderAddOns(s);
    _renderImage(s);
    _shown = s;
    _relayout();
}

void ProductFormScreen::_renderActive()
{
    _activeSwitch->setChecked(_isActive);
    _activeTitle->setText(_isActive ? ProductsT::kActiveOn : ProductsT::kActiveOff);
    _activeHint->setText(_isActive ? ProductsT::kActiveOnHint : ProductsT::kActiveOffHint);
}

void ProductFormScreen::_renderDropdowns(const ProductFormState &s)
{
    _categoryStack->setCurrentIndex(s.categoriesLoading ? 0 : 1);
    _unitStack->setCurrentIndex(s.unitsLoading ? 0 : 1);
    auto fill = [](QComboBox *combo, const auto &items, std::optional<qint64> selected, const QString &icon) {
        QSignalBlocker block(combo);
        combo->clear();
        const QIcon leading = AppIcons::icon(icon, AppColors::description);
        for (const auto &item : items)
            combo->addItem(leading, item.name, item.id);
        combo->setCurrentIndex(selected ? combo->findData(*selected) : -1);
    };
    if (s.categories != _shown.categories || s.selectedCategory != _shown.selectedCategory || _category->count() == 0)
        fill(_category, s.categories,
             s.selectedCategory ? std::optional<qint64>(s.selectedCategory->id) : std::nullopt, QStringLiteral("folder"));
    if (s.units != _shown.units || s.selectedUnit != _shown.selectedUnit || _unit->count() == 0)
        fill(_unit, s.units, s.selectedUnit ? std::optional<qint64>(s.selectedUnit->id) : std::nullopt,
             QStringLiteral("straighten"));
}

void ProductFormScreen::_renderDays(const ProductFormState &s)
{
    static_cast<FlowBox *>(_daysBox)->clear();
    const QList<qint64> selected = s.normalizedDays();
    for (const ProductDayChip &chip : productDayChips()) {
        auto *button = new QPushButton(chip.label);
        button->setObjectName(QStringLiteral("product-day-%1").arg(chip.day));
        button->setCheckable(true);
        button->setChecked(selected.contains(chip.day));
        button->setEnabled(!s.isSubmitting);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(34);
        setThemedStyleSheet(button, [] {
            return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                                  " padding: 0 12px; font-size: 12px; }"
                                  "QPushButton:checked { background: %4; color: %5; border-color: %5; font-weight: 700; }")
                .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::body).name(),
                     QColor::fromRgba(AppColors::outline).name(),
                     AppColors::withOpacity(AppColors::brand, 0.08).name(QColor::HexArgb),
                     QColor::fromRgba(AppColors::brand).name());
        });
        const qint64 day = chip.day;
        connect(button, &QPushButton::clicked, this, [this, day] {
            _cubit->toggleDay(day);
            _markDirty(); // also when the set stays as it was
        });
        static_cast<FlowBox *>(_daysBox)->add(button);
    }
}

void ProductFormScreen::_renderTimes(const ProductFormState &s)
{
    clearLater(_timesBox);
    _timesCount->setText(QString::number(s.times.size()) + ProductsT::kItems);
    if (s.times.isEmpty()) {
        _timesBox->layout()->addWidget(emptyMessage(ProductsT::kAllDay, QStringLiteral("product-times-empty")));
        return;
    }
    auto *flow = new FlowBox(8);
    int index = 0;
    for (const ActivityTimePtr &time : s.times) {
        auto *chip = new QFrame;
        chip->setObjectName(QStringLiteral("product-time-%1").arg(index));
        chip->setAttribute(Qt::WA_StyledBackground);
        const QString name = chip->objectName();
        setThemedStyleSheet(chip, [name] {
            return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                .arg(name, QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::border).name());
        });
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 4, 10, 4);
        row->setSpacing(4);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("product-time-remove-%1").arg(index));
        remove->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
        remove->setIconSize(QSize(14, 14));
        remove->setAutoRaise(true);
        remove->setEnabled(!s.isSubmitting);
        ActivityTimePtr range = time;
        connect(remove, &QToolButton::clicked, this, [this, range] {
            _cubit->removeTime(range);
            _markDirty();
        });
        row->addWidget(remove);
        auto *label = textLabel(time->label(), 12, 600, AppColors::textPrimary);
        label->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(label);
        flow->add(chip);
        ++index;
    }
    _timesBox->layout()->addWidget(flow);
}

void ProductFormScreen::_renderAddOns(const ProductFormState &s)
{
    clearLater(_addOnsBox);
    _addOnsCount->setText(QString::number(s.addOns.size()) + ProductsT::kItems);
    if (s.addOns.isEmpty()) {
        _addOnsBox->layout()->addWidget(emptyMessage(ProductsT::kNoFormAddOns, QStringLiteral("product-addons-empty")));
        return;
    }
    for (const AddOnEntity &addOn : s.addOns) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("form-addon-%1").arg(addOn.id));
        row->setAttribute(Qt::WA_StyledBackground);
        const QString name = row->objectName();
        setThemedStyleSheet(row, [name] {
            return QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                .arg(name, QColor::fromRgba(AppColors::surface).name());
        });
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(addOn.name, 13, 600, AppColors::textPrimary));
        auto *price = textLabel(toPersianDigits(QString::number(addOn.price)) + ProductsT::kToman, 12, 400, AppColors::description);
        price->setObjectName(QStringLiteral("form-addon-price-%1").arg(addOn.id));
        texts->addWidget(price);
        line->addLayout(texts, 1);
        auto *toggle = new ProductSwitch;
        toggle->setObjectName(QStringLiteral("form-addon-switch-%1").arg(addOn.id));
        toggle->setFixedSize(44, 26);
        toggle->setChecked(addOn.isActive);
        toggle->setEnabled(!s.isSubmitting);
        const qint64 id = addOn.id;
        connect(toggle, &ProductSwitch::clicked, this, [this, id] {
            _cubit->toggleAddOn(id);
            _markDirty();
        });
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("form-addon-delete-%1").arg(addOn.id));
        remove->setToolTip(ProductsT::kDelete);
        remove->setIcon(AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red)));
        remove->setAutoRaise(true);
        remove->setEnabled(!s.isSubmitting);
        connect(remove, &QToolButton::clicked, this, [this, id] {
            _cubit->removeAddOn(id);
            _markDirty();
        });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        _addOnsBox->layout()->addWidget(row);
    }
}

void ProductFormScreen::_renderImage(const ProductFormState &s)
{
    const QString server = _product && !_imageDeleted ? _product->image.trimmed() : QString();
    const bool pending = _product && !_imageDeleted && _product->isImagePending;
    const bool chosen = s.imagePath.has_value();
    const bool hasPicture = chosen || !server.isEmpty();
    if (chosen) {
        if (_chosenPreview->property("path").toString() != *s.imagePath) {
            // Decoded at the preview's size, covering it.
            QImageReader reader(*s.imagePath);
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            const QSize target = QSize(220, 220) * devicePixelRatioF();
            if (full.isValid())
                reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
            QImage image = reader.read();
            if (!image.isNull()) {
                const QRect crop((image.width() - target.width()) / 2, (image.height() - target.height()) / 2,
                                 target.width(), target.height());
                QPixmap pm = QPixmap::fromImage(image.copy(crop));
                pm.setDevicePixelRatio(devicePixelRatioF());
                _chosenPreview->setPixmap(pm);
            }
            _chosenPreview->setProperty("path", *s.imagePath);
        }
        _preview->setCurrentIndex(1);
    } else if (!server.isEmpty()) {
        _serverPreview->setUrl(server);
        _preview->setCurrentIndex(_serverPreview->phase() == NetworkImage::Phase::failed ? 0 : 2);
    } else {
        _preview->setCurrentIndex(0);
    }
    _pick->setText(hasPicture ? ProductsT::kPickNewImage : ProductsT::kPickImage);
    _cancelImage->setVisible(chosen);
    const bool canDelete = _product && !_imageDeleted && (!server.isEmpty() || pending);
    _deleteImageButton->setVisible(!chosen && canDelete);
    _pendingNotice->setVisible(pending);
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
        setError(_descriptionError, productDescriptionError(_description->toPlainText()));
}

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
    setError(_categoryError, s.selectedCategory ? QString() : ProductsT::kChooseCategory);
    setError(_unitError, s.selectedUnit ? QString() : ProductsT::kChooseUnit);
    if (!productNameError(_name->text()).isEmpty() || !productPriceError(_price->text()).isEmpty()
        || !productDescriptionError(_description->toPlainText()).isEmpty() || !s.selectedCategory || !s.selectedUnit)
        return;
    qint64 price = 0;
    if (!parseInteger(toLatinDigits(_price->text()), &price))
        return;
    fireAndForget(_cubit->submit(_description->toPlainText().trimmed(), _isActive, _name->text().trimmed(), price),
                  QStringLiteral("products.form.submit"));
}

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
    if (!yes || !self)
        co_return;
    fireAndForget(_cubit->deleteProduct(_product->id), QStringLiteral("products.form.delete-product"));
}

QCoro::Task<void> ProductFormScreen::_openTimeSheet()
{
    QPointer<ProductFormScreen> self(this);
    const qsizetype before = _cubit->state().times.size();
    co_await showAddTimeBottomSheet(this, _cubit.get(), _options.pickTime);
    if (self && _cubit->state().times.size() != before)
        _markDirty();
}

QCoro::Task<void> ProductFormScreen::_openAddOnSheet()
{
    QPointer<ProductFormScreen> self(this);
    const qsizetype before = _cubit->state().addOns.size();
    co_await showAddonBottomSheet(this, _cubit.get());
    if (self && _cubit->state().addOns.size() != before)
        _markDirty();
}

QCoro::Task<std::optional<QString>> ProductFormScreen::_crop(QString path)
{
    const QString folder = _options.cropFolder.isEmpty() ? ProductImageFolder::instance().path() : _options.cropFolder;
    QPointer<ProductImageCropScreen> crop = new ProductImageCropScreen(path, folder);
    _pages->addWidget(crop);
    _pages->setCurrentWidget(crop);
    crop->setFocus();
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(crop, &ProductImageCropScreen::finished, crop,
                     [result](std::optional<QString> p) { *result = std::move(p); });
    co_await qCoro(crop.data(), &ProductImageCropScreen::finished);
    if (crop) {
        _pages->setCurrentWidget(_formPage);
        _pages->removeWidget(crop);
        crop->deleteLater();
    }
    co_return *result;
}

QCoro::Task<void> ProductFormScreen::_pickImage()
{
    QPointer<ProductFormScreen> self(this);
    auto pick = _options.pickImage;
    const std::optional<QString> picked = co_await pick(this);
    if (!picked || !self)
        co_return;
    const std::optional<QString> cropped = co_await _crop(*picked);
    if (!cropped || !self)
        co_return;
    // Only a square is accepted; the header is enough to know.
    const std::optional<QSize> size = pixelSize(*cropped);
    if (!self)
        co_return;
    if (size && size->width() == size->height()) {
        _cubit->selectImage(*cropped);
        _markDirty();
    } else {
        MySnackBar(this).show(ProductsT::kImageNotSquare);
    }
}

QCoro::Task<void> ProductFormScreen::_deleteImage()
{
    if (!_product)
        co_return;
    QPointer<ProductFormScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmText = ProductsT::kDelete;
    options.cancelText = ProductsT::kCancel;
    options.icon = AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red));
    const bool yes = co_await ConfirmDialog::show(this, ProductsT::kDeleteImageQuestion, ProductsT::kDeleteImage, options);
    if (!yes || !self)
        co_return;
    const bool deleted = co_await _cubit->deleteImage(_product->id);
    if (!deleted || !self)
        co_return;
    _imageDeleted = true;
    _render();
    MySnackBar(this).show(ProductsT::kImageDeleted);
}

} // namespace velmora
