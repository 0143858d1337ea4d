#pragma once

#include "ui/theme/app_colors.h"
#include "ui/theme/color_scheme.h"

#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>

class QApplication;
class QWidget;

namespace velmora {

// The font family every text uses; mapped to the bundled Vazirmatn.
inline constexpr const char *appFontFamily = "Yekan";

// One whole look of the program: the colour scheme, the colours of the screens, and what
// the toolkit is given (palette and application style sheet). Built once, on first use.
struct AppTheme {
    bool dark = false;
    QString fontFamily;
    ColorScheme scheme;
    // The primary colour of the theme (black at 87 % in both); the brand colour stays
    // the colour of actions and selections.
    QRgb primaryColour = 0;
    ThemeColors colors;
    QPalette palette;
    QString styleSheet;
};

// The theme in use: brand colour on white.
[[nodiscard]] const AppTheme &lightTheme();
// The same program in the dark: its scheme grown from the brand colour for a dark
// background, pages and app bars black at 87 %.
[[nodiscard]] const AppTheme &darkTheme();
[[nodiscard]] const AppTheme &currentTheme();

// Prepares the application before any window exists: registers the bundled fonts and
// maps "Yekan" to them, sets the application font, the right-to-left layout and the
// Persian locale, installs Qt's own Persian texts (buttons, text field menus), the desktop's
// back keys (installBackKeys), the keyboard's focus marks (installFocusMarks), and the Fusion
// style with the light theme. Call once, right after the QApplication is made.
void applyAppTheme(QApplication &app);

// Puts `theme` in use: the application's palette and style sheet, then everything that
// follows the theme (onThemeChange). Nothing happens when it is in use already.
void useTheme(const AppTheme &theme);

// Runs `apply` now and again each time another theme is put in use, for as long as
// `context` lives. For what is built once with the theme's colours.
void onThemeChange(QObject *context, std::function<void()> apply);

// `widget`'s own style sheet, made by `sheet` from the theme's colours now and again each
// time another theme is put in use.
void setThemedStyleSheet(QWidget *widget, std::function<QString()> sheet);

// Gives `page` the theme's page colour as its own background, now and after each theme
// change; the style sheet names the page's object name (set it first), so that what the
// page holds keeps its own backgrounds.
void setPageBackground(QWidget *page);

// The toolkit's own look, as before applyAppTheme: its default style with that style's
// palette, the default font and no application style sheet. For a screen that must not
// depend on the program's theme; the layout direction, locale and translations stay.
void usePlainLook(QApplication &app);

// Registers the bundled fonts and the "Yekan" substitution; gives the real family name.
// Safe to call more than once.
QString registerAppFonts();

// Tells whoever follows the theme that another one is in use.
class ThemeNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeNotifier)
public:
    static ThemeNotifier &instance();

Q_SIGNALS:
    void changed();

private:
    ThemeNotifier() = default;
};

} // namespace velmora
