#include "features/products/view/addon_bottom_sheet.h"

#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

namespace {

// The price as typed, any digits; none when it does not read as a whole number.
std::optional<qint64> readPrice(const QString &text)
{
    qint64 value = 0;
    if (!parseInteger(toLatinDigits(text.trimmed()), &value))
        return std::nullopt;
    return value;
}

} // namespace

AddonBottomSheet::AddonBottomSheet(ProductFormCubit *cubit, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
{
    setObjectName(QStringLiteral("addon-bottom-sheet"));
    setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(10);
    column->addWidget(textLabel(ProductsT::kAddOnSheetTitle, 16, 600, AppColors::textPrimary));
    column->addWidget(textLabel(ProductsT::kAddOnSheetNote, 12, 400, AppColors::description, true));
    _name = new AppTextField(ProductsT::kAddOnName);
    _name->lineEdit()->setObjectName(QStringLiteral("addon-name-field"));
    column->addWidget(_name);
    _price = new AppTextField(ProductsT::kAddOnPrice);
    QLineEdit *price = _price->lineEdit();
    price->setObjectName(QStringLiteral("addon-price-field"));
    price->setLayoutDirection(Qt::LeftToRight);
    price->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    price->setInputMethodHints(Qt::ImhDigitsOnly);
    price->setValidator(new EnglishDigitInputFormatter(price));
    column->addWidget(_price);
    _add = new QPushButton(ProductsT::kAdd);
    _add->setObjectName(QStringLiteral("addon-add-button"));
    _add->setFixedHeight(55);
    _add->setCursor(Qt::PointingHandCursor);
    AppButtonStyles::apply(_add, AppButtonStyles::primary);
    _spinner = new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::brand), _add);
    _spinner->hide();
    connect(_add, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(_add);

    // Every notification of either field runs the check: typing, and a move of the cursor
    // or the selection, which focusing a field makes too.
    // (Qt also reports the cursor and selection of a field the focus leaves; its value did
    // not change then, so that is no notification: pressing "افزودن" must not disable it
    // under the press.)
    for (QLineEdit *edit : {_name->lineEdit(), _price->lineEdit()}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { _validate(); });
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit] {
            if (edit->hasFocus())
                _validate();
        });
        connect(edit, &QLineEdit::selectionChanged, this, [this, edit] {
            if (edit->hasFocus())
                _validate();
        });
        edit->installEventFilter(this);
    }
    _refresh();
}

bool AddonBottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    // A tap into a field places its cursor, which counts as a change; the focus the sheet
    // moves by itself (on opening, off a button it disabled) does not.
    if (event->type() == QEvent::MouseButtonPress)
        _validate();
    return QWidget::eventFilter(watched, event);
}

void AddonBottomSheet::_validate()
{
    const QString nameError = _name->text().trimmed().isEmpty() ? ProductsT::kAddOnNameEmpty : QString();
    QString priceError;
    const QString priceText = _price->text().trimmed();
    if (!priceText.isEmpty()) {
        const std::optional<qint64> price = readPrice(priceText);
        if (!price || *price < 1)
            priceError = ProductsT::kPriceInvalid;
    }
    if (nameError == _nameError && priceError == _priceError)
        return;
    _nameError = nameError;
    _priceError = priceError;
    _refresh();
}

void AddonBottomSheet::_refresh()
{
    _name->setErrorText(_nameError);
    _price->setErrorText(_priceError);
    const bool enabled = _nameError.isEmpty() && _priceError.isEmpty() && !_isSubmitting;
    // A focused button that is disabled hands the focus on, which would put it in a field
    // (and so check the fields again): the sheet keeps it instead.
    if (!enabled && _add->hasFocus())
        setFocus(Qt::OtherFocusReason);
    _add->setEnabled(enabled);
    _add->setText(_isSubmitting ? QString() : ProductsT::kAdd);
    _spinner->move((_add->width() - 18) / 2, (_add->height() - 18) / 2);
    _spinner->setVisible(_isSubmitting);
}

void AddonBottomSheet::submit()
{
    if (_isSubmitting || !_cubit)
        return;
    const QString name = _name->text().trimmed();
    const std::optional<qint64> price = readPrice(_price->text());
    if (!name.isEmpty() && price && *price > 0) {
        _isSubmitting = true;
        _refresh();
        try {
            _cubit->addAddOn(name, *price);
            _isSubmitting = false;
            ModalSurface::closeWith(this);
            return;
        } catch (...) {
            MySnackBar(this).show(ProductsT::kAddOnFailure);
        }
        _isSubmitting = false;
        _refresh();
        return;
    }
    _nameError = name.isEmpty() ? ProductsT::kAddOnNameEmpty : QString();
    _priceError = !price || *price < 1 ? ProductsT::kPriceInvalid : QString();
    _refresh();
}

QCoro::Task<void> showAddonBottomSheet(QWidget *context, ProductFormCubit *cubit)
{
    auto *sheet = new AddonBottomSheet(cubit);
    ModalOptions options;
    options.form = ModalForm::bottomSheet;
    options.sheetRadius = 24;
    options.hostsSnackBars = true;
    options.objectName = QStringLiteral("addon-surface");
    ModalSurface *surface = ModalSurface::open(context, sheet, options);
    if (!surface)
        co_return;
    co_await surface->result();
}

} // namespace velmora
