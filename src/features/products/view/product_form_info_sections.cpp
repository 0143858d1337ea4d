// The product form's main-information section (name, price, description) and its
// sale-settings section (category, unit, the active switch).

#include "features/products/view/product_form_screen.h"

#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/product_form_parts.h"
#include "features/products/view/product_widget.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "core/utils/input_formatters.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/my_loading.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

// Builds the fields empty; no values are put in and no edits are listened to here. The name and
// price have error lines of their own inside AppTextField, while the description is a plain editor
// and gets a separate one.
QWidget *ProductFormScreen::_buildMainInfo()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // A QBoxLayout rather than a QHBoxLayout kept as a member: its direction can be changed later
    // to stack the two fields.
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
    // Qt mirrors AlignLeft in a right-to-left widget. Fixing the direction keeps the amount, its
    // cursor and the icon at the left even when the form around it runs from right to left.
    price->setLayoutDirection(Qt::LeftToRight);
    price->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only a hint for on-screen keyboards; what may be entered is decided by the validator below.
    price->setInputMethodHints(Qt::ImhDigitsOnly);
    // setValidator does not take ownership, so the field is made the validator's parent and
    // deletes it.
    price->setValidator(new EnglishDigitInputFormatter(price));
    price->addAction(AppIcons::icon(QStringLiteral("payments"), AppColors::description), QLineEdit::LeadingPosition);
    _price->setHelpLineReserved(false);
    // Side by side, each field stands at the row's top: a message under one does not move the other.
    _nameRow->addWidget(_name, 3, Qt::AlignTop);
    // The stretches 3 and 2 share the width: of 500 px, about 300 go to the name and 200 to the
    // price.
    _nameRow->addWidget(_price, 2, Qt::AlignTop);
    column->addLayout(_nameRow);

    auto *description = new QWidget;
    auto *descColumn = new QVBoxLayout(description);
    descColumn->setContentsMargins(0, 0, 0, 0);
    descColumn->setSpacing(6);
    descColumn->addWidget(textLabel(ProductsT::kDescription, 13, 500, AppColors::label));
    _description = new QPlainTextEdit;
    _description->setObjectName(QStringLiteral("product-description-field"));
    _description->setPlaceholderText(ProductsT::kDescriptionHint);
    // Tab moves on to the next field instead of putting a tab character into the text.
    _description->setTabChangesFocus(true);
    alignLinesToStart(_description);
    // Room for three lines, worked out once from the font in use here: a line spacing of 20 gives
    // 20 * 3 + 26 = 86 px. Longer text scrolls inside the box.
    _description->setFixedHeight(_description->fontMetrics().lineSpacing() * 3 + 26);
    setThemedStyleSheet(_description, [] {
        return QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }"
                              "QPlainTextEdit:focus { border: 1.4px solid %3; }")
            .arg(QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::outline).name(),
                 QColor::fromRgba(AppColors::brand).name());
    });
    descColumn->addWidget(_description);
    _descriptionError = product_form::errorLine();
    _descriptionError->setObjectName(QStringLiteral("product-description-error"));
    descColumn->addWidget(_descriptionError);
    column->addWidget(description);
    return _section(QStringLiteral("product-main-info-section"), ProductsT::kMainInfo, ProductsT::kMainInfoHint, QStringLiteral("edit"),
                    content);
}

