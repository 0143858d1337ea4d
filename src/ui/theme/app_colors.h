#pragma once

#include <QColor>

namespace velmora {

// The colours of the light theme. Text colours with alpha are black at the stated opacity.
namespace AppColors {
inline constexpr QRgb brand = 0xFFFD5E63;
inline constexpr QRgb secondary = 0xFF03DAC6;
inline constexpr QRgb error = 0xFFB00020;
inline constexpr QRgb surface = 0xFFF5F5F5;
inline constexpr QRgb background = 0xFFFFFFFF;
inline constexpr QRgb outline = 0xFFBDBDBD;
inline constexpr QRgb shadow = 0xFF9E9E9E;
inline constexpr QRgb divider = 0xFFBDBDBD;
inline constexpr QRgb border = 0xFFE0E0E0;
inline constexpr QRgb softShadow = 0xFFEEEEEE;
inline constexpr QRgb labelFill = 0xFFFAFAFA;

inline constexpr QRgb textPrimary = 0xDE000000; // black at 87 %
inline constexpr QRgb label = 0xFF212121;
inline constexpr QRgb body = 0xFF424242;
inline constexpr QRgb description = 0xFF757575;
inline constexpr QRgb disabledText = 0x61000000; // black at 38 %

// The named colours of the button and decoration families.
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb amber = 0xFFFFC107;

// `c` with its alpha replaced by `opacity` (0..1).
[[nodiscard]] inline QColor withOpacity(QRgb c, double opacity)
{
    QColor color = QColor::fromRgba(c);
    color.setAlphaF(float(opacity));
    return color;
}
} // namespace AppColors

} // namespace velmora
