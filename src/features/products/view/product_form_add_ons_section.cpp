// The product form's add-ons section: the list of the product's add-ons with their
// switches, and the sheet that adds one.

#include "features/products/view/product_form_screen.h"

#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/addon_bottom_sheet.h"
#include "features/products/view/product_form_parts.h"
#include "features/products/view/product_widget.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

// Sets up only the lasting parts of the section: an empty box for the rows, the add button under
// it, and the count label that _section hands back through its last argument. _renderAddOns writes
// to _addOnsBox and _addOnsCount, so it must not run before this has.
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
    _addAddOn = product_form::secondaryButton(ProductsT::kAddAddOn, QStringLiteral("add"), 46);
    _addAddOn->setObjectName(QStringLiteral("add-addon-button"));
    // A click handler cannot await, so the coroutine is handed to fireAndForget, which also gets a
    // label for the task.
    connect(_addAddOn, &QPushButton::clicked, this,
            [this] { fireAndForget(_openAddOnSheet(), QStringLiteral("products.form.addon-sheet")); });
    column->addWidget(_addAddOn);
    return _section(QStringLiteral("product-addons-section"), ProductsT::kAddOnsSection, ProductsT::kAddOnsHint,
                    QStringLiteral("nav_fastfood"), content, &_addOnsCount);
}

// Rebuilds every row from the state instead of updating rows in place, so no widget here carries
// state from one call to the next. An empty list gets a message in place of rows, while the count
// above still reads 0.
void ProductFormScreen::_renderAddOns(const ProductFormState &s)
{
    // Only the box's contents are cleared: its layout is used again below for the message or the
    // new rows.
    product_form::clearLater(_addOnsBox);
    _addOnsCount->setText(QString::number(s.addOns.size()) + ProductsT::kItems);
    if (s.addOns.isEmpty()) {
        _addOnsBox->layout()->addWidget(product_form::emptyMessage(ProductsT::kNoFormAddOns, QStringLiteral("product-addons-empty")));
        return;
    }
    for (const AddOnEntity &addOn : s.addOns) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("form-addon-%1").arg(addOn.id));
        row->setAttribute(Qt::WA_StyledBackground);
        const QString name = row->objectName();
        // The selector names this one frame because QLabel is itself a QFrame: a bare QFrame rule
        // would also paint the background behind the row's labels. The name is captured by value,
        // so the function does not depend on the row or on this call.
        setThemedStyleSheet(row, [name] {
            return QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                .arg(name, QColor::fromRgba(AppColors::surface).name());
        });
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(addOn.name, 13, 600, AppColors::textPrimary));
        // An add-on's price has its own form, unlike the card's amounts: Persian digits without
        // grouping ("۲۵۰۰۰ تومان").
        auto *price = textLabel(formatInteger(addOn.price, DigitSet::persian) + ProductsT::kToman, 12, 400,
                                AppColors::description);
        price->setObjectName(QStringLiteral("form-addon-price-%1").arg(addOn.id));
        texts->addWidget(price);
        line->addLayout(texts, 1);
        auto *toggle = new ProductSwitch;
        toggle->setObjectName(QStringLiteral("form-addon-switch-%1").arg(addOn.id));
        toggle->setFixedSize(44, 26);
        toggle->setChecked(addOn.isActive);
        // The switch and the delete button are both locked while the form is being submitted, so
        // the list cannot be edited from here during that time.
        toggle->setEnabled(!s.isSubmitting);
        // The handlers keep the id, not the loop's reference into the state, which they would
        // outlive. The id also stays right when other rows are added or removed, as a row index
        // would not.
        const qint64 id = addOn.id;
        connect(toggle, &ProductSwitch::clicked, this, [this, id] {
            _cubit->toggleAddOn(id);
            _markDirty();
        });
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("form-addon-delete-%1").arg(addOn.id));
        setPlainToolTip(remove, ProductsT::kDelete);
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

// Decides whether the form became dirty by comparing the number of add-ons before and after the
// sheet: from 2 to 3 marks it, while closing the sheet with still 2 leaves it as it was.
QCoro::Task<void> ProductFormScreen::_openAddOnSheet()
{
    QPointer<ProductFormScreen> self(this);
    const qsizetype before = _cubit->state().addOns.size();
    co_await showAddonBottomSheet(this, _cubit.get());
    // The screen can be destroyed while the sheet is open. self is tested first because _cubit is
    // a member and must not be read once the screen is gone.
    if (self && _cubit->state().addOns.size() != before)
        _markDirty();
}

} // namespace velmora
