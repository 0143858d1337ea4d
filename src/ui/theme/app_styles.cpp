/*
 * Gives widgets their look in two halves that meet in a dynamic property. The apply() methods
 * write a style's name into the property, and the styleSheet() methods build rules whose selectors
 * match that name with the colours of the theme they are given. A widget therefore shows its style
 * only while a sheet with these rules is in force, and the property names must be the same on both
 * sides. Shadows are the exception: they are graphics effects set on the widget itself.
 */
#include "ui/theme/app_styles.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QGraphicsDropShadowEffect>
#include <QStyle>
#include <QWidget>

namespace velmora {

namespace {

// The opacity replaces the colour's own alpha and is written with three decimals: 0xFFFD5E63 at
// 0.1 gives "rgba(253, 94, 99, 0.100)".
QString rgba(QRgb c, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(QString::number(opacity, 'f', 3));
}

QString rgba(QRgb c)
{
    return rgba(c, qAlpha(c) / 255.0);
}

// One colour serves the whole button at different opacities: the fill goes from 0.10 to 0.14 under
// the pointer and 0.20 when pressed, and the border from 0.20 to 0.55 with keyboard focus. The
// order of the rules matters: a pressed button is usually hovered too, and between equally
// specific rules the later one wins.
QString tonalButton(const AppButtonStyle &s, const ThemeColors &c)
{
    const QString sel = QStringLiteral("QAbstractButton[appButtonStyle=\"%1\"]").arg(QLatin1String(s.name));
    // The keyboard's focus shows as the darker border alone, without the style's focus frame.
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: 12px; color: %4;"
                          " padding: 8px 16px; font-size: 13px; font-weight: 500; outline: none; }\n"
                          "%1:hover { background: %5; }\n"
                          "%1:pressed { background: %6; }\n"
                          "%1[keyboardFocus=\"true\"] { border: 1px solid %7; }\n"
                          "%1:disabled { color: %8; }\n")
        .arg(sel, rgba(s.colour, 0.10), rgba(s.colour, 0.20), rgba(s.colour, 1.0), rgba(s.colour, 0.14),
             rgba(s.colour, 0.20), rgba(s.colour, 0.55), rgba(c.disabledText));
}

// Hover and press darken the fill instead of changing its opacity. darker(108) divides the
// brightness by 1.08 and darker(118) by 1.18, so a brightest channel of 253 drops to about 234 and
// 214. name() writes #rrggbb, so these two states are opaque.
QString filledButton(const AppButtonStyle &s, const ThemeColors &c)
{
    const QString sel = QStringLiteral("QAbstractButton[appButtonStyle=\"%1\"]").arg(QLatin1String(s.name));
    return QStringLiteral("%1 { background: %2; border: none; color: %6;"
                          " border-radius: 12px; padding: 8px 16px; font-size: 13px; font-weight: 500; }\n"
                          "%1:hover { background: %3; }\n"
                          "%1:pressed { background: %4; }\n"
                          "%1:disabled { background: %5; color: %7; }\n")
        .arg(sel, rgba(s.colour), QColor::fromRgba(s.colour).darker(108).name(), QColor::fromRgba(s.colour).darker(118).name(),
             rgba(c.overlay, 0.12), rgba(c.onBrand), rgba(c.disabledText));
}

// Accepts null and does nothing then, which the button and text apply() methods rely on.
void setStyleProperty(QWidget *widget, const char *property, const char *value)
{
    if (!widget)
        return;
    widget->setProperty(property, QString::fromLatin1(value));
    // Qt does not match property selectors again when a dynamic property changes, so without this
    // a widget that is already polished would keep its old look.
    repolish(widget);
}

QGraphicsDropShadowEffect *shadow(QWidget *parent, AppColors::Role colour, double blur, QPointF offset)
{
    auto *effect = new QGraphicsDropShadowEffect(parent);
    // The callback captures the role and not its colour, so each run reads the theme in use at
    // that time. The effect is passed along as the object the callback belongs to.
    onThemeChange(effect, [effect, colour] { effect->setColor(QColor::fromRgba(colour)); });
    effect->setBlurRadius(blur);
    effect->setOffset(offset);
    return effect;
}

} // namespace

// A negative opacity means the colour's own alpha: 0x80000000 gives 0.502 with -1 and 0.200 with
// 0.2.
QString cssColour(QRgb colour, double opacity)
{
    return rgba(colour, opacity < 0 ? qAlpha(colour) / 255.0 : opacity);
}

// The widget must not be null. Unpolish comes first so that the style drops what it set up for the
// old property values before polish matches the rules anew.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void AppButtonStyles::apply(QWidget *button, const AppButtonStyle &style)
{
    setStyleProperty(button, "appButtonStyle", style.name);
}

