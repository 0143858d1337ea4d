/*
 * Builds a chip from two nested widgets: the outer one adds a 5-pixel margin at both sides, and
 * the inner one carries the chip's style and holds a single centred plain-text label.
 */
#include "ui/widgets/lable_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

LableWidget::LableWidget(const QString &text, const AppTextStyle &style, QWidget *parent)
    : QWidget(parent)
    , _label(new QLabel(text))
{
    setObjectName(QStringLiteral("lable-widget"));
    // The colours are read inside the function, so a later run takes those of the theme in use
    // then.
    setThemedStyleSheet(this, [] { return KitStyles::lableChip(themeColors()); });
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(5, 0, 5, 0);
    auto *chip = new QWidget;
    chip->setObjectName(QStringLiteral("lable-chip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setProperty("lableChip", true);
    auto *inner = new QHBoxLayout(chip);
    inner->setContentsMargins(10, 1, 10, 0);
    _label->setTextFormat(Qt::PlainText);
    _label->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(_label, style);
    inner->addWidget(_label);
    outer->addWidget(chip);
    // Keeps a layout from stretching the chip beyond its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString LableWidget::text() const
{
    return _label->text();
}

} // namespace velmora
