/*
 * Makes the labels, tiles, chips, cards and button styles that the discount views are put together
 * from. A colour given as a theme role is read again on a theme change, while one given as a
 * QColor stays as it was passed. The style sheets of tiles, chips and cards select by object name,
 * so they don't spill onto child widgets, and renaming such a widget would lose its look.
 */
#include "features/promotions/view/discount_view_parts.h"

#include "features/promotions/view/promotion_card.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace velmora::discount_parts {

namespace {

// The colour goes into the palette and not into a style sheet, so chip can add a sheet for its
// background without repeating the text colour.
void setLabelColour(QLabel *l, QColor colour)
{
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
}

} // namespace

QLabel *label(const QString &text, int pixelSize, int weight, QColor colour, bool wrap)
{
    auto *l = new QLabel(text);
    // Left to itself, QLabel guesses the format and would render a text that looks like HTML.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    QFont font = l->font();
    font.setFamily(registerAppFonts());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    setLabelColour(l, colour);
    return l;
}

QLabel *label(const QString &text, int pixelSize, int weight, AppColors::Role colour, bool wrap)
{
    QLabel *l = label(text, pixelSize, weight, QColor::fromRgba(colour), wrap);
    // The role is captured, not its present colour, so each call turns it into a colour anew.
    onThemeChange(l, [l, colour] { setLabelColour(l, QColor::fromRgba(colour)); });
    return l;
}

NameLabel::NameLabel(const QString &name, int pixelSize, int weight, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    AppTextStyles::apply(this, AppTextStyles::label);
    setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(weight));
    // With the width ignored, a long name takes the room the layout has left instead of pushing
    // its neighbours out.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(24);
    // This first cut uses the width from before the layout; resizeEvent cuts again at the real
    // one.
    setName(name);
}

void NameLabel::setName(const QString &name)
{
    // An empty name equals the initial _name, so the check on the shown text lets that first call
    // through.
    if (name == _name && !text().isEmpty())
        return;
    _name = name;
    setPlainToolTip(this, name);
    _elide();
}

void NameLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    _elide();
}

void NameLabel::_elide()
{
    // Cut from _name and not from the shown text, so a label that grows gets its letters back.
    QLabel::setText(fontMetrics().elidedText(_name, Qt::ElideRight, qMax(24, width())));
}

QLabel *iconTile(const QString &icon, QColor colour, int size, int iconSize)
{
    auto *tile = new QLabel;
    tile->setObjectName(QStringLiteral("discount-icon-tile"));
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, colour, iconSize, 2.0));
    // The corner radius is a quarter of the side in whole pixels: 12 for a tile of 48.
    tile->setStyleSheet(QStringLiteral("QLabel#discount-icon-tile { background: %1; border-radius: %2px; }")
                            .arg(promotionRgba(colour.rgba(), 0.12))
                            .arg(size / 4));
    return tile;
}

QLabel *chip(const QString &text, QColor colour, const QString &objectName)
{
    QLabel *c = label(text, 12, 700, colour);
    c->setObjectName(objectName);
    c->setAlignment(Qt::AlignCenter);
    // The name goes into the selector as it is, so it must be a valid style sheet id, such as
    // product-discounts-count.
    c->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; border: 1px solid %3; border-radius: 11px; padding: 3px 10px; }")
                         .arg(objectName, promotionRgba(colour.rgba(), 0.10), promotionRgba(colour.rgba(), 0.22)));
    return c;
}

QFrame *card(const QString &objectName, int radius)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The name and radius are captured by value because the function may run after this call has
    // returned; the colours are read inside it.
    setThemedStyleSheet(frame, [objectName, radius] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(objectName, promotionHex(AppColors::card), promotionHex(AppColors::border))
            .arg(radius);
    });
    return frame;
}

void filledButton(QPushButton *button)
{
    AppButtonStyles::apply(button, AppButtonStyles::filled);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
}

void outlinedButton(QPushButton *button)
{
    AppButtonStyles::apply(button, AppButtonStyles::outlined);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
}

void textButton(QPushButton *button)
{
    button->setFlat(true);
    AppButtonStyles::apply(button, AppButtonStyles::text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
}

} // namespace velmora::discount_parts
