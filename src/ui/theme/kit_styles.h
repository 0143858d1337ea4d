#pragma once

#include "ui/theme/app_colors.h"

#include <QString>

namespace velmora {

// The style sheets of single kit controls in a theme's colours. Each control sets its own
// (setThemedStyleSheet, app_theme.h) on itself, so that the application's sheet, parsed at
// start and matched against every widget, holds only what any screen may show.
struct KitStyles {
    [[nodiscard]] static QString myButton(const ThemeColors &c);
    [[nodiscard]] static QString tabSwitcher(const ThemeColors &c);
    [[nodiscard]] static QString lableChip(const ThemeColors &c);
    [[nodiscard]] static QString snackBar(const ThemeColors &c);
    [[nodiscard]] static QString datePicker(const ThemeColors &c);
    [[nodiscard]] static QString calendar(const ThemeColors &c);
    [[nodiscard]] static QString timePicker(const ThemeColors &c);
};

} // namespace velmora
