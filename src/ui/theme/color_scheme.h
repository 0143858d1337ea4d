#pragma once

#include <QColor>

namespace velmora {

// One hue and chroma at every tone from 0 (black) to 100 (white). Tone is CIELAB
// lightness, so two colours of one tone contrast alike against any third; the chroma is
// lowered where a tone cannot carry it inside sRGB.
class TonalPalette final {
public:
    TonalPalette(double hue, double chroma)
        : _hue(hue)
        , _chroma(chroma)
    {
    }
    // The palette of a colour's own hue and chroma.
    [[nodiscard]] static TonalPalette of(QRgb colour);

    [[nodiscard]] QRgb tone(double tone) const;
    [[nodiscard]] double hue() const { return _hue; }
    [[nodiscard]] double chroma() const { return _chroma; }

private:
    double _hue;
    double _chroma;
};

// The colour roles a theme is made of, with the colour that goes on each.
struct ColorScheme {
    bool dark = false;
    QRgb primary = 0;
    QRgb onPrimary = 0;
    QRgb primaryContainer = 0;
    QRgb onPrimaryContainer = 0;
    QRgb secondary = 0;
    QRgb onSecondary = 0;
    QRgb secondaryContainer = 0;
    QRgb onSecondaryContainer = 0;
    QRgb tertiary = 0;
    QRgb onTertiary = 0;
    QRgb error = 0;
    QRgb onError = 0;
    QRgb errorContainer = 0;
    QRgb onErrorContainer = 0;
    QRgb background = 0;
    QRgb onBackground = 0;
    QRgb surface = 0;
    QRgb onSurface = 0;
    QRgb surfaceVariant = 0;
    QRgb onSurfaceVariant = 0;
    QRgb outline = 0;
    QRgb outlineVariant = 0;
    QRgb shadow = 0;
    QRgb scrim = 0;
    QRgb inverseSurface = 0;
    QRgb onInverseSurface = 0;
    QRgb inversePrimary = 0;

    // Every role from one seed colour: primary keeps the seed's hue at a chroma of at
    // least 48, secondary and tertiary are quieter, neutrals nearly grey; the dark form
    // puts light tones on dark surfaces.
    [[nodiscard]] static ColorScheme fromSeed(QRgb seed, bool dark);

    // The palettes the roles of fromSeed come from, for colours between its roles.
    [[nodiscard]] static TonalPalette neutralOf(QRgb seed);
    [[nodiscard]] static TonalPalette neutralVariantOf(QRgb seed);
};

} // namespace velmora
