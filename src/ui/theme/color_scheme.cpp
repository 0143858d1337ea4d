/*
 * Turns a seed colour into tonal palettes and fills the roles of a colour scheme from them. A
 * colour passes through linear sRGB into CIELAB, where its angle and distance from grey become the
 * hue and chroma of a palette. Asking that palette for a tone runs the way back, with the chroma
 * lowered until sRGB can show the result. Nothing is cached or shared, so each tone is computed
 * anew from the palette's two numbers.
 */
#include "ui/theme/color_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// CIELAB under D65, from and to sRGB.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;
// The cube root and the straight line of labF meet here: kKappa * kEpsilon is 8, and (8 + 16) /
// 116 equals the cube root of kEpsilon. Change one constant alone and the curve gets a jump.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

struct Lab {
    double l;
    double a;
    double b;
};

double linearized(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double delinearized(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116;
}

double labInverseF(double f)
{
    // Testing the cube against kEpsilon picks the same branch that labF took on the way in.
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116 * f - 16) / kKappa;
}

Lab labOf(QRgb colour)
{
    const double r = linearized(qRed(colour));
    const double g = linearized(qGreen(colour));
    const double b = linearized(qBlue(colour));
    // Each row sums to the white point's coordinate, so equal channels give equal fx, fy and fz,
    // and greys land at a and b of almost 0. Alpha is ignored.
    const double x = 0.41233895 * r + 0.35762064 * g + 0.18051042 * b;
    const double y = 0.21263901 * r + 0.71516868 * g + 0.07219232 * b;
    const double z = 0.01932141 * r + 0.11916382 * g + 0.95034478 * b;
    const double fx = labF(x / kWhiteX);
    const double fy = labF(y / kWhiteY);
    const double fz = labF(z / kWhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The linear sRGB channels of a CIELAB colour; outside 0..1 when sRGB cannot show it.
std::array<double, 3> linearRgbOf(const Lab &lab)
{
    const double fy = (lab.l + 16) / 116;
    const double fx = fy + lab.a / 500;
    const double fz = fy - lab.b / 200;
    const double x = labInverseF(fx) * kWhiteX;
    const double y = labInverseF(fy) * kWhiteY;
    const double z = labInverseF(fz) * kWhiteZ;
    return {3.24096994 * x - 1.53738318 * y - 0.49861076 * z, -0.96924364 * x + 1.8759675 * y + 0.04155506 * z,
            0.05563008 * x - 0.20397696 * y + 1.05697151 * z};
}

bool inGamut(const std::array<double, 3> &rgb)
{
    // Lets through the rounding error of the matrices. Even near black, where the gamma curve is
    // steepest, 1e-4 is about a third of an 8-bit step (1e-4 * 12.92 * 255), so the clamp in rgbOf
    // hides it.
    constexpr double slack = 1e-4;
    return std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= -slack && c <= 1 + slack; });
}

Lab fromLch(double l, double chroma, double hue)
{
    const double radians = hue * std::numbers::pi / 180;
    return {l, chroma * std::cos(radians), chroma * std::sin(radians)};
}

QRgb rgbOf(const std::array<double, 3> &linear)
{
    const auto channel = [](double c) { return int(std::lround(std::clamp(delinearized(std::clamp(c, 0.0, 1.0)), 0.0, 1.0) * 255)); };
    return qRgb(channel(linear[0]), channel(linear[1]), channel(linear[2]));
}

} // namespace

TonalPalette TonalPalette::of(QRgb colour)
{
    const Lab lab = labOf(colour);
    double hue = std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees; -30 becomes 330 here.
    if (hue < 0)
        hue += 360;
    return {hue, std::hypot(lab.a, lab.b)};
}

QRgb TonalPalette::tone(double tone) const
{
    if (tone <= 0)
        return qRgb(0, 0, 0);
    if (tone >= 100)
        return qRgb(255, 255, 255);
    // Grey of the same tone is the fallback, so there is a result even if no tried chroma fits.
    std::array<double, 3> best = linearRgbOf(fromLch(tone, 0, _hue));
    const std::array<double, 3> full = linearRgbOf(fromLch(tone, _chroma, _hue));
    if (inGamut(full))
        return rgbOf(full);
    // The most chroma this tone can carry in this hue.
    double low = 0;
    double high = _chroma;
    // Bisection: low stays at a chroma that fits, high at one that does not. From 48, a fitting 24
    // leads to 36 next. Tone and hue stay fixed, so the lightness asked for is kept.
    for (int i = 0; i < 24; ++i) {
        const double middle = (low + high) / 2;
        const std::array<double, 3> rgb = linearRgbOf(fromLch(tone, middle, _hue));
        if (inGamut(rgb)) {
            low = middle;
            best = rgb;
        } else {
            high = middle;
        }
    }
    return rgbOf(best);
}

TonalPalette ColorScheme::neutralOf(QRgb seed)
{
    // Only the seed's hue is used; its own chroma has no effect.
    return {TonalPalette::of(seed).hue(), 4};
}

TonalPalette ColorScheme::neutralVariantOf(QRgb seed)
{
    return {TonalPalette::of(seed).hue(), 8};
}

ColorScheme ColorScheme::fromSeed(QRgb seed, bool dark)
{
    const TonalPalette source = TonalPalette::of(seed);
    const TonalPalette primary(source.hue(), std::max(48.0, source.chroma()));
    const TonalPalette secondary(source.hue(), 16);
    // The hue wraps round the circle: 330 + 60 gives 30.
    const TonalPalette tertiary(std::fmod(source.hue() + 60, 360), 24);
    const TonalPalette neutral = neutralOf(seed);
    const TonalPalette neutralVariant = neutralVariantOf(seed);
    // Fixed, so errors keep the same hue whatever the seed.
    const TonalPalette error = TonalPalette::of(0xFFB3261E);

    // Which tone of each palette goes on each role, light form then dark form.
    const auto pick = [dark](const TonalPalette &palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };
    ColorScheme s;
    s.dark = dark;
    s.primary = pick(primary, 40, 80);
    s.onPrimary = pick(primary, 100, 20);
    s.primaryContainer = pick(primary, 90, 30);
    s.onPrimaryContainer = pick(primary, 10, 90);
    s.secondary = pick(secondary, 40, 80);
    s.onSecondary = pick(secondary, 100, 20);
    s.secondaryContainer = pick(secondary, 90, 30);
    s.onSecondaryContainer = pick(secondary, 10, 90);
    s.tertiary = pick(tertiary, 40, 80);
    s.onTertiary = pick(tertiary, 100, 20);
    s.error = pick(error, 40, 80);
    s.onError = pick(error, 100, 20);
    s.errorContainer = pick(error, 90, 30);
    s.onErrorContainer = pick(error, 10, 90);
    s.background = pick(neutral, 99, 10);
    s.onBackground = pick(neutral, 10, 90);
    s.surface = pick(neutral, 99, 10);
    s.onSurface = pick(neutral, 10, 90);
    s.surfaceVariant = pick(neutralVariant, 90, 30);
    s.onSurfaceVariant = pick(neutralVariant, 30, 80);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    // Tone 0 is black in both forms, so there is nothing to pick.
    s.shadow = neutral.tone(0);
    s.scrim = neutral.tone(0);
    // The inverse roles sit near the other form's tones: dark on light, light on dark.
    s.inverseSurface = pick(neutral, 20, 90);
    s.onInverseSurface = pick(neutral, 95, 20);
    s.inversePrimary = pick(primary, 80, 40);
    return s;
}

} // namespace velmora
