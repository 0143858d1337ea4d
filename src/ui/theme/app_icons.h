#pragma once

#include "ui/theme/app_colors.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace velmora {

// The kit's own icons, drawn as single-colour SVGs under :/assets/icons/ and tinted when
// drawn, so one file serves white, brand and text colours. None of them points in a
// direction but the chevrons, which callers pick by the layout direction.
namespace AppIcons {
inline constexpr const char *warningAmber = "warning_amber";
inline constexpr const char *errorOutline = "error_outline";
inline constexpr const char *calendar = "calendar";
inline constexpr const char *close = "close";
inline constexpr const char *schedule = "schedule";
inline constexpr const char *chevronRight = "chevron_right";
inline constexpr const char *chevronLeft = "chevron_left";

// An icon that renders `name` in `colour` at any size and device pixel ratio.
[[nodiscard]] QIcon icon(const QString &name, QColor colour);
// The same in a role of the theme: drawn each time in the colour of the theme in use.
[[nodiscard]] QIcon icon(const QString &name, AppColors::Role colour);
[[nodiscard]] QPixmap pixmap(const QString &name, QColor colour, int size, qreal devicePixelRatio = 1.0);
// An icon that points along the reading (the forward arrow): drawn for left to right and
// turned around for right to left.
[[nodiscard]] QPixmap readingPixmap(const QString &name, QColor colour, int size, qreal devicePixelRatio,
                                    Qt::LayoutDirection direction);
} // namespace AppIcons

} // namespace velmora
