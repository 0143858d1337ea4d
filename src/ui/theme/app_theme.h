#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace velmora {

// The font family every text uses; mapped to the bundled Vazirmatn.
inline constexpr const char *appFontFamily = "Yekan";

// Prepares the application before any window exists: registers the bundled fonts and
// maps "Yekan" to them, sets the application font, the right-to-left layout and the
// Persian locale, installs Qt's own Persian texts (buttons, text field menus), and the
// Fusion style with the light palette and style sheet. Call once, right after the
// QApplication is made.
void applyAppTheme(QApplication &app);

// Registers the bundled fonts and the "Yekan" substitution; gives the real family name.
// Safe to call more than once.
QString registerAppFonts();

// The light theme (the program has no other).
[[nodiscard]] QPalette lightPalette();
[[nodiscard]] QString lightStyleSheet();

} // namespace velmora
