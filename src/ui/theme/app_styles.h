#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace velmora {

// The shared style pieces. Each is a named rule of the application style sheet, bound to
// a widget by a dynamic property, so that a screen says which piece it uses and never
// copies style sheet text. All rules are built once, with the theme.

// A flat button family: fill = the colour at 10 %, border = the colour at 20 %, corner
// radius 12, text and icon in the full colour.
struct AppButtonStyle {
    const char *name;
    QRgb colour;
};

struct AppButtonStyles {
    static constexpr AppButtonStyle primary{"primary", 0xFFFD5E63};
    static constexpr AppButtonStyle muted{"muted", 0xFF9E9E9E};
    static constexpr AppButtonStyle active{"active", 0xFF4CAF50};
    static constexpr AppButtonStyle secondary{"secondary", 0xFF2196F3};
    // The toolkit's three plain buttons in the theme's colours.
    static constexpr AppButtonStyle text{"text", 0xFFFD5E63};
    static constexpr AppButtonStyle filled{"filled", 0xFFFD5E63};
    static constexpr AppButtonStyle outlined{"outlined", 0xFFFD5E63};

    static void apply(QWidget *button, const AppButtonStyle &style);
    [[nodiscard]] static QString styleSheet();
};

struct AppDecoration {
    const char *name;
};

struct AppDecorations {
    // Dense filled text field: fill F5F5F5, border BDBDBD, radius 12, dark when focused.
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
    [[nodiscard]] static QString styleSheet();
};

// Text styles, all in the "Yekan" family.
struct AppTextStyle {
    const char *name;
    int pixelSize;
    int weight; // QFont::Weight
    QRgb colour;
};

struct AppTextStyles {
    static constexpr AppTextStyle title{"title", 16, 600, 0xDE000000};
    static constexpr AppTextStyle label{"label", 13, 500, 0xFF212121};
    static constexpr AppTextStyle body{"body", 12, 400, 0xFF424242};
    static constexpr AppTextStyle description{"description", 12, 400, 0xFF757575};

    static void apply(QWidget *widget, const AppTextStyle &style);
    [[nodiscard]] static QString styleSheet();
};

// Re-applies the style sheet rules after a widget's style property changed.
void repolish(QWidget *widget);

} // namespace velmora
