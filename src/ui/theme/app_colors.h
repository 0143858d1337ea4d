#pragma once

#include <QColor>

namespace velmora {

// The colours a theme gives the screens, named by what they are for. The light and the
// dark theme each fill one (app_theme.h); screens read them through AppColors.
struct ThemeColors {
    // Surfaces
    QRgb page;        // the page background
    QRgb card;        // cards, sheets, dialogs, side bars and bars on a page
    QRgb surface;     // filled fields, grey areas of a page
    QRgb labelFill;   // list rows and identity cards
    QRgb mutedFill;   // an icon box that is not selected
    QRgb placeholder; // where a picture or the map is still missing
    QRgb appBar;
    QRgb onAppBar;
    QRgb inverseSurface; // snack bars and dark labels over a page or the map
    QRgb onInverseSurface;
    QRgb tooltip; // tooltips, with onInverseSurface text

    // Lines
    QRgb outline;
    QRgb divider;
    QRgb border; // the quiet border of cards and rows

    // Text and icons
    QRgb textPrimary;
    QRgb label;
    QRgb body;
    QRgb description;
    QRgb disabledText;
    QRgb icon;    // neutral icons and unselected navigation
    QRgb muted;   // icons of things switched off
    QRgb onBrand; // text and icons on a brand fill

    // Meanings
    QRgb error;
    QRgb positive;  // open, active, succeeded
    QRgb danger;    // leaving, closing, warnings that need a decision
    QRgb badgeText; // a count on a tinted badge
    QRgb night;     // hours past midnight
    QRgb notice;    // the fill of a notice from the platform
    QRgb noticeBorder;
    QRgb noticeText;
    QRgb noticeIcon;

    // Tints laid over other colours, used at an opacity
    QRgb overlay;    // hover and pressed states
    QRgb scrim;      // behind a drawer or a sheet
    QRgb dropShadow; // the colour of shadows
    QRgb softShadow; // the soft shadow of cards and wide buttons
    QRgb shadow;     // the middle grey of the palette's shadow roles
};

// The colours of the theme in use (the light theme until another is put in use).
[[nodiscard]] const ThemeColors &themeColors();

namespace AppColors {

// A role of the theme in use: it gives the colour of that theme when it is read. Reading
// it while painting follows the theme at once; something built once keeps the colour of
// that moment and is built again when the theme changes (onThemeChange, app_theme.h).
struct Role {
    QRgb ThemeColors::*member;

    operator QRgb() const { return themeColors().*member; } // NOLINT: a role reads as its colour
    [[nodiscard]] QRgb in(const ThemeColors &colors) const { return colors.*member; }
};

// The same in every theme.
inline constexpr QRgb brand = 0xFFFD5E63;
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb amber = 0xFFFFC107;

inline constexpr Role page{&ThemeColors::page};
inline constexpr Role background{&ThemeColors::page};
inline constexpr Role card{&ThemeColors::card};
inline constexpr Role surface{&ThemeColors::surface};
inline constexpr Role labelFill{&ThemeColors::labelFill};
inline constexpr Role mutedFill{&ThemeColors::mutedFill};
inline constexpr Role placeholder{&ThemeColors::placeholder};
inline constexpr Role appBar{&ThemeColors::appBar};
inline constexpr Role onAppBar{&ThemeColors::onAppBar};
inline constexpr Role inverseSurface{&ThemeColors::inverseSurface};
inline constexpr Role onInverseSurface{&ThemeColors::onInverseSurface};
inline constexpr Role tooltip{&ThemeColors::tooltip};
inline constexpr Role outline{&ThemeColors::outline};
inline constexpr Role divider{&ThemeColors::divider};
inline constexpr Role border{&ThemeColors::border};
inline constexpr Role textPrimary{&ThemeColors::textPrimary};
inline constexpr Role label{&ThemeColors::label};
inline constexpr Role body{&ThemeColors::body};
inline constexpr Role description{&ThemeColors::description};
inline constexpr Role disabledText{&ThemeColors::disabledText};
inline constexpr Role icon{&ThemeColors::icon};
inline constexpr Role muted{&ThemeColors::muted};
inline constexpr Role onBrand{&ThemeColors::onBrand};
inline constexpr Role error{&ThemeColors::error};
inline constexpr Role positive{&ThemeColors::positive};
inline constexpr Role danger{&ThemeColors::danger};
inline constexpr Role badgeText{&ThemeColors::badgeText};
inline constexpr Role night{&ThemeColors::night};
inline constexpr Role notice{&ThemeColors::notice};
inline constexpr Role noticeBorder{&ThemeColors::noticeBorder};
inline constexpr Role noticeText{&ThemeColors::noticeText};
inline constexpr Role noticeIcon{&ThemeColors::noticeIcon};
inline constexpr Role overlay{&ThemeColors::overlay};
inline constexpr Role scrim{&ThemeColors::scrim};
inline constexpr Role dropShadow{&ThemeColors::dropShadow};
inline constexpr Role softShadow{&ThemeColors::softShadow};
inline constexpr Role shadow{&ThemeColors::shadow};

// `c` with its alpha replaced by `opacity` (0..1).
[[nodiscard]] inline QColor withOpacity(QRgb c, double opacity)
{
    QColor color = QColor::fromRgba(c);
    color.setAlphaF(float(opacity));
    return color;
}
} // namespace AppColors

} // namespace velmora
