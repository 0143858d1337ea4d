/*
 * Builds the labels, bars and buttons of the update dialogs with their shared look. Each function
 * returns a widget without a parent, which the caller must put into a layout or delete, and sets
 * the object name it is given.
 */
#include "features/updates/view/update_widgets.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace velmora::update_widgets {

QLabel *text(const QString &value, int pixelSize, int weight, const QString &name)
{
    auto *label = new QLabel(value);
    label->setObjectName(name);
    // Plain text, so markup in a value is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Leading follows the layout direction: the right edge in these right-to-left dialogs.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setThemedStyleSheet(label, [pixelSize, weight] {
        return QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
            .arg(pixelSize)
            .arg(weight)
            .arg(QColor::fromRgba(AppColors::textPrimary).name());
    });
    return label;
}

QProgressBar *progressBar(const QString &name)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(name);
    // Callers scale a 0..1 fraction by 1000, so this range and their factor must change together.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    setThemedStyleSheet(bar, [] {
        return QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                              "QProgressBar::chunk { background: %2; border-radius: 3px; }")
            .arg(QColor::fromRgba(AppColors::mutedFill).name(), QColor::fromRgba(AppColors::brand).name());
    });
    return bar;
}

QPushButton *button(const QString &label, const QString &name, bool primary, int width)
{
    auto *b = new QPushButton(label);
    b->setObjectName(name);
    AppButtonStyles::apply(b, primary ? AppButtonStyles::primary : AppButtonStyles::active);
    // A width of 0 fixes only the height and leaves the width to the caller, as the restart button
    // does with its minimum of 220.
    if (width > 0)
        b->setFixedSize(width, 55);
    else
        b->setFixedHeight(55);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace velmora::update_widgets