// Builds the two dropdowns and the active box. The category and unit live in the cubit's state,
// and their handlers pass each choice on to it; the active flag lives in the screen as _isActive.
// The lists, titles and switch position stay unset until _renderDropdowns and _renderActive run.
QWidget *ProductFormScreen::_buildSaleSettings()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    _dropdownRow = new QBoxLayout(QBoxLayout::LeftToRight);
    // Builds one labelled dropdown and hands its parts back through the pointer arguments, so the
    // members are set by the time the signals below are connected. In the stack, page 0 is the
    // loading sign and page 1 the combo, the order _renderDropdowns relies on. The key also names
    // the parts: "product-unit-field" gives "product-unit-field-loading" and
    // "product-unit-field-error".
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
        *error = product_form::errorLine();
        (*error)->setObjectName(key + QStringLiteral("-error"));
        col->addWidget(*error);
        return box;
    };
    _dropdownRow->addWidget(
        dropdown(ProductsT::kCategoryLabel, QStringLiteral("folder"), QStringLiteral("product-category-field"), &_categoryStack,
                 &_category, &_categoryError),
        1, Qt::AlignTop);
    _dropdownRow->addWidget(dropdown(ProductsT::kUnitLabel, QStringLiteral("straighten"), QStringLiteral("product-unit-field"),
                                     &_unitStack, &_unit, &_unitError),
                            1, Qt::AlignTop);
    // activated is sent only for a choice made by the user, not for an index set in code, so
    // filling the combo cannot mark the form dirty.
    connect(_category, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const qint64 id = _category->itemData(index).toLongLong();
        // The combo holds only ids, while the cubit wants the whole category, so it is looked up
        // in the current state. An id no longer listed there changes nothing: no selection, no
        // dirty mark.
        for (const Category &c : _cubit->state().categories)
            if (c.id == id) {
                _cubit->selectCategory(c);
                _markDirty();
                // The error line is touched only once _dropdownsChecked is set; a choice then
                // clears its own message and leaves the other dropdown's alone.
                if (_dropdownsChecked)
                    product_form::setError(_categoryError, QString());
                return;
            }
    });
    // Works as the category handler does, on the state's units.
    connect(_unit, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const qint64 id = _unit->itemData(index).toLongLong();
        for (const Unit &u : _cubit->state().units)
            if (u.id == id) {
                _cubit->selectUnit(u);
                _markDirty();
                if (_dropdownsChecked)
                    product_form::setError(_unitError, QString());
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
    // Both labels start empty because their words depend on _isActive; _renderActive fills them.
    _activeTitle = textLabel(QString(), 14, 600, AppColors::textPrimary);
    _activeHint = textLabel(QString(), 12, 400, AppColors::description, true);
    texts->addWidget(_activeTitle);
    texts->addWidget(_activeHint);
    row->addLayout(texts, 1);
    _activeSwitch = new ProductSwitch;
    _activeSwitch->setObjectName(QStringLiteral("product-active-switch"));
    _activeSwitch->setFixedSize(44, 26);
    // _isActive is the screen's own field, so no new cubit state follows a click and the texts
    // have to be refreshed from here.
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

// Brings the switch and both texts in line with _isActive. Code that sets the field elsewhere has
// to call this for the change to show.
void ProductFormScreen::_renderActive()
{
    _activeSwitch->setChecked(_isActive);
    _activeTitle->setText(_isActive ? ProductsT::kActiveOn : ProductsT::kActiveOff);
    _activeHint->setText(_isActive ? ProductsT::kActiveOnHint : ProductsT::kActiveOffHint);
}

// Compares the new state with _shown, the state drawn before, and refills a combo only when its
// list or its selection differs. _shown must therefore still hold the older state here; if it were
// updated first, changes would go unnoticed.
void ProductFormScreen::_renderDropdowns(const ProductFormState &s)
{
    _categoryStack->setCurrentIndex(s.categoriesLoading ? 0 : 1);
    _unitStack->setCurrentIndex(s.unitsLoading ? 0 : 1);
    auto fill = [](QComboBox *combo, const auto &items, std::optional<qint64> selected, const QString &icon) {
        // Clearing and refilling move the current index several times; the blocker keeps these
        // steps from reaching anyone connected to the combo.
        QSignalBlocker block(combo);
        combo->clear();
        const QIcon leading = AppIcons::icon(icon, AppColors::description);
        for (const auto &item : items)
            combo->addItem(leading, item.name, item.id);
        // Qt makes the first item current when it is added to an empty combo, so -1 has to be set
        // to show that nothing is chosen. With ids 4, 7 and 9, a selected 7 gives index 1; a
        // selected 5 is not found, and findData returns -1 as well.
        combo->setCurrentIndex(selected ? combo->findData(*selected) : -1);
    };
    // The count test covers the first render, when the new state may equal _shown although the
    // combo was never filled. For a list that is really empty it only repeats an empty fill.
    if (s.categories != _shown.categories || s.selectedCategory != _shown.selectedCategory || _category->count() == 0)
        fill(_category, s.categories,
             s.selectedCategory ? std::optional<qint64>(s.selectedCategory->id) : std::nullopt, QStringLiteral("folder"));
    if (s.units != _shown.units || s.selectedUnit != _shown.selectedUnit || _unit->count() == 0)
        fill(_unit, s.units, s.selectedUnit ? std::optional<qint64>(s.selectedUnit->id) : std::nullopt,
             QStringLiteral("straighten"));
}

} // namespace velmora
