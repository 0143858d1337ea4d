/*
 * Builds the Qt style sheet text of single controls from a theme's colours. Each method fills the
 * numbered markers of its rule templates from the ThemeColors it is given and the fixed AppColors,
 * and returns the text; the methods share no state and may be called in any order. The rules find
 * their widgets by dynamic property or object name, so a widget must carry exactly the value or
 * name a selector spells. The colours end up as plain values in the text, so another theme needs
 * the text built again.
 */
#include "ui/theme/kit_styles.h"

#include "ui/theme/app_styles.h"

namespace velmora {

// Among matching rules of equal weight Qt takes the later one, so the order here matters. A
// pressed button is usually hovered too, and :pressed wins by standing after :hover. A button both
// disabled and loading matches the last two rules with two conditions each, and the transparent
// text wins: the label disappears but still counts towards the button's size.
QString KitStyles::myButton(const ThemeColors &c)
{
    QString s;
    s += QStringLiteral("QPushButton[myButton=\"true\"] { background: transparent; border: none; border-radius: 10px;"
                        " padding: 16px 24px; font-size: 13px; font-weight: 500; color: %1; }\n"
                        "QPushButton[myButton=\"true\"]:hover { background: %2; }\n"
                        "QPushButton[myButton=\"true\"]:pressed { background: %3; }\n"
                        "QPushButton[myButton=\"true\"]:disabled { color: %4; }\n"
                        "QPushButton[myButton=\"true\"][loading=\"true\"] { color: transparent; }\n")
             .arg(cssColour(c.label), cssColour(c.overlay, 0.04), cssColour(c.overlay, 0.08), cssColour(c.disabledText));
    return s;
}

QString KitStyles::tabSwitcher(const ThemeColors &c)
{
    const QString brand = cssColour(AppColors::brand);
    QString s;
    // Markers are numbered by argument, not by where they stand: the card colour, third argument,
    // fills the first one in the text. The compact tray's factor 0.87 * 0.035 comes to about 0.03.
    s += QStringLiteral("QFrame[tabSwitcher=\"regular\"] { background: %3; border: 1px solid %1; border-radius: 18px; }\n"
                        "QFrame[tabSwitcher=\"compact\"] { background: %2; border: none; border-radius: 14px; }\n")
             .arg(cssColour(c.outline, 0.5), cssColour(c.overlay, 0.87 * 0.035), cssColour(c.card));
    // The tab radii follow the tray's: less the 4 px margin AppTabSwitcher leaves around its tabs,
    // 18 gives 14 and 14 gives 10. A change to that margin or to a tray radius calls for the
    // matching change here.
    s += QStringLiteral("QPushButton[tabSwitcherTab=\"regular\"], QPushButton[tabSwitcherTab=\"compact\"] {"
                        " background: transparent; border: none; padding: 0 12px; font-size: 13px; font-weight: 500;"
                        " color: %1; }\n"
                        "QPushButton[tabSwitcherTab=\"regular\"] { border-radius: 14px; }\n"
                        "QPushButton[tabSwitcherTab=\"compact\"] { border-radius: 10px; }\n"
                        "QPushButton[tabSwitcherTab=\"regular\"]:checked { background: %2; color: %4; font-weight: 600; }\n"
                        "QPushButton[tabSwitcherTab=\"compact\"]:checked { background: %3; color: %2; font-weight: 600; }\n")
             .arg(cssColour(c.overlay, 0.60), brand, cssColour(AppColors::brand, 0.12), cssColour(c.onBrand));
    return s;
}

QString KitStyles::lableChip(const ThemeColors &c)
{
    QString s;
    // A plain QWidget paints this background itself; a subclass with its own Q_OBJECT needs
    // Qt::WA_StyledBackground or must draw it in its paintEvent.
    s += QStringLiteral("QWidget[lableChip=\"true\"] { background: %1; border-radius: 15px; }\n").arg(cssColour(c.surface));
    return s;
}

QString KitStyles::snackBar(const ThemeColors &c)
{
    QString s;
    // The one argument fills both places of %1, so text and action share a colour.
    s += QStringLiteral("QLabel[snackBarText=\"true\"] { color: %1; font-size: 12px; }\n"
                        "QPushButton#snack-bar-action { color: %1; }\n")
             .arg(cssColour(c.onInverseSurface));
    return s;
}

QString KitStyles::datePicker(const ThemeColors &c)
{
    QString s;
    s += QStringLiteral("QPushButton[datePicker=\"prominent\"] { background: %5; color: %1; border: 1px solid %2;"
                        " border-radius: 14px; padding: 0 12px; text-align: right; }\n"
                        "QPushButton[datePicker=\"prominent\"]:hover { background: %3; }\n"
                        "QPushButton[datePicker=\"plain\"] { font-size: 12px; font-weight: 400; }\n"
                        "QToolButton[dateClear=\"true\"] { background: transparent; border: none; border-radius: 13px; }\n"
                        "QToolButton[dateClear=\"true\"]:hover { background: %4; }\n")
             .arg(cssColour(c.body), cssColour(c.softShadow), cssColour(c.labelFill), cssColour(c.overlay, 0.08), cssColour(c.card));
    // Numbering starts afresh with each template: %1 was the body colour above and is the brand
    // tint here. The text label has the same object name in both looks, so its rules go through
    // the button's datePicker property to tell them apart.
    s += QStringLiteral("QLabel#date-picker-badge { background: %1; border-radius: 10px; }\n"
                        "QLabel#date-picker-caption { font-size: 11px; color: %2; }\n"
                        "QPushButton[datePicker=\"prominent\"] QLabel#date-picker-text { font-size: 12px; font-weight: 500;"
                        " color: %3; }\n"
                        "QPushButton[datePicker=\"plain\"] QLabel#date-picker-text { font-size: 12px; color: %4; }\n")
             .arg(cssColour(AppColors::brand, 0.075), cssColour(c.description), cssColour(c.body), cssColour(AppColors::blue));
    return s;
}

QString KitStyles::calendar(const ThemeColors &c)
{
    QString s;
    // The qt_calendar_ names are those QCalendarWidget gives its own inner widgets, so they must
    // stay as spelt. A radius of 16 on a 32 px button makes the arrows' hover a circle.
    s += QStringLiteral("QWidget#qt_calendar_navigationbar { background: %3; }\n"
                        "QToolButton#qt_calendar_prevmonth, QToolButton#qt_calendar_nextmonth { background: transparent;"
                        " border: none; border-radius: 16px; min-width: 32px; min-height: 32px; qproperty-iconSize: 20px; }\n"
                        "QToolButton#qt_calendar_prevmonth:hover, QToolButton#qt_calendar_nextmonth:hover { background: %2; }\n"
                        "QToolButton#qt_calendar_monthbutton, QToolButton#qt_calendar_yearbutton { background: transparent;"
                        " border: none; border-radius: 8px; padding: 4px 6px; color: %1; font-size: 15px; font-weight: 600; }\n"
                        "QToolButton#qt_calendar_monthbutton:hover, QToolButton#qt_calendar_yearbutton:hover { background: %2; }\n"
                        "QToolButton#qt_calendar_monthbutton::menu-indicator { image: none; width: 0px; }\n"
                        "QCalendarWidget QAbstractItemView { background: %3; selection-background-color: transparent;"
                        " selection-color: %1; outline: none; }\n")
             .arg(cssColour(c.textPrimary), cssColour(c.overlay, 0.06), cssColour(c.card));
    return s;
}

QString KitStyles::timePicker(const ThemeColors &c)
{
    const QString brand = cssColour(AppColors::brand);
    QString s;
    // A checked clock part uses the brand colour twice: at 0.12 behind the digits and in full for
    // them.
    s += QStringLiteral("QLabel[timeColon=\"true\"] { font-size: 22px; color: %1; padding-top: 39px; }\n"
                        "QLabel[clockColon=\"true\"] { font-size: 40px; color: %1; }\n"
                        "QPushButton[clockPart=\"true\"] { background: %2; border: none; border-radius: 10px;"
                        " font-size: 40px; color: %1; }\n"
                        "QPushButton[clockPart=\"true\"]:checked { background: %3; color: %4; }\n")
             .arg(cssColour(c.textPrimary), cssColour(c.overlay, 0.06), cssColour(AppColors::brand, 0.12), brand);
    return s;
}

} // namespace velmora
