#pragma once

#include "ui/theme/app_colors.h"

#include <QColor>
#include <QString>

class QWidget;

namespace velmora {

// The shared style pieces. Each is a named rule of the application style sheet, bound to
// a widget by a dynamic property, so that a screen says which piece it uses and never
// copies style sheet text. The rules are built once per theme, from its colours.

// A flat button family: fill = the colour at 10 %, border = the colour at 20 %, corner
// radius 12, text and icon in the full colour.
struct AppButtonStyle {
    const char *name;
    QRgb colour;
};

struct AppButtonStyles {
    static constexpr AppButtonStyle primary{"primary", AppColors::brand};
    static constexpr AppButtonStyle muted{"muted", AppColors::grey};
    static constexpr AppButtonStyle active{"active", AppColors::green};
    static constexpr AppButtonStyle secondary{"secondary", AppColors::blue};
    // The toolkit's three plain buttons in the theme's colours.
    static constexpr AppButtonStyle text{"text", AppColors::brand};
    static constexpr AppButtonStyle filled{"filled", AppColors::brand};
    static constexpr AppButtonStyle outlined{"outlined", AppColors::brand};
    // Filled in red, white text: the confirm button of a deletion that asks for a filled red one.
    static constexpr AppButtonStyle filledRed{"filledRed", AppColors::red};

    static void apply(QWidget *button, const AppButtonStyle &style);
    [[nodiscard]] static QString styleSheet(const ThemeColors &colors);
};

struct AppDecoration {
    const char *name;
};

struct AppDecorations {
    // Dense filled text field: fill F5F5F5, border BDBDBD, radius 12, dark when focused,
    // 10 px of inner spacing at the sides and 20 px above and below the text.
    static constexpr AppDecoration input{"input"};
    // White, border BDBDBD, radius 12: form sections.
    static constexpr AppDecoration box{"box"};
    // White, border E0E0E0, radius 12, soft shadow.
    static constexpr AppDecoration card{"card"};
    // White, border E0E0E0, radius 10, shadow: the wide button.
    static constexpr AppDecoration button{"button"};
    // FAFAFA, border E0E0E0, radius 12: list rows.
    static constexpr AppDecoration label{"label"};
    // Brand at 5 %, border at 15 %, radius 12: a selected row.
    static constexpr AppDecoration primary{"primary"};
    // Green at 10 %, border at 20 %, radius 12: the active row.
    static constexpr AppDecoration active{"active"};

    // Sets the rule and, for the decorations with a shadow, the shadow effect.
    static void apply(QWidget *widget, const AppDecoration &decoration);
    [[nodiscard]] static QString styleSheet(const ThemeColors &colors);
};

// Text styles, all in the "Yekan" family.
struct AppTextStyle {
    const char *name;
    int pixelSize;
    int weight; // QFont::Weight
    AppColors::Role colour;
};

struct AppTextStyles {
    static constexpr AppTextStyle title{"title", 16, 600, AppColors::textPrimary};
    static constexpr AppTextStyle label{"label", 13, 500, AppColors::label};
    static constexpr AppTextStyle body{"body", 12, 400, AppColors::body};
    static constexpr AppTextStyle description{"description", 12, 400, AppColors::description};

    static void apply(QWidget *widget, const AppTextStyle &style);
    [[nodiscard]] static QString styleSheet(const ThemeColors &colors);
};

// A colour as style sheet text, at its own alpha or at `opacity` (0..1).
[[nodiscard]] QString cssColour(QRgb colour, double opacity = -1);

// A colour as a style sheet's #AARRGGBB.
[[nodiscard]] inline QString argbHex(QColor colour) { return colour.name(QColor::HexArgb); }

// Re-applies the style sheet rules after a widget's style property changed.
void repolish(QWidget *widget);

} // namespace velmora
