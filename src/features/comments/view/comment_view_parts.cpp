/*
 * Builds labels and icon buttons without a parent, so ownership passes to the caller, who places
 * them in a layout or gives them a parent. The label overload for a colour role builds on the one
 * for a fixed colour and then follows theme changes.
 */
#include "features/comments/view/comment_view_parts.h"

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QLabel>
#include <QToolButton>

namespace velmora::comment_parts {

QLabel *label(const QString &content, int pixelSize, int weight, QColor colour, bool wrap)
{
    auto *l = new QLabel(content);
    // Without this Qt guesses the format, and text that looks like markup would be rendered as
    // rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    QFont font = l->font();
    font.setFamily(registerAppFonts());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

QLabel *label(const QString &content, int pixelSize, int weight, AppColors::Role colour, bool wrap)
{
    QLabel *l = label(content, pixelSize, weight, QColor::fromRgba(colour), wrap);
    // The role is captured, not the colour made from it, so the callback converts it again when it
    // runs.
    onThemeChange(l, [l, colour] {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
        l->setPalette(palette);
    });
    return l;
}

QToolButton *iconButton(const QString &objectName, const QString &icon, AppColors::Role colour, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    setPlainToolTip(button, tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, colour));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(34, 34);
    button->setAutoRaise(true);
    return button;
}

} // namespace velmora::comment_parts