QString AppButtonStyles::styleSheet(const ThemeColors &c)
{
    QString css;
    for (const AppButtonStyle &s : {primary, muted, active, secondary})
        css += tonalButton(s, c);

    // The brand colour is the same in every theme. The text and outlined buttons take only their
    // disabled, outline and card colours from the theme passed in.
    const QString brand = rgba(AppColors::brand);
    css += QStringLiteral(
               "QAbstractButton[appButtonStyle=\"text\"] { background: transparent; border: none; color: %1;"
               " border-radius: 12px; padding: 8px 12px; font-size: 13px; font-weight: 500; }\n"
               "QAbstractButton[appButtonStyle=\"text\"]:hover { background: %2; }\n"
               "QAbstractButton[appButtonStyle=\"text\"]:pressed { background: %3; }\n"
               "QAbstractButton[appButtonStyle=\"text\"]:disabled { color: %4; }\n")
               .arg(brand, rgba(AppColors::brand, 0.06), rgba(AppColors::brand, 0.12), rgba(c.disabledText));
    css += filledButton(filled, c) + filledButton(filledRed, c);
    css += QStringLiteral(
               "QAbstractButton[appButtonStyle=\"outlined\"] { background: %7; border: 1px solid %1; color: %2;"
               " border-radius: 12px; padding: 8px 16px; font-size: 13px; font-weight: 500; }\n"
               "QAbstractButton[appButtonStyle=\"outlined\"]:hover { background: %3; }\n"
               "QAbstractButton[appButtonStyle=\"outlined\"]:pressed { background: %4; }\n"
               "QAbstractButton[appButtonStyle=\"outlined\"]:disabled { color: %5; border-color: %6; }\n")
               .arg(rgba(c.outline), brand, rgba(AppColors::brand, 0.06), rgba(AppColors::brand, 0.12),
                    rgba(c.disabledText), rgba(c.overlay, 0.12), rgba(c.card));
    return css;
}

void AppDecorations::apply(QWidget *widget, const AppDecoration &decoration)
{
    // Tested here as well as in setStyleProperty(), because the shadow code below uses the widget
    // directly.
    if (!widget)
        return;
    setStyleProperty(widget, "appDecoration", decoration.name);
    const QString name = QLatin1String(decoration.name);
    // Qt style sheets have no box shadow, so these two decorations get an effect on top of their
    // rule. The widget owns it, and setGraphicsEffect() deletes the one set before, so applying a
    // decoration again does not pile up shadows.
    if (name == QLatin1String(card.name))
        widget->setGraphicsEffect(shadow(widget, AppColors::softShadow, 4, {0, 0}));
    else if (name == QLatin1String(button.name))
        widget->setGraphicsEffect(shadow(widget, AppColors::softShadow, 3, {0, 0}));
}

// Most decorations are the same frame with other colours and a radius; the input look has rules of
// its own. There the error rule stands after the focus rule: both are equally specific, so a
// focused QLineEdit with an error keeps the error border.
QString AppDecorations::styleSheet(const ThemeColors &c)
{
    const auto frame = [](const char *name, const QString &background, const QString &borderColour, int radius) {
        return QStringLiteral("*[appDecoration=\"%1\"] { background: %2; border: 1px solid %3; border-radius: %4px; }\n")
            .arg(QLatin1String(name), background, borderColour)
            .arg(radius);
    };
    QString css;
    css += frame(box.name, rgba(c.card), rgba(c.outline), 12);
    css += frame(card.name, rgba(c.card), rgba(c.border), 12);
    css += frame(button.name, rgba(c.card), rgba(c.border), 10);
    css += frame(label.name, rgba(c.labelFill), rgba(c.border), 12);
    // These two tints come from the fixed palette and not from the theme. Being mostly
    // transparent, they let the background behind the widget show through.
    css += frame(primary.name, rgba(AppColors::brand, 0.05), rgba(AppColors::brand, 0.15), 12);
    css += frame(active.name, rgba(AppColors::green, 0.10), rgba(AppColors::green, 0.20), 12);

    // The text field look; the label, hint and help texts around it are AppTextField's.
    css += QStringLiteral(
               "QLineEdit[appDecoration=\"input\"], QPlainTextEdit[appDecoration=\"input\"],"
               " QTextEdit[appDecoration=\"input\"] {"
               " background: %1; border: 1px solid %2; border-radius: 12px; padding: 20px 10px;"
               " color: %3; font-size: 14px; selection-background-color: %4; }\n"
               "QLineEdit[appDecoration=\"input\"]:focus, QPlainTextEdit[appDecoration=\"input\"]:focus,"
               " QTextEdit[appDecoration=\"input\"]:focus { border: 1px solid %3; }\n"
               "QLineEdit[appDecoration=\"input\"]:disabled { color: %5; }\n"
               "QLineEdit[appDecoration=\"input\"][hasError=\"true\"] { border: 1px solid %6; }\n")
               .arg(rgba(c.surface), rgba(c.outline), rgba(c.textPrimary), rgba(AppColors::brand, 0.35),
                    rgba(c.disabledText), rgba(c.error));
    return css;
}

void AppTextStyles::apply(QWidget *widget, const AppTextStyle &style)
{
    setStyleProperty(widget, "appTextStyle", style.name);
}

// The colour is read from the theme passed in and not from the one in use, so the sheet can be
// built for either theme at any time.
QString AppTextStyles::styleSheet(const ThemeColors &c)
{
    QString css;
    for (const AppTextStyle &s : {title, label, body, description})
        css += QStringLiteral("*[appTextStyle=\"%1\"] { font-size: %2px; font-weight: %3; color: %4; }\n")
                   .arg(QLatin1String(s.name))
                   .arg(s.pixelSize)
                   .arg(s.weight)
                   .arg(rgba(s.colour.in(c)));
    return css;
}

} // namespace velmora
