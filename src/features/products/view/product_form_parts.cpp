// Small widgets and helpers the product form's sections share.

#include "features/products/view/product_form_parts.h"

#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace velmora::product_form {
using products_view::textLabel;

// The button comes back without a parent, so the layout it is added to takes ownership. An empty
// icon name leaves it with text alone, as the form's cancel button does.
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

// Starts blank; the caller writes the count later. The tint is written with HexArgb because a
// plain name() drops the alpha and would paint solid brand colour.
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
    // Hidden while there is nothing to report, so it takes no room in its layout until setError
    // shows it.
    label->hide();
    return label;
}

// An empty error both clears and hides the line, so the result of a check function can be passed
// straight in: empty means valid.
void setError(QLabel *label, const QString &error)
{
    label->setText(error);
    label->setVisible(!error.isEmpty());
}

// The box must already have a layout, and it keeps that layout, now empty, for the next fill.
void clearLater(QWidget *box)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now to keep it from
            // showing beside its replacement.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting an item does not delete its
        // widget.
        delete item;
    }
}

} // namespace velmora::product_form
